#include "Utils/Threads/SyncObject.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace
{
// Counts the calls a scope guard makes.
class CountingSync final : public ISyncObject
{
public:
    void Lock() override { ++m_locks; }
    void Unlock() override { ++m_unlocks; }

    int m_locks = 0;
    int m_unlocks = 0;
};

bool BecomesTrue(const std::atomic<bool>& flag)
{
    // At most 500 sleeps of 2 ms, so a flag that never turns true is given up after about a
    // second.
    for (int i = 0; i < 500 && !flag.load(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    return flag.load();
}
} // namespace

TEST(CriticalSection, IsFreeForOtherThreadsOnlyAfterTheLastUnlock)
{
    CCriticalSection section(1000);
    section.Lock();
    section.Lock(); // the owner takes it again without blocking

    std::atomic<bool> entered{false};
    std::thread other(
        [&]
        {
            section.Lock();
            entered = true;
            section.Unlock();
        });
    // Two locks minus one unlock leaves one hold, so the other thread must still be blocked.
    section.Unlock();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(entered.load());
    section.Unlock();
    EXPECT_TRUE(BecomesTrue(entered));
    other.join();
}

TEST(CriticalSection, ExcludesConcurrentIncrements)
{
    CCriticalSection section(1000);
    int counter = 0;
    std::thread threads[4];
    for (std::thread& thread : threads)
    {
        thread = std::thread(
            [&]
            {
                for (int i = 0; i < 10000; ++i)
                {
                    CScopedLock lock(section);
                    ++counter;
                }
            });
    }
    for (std::thread& thread : threads)
        thread.join();
    // The counter is a plain int, so 4 threads times 10000 increments reach 40000 only if none
    // overlap.
    EXPECT_EQ(counter, 40000);
}

TEST(ScopedLock, UnlocksOnceWhetherReleasedEarlyOrNot)
{
    struct Case
    {
        int releases;
        int unlocksBeforeScopeEnd;
    };
    for (const Case& c : {Case{0, 0}, Case{1, 1}, Case{2, 1}})
    {
        CountingSync sync;
        {
            CScopedLock lock(sync);
            EXPECT_EQ(sync.m_locks, 1);
            for (int i = 0; i < c.releases; ++i)
                lock.Release();
            EXPECT_EQ(sync.m_unlocks, c.unlocksBeforeScopeEnd) << c.releases;
        }
        EXPECT_EQ(sync.m_unlocks, 1) << c.releases;
    }
}

TEST(ScopedLock, EarlyReleaseLetsAnotherThreadIn)
{
    CCriticalSection section(1000);
    std::atomic<bool> entered{false};
    CScopedLock lock(section);
    std::thread other(
        [&]
        {
            CScopedLock inner(section);
            entered = true;
        });
    // Without this release the other thread could not enter before the guard's scope ends, and the
    // join below would block forever.
    lock.Release();
    EXPECT_TRUE(BecomesTrue(entered));
    other.join();
}
