/*
 * Default storage behind every IFileList: setters write a member, and the two that return bool
 * stop on an unchanged value, otherwise store first and then notify, so a receiver that queries
 * the list reads the new value.
 */
#include "Utils/QT/Oriscope/FileListBase.h"

#include "Utils/Logging/Log.h"

namespace ZOV
{
FileListBase::~FileListBase() = default;

bool FileListBase::IsValidSortType(int sort_type)
{
    // Count itself is refused: it is one past the last sort type.
    return sort_type >= 0 && sort_type < static_cast<int>(SortType::Count);
}

void FileListBase::Initialize(const std::shared_ptr<IFileOpener>& file_opener,
                              IconImageProvider* p_icon_provider, IFileErrorHandler* p_error_handler,
                              BaseSettings* p_settings)
{
    m_sp_file_opener = file_opener;
    m_p_icon_provider = p_icon_provider;
    m_p_error_handler = p_error_handler;
    m_p_settings = p_settings;
    // The error handler may be null and does not count. The flag is written after the pointers, so
    // whoever first reads true finds them set.
    m_is_initialized = m_sp_file_opener != nullptr && m_p_icon_provider != nullptr && m_p_settings != nullptr;
}

void FileListBase::SetSortType(int sort_type)
{
    // Every comparison would log an unknown sort type otherwise.
    if (!ZOV_CHECK(IsValidSortType(sort_type)))
        return;
    m_sort_type = sort_type;
}

bool FileListBase::SetSelectedOrigIndex(int selected_orig_index)
{
    if (selected_orig_index == m_selected_orig_index)
        return false;
    m_selected_orig_index = selected_orig_index;
    Emit(&IFileListCallback::OnFileListSelectedOrigIndexChanged, *static_cast<IFileList*>(this),
         selected_orig_index);
    return true;
}

bool FileListBase::SetLoading(bool loading)
{
    if (loading == m_is_loading)
        return false;
    m_is_loading = loading;
    Emit(&IFileListCallback::OnFileListLoadingChanged, *static_cast<IFileList*>(this), loading);
    return true;
}
} // namespace ZOV
