/*
 * Runs DefaultHttpRequest against local servers that record what they receive, and checks return
 * codes, exact request bytes, proxy choice, redirects and delivery. Post blocks and leaves its
 * outcome in GetReturnCode. Get on a network URL just queues it: ProcessQueue has to be called
 * again and again to start the transfer, finish it and hand data and error text to the callback.
 * The tests therefore set a callback, drive the queue with a deadline, and then compare both the
 * delivery and the servers' own record of requests.
 */
#include "Utils/WebServices/DefaultHttpRequest.h"

#include "TempDir.h"
#include "WebServicesFixtures.h"

#include <QByteArray>
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace
{
using ZovTest::HttpsTestServer;
using ZovTest::ServerCertificate;
using ZovTest::ServerMode;
using ZovTest::ServerOptions;
using Clock = std::chrono::steady_clock;

using ZovTest::ClearProxyEnvironment;

// The test servers' certificates come from a private authority, so without this CA file even the
// valid server would fail like the untrusted issuer case. Tests needing other limits change the
// returned copy before building the request.
HttpRequestOptions TrustingTestAuthority()
{
    HttpRequestOptions options;
    options.trustedCaFile = ZovTest::TestCertificates::Get().caFile;
    return options;
}

// Holds the arguments of one callback run. On failure error has the text and data is empty; an
// unreadable file leaves both empty.
struct Delivery
{
    std::string data;
    std::string error;
};

// Drives the queue until the callback has filled the deliveries to the count, for at most ten seconds.
bool DriveUntil(IHttpRequest& request, const std::vector<Delivery>& deliveries, size_t count)
{
    // A steady clock keeps the limit at ten seconds even if the system time is changed during the
    // run.
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    // If the count is already reached, this returns true without touching the queue. The sleep
    // comes before each ProcessQueue call so that the loop does not spin while the server threads
    // work.
    while (deliveries.size() < count && Clock::now() < deadline)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        request.ProcessQueue();
    }
    return deliveries.size() >= count;
}

// Drives the queue until the callback has run once.
std::optional<Delivery> DriveUntilDelivered(IHttpRequest& request)
{
    std::vector<Delivery> deliveries;
    // This replaces any earlier callback and refers to the local vector, so the request must not
    // be driven again after the return. It suits network URLs, which deliver during ProcessQueue;
    // a file URL delivers inside Get, before this callback is set.
    request.SetCallback([&](std::string data, std::string error) { deliveries.push_back({data, error}); });
    if (!DriveUntil(request, deliveries, 1))
        return std::nullopt;
    return deliveries[0];
}

// Environment variables belong to the whole process. Clearing them on both sides keeps a proxy set
// on the developer's machine out of these tests, and keeps the https_proxy of one test from
// steering the transfers of the next.
class HttpRequestTest : public testing::Test
{
protected:
    void SetUp() override { ClearProxyEnvironment(); }
    void TearDown() override { ClearProxyEnvironment(); }
};

TEST(ReturnCodeTest, EveryLibcurlResultMapsToOneOfTheSixCodes)
{
    struct Case
    {
        int curl;
        IHttpRequest::ReturnCode code;
    };
    // Result 60, a failed check of the peer's certificate, is expected as OtherError and not with
    // the TLS results; the certificate cases of the Post and Get tests depend on that. The values
    // -1 and 1000 lie outside libcurl's list and show that an unknown result falls back to
    // OtherError.
    const std::vector<Case> cases = {
        {0, IHttpRequest::Success},          {5, IHttpRequest::ProxyError},
        {6, IHttpRequest::ConnectionError},  {7, IHttpRequest::ConnectionError},
        {9, IHttpRequest::ConnectionError},  {21, IHttpRequest::ConnectionError},
        {22, IHttpRequest::ConnectionError}, {23, IHttpRequest::ConnectionError},
        {25, IHttpRequest::ConnectionError}, {26, IHttpRequest::ConnectionError},
        {55, IHttpRequest::ConnectionError}, {56, IHttpRequest::ConnectionError},
        {89, IHttpRequest::ConnectionError}, {28, IHttpRequest::TimeoutError},
        {35, IHttpRequest::TlsError},        {53, IHttpRequest::TlsError},
        {54, IHttpRequest::TlsError},        {58, IHttpRequest::TlsError},
        {59, IHttpRequest::TlsError},        {64, IHttpRequest::TlsError},
        {66, IHttpRequest::TlsError},        {77, IHttpRequest::TlsError},
        {80, IHttpRequest::TlsError},        {82, IHttpRequest::TlsError},
        {83, IHttpRequest::TlsError},        {90, IHttpRequest::TlsError},
        {91, IHttpRequest::TlsError},        {60, IHttpRequest::OtherError},
        {1, IHttpRequest::OtherError},       {92, IHttpRequest::OtherError},
        {47, IHttpRequest::OtherError},      {-1, IHttpRequest::OtherError},
        {1000, IHttpRequest::OtherError},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ToReturnCode(c.curl), c.code) << "libcurl result " << c.curl;
}

TEST_F(HttpRequestTest, PostOutcomesAgainstLocalServers)
{
    struct Case
    {
        const char* name;
        ServerOptions server;
        IHttpRequest::ReturnCode code;
    };
    // A completed exchange counts as Success whatever the HTTP status, so a 500 answer does not
    // turn into an error code.
    ServerOptions status500;
    status500.status = 500;
    ServerOptions untrusted;
    untrusted.certificate = ServerCertificate::Untrusted;
    ServerOptions wrongHost;
    wrongHost.certificate = ServerCertificate::WrongHost;
    ServerOptions plain;
    plain.mode = ServerMode::Plain;
    ServerOptions tls11;
    tls11.mode = ServerMode::Tls11;
    // A handshake that cannot be completed gives TlsError, while a certificate that is rejected,
    // for its issuer or its host name, gives OtherError.
    const std::vector<Case> cases = {
        {"valid TLS, HTTP 500", status500, IHttpRequest::Success},
        {"untrusted issuer", untrusted, IHttpRequest::OtherError},
        {"wrong host name", wrongHost, IHttpRequest::OtherError},
        {"plain HTTP", plain, IHttpRequest::TlsError},
        {"TLS 1.1 only", tls11, IHttpRequest::TlsError},
    };
    for (const Case& c : cases)
    {
        HttpsTestServer server(c.server);
        DefaultHttpRequest request(TrustingTestAuthority());
        // The https scheme is written out here so that the plain server is also met with a TLS
        // handshake, which is what its case needs.
        request.Post("https://" + server.HostAndPort() + "/collect", "v=1", 5);
        EXPECT_EQ(request.GetReturnCode(), c.code) << c.name;
    }
}

TEST_F(HttpRequestTest, PostSendsTheBodyUnchangedAndNothingElse)
{
    HttpsTestServer server;
    DefaultHttpRequest request(TrustingTestAuthority());
    // The code is Success before any transfer has run, so Success alone does not prove that
    // something was sent. That is why the server's record is checked as well.
    EXPECT_EQ(request.GetReturnCode(), IHttpRequest::Success);
    // The body is already percent-encoded. Encoding it again would turn %F0 into %25F0 and change
    // both the body and its length.
    const std::string body = "v=1&tid=UA-1&cd1=%F0%9F%98%80&z=2020-03-30%2014:05:09";
    request.Post(server.Url("/collect"), body, 5);
    ASSERT_EQ(request.GetReturnCode(), IHttpRequest::Success);
    const std::vector<std::string> requests = server.Requests();
    ASSERT_EQ(requests.size(), 1u);
    // Comparing the whole request as one string makes an extra header, such as a User-Agent, a
    // missing one or a changed order fail the test.
    EXPECT_EQ(requests[0], "POST /collect HTTP/1.1\r\n"
                           "Host: " +
                               server.HostAndPort() +
                               "\r\n"
                               "Accept: */*\r\n"
                               "Content-Length: " +
                               std::to_string(body.size()) +
                               "\r\n"
                               "Content-Type: application/x-www-form-urlencoded\r\n"
                               "\r\n" +
                               body);

    // The body goes up to its terminating zero.
    request.Post(server.Url("/collect"), std::string("a=1\0b=2", 7), 5);
    // The count is asserted first because the next line indexes the second request.
    ASSERT_EQ(server.Requests().size(), 2u);
    // The last seven bytes are the four that end the headers plus the three of a=1. If bytes after
    // the zero were sent too, the header end would move out of this tail.
    EXPECT_EQ(server.Requests()[1].substr(server.Requests()[1].size() - 7), "\r\n\r\na=1");
}

TEST_F(HttpRequestTest, PostToNothingListeningIsAConnectionError)
{
    // A server is started and destroyed just to learn a port that was free a moment ago. The inner
    // scope closes it before the Post, so the connection is refused.
    int port = 0;
    {
        HttpsTestServer gone;
        port = gone.Port();
    }
    DefaultHttpRequest request(TrustingTestAuthority());
    request.Post("https://127.0.0.1:" + std::to_string(port) + "/collect", "v=1", 5);
    EXPECT_EQ(request.GetReturnCode(), IHttpRequest::ConnectionError);
}

TEST_F(HttpRequestTest, PostToASilentServerTimesOutAtItsLimit)
{
    ServerOptions options;
    options.mode = ServerMode::Silent;
    HttpsTestServer server(options);
    DefaultHttpRequest request(TrustingTestAuthority());
    const auto start = Clock::now();
    // The last argument is the time limit in seconds. The server accepts no progress beyond
    // silence, so this limit is what ends the call.
    request.Post(server.Url("/collect"), "v=1", 1);
    const auto elapsed = Clock::now() - start;
    EXPECT_EQ(request.GetReturnCode(), IHttpRequest::TimeoutError);
    // The lower bound shows that the call really waited, with 100 ms of slack for timer
    // granularity. The upper bound leaves room for a slow machine but catches a limit that is
    // ignored.
    EXPECT_GE(elapsed, std::chrono::milliseconds(900));
    EXPECT_LT(elapsed, std::chrono::seconds(4));
}

TEST_F(HttpRequestTest, PostGoesThroughTheEnvironmentsProxyOnceDetected)
{
    HttpsTestServer server;
    ServerOptions proxyOptions;
    proxyOptions.mode = ServerMode::Proxy;
    HttpsTestServer proxy(proxyOptions);
    qputenv("https_proxy", QByteArray::fromStdString("http://user:secret@" + proxy.HostAndPort() + "/"));

    DefaultHttpRequest request(TrustingTestAuthority());
    // Construction does not look at the environment. The first Post does, so the variable may be
    // set at any time before it.
    EXPECT_FALSE(request.IsProxyDetected());
    request.Post(server.Url("/collect"), "v=1", 5);
    EXPECT_EQ(request.GetReturnCode(), IHttpRequest::Success);
    EXPECT_TRUE(request.IsProxyDetected());
    EXPECT_EQ(request.GetProxyHost(), "127.0.0.1");
    EXPECT_EQ(request.GetProxyPort(), proxy.Port());

    const std::vector<std::string> tunnels = proxy.Requests();
    ASSERT_EQ(tunnels.size(), 1u);
    // An https URL passes a proxy through a CONNECT tunnel, so the proxy sees the target's host
    // and port but not the path. Searching with rfind from position 0 tests for a prefix.
    EXPECT_EQ(tunnels[0].rfind("CONNECT " + server.HostAndPort() + " HTTP/1.1\r\n", 0), 0u) << tunnels[0];
    // The credentials of the variable never leave the process.
    EXPECT_EQ(tunnels[0].find("secret"), std::string::npos);
    // Without this header a proxy that demands a login would refuse the tunnel; the client takes
    // just host and port from the variable.
    EXPECT_EQ(tunnels[0].find("Proxy-Authorization"), std::string::npos);
    ASSERT_EQ(server.Requests().size(), 1u);

    // Detected once for the life of the object: a changed environment does not matter any more.
    qputenv("https_proxy", "http://127.0.0.1:1/");
    // If the environment were read again, this Post would go to port 1 and fail.
    request.Post(server.Url("/collect"), "v=1", 5);
    EXPECT_EQ(request.GetReturnCode(), IHttpRequest::Success);
    EXPECT_EQ(request.GetProxyPort(), proxy.Port());
    // Two Posts give two CONNECT requests: each one opens its own tunnel through the proxy found
    // first.
    EXPECT_EQ(proxy.Requests().size(), 2u);
}

TEST_F(HttpRequestTest, NoProxyListKeepsTheTransferDirect)
{
    HttpsTestServer server;
    // Port 1 serves as a dead proxy: if the transfer used it, the Post would fail, so Success
    // proves the direct route.
    qputenv("https_proxy", "http://127.0.0.1:1/");
    qputenv("no_proxy", "localhost,127.0.0.1");
    DefaultHttpRequest request(TrustingTestAuthority());
    request.Post(server.Url("/collect"), "v=1", 5);
    EXPECT_EQ(request.GetReturnCode(), IHttpRequest::Success);
    // An empty host with port 0 is how the object reports that no proxy applies.
    EXPECT_EQ(request.GetProxyHost(), "");
    EXPECT_EQ(request.GetProxyPort(), 0);
}

TEST_F(HttpRequestTest, GetMovesFromQueuedToInFlightToDelivered)
{
    ServerOptions options;
    options.body = "<update version=\"21\"/>";
    HttpsTestServer server(options);
    DefaultHttpRequest request(TrustingTestAuthority());
    std::vector<Delivery> deliveries;
    request.SetCallback([&](std::string data, std::string error) { deliveries.push_back({data, error}); });

    // Get returns before anything is sent, but it has already detected the proxy, as the checks
    // below show.
    request.Get(server.Url("/update?v=1"));
    request.Get(server.Url("/second"));
    EXPECT_FALSE(request.IsBusy()) << "queued URLs do not make the object busy";
    EXPECT_TRUE(request.IsProxyDetected());
    EXPECT_TRUE(server.Requests().empty()) << "nothing is sent before ProcessQueue";

    // The first call takes one URL from the queue and starts it. The second URL has to wait,
    // because transfers run one at a time in the order of the Get calls.
    request.ProcessQueue();
    EXPECT_TRUE(request.IsBusy());
    ASSERT_TRUE(DriveUntil(request, deliveries, 1));
    ASSERT_EQ(deliveries.size(), 1u);
    EXPECT_EQ(deliveries[0].data, options.body);
    EXPECT_EQ(deliveries[0].error, "");
    // The same call started the second URL.
    EXPECT_TRUE(request.IsBusy());
    // No further Get is needed: the call that delivered the first answer already put the second
    // URL in flight. Once that is delivered and the queue is empty, the object is idle.
    ASSERT_TRUE(DriveUntil(request, deliveries, 2));
    ASSERT_EQ(deliveries.size(), 2u);
    EXPECT_FALSE(request.IsBusy());
    const std::vector<std::string> requests = server.Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0],
              "GET /update?v=1 HTTP/1.1\r\nHost: " + server.HostAndPort() + "\r\nAccept: */*\r\n\r\n");
}

TEST_F(HttpRequestTest, FailedGetReachesTheCallbackAsAFailure)
{
    struct Case
    {
        const char* name;
        std::string url;
        std::string error;
    };
    int port = 0;
    {
        HttpsTestServer gone;
        port = gone.Port();
    }
    ServerOptions silent;
    silent.mode = ServerMode::Silent;
    HttpsTestServer silentServer(silent);
    ServerOptions untrusted;
    untrusted.certificate = ServerCertificate::Untrusted;
    HttpsTestServer untrustedServer(untrusted);
    // The error texts are libcurl's own wording for its results, so a library that words them
    // differently would need new expectations. The ftp case uses the dead port on purpose:
    // "Unsupported protocol" instead of a connection error shows that the scheme is refused before
    // connecting.
    const std::vector<Case> cases = {
        {"nothing listening", "https://127.0.0.1:" + std::to_string(port) + "/",
         "Couldn't connect to server"},
        {"silent server", silentServer.Url("/"), "Timeout was reached"},
        {"untrusted issuer", untrustedServer.Url("/"), "SSL peer certificate or SSH remote key was not OK"},
        {"other scheme", "ftp://127.0.0.1:" + std::to_string(port) + "/", "Unsupported protocol"},
    };
    for (const Case& c : cases)
    {
        HttpRequestOptions options = TrustingTestAuthority();
        // Half a second ends the silent case quickly and stays far below the ten seconds of
        // DriveUntil, so the transfer's own timeout is what gets reported.
        options.getTimeLimit = std::chrono::milliseconds(500);
        DefaultHttpRequest request(options);
        request.Get(c.url);
        const std::optional<Delivery> delivered = DriveUntilDelivered(request);
        ASSERT_TRUE(delivered) << c.name;
        // The callback receives a fixed prefix, the libcurl text and a newline; users of the error
        // string see exactly this form.
        EXPECT_EQ(delivered->error, "HTTP request to web service failed: " + c.error + "\n") << c.name;
        EXPECT_EQ(delivered->data, "") << c.name;
    }
}

TEST_F(HttpRequestTest, GetFollowsHttpsRedirectsOnlyAndAtMostTheCap)
{
    // The targets are created before the redirecting servers because each location needs a port
    // that is already known.
    ServerOptions targetOptions;
    targetOptions.body = "moved here";
    HttpsTestServer target(targetOptions);
    ServerOptions toHttps;
    toHttps.mode = ServerMode::Redirect;
    toHttps.location = target.Url("/final");
    HttpsTestServer redirectToHttps(toHttps);
    ServerOptions plainTarget;
    plainTarget.mode = ServerMode::Plain;
    plainTarget.body = "plain";
    HttpsTestServer plain(plainTarget);
    ServerOptions toHttp;
    toHttp.mode = ServerMode::Redirect;
    toHttp.location = plain.Url("/final");
    HttpsTestServer redirectToHttp(toHttp);

    {
        DefaultHttpRequest request(TrustingTestAuthority());
        request.Get(redirectToHttps.Url("/start"));
        const std::optional<Delivery> delivered = DriveUntilDelivered(request);
        ASSERT_TRUE(delivered);
        EXPECT_EQ(delivered->data, "moved here");
        EXPECT_EQ(delivered->error, "");
    }
    {
        DefaultHttpRequest request(TrustingTestAuthority());
        // The first hop is https and succeeds; the refusal concerns the http location it returns.
        request.Get(redirectToHttp.Url("/start"));
        const std::optional<Delivery> delivered = DriveUntilDelivered(request);
        ASSERT_TRUE(delivered);
        EXPECT_EQ(delivered->error, "HTTP request to web service failed: Unsupported protocol\n");
        EXPECT_TRUE(plain.Requests().empty()) << "a redirect to plain HTTP is never followed";
    }
}

TEST_F(HttpRequestTest, RedirectLoopStopsAtTheCap)
{
    // start -> hop -> final: two redirects, one more than the cap allows.
    HttpsTestServer placeholder;
    // The chain is built from its end to its start, since each server must know the address of the
    // next.
    ServerOptions second;
    second.mode = ServerMode::Redirect;
    second.location = "https://127.0.0.1:" + std::to_string(placeholder.Port()) + "/";
    HttpsTestServer hop(second);
    ServerOptions first;
    first.mode = ServerMode::Redirect;
    first.location = hop.Url("/");
    HttpsTestServer start(first);
    HttpRequestOptions options = TrustingTestAuthority();
    // With a cap of 1, the redirect from start to hop is followed. The answer of hop would be the
    // second redirect, so the transfer fails there and placeholder receives nothing.
    options.maxRedirects = 1;
    DefaultHttpRequest request(options);
    request.Get(start.Url("/"));
    const std::optional<Delivery> delivered = DriveUntilDelivered(request);
    ASSERT_TRUE(delivered);
    EXPECT_EQ(delivered->error,
              "HTTP request to web service failed: Number of redirects hit maximum amount\n");
    EXPECT_TRUE(placeholder.Requests().empty());
}

TEST_F(HttpRequestTest, FileUrlIsAnsweredAtOnceFromItsOwnBuffer)
{
    ZovTest::TempDir dir;
    // The file has CRLF line ends so that the check below can show that delivery turns them into
    // plain newlines.
    const std::string path = dir.WriteFile("update.xml", "line 1\r\nline 2\r\n");
    ServerOptions slowOptions;
    slowOptions.body = "network body";
    HttpsTestServer server(slowOptions);

    DefaultHttpRequest request(TrustingTestAuthority());
    std::vector<Delivery> deliveries;
    request.SetCallback([&](std::string data, std::string error) { deliveries.push_back({data, error}); });
    // A network GET in flight, then a file GET while it runs.
    request.Get(server.Url("/"));
    // This puts the network GET in flight. While merely queued it would have no partly filled
    // buffer for the file GET to disturb.
    request.ProcessQueue();
    ASSERT_TRUE(request.IsBusy());
    request.Get("file://" + path);
    // The file answer arrives inside Get itself, without ProcessQueue, and so overtakes the
    // network GET requested earlier.
    ASSERT_EQ(deliveries.size(), 1u);
    EXPECT_EQ(deliveries[0].data, "line 1\nline 2\n");
    EXPECT_EQ(deliveries[0].error, "");

    ASSERT_TRUE(DriveUntil(request, deliveries, 2));
    EXPECT_EQ(deliveries[1].data, "network body") << "the file GET must not touch the network GET's buffer";

    // A file that cannot be read: empty data, empty error, nothing queued, no proxy detection.
    DefaultHttpRequest fresh(TrustingTestAuthority());
    std::optional<Delivery> missing;
    // The callback must be in place before Get, because a file URL calls it before Get returns.
    fresh.SetCallback([&](std::string data, std::string error) { missing = Delivery{data, error}; });
    fresh.Get("file://" + dir / "missing.xml");
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->data, "");
    EXPECT_EQ(missing->error, "");
    // A directory stands for a path that exists but is no readable file; it must not reach the
    // network queue either.
    fresh.Get("file://" + dir.Path());
    EXPECT_FALSE(fresh.IsProxyDetected());
    // Had one of the file URLs been queued, this call would start it and the object would be busy.
    fresh.ProcessQueue();
    EXPECT_FALSE(fresh.IsBusy());
}

TEST_F(HttpRequestTest, DestroyingWithAGetInFlightDropsItWithoutCallback)
{
    // A silent server guarantees that the first transfer is still running when the request is
    // destroyed.
    ServerOptions options;
    options.mode = ServerMode::Silent;
    HttpsTestServer server(options);
    // Declared outside the inner scope, because the callback refers to it until the request is
    // gone.
    bool called = false;
    const auto start = Clock::now();
    {
        DefaultHttpRequest request(TrustingTestAuthority());
        request.SetCallback([&](std::string, std::string) { called = true; });
        request.Get(server.Url("/"));
        request.Get(server.Url("/queued"));
        request.ProcessQueue();
        ASSERT_TRUE(request.IsBusy());
    }
    EXPECT_FALSE(called);
    // The destructor has to abandon both the running and the queued GET; waiting for a transfer's
    // time limit would exceed these two seconds.
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(2));
}
} // namespace
