// Lines per second from producer threads to log files on the local disk. Producers never touch the disk:
// a producer that finds the ring full yields and tries again, so the figure is what the writer drains.

#include "Utils/Logging/CLog.h"

#include <benchmark/benchmark.h>

#ifdef ZOV_BENCH_SPDLOG
#include <spdlog/async.h>
#include <spdlog/sinks/basic_file_sink.h>
#include <spdlog/spdlog.h>
#endif

#include <filesystem>
#include <memory>
#include <string>
#include <thread>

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
#endif
} // namespace
