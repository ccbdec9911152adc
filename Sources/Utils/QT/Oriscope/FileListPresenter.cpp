/*
 * Keeps one folder's captures as model rows and as an IFileList. Captures wait in a queue until a
 * commit appends them to the original items; the model then filters them with IsItemInList and
 * orders them with IsLeftItemLessRight. Because the selection is an original index, a new filter
 * or sort type only needs its row announced again. Pins are taken from the settings once per
 * filling of the list, after a complete listing and with settings present, and ClearFiles arms
 * that step again.
 */
#include "Utils/QT/Oriscope/FileListPresenter.h"

#include "Utils/Logging/Log.h"
#include "Utils/QT/BasePresenters/BaseSettings.h"
#include "Utils/QT/IconUtils/IconImageProvider.h"
#include "Utils/QT/Oriscope/DirectoryPresenter.h"
#include "Utils/QT/Oriscope/FilePresenter.h"

#include <QDebug>
#include <QSet>

#include <algorithm>

namespace ZOV
{
namespace
{
// Every item of the list is a file presenter: AddPendingFile is the only way in.
FilePresenter* AsFile(const std::shared_ptr<BaseListItem>& sp_item)
{
    return static_cast<FilePresenter*>(sp_item.get());
}

std::shared_ptr<FilePresenter> AsSharedFile(BaseListItem* p_item)
{
    if (p_item == nullptr)
        return {};
    // Joins the ownership the item already has. A new shared_ptr made from the raw pointer would
    // count separately and delete the presenter a second time.
    return std::static_pointer_cast<FilePresenter>(p_item->shared_from_this());
}

// The folder part of this folder's pinned keys: the canonical path, for a remote folder "/" and the remote
// name.
QString PinnedFolderKey(const DirectoryPresenter& directory)
{
    // With the path "D:/caps" and the remote name "phone" the key is "D:/caps/phone". It has to
    // agree with what FilePresenter::GetPinnedKey puts before the file name, or RestoreSettings
    // cannot tell which leftover pins belong here.
    QString key = directory.GetPath();
    if (directory.IsRemote())
        key += QStringLiteral("/") + directory.GetRemoteName();
    return key;
}
} // namespace

FileListPresenter::FileListPresenter(DirectoryPresenter* p_directory, QObject* parent)
    : ExtendedListModel(parent, false, true), FileListBase(), m_p_directory(p_directory)
{
    InitRoles(FilePresenter::staticMetaObject);
}

FileListPresenter::~FileListPresenter()
{
    // Presenters held only by the queue go while the list is still whole; left to member
    // destruction they would go after this body.
    m_pending_files.clear();
}

void FileListPresenter::AddPendingFile(const std::shared_ptr<FilePresenter>& sp_file)
{
    if (!ZOV_CHECK(sp_file))
        return;
    FilePresenter* p_file = sp_file.get();
    // Connected while the capture is still pending, so metadata that arrives before the commit
    // already adds its API name. The raw pointer in the lambda cannot outlive its object: the
    // connection ends with the sender.
    connect(p_file, &FilePresenter::fileStatsChanged, this, [this, p_file] { OnFileStatsChanged(p_file); });
    m_pending_files.push_back(sp_file);
}

// Moves the queue into the model in one insertion. An inactive list only drops its loading state
// and keeps the queue for a later commit. With changed set, the captures that were there before
// this listing are asked for their metadata again.
void FileListPresenter::CommitPendingFiles(bool changed, bool listing_complete)
{
    SetLoading(false);
    if (!IsActive())
        return;
    // The captures of this listing that earlier commits showed ask for their metadata like the others made
    // by it: the reload below stops before them.
    const int listing_from = m_listing_committed_from >= 0 ? m_listing_committed_from : origCount();
    // Example: 10 captures, an early commit of 1, then a final one of 4. The first records 10; the
    // second finds listing_from 10 and committed_from 11, so the loop below reloads 0 to 9 and
    // leaves out the early capture at 10. The complete commit resets the mark to -1.
    m_listing_committed_from = listing_complete ? -1 : listing_from;
    if (m_pending_files.empty())
    {
        // An early commit for an open may have taken the last captures of the listing: the pins still
        // wait for the completed one.
        if (listing_complete && !m_is_settings_restored)
            RestoreSettings();
        return;
    }

    Items items(m_pending_files.begin(), m_pending_files.end());
    // Emptied before the insertion, so anything the insertion notifies already sees no pending
    // files.
    m_pending_files.clear();
    // New captures go after every original item, hidden ones included, so no original index moves.
    const int committed_from = origCount();
    InsertItems(items, static_cast<size_t>(committed_from));

    // Has to follow the insertion: RestoreSettings walks the original items and would treat a
    // capture not yet among them as gone.
    if (listing_complete && !m_is_settings_restored)
        RestoreSettings();
    if (!changed)
        return;
    // The captures just committed asked for their metadata when they were made; asking again would read
    // every new capture twice.
    for (int i = 0; i < std::min(listing_from, committed_from); ++i)
    {
        BaseListItem* file_presenter = getOrigItem(i);
        if (!ZOV_CHECK(file_presenter))
            continue;
        // The answer comes back through FilePresenter::OnStatsLoaded, whose fileStatsChanged
        // signal ends in OnFileStatsChanged here.
        static_cast<FilePresenter*>(file_presenter)->LoadStats();
    }
    // The insertion has filtered and sorted, and a restore that changed pins has refreshed: only the
    // selected row is announced again.
    emit selectedIndexChanged(GetCurrentIndex(GetSelectedOrigIndex()));
}

void FileListPresenter::ClearFiles()
{
    m_pending_files.clear();
    m_listing_committed_from = -1;
    // The selection is dropped while the items still exist, so the stored index does not outlive
    // the capture it names.
    SetSelectedOrigIndex(-1);
    Clear();
    // The next complete listing has to apply the pins again, since it brings new presenters.
    m_is_settings_restored = false;
    if (m_api_names.empty())
        return;
    m_api_names.clear();
    Emit(&IFileListCallback::OnFileListContentChanged);
}

void FileListPresenter::RemoveFile(FilePresenter* p_file)
{
    if (!ZOV_CHECK(p_file))
        return;
    const int orig_index = FindOrigIndex(p_file);
    if (orig_index < 0)
        return;
    // Rows, selection and API name are all read before the removal, because the removal shifts
    // both the original positions and the shown rows.
    const int row = GetCurrentIndex(orig_index);
    const int selected_orig_index = GetSelectedOrigIndex();
    const int selected_row = GetCurrentIndex(selected_orig_index);
    const std::string api_name = p_file->formattedApiName().toStdString();
    // Keeps the presenter alive until the selection and the API names are settled.
    const std::shared_ptr<FilePresenter> sp_keep = AsSharedFile(p_file);

    // Example with the selection at original index 3: removing index 1 moves it to 2. Removing
    // index 3 itself, shown as the last row 3, leaves count() at 3 and selects row min(3, 2) = 2;
    // an emptied list gives -1. If a capture with a higher original index but an earlier row goes,
    // the index stays and only the row is announced one lower.
    RemoveItems(static_cast<size_t>(orig_index), 1);

    // The selection is an original index: it follows its capture, which moves up when an earlier original
    // item goes; only the removed capture's own selection passes to a neighbouring row.
    if (selected_orig_index == orig_index)
        SetSelectedIndex(std::min(row, count() - 1), true);
    else if (selected_orig_index > orig_index)
        SetSelectedOrigIndex(selected_orig_index - 1);
    else if (selected_row >= 0 && row >= 0 && row < selected_row)
        emit selectedIndexChanged(selected_row - 1);

    if (api_name.empty())
        return;
    // The name stays as long as one other capture has it. The scan covers the original items, so a
    // capture hidden by the filter counts too.
    for (int i = 0; i < origCount(); ++i)
    {
        const auto* p_other = static_cast<const FilePresenter*>(getOrigItem(i));
        if (p_other != nullptr && p_other->formattedApiName().toStdString() == api_name)
            return;
    }
    if (m_api_names.erase(api_name) > 0)
        Emit(&IFileListCallback::OnFileListContentChanged);
}

// Matches the stored pins against the captures by key, then forgets the pins of this folder that
// no capture claimed. That second half is why it must not run on a partly reported folder.
void FileListPresenter::RestoreSettings()
{
    if (!ZOV_CHECK(m_p_settings))
        return;
    if (!ZOV_CHECK(m_is_initialized))
        return;
    // Leaves the restored flag false, so a later commit tries again. Going on with no captures
    // would unpin the whole folder.
    if (origCount() == 0)
        return;

    // A local copy: matched keys are taken out of it, and what remains can be walked while
    // updatePinnedFile changes the settings.
    QSet<QString> pinned_files = m_p_settings->pinnedFiles();
    bool is_pin_restored = false;
    for (int i = 0; i < origCount(); ++i)
    {
        BaseListItem* sp_file_presenter = getOrigItem(i);
        if (!ZOV_CHECK(sp_file_presenter))
            continue;
        auto* p_file = static_cast<FilePresenter*>(sp_file_presenter);
        if (pinned_files.remove(p_file->GetPinnedKey()))
        {
            // A presenter made when the settings were already known read its pin in the
            // constructor; only a pin that is new here makes the sort below necessary.
            is_pin_restored = is_pin_restored || !p_file->isPinned();
            // False holds back the refresh for the single file. The list is refreshed at most
            // once, after the loops.
            p_file->SetPinned(true, false);
        }
    }

    if (m_p_directory != nullptr)
    {
        const QString folder_key = PinnedFolderKey(*m_p_directory);
        for (const QString& key : pinned_files)
        {
            // Cuts the key at its last slash: "D:/caps/a.cap" gives "D:/caps" and belongs to that
            // folder, while "D:/caps/phone/a.cap" gives "D:/caps/phone" and is left alone.
            if (key.left(key.lastIndexOf(QLatin1Char('/'))) == folder_key)
                m_p_settings->updatePinnedFile(key, false);
        }
    }

    // Pinned captures sort first; without a new pin the order stands.
    if (is_pin_restored)
        Refresh();
    emit selectedIndexChanged(GetCurrentIndex(GetSelectedOrigIndex()));
    m_is_settings_restored = true;
}

void FileListPresenter::SelectFile(FilePresenter* p_file)
{
    if (p_file == nullptr)
    {
        SetSelectedOrigIndex(-1);
        return;
    }
    // A capture that is not among the original items, for instance one still pending, leaves the
    // selection as it was.
    const int orig_index = FindOrigIndex(p_file);
    if (orig_index >= 0)
        SetSelectedOrigIndex(orig_index);
}

// Replaces the base version, because a selection here must also be a shown row. Receivers hear the
// requested index first and, if that capture is not shown, the corrected one from the nested call.
bool FileListPresenter::SetSelectedOrigIndex(int selected_orig_index)
{
    if (selected_orig_index == GetSelectedOrigIndex())
        return false;
    // Stored before anyone is told, so a receiver that sets the same index again stops at the
    // check above.
    m_selected_orig_index = selected_orig_index;
    Emit(&IFileListCallback::OnFileListSelectedOrigIndexChanged, *static_cast<IFileList*>(this),
         selected_orig_index);

    // The round trip from original index to row and back gives the same number only for a capture
    // that is shown.
    const int row = GetCurrentIndex(selected_orig_index);
    // A filtered-out or out-of-range capture cannot stay selected.
    const int row_orig_index = GetOrigIndex(row);
    if (row_orig_index != selected_orig_index)
        SetSelectedOrigIndex(row_orig_index);
    emit selectedIndexChanged(row);
    return true;
}

bool FileListPresenter::SetSelectedIndex(int row, bool notify_unchanged)
{
    if (!SetSelectedOrigIndex(GetOrigIndex(row)))
    {
        // The same original index can name another capture: when the selected item 1 is removed,
        // the former item 2 takes its number. RemoveFile therefore passes true, and receivers are
        // told although the number did not change.
        if (!notify_unchanged)
            return false;
        Emit(&IFileListCallback::OnFileListSelectedOrigIndexChanged, *static_cast<IFileList*>(this),
             GetSelectedOrigIndex());
    }
    emit selectedIndexChanged(row);
    return true;
}

void FileListPresenter::RefreshSelection()
{
    Refresh();
    emit selectedIndexChanged(GetCurrentIndex(GetSelectedOrigIndex()));
}

int FileListPresenter::GetCurrentIndex(int orig_index) const
{
    // Without filtering and sorting, a row and its original index are the same number.
    if (!filteringEnabled() && !sortingEnabled())
        return orig_index;
    const std::vector<int64_t>& rows = OrigToCurrentIndices();
    if (orig_index < 0 || static_cast<size_t>(orig_index) >= rows.size())
        return -1;
    return static_cast<int>(rows[static_cast<size_t>(orig_index)]);
}

std::shared_ptr<FilePresenter> FileListPresenter::GetOrigFile(int orig_index) const
{
    return AsSharedFile(getOrigItem(orig_index));
}

std::shared_ptr<FilePresenter> FileListPresenter::GetFile(int row) const
{
    if (row < 0 || row >= count())
        return {};
    // The model's operator[] counts shown rows, unlike getOrigItem, which takes original indices.
    return std::static_pointer_cast<FilePresenter>((*this)[static_cast<size_t>(row)]);
}

int FileListPresenter::FindOrigIndex(const FilePresenter* p_file) const
{
    if (p_file == nullptr)
        return -1;
    for (int i = 0; i < origCount(); ++i)
    {
        // Compares addresses only, so p_file is not dereferenced. The search is linear in the
        // number of captures.
        if (getOrigItem(i) == p_file)
            return i;
    }
    return -1;
}

bool FileListPresenter::PassesFilterText(const FilePresenter& file) const
{
    const QString& filter_text = m_filter_text;
    const auto contains = [&filter_text](const QString& text)
    {
        return text.contains(filter_text, Qt::CaseInsensitive);
    };
    // These texts read "N/A" while a value is unknown, so the filter "n/a" finds captures without
    // an API, resolution or device. A resolution such as "1920x1080" matches "1080".
    if (contains(file.fileName()) || contains(file.GetApiText()) || contains(file.GetResolution()) ||
        contains(file.GetDeviceText()))
        return true;
    for (const QString& gpu : file.GetGpuNames())
    {
        if (contains(gpu))
            return true;
    }
    return false;
}

bool FileListPresenter::IsItemInList(const std::shared_ptr<BaseListItem>& sp_item)
{
    if (!ZOV_CHECK(sp_item))
        return false;
    FilePresenter* p_file = AsFile(sp_item);
    if (!m_filter_text.isEmpty() && !PassesFilterText(*p_file))
        return false;
    // The API filter wants the exact formatted name, case included, unlike the text filter, which
    // looks for a part in any case.
    if (!m_api_filter.isEmpty() && p_file->formattedApiName() != m_api_filter)
        return false;
    // Without the host's opener nothing decides against a capture.
    if (!m_sp_file_opener)
        return true;
    return m_sp_file_opener->AcceptFile(p_file);
}

bool FileListPresenter::IsLeftItemLessRight(const std::shared_ptr<BaseListItem>& sp_left,
                                            const std::shared_ptr<BaseListItem>& sp_right)
{
    if (!ZOV_CHECK(sp_left) || !ZOV_CHECK(sp_right))
        return false;
    const FilePresenter* p_left = AsFile(sp_left);
    const FilePresenter* p_right = AsFile(sp_right);
    // Pinned captures come first under either sort type; the sort type decides only between two
    // with the same pin state.
    if (p_left->isPinned() != p_right->isPinned())
        return p_left->isPinned();
    switch (static_cast<SortType>(m_sort_type))
    {
    case SortType::SortByName:
        // Names that differ only in case tie. Both orders use a strict comparison, so equal items
        // answer false either way round, as a sort requires.
        return QString::compare(p_left->fileName(), p_right->fileName(), Qt::CaseInsensitive) < 0;
    case SortType::SortByDate:
        return p_left->GetCreationTime() > p_right->GetCreationTime();
    default:
        WriteLog("ZOV", "ERROR", "::internal::unconditional_alert(): Sorting option is not supported!",
                 __FILE__, __LINE__, "ZOV::FileListPresenter::IsLeftItemLessRight");
        return false;
    }
}

void FileListPresenter::PrintItem(const std::shared_ptr<BaseListItem>& sp_item)
{
    if (!ZOV_CHECK(sp_item))
        return;
    const FilePresenter* p_file = AsFile(sp_item);
    qDebug() << "    " << sp_item->getItemIndex() << ") date:" << p_file->GetCreationTime()
             << "name:" << p_file->fileName();
}

void FileListPresenter::Initialize(const std::shared_ptr<IFileOpener>& file_opener,
                                   IconImageProvider* p_icon_provider, IFileErrorHandler* p_error_handler,
                                   BaseSettings* p_settings)
{
    // Compared before the base class overwrites the provider. A repeated call with the same
    // provider keeps its one connection; a second would handle each request twice.
    if (p_icon_provider != GetIconProvider())
    {
        disconnect(m_image_wanted_connection);
        if (p_icon_provider != nullptr)
            m_image_wanted_connection =
                connect(&p_icon_provider->GetNotifier(), &IconImageNotifier::imageWanted, this,
                        &FileListPresenter::OnImageWanted, Qt::QueuedConnection);
    }
    // Must precede RestoreSettings, which checks the settings pointer and the initialized flag set
    // here.
    FileListBase::Initialize(file_opener, p_icon_provider, p_error_handler, p_settings);
    // Captures of a listing under way are not all known yet: their pins wait for its end.
    const bool is_listing = m_p_directory != nullptr && m_p_directory->IsListing() && origCount() > 0;
    if (p_settings != nullptr && !m_is_settings_restored && !is_listing)
        RestoreSettings();
}

void FileListPresenter::OnImageWanted(const QString& id)
{
    for (int orig_index = 0; orig_index < origCount(); ++orig_index)
    {
        const std::shared_ptr<FilePresenter> sp_file = GetOrigFile(orig_index);
        // Searches the original items, so a hidden capture is found too. An id that belongs to
        // none of them is ignored.
        if (sp_file && sp_file->GetImageId() == id)
        {
            sp_file->RebuildThumbnail();
            return;
        }
    }
}

std::shared_ptr<IFileInfo> FileListPresenter::GetSelectedFile()
{
    const int selected_orig_index = GetSelectedOrigIndex();
    if (selected_orig_index < 0 || selected_orig_index >= origCount())
        return {};
    return GetOrigFile(selected_orig_index);
}

void FileListPresenter::SetSortType(int sort_type)
{
    if (!ZOV_CHECK(IsValidSortType(sort_type)))
        return;
    if (sort_type == m_sort_type)
        return;
    // Stored before the refresh, because the comparison reads the member while the model sorts.
    // The two filter setters follow the same order.
    m_sort_type = sort_type;
    RefreshSelection();
}

void FileListPresenter::SetApiFilter(const QString& api_filter)
{
    if (api_filter == m_api_filter)
        return;
    m_api_filter = api_filter;
    RefreshSelection();
}

void FileListPresenter::SetFilterText(const QString& filter_text)
{
    if (filter_text == m_filter_text)
        return;
    m_filter_text = filter_text;
    RefreshSelection();
}

bool FileListPresenter::IsSelectedFileInProgress()
{
    // Goes through the shown row, so a selection without a row counts as not in progress.
    const std::shared_ptr<FilePresenter> sp_file = GetFile(GetCurrentIndex(GetSelectedOrigIndex()));
    if (!sp_file)
        return false;
    const OpenFileProgressPresenter* p_progress = sp_file->progressPresenter();
    return p_progress != nullptr && p_progress->isProgressActive();
}

void FileListPresenter::UpdateCanOpenFile()
{
    for (int row = 0; row < count(); ++row)
    {
        if (const std::shared_ptr<FilePresenter> sp_file = GetFile(row))
            sp_file->UpdateCanOpenFile();
    }
}

bool FileListPresenter::SetLoading(bool loading)
{
    // The base class tells the IFileListCallback receivers; the signal for QML follows only if the
    // state really changed.
    if (!FileListBase::SetLoading(loading))
        return false;
    emit isLoadingChanged(loading);
    return true;
}

void FileListPresenter::OnFileStatsChanged(FilePresenter* file)
{
    if (!ZOV_CHECK(file))
        return;
    const QString api_name = file->formattedApiName();
    if (api_name.isEmpty())
        return;
    // The set only grows here, and receivers hear of a name once, with its first capture.
    // RemoveFile and ClearFiles take names out.
    if (m_api_names.insert(api_name.toStdString()).second)
        Emit(&IFileListCallback::OnFileListContentChanged);
}
} // namespace ZOV
