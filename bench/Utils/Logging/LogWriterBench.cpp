// Lines per second from producer threads to log files on the local disk. Producers never touch the disk:
// a producer that finds the ring full yields and tries again, so the figure is what the writer drains.

#include "Utils/Logging/CLog.h"

#include <benchmark/benchmark.h>

#ifdef ZOV_BENCH_SPDLOG
#include <spdlog/async.h>
#include <spdlog/sinks/basic_file_sink.h>
#include <spdlog/spdlog.h>
#endif

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace
{
const std::string kMessage = "pos <= m_Impl.m_size: ";

std::string BenchFolder(const char* name)
{
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "zov-log-bench" / name;
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder.string();
}

std::unique_ptr<CLog> g_log;

void ZovLogWriter(benchmark::State& state)
{
    if (state.thread_index() == 0)
    {
        g_log = std::make_unique<CLog>();
        g_log->SetMaxSize(1000).SetFolder(BenchFolder("zov"));
    }
    static CallSiteFlag s_site{0};
    for (auto _ : state)
    {
        LogRecord* record;
        while ((record = g_log->AllocRecord(&s_site)) == nullptr)
            std::this_thread::yield();
        CLog::FillRecord(*record, &s_site, "ZOV", "ERROR", "MemMap::SetPos", __FILE__, __LINE__, kMessage);
    }
    state.SetItemsProcessed(state.iterations());
    if (state.thread_index() == 0)
        g_log.reset(); // includes writing what is still in the rings
}
BENCHMARK(ZovLogWriter)->Threads(8)->UseRealTime()->MinTime(1.0);

#ifdef ZOV_BENCH_SPDLOG
std::shared_ptr<spdlog::logger> g_spdlog;

void SpdlogAsyncFile(benchmark::State& state)
{
    if (state.thread_index() == 0)
    {
        spdlog::init_thread_pool(8192, 1);
        g_spdlog =
            spdlog::basic_logger_mt<spdlog::async_factory>("bench", BenchFolder("spdlog") + "/bench.log");
        g_spdlog->set_pattern("%v");
    }
    for (auto _ : state)
        g_spdlog->error("{}({}):\t{}\t{}\t{}\t{}", __FILE__, __LINE__, "MemMap::SetPos", "ZOV", "ERROR",
                        kMessage);
    state.SetItemsProcessed(state.iterations());
    if (state.thread_index() == 0)
    {
        g_spdlog->flush();
        spdlog::drop_all();
        g_spdlog.reset();
        spdlog::shutdown();
    }
}
BENCHMARK(SpdlogAsyncFile)->Threads(8)->UseRealTime()->MinTime(1.0);

// Seconds for producers threads to bring lines lines (split between them) to the file, the writer's
// end included: the logger's destruction for CLog, flush and shutdown for spdlog.
template<class Start, class Produce, class Finish>
double TimeLines(int producers, int64_t lines, Start start, Produce produce, Finish finish)
{
    start();
    const auto began = std::chrono::steady_clock::now();
    std::vector<std::thread> threads;
    for (int p = 0; p < producers; ++p)
        threads.emplace_back([&, p] { produce(lines / producers + (p < lines % producers ? 1 : 0)); });
    for (std::thread& thread : threads)
        thread.join();
    finish();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
}

double ZovRound(int producers, int64_t lines)
{
    std::unique_ptr<CLog> log;
    static CallSiteFlag s_site{0};
    return TimeLines(
        producers, lines,
        [&]
        {
            log = std::make_unique<CLog>();
            log->SetMaxSize(1000).SetFolder(BenchFolder("zov-side"));
        },
        [&](int64_t count)
        {
            for (int64_t i = 0; i < count; ++i)
            {
                LogRecord* record;
                while ((record = log->AllocRecord(&s_site)) == nullptr)
                    std::this_thread::yield();
                CLog::FillRecord(*record, &s_site, "ZOV", "ERROR", "MemMap::SetPos", __FILE__, __LINE__,
                                 kMessage);
            }
        },
        [&] { log.reset(); });
}

double SpdlogRound(int producers, int64_t lines)
{
    std::shared_ptr<spdlog::logger> logger;
    return TimeLines(
        producers, lines,
        [&]
        {
            spdlog::init_thread_pool(8192, 1);
            logger = spdlog::basic_logger_mt<spdlog::async_factory>("side",
                                                                    BenchFolder("spdlog-side") + "/side.log");
            logger->set_pattern("%v");
        },
        [&](int64_t count)
        {
            for (int64_t i = 0; i < count; ++i)
                logger->error("{}({}):\t{}\t{}\t{}\t0x{:X}\t{:.6f}\t{}", __FILE__, __LINE__, "MemMap::SetPos",
                              "ZOV", "ERROR", 0x1A2Cu, 1.5, kMessage);
        },
        [&]
        {
            logger->flush();
            spdlog::drop_all();
            logger.reset();
            spdlog::shutdown();
        });
}

// CLog and spdlog's asynchronous file logger on the same lines with the same producers, round by round
// in turn: lines per second of each and CLog's share (ratio > 1: CLog is faster).
void SideBySide(benchmark::State& state)
{
    const int producers = static_cast<int>(state.range(0));
    constexpr int64_t kLines = 300000;
    double zovSeconds = 0.0;
    double spdlogSeconds = 0.0;
    int rounds = 0;
    for (auto _ : state)
    {
        // Alternating which goes first, so that neither always meets a warm or a cold page cache.
        if (rounds % 2 == 0)
        {
            zovSeconds += ZovRound(producers, kLines);
            spdlogSeconds += SpdlogRound(producers, kLines);
        }
        else
        {
            spdlogSeconds += SpdlogRound(producers, kLines);
            zovSeconds += ZovRound(producers, kLines);
        }
        ++rounds;
    }
    const double lines = static_cast<double>(kLines) * rounds;
    state.counters["zov_lines_per_s"] = lines / zovSeconds;
    state.counters["spdlog_lines_per_s"] = lines / spdlogSeconds;
    state.counters["zov_vs_spdlog"] = spdlogSeconds / zovSeconds;
}
BENCHMARK(SideBySide)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->Iterations(10);
#endif
} // namespace
