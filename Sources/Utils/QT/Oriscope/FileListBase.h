#pragma once

// The state that every file list shares, with the default behaviour of the IFileList operations. A list
// class derives from a list model first and from FileListBase second, and supplies GetSelectedFile,
// IsSelectedFileInProgress and UpdateCanOpenFile.
//
// Everything runs on the GUI thread, except that the open-file presenter's location thread reads
// IsInitialized, IsActive and (through the implementers) the selection under its critical section; those
// flags are atomic.

#include "Utils/QT/Oriscope/IFileList.h"

#include <atomic>

namespace ZOV
{
class FileListBase : public IFileList
{
public:
    FileListBase() = default;
    ~FileListBase() override;

    // Whether the number names one of the sort types (SortByName, SortByDate).
    static bool IsValidSortType(int sort_type);

    void Initialize(const std::shared_ptr<IFileOpener>& file_opener, IconImageProvider* p_icon_provider,
                    IFileErrorHandler* p_error_handler, BaseSettings* p_settings) override;
    bool IsInitialized() const override { return m_is_initialized; }
    bool IsLoading() const override { return m_is_loading; }
    const std::shared_ptr<IFileOpener>& GetFileOpener() const override { return m_sp_file_opener; }
    IconImageProvider* GetIconProvider() const override { return m_p_icon_provider; }
    IFileErrorHandler* GetErrorHandler() const override { return m_p_error_handler; }
    BaseSettings* GetSettings() const override { return m_p_settings; }
    void SetActive(bool active) override { m_is_active = active; }
    bool IsActive() const override { return m_is_active; }
    // Refuses (with a logged check) a number that is no sort type.
    void SetSortType(int sort_type) override;
    int GetSortType() const override { return m_sort_type; }
    void SetApiFilter(const QString& api_filter) override { m_api_filter = api_filter; }
    QString GetApiFilter() const override { return m_api_filter; }
    void SetFilterText(const QString& filter_text) override { m_filter_text = filter_text; }
    QString GetFilterText() const override { return m_filter_text; }
    int GetSelectedOrigIndex() const override { return m_selected_orig_index; }
    bool SetSelectedOrigIndex(int selected_orig_index) override;
    const std::set<std::string>& GetApiNames() const override { return m_api_names; }
    int GetFilesFormat() const override { return m_files_format; }
    void SetFilesFormat(int files_format) override { m_files_format = files_format; }
    bool SetLoading(bool loading) override;

protected:
    std::shared_ptr<IFileOpener> m_sp_file_opener;
    IconImageProvider* m_p_icon_provider = nullptr;
    IFileErrorHandler* m_p_error_handler = nullptr;
    BaseSettings* m_p_settings = nullptr;
    std::atomic<bool> m_is_initialized{false};
    std::atomic<bool> m_is_loading{false};
    std::atomic<bool> m_is_active{false};
    int m_sort_type = static_cast<int>(SortType::SortByDate);
    QString m_api_filter;
    QString m_filter_text;
    std::atomic<int> m_selected_orig_index{-1};
    std::set<std::string> m_api_names;
    int m_files_format = 0;
};
} // namespace ZOV
