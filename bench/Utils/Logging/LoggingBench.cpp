// This executable exports no StaticSingletonFactory: the library logs into its dummy logger and the
// sink list is empty, which is the cost of a failed check with no sink and no writer.

#include "Utils/Logging/CLog.h"
#include "Utils/Logging/Log.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace
{
bool Checked(int value)
{
    return ZOV_CHECK(value > 0);
}

void FailedCheckWithoutSinkOrWriter(benchmark::State& state)
{
    int value = 0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(value);
        benchmark::DoNotOptimize(Checked(value));
    }
}
BENCHMARK(FailedCheckWithoutSinkOrWriter);

void PassingCheck(benchmark::State& state)
{
    int value = 1;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(value);
        benchmark::DoNotOptimize(Checked(value));
    }
}
BENCHMARK(PassingCheck);

void SuppressedCallSite(benchmark::State& state)
{
    auto log = std::make_unique<CLog>();
    CallSiteFlag site{log->GetSuppressionToken()};
    CLogInterface& logger = *log;
    for (auto _ : state)
        benchmark::DoNotOptimize(logger.AllocRecord(&site));
}
BENCHMARK(SuppressedCallSite);

// Reserve and fill against the running writer; a full ring drops records, which is counted.
void RecordWithRunningWriter(benchmark::State& state)
{
    static std::unique_ptr<CLog> s_log;
    if (state.thread_index() == 0)
        s_log = std::make_unique<CLog>();
    static CallSiteFlag s_site{0};
    const std::string message = "pos <= m_Impl.m_size: ";
    int64_t dropped = 0;
    for (auto _ : state)
    {
        if (LogRecord* record = s_log->AllocRecord(&s_site))
            CLog::FillRecord(*record, &s_site, "ZOV", "ERROR", "MemMap::SetPos", __FILE__, __LINE__, message);
        else
            ++dropped;
    }
    state.counters["dropped"] =
        benchmark::Counter(static_cast<double>(dropped), benchmark::Counter::kAvgThreads);
    if (state.thread_index() == 0)
        s_log.reset();
}
BENCHMARK(RecordWithRunningWriter)->Threads(1)->Threads(8)->UseRealTime();
} // namespace
