#pragma once

// Shared pieces of the web-services tests: a host-information fake that never resolves, the collection
// endpoint on a local server, request objects that trust the test authority, and a reporter to wait on.

#include "Utils/WebServices/DefaultHttpRequest.h"
#include "Utils/WebServices/GASession.h"
#include "Utils/WebServices/NetworkHostInfo.h"
#include "Utils/WebServices/ServiceSettings.h"

#include "HttpsTestServer.h"

#include <QByteArray>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace ZovTest
{
class FakeNetworkHostInfo : public INetworkHostInfo
{
public:
    FakeNetworkHostInfo(std::vector<std::string> addresses, std::map<std::string, std::string> domains,
                        std::shared_ptr<std::atomic<int>> lookups = std::make_shared<std::atomic<int>>(0))
        : m_addresses(std::move(addresses)), m_domains(std::move(domains)), m_lookups(std::move(lookups))
    {
    }
    std::string GetDomainName(std::string address) override
    {
        ++*m_lookups;
        const auto it = m_domains.find(address);
        return it == m_domains.end() ? std::string() : it->second;
    }
    std::vector<std::string> GetLocalAddresses() override { return m_addresses; }

private:
    std::vector<std::string> m_addresses;
    std::map<std::string, std::string> m_domains;
    std::shared_ptr<std::atomic<int>> m_lookups;
};

inline void ClearProxyEnvironment()
{
    for (const char* name : {"https_proxy", "HTTPS_PROXY", "http_proxy", "HTTP_PROXY", "all_proxy",
                             "ALL_PROXY", "no_proxy", "NO_PROXY"})
        qunsetenv(name);
}

// Installs a fake host information (outside any internal network unless told) and clears the proxy
// variables, so nothing resolves or leaves the machine.
inline void IsolateNetwork(std::vector<std::string> addresses = {"192.0.2.10"},
                           std::map<std::string, std::string> domains = {})
{
    SetNetworkHostInfo(std::make_unique<FakeNetworkHostInfo>(std::move(addresses), std::move(domains)));
    ClearProxyEnvironment();
}

inline IHttpRequest* CreateTrustingHttpRequest()
{
    HttpRequestOptions options;
    options.trustedCaFile = TestCertificates::Get().caFile;
    return new DefaultHttpRequest(options);
}

// Points the collection endpoint at the server and makes request objects that trust the test authority,
// for the life of the object.
class LocalCollection
{
public:
    explicit LocalCollection(const HttpsTestServer& server)
        : m_saved(WebServices::GetServiceSettings()), m_saved_factory(HttpRequestFactory)
    {
        WebServices::ServiceSettings settings = m_saved;
        settings.collectionHost = server.HostAndPort();
        WebServices::SetServiceSettings(settings);
        HttpRequestFactory = &CreateTrustingHttpRequest;
    }
    ~LocalCollection()
    {
        WebServices::SetServiceSettings(m_saved);
        HttpRequestFactory = m_saved_factory;
    }

private:
    WebServices::ServiceSettings m_saved;
    HttpRequestFactoryFunction m_saved_factory;
};

class RecordingReporter : public UsageStatsGA::IErrorReporter
{
public:
    void Report(IHttpRequest::ReturnCode code) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_codes.push_back(code);
        m_changed.notify_all();
    }
    // The codes once the first arrived, or nothing within the time.
    std::optional<std::vector<IHttpRequest::ReturnCode>>
    Wait(std::chrono::seconds limit = std::chrono::seconds(20))
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        if (!m_changed.wait_for(lock, limit, [this] { return !m_codes.empty(); }))
            return std::nullopt;
        return m_codes;
    }
    std::vector<IHttpRequest::ReturnCode> Codes()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_codes;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<IHttpRequest::ReturnCode> m_codes;
};

// The body of a recorded request: what follows the blank line.
inline std::string RequestBody(const std::string& request)
{
    const size_t blank = request.find("\r\n\r\n");
    return blank == std::string::npos ? std::string() : request.substr(blank + 4);
}

// The value of a form field of a body ("" when absent).
inline std::string FormValue(const std::string& body, const std::string& name)
{
    size_t begin = 0;
    while (begin <= body.size())
    {
        size_t end = body.find('&', begin);
        if (end == std::string::npos)
            end = body.size();
        const std::string field = body.substr(begin, end - begin);
        if (field.compare(0, name.size() + 1, name + "=") == 0)
            return field.substr(name.size() + 1);
        begin = end + 1;
    }
    return {};
}
} // namespace ZovTest
