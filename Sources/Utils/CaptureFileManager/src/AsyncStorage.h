#pragma once

#include "Utils/CaptureFileManager/src/QueueTarget.h"
#include "Utils/CaptureFileManager/src/StorageLayerSides.h"

#include <functional>
#include <memory>

// The lower half of the thread hop: client of the storage below. The storage thread pushes the
// storage's events into its queue; the event thread pops them.
class AsyncStorageClient : public CaptureFilesStorage::RequestingSide,
                           public gear_box::LockedQueueTarget<CaptureFilesStorage::IStorageListener>
{
public:
    gear_box::TargetBase<CaptureFilesStorage::IStorageListener>* GetListenerTarget() override { return this; }
    virtual std::unique_ptr<gear_box::CallBase<CaptureFilesStorage::IStorageListener>> PopListenerCall()
    {
        return Pop();
    }
};

// The upper half: server of the client above. The event thread pushes requests into its queue; the
// storage thread pops them. The optional notifier runs on the pushing thread after each push, outside the
// queue's lock, so that a storage thread sleeping for want of work can be woken.
class AsyncStorageServer : public CaptureFilesStorage::ExecutingSide,
                           public gear_box::LockedQueueTarget<CaptureFilesStorage::IStorage>
{
public:
    gear_box::TargetBase<CaptureFilesStorage::IStorage>* GetStorageTarget() override { return this; }
    virtual std::unique_ptr<gear_box::CallBase<CaptureFilesStorage::IStorage>> PopStorageCall()
    {
        return Pop();
    }
    void Push(const gear_box::CallBase<CaptureFilesStorage::IStorage>& call) override
    {
        LockedQueueTarget::Push(call);
        if (m_on_request)
            m_on_request();
    }
    // Before the queue is shared with another thread.
    void SetRequestNotifier(std::function<void()> on_request) { m_on_request = std::move(on_request); }

private:
    std::function<void()> m_on_request;
};

// The only place where storage work crosses threads. The client half's DoWork (storage thread, called by
// the storage below after its own operations) runs one queued request; the server half's DoWork (event
// thread) delivers one queued event. The two mutexes are never held together: a call is moved out of
// its queue under the lock and run outside it.
class AsyncStorage final : public AsyncStorageClient, public AsyncStorageServer
{
protected:
    bool DoClientWork(double now) override;
    bool DoServerWork(double now) override;
};
