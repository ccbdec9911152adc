#pragma once

// The programming interface of a list of captures: one folder's file list, or the directory list that
// spans every folder. Each list is an emitter of IFileListCallback calls to its subscribers.

#include "Utils/QT/Oriscope/IFileErrorHandler.h"
#include "Utils/QT/Oriscope/IFileOpener.h"
#include "Utils/Utils/Emitter.h"

#include <QString>

#include <memory>
#include <set>
#include <string>

namespace ZOV
{
class BaseSettings;
class IconImageProvider;
class IFileInfo;
class IFileList;

enum class SortType : int
{
    SortByName = 0,
    SortByDate = 1,
    Count = 2
};

class IFileListCallback
{
public:
    // The list's contents, or the metadata of one of its files, changed.
    virtual void OnFileListContentChanged() = 0;
    virtual void OnFileListLoadingChanged(IFileList& list, bool loading) = 0;
    virtual void OnFileListSelectedOrigIndexChanged(IFileList& list, int selected_orig_index) = 0;
    virtual ~IFileListCallback() = default;
};

class IFileList : public Emitter<IFileListCallback>
{
public:
    // Opener, provider and settings must all be present for the list to count as initialised; the error
    // handler may be null. The borrowed pointers must outlive the list.
    virtual void Initialize(const std::shared_ptr<IFileOpener>& file_opener,
                            IconImageProvider* p_icon_provider, IFileErrorHandler* p_error_handler,
                            BaseSettings* p_settings) = 0;
    virtual bool IsInitialized() const = 0;
    virtual bool IsLoading() const = 0;
    virtual const std::shared_ptr<IFileOpener>& GetFileOpener() const = 0;
    virtual IconImageProvider* GetIconProvider() const = 0;
    virtual IFileErrorHandler* GetErrorHandler() const = 0;
    virtual BaseSettings* GetSettings() const = 0;
    virtual std::shared_ptr<IFileInfo> GetSelectedFile() = 0;
    virtual void SetActive(bool active) = 0;
    virtual bool IsActive() const = 0;
    virtual void SetSortType(int sort_type) = 0;
    virtual int GetSortType() const = 0;
    virtual void SetApiFilter(const QString& api_filter) = 0;
    virtual QString GetApiFilter() const = 0;
    virtual void SetFilterText(const QString& filter_text) = 0;
    virtual QString GetFilterText() const = 0;
    // Position in the list's original (unfiltered, unsorted) order; -1 for none.
    virtual int GetSelectedOrigIndex() const = 0;
    // True when the index changed.
    virtual bool SetSelectedOrigIndex(int selected_orig_index) = 0;
    virtual const std::set<std::string>& GetApiNames() const = 0;
    virtual bool IsSelectedFileInProgress() = 0;
    // Every shown file asks the opener's CheckFile again.
    virtual void UpdateCanOpenFile() = 0;
    // Capture-kind mask the list's storage lists.
    virtual int GetFilesFormat() const = 0;
    virtual void SetFilesFormat(int files_format) = 0;
    // True when the flag changed.
    virtual bool SetLoading(bool loading) = 0;
};
} // namespace ZOV
