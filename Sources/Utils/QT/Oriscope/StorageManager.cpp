#include "Utils/QT/Oriscope/StorageManager.h"

#include "Utils/CaptureFileManager/src/RemoteStorageServer.h"
#include "Utils/CaptureFileManager/src/StorageFactory.h"

namespace ZOV
{
StorageManager::StorageManager(const std::string& folder_path, int files_format, IStorageTransport* transport)
    : m_folder_path(folder_path), m_files_format(files_format), m_p_transport(transport)
{
    // The first call only tests for a connection; both calls give the same object.
    if (m_p_transport != nullptr && m_p_transport->GetConnection() != nullptr)
        m_up_remote_storage = CaptureFilesStorage::CreateRemoteStorageServer(m_p_transport->GetConnection());
    m_up_storage = CreateStorage(m_folder_path.c_str(), m_up_remote_storage, true);
    m_up_async_storage = CreateAsyncStorage(m_up_storage);
    m_sp_storage_manager = CreateStorageManager(static_cast<uint32_t>(m_files_format), m_up_async_storage);
    if (m_sp_storage_manager != nullptr)
        m_sp_storage_manager->Connect(this);
}

StorageManager::~StorageManager()
{
    // The manager's destructor reports OnManagerDestroyed to this still connected adapter.
    m_sp_storage_manager.reset();
    m_up_async_storage.reset();
    m_up_storage.reset();
    m_up_remote_storage.reset();
}

bool StorageManager::PumpStorage()
{
    while (m_p_transport != nullptr && m_p_transport->Pump())
    {
    }
    return m_up_storage != nullptr && m_up_storage->DoWork(0);
}

bool StorageManager::PumpEvents()
{
    // The storage manager below is in the middle of its own call while receivers run.
    const std::shared_ptr<StorageManager> sp_keep_alive = weak_from_this().lock();
    return m_up_async_storage != nullptr && m_up_async_storage->DoWork(0);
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
