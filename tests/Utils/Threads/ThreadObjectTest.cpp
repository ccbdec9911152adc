/*
 * Checks the life cycle of a thread object, from start through body and exit hook to restart, and
 * the naming of threads. The test thread steers the body through a gate guarded by one mutex and
 * one condition variable, so each check happens at a known point of the run. Names are read back
 * from the system's per-thread files, not from the code that set them.
 */
#include "Utils/Threads/ThreadObject.h"
#include "Utils/Threads/ThreadName.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

namespace
{
// A thread whose body waits until the test lets it end, and records what it saw.
class GatedThread final : public CThreadObject
{
public:
    // The gate is opened first, or the join would wait forever on a body that is still blocked.
    // Joining here, not in the base class, keeps the mutex, the condition and the overrides alive
    // until the thread has finished with them.
    ~GatedThread() override
    {
        Open();
        Join();
    }

    void Open()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_open = true;
        m_changed.notify_all();
    }

    void WaitUntilEntered()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_changed.wait(lock, [this] { return m_entered; });
    }

    // Waits until the body has returned and the exit hook has run.
    void WaitUntilExited()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_changed.wait(lock, [this] { return m_exited; });
    }

    std::vector<std::string> Events()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_events;
    }

    std::atomic<int> m_runs{0};
    std::atomic<bool> m_runningInside{false};
    std::atomic<uint32_t> m_threadId{0};

protected:
    void OnThreadStart() override { Note("start"); }
    void OnThreadExit() override
    {
        // Note takes the same non-recursive mutex, so it has to finish before this method locks
        // it.
        Note("exit");
        std::lock_guard<std::mutex> lock(m_mutex);
        m_exited = true;
        m_changed.notify_all();
    }

    void Run() override
    {
        ++m_runs;
        m_threadId = CurrentThreadId();
        m_runningInside = IsRunning();
        Note("run");
        std::unique_lock<std::mutex> lock(m_mutex);
        m_entered = true;
        m_changed.notify_all();
        // The predicate also covers an Open that came before the body got here: the flag is
        // already set and the wait returns at once.
        m_changed.wait(lock, [this] { return m_open; });
        m_open = false; // the next start waits again
    }

private:
    void Note(const char* event)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_events.push_back(event);
    }

    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_entered = false;
    bool m_open = false;
    // Like m_entered, this is never cleared, so after a first run its wait returns at once and
    // only IsRunning shows when a later run has ended.
    bool m_exited = false;
    std::vector<std::string> m_events;
};

std::string ThreadNameOf(uint32_t threadId)
{
    // The entry exists only while the thread lives, so the name must be read before that thread
    // ends.
    std::ifstream comm("/proc/self/task/" + std::to_string(threadId) + "/comm");
    std::string name;
    std::getline(comm, name);
    return name;
}
} // namespace

TEST(ThreadObject, RunsTheHooksInOrderOnItsOwnThread)
{
    GatedThread thread;
    EXPECT_FALSE(thread.IsRunning());
    thread.Start();
    thread.WaitUntilEntered();
    EXPECT_TRUE(thread.IsRunning());
    EXPECT_TRUE(thread.m_runningInside.load()); // a thread counts itself as running
    EXPECT_NE(thread.m_threadId.load(), CurrentThreadId());
    thread.Open();
    thread.WaitUntilExited();
    // The exit flag is set on the thread itself, inside the hook, so the thread may still count as
    // running for a moment.
    while (thread.IsRunning())
        std::this_thread::yield();
    EXPECT_EQ(thread.Events(), (std::vector<std::string>{"start", "run", "exit"}));
}

TEST(ThreadObject, StartWhileHeldCreatesNoSecondThread)
{
    GatedThread thread;
    thread.Start();
    thread.WaitUntilEntered();
    thread.Start();
    thread.Open();
    thread.WaitUntilExited();
    while (thread.IsRunning())
        std::this_thread::yield();
    EXPECT_EQ(thread.m_runs.load(), 1);
}

TEST(ThreadObject, EndedThreadIsForgottenAndCanBeStartedAgain)
{
    GatedThread thread;
    thread.Start();
    thread.Open();
    thread.WaitUntilExited();
    while (thread.IsRunning())
        std::this_thread::yield();
    EXPECT_FALSE(thread.IsRunning());

    thread.Start();
    thread.Open();
    thread.WaitUntilExited();
    while (thread.IsRunning())
        std::this_thread::yield();
    EXPECT_EQ(thread.m_runs.load(), 2);
}

TEST(ThreadName, IsCutToFifteenBytes)
{
    struct Case
    {
        const char* given;
        const char* shown;
    };
    for (const Case& c : {Case{"Logger", "Logger"}, Case{"HandleStorageThread", "HandleStorageTh"},
                          Case{"exactly15bytes!", "exactly15bytes!"}})
    {
        std::string shown;
        // A short-lived thread takes the name, which leaves the test runner's own thread name
        // alone. Joining it at once makes the result readable without a lock.
        std::thread(
            [&]
            {
                SetThreadName(c.given);
                shown = ThreadNameOf(CurrentThreadId());
            })
            .join();
        EXPECT_EQ(shown, c.shown);
    }
}

TEST(ThreadName, NullNameChangesNothing)
{
    std::string before, after;
    std::thread(
        [&]
        {
            before = ThreadNameOf(CurrentThreadId());
            SetThreadName(nullptr);
            after = ThreadNameOf(CurrentThreadId());
        })
        .join();
    EXPECT_EQ(before, after);
}
