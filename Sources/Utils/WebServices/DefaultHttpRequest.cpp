/*
 * Performs HTTP requests with libcurl under one mutex that guards the proxy, the URL queue, the
 * callback and the last result. A POST is finished when it returns, and its outcome is kept as a
 * return code to be asked for afterwards. A network GET is only queued: repeated calls of
 * ProcessQueue hand over a finished reply and then start the next URL as an asynchronous task.
 * That task polls without the mutex and fills the data buffer, which the owner touches only while
 * no task is running.
 */
#include "Utils/WebServices/DefaultHttpRequest.h"

#include "Utils/Utils/CommonMessages.h"
#include "Utils/WebServices/SystemProxy.h"

#include <curl/curl.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <system_error>
#include <thread>

IHttpRequest* CreateDefaultHttpRequest()
{
    return new DefaultHttpRequest();
}

// SendHits makes its requests through this pointer and deletes what it gets, so a replacement must
// return a new object on each call.
HttpRequestFactoryFunction HttpRequestFactory = &CreateDefaultHttpRequest;

IHttpRequest::ReturnCode ToReturnCode(int curlCode)
{
    switch (curlCode)
    {
    case CURLE_OK:
        return IHttpRequest::Success;
    // A proxy that cannot be resolved is kept apart from the host's failures, because
    // FeedbackManager shows a different message for it.
    case CURLE_COULDNT_RESOLVE_PROXY:
        return IHttpRequest::ProxyError;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
    case CURLE_REMOTE_ACCESS_DENIED:
    case CURLE_QUOTE_ERROR:
    case CURLE_HTTP_RETURNED_ERROR:
    case CURLE_WRITE_ERROR:
    case CURLE_UPLOAD_FAILED:
    case CURLE_READ_ERROR:
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_NO_CONNECTION_AVAILABLE:
        return IHttpRequest::ConnectionError;
    case CURLE_OPERATION_TIMEDOUT:
        return IHttpRequest::TimeoutError;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_ENGINE_NOTFOUND:
    case CURLE_SSL_ENGINE_SETFAILED:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_USE_SSL_FAILED:
    case CURLE_SSL_ENGINE_INITFAILED:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_SHUTDOWN_FAILED:
    case CURLE_SSL_CRL_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
        return IHttpRequest::TlsError;
    // Codes not listed above end here, so a further code needs its own case to be reported as
    // anything more exact.
    default:
        return IHttpRequest::OtherError;
    }
}

namespace
{
constexpr auto PollPeriod = std::chrono::milliseconds(100);

struct EasyDeleter
{
    void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
};
struct MultiDeleter
{
    void operator()(CURLM* multi) const { curl_multi_cleanup(multi); }
};
using EasyHandle = std::unique_ptr<CURL, EasyDeleter>;
using MultiHandle = std::unique_ptr<CURLM, MultiDeleter>;

void InitCurlOnce()
{
    static std::once_flag once;
    // libcurl's global setup must be finished before its other calls and is not thread-safe in
    // every build, so constructors running at once wait here for the first.
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Claims every byte as handled, since any other count makes libcurl end the transfer with a write
// error. Without a write function libcurl would print the reply to standard output.
size_t DiscardReply(char*, size_t size, size_t count, void*)
{
    return size * count;
}

size_t AppendToBuffer(char* bytes, size_t size, size_t count, void* buffer)
{
    auto& data = *static_cast<std::vector<unsigned char>*>(buffer);
    // A body arrives in several pieces, so each is appended: three calls of 1000 bytes leave 3000
    // in the buffer.
    data.insert(data.end(), bytes, bytes + size * count);
    return size * count;
}

// One GET in flight: the easy handle inside its multi handle, taken out and cleaned up on every road.
class GetTransfer
{
public:
    GetTransfer(EasyHandle easy, MultiHandle multi) : m_easy(std::move(easy)), m_multi(std::move(multi)) {}
    ~GetTransfer()
    {
        // A handle that was never added must not be removed, while an added one has to leave the
        // multi handle before either is cleaned up.
        if (m_added)
            curl_multi_remove_handle(m_multi.get(), m_easy.get());
        m_multi.reset();
        m_easy.reset();
    }
    GetTransfer(const GetTransfer&) = delete;
    GetTransfer& operator=(const GetTransfer&) = delete;

    bool Add()
    {
        m_added = curl_multi_add_handle(m_multi.get(), m_easy.get()) == CURLM_OK;
        return m_added;
    }

    // Polls every period while the owner lives; the transfer's own result, not the last poll's.
    int Run(const std::atomic<bool>& alive)
    {
        // Starting from 1 lets the loop perform at least once; only curl_multi_perform can tell
        // that nothing is running any more.
        int running = 1;
        while (alive.load() && running != 0)
        {
            // The pause limits the polling to about ten rounds a second and is also roughly how
            // long a cleared flag can go unnoticed.
            std::this_thread::sleep_until(std::chrono::steady_clock::now() + PollPeriod);
            if (curl_multi_perform(m_multi.get(), &running) != CURLM_OK)
                return CURLE_FAILED_INIT;
        }
        int left = 0;
        // libcurl queues a message with the result of a finished transfer. If the loop ended
        // because the owner is going away before that, no such message is found and the transfer
        // counts as aborted.
        while (const CURLMsg* message = curl_multi_info_read(m_multi.get(), &left))
        {
            if (message->msg == CURLMSG_DONE && message->easy_handle == m_easy.get())
                return message->data.result;
        }
        return CURLE_ABORTED_BY_CALLBACK;
    }

private:
    EasyHandle m_easy;
    MultiHandle m_multi;
    bool m_added = false;
};

// A file:// body as text mode reads it on Windows: one "\r" before each line feed is dropped.
std::string ReadTextFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return {};
    std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string text;
    text.reserve(content.size());
    for (size_t i = 0; i < content.size(); ++i)
    {
        // Only a "\r" directly before "\n" goes: "a\r\nb" becomes "a\nb", and "\r\r\n" keeps its
        // first "\r". The length test keeps a final "\r" from being compared with a byte past the
        // end.
        if (content[i] == '\r' && i + 1 < content.size() && content[i + 1] == '\n')
            continue;
        text.push_back(content[i]);
    }
    return text;
}

bool IsRegularFile(const std::string& path)
{
    // The error_code form gives false for a missing or unreachable path instead of throwing.
    std::error_code error;
    return std::filesystem::is_regular_file(path, error);
}
} // namespace

DefaultHttpRequest::DefaultHttpRequest(HttpRequestOptions options) : m_options(std::move(options))
{
    InitCurlOnce();
}

DefaultHttpRequest::~DefaultHttpRequest()
{
    // The flag must fall before the wait, or the poller would go on until its transfer ends.
    // Waiting with the mutex held cannot deadlock, because the poller never takes it.
    m_alive = false;
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_get_task.valid())
        m_get_task.wait();
}

void DefaultHttpRequest::ApplyCommonOptions(void* handle) const
{
    CURL* easy = static_cast<CURL*>(handle);
    // Keeps libcurl from using signals for its time-outs, which would not suit transfers on
    // several threads.
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2));
    // The value 2 asks that the certificate name the host being contacted; the next option checks
    // the chain behind it.
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    if (!m_options.trustedCaFile.empty())
        curl_easy_setopt(easy, CURLOPT_CAINFO, m_options.trustedCaFile.c_str());
    ApplyProxyOptions(easy);
}

void DefaultHttpRequest::ApplyProxyOptions(void* handle) const
{
    CURL* easy = static_cast<CURL*>(handle);
    if (!m_proxy_host.empty() || m_proxy_port != 0)
    {
        curl_easy_setopt(easy, CURLOPT_PROXY, m_proxy_host.c_str());
        curl_easy_setopt(easy, CURLOPT_PROXYPORT, static_cast<long>(m_proxy_port));
    }
    else
    {
        // The detected configuration is the only one: libcurl must not read the environment on its own.
        curl_easy_setopt(easy, CURLOPT_PROXY, "");
    }
}

void DefaultHttpRequest::DetectProxyOnce(const std::string& url)
{
    if (m_proxy_detected)
        return;
    // The result is ignored and the flag is set either way, so the first URL decides the proxy for
    // all later requests and a failed lookup is not repeated.
    DetectSystemProxy(url);
    m_proxy_detected = true;
}

bool DefaultHttpRequest::DetectSystemProxy(const std::string& url)
{
    // Cleared first so that a failed read leaves no proxy behind. No lock is taken here, because
    // Post and Get arrive with the mutex already held.
    m_proxy_host.clear();
    m_proxy_port = 0;
    std::string text;
    if (!WebServices::ReadSystemProxyText(url, text))
        return false;
    WebServices::ProxyAddress address = WebServices::ParseProxyText(text);
    m_proxy_host = std::move(address.host);
    m_proxy_port = address.port;
    return true;
}

// Blocks the caller until the transfer ends or times out. The mutex is held all that time, so the
// other locking methods wait too.
void DefaultHttpRequest::Post(std::string url, std::string body, unsigned timeoutSeconds)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    DetectProxyOnce(url);
    EasyHandle easy(curl_easy_init());
    if (!easy)
        return;
    curl_easy_setopt(easy.get(), CURLOPT_URL, url.c_str());
    ApplyCommonOptions(easy.get());
    // libcurl keeps only this pointer and measures the text up to its first zero byte, so the body
    // must stay alive and unchanged until the perform below returns.
    curl_easy_setopt(easy.get(), CURLOPT_POSTFIELDS, body.c_str());
    curl_easy_setopt(easy.get(), CURLOPT_WRITEFUNCTION, &DiscardReply);
    // Seconds become milliseconds: 5 gives 5000.
    curl_easy_setopt(easy.get(), CURLOPT_TIMEOUT_MS, static_cast<long>(timeoutSeconds) * 1000L);
    m_last_return_code = ToReturnCode(curl_easy_perform(easy.get()));
}

void DefaultHttpRequest::Get(std::string url)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    static const std::string FileScheme = "file://";
    if (url.compare(0, FileScheme.size(), FileScheme) == 0)
    {
        // Answered from its own buffer: a network GET in flight may be writing into the data buffer.
        std::string path = url.substr(FileScheme.size());
        // A path such as C:\data\a.txt is opened as C:/data/a.txt.
        for (char& c : path)
        {
            if (c == '\\')
                c = '/';
        }
        // A missing file or a folder gives the same empty content as an empty file, with no error
        // text.
        const std::string content = IsRegularFile(path) ? ReadTextFile(path) : std::string();
        // The callback runs before Get returns and with the mutex held, so it must not call this
        // object's locking methods. The same holds for the call in ProcessQueue.
        if (m_callback)
            m_callback(content, std::string());
        return;
    }
    DetectProxyOnce(url);
    m_url_queue.push_back(std::move(url));
}

void DefaultHttpRequest::ProcessQueue()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // The zero wait only asks whether the task is done; a GET still running is left alone.
    if (m_get_task.valid() && m_get_task.wait_for(std::chrono::seconds(0)) == std::future_status::ready)
    {
        int result = CURLE_OUT_OF_MEMORY;
        try
        {
            // Taking the result also empties the future, even when it throws, which lets this same
            // call go on to start the next URL. After a throw the preset out-of-memory code
            // stands.
            result = m_get_task.get();
        }
        catch (const std::exception&)
        {
        }
        std::string error;
        if (result != CURLE_OK)
            error =
                CommonMessages::HttpRequestFailed + curl_easy_strerror(static_cast<CURLcode>(result)) + "\n";
        // The added zero ends the buffer as a C string, so an empty reply gives an empty string
        // and a longer one is delivered up to its first zero byte. After a failure, whatever had
        // arrived is passed along with the error.
        m_data.push_back(0);
        const std::string data(reinterpret_cast<const char*>(m_data.data()));
        if (m_callback)
            m_callback(data, error);
    }
    // A future that is still valid here belongs to a running GET, and only one may use the buffer
    // at a time.
    if (m_get_task.valid() || m_url_queue.empty())
        return;

    EasyHandle easy(curl_easy_init());
    MultiHandle multi(curl_multi_init());
    if (!easy || !multi)
        return;
    m_data.clear();
    const std::string url = std::move(m_url_queue.front());
    m_url_queue.pop_front();
    if (url.find("https://") != std::string::npos &&
        (curl_version_info(CURLVERSION_NOW)->features & CURL_VERSION_SSL) == 0)
        return;
    ApplyCommonOptions(easy.get());
    curl_easy_setopt(easy.get(), CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy.get(), CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy.get(), CURLOPT_MAXREDIRS, m_options.maxRedirects);
    curl_easy_setopt(easy.get(), CURLOPT_REDIR_PROTOCOLS_STR, "https");
    // The limit covers the whole transfer, redirects included.
    curl_easy_setopt(easy.get(), CURLOPT_TIMEOUT_MS, static_cast<long>(m_options.getTimeLimit.count()));
    curl_easy_setopt(easy.get(), CURLOPT_WRITEFUNCTION, &AppendToBuffer);
    curl_easy_setopt(easy.get(), CURLOPT_WRITEDATA, &m_data);
    auto transfer = std::make_shared<GetTransfer>(std::move(easy), std::move(multi));
    if (!transfer->Add())
        return;
    try
    {
        m_get_task = std::async(std::launch::async,
                                [transfer = std::move(transfer), this]() mutable
                                {
                                    const int result = transfer->Run(m_alive);
                                    // Cleans the handles up before the result becomes ready, so
                                    // once ProcessQueue sees a finished task no libcurl object
                                    // still points at m_data.
                                    transfer.reset();
                                    return result;
                                });
    }
    catch (const std::system_error&)
    {
        // No thread to poll with: the URL waits for the next call.
        m_url_queue.push_front(url);
    }
}

// Stays true after the transfer has ended until ProcessQueue collects the result. URLs that are
// only queued do not count.
bool DefaultHttpRequest::IsBusy()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_get_task.valid();
}

void DefaultHttpRequest::SetCallback(Callback callback)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_callback = std::move(callback);
}

// Only Post changes this value; the outcome of a GET goes to the callback as text.
IHttpRequest::ReturnCode DefaultHttpRequest::GetReturnCode()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_last_return_code;
}

std::string DefaultHttpRequest::GetProxyHost()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_proxy_host;
}

int DefaultHttpRequest::GetProxyPort()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_proxy_port;
}

bool DefaultHttpRequest::IsProxyDetected()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_proxy_detected;
}
