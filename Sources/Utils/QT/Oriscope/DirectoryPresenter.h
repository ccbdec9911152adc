#pragma once

// One capture folder of the dialog: a row of the directory list, and the owner of the folder's file list
// and storage adapter. New captures reported by the storage are collected as pending and committed when a
// listing finishes. It also carries the folder's canonical path, its current mark, its listing state, the
// remote side's name for the folder behind a transport, and a pending request to open a capture by name.

#include "Utils/QT/BasePresenters/BaseListModel.h"
#include "Utils/QT/Oriscope/FileListPresenter.h"
#include "Utils/QT/Oriscope/IStorageManagerCallback.h"
#include "Utils/Utils/Emitter.h"

#include <QString>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <deque>
#include <memory>
#include <optional>
#include <string>

class IStorageTransport;

namespace ZOV
{
class DirectoryListPresenter;
class StorageManager;

class DirectoryPresenter : public BaseListItem, public Receiver<IStorageManagerCallback>
{
    Q_OBJECT
    Q_PROPERTY(QString path READ path CONSTANT)
    Q_PROPERTY(bool isCurrent READ isCurrent NOTIFY isCurrentChanged)
    Q_PROPERTY(ZOV::FileListPresenter* fileList READ fileList NOTIFY fileListChanged)

public:
    // Items take no parent: their shared owners decide their life.
    DirectoryPresenter(DirectoryListPresenter* p_owner, const QString& path, bool is_current,
                       std::nullptr_t parent = nullptr);
    ~DirectoryPresenter() override;

    // The folder's canonical path when it exists, the text unchanged otherwise; empty for an empty path.
    static QString GetCanonicalPath(const QString& path);

    // Builds the folder's storage stack (behind the transport when one is given) and lists the folder;
    // nothing happens when the stack already has this format and transport.
    void InitStorage(int files_format, IStorageTransport* p_transport);
    void RefreshFilesList();
    // The directory list's event delivery: the folder's next storage event, within the deadline. The
    // captures of a listing that do not fit are made and shown by later calls, and the folder's later
    // events wait behind them, so the files they name stay valid. True when anything was done.
    bool DeliverStorageEvent(std::chrono::steady_clock::time_point deadline);
    // Opens the capture of that name at once when it is listed, otherwise as soon as the storage reports it.
    void OpenFileByName(const QString& name);
    void SetCurrent(bool is_current);

    DirectoryListPresenter* GetOwner() const { return m_p_owner; }
    const QString& GetPath() const { return m_canonical_path; }
    const QString& GetRemoteName() const { return m_remote_name; }
    const QString& GetPendingOpenName() const { return m_pending_open_name; }
    bool IsRemote() const;
    bool IsCurrent() const { return m_is_current; }
    bool IsListing() const { return m_is_listing; }
    FileListPresenter& GetFileList() { return m_file_list; }
    const FileListPresenter& GetFileList() const { return m_file_list; }
    const std::shared_ptr<StorageManager>& GetStorageManager() const { return m_sp_storage_manager; }
    // UTF-8; for the folder behind a transport the directory list's current folder, which holds the copies.
    std::string GetStoragePath(bool is_remote) const;

    // QML properties
    QString path() const { return m_canonical_path; }
    bool isCurrent() const { return m_is_current; }
    FileListPresenter* fileList() { return &m_file_list; }

    // IStorageManagerCallback
    void OnStorageManagerNewFile(CaptureFilesStorage::IFile* file) override;
    void OnStorageManagerListUpdated(bool changed) override;
    void OnStorageManagerError(unsigned int code) override;
    void OnStorageManagerDisconnected(const StorageManager& manager) override;

signals:
    void isCurrentChanged(bool is_current);
    void fileListChanged(ZOV::FileListPresenter* file_list);

private:
    void AddNewFile(CaptureFilesStorage::IFile* file);
    void FinishListing(bool changed);
    // Makes and shows the listing's captures left from earlier deliveries, and ends the listing once all
    // are shown.
    void RunDeferredListing(std::chrono::steady_clock::time_point deadline);

    DirectoryListPresenter* const m_p_owner;
    const QString m_canonical_path;
    QString m_remote_name;
    QString m_pending_open_name;
    // Read by the location thread's walks under the directory list's mutex.
    std::atomic<bool> m_is_current;
    bool m_is_listing = true;
    FileListPresenter m_file_list;
    std::shared_ptr<StorageManager> m_sp_storage_manager;
    // A listing whose handling goes on in later deliveries: its captures not made yet, in order, and its
    // end (whether the listing changed) once it arrived.
    std::deque<CaptureFilesStorage::IFile*> m_deferred_files;
    std::optional<bool> m_deferred_listing_end;
    // While DeliverStorageEvent runs, new captures are deferred.
    bool m_is_delivering = false;
};
} // namespace ZOV
