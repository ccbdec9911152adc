#pragma once

// The storage stack of one capture folder: an optional remote proxy over the host's transport, the local
// storage on the folder, the queues between the storage thread and the presenter thread (those three are
// the StorageStack, which the storage thread pumps), and the storage manager on top, whose events are fanned
// out to IStorageManagerCallback receivers.

#include "Utils/CaptureFileManager/src/StorageInterfaces.h"
#include "Utils/CaptureFileManager/src/StorageTransport.h"
#include "Utils/QT/Oriscope/IStorageManagerCallback.h"
#include "Utils/QT/Oriscope/StorageStack.h"
#include "Utils/Utils/Emitter.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace ZOV
{
class StorageManager
    : public Emitter<IStorageManagerCallback>,
      public CaptureFilesStorage::IStorageManagerListener,
      public gear_box::SelfTarget<StorageManager, CaptureFilesStorage::IStorageManagerListener>,
      public std::enable_shared_from_this<StorageManager>
{
public:
    // folder_path is UTF-8; the transport (may be null) must outlive the adapter. on_request (may be empty)
    // runs after each request queued for the storage thread.
    StorageManager(const std::string& folder_path, int files_format, IStorageTransport* transport,
                   std::function<void()> on_request = {});
    ~StorageManager() override;

    // Storage thread: the transport until it has no more work, then one storage step. True while work
    // remains.
    bool PumpStorage();
    // Presenter thread: delivers at most one queued event; true when one was delivered. An owner that lets
    // go of the adapter while the event is handled (through shared ownership) destroys it only once the
    // storage below has finished delivering.
    bool PumpEvents();
    // Queues one listing of the folder.
    void RefreshFiles();

    int GetFilesFormat() const { return m_files_format; }
    IStorageTransport* GetTransport() const { return m_p_transport; }
    bool HasStorageManager() const { return m_sp_storage_manager != nullptr; }
    // The storage-side manager, for requests that start without a listed file (an import).
    const std::shared_ptr<CaptureFilesStorage::IStorageManager>& GetManager() const
    {
        return m_sp_storage_manager;
    }
    const std::string& GetFolderPath() const { return m_folder_path; }
    // For a storage pass outside the directory list's mutex: the pass keeps the layers alive while it
    // pumps them.
    const std::shared_ptr<StorageStack>& GetStorageStack() const { return m_sp_storage_stack; }

    // CaptureFilesStorage::IStorageManagerListener
    void OnNewFile(CaptureFilesStorage::IFile* file) override;
    void OnFilesListed(bool changed) override;
    void OnError(uint32_t code) override;
    void OnManagerDestroyed() override;

private:
    const std::string m_folder_path;
    const int32_t m_files_format;
    IStorageTransport* const m_p_transport;
    std::shared_ptr<StorageStack> m_sp_storage_stack;
    std::shared_ptr<CaptureFilesStorage::IStorageManager> m_sp_storage_manager;
};
} // namespace ZOV
