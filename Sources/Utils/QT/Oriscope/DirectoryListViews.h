#pragma once

// The viewing side of a directory list, owned by the list: the sort, API and view-mode combos, the sort type
// and filters handed to every folder, the counts, the one selection across all folders with the selected
// capture's metadata and progress, and the thumbnail-grid moves. The list keeps its IFileList state (sort
// type, filters, selected original index) and stays the object QML and the host see; its members forward
// here after their own checks.
//
// The views reach the folders only through the list's walks (ForEachDirectory, ForEachOrigDirectory), which
// hold the list's mutex, and announce through the list's notifications, so that the list's signals still go
// out once the mutex is released. Everything runs on the GUI thread except IsSelectedFileInProgress, which
// the location thread reads.

#include "Utils/QT/BasePresenters/TextComboPresenter.h"

#include <QString>

#include <atomic>
#include <cstddef>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

namespace ZOV
{
class BaseListModel;
class DirectoryListPresenter;
class DirectoryPresenter;
class FileListPresenter;
class FilePresenter;
class IFileList;

class DirectoryListViews
{
public:
    // Where a capture sits in the thumbnail grid; out of range when no folder shows it.
    struct FileCoordinates
    {
        size_t row = std::numeric_limits<size_t>::max();
        size_t column = std::numeric_limits<size_t>::max();
    };
    // Each folder's shown captures as rows of flat shown indices, one folder after another.
    struct FileGrid
    {
        std::vector<std::vector<int>> rows;
        FileCoordinates file;
    };

    // Fills the combos and connects them to the list's slots.
    explicit DirectoryListViews(DirectoryListPresenter& list);
    DirectoryListViews(const DirectoryListViews&) = delete;
    DirectoryListViews& operator=(const DirectoryListViews&) = delete;

    TextComboPresenter& SortByCombo() { return m_sort_by_combo; }
    TextComboPresenter& ApiNamesCombo() { return m_api_names_combo; }
    TextComboPresenter& ViewModeCombo() { return m_view_mode_combo; }
    BaseListModel* SelectedFileMetadata() const { return m_sp_selected_file_metadata.get(); }
    bool IsFileOpenInProgress() const { return m_is_file_open_in_progress; }

    // Every folder's selection, then the list model's own refilter and sort, then the selected file.
    void Refresh();
    // Hand the list's new sort type or filter to every folder and refresh.
    void ApplySortType(int sort_type);
    void ApplyApiFilter(const QString& api_filter);
    void ApplyFilterText(const QString& filter_text);
    // The user's view mode (a valid one) goes to the settings.
    void ApplyViewMode(int view_mode);
    // The view mode the settings hold becomes the combo's current entry.
    void ShowViewMode(int view_mode);
    void OnApiNameChosen(int api_value);
    // Rebuilds the API combo from the folders' APIs, keeping the chosen one while it is present.
    void UpdateApiNames();

    int FilesCount();
    int OrigFilesCount();
    void OnFolderFilesCountChanged();
    void OnFolderOrigFilesCountChanged();

    int GetOrigFileIndex(const FilePresenter* p_file);
    // Stores and announces the computed selected original index when the folders' counts moved it.
    void SyncSelectedOrigIndex();
    int SelectedFileIndex();
    void SetSelectedFileIndex(int index);
    bool SetSelectedOrigIndex(int selected_orig_index);
    // A folder's list selected a capture: the other folders let theirs go. check_reported is called with
    // the reporting folder's list.
    void OnFolderSelectionChanged(IFileList& list, int selected_orig_file_index,
                                  const std::function<void(const FileListPresenter&)>& check_reported);
    std::shared_ptr<FilePresenter> GetSelectedFile();
    int SelectedDirectoryIndex();
    DirectoryPresenter* SelectedDirectory();
    void UpdateSelectedFile();
    bool IsSelectedFileInProgress();
    void SetFileOpenInProgress(bool in_progress);

    FileGrid MakeFileGrid(int file_index, int grid_columns_count);
    // The index in the same column vertical_index_shift rows away (the row's last when it is shorter),
    // held within the grid.
    static int ShiftedFileIndex(const std::vector<std::vector<int>>& rows, const FileCoordinates& file,
                                int vertical_index_shift);

private:
    // The selected original index computed from the folders' selections; -1 when none holds one.
    int ComputeSelectedOrigIndex();
    // The list model's own refilter and sort, then the selected file, once every folder list is refreshed.
    void RefreshDirectories();
    bool ComputeSelectedFileInProgress();

    DirectoryListPresenter& m_list;
    std::shared_ptr<BaseListModel> m_sp_selected_file_metadata;
    TextComboPresenter m_sort_by_combo;
    TextComboPresenter m_api_names_combo;
    TextComboPresenter m_view_mode_combo;
    // While set, the folders' own selection reports and the count-driven resync are ignored.
    bool m_is_selection_guard = false;
    bool m_is_file_open_in_progress = false;
    // The location thread's answer to IsSelectedFileInProgress, kept up to date on the GUI thread.
    std::atomic<bool> m_is_selected_file_in_progress{false};
};
} // namespace ZOV
