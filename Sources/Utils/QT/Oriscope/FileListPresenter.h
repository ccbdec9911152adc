#pragma once

// The captures of one folder: the QML list model whose rows are the folder's file presenters, filtered by
// text, API and the host's AcceptFile and sorted with pinned captures first, and at the same time the
// folder's IFileList. The directory presenter feeds it new captures as pending and commits them when a
// listing finishes; the directory list drives its filter, sort and selection.
//
// The selection is kept as an original index (a position in the unfiltered, unsorted list) only; shown rows
// are derived from it when asked.

#include "Utils/QT/BasePresenters/ExtendedListModel.h"
#include "Utils/QT/Oriscope/FileListBase.h"

#include <memory>
#include <vector>

namespace ZOV
{
class DirectoryPresenter;
class FilePresenter;

class FileListPresenter : public ExtendedListModel, public FileListBase
{
    Q_OBJECT
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)
    Q_PROPERTY(int selectedIndex READ selectedIndex WRITE setSelectedIndex NOTIFY selectedIndexChanged)

public:
    explicit FileListPresenter(DirectoryPresenter* p_directory, QObject* parent = nullptr);
    ~FileListPresenter() override;

    DirectoryPresenter* GetDirectory() const { return m_p_directory; }

    // A capture the storage reported; it becomes a row at the next commit.
    void AddPendingFile(const std::shared_ptr<FilePresenter>& sp_file);
    // listing_complete is false for the early commit of a capture that is to be opened: the pins are then
    // neither restored nor forgotten, since captures not reported yet would lose theirs.
    void CommitPendingFiles(bool changed, bool listing_complete = true);
    size_t GetPendingFilesCount() const { return m_pending_files.size(); }
    // Drops every capture, pending ones included, with the selection: their storage stack is replaced.
    void ClearFiles();
    // Called by a file presenter whose capture the storage removed.
    void RemoveFile(FilePresenter* p_file);
    void RestoreSettings();
    // Called by a file presenter that is selected or opened; null selects nothing.
    void SelectFile(FilePresenter* p_file);
    bool SetSelectedIndex(int row, bool notify_unchanged);
    // Refilters and sorts, then announces the selected row again.
    void RefreshSelection();

    // The shown row of an original index; -1 when it is filtered out or out of range.
    int GetCurrentIndex(int orig_index) const;
    // The capture at an original index, or at a shown row; empty when there is none.
    std::shared_ptr<FilePresenter> GetOrigFile(int orig_index) const;
    std::shared_ptr<FilePresenter> GetFile(int row) const;
    // The original index of a capture, found by identity; -1 when it is not in the list.
    int FindOrigIndex(const FilePresenter* p_file) const;

    // ExtendedListModel
    bool IsItemInList(const std::shared_ptr<BaseListItem>& sp_item) override;
    bool IsLeftItemLessRight(const std::shared_ptr<BaseListItem>& sp_left,
                             const std::shared_ptr<BaseListItem>& sp_right) override;
    void PrintItem(const std::shared_ptr<BaseListItem>& sp_item) override;

    // IFileList
    void Initialize(const std::shared_ptr<IFileOpener>& file_opener, IconImageProvider* p_icon_provider,
                    IFileErrorHandler* p_error_handler, BaseSettings* p_settings) override;
    std::shared_ptr<IFileInfo> GetSelectedFile() override;
    void SetSortType(int sort_type) override;
    void SetApiFilter(const QString& api_filter) override;
    void SetFilterText(const QString& filter_text) override;
    bool SetSelectedOrigIndex(int selected_orig_index) override;
    bool IsSelectedFileInProgress() override;
    void UpdateCanOpenFile() override;
    bool SetLoading(bool loading) override;

    // The icon provider let go of a thumbnail that a view now asks for.
    void OnImageWanted(const QString& id);

    // QML properties
    bool isLoading() const { return IsLoading(); }
    int selectedIndex() const { return GetCurrentIndex(GetSelectedOrigIndex()); }
    void setSelectedIndex(int row) { SetSelectedIndex(row, false); }

signals:
    void isLoadingChanged(bool is_loading);
    void selectedIndexChanged(int index);
    void selectedOrigIndexChanged(int orig_index);

private slots:
    // The file is bound into the connection: QObject::sender walks every connection to this list, one per
    // capture, which made each metadata arrival cost as much as the folder's size.
    void OnFileStatsChanged(ZOV::FilePresenter* file);

private:
    bool PassesFilterText(const FilePresenter& file) const;

    DirectoryPresenter* const m_p_directory;
    std::vector<std::shared_ptr<FilePresenter>> m_pending_files;
    // The original count before the first commit of a listing that is still being shown in parts; -1
    // when no listing is.
    int m_listing_committed_from = -1;
    bool m_is_settings_restored = false;
    QMetaObject::Connection m_image_wanted_connection;
};
} // namespace ZOV
