#pragma once

// The folders whose captures the dialog shows, as a QML list model, and at the same time the IFileList that
// the host drives. Each folder is a DirectoryPresenter with its own storage stack and file list. The list
// adds, finds, removes and rebuilds folders (local ones, or the single "Remote" one behind a transport),
// pumps their storage, re-lists them every few seconds and delivers their events, keeps the current folder
// and remembers folder locations in the host's settings. The sort, API and view combos, the counts, one
// selection across all folders and the thumbnail-grid moves belong to the DirectoryListViews it owns
// (DirectoryListViews.h): the list's members for them check their arguments and forward to it.
//
// Threads: everything runs on the GUI thread except PumpStorage (the storage thread) and the reads of the
// location thread (FindDirectory, ForEachOrigDirectory, isLocationsRestoreEnabled, IsInitialized, IsActive,
// IsSelectedFileInProgress); both worker threads hold the open-file presenter's critical section first.
// The list's recursive mutex guards the folder vector, the initialisation values, the current folder and
// its path and the restore flag; the views hold it through the list's walks and their own selection steps.
// The list's own Qt signals, the views' included, are emitted only once the mutex is released, so that a
// binding that answers them may take the presenter's critical section without a deadlock.

#include "Utils/QT/BasePresenters/ExtendedListModel.h"
#include "Utils/QT/BasePresenters/TextComboPresenter.h"
#include "Utils/QT/Oriscope/DirectoryListViews.h"
#include "Utils/QT/Oriscope/DirectoryPresenter.h"
#include "Utils/QT/Oriscope/FileListBase.h"
#include "Utils/Utils/Emitter.h"

#include <QString>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class IStorageTransport;

namespace ZOV
{
class FilePresenter;
class StorageStack;

class DirectoryListPresenter : public ExtendedListModel,
                               public FileListBase,
                               public Receiver<IFileListCallback>
{
    Q_OBJECT
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)
    Q_PROPERTY(bool isLocationsRestoreEnabled READ isLocationsRestoreEnabled WRITE
                   setIsLocationsRestoreEnabled NOTIFY isLocationsRestoreEnabledChanged)
    Q_PROPERTY(bool isFileOpenInProgress READ isFileOpenInProgress NOTIFY isFileOpenInProgressChanged)
    Q_PROPERTY(int filesCount READ filesCount NOTIFY filesCountChanged)
    Q_PROPERTY(int origFilesCount READ origFilesCount NOTIFY origFilesCountChanged)
    Q_PROPERTY(int selectedDirectoryIndex READ selectedDirectoryIndex NOTIFY selectedFileChanged)
    Q_PROPERTY(ZOV::DirectoryPresenter* selectedDirectory READ selectedDirectory NOTIFY selectedFileChanged)
    Q_PROPERTY(
        int selectedFileIndex READ selectedFileIndex WRITE setSelectedFileIndex NOTIFY selectedFileChanged)
    Q_PROPERTY(ZOV::FilePresenter* selectedFile READ selectedFile NOTIFY selectedFileChanged)
    Q_PROPERTY(ZOV::BaseListModel* selectedFileMetadata READ selectedFileMetadata NOTIFY selectedFileChanged)
    Q_PROPERTY(QString filterText READ filterText WRITE setFilterText NOTIFY filterTextChanged)
    Q_PROPERTY(ZOV::DirectoryListPresenter::QSortType sortType READ sortType WRITE setSortType NOTIFY
                   sortTypeChanged)
    Q_PROPERTY(ZOV::TextComboPresenter* sortByCombo READ sortByCombo CONSTANT)
    Q_PROPERTY(ZOV::TextComboPresenter* apiNamesCombo READ apiNamesCombo CONSTANT)
    Q_PROPERTY(ZOV::TextComboPresenter* viewModeCombo READ viewModeCombo CONSTANT)

public:
    // Fixed to int: QML may write any number, which SetSortType then refuses.
    enum QSortType : int
    {
        SortByName = static_cast<int>(SortType::SortByName),
        SortByDate = static_cast<int>(SortType::SortByDate),
        Count = static_cast<int>(SortType::Count)
    };
    Q_ENUM(QSortType)

    enum class ViewMode
    {
        Thumbnails = 0,
        Tiles = 1,
        Count = 2
    };
    Q_ENUM(ViewMode)

    // The single folder used with a transport.
    static const QString RemoteDirectoryName;

    explicit DirectoryListPresenter(QObject* parent = nullptr);
    ~DirectoryListPresenter() override;

    // Folders and storage (DirectoryListPresenter.cpp)
    std::shared_ptr<DirectoryPresenter> AddDirectory(const QString& directory_path, bool make_current);
    std::shared_ptr<DirectoryPresenter> FindDirectory(const QString& directory_path);
    // Only the user's own removal (forget_location) forgets the folder in the settings: a folder that the
    // dialog drops from the view, because it vanished or only the current one is shown, comes back later.
    bool RemoveDirectory(const QString& directory_path, bool forget_location = false);
    // In shown order and in original order, until the function answers false; the mutex is held meanwhile.
    void ForEachDirectory(const std::function<bool(DirectoryPresenter&)>& function);
    void ForEachOrigDirectory(const std::function<bool(DirectoryPresenter&)>& function);
    void InitStorage(int files_format, IStorageTransport* p_transport, bool show_current_dir_only);
    // Storage thread: the folders' storage stacks, in original order, for a pass that pumps them outside
    // the mutex; none while the list is inactive.
    std::vector<std::shared_ptr<StorageStack>> GetStorageStacks();
    // One step of each of the stacks; true while any has work left.
    static bool PumpStorageStacks(const std::vector<std::shared_ptr<StorageStack>>& stacks);
    // Storage thread: one pass over every folder's storage while the list is active.
    bool PumpStorage();
    // What wakes a storage thread that sleeps for want of work: run after each request queued for a folder's
    // storage and when the list becomes active. Set before any folder's storage is made; it must take no
    // lock but its own and never call back into the dialog.
    void SetStorageWakeNotifier(std::function<void()> wake) { m_storage_wake = std::move(wake); }
    const std::function<void()>& GetStorageWakeNotifier() const { return m_storage_wake; }
    // Re-lists every few seconds while active, then delivers the folders' events, one per folder per pass,
    // until none is left or the call has used its time budget; what is left waits, in order, for the next
    // call.
    void ProcessStorageEvents();
    // How long one ProcessStorageEvents call may deliver before it leaves the rest to the next; at least
    // one event per call is delivered.
    static constexpr std::chrono::milliseconds EventDeliveryBudget{6};
    void RefreshFilesList();
    void OnDirectoryListUpdated(bool changed);
    void SetCurrentDirectory(const std::shared_ptr<DirectoryPresenter>& sp_directory);
    void SetCurrentDirectoryPath(const QString& path);
    QString GetCurrentDirectoryPath();
    std::shared_ptr<DirectoryPresenter> GetCurrentDirectory();
    IStorageTransport* GetTransport() const { return m_p_transport; }
    bool CanRememberLocations();
    // When the last listing cycle over every folder finished (monotonic nanoseconds); 0 while one runs.
    uint64_t GetListingStamp() const { return m_listing_stamp; }
    void SetListingStamp(uint64_t stamp) { m_listing_stamp = stamp; }
    static uint64_t Now();
    // The folder at an original position, or at a shown row; empty when there is none.
    std::shared_ptr<DirectoryPresenter> OrigDirectory(int orig_index) const;
    std::shared_ptr<DirectoryPresenter> ShownDirectory(int row) const;

    // A folder that does not exist is logged and neither listed nor remembered.
    Q_INVOKABLE void addDirectory(QString directory_path);
    Q_INVOKABLE void removeDirectory(QString directory_path) { RemoveDirectory(directory_path, true); }
    Q_INVOKABLE void clear();

    // Views and selection (DirectoryListViews.cpp, forwarded to the views)
    Q_INVOKABLE int getOrigFileIndex(ZOV::FilePresenter* p_file);
    Q_INVOKABLE int getVerticallyShiftedFileIndex(int file_index, int vertical_index_shift,
                                                  int grid_columns_count);
    void UpdateSelectedFile();
    void SetFileOpenInProgress(bool in_progress);

    // ExtendedListModel
    void Refresh() override;
    bool IsItemInList(const std::shared_ptr<BaseListItem>& sp_item) override;
    bool IsLeftItemLessRight(const std::shared_ptr<BaseListItem>& sp_left,
                             const std::shared_ptr<BaseListItem>& sp_right) override;

    // IFileList
    void Initialize(const std::shared_ptr<IFileOpener>& file_opener, IconImageProvider* p_icon_provider,
                    IFileErrorHandler* p_error_handler, BaseSettings* p_settings) override;
    std::shared_ptr<IFileInfo> GetSelectedFile() override;
    void SetActive(bool active) override;
    void SetSortType(int sort_type) override;
    void SetApiFilter(const QString& api_filter) override;
    void SetFilterText(const QString& filter_text) override;
    bool SetSelectedOrigIndex(int selected_orig_index) override;
    bool IsSelectedFileInProgress() override;
    void UpdateCanOpenFile() override;
    void SetFilesFormat(int files_format) override;
    bool SetLoading(bool loading) override;

    // IFileListCallback
    void OnFileListContentChanged() override;
    void OnFileListLoadingChanged(IFileList& list, bool loading) override;
    void OnFileListSelectedOrigIndexChanged(IFileList& list, int selected_orig_index) override;

    // QML properties
    bool isLoading() const { return IsLoading(); }
    bool isLocationsRestoreEnabled();
    void setIsLocationsRestoreEnabled(bool enabled);
    bool isFileOpenInProgress() const { return m_views.IsFileOpenInProgress(); }
    int filesCount();
    int origFilesCount();
    int selectedDirectoryIndex();
    DirectoryPresenter* selectedDirectory();
    int selectedFileIndex();
    void setSelectedFileIndex(int index);
    FilePresenter* selectedFile();
    BaseListModel* selectedFileMetadata() const { return m_views.SelectedFileMetadata(); }
    QString filterText() const { return GetFilterText(); }
    void setFilterText(const QString& filter_text) { SetFilterText(filter_text); }
    QSortType sortType() const { return static_cast<QSortType>(GetSortType()); }
    void setSortType(QSortType sort_type) { SetSortType(sort_type); }
    TextComboPresenter* sortByCombo() { return &m_views.SortByCombo(); }
    TextComboPresenter* apiNamesCombo() { return &m_views.ApiNamesCombo(); }
    TextComboPresenter* viewModeCombo() { return &m_views.ViewModeCombo(); }

signals:
    void isLoadingChanged(bool is_loading);
    void filesCountChanged();
    void origFilesCountChanged();
    void selectedFileChanged();
    void filterTextChanged(QString filter_text);
    void sortTypeChanged(ZOV::DirectoryListPresenter::QSortType sort_type);
    void isLocationsRestoreEnabledChanged(bool enabled);
    void isFileOpenInProgressChanged(bool in_progress);

public slots:
    void OnSortByComboCurrentValueChanged(int sort_by_value);
    void OnViewModeChanged(int view_mode);
    void OnApiNamesComboCurrentValueChanged(int api_value);
    void OnCurrentDirectoryChanged(bool is_current);
    void OnDirectoryFilesCountChanged(int count);
    void OnDirectoryFilesCountChanged();
    void OnDirectoryOrigFilesCountChanged(int orig_count);
    void OnDirectoryOrigFilesCountChanged();

private:
    // The views take the list's lock and queue its notifications.
    friend class DirectoryListViews;

    // The list's own signals, emitted once the outermost hold of the mutex ends.
    enum class Notification
    {
        IsLoading,
        FilesCount,
        OrigFilesCount,
        SelectedFile,
        SortType,
        IsLocationsRestoreEnabled,
        IsFileOpenInProgress
    };
    struct PendingNotification
    {
        Notification kind;
        int value;
        // The metadata model that was selected before: QML lets go of it only once it hears of the change.
        std::shared_ptr<BaseListModel> sp_released_metadata;
    };
    // Holds the list mutex; the outermost release emits the notifications queued meanwhile.
    class ListLock
    {
    public:
        explicit ListLock(DirectoryListPresenter& list);
        ~ListLock();
        ListLock(const ListLock&) = delete;
        ListLock& operator=(const ListLock&) = delete;

    private:
        DirectoryListPresenter& m_list;
    };

    void Notify(Notification kind, int value = 0, std::shared_ptr<BaseListModel> sp_released_metadata = {});
    void EmitNotification(const PendingNotification& notification);

    // DirectoryListPresenter.cpp
    void ConnectDirectory(DirectoryPresenter& directory);
    void DisconnectDirectory(DirectoryPresenter& directory);
    // Removes every folder; the settings forget them only when forget_locations is set.
    void RemoveAllDirectories(bool forget_locations);
    void AnnounceDirectoryFiles(const DirectoryPresenter& directory);
    bool IsAnyDirectoryListing();
    void SelectFirstFileWhenNoneSelected();

    IStorageTransport* m_p_transport = nullptr;
    std::function<void()> m_storage_wake;
    QString m_current_directory_path;
    uint64_t m_listing_stamp;
    DirectoryListViews m_views;
    std::shared_ptr<DirectoryPresenter> m_sp_current_directory;
    bool m_is_current_change_guard = false;
    bool m_is_locations_restore_enabled = true;
    bool m_is_pending_refresh = false;
    // Where the next event delivery starts in original order, after a call that used up its budget.
    int m_next_delivery_index = 0;
    std::recursive_mutex m_list_mutex;
    // Touched only by the thread that holds the mutex.
    int m_lock_depth = 0;
    std::vector<PendingNotification> m_pending_notifications;
};
} // namespace ZOV
