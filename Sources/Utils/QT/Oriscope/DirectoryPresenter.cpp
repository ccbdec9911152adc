#include "Utils/QT/Oriscope/DirectoryPresenter.h"

#include "Utils/CaptureFileManager/src/StorageError.h"
#include "Utils/Logging/Log.h"
#include "Utils/QT/Oriscope/DirectoryListPresenter.h"
#include "Utils/QT/Oriscope/FilePresenter.h"
#include "Utils/QT/Oriscope/StorageManager.h"

#include <QDir>

#include <algorithm>

namespace ZOV
{
namespace
{
// QML may still refer to a file presenter when its last owner lets go.
std::shared_ptr<FilePresenter> MakeFilePresenter(CaptureFilesStorage::IFile* file, const std::string& folder,
                                                 FileListPresenter* p_file_list)
{
    return std::shared_ptr<FilePresenter>(new FilePresenter(file, folder, p_file_list),
                                          [](FilePresenter* p_file) { p_file->deleteLater(); });
}
} // namespace

DirectoryPresenter::DirectoryPresenter(DirectoryListPresenter* p_owner, const QString& path, bool is_current,
                                       std::nullptr_t parent)
    : BaseListItem(parent), Receiver<IStorageManagerCallback>(), m_p_owner(p_owner),
      m_canonical_path(GetCanonicalPath(path)), m_is_current(is_current), m_file_list(this, nullptr)
{
}

DirectoryPresenter::~DirectoryPresenter()
{
    if (m_sp_storage_manager)
        m_sp_storage_manager->RemoveReceiver(this);
    m_sp_storage_manager.reset();
}

QString DirectoryPresenter::GetCanonicalPath(const QString& path)
{
    if (!ZOV_CHECK(!path.isEmpty()))
        return QString();
    const QDir dir(path);
    return dir.exists() ? dir.canonicalPath() : path;
}

void DirectoryPresenter::InitStorage(int files_format, IStorageTransport* p_transport)
{
    ZOV_CHECK(files_format);
    if (m_sp_storage_manager)
    {
        if (m_sp_storage_manager->GetFilesFormat() == files_format &&
            m_sp_storage_manager->GetTransport() == p_transport)
            return;
        // Unsubscribed first: the old stack's going away is no disconnection of this folder.
        m_sp_storage_manager->RemoveReceiver(this);
        m_sp_storage_manager.reset();
        // The captures were the old stack's files; the new stack reports its own.
        m_file_list.ClearFiles();
        m_deferred_files.clear();
        m_deferred_listing_end.reset();
    }
    m_file_list.SetLoading(true);
    m_sp_storage_manager = std::make_shared<StorageManager>(
        GetStoragePath(p_transport != nullptr), files_format, p_transport,
        m_p_owner != nullptr ? m_p_owner->GetStorageWakeNotifier() : std::function<void()>());
    m_sp_storage_manager->AddReceiver(this);
    if (p_transport != nullptr)
        m_remote_name = QString::fromStdString(p_transport->GetName());
    RefreshFilesList();
}

void DirectoryPresenter::RefreshFilesList()
{
    if (!ZOV_CHECK(m_sp_storage_manager))
        return;
    m_is_listing = true;
    m_sp_storage_manager->RefreshFiles();
}

void DirectoryPresenter::OpenFileByName(const QString& name)
{
    // Captures hidden by a filter are opened too: the search goes over every listed capture.
    for (int i = 0; i < m_file_list.origCount(); ++i)
    {
        const std::shared_ptr<FilePresenter> sp_file = m_file_list.GetOrigFile(i);
        if (sp_file && sp_file->fileName() == name)
        {
            m_pending_open_name.clear();
            sp_file->openFile();
            return;
        }
    }
    m_pending_open_name = name;
}

void DirectoryPresenter::SetCurrent(bool is_current)
{
    if (m_is_current == is_current)
        return;
    m_is_current = is_current;
    emit isCurrentChanged(is_current);
}

bool DirectoryPresenter::IsRemote() const
{
    return m_sp_storage_manager && m_sp_storage_manager->GetTransport() != nullptr;
}

std::string DirectoryPresenter::GetStoragePath(bool is_remote) const
{
    if (is_remote && m_p_owner != nullptr)
        return m_p_owner->GetCurrentDirectoryPath().toStdString();
    return m_canonical_path.toStdString();
}

bool DirectoryPresenter::DeliverStorageEvent(std::chrono::steady_clock::time_point deadline)
{
    if (!m_deferred_files.empty() || m_deferred_listing_end)
    {
        RunDeferredListing(deadline);
        return true;
    }
    // Kept alive for the delivery: an event may replace or drop the adapter.
    const std::shared_ptr<StorageManager> sp_storage_manager = m_sp_storage_manager;
    if (!sp_storage_manager)
        return false;
    m_is_delivering = true;
    const bool is_delivered = sp_storage_manager->PumpEvents();
    m_is_delivering = false;
    // A stack replaced during its own event: what it deferred afterwards names its files, which go with it.
    if (m_sp_storage_manager != sp_storage_manager)
    {
        m_deferred_files.clear();
        m_deferred_listing_end.reset();
    }
    return is_delivered;
}

void DirectoryPresenter::RunDeferredListing(std::chrono::steady_clock::time_point deadline)
{
    // Showing a capture costs a few times what making its presenter does: a quarter of the time makes
    // them, the rest shows them.
    const auto now = std::chrono::steady_clock::now();
    const auto made_by = now + (std::max(deadline, now) - now) / 4;
    bool is_any_made = false;
    while (!m_deferred_files.empty())
    {
        CaptureFilesStorage::IFile* file = m_deferred_files.front();
        m_deferred_files.pop_front();
        AddNewFile(file);
        is_any_made = true;
        if (std::chrono::steady_clock::now() >= made_by)
            break;
    }
    // The end of the listing (its refresh of every folder) gets a delivery of its own once time ran short.
    if (!m_deferred_files.empty() || !m_deferred_listing_end ||
        (is_any_made && std::chrono::steady_clock::now() >= made_by))
    {
        m_file_list.CommitPendingFiles(false, false);
        return;
    }
    const bool changed = *m_deferred_listing_end;
    m_deferred_listing_end.reset();
    FinishListing(changed);
}

void DirectoryPresenter::OnStorageManagerNewFile(CaptureFilesStorage::IFile* file)
{
    if (!ZOV_CHECK(file))
        return;
    // Within a delivery the storage manager is merging a whole listing: the captures are made afterwards.
    if (m_is_delivering)
    {
        m_deferred_files.push_back(file);
        return;
    }
    AddNewFile(file);
}

void DirectoryPresenter::AddNewFile(CaptureFilesStorage::IFile* file)
{
    const std::shared_ptr<FilePresenter> sp_file =
        MakeFilePresenter(file, GetStoragePath(IsRemote()), &m_file_list);
    m_file_list.AddPendingFile(sp_file);
    if (m_pending_open_name.isEmpty() || QString::fromUtf8(file->GetName()) != m_pending_open_name)
        return;
    m_pending_open_name.clear();
    m_file_list.CommitPendingFiles(false, false);
    sp_file->openFile();
}

void DirectoryPresenter::OnStorageManagerListUpdated(bool changed)
{
    if (!m_deferred_files.empty())
    {
        m_deferred_listing_end = changed;
        return;
    }
    FinishListing(changed);
}

void DirectoryPresenter::FinishListing(bool changed)
{
    m_file_list.CommitPendingFiles(changed);
    m_is_listing = false;
    if (m_p_owner != nullptr)
        m_p_owner->OnDirectoryListUpdated(changed);
}

void DirectoryPresenter::OnStorageManagerError(unsigned int code)
{
    IFileErrorHandler* p_error_handler = m_p_owner != nullptr ? m_p_owner->GetErrorHandler() : nullptr;
    if (!ZOV_CHECK(p_error_handler))
        return;
    if (code == CaptureFilesStorage::StorageError::AlreadyExists)
        p_error_handler->OnError(code);
}

void DirectoryPresenter::OnStorageManagerDisconnected(const StorageManager&)
{
    if (m_p_owner != nullptr)
        m_p_owner->RemoveDirectory(m_canonical_path);
}
} // namespace ZOV
