// A POST round trip to the local HTTPS server against the curl command-line tool's to the same server,
// interleaved in one run (each with its TLS set-up), and the packing of a maximal feedback into hits.

#include "Utils/WebServices/DefaultHttpRequest.h"
#include "Utils/WebServices/GASession.h"
#include "Utils/WebServices/NetworkHostInfo.h"

#include "HttpsTestServer.h"

#include <QCoreApplication>
#include <QProcess>
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace
{
using Clock = std::chrono::steady_clock;

// Answers host queries with fixed values, so that packing hits does not depend on the machine's
// name or network.
class NoNetwork : public INetworkHostInfo
{
public:
    std::string GetDomainName(std::string) override { return {}; }
    std::vector<std::string> GetLocalAddresses() override { return {"192.0.2.1"}; }
};

// The transfer time curl reports for itself (connection, TLS set-up, request and reply), in seconds.
double CurlTransferSeconds(const std::string& url, const std::string& caFile, const std::string& body)
{
    // The reply body goes to /dev/null, which leaves the time from -w as the sole standard output
    // to parse. -q must stay the first argument, or curl would still read the user's curlrc.
    QProcess curl;
    curl.start("curl", {"-q", "-s", "-o", "/dev/null", "--noproxy", "*", "--tlsv1.2", "--cacert",
                        QString::fromStdString(caFile), "-d", QString::fromStdString(body), "-w",
                        "%{time_total}", QString::fromStdString(url)});
    // A curl that cannot start, runs past ten seconds or exits with an error gives -1, which no
    // real transfer time can be.
    if (!curl.waitForFinished(10000) || curl.exitCode() != 0)
        return -1;
    return curl.readAllStandardOutput().trimmed().toDouble();
}

void PostRoundTripAgainstCurl(benchmark::State& state)
{
    ZovTest::HttpsTestServer server;
    const std::string url = server.Url("/collect");
    const std::string caFile = ZovTest::TestCertificates::Get().caFile;
    const std::string body = "v=1&tid=UA-52361407-26&cid=bench&t=event&ec=runtime&ea=start";
    HttpRequestOptions options;
    options.trustedCaFile = caFile;
    double postSeconds = 0;
    double curlSeconds = 0;
    int64_t failures = 0;
    for (auto _ : state)
    {
        // One request object per post, as the sender makes them.
        const auto start = Clock::now();
        {
            // The inner block ends the request's life before the clock is read, so its destruction
            // counts as part of the post.
            DefaultHttpRequest request(options);
            request.Post(url, body, 5);
            failures += request.GetReturnCode() != IHttpRequest::Success;
        }
        postSeconds += std::chrono::duration<double>(Clock::now() - start).count();
        // Pausing keeps the curl run out of the benchmark's own time; its seconds are summed
        // separately.
        state.PauseTiming();
        const double curl = CurlTransferSeconds(url, caFile, body);
        failures += curl < 0;
        // A failed run adds nothing here, since adding -1 would lower the sum; it shows in the
        // failures counter instead.
        curlSeconds += curl < 0 ? 0 : curl;
        state.ResumeTiming();
    }
    const double iterations = static_cast<double>(state.iterations());
    state.counters["post_ms"] = postSeconds / iterations * 1000;
    state.counters["curl_ms"] = curlSeconds / iterations * 1000;
    // Above 1 the post is slower than curl: 6 ms against 4 ms gives 1.5. The value 0 means that no
    // curl time was collected.
    state.counters["ratio"] = curlSeconds > 0 ? postSeconds / curlSeconds : 0;
    state.counters["failures"] = static_cast<double>(failures);
}
BENCHMARK(PostRoundTripAgainstCurl)->Iterations(100)->Unit(benchmark::kMillisecond);

void PackMaximalFeedback(benchmark::State& state)
{
    // Installed before the session is initialized, so that host queries from then on meet the
    // fixed answers.
    SetNetworkHostInfo(std::make_unique<NoNetwork>());
    GASession session;
    session.Init("/nonexistent/", 0, "", "bench");
    // 150, 284 and 24576 encoded bytes: the presenter's limits.
    const std::vector<std::string> email(50, "%40");
    // 94 pieces of three bytes make 282, the most whole pieces that fit into 284.
    const std::vector<std::string> title(94, "%20");
    // Each element is one whole encoded character of 12 bytes, and 2048 of them fill the 24576
    // exactly.
    const std::vector<std::string> text(24576 / 12, "%F0%9F%98%80");
    size_t hits = 0;
    for (auto _ : state)
    {
        const std::vector<UsageStatsGA::GAHit> packed = session.MakeHits(email, title, text);
        hits = packed.size();
        benchmark::DoNotOptimize(packed.data());
    }
    state.counters["hits"] = static_cast<double>(hits);
}
BENCHMARK(PackMaximalFeedback)->Unit(benchmark::kMicrosecond);
} // namespace

int main(int argc, char** argv)
{
    // Cleared before the first benchmark runs, so that a proxy set in the user's environment
    // cannot come between the post and the local server. The curl side has --noproxy for the same
    // purpose.
    for (const char* name : {"https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"})
        qunsetenv(name);
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
