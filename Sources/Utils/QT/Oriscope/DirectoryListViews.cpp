// The viewing side of the directory list: DirectoryListViews, and the list's members that check what they
// are given and hand the rest to it, with the list model's order of folders.

#include "Utils/QT/Oriscope/DirectoryListViews.h"

#include "Utils/Logging/Log.h"
#include "Utils/QT/BasePresenters/BaseSettings.h"
#include "Utils/QT/Oriscope/DirectoryListPresenter.h"
#include "Utils/QT/Oriscope/FilePresenter.h"
#include "Utils/QT/Oriscope/FormatApiName.h"

#include <QThread>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <set>
#include <string>

namespace ZOV
{
namespace
{
// The cast is unchecked, so it holds only while the folder list's items are DirectoryPresenter
// objects. The result is borrowed: the caller's shared pointer must outlive its use.
DirectoryPresenter* AsDirectory(const std::shared_ptr<BaseListItem>& sp_item)
{
    return static_cast<DirectoryPresenter*>(sp_item.get());
}

// A combo is moved by row, not by value, so the value is first looked up among its entries; the
// entries must therefore be added before this is called.
void SetCurrentValue(TextComboPresenter& combo, uint value)
{
    combo.setCurrentIndex(static_cast<int>(combo.getIndexByValue(value)));
}
} // namespace

// Runs while the list itself is still being constructed. Its base classes are ready, so
// GetSortType can be read, but members declared after m_views, the mutex among them, are not.
// Nothing here may take the lock or walk the folders.
DirectoryListViews::DirectoryListViews(DirectoryListPresenter& list)
    : m_list(list), m_sort_by_combo(nullptr, false), m_api_names_combo(nullptr, false),
      m_view_mode_combo(nullptr, false)
{
    using ViewMode = DirectoryListPresenter::ViewMode;
    m_sort_by_combo.AddItem(static_cast<uint>(SortType::SortByName), "Name", true);
    m_sort_by_combo.AddItem(static_cast<uint>(SortType::SortByDate), "Date", true);
    SetCurrentValue(m_sort_by_combo, static_cast<uint>(m_list.GetSortType()));
    m_view_mode_combo.AddItem(static_cast<uint>(ViewMode::Thumbnails), "Thumbnails", true);
    m_view_mode_combo.AddItem(static_cast<uint>(ViewMode::Tiles), "Tiles", true);
    // Connected after the first current entries are set: construction calls none of the slots.
    QObject::connect(&m_sort_by_combo, &TextComboPresenter::currentValueChanged, &m_list,
                     &DirectoryListPresenter::OnSortByComboCurrentValueChanged);
    QObject::connect(&m_view_mode_combo, &TextComboPresenter::currentValueChanged, &m_list,
                     &DirectoryListPresenter::OnViewModeChanged);
    // This combo has no entries yet; UpdateApiNames fills it when the folders' files are known.
    QObject::connect(&m_api_names_combo, &TextComboPresenter::currentValueChanged, &m_list,
                     &DirectoryListPresenter::OnApiNamesComboCurrentValueChanged);
}

// Works from the inside out: the folders' own selections are refreshed first, then the order of
// the folders and what the list announces as selected.
void DirectoryListViews::Refresh()
{
    m_list.ForEachOrigDirectory(
        [](DirectoryPresenter& directory)
        {
            directory.GetFileList().RefreshSelection();
            return true;
        });
    RefreshDirectories();
}

void DirectoryListViews::RefreshDirectories()
{
    // The qualified call is needed: the list's own Refresh override forwards to the views, so a
    // plain call would come back here without end.
    m_list.ExtendedListModel::Refresh();
    // Reordering can move the selected file to another row even though the file is the same, so
    // the selection is announced again.
    UpdateSelectedFile();
}

// Expects the list to have stored the new sort type already, because the folder comparison reads
// it from there. Files are sorted before folders, since sorting by date compares the first shown
// file of two folders.
void DirectoryListViews::ApplySortType(int sort_type)
{
    m_list.ForEachOrigDirectory(
        [sort_type](DirectoryPresenter& directory)
        {
            directory.GetFileList().SetSortType(sort_type);
            return true;
        });
    RefreshDirectories();
    if (BaseSettings* p_settings = m_list.GetSettings())
        p_settings->setOpenFileSortType(sort_type);
    // When the change did not come from the combo, this brings the combo into line. If the combo
    // answers with its slot, SetSortType finds the type unchanged and stops there.
    SetCurrentValue(m_sort_by_combo, static_cast<uint>(sort_type));
    m_list.Notify(DirectoryListPresenter::Notification::SortType, sort_type);
}

void DirectoryListViews::ApplyApiFilter(const QString& api_filter)
{
    // Each folder list refilters itself as it takes the filter.
    m_list.ForEachOrigDirectory(
        [&api_filter](DirectoryPresenter& directory)
        {
            directory.GetFileList().SetApiFilter(api_filter);
            return true;
        });
    // A filter can leave a folder with nothing to show or give it files again, which changes its
    // place among the folders, so the folders are reordered after their files.
    RefreshDirectories();
}

void DirectoryListViews::ApplyFilterText(const QString& filter_text)
{
    m_list.ForEachOrigDirectory(
        [&filter_text](DirectoryPresenter& directory)
        {
            directory.GetFileList().SetFilterText(filter_text);
            return true;
        });
    RefreshDirectories();
}

// Does nothing without settings, since they are where the current mode is kept. The comparison
// also ends the round trip through the combo: the mode is stored before the combo is moved, so a
// slot call caused by that move finds the same value and returns.
void DirectoryListViews::ApplyViewMode(int view_mode)
{
    BaseSettings* p_settings = m_list.GetSettings();
    if (p_settings == nullptr || p_settings->openFileViewMode() == view_mode)
        return;
    p_settings->setOpenFileViewMode(view_mode);
    ShowViewMode(view_mode);
}

void DirectoryListViews::ShowViewMode(int view_mode)
{
    SetCurrentValue(m_view_mode_combo, static_cast<uint>(view_mode));
}

// Value 0 is the "All" entry and becomes an empty filter. For the others the name is taken from
// the combo, because a value is only a position in the latest rebuild and may stand for another
// name after the next one.
void DirectoryListViews::OnApiNameChosen(int api_value)
{
    m_list.SetApiFilter(api_value <= 0 ? QString() : m_api_names_combo.currentName());
    m_list.Refresh();
}

// Rebuilds the combo from the union of the folders' API names, in the order of ApiFilterNames.
// Values are numbered afresh without gaps: if the folders hold just the second and fourth names of
// that table, these get 1 and 2, after 0 for "All". A name missing from the table is not offered.
void DirectoryListViews::UpdateApiNames()
{
    std::set<std::string> api_names;
    m_list.ForEachOrigDirectory(
        [&api_names](DirectoryPresenter& directory)
        {
            const std::set<std::string>& names = directory.GetFileList().GetApiNames();
            api_names.insert(names.begin(), names.end());
            return true;
        });
    // Must be copied out before Clear, which drops the entries; it is how the user's choice
    // survives a rebuild that gives it another value.
    const std::string current_name = m_api_names_combo.currentName().toStdString();

    m_api_names_combo.Clear();
    m_api_names_combo.AddItem(0, "All", true);
    uint value = 1;
    int current_value = 0;
    size_t added = 0;
    for (const std::string& name : ApiFilterNames)
    {
        // Ends the search early once the names found have been added. A name that the table lacks
        // keeps the two counts apart, and the loop then simply runs to the end of the table.
        if (added == api_names.size())
            break;
        if (api_names.count(name) == 0)
            continue;
        m_api_names_combo.AddItem(value, name, true);
        if (name == current_name)
            current_value = static_cast<int>(value);
        ++value;
        ++added;
    }
    // If the earlier name is no longer present, current_value is still 0 and the choice falls back
    // to "All".
    SetCurrentValue(m_api_names_combo, static_cast<uint>(current_value));
}

// Adds up the rows the folders show after filtering, while OrigFilesCount adds up their files
// before it. Both are computed anew on each call, so there is no stored total to keep in step.
int DirectoryListViews::FilesCount()
{
    int files_count = 0;
    m_list.ForEachOrigDirectory(
        [&files_count](DirectoryPresenter& directory)
        {
            files_count += directory.GetFileList().count();
            return true;
        });
    return files_count;
}

int DirectoryListViews::OrigFilesCount()
{
    int orig_files_count = 0;
    m_list.ForEachOrigDirectory(
        [&orig_files_count](DirectoryPresenter& directory)
        {
            orig_files_count += directory.GetFileList().origCount();
            return true;
        });
    return orig_files_count;
}

// The list-wide original index needs no update here: it is built from unfiltered counts, which a
// change in shown rows leaves alone.
void DirectoryListViews::OnFolderFilesCountChanged()
{
    UpdateSelectedFile();
    m_list.Notify(DirectoryListPresenter::Notification::FilesCount);
}

void DirectoryListViews::OnFolderOrigFilesCountChanged()
{
    // A folder that grows or shrinks shifts the list-wide index of a selection in a later folder.
    // With file 2 selected in the second folder, growth of the first from 5 to 6 files moves the
    // index from 7 to 8. This comes first so that what is announced next already matches.
    SyncSelectedOrigIndex();
    UpdateSelectedFile();
    m_list.Notify(DirectoryListPresenter::Notification::OrigFilesCount);
}

// Turns a file into its list-wide original index by adding the unfiltered counts of the folders
// before its own: after a folder of 4 files, file 1 of the next one is 5. The result is -1 when no
// folder finds the file.
int DirectoryListViews::GetOrigFileIndex(const FilePresenter* p_file)
{
    int result = -1;
    int files_before = 0;
    m_list.ForEachOrigDirectory(
        [p_file, &result, &files_before](DirectoryPresenter& directory)
        {
            const FileListPresenter& file_list = directory.GetFileList();
            const int orig_index = file_list.FindOrigIndex(p_file);
            if (orig_index < 0)
            {
                files_before += file_list.origCount();
                return true;
            }
            result = files_before + orig_index;
            return false;
        });
    return result;
}

int DirectoryListViews::ComputeSelectedOrigIndex()
{
    int result = -1;
    int files_before = 0;
    m_list.ForEachOrigDirectory(
        [&result, &files_before](DirectoryPresenter& directory)
        {
            const FileListPresenter& file_list = directory.GetFileList();
            const int selected = file_list.GetSelectedOrigIndex();
            // A folder may still hold an index past the end of its files. Such an index counts as
            // no selection, and the walk goes on to the next folder.
            if (selected >= 0 && selected < file_list.origCount())
            {
                result = files_before + selected;
                return false;
            }
            files_before += file_list.origCount();
            return true;
        });
    return result;
}

void DirectoryListViews::SyncSelectedOrigIndex()
{
    // While a selection is being spread over the folders, some have the new state and some the
    // old, so an index computed now could be a passing one. The method that set the guard stores
    // the final index itself.
    if (m_is_selection_guard)
        return;
    // Calls the base version to record the number alone; the list's override would push the
    // selection back down into the folders.
    m_list.FileListBase::SetSelectedOrigIndex(ComputeSelectedOrigIndex());
}

// Counts in shown order and shown rows, unlike ComputeSelectedOrigIndex, so the two results differ
// once folders are sorted or files filtered. A folder whose selection has no shown row is passed
// over, which can leave the result at -1.
int DirectoryListViews::SelectedFileIndex()
{
    int result = -1;
    int files_before = 0;
    m_list.ForEachDirectory(
        [&result, &files_before](DirectoryPresenter& directory)
        {
            const FileListPresenter& file_list = directory.GetFileList();
            const int row = file_list.GetCurrentIndex(file_list.GetSelectedOrigIndex());
            if (row >= 0)
            {
                result = files_before + row;
                return false;
            }
            files_before += file_list.count();
            return true;
        });
    return result;
}

void DirectoryListViews::SetSelectedFileIndex(int index)
{
    // Held to the end so that the notifications queued on the way go out only when the folders and
    // the list-wide index agree.
    DirectoryListPresenter::ListLock lock(m_list);
    // Folders may report their changed selection back to OnFolderSelectionChanged, which would
    // clear the other folders in the middle of this walk. The guard makes it return at once.
    m_is_selection_guard = true;
    bool is_last_changed = false;
    int remainder = index;
    m_list.ForEachDirectory(
        [&is_last_changed, &remainder](DirectoryPresenter& directory)
        {
            FileListPresenter& file_list = directory.GetFileList();
            // The remainder is the index counted from the start of this folder. With folders
            // showing 3 and 4 files, index 5 gives the first folder -1 and the second row 2; the
            // remainder then falls to -2, so later folders get -1 too. A negative index clears the
            // selection everywhere.
            const int row = 0 <= remainder && remainder < file_list.count() ? remainder : -1;
            is_last_changed = file_list.SetSelectedIndex(row, false);
            remainder -= file_list.count();
            return true;
        });
    m_list.Emit(&IFileListCallback::OnFileListSelectedOrigIndexChanged, static_cast<IFileList&>(m_list),
                m_list.GetSelectedOrigIndex());
    if (m_list.FileListBase::SetSelectedOrigIndex(ComputeSelectedOrigIndex()))
        UpdateSelectedFile();
    m_is_selection_guard = false;
    if (is_last_changed)
        UpdateSelectedFile();
}

bool DirectoryListViews::SetSelectedOrigIndex(int selected_orig_index)
{
    DirectoryListPresenter::ListLock lock(m_list);
    if (selected_orig_index == m_list.GetSelectedOrigIndex())
        return false;
    m_is_selection_guard = true;
    bool is_last_changed = false;
    // The same splitting as in SetSelectedFileIndex, but over original order and unfiltered
    // counts, so a file that the filter hides can be selected as well.
    int remainder = selected_orig_index;
    m_list.ForEachOrigDirectory(
        [&is_last_changed, &remainder](DirectoryPresenter& directory)
        {
            FileListPresenter& file_list = directory.GetFileList();
            const int orig_count = file_list.origCount();
            is_last_changed =
                file_list.SetSelectedOrigIndex(0 <= remainder && remainder < orig_count ? remainder : -1);
            remainder -= orig_count;
            return true;
        });
    m_is_selection_guard = false;
    if (is_last_changed)
        UpdateSelectedFile();
    // An index that no folder holds selects nothing rather than naming no capture.
    if (!m_list.FileListBase::SetSelectedOrigIndex(ComputeSelectedOrigIndex()))
        return false;
    UpdateSelectedFile();
    return true;
}

// Keeps one selection across the folders: when one folder's list reports a change, the others are
// cleared and the folder's own index is turned into a list-wide one. A report of -1 clears the
// others too and leaves nothing selected.
void DirectoryListViews::OnFolderSelectionChanged(
    IFileList& list, int selected_orig_file_index,
    const std::function<void(const FileListPresenter&)>& check_reported)
{
    DirectoryListPresenter::ListLock lock(m_list);
    if (m_is_selection_guard)
        return;
    // Clearing the other folders below can make them report in turn; the guard ends those nested
    // calls before they clear the folder that was just chosen.
    m_is_selection_guard = true;
    int files_before = 0;
    bool is_reached = false;
    m_list.ForEachOrigDirectory(
        [&](DirectoryPresenter& directory)
        {
            FileListPresenter& dir_file_list = directory.GetFileList();
            if (static_cast<IFileList*>(&dir_file_list) == &list)
            {
                check_reported(dir_file_list);
                // At this point files_before holds the files of the earlier folders, so with 4 of
                // them a reported 2 becomes 6. From here on is_reached keeps later folders from
                // adding to it.
                files_before += selected_orig_file_index;
                is_reached = true;
                return true;
            }
            if (!is_reached)
                files_before += dir_file_list.origCount();
            dir_file_list.SetSelectedOrigIndex(-1);
            return true;
        });
    // The negative case is handled apart, because adding -1 to the 4 files before the folder would
    // give 3 and name the last file of the folder before it.
    int result = selected_orig_file_index < 0 ? -1 : files_before;
    // A list that is no longer one of the folders names nothing here.
    if (!is_reached)
        result = ComputeSelectedOrigIndex();
    if (m_list.FileListBase::SetSelectedOrigIndex(result))
        UpdateSelectedFile();
    m_is_selection_guard = false;
}

// Returns a shared pointer so that the file stays alive for the caller after the walk has let go
// of the mutex.
std::shared_ptr<FilePresenter> DirectoryListViews::GetSelectedFile()
{
    std::shared_ptr<FilePresenter> sp_selected;
    m_list.ForEachOrigDirectory(
        [&sp_selected](DirectoryPresenter& directory)
        {
            const FileListPresenter& file_list = directory.GetFileList();
            const int selected = file_list.GetSelectedOrigIndex();
            if (selected < 0 || selected >= file_list.origCount())
                return true;
            sp_selected = file_list.GetOrigFile(selected);
            return false;
        });
    return sp_selected;
}

// Counts rows in shown order, so the result fits the QML model's rows and not OrigDirectory.
int DirectoryListViews::SelectedDirectoryIndex()
{
    int result = -1;
    int row = 0;
    m_list.ForEachDirectory(
        [&result, &row](DirectoryPresenter& directory)
        {
            if (directory.GetFileList().GetSelectedOrigIndex() >= 0)
            {
                result = row;
                return false;
            }
            ++row;
            return true;
        });
    return result;
}

DirectoryPresenter* DirectoryListViews::SelectedDirectory()
{
    DirectoryPresenter* p_selected = nullptr;
    m_list.ForEachOrigDirectory(
        [&p_selected](DirectoryPresenter& directory)
        {
            if (directory.GetFileList().GetSelectedOrigIndex() < 0)
                return true;
            p_selected = &directory;
            return false;
        });
    return p_selected;
}

void DirectoryListViews::UpdateSelectedFile()
{
    DirectoryListPresenter::ListLock lock(m_list);
    // Keeps the old model alive past the assignment below, which might otherwise drop its last
    // reference while QML is still bound to it. The queued notification then carries it until the
    // signal is out.
    std::shared_ptr<BaseListModel> sp_previous = m_sp_selected_file_metadata;
    const std::shared_ptr<FilePresenter> sp_file = GetSelectedFile();
    m_sp_selected_file_metadata = sp_file ? sp_file->GetMetadata() : nullptr;
    m_is_selected_file_in_progress = ComputeSelectedFileInProgress();
    // Sent even when the file is the same, because the same signal also covers the selected folder
    // and the row indexes, which may have moved.
    m_list.Notify(DirectoryListPresenter::Notification::SelectedFile, 0, std::move(sp_previous));
}

bool DirectoryListViews::ComputeSelectedFileInProgress()
{
    bool is_in_progress = false;
    m_list.ForEachOrigDirectory(
        [&is_in_progress](DirectoryPresenter& directory)
        {
            is_in_progress = directory.GetFileList().IsSelectedFileInProgress();
            return !is_in_progress;
        });
    return is_in_progress;
}

bool DirectoryListViews::IsSelectedFileInProgress()
{
    // The location thread reads the answer the GUI thread keeps; the file lists are the GUI thread's.
    if (QThread::currentThread() != m_list.thread())
        return m_is_selected_file_in_progress;
    // The GUI thread computes the answer afresh and stores it, which also renews what the location
    // thread will read.
    m_is_selected_file_in_progress = ComputeSelectedFileInProgress();
    return m_is_selected_file_in_progress;
}

void DirectoryListViews::SetFileOpenInProgress(bool in_progress)
{
    // Done before the early return: the selected file's own state may have changed even when the
    // list-wide flag has not.
    m_is_selected_file_in_progress = ComputeSelectedFileInProgress();
    if (in_progress == m_is_file_open_in_progress)
        return;
    m_is_file_open_in_progress = in_progress;
    m_list.Notify(DirectoryListPresenter::Notification::IsFileOpenInProgress, in_progress ? 1 : 0);
}

// Lays the shown files out as the thumbnail view does, with each folder starting on a new row.
// Folders of 5 and 2 files in 3 columns give the rows {0,1,2}, {3,4} and {5,6}; file 6 is then at
// row 2, column 1. The column count must be positive, as it is used as a divisor.
DirectoryListViews::FileGrid DirectoryListViews::MakeFileGrid(int file_index, int grid_columns_count)
{
    const auto columns = static_cast<size_t>(grid_columns_count);
    FileGrid grid;
    int base = 0;
    m_list.ForEachDirectory(
        [&](DirectoryPresenter& directory)
        {
            const int files = directory.GetFileList().count();
            // Rounds up so that a part-filled last row counts: 5 files in 3 columns need 2 rows. A
            // folder that shows nothing adds no row.
            const auto rows = static_cast<size_t>(
                std::ceil(static_cast<float>(files) / static_cast<float>(grid_columns_count)));
            if (base <= file_index && file_index < base + files)
            {
                const auto offset = static_cast<size_t>(file_index - base);
                grid.file.column = offset % columns;
                // Relies on the rows of this folder not having been added yet: the size is then
                // the number of rows above the folder. Moving this below the loop would shift the
                // result.
                grid.file.row = grid.rows.size() + offset / columns;
            }
            for (size_t i = 0; i < rows; ++i)
            {
                std::vector<int> row;
                // The last row takes what is left: for 5 files in 3 columns, row 1 gets 2. The
                // unsigned subtraction cannot go below zero because i stays under the rounded-up
                // row count.
                const size_t in_row = std::min(static_cast<size_t>(files) - i * columns, columns);
                for (size_t j = 0; j < in_row; ++j)
                    row.push_back(base + static_cast<int>(i * columns + j));
                grid.rows.push_back(std::move(row));
            }
            base += files;
            return true;
        });
    return grid;
}

// Moves by whole rows and keeps the column where it can. In the rows {0,1,2}, {3,4}, {5,6}, one
// step down from file 2 finds no third column and lands on the row's last file, 4. A shift past
// either end stops at the first or last row. Needs at least one row and no empty ones, which
// MakeFileGrid provides once a file has been found.
int DirectoryListViews::ShiftedFileIndex(const std::vector<std::vector<int>>& rows,
                                         const FileCoordinates& file, int vertical_index_shift)
{
    // Wide enough that no shift overflows.
    int64_t target_row = static_cast<int64_t>(file.row) + vertical_index_shift;
    target_row = std::min<int64_t>(target_row, static_cast<int64_t>(rows.size()) - 1);
    target_row = std::max<int64_t>(target_row, 0);
    const std::vector<int>& row = rows[static_cast<size_t>(target_row)];
    return file.column < row.size() ? row[file.column] : row.back();
}

// Filtering applies to the files inside the folders, not to the folders. One with nothing to show
// stays in the model and is merely sorted behind those that show files.
bool DirectoryListPresenter::IsItemInList(const std::shared_ptr<BaseListItem>&)
{
    return true;
}

// Three keys in turn: the current folder comes first, then folders that show files before those
// that do not, and only then the chosen sort type. Null items compare as not less.
bool DirectoryListPresenter::IsLeftItemLessRight(const std::shared_ptr<BaseListItem>& sp_left,
                                                 const std::shared_ptr<BaseListItem>& sp_right)
{
    if (!ZOV_CHECK(sp_left) || !ZOV_CHECK(sp_right))
        return false;
    DirectoryPresenter* p_left = AsDirectory(sp_left);
    DirectoryPresenter* p_right = AsDirectory(sp_right);
    if (p_left->IsCurrent() != p_right->IsCurrent())
        return p_left->IsCurrent();
    const FileListPresenter& left_files = p_left->GetFileList();
    const FileListPresenter& right_files = p_right->GetFileList();
    const bool left_shows = left_files.count() > 0;
    const bool right_shows = right_files.count() > 0;
    if (left_shows != right_shows)
        return left_shows;

    switch (static_cast<SortType>(m_sort_type))
    {
    case SortType::SortByName:
        return QString::compare(p_left->GetPath(), p_right->GetPath(), Qt::CaseInsensitive) < 0;
    case SortType::SortByDate:
    {
        // The check above has made both flags equal, so this means that neither folder shows a
        // file. They count as equals, and GetFile(0) is not asked for a file that is not there.
        if (!left_shows || !right_shows)
            return false;
        const std::shared_ptr<FilePresenter> sp_top_left_file = left_files.GetFile(0);
        const std::shared_ptr<FilePresenter> sp_top_right_file = right_files.GetFile(0);
        if (!ZOV_CHECK(sp_top_left_file) || !ZOV_CHECK(sp_top_right_file))
            return false;
        // Greater-than puts the newer folder first, judged by the file each shows at the top; the
        // files must therefore be in their final order before the folders are sorted.
        return sp_top_left_file->GetCreationTime() > sp_top_right_file->GetCreationTime();
    }
    default:
        WriteLog("ZOV", "ERROR", "::internal::unconditional_alert(): Unknown sort type!", __FILE__, __LINE__,
                 "ZOV::DirectoryListPresenter::IsLeftItemLessRight");
        return false;
    }
}

void DirectoryListPresenter::Refresh()
{
    m_views.Refresh();
}

void DirectoryListPresenter::SetSortType(int sort_type)
{
    if (!ZOV_CHECK(IsValidSortType(sort_type)))
        return;
    if (sort_type == m_sort_type)
        return;
    // Stored before the views are told, because IsLeftItemLessRight reads this member while they
    // reorder the folders.
    m_sort_type = sort_type;
    m_views.ApplySortType(sort_type);
}

void DirectoryListPresenter::SetApiFilter(const QString& api_filter)
{
    if (api_filter == m_api_filter)
        return;
    m_api_filter = api_filter;
    m_views.ApplyApiFilter(api_filter);
}

void DirectoryListPresenter::SetFilterText(const QString& filter_text)
{
    if (filter_text == m_filter_text)
        return;
    m_filter_text = filter_text;
    m_views.ApplyFilterText(filter_text);
}

void DirectoryListPresenter::OnSortByComboCurrentValueChanged(int sort_by_value)
{
    if (!ZOV_CHECK(0 <= sort_by_value && sort_by_value < static_cast<int>(SortType::Count)))
        return;
    SetSortType(sort_by_value);
}

void DirectoryListPresenter::OnViewModeChanged(int view_mode)
{
    if (!ZOV_CHECK(0 <= view_mode && view_mode < static_cast<int>(ViewMode::Count)))
        return;
    m_views.ApplyViewMode(view_mode);
}

void DirectoryListPresenter::OnApiNamesComboCurrentValueChanged(int api_value)
{
    m_views.OnApiNameChosen(api_value);
}

void DirectoryListPresenter::OnFileListContentChanged()
{
    m_views.UpdateApiNames();
}

int DirectoryListPresenter::filesCount()
{
    return m_views.FilesCount();
}

int DirectoryListPresenter::origFilesCount()
{
    return m_views.OrigFilesCount();
}

void DirectoryListPresenter::OnDirectoryFilesCountChanged(int)
{
    // The reported count covers one folder and is dropped; the total is summed over the folders
    // when it is next read.
    OnDirectoryFilesCountChanged();
}

void DirectoryListPresenter::OnDirectoryFilesCountChanged()
{
    m_views.OnFolderFilesCountChanged();
}

void DirectoryListPresenter::OnDirectoryOrigFilesCountChanged(int)
{
    OnDirectoryOrigFilesCountChanged();
}

void DirectoryListPresenter::OnDirectoryOrigFilesCountChanged()
{
    m_views.OnFolderOrigFilesCountChanged();
}

int DirectoryListPresenter::getOrigFileIndex(FilePresenter* p_file)
{
    return m_views.GetOrigFileIndex(p_file);
}

int DirectoryListPresenter::selectedFileIndex()
{
    return m_views.SelectedFileIndex();
}

void DirectoryListPresenter::setSelectedFileIndex(int index)
{
    m_views.SetSelectedFileIndex(index);
}

bool DirectoryListPresenter::SetSelectedOrigIndex(int selected_orig_index)
{
    return m_views.SetSelectedOrigIndex(selected_orig_index);
}

void DirectoryListPresenter::OnFileListSelectedOrigIndexChanged(IFileList& list, int selected_orig_file_index)
{
    m_views.OnFolderSelectionChanged(
        list, selected_orig_file_index,
        [selected_orig_file_index](const FileListPresenter& dir_file_list)
        { ZOV_CHECK(selected_orig_file_index == dir_file_list.GetSelectedOrigIndex()); });
}

std::shared_ptr<IFileInfo> DirectoryListPresenter::GetSelectedFile()
{
    return m_views.GetSelectedFile();
}

FilePresenter* DirectoryListPresenter::selectedFile()
{
    // The temporary shared pointer ends with this call, so the raw pointer stays valid only as
    // long as the folder's list holds the file.
    return m_views.GetSelectedFile().get();
}

int DirectoryListPresenter::selectedDirectoryIndex()
{
    return m_views.SelectedDirectoryIndex();
}

DirectoryPresenter* DirectoryListPresenter::selectedDirectory()
{
    return m_views.SelectedDirectory();
}

void DirectoryListPresenter::UpdateSelectedFile()
{
    m_views.UpdateSelectedFile();
}

bool DirectoryListPresenter::IsSelectedFileInProgress()
{
    return m_views.IsSelectedFileInProgress();
}

void DirectoryListPresenter::UpdateCanOpenFile()
{
    ForEachOrigDirectory(
        [](DirectoryPresenter& directory)
        {
            directory.GetFileList().UpdateCanOpenFile();
            return true;
        });
}

void DirectoryListPresenter::SetFileOpenInProgress(bool in_progress)
{
    m_views.SetFileOpenInProgress(in_progress);
}

int DirectoryListPresenter::getVerticallyShiftedFileIndex(int file_index, int vertical_index_shift,
                                                          int grid_columns_count)
{
    // One hold spans the count and the grid, so that the folders cannot change between the range
    // check and the layout. The mutex is recursive, so the walks inside may lock it again.
    ListLock lock(*this);
    const int files_count = filesCount();
    if (!ZOV_CHECK(file_index >= 0))
        return 0;
    // An index past the end answers with the last file, which for an empty list is -1.
    if (!ZOV_CHECK(file_index < files_count))
        return files_count - 1;
    if (!ZOV_CHECK(grid_columns_count > 0))
        return file_index;
    if (vertical_index_shift == 0)
        return file_index;

    const auto [file_grid_model, file_coordinates] = m_views.MakeFileGrid(file_index, grid_columns_count);
    if (!ZOV_CHECK(file_coordinates.column < static_cast<size_t>(grid_columns_count)))
        return file_index;
    // Keeps the row lookup in range and also refuses a grid without rows, which ShiftedFileIndex
    // could not handle.
    if (!ZOV_CHECK(file_coordinates.row < file_grid_model.size()))
        return file_index;
    return DirectoryListViews::ShiftedFileIndex(file_grid_model, file_coordinates, vertical_index_shift);
}
} // namespace ZOV
