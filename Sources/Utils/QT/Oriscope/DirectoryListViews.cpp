// The viewing side of the directory list: the combos, the sort and filter handed to every folder, the order
// of folders, the one selection across all folders, the counts and the thumbnail-grid moves.

#include "Utils/QT/Oriscope/DirectoryListPresenter.h"

#include "Utils/Logging/Log.h"
#include "Utils/QT/BasePresenters/BaseSettings.h"
#include "Utils/QT/Oriscope/FilePresenter.h"
#include "Utils/QT/Oriscope/FormatApiName.h"

#include <QThread>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <set>
#include <string>

namespace ZOV
{
namespace
{
DirectoryPresenter* AsDirectory(const std::shared_ptr<BaseListItem>& sp_item)
{
    return static_cast<DirectoryPresenter*>(sp_item.get());
}

struct FileCoordinates
{
    size_t row = std::numeric_limits<size_t>::max();
    size_t column = std::numeric_limits<size_t>::max();
};
} // namespace

void DirectoryListPresenter::InitCombos()
{
    m_sort_by_combo.AddItem(static_cast<uint>(SortType::SortByName), "Name", true);
    m_sort_by_combo.AddItem(static_cast<uint>(SortType::SortByDate), "Date", true);
    m_sort_by_combo.setCurrentIndex(
        static_cast<int>(m_sort_by_combo.getIndexByValue(static_cast<uint>(m_sort_type))));
    m_view_mode_combo.AddItem(static_cast<uint>(ViewMode::Thumbnails), "Thumbnails", true);
    m_view_mode_combo.AddItem(static_cast<uint>(ViewMode::Tiles), "Tiles", true);
    // Connected after the first current entries are set: construction calls none of the slots.
    connect(&m_sort_by_combo, &TextComboPresenter::currentValueChanged, this,
            &DirectoryListPresenter::OnSortByComboCurrentValueChanged);
    connect(&m_view_mode_combo, &TextComboPresenter::currentValueChanged, this,
            &DirectoryListPresenter::OnViewModeChanged);
    connect(&m_api_names_combo, &TextComboPresenter::currentValueChanged, this,
            &DirectoryListPresenter::OnApiNamesComboCurrentValueChanged);
}

bool DirectoryListPresenter::IsItemInList(const std::shared_ptr<BaseListItem>&)
{
    return true;
}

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
        if (!left_shows || !right_shows)
            return false;
        const std::shared_ptr<FilePresenter> sp_top_left_file = left_files.GetFile(0);
        const std::shared_ptr<FilePresenter> sp_top_right_file = right_files.GetFile(0);
        if (!ZOV_CHECK(sp_top_left_file) || !ZOV_CHECK(sp_top_right_file))
            return false;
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
    ForEachOrigDirectory(
        [](DirectoryPresenter& directory)
        {
            directory.GetFileList().RefreshSelection();
            return true;
        });
    RefreshDirectories();
}

void DirectoryListPresenter::RefreshDirectories()
{
    ExtendedListModel::Refresh();
    UpdateSelectedFile();
}

void DirectoryListPresenter::SetSortType(int sort_type)
{
    if (!ZOV_CHECK(IsValidSortType(sort_type)))
        return;
    if (sort_type == m_sort_type)
        return;
    m_sort_type = sort_type;
    ForEachOrigDirectory(
        [sort_type](DirectoryPresenter& directory)
        {
            directory.GetFileList().SetSortType(sort_type);
            return true;
        });
    RefreshDirectories();
    if (m_p_settings != nullptr)
        m_p_settings->setOpenFileSortType(sort_type);
    m_sort_by_combo.setCurrentIndex(
        static_cast<int>(m_sort_by_combo.getIndexByValue(static_cast<uint>(sort_type))));
    Notify(Notification::SortType, sort_type);
}

void DirectoryListPresenter::SetApiFilter(const QString& api_filter)
{
    if (api_filter == m_api_filter)
        return;
    m_api_filter = api_filter;
    // Each folder list refilters itself as it takes the filter.
    ForEachOrigDirectory(
        [&api_filter](DirectoryPresenter& directory)
        {
            directory.GetFileList().SetApiFilter(api_filter);
            return true;
        });
    RefreshDirectories();
}

void DirectoryListPresenter::SetFilterText(const QString& filter_text)
{
    if (filter_text == m_filter_text)
        return;
    m_filter_text = filter_text;
    ForEachOrigDirectory(
        [&filter_text](DirectoryPresenter& directory)
        {
            directory.GetFileList().SetFilterText(filter_text);
            return true;
        });
    RefreshDirectories();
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
    if (m_p_settings == nullptr || m_p_settings->openFileViewMode() == view_mode)
        return;
    m_p_settings->setOpenFileViewMode(view_mode);
    m_view_mode_combo.setCurrentIndex(
        static_cast<int>(m_view_mode_combo.getIndexByValue(static_cast<uint>(view_mode))));
}

void DirectoryListPresenter::OnApiNamesComboCurrentValueChanged(int api_value)
{
    SetApiFilter(api_value <= 0 ? QString() : m_api_names_combo.currentName());
    Refresh();
}

void DirectoryListPresenter::OnFileListContentChanged()
{
    std::set<std::string> api_names;
    ForEachOrigDirectory(
        [&api_names](DirectoryPresenter& directory)
        {
            const std::set<std::string>& names = directory.GetFileList().GetApiNames();
            api_names.insert(names.begin(), names.end());
            return true;
        });
    const std::string current_name = m_api_names_combo.currentName().toStdString();

    m_api_names_combo.Clear();
    m_api_names_combo.AddItem(0, "All", true);
    uint value = 1;
    int current_value = 0;
    size_t added = 0;
    for (const std::string& name : ApiFilterNames)
    {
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
    m_api_names_combo.setCurrentIndex(
        static_cast<int>(m_api_names_combo.getIndexByValue(static_cast<uint>(current_value))));
}

int DirectoryListPresenter::filesCount()
{
    int files_count = 0;
    ForEachOrigDirectory(
        [&files_count](DirectoryPresenter& directory)
        {
            files_count += directory.GetFileList().count();
            return true;
        });
    return files_count;
}

int DirectoryListPresenter::origFilesCount()
{
    int orig_files_count = 0;
    ForEachOrigDirectory(
        [&orig_files_count](DirectoryPresenter& directory)
        {
            orig_files_count += directory.GetFileList().origCount();
            return true;
        });
    return orig_files_count;
}

void DirectoryListPresenter::OnDirectoryFilesCountChanged(int)
{
    OnDirectoryFilesCountChanged();
}

void DirectoryListPresenter::OnDirectoryFilesCountChanged()
{
    UpdateSelectedFile();
    Notify(Notification::FilesCount);
}

void DirectoryListPresenter::OnDirectoryOrigFilesCountChanged(int)
{
    OnDirectoryOrigFilesCountChanged();
}

void DirectoryListPresenter::OnDirectoryOrigFilesCountChanged()
{
    SyncSelectedOrigIndex();
    UpdateSelectedFile();
    Notify(Notification::OrigFilesCount);
}

int DirectoryListPresenter::getOrigFileIndex(FilePresenter* p_file)
{
    int result = -1;
    int files_before = 0;
    ForEachOrigDirectory(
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

int DirectoryListPresenter::ComputeSelectedOrigIndex()
{
    int result = -1;
    int files_before = 0;
    ForEachOrigDirectory(
        [&result, &files_before](DirectoryPresenter& directory)
        {
            const FileListPresenter& file_list = directory.GetFileList();
            const int selected = file_list.GetSelectedOrigIndex();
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

void DirectoryListPresenter::SyncSelectedOrigIndex()
{
    if (m_is_selection_guard)
        return;
    const int selected_orig_index = ComputeSelectedOrigIndex();
    if (selected_orig_index == GetSelectedOrigIndex())
        return;
    m_selected_orig_index = selected_orig_index;
    Emit(&IFileListCallback::OnFileListSelectedOrigIndexChanged, *static_cast<IFileList*>(this),
         selected_orig_index);
}

int DirectoryListPresenter::selectedFileIndex()
{
    int result = -1;
    int files_before = 0;
    ForEachDirectory(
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

void DirectoryListPresenter::setSelectedFileIndex(int index)
{
    ListLock lock(*this);
    m_is_selection_guard = true;
    bool is_last_changed = false;
    int remainder = index;
    ForEachDirectory(
        [&is_last_changed, &remainder](DirectoryPresenter& directory)
        {
            FileListPresenter& file_list = directory.GetFileList();
            const int row = 0 <= remainder && remainder < file_list.count() ? remainder : -1;
            is_last_changed = file_list.SetSelectedIndex(row, false);
            remainder -= file_list.count();
            return true;
        });
    Emit(&IFileListCallback::OnFileListSelectedOrigIndexChanged, *static_cast<IFileList*>(this),
         GetSelectedOrigIndex());
    const int selected_orig_index = ComputeSelectedOrigIndex();
    if (selected_orig_index != GetSelectedOrigIndex())
    {
        m_selected_orig_index = selected_orig_index;
        Emit(&IFileListCallback::OnFileListSelectedOrigIndexChanged, *static_cast<IFileList*>(this),
             selected_orig_index);
        UpdateSelectedFile();
    }
    m_is_selection_guard = false;
    if (is_last_changed)
        UpdateSelectedFile();
}

bool DirectoryListPresenter::SetSelectedOrigIndex(int selected_orig_index)
{
    ListLock lock(*this);
    if (selected_orig_index == GetSelectedOrigIndex())
        return false;
    m_is_selection_guard = true;
    bool is_last_changed = false;
    int remainder = selected_orig_index;
    ForEachOrigDirectory(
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
    const int stored_index = ComputeSelectedOrigIndex();
    if (stored_index == GetSelectedOrigIndex())
        return false;
    m_selected_orig_index = stored_index;
    Emit(&IFileListCallback::OnFileListSelectedOrigIndexChanged, *static_cast<IFileList*>(this),
         stored_index);
    UpdateSelectedFile();
    return true;
}

void DirectoryListPresenter::OnFileListSelectedOrigIndexChanged(IFileList& list, int selected_orig_file_index)
{
    ListLock lock(*this);
    if (m_is_selection_guard)
        return;
    m_is_selection_guard = true;
    int files_before = 0;
    bool is_reached = false;
    ForEachOrigDirectory(
        [&list, selected_orig_file_index, &files_before, &is_reached](DirectoryPresenter& directory)
        {
            FileListPresenter& dir_file_list = directory.GetFileList();
            if (static_cast<IFileList*>(&dir_file_list) == &list)
            {
                ZOV_CHECK(selected_orig_file_index == dir_file_list.GetSelectedOrigIndex());
                files_before += selected_orig_file_index;
                is_reached = true;
                return true;
            }
            if (!is_reached)
                files_before += dir_file_list.origCount();
            dir_file_list.SetSelectedOrigIndex(-1);
            return true;
        });
    int result = selected_orig_file_index < 0 ? -1 : files_before;
    // A list that is no longer one of the folders names nothing here.
    if (!is_reached)
        result = ComputeSelectedOrigIndex();
    if (result != GetSelectedOrigIndex())
    {
        m_selected_orig_index = result;
        Emit(&IFileListCallback::OnFileListSelectedOrigIndexChanged, *static_cast<IFileList*>(this), result);
        UpdateSelectedFile();
    }
    m_is_selection_guard = false;
}

std::shared_ptr<FilePresenter> DirectoryListPresenter::GetSelectedFilePresenter()
{
    std::shared_ptr<FilePresenter> sp_selected;
    ForEachOrigDirectory(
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

std::shared_ptr<IFileInfo> DirectoryListPresenter::GetSelectedFile()
{
    return GetSelectedFilePresenter();
}

FilePresenter* DirectoryListPresenter::selectedFile()
{
    return GetSelectedFilePresenter().get();
}

int DirectoryListPresenter::selectedDirectoryIndex()
{
    int result = -1;
    int row = 0;
    ForEachDirectory(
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

DirectoryPresenter* DirectoryListPresenter::selectedDirectory()
{
    DirectoryPresenter* p_selected = nullptr;
    ForEachOrigDirectory(
        [&p_selected](DirectoryPresenter& directory)
        {
            if (directory.GetFileList().GetSelectedOrigIndex() < 0)
                return true;
            p_selected = &directory;
            return false;
        });
    return p_selected;
}

void DirectoryListPresenter::UpdateSelectedFile()
{
    ListLock lock(*this);
    std::shared_ptr<BaseListModel> sp_previous = m_sp_selected_file_metadata;
    const std::shared_ptr<FilePresenter> sp_file = GetSelectedFilePresenter();
    m_sp_selected_file_metadata = sp_file ? sp_file->GetMetadata() : nullptr;
    m_is_selected_file_in_progress = ComputeSelectedFileInProgress();
    Notify(Notification::SelectedFile, 0, std::move(sp_previous));
}

bool DirectoryListPresenter::ComputeSelectedFileInProgress()
{
    bool is_in_progress = false;
    ForEachOrigDirectory(
        [&is_in_progress](DirectoryPresenter& directory)
        {
            is_in_progress = directory.GetFileList().IsSelectedFileInProgress();
            return !is_in_progress;
        });
    return is_in_progress;
}

bool DirectoryListPresenter::IsSelectedFileInProgress()
{
    // The location thread reads the answer the GUI thread keeps; the file lists are the GUI thread's.
    if (QThread::currentThread() != thread())
        return m_is_selected_file_in_progress;
    m_is_selected_file_in_progress = ComputeSelectedFileInProgress();
    return m_is_selected_file_in_progress;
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
    m_is_selected_file_in_progress = ComputeSelectedFileInProgress();
    if (in_progress == m_is_file_open_in_progress)
        return;
    m_is_file_open_in_progress = in_progress;
    Notify(Notification::IsFileOpenInProgress, in_progress ? 1 : 0);
}

int DirectoryListPresenter::getVerticallyShiftedFileIndex(int file_index, int vertical_index_shift,
                                                          int grid_columns_count)
{
    ListLock lock(*this);
    const int files_count = filesCount();
    if (!ZOV_CHECK(file_index >= 0))
        return 0;
    if (!ZOV_CHECK(file_index < files_count))
        return files_count - 1;
    if (!ZOV_CHECK(grid_columns_count > 0))
        return file_index;
    if (vertical_index_shift == 0)
        return file_index;

    const auto columns = static_cast<size_t>(grid_columns_count);
    std::vector<std::vector<int>> file_grid_model;
    FileCoordinates file_coordinates;
    int base = 0;
    ForEachDirectory(
        [&](DirectoryPresenter& directory)
        {
            const int files = directory.GetFileList().count();
            const auto rows = static_cast<size_t>(
                std::ceil(static_cast<float>(files) / static_cast<float>(grid_columns_count)));
            if (base <= file_index && file_index < base + files)
            {
                const auto offset = static_cast<size_t>(file_index - base);
                file_coordinates.column = offset % columns;
                file_coordinates.row = file_grid_model.size() + offset / columns;
            }
            for (size_t i = 0; i < rows; ++i)
            {
                std::vector<int> row;
                const size_t in_row = std::min(static_cast<size_t>(files) - i * columns, columns);
                for (size_t j = 0; j < in_row; ++j)
                    row.push_back(base + static_cast<int>(i * columns + j));
                file_grid_model.push_back(std::move(row));
            }
            base += files;
            return true;
        });

    if (!ZOV_CHECK(file_coordinates.column < static_cast<size_t>(grid_columns_count)))
        return file_index;
    if (!ZOV_CHECK(file_coordinates.row < file_grid_model.size()))
        return file_index;
    // Wide enough that no shift overflows.
    int64_t target_row = static_cast<int64_t>(file_coordinates.row) + vertical_index_shift;
    target_row = std::min<int64_t>(target_row, static_cast<int64_t>(file_grid_model.size()) - 1);
    target_row = std::max<int64_t>(target_row, 0);
    const std::vector<int>& row = file_grid_model[static_cast<size_t>(target_row)];
    return file_coordinates.column < row.size() ? row[file_coordinates.column] : row.back();
}
} // namespace ZOV
