#pragma once

#include "Utils/CaptureFileManager/src/Source.h"

#include <deque>
#include <memory>
#include <mutex>

namespace gear_box
{
// Keeps a copy of every call it receives and hands them out oldest first. Push and Pop may run on two
// threads: LockedQueueTarget makes Lock/Unlock take a mutex.
template<typename I> class QueueTarget : public ProxyTarget<I>
{
public:
    ~QueueTarget() override
    {
        while (!m_calls.empty())
            m_calls.pop_back();
    }

    void Push(const CallBase<I>& call) override
    {
        Lock();
        const Unlocker unlocker{*this};
        m_calls.push_back(call.Clone());
        OnPushed();
    }

    // The oldest queued call, or empty; the caller invokes it outside the lock.
    virtual std::unique_ptr<CallBase<I>> Pop()
    {
        std::unique_ptr<CallBase<I>> result;
        Lock();
        const Unlocker unlocker{*this};
        if (!m_calls.empty())
        {
            result = std::move(m_calls.front());
            m_calls.pop_front();
        }
        return result;
    }

protected:
    virtual void OnPushed() {}
    virtual void Lock() {}
    virtual void Unlock() {}

    std::deque<std::unique_ptr<CallBase<I>>> m_calls;

private:
    struct Unlocker
    {
        QueueTarget& queue;
        ~Unlocker() { queue.Unlock(); }
    };
};

// A queue whose pushing and popping threads differ: each push and pop holds the queue's own mutex.
template<typename I> class LockedQueueTarget : public QueueTarget<I>
{
protected:
    void Lock() override { m_mutex.lock(); }
    void Unlock() override { m_mutex.unlock(); }

private:
    std::mutex m_mutex;
};
} // namespace gear_box
