#pragma once

// The layers of one folder's storage stack below its storage manager: the optional remote proxy over the
// host's transport, the local storage on the folder and the queues between the storage thread and the
// presenter thread. The storage thread pumps a stack outside the directory list's mutex and shares its
// ownership while it does, so a stack that the presenter thread lets go meanwhile is torn down only once
// that pump has returned, by whichever thread lets go last; no pump ever runs on a stack being torn down.
//
// The host's transport is not bound to a thread, yet it must not be used by two at once: its connection,
// its pump, everything the proxy sends or receives through it and the proxy's teardown run under one
// process-wide lock.

#include "Utils/CaptureFileManager/src/StorageInterfaces.h"
#include "Utils/CaptureFileManager/src/StorageTransport.h"

#include <functional>
#include <memory>
#include <string>

namespace ZOV
{
class StorageStack
{
public:
    // folder_path is UTF-8; the transport (may be null) must outlive the stack. on_request (may be empty)
    // runs on the presenter thread after each request it queues for the storage thread.
    StorageStack(const std::string& folder_path, IStorageTransport* p_transport,
                 std::function<void()> on_request = {});
    ~StorageStack();
    StorageStack(const StorageStack&) = delete;
    StorageStack& operator=(const StorageStack&) = delete;

    // Storage thread: the transport until it has no more work, then one storage step (every running
    // operation one step, then at most one queued request). True while work remains.
    bool Pump();
    bool HasTransport() const { return m_p_transport != nullptr; }
    // Presenter thread: delivers at most one queued event to the client of the queues.
    bool PumpEvents();
    // The queues' upper half, to which the storage manager attaches.
    const std::unique_ptr<CaptureFilesStorage::IStorageServer>& GetQueues() const
    {
        return m_up_async_storage;
    }

private:
    IStorageTransport* const m_p_transport;
    std::unique_ptr<CaptureFilesStorage::IStorageServer> m_up_remote_storage;
    std::unique_ptr<CaptureFilesStorage::IStorageServer> m_up_storage;
    std::unique_ptr<CaptureFilesStorage::IStorageServer> m_up_async_storage;
};
} // namespace ZOV
