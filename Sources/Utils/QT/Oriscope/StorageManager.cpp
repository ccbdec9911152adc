#include "Utils/QT/Oriscope/StorageManager.h"

#include "Utils/CaptureFileManager/src/StorageFactory.h"

namespace ZOV
{
StorageManager::StorageManager(const std::string& folder_path, int files_format, IStorageTransport* transport,
                               std::function<void()> on_request)
    : m_folder_path(folder_path), m_files_format(files_format), m_p_transport(transport),
      m_sp_storage_stack(std::make_shared<StorageStack>(m_folder_path, m_p_transport, std::move(on_request)))
{
    m_sp_storage_manager =
        CreateStorageManager(static_cast<uint32_t>(m_files_format), m_sp_storage_stack->GetQueues());
    if (m_sp_storage_manager != nullptr)
        m_sp_storage_manager->Connect(this);
}

StorageManager::~StorageManager()
{
    // The manager's destructor reports OnManagerDestroyed to this still connected adapter. It lives on the
    // presenter thread, so it goes here; the layers below go with their last owner, which is a storage
    // pass still pumping them, or this.
    m_sp_storage_manager.reset();
    m_sp_storage_stack.reset();
}

bool StorageManager::PumpStorage()
{
    return m_sp_storage_stack->Pump();
}

bool StorageManager::PumpEvents()
{
    // The storage manager below is in the middle of its own call while receivers run.
    const std::shared_ptr<StorageManager> sp_keep_alive = weak_from_this().lock();
    return m_sp_storage_stack->PumpEvents();
}

void StorageManager::RefreshFiles()
{
    if (m_sp_storage_manager != nullptr)
        m_sp_storage_manager->RefreshFiles();
}

void StorageManager::OnNewFile(CaptureFilesStorage::IFile* file)
{
    Emit(&IStorageManagerCallback::OnStorageManagerNewFile, file);
}

void StorageManager::OnFilesListed(bool changed)
{
    Emit(&IStorageManagerCallback::OnStorageManagerListUpdated, changed);
}

void StorageManager::OnError(uint32_t code)
{
    Emit(&IStorageManagerCallback::OnStorageManagerError, static_cast<unsigned int>(code));
}

void StorageManager::OnManagerDestroyed()
{
    Emit(&IStorageManagerCallback::OnStorageManagerDisconnected, static_cast<const StorageManager&>(*this));
}
} // namespace ZOV
