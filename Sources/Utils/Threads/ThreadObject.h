#pragma once

#include <atomic>
#include <cstdint>
#include <thread>

// The operating system's id of the calling thread (never 0).
uint32_t CurrentThreadId();

// Base of an object that runs one thread of its own. A subclass stops its thread itself: its
// destructor makes Run return and calls Join before the base part is destroyed.
class CThreadObject
{
public:
    CThreadObject() = default;
    CThreadObject(const CThreadObject&) = delete;
    CThreadObject& operator=(const CThreadObject&) = delete;

protected:
    // The thread body.
    virtual void Run() = 0;
    // Called on the new thread before Run and after it returns.
    virtual void OnThreadStart() {}
    virtual void OnThreadExit() {}

public:
    // A thread that is still running here is joined, never killed (a subclass that forgot to stop
    // it blocks here instead of leaving a thread behind that runs on a destroyed object).
    virtual ~CThreadObject();

    // Starts the thread unless one is held. A failed start leaves no thread.
    void Start();
    // A thread counts itself as running. Once the thread has ended, the first call from another thread
    // joins it and forgets it, so that a later Start creates a new one.
    bool IsRunning();

protected:
    // Waits for the thread without time limit and forgets it; returns at once on the thread itself.
    void Join();

private:
    static uint32_t ThreadProc(CThreadObject* object);

    std::thread m_thread;
    std::atomic<uint32_t> m_threadId{0};
    std::atomic<bool> m_finished{false};
};
