#include "Utils/WebServices/SoftwareUpdatePresenter.h"

#include "Utils/Logging/Log.h"
#include "Utils/QT/BasePresenters/BaseSettings.h"
#include "Utils/WebServices/NetworkHostInfo.h"

#include <chrono>

bool SoftwareUpdateRequest::IsFileAddress() const
{
    return m_url.find("file://") != std::string::npos;
}

std::string SoftwareUpdateRequest::ComposeAddress(int argument, bool refresh) const
{
    if (m_url.empty() || IsFileAddress())
        return m_url;
    bool subnetMatched = false;
    const bool internalOrNotRelease = IsInternalNetwork(m_subnets, &subnetMatched, refresh) ||
                                      (m_p_host_info != nullptr && !m_p_host_info->IsReleaseBuild());
    int number = 0;
    if (!subnetMatched && m_url_number_callback)
    {
        const int64_t extra = m_p_host_info != nullptr ? m_p_host_info->GetExtraInfo() : 0;
        number = m_url_number_callback(extra, argument, internalOrNotRelease);
    }
    return m_url + std::to_string(number);
}

void SoftwareUpdateRequest::Send(int argument, bool refresh)
{
    if (m_url.empty() || !ZOV_CHECK(m_p_http_request != nullptr))
        return;
    m_p_http_request->Get(ComposeAddress(argument, refresh));
}

namespace ZOV
{
SoftwareUpdatePresenter::SoftwareUpdatePresenter(BaseSettings* settings, IHttpRequest* httpRequest,
                                                 IHostInfo* hostInfo, QObject* parent)
    : QObject(parent), m_p_settings(settings)
{
    m_request.m_p_http_request = httpRequest;
    m_request.m_p_host_info = hostInfo;
    if (settings != nullptr)
    {
        m_request.m_url = settings->softwareUpdateUrl().toStdString();
        m_request.m_subnets = settings->zovSubnets().toStdString();
    }
}

SoftwareUpdatePresenter::~SoftwareUpdatePresenter()
{
    WaitForRequest();
}

void SoftwareUpdatePresenter::WaitForRequest()
{
    if (m_check.valid())
        m_check.wait();
}

bool SoftwareUpdatePresenter::Update()
{
    if (!ZOV_CHECK(m_p_settings != nullptr) || !m_p_settings->isAutoUpdateOn())
        return false;
    if (!ZOV_CHECK(m_request.m_p_http_request != nullptr) || !ZOV_CHECK(m_request.m_p_host_info != nullptr))
        return false;
    m_request.m_p_host_info->SetVersion(m_p_settings->isReleaseBuild(), m_p_settings->majorVersion(),
                                        m_p_settings->minorVersion(), m_p_settings->buildNumber());
    if (m_is_update_completed)
    {
        m_is_update_completed = false;
        emit isUpdateCompletedChanged(false);
    }
    try
    {
        if (m_request.m_url.empty() || m_request.IsFileAddress())
        {
            // Answered at once, on this thread, through the client's callback.
            m_request.Send(0, false);
            return true;
        }
        // One check at a time; the one under way will bring the answer.
        if (m_check.valid() && m_check.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
            return true;
        m_check = std::async(std::launch::async,
                             [request = m_request]() mutable
                             {
                                 try
                                 {
                                     request.Send(0, false);
                                 }
                                 catch (const std::exception& error)
                                 {
                                     WriteLog("ZOV", "ERROR",
                                              std::string("Software update check failed: ") + error.what(),
                                              __FILE__, __LINE__, "SoftwareUpdateRequest::Send");
                                 }
                             });
    }
    catch (const std::exception&)
    {
        return false;
    }
    return true;
}
} // namespace ZOV
