#pragma once

// IHttpRequest over libcurl's easy and multi interfaces. POSTs run on the caller's thread; each GET runs on
// a poller task of its own, one at a time, while the owner drives the queue with ProcessQueue.

#include "Utils/WebServices/HttpRequest.h"

#include <atomic>
#include <chrono>
#include <future>
#include <list>
#include <mutex>
#include <string>
#include <vector>

struct HttpRequestOptions
{
    // A PEM file of the certificate authorities to trust instead of the system's (tests only).
    std::string trustedCaFile;
    // A GET that has not finished by then ends with a time-out.
    std::chrono::milliseconds getTimeLimit{30000};
    // Redirects a GET follows at most; every redirect must lead to "https://".
    long maxRedirects = 5;
};

// libcurl's result code as the client reports it.
IHttpRequest::ReturnCode ToReturnCode(int curlCode);

class DefaultHttpRequest : public IHttpRequest
{
public:
    explicit DefaultHttpRequest(HttpRequestOptions options = {});
    ~DefaultHttpRequest() override;
    DefaultHttpRequest(const DefaultHttpRequest&) = delete;
    DefaultHttpRequest& operator=(const DefaultHttpRequest&) = delete;

    void Get(std::string url) override;
    void Post(std::string url, std::string body, unsigned timeoutSeconds) override;
    void ProcessQueue() override;
    bool IsBusy() override;
    void SetCallback(Callback callback) override;
    ReturnCode GetReturnCode() override;

    // Looks the system proxy up for the URL into the proxy host and port; false when the configuration
    // could not be read (no proxy then).
    bool DetectSystemProxy(const std::string& url);

    std::string GetProxyHost();
    int GetProxyPort();
    bool IsProxyDetected();

private:
    void DetectProxyOnce(const std::string& url);
    // The options every transfer gets: TLS 1.2 or later with peer and host verified, the proxy.
    void ApplyCommonOptions(void* easy) const;
    void ApplyProxyOptions(void* easy) const;

    // Read by the GET poller without the mutex.
    std::atomic<bool> m_alive{true};
    std::string m_proxy_host;
    int m_proxy_port = 0;
    bool m_proxy_detected = false;
    std::future<int> m_get_task;
    // Written only by the GET in flight (libcurl's write callback on the poller's thread).
    std::vector<unsigned char> m_data;
    std::list<std::string> m_url_queue;
    Callback m_callback;
    ReturnCode m_last_return_code = Success;
    const HttpRequestOptions m_options;
    std::mutex m_mutex;
};
