#include "Utils/Threads/GTThread.h"
#include "Utils/Threads/ThreadExecutor.h"
#include "Utils/Threads/ThreadObject.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

namespace
{
class Worker final : public GTThread
{
public:
    Worker() : GTThread("HandleStorageThread") {}
    ~Worker() override { Wait(); }

    void Run() override
    {
        m_threadId = CurrentThreadId();
        std::ifstream comm("/proc/self/task/" + std::to_string(m_threadId.load()) + "/comm");
        std::getline(comm, m_name);
        Wait(); // on its own thread: returns at once
        m_ran = true;
    }

    std::atomic<uint32_t> m_threadId{0};
    std::atomic<bool> m_ran{false};
    std::string m_name;
};

// Starts its thread in its constructor, as the dialog's presenter does.
class SelfStarting : public GTThread
{
public:
    SelfStarting() : GTThread("SelfStarting") { StartOwnRun(*this); }
    ~SelfStarting() override
    {
        m_stop = true;
        Wait();
    }

    void Run() override
    {
        m_ran_own = true;
        while (!m_stop)
            std::this_thread::yield();
    }

    std::atomic<bool> m_ran_own{false};
    std::atomic<bool> m_stop{false};
};

// A class derived from the owner, as QML derives its element wrapper from a creatable type: built after the
// thread started and destroyed before the owner stops it. Its own Run never runs.
class Wrapper final : public SelfStarting
{
public:
    void Run() override { m_ran_wrapper = true; }
    std::atomic<bool> m_ran_wrapper{false};
};

class Task final : public IThreadTask
{
public:
    void Complete() { emit OnTaskComplete(this); }
};

class Callback final : public IThreadTaskCallback
{
public:
    void OnThreadTaskComplete(const IThreadTask* task) override { m_p_completed = task; }
    const IThreadTask* m_p_completed = nullptr;
};
} // namespace

TEST(GTThread, WaitBeforeStartReturnsAtOnce)
{
    Worker worker;
    worker.Wait();
    EXPECT_FALSE(worker.m_ran.load());
}

TEST(GTThread, RunsNamedOnANewThread)
{
    Worker worker;
    worker.Start();
    worker.Wait();
    EXPECT_TRUE(worker.m_ran.load());
    EXPECT_NE(worker.m_threadId.load(), CurrentThreadId());
    EXPECT_EQ(worker.m_name, "HandleStorageTh");
    worker.Wait(); // after the end: returns at once
}

TEST(GTThread, DestructionWaitsForAThreadStillFinishing)
{
    auto worker = std::make_unique<Worker>();
    worker->Start();
    worker.reset(); // must not hit Qt's fatal error for a running thread
    SUCCEED();
}

TEST(GTThread, ThreadStartedInAConstructorRunsTheOwnersBodyWhileDerivedPartsComeAndGo)
{
    for (int i = 0; i < 20; ++i)
    {
        auto wrapper = std::make_unique<Wrapper>();
        while (!wrapper->m_ran_own && !wrapper->m_ran_wrapper)
            std::this_thread::yield();
        EXPECT_TRUE(wrapper->m_ran_own);
        EXPECT_FALSE(wrapper->m_ran_wrapper);
    }
}

TEST(ThreadExecutor, TaskCompletionReachesTheCallbackSlot)
{
    Task task;
    Callback callback;
    QObject::connect(&task, &IThreadTask::OnTaskComplete, &callback,
                     &IThreadTaskCallback::OnThreadTaskComplete);
    QSignalSpy spy(&task, &IThreadTask::OnTaskComplete);
    task.Complete();
    EXPECT_EQ(spy.count(), 1);
    EXPECT_EQ(callback.m_p_completed, &task);
}
