/*
 * Keeps the list of capture folders behind one recursive mutex and merges what their file lists
 * report into list-wide counts, loading state, selection and signals. Changes made under a
 * ListLock queue their signals, which go out once the outermost hold has ended. Storage work is
 * split in two: PumpStorage runs the folders' storage stacks outside the mutex, and
 * ProcessStorageEvents delivers the results to the folders and starts periodic re-listings.
 * InitStorage rebuilds the folder set for a transport or for local paths. A listing stamp ties
 * these together: it is 0 while a listing cycle runs and otherwise holds the time from which the
 * next one is counted.
 */
#include "Utils/QT/Oriscope/DirectoryListPresenter.h"

#include "Utils/Logging/Log.h"
#include "Utils/QT/BasePresenters/BaseSettings.h"
#include "Utils/QT/Oriscope/FilePresenter.h"
#include "Utils/QT/Oriscope/StorageManager.h"

#include <QFileInfo>
#include <QStringList>

#include <algorithm>
#include <chrono>
#include <mutex>

namespace ZOV
{
// Stands in for a path when a transport is used: InitStorage both adds and looks up the
// transport's folder under this name.
const QString DirectoryListPresenter::RemoteDirectoryName = QStringLiteral("Remote");

// Holds may nest on one thread, as when InitStorage calls AddDirectory. The depth, changed only
// while the mutex is held, tells the destructor which release is the outermost.
DirectoryListPresenter::ListLock::ListLock(DirectoryListPresenter& list) : m_list(list)
{
    m_list.m_list_mutex.lock();
    ++m_list.m_lock_depth;
}

DirectoryListPresenter::ListLock::~ListLock()
{
    // Filled under the mutex but emitted after the unlock, so that slots run without this hold and
    // may call back into the list. With two nested holds the inner release takes the depth from 2
    // to 1 and emits nothing; the outer one takes it to 0 and emits everything in queued order.
    // The local vector also keeps any released metadata alive until the signals are out.
    std::vector<PendingNotification> notifications;
    if (--m_list.m_lock_depth == 0)
        notifications.swap(m_list.m_pending_notifications);
    m_list.m_list_mutex.unlock();
    for (const PendingNotification& notification : notifications)
        m_list.EmitNotification(notification);
}

DirectoryListPresenter::DirectoryListPresenter(QObject* parent)
    : ExtendedListModel(parent, true, true), FileListBase(), Receiver<IFileListCallback>(),
      m_listing_stamp(Now()), m_views(*this)
{
    // The sort type travels in a signal: spies and queued connections need its meta type.
    qRegisterMetaType<QSortType>();
    InitRoles(DirectoryPresenter::staticMetaObject);
}

DirectoryListPresenter::~DirectoryListPresenter()
{
    for (int row = 0; row < count(); ++row)
    {
        const std::shared_ptr<DirectoryPresenter> directory_item = ShownDirectory(row);
        if (!ZOV_CHECK(directory_item))
            continue;
        DisconnectDirectory(*directory_item);
    }
}

// Nanoseconds of the steady clock, so that setting the system time neither triggers nor delays a
// re-listing.
uint64_t DirectoryListPresenter::Now()
{
    return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                     std::chrono::steady_clock::now().time_since_epoch())
                                     .count());
}

// Queues a signal for the end of the outermost hold. Without an outer hold, the lock taken here is
// the outermost, and the signal goes out before this call returns.
void DirectoryListPresenter::Notify(Notification kind, int value,
                                    std::shared_ptr<BaseListModel> sp_released_metadata)
{
    ListLock lock(*this);
    const bool is_coalesced = kind == Notification::FilesCount || kind == Notification::OrigFilesCount ||
                              kind == Notification::SelectedFile;
    // These three signals carry no value, so one pending entry stands for any number of changes: a
    // hundred count changes under one hold give one signal. The other kinds carry a value and are
    // queued each time, so loading on and then off reaches listeners as two signals.
    if (is_coalesced)
    {
        for (PendingNotification& pending : m_pending_notifications)
        {
            if (pending.kind != kind)
                continue;
            // The entry that is already waiting takes over the metadata, which then lives until
            // that signal has been emitted.
            if (sp_released_metadata && !pending.sp_released_metadata)
                pending.sp_released_metadata = std::move(sp_released_metadata);
            return;
        }
    }
    m_pending_notifications.push_back({kind, value, std::move(sp_released_metadata)});
}

// Runs from the ListLock destructor after the unlock. Flags and the sort type travel as int in
// value and are converted back here.
void DirectoryListPresenter::EmitNotification(const PendingNotification& notification)
{
    switch (notification.kind)
    {
    case Notification::IsLoading:
        emit isLoadingChanged(notification.value != 0);
        break;
    case Notification::FilesCount:
        emit filesCountChanged();
        break;
    case Notification::OrigFilesCount:
        emit origFilesCountChanged();
        break;
    case Notification::SelectedFile:
        emit selectedFileChanged();
        break;
    case Notification::SortType:
        emit sortTypeChanged(static_cast<QSortType>(notification.value));
        break;
    case Notification::IsLocationsRestoreEnabled:
        emit isLocationsRestoreEnabledChanged(notification.value != 0);
        break;
    case Notification::IsFileOpenInProgress:
        emit isFileOpenInProgressChanged(notification.value != 0);
        break;
    }
}

// Takes an index into the original list, whereas ShownDirectory takes a shown row. The result
// shares ownership, so the folder stays valid even if it leaves the list while the caller uses it.
// An index without an item gives an empty pointer.
std::shared_ptr<DirectoryPresenter> DirectoryListPresenter::OrigDirectory(int orig_index) const
{
    BaseListItem* p_item = getOrigItem(orig_index);
    if (p_item == nullptr)
        return {};
    return std::static_pointer_cast<DirectoryPresenter>(p_item->shared_from_this());
}

std::shared_ptr<DirectoryPresenter> DirectoryListPresenter::ShownDirectory(int row) const
{
    if (row < 0 || row >= count())
        return {};
    return std::static_pointer_cast<DirectoryPresenter>((*this)[static_cast<size_t>(row)]);
}

// Returns the folder already listed under this path, or else a new one inserted at the front. The
// result is empty when the path is empty or the insertion is refused. The disk is not consulted
// here, which lets RemoteDirectoryName pass as a path.
std::shared_ptr<DirectoryPresenter> DirectoryListPresenter::AddDirectory(const QString& directory_path,
                                                                         bool make_current)
{
    if (!ZOV_CHECK(!directory_path.isEmpty()))
        return {};
    ListLock lock(*this);
    if (const std::shared_ptr<DirectoryPresenter> sp_listed = FindDirectory(directory_path))
    {
        // Adding a listed folder again does not take its current mark away.
        if (make_current)
            SetCurrentDirectory(sp_listed);
        return sp_listed;
    }

    // The new folder's file list takes over the opener, filters and sort type that the list
    // currently has, so it matches the folders added before it.
    const auto sp_directory = std::make_shared<DirectoryPresenter>(this, directory_path, make_current);
    FileListPresenter& file_list = sp_directory->GetFileList();
    file_list.AddReceiver(this);
    file_list.Initialize(m_sp_file_opener, m_p_icon_provider, m_p_error_handler, m_p_settings);
    file_list.SetFilterText(m_filter_text);
    file_list.SetApiFilter(m_api_filter);
    file_list.SetSortType(m_sort_type);
    if (GetFilesFormat() != 0)
        sp_directory->InitStorage(GetFilesFormat(), make_current ? m_p_transport : nullptr);
    // Takes the mark from the previous current folder before the new one is inserted.
    if (make_current)
        SetCurrentDirectory(sp_directory);
    if (CanRememberLocations() && m_p_settings != nullptr)
        m_p_settings->updateOpenFileLocation(directory_path, true);
    // Connected only after the setup above, so count changes during setup do not reach the list's
    // slots. The announcement that follows makes up for them.
    ConnectDirectory(*sp_directory);
    AnnounceDirectoryFiles(*sp_directory);
    file_list.SetActive(true);
    if (!InsertItems({sp_directory}, 0))
        return {};
    return sp_directory;
}

// An empty path skips the disk test and is refused by AddDirectory; any other path must name an
// existing directory.
void DirectoryListPresenter::addDirectory(QString directory_path)
{
    if (!directory_path.isEmpty() && !ZOV_CHECK(QFileInfo(directory_path).isDir()))
        return;
    AddDirectory(directory_path, false);
}

void DirectoryListPresenter::ConnectDirectory(DirectoryPresenter& directory)
{
    FileListPresenter* p_file_list = &directory.GetFileList();
    connect(&directory, &DirectoryPresenter::isCurrentChanged, this,
            &DirectoryListPresenter::OnCurrentDirectoryChanged);
    connect(p_file_list, &BaseListModel::countChanged, this,
            qOverload<int>(&DirectoryListPresenter::OnDirectoryFilesCountChanged));
    connect(p_file_list, &ExtendedListModel::origCountChanged, this,
            qOverload<int>(&DirectoryListPresenter::OnDirectoryOrigFilesCountChanged));
}

// Undoes ConnectDirectory as well as the AddReceiver call in AddDirectory. Folders are shared, so
// one may outlive its place in the list and must not go on reporting to it.
void DirectoryListPresenter::DisconnectDirectory(DirectoryPresenter& directory)
{
    directory.disconnect(this);
    directory.GetFileList().disconnect(this);
    directory.GetFileList().RemoveReceiver(this);
}

void DirectoryListPresenter::AnnounceDirectoryFiles(const DirectoryPresenter& directory)
{
    // As if the folder's counts had changed from none or to none.
    const FileListPresenter& file_list = directory.GetFileList();
    if (file_list.origCount() > 0)
        m_views.OnFolderOrigFilesCountChanged();
    if (file_list.count() > 0)
        m_views.OnFolderFilesCountChanged();
}

// Compares canonical paths, so different spellings of one folder find the same entry. The walk
// covers the original list, not just the shown rows. The caller gets a share of the folder, or an
// empty pointer when none matches.
std::shared_ptr<DirectoryPresenter> DirectoryListPresenter::FindDirectory(const QString& directory_path)
{
    if (!ZOV_CHECK(!directory_path.isEmpty()))
        return {};
    ListLock lock(*this);
    const QString canonical_path = DirectoryPresenter::GetCanonicalPath(directory_path);
    for (int i = 0; i < origCount(); ++i)
    {
        std::shared_ptr<DirectoryPresenter> sp_directory = OrigDirectory(i);
        if (sp_directory && sp_directory->GetPath() == canonical_path)
            return sp_directory;
    }
    return {};
}

// Returns false when the path is empty or no listed folder has it.
bool DirectoryListPresenter::RemoveDirectory(const QString& directory_path, bool forget_location)
{
    if (!ZOV_CHECK(!directory_path.isEmpty()))
        return false;
    ListLock lock(*this);
    const std::shared_ptr<DirectoryPresenter> sp_directory = FindDirectory(directory_path);
    if (!sp_directory)
        return false;
    // RemoveItems needs a position in the original list, so the folder is found again by identity.
    int orig_index = 0;
    while (orig_index < origCount() && getOrigItem(orig_index) != sp_directory.get())
        ++orig_index;

    // Cleared first, so that m_sp_current_directory does not keep a removed folder alive and
    // marked.
    if (sp_directory == m_sp_current_directory)
        SetCurrentDirectory({});
    const bool remove_success = RemoveItems(static_cast<size_t>(orig_index), 1);
    // A refused removal still disconnects the folder.
    if (ZOV_CHECK(remove_success) && forget_location && CanRememberLocations() && m_p_settings != nullptr)
        m_p_settings->updateOpenFileLocation(directory_path, false);

    // The local share keeps the folder alive past its removal, so it can still be disconnected and
    // its file counts read.
    DisconnectDirectory(*sp_directory);
    AnnounceDirectoryFiles(*sp_directory);
    m_views.SyncSelectedOrigIndex();
    return true;
}

// Forgets the remembered locations too, unlike the rebuilds in InitStorage, which pass false.
void DirectoryListPresenter::clear()
{
    RemoveAllDirectories(true);
}

void DirectoryListPresenter::RemoveAllDirectories(bool forget_locations)
{
    ListLock lock(*this);
    const bool forget = forget_locations && CanRememberLocations() && m_p_settings != nullptr;
    // Read before anything is removed: the folders are disconnected before Clear, so their own
    // count signals no longer arrive, and afterwards the counts cannot tell whether there was
    // anything to lose.
    const bool had_files = origFilesCount() > 0;
    const bool had_shown_files = filesCount() > 0;
    for (int i = 0; i < origCount(); ++i)
    {
        const std::shared_ptr<DirectoryPresenter> sp_directory = OrigDirectory(i);
        if (!ZOV_CHECK(sp_directory))
            continue;
        DisconnectDirectory(*sp_directory);
        if (forget)
            m_p_settings->updateOpenFileLocation(sp_directory->GetPath(), false);
    }
    // The current folder goes with the others (with a transport it holds the transport's storage).
    SetCurrentDirectory({});
    Clear();
    m_views.SyncSelectedOrigIndex();
    UpdateSelectedFile();
    if (had_files)
        Notify(Notification::OrigFilesCount);
    if (had_shown_files)
        Notify(Notification::FilesCount);
}

// Visits the shown rows until the function returns false. The function runs under the mutex, so it
// should be short, and signals it causes wait until the outermost hold ends. The row count is read
// again at each step, because the function may change the list.
void DirectoryListPresenter::ForEachDirectory(const std::function<bool(DirectoryPresenter&)>& function)
{
    ListLock lock(*this);
    for (int row = 0; row < count(); ++row)
    {
        // Held for the call: the function may remove the folder from the list.
        const std::shared_ptr<DirectoryPresenter> sp_item = ShownDirectory(row);
        if (!ZOV_CHECK(sp_item))
            continue;
        if (!function(*sp_item))
            return;
    }
}

// The same walk over the original list, for work that must also reach folders outside the shown
// rows.
void DirectoryListPresenter::ForEachOrigDirectory(const std::function<bool(DirectoryPresenter&)>& function)
{
    ListLock lock(*this);
    for (int i = 0; i < origCount(); ++i)
    {
        const std::shared_ptr<DirectoryPresenter> sp_item = OrigDirectory(i);
        if (!ZOV_CHECK(sp_item))
            continue;
        if (!function(*sp_item))
            return;
    }
}

// Rebuilds the folder set when the format or the transport changes; a repeated call with the same
// pair does nothing. With a transport the list holds the remote folder, without one either the
// current folder or the remembered locations.
void DirectoryListPresenter::InitStorage(int files_format, IStorageTransport* p_transport,
                                         bool show_current_dir_only)
{
    ListLock lock(*this);
    if (files_format == GetFilesFormat() && p_transport == m_p_transport)
        return;
    // Stored before any folder is added, because AddDirectory reads both: the format to set up the
    // folder's storage, and the transport to pass on and to decide whether the path may be
    // remembered.
    m_files_format = files_format;
    m_p_transport = p_transport;
    if (!ZOV_CHECK(GetFilesFormat()))
        return;
    SetLoading(true);

    if (p_transport != nullptr)
    {
        // A remote folder that is already listed is kept and only gets the new storage; otherwise
        // the local folders make way for it.
        if (const std::shared_ptr<DirectoryPresenter> sp_remote = FindDirectory(RemoteDirectoryName))
        {
            sp_remote->InitStorage(files_format, p_transport);
        }
        else
        {
            RemoveAllDirectories(false);
            AddDirectory(RemoteDirectoryName, true);
        }
    }
    else
    {
        // Passing false matters here: the remembered locations are read back below to rebuild the
        // list, and forgetting them first would leave nothing to restore.
        RemoveAllDirectories(false);
        if (show_current_dir_only)
        {
            if (!m_current_directory_path.isEmpty())
                AddDirectory(m_current_directory_path, true);
        }
        else
        {
            if (!ZOV_CHECK(m_p_settings))
                return;
            // Sorted, so that the folders come in the same order every time.
            QStringList locations(m_p_settings->openFileLocations().begin(),
                                  m_p_settings->openFileLocations().end());
            locations.sort();
            // Walks a copy, because AddDirectory itself updates the locations in the settings.
            for (const QString& location : locations)
                AddDirectory(location, location == m_current_directory_path);
        }
    }
    if (m_p_settings != nullptr)
        SetSortType(m_p_settings->openFileSortType());
    setSelectedFileIndex(0);
    // The rebuilt folders are listing: no further cycle starts before theirs has ended.
    if (IsAnyDirectoryListing())
        m_listing_stamp = 0;
}

void DirectoryListPresenter::Initialize(const std::shared_ptr<IFileOpener>& file_opener,
                                        IconImageProvider* p_icon_provider,
                                        IFileErrorHandler* p_error_handler, BaseSettings* p_settings)
{
    ListLock lock(*this);
    if (file_opener == m_sp_file_opener && p_icon_provider == m_p_icon_provider &&
        p_error_handler == m_p_error_handler && p_settings == m_p_settings)
        return;
    FileListBase::Initialize(file_opener, p_icon_provider, p_error_handler, p_settings);
    if (p_settings != nullptr)
        m_views.ShowViewMode(p_settings->openFileViewMode());
}

// Gives the folders new storage in place, where InitStorage would rebuild the list.
void DirectoryListPresenter::SetFilesFormat(int files_format)
{
    if (files_format == GetFilesFormat())
        return;
    m_files_format = files_format;
    ForEachDirectory(
        [this, files_format](DirectoryPresenter& directory)
        {
            directory.InitStorage(files_format, m_p_transport);
            return true;
        });
}

// Takes a snapshot under the mutex. The shared pointers keep each stack alive after the mutex is
// released, even if its folder is removed while the stack is being pumped. An inactive list gives
// no stacks, which pauses its storage work.
std::vector<std::shared_ptr<StorageStack>> DirectoryListPresenter::GetStorageStacks()
{
    std::vector<std::shared_ptr<StorageStack>> stacks;
    if (!IsActive())
        return stacks;
    ForEachOrigDirectory(
        [&stacks](DirectoryPresenter& directory)
        {
            if (const std::shared_ptr<StorageManager>& sp_storage_manager = directory.GetStorageManager())
                stacks.push_back(sp_storage_manager->GetStorageStack());
            return true;
        });
    return stacks;
}

bool DirectoryListPresenter::PumpStorageStacks(const std::vector<std::shared_ptr<StorageStack>>& stacks)
{
    bool is_work_left = false;
    // Pump stands on the left of the || so that every stack is pumped. The other way round, the
    // first stack with work left would short-circuit the call for those after it.
    for (const std::shared_ptr<StorageStack>& sp_stack : stacks)
        is_work_left = sp_stack->Pump() || is_work_left;
    return is_work_left;
}

bool DirectoryListPresenter::PumpStorage()
{
    if (!IsActive())
        return false;
    // The disk work runs outside the mutex: the GUI thread's counts and walks never wait for it.
    return PumpStorageStacks(GetStorageStacks());
}

void DirectoryListPresenter::ProcessStorageEvents()
{
    // The list is held only for short walks now, but a holder may still be slow (a host's walk): the host's
    // event loop does not wait for it; what is queued is delivered by the next call, in the same order.
    std::unique_lock<std::recursive_mutex> probe(m_list_mutex, std::try_to_lock);
    if (!probe.owns_lock())
        return;
    // One hold for the whole delivery: the list's signals go out once, after it.
    ListLock lock(*this);
    // The ListLock already holds the recursive mutex, so it is not free for a moment in between.
    // Keeping the probe would leave the mutex locked while the ListLock destructor emits the
    // signals.
    probe.unlock();
    // Whole seconds are compared, so a re-listing is due from 4 seconds after the last cycle: 3.9
    // seconds divide down to 3, which is not above 3. A stamp of 0 means that a cycle is still
    // running.
    if (IsActive() && m_listing_stamp != 0 && (Now() - m_listing_stamp) / 1000000000ULL > 3)
    {
        bool has_storage_manager = false;
        ForEachOrigDirectory(
            [&has_storage_manager](DirectoryPresenter& directory)
            {
                const std::shared_ptr<StorageManager>& sp_storage_manager = directory.GetStorageManager();
                has_storage_manager = sp_storage_manager && sp_storage_manager->HasStorageManager();
                // One folder with a storage manager is enough to start the cycle, so the walk
                // stops there.
                return !has_storage_manager;
            });
        if (has_storage_manager)
            RefreshFilesList();
    }

    // A listing of thousands of captures arrives as thousands of events: the window must keep painting.
    // A call that ran out of time resumes with the folder after the last one served, so that a folder whose
    // events are slow cannot starve the others.
    const auto deadline = std::chrono::steady_clock::now() + EventDeliveryBudget;
    // Holds how many folders to skip in the first round. If time ran out after the third of five
    // folders, the index is 3, and this call begins with the fourth. An index of 5, or one beyond
    // a list that has since shrunk, skips the whole round, and the next round starts from the
    // front.
    int first_index = m_next_delivery_index;
    m_next_delivery_index = 0;
    bool is_delivered = true;
    // Rounds go on until a full one delivers nothing or time runs out; a nonzero index marks the
    // latter.
    while (is_delivered && m_next_delivery_index == 0)
    {
        is_delivered = false;
        int index = 0;
        ForEachOrigDirectory(
            [this, &is_delivered, &index, first_index, deadline](DirectoryPresenter& directory)
            {
                if (index++ < first_index)
                    return true;
                if (directory.DeliverStorageEvent(deadline))
                    is_delivered = true;
                // Tested after the delivery, so even a call whose time is already up serves one
                // folder and moves the index on.
                if (std::chrono::steady_clock::now() < deadline)
                    return true;
                m_next_delivery_index = index;
                return false;
            });
        // A round that started further on counts as delivering: the folders before it are served next.
        is_delivered = is_delivered || first_index > 0;
        first_index = 0;
    }
}

void DirectoryListPresenter::RefreshFilesList()
{
    if (m_listing_stamp == 0)
        return;
    // Cleared before the folders are asked. If a folder finished within the loop,
    // OnDirectoryListUpdated would set a new stamp, and clearing it afterwards would block all
    // later cycles.
    m_listing_stamp = 0;
    ForEachOrigDirectory(
        [](DirectoryPresenter& directory)
        {
            directory.RefreshFilesList();
            return true;
        });
}

// Stops at the first folder that is listing; an empty list counts as not listing.
bool DirectoryListPresenter::IsAnyDirectoryListing()
{
    bool is_listing = false;
    ForEachOrigDirectory(
        [&is_listing](DirectoryPresenter& directory)
        {
            is_listing = directory.IsListing();
            return !is_listing;
        });
    return is_listing;
}

// Leaves an existing selection alone, so a re-listing does not move the user to another file.
void DirectoryListPresenter::SelectFirstFileWhenNoneSelected()
{
    if (selectedFileIndex() < 0 && filesCount() > 0)
        setSelectedFileIndex(0);
}

// Called as folders finish listing. The view is refreshed each time, but the cycle ends only when
// no folder is listing any more.
void DirectoryListPresenter::OnDirectoryListUpdated(bool changed)
{
    Refresh();
    // Remembered across calls: if the first of three folders changed and the last did not, the
    // final refresh still happens when the last one ends.
    if (changed)
        m_is_pending_refresh = true;
    if (IsAnyDirectoryListing())
        return;
    // The wait for the next cycle counts from the end of this one, so slow listings do not
    // overlap.
    m_listing_stamp = Now();
    if (m_is_pending_refresh)
    {
        m_is_pending_refresh = false;
        Refresh();
    }
    SelectFirstFileWhenNoneSelected();
}

bool DirectoryListPresenter::SetLoading(bool loading)
{
    if (!FileListBase::SetLoading(loading))
        return false;
    // Queued only when the base class reports a change, so a refused call sends no signal.
    Notify(Notification::IsLoading, loading ? 1 : 0);
    return true;
}

// The list is loading as long as any folder is. With two folders loading, the end of the first
// leaves the flag set, and the end of the second clears it, refreshes the view and selects a file
// if none is selected.
void DirectoryListPresenter::OnFileListLoadingChanged(IFileList&, bool loading)
{
    if (loading)
    {
        SetLoading(true);
        return;
    }
    bool is_any_loading = false;
    ForEachOrigDirectory(
        [&is_any_loading](DirectoryPresenter& directory)
        {
            is_any_loading = directory.GetFileList().IsLoading();
            return !is_any_loading;
        });
    SetLoading(is_any_loading);
    if (is_any_loading)
        return;
    Refresh();
    SelectFirstFileWhenNoneSelected();
}

void DirectoryListPresenter::SetActive(bool active)
{
    if (active == IsActive())
        return;
    // Must come before the wake below: GetStorageStacks returns nothing while the list is
    // inactive, so a storage thread woken earlier could find no work.
    FileListBase::SetActive(active);
    ForEachOrigDirectory(
        [active](DirectoryPresenter& directory)
        {
            directory.GetFileList().SetActive(active);
            return true;
        });
    if (!active)
        return;
    // The storage thread found no stacks while the list was inactive: their queued requests wait for it.
    if (m_storage_wake)
        m_storage_wake();
    // A folder still listing is a cycle under way (the listing its storage asked for when it was built):
    // re-listing on top of it would read every folder twice. The stamp stays 0 until that cycle ends.
    if (IsAnyDirectoryListing())
        m_listing_stamp = 0;
    else
        RefreshFilesList();
    Refresh();
}

// Moves the current mark to the given folder, or clears it when the pointer is empty.
void DirectoryListPresenter::SetCurrentDirectory(const std::shared_ptr<DirectoryPresenter>& sp_directory)
{
    {
        ListLock lock(*this);
        if (m_is_current_change_guard)
            return;
        // SetCurrent can signal isCurrentChanged, which leads to OnCurrentDirectoryChanged and
        // from there back here. The guard makes both return at once while the marks are half
        // switched.
        m_is_current_change_guard = true;
        if (m_sp_current_directory && m_sp_current_directory != sp_directory)
            m_sp_current_directory->SetCurrent(false);
        m_sp_current_directory = sp_directory;
        if (sp_directory)
            sp_directory->SetCurrent(true);
        m_is_current_change_guard = false;
    }
    Refresh();
}

// The path is remembered even if no listed folder has it. The current folder is then cleared, and
// InitStorage marks the folder when it later adds that path.
void DirectoryListPresenter::SetCurrentDirectoryPath(const QString& path)
{
    ListLock lock(*this);
    m_current_directory_path = path;
    SetCurrentDirectory(FindDirectory(path));
}

QString DirectoryListPresenter::GetCurrentDirectoryPath()
{
    ListLock lock(*this);
    return m_current_directory_path;
}

std::shared_ptr<DirectoryPresenter> DirectoryListPresenter::GetCurrentDirectory()
{
    ListLock lock(*this);
    return m_sp_current_directory;
}

void DirectoryListPresenter::OnCurrentDirectoryChanged(bool)
{
    ListLock lock(*this);
    // The change comes from SetCurrentDirectory itself, which is already updating the stored
    // folder.
    if (m_is_current_change_guard)
        return;
    // Stays empty when no folder is marked any more, as after the current folder was unmarked
    // directly; the call below then clears the stored folder too.
    std::shared_ptr<DirectoryPresenter> sp_current;
    ForEachOrigDirectory(
        [&sp_current](DirectoryPresenter& directory)
        {
            if (!directory.IsCurrent())
                return true;
            sp_current = std::static_pointer_cast<DirectoryPresenter>(directory.shared_from_this());
            return false;
        });
    SetCurrentDirectory(sp_current);
}

// With a transport the listed path is RemoteDirectoryName, which must not end up among the local
// locations that are restored later.
bool DirectoryListPresenter::CanRememberLocations()
{
    return m_p_transport == nullptr && isLocationsRestoreEnabled() && IsInitialized();
}

bool DirectoryListPresenter::isLocationsRestoreEnabled()
{
    ListLock lock(*this);
    return m_is_locations_restore_enabled;
}

void DirectoryListPresenter::setIsLocationsRestoreEnabled(bool enabled)
{
    ListLock lock(*this);
    if (enabled == m_is_locations_restore_enabled)
        return;
    // Takes effect for later additions and removals; locations already in the settings are left as
    // they are.
    m_is_locations_restore_enabled = enabled;
    Notify(Notification::IsLocationsRestoreEnabled, enabled ? 1 : 0);
}
} // namespace ZOV
