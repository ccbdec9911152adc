/*
 * Times taking and releasing a CCriticalSection through CScopedLock, first on a section local to
 * the benchmark, then on one global section used by a single thread and by four at once.
 */
#include "Utils/Threads/SyncObject.h"

#include <benchmark/benchmark.h>

namespace
{
CCriticalSection g_section(1000);

void ScopedLockUncontended(benchmark::State& state)
{
    CCriticalSection section(1000);
    for (auto _ : state)
    {
        CScopedLock lock(section);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(ScopedLockUncontended);

void ScopedLockShared(benchmark::State& state)
{
    for (auto _ : state)
    {
        CScopedLock lock(g_section);
        benchmark::ClobberMemory();
    }
}
// Wall time is used so that time spent blocked on the section counts too.
BENCHMARK(ScopedLockShared)->Threads(1)->Threads(4)->UseRealTime();
} // namespace
