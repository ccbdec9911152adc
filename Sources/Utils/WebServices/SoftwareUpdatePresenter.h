#pragma once

// The presenter behind the QML check for newer versions: it puts the product version into the host
// information, composes the update request's address and hands it to the HTTP client as a GET.

#include "Utils/WebServices/HostInfo.h"
#include "Utils/WebServices/HttpRequest.h"

#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <future>
#include <string>

namespace ZOV
{
class BaseSettings;

class UpdateInfo : public QObject
{
    Q_OBJECT
    Q_PROPERTY(
        bool isNewerVersionAvailable READ isNewerVersionAvailable NOTIFY isNewerVersionAvailableChanged)
    Q_PROPERTY(QString latestVersion READ latestVersion NOTIFY latestVersionChanged)
    Q_PROPERTY(QString latestVersionURL READ latestVersionURL NOTIFY latestVersionURLChanged)

public:
    using QObject::QObject;

    bool isNewerVersionAvailable() const { return m_is_newer_version_available; }
    QString latestVersion() const { return m_latest_version; }
    QString latestVersionURL() const { return m_latest_version_url; }

signals:
    void isNewerVersionAvailableChanged(bool available);
    void latestVersionChanged(QString version);
    void latestVersionURLChanged(QString url);

private:
    bool m_is_newer_version_available = false;
    QString m_latest_version;
    QString m_latest_version_url;
};
} // namespace ZOV

struct SoftwareUpdateRequest
{
    // ';'-separated address prefixes of the internal-network test.
    std::string m_subnets;
    // Empty: no request.
    std::string m_url;
    IHttpRequest* m_p_http_request = nullptr;
    IHostInfo* m_p_host_info = nullptr;
    // (extra information, argument, internal network or not a release) -> the number appended. Called on
    // the thread that composes a network address, never the GUI thread.
    std::function<int(int64_t, int, bool)> m_url_number_callback;

    // The address: a "file://" one as it stands, any other followed by the number. The internal-network
    // test may block on reverse lookups, so the GUI thread never calls this for a network address.
    std::string ComposeAddress(int argument, bool refresh) const;
    // Composes the address and starts the GET; nothing when there is no address.
    void Send(int argument, bool refresh);
    bool IsFileAddress() const;
};

namespace ZOV
{
class SoftwareUpdatePresenter : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool isUpdateCompleted READ isUpdateCompleted NOTIFY isUpdateCompletedChanged)
    Q_PROPERTY(ZOV::UpdateInfo* product READ product CONSTANT)
    Q_PROPERTY(ZOV::UpdateInfo* primaryDriver READ primaryDriver CONSTANT)
    Q_PROPERTY(ZOV::UpdateInfo* secondaryDriver READ secondaryDriver CONSTANT)

public:
    // The address and the subnets come from the settings; the client and the host information stay the
    // caller's and must outlive the presenter.
    SoftwareUpdatePresenter(BaseSettings* settings, IHttpRequest* httpRequest, IHostInfo* hostInfo,
                            QObject* parent = nullptr);
    // Waits for a check whose internal-network test is still running.
    ~SoftwareUpdatePresenter() override;

    bool isUpdateCompleted() const { return m_is_update_completed; }
    UpdateInfo* product() { return &m_product; }
    UpdateInfo* primaryDriver() { return &m_primary_driver; }
    UpdateInfo* secondaryDriver() { return &m_secondary_driver; }

    // Set before the first check, not while one runs.
    SoftwareUpdateRequest& Request() { return m_request; }
    // Blocks until the check started last has handed its address to the HTTP client.
    void WaitForRequest();

public slots:
    bool Update();

signals:
    void isUpdateCompletedChanged(bool completed);

private:
    SoftwareUpdateRequest m_request;
    BaseSettings* m_p_settings = nullptr;
    bool m_is_update_completed = false;
    UpdateInfo m_product;
    UpdateInfo m_primary_driver;
    UpdateInfo m_secondary_driver;
    // The check of a network address, off the GUI thread.
    std::future<void> m_check;
};
} // namespace ZOV
