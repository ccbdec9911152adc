#pragma once

// One capture of one folder: a row of the folder's FileListPresenter, the tile QML shows, and the IFileInfo
// the host's file opener receives. It wraps the storage's file object, keeps a copy of its metadata, serves
// its thumbnail through the "ICN" image provider, builds its metadata rows on request, and carries out the
// user's actions: select, open (a remote capture is first copied into the local folder, "Copying", then
// opened by the host, "Opening"), delete, rename, pin and mark for deletion.
//
// Beside it, each in its own header: FileMetadataRecord (one metadata row), FileListener and ProgressListener
// (the adapters through which storage files and requests call in) and OpenFileProgressPresenter (the progress
// of one request).
//
// Everything runs on the GUI thread. What the presenter uses of its neighbours:
//   FileListPresenter: the IFileList operations, GetDirectory(), SelectFile(FilePresenter*),
//                      RemoveFile(FilePresenter*), RefreshSelection();
//   DirectoryPresenter: path() (the canonical path), IsRemote(), GetRemoteName(), GetOwner();
//   DirectoryListPresenter: Refresh(), SetFileOpenInProgress(bool).

#include "Utils/CaptureFileManager/src/FileStats.h"
#include "Utils/CaptureFileManager/src/StorageInterfaces.h"
#include "Utils/QT/BasePresenters/BaseListModel.h"
#include "Utils/QT/Oriscope/FileListener.h"
#include "Utils/QT/Oriscope/FileMetadataRecord.h"
#include "Utils/QT/Oriscope/IFileInfo.h"
#include "Utils/QT/Oriscope/OpenFileProgressPresenter.h"
#include "Utils/QT/Oriscope/ProgressListener.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace ZOV
{
class FileListPresenter;
struct ImageData;

class FilePresenter : public BaseListItem, public IFileInfo, public FileListener, public ProgressListener
{
    Q_OBJECT
    Q_PROPERTY(ZOV::FileListPresenter* fileList READ fileList CONSTANT)
    Q_PROPERTY(QString fileName READ fileName NOTIFY fileStatsChanged)
    Q_PROPERTY(FileFormat format READ format NOTIFY formatChanged)
    Q_PROPERTY(QUrl imageSource READ imageSource NOTIFY fileStatsChanged)
    Q_PROPERTY(QString formattedApiName READ formattedApiName NOTIFY fileStatsChanged)
    Q_PROPERTY(bool isInitialized READ isInitialized NOTIFY fileStatsChanged)
    Q_PROPERTY(bool isCompatible READ isCompatible NOTIFY incompatibilityChanged)
    Q_PROPERTY(QString incompatibility READ incompatibility NOTIFY incompatibilityChanged)
    Q_PROPERTY(bool isNew READ isNew NOTIFY isNewChanged)
    Q_PROPERTY(bool isPinned READ isPinned WRITE setIsPinned NOTIFY isPinnedChanged)
    Q_PROPERTY(bool canOpenFile READ canOpenFile NOTIFY canOpenFileChanged)
    Q_PROPERTY(ZOV::OpenFileProgressPresenter* progressPresenter READ progressPresenter NOTIFY
                   progressPresenterChanged)
    Q_PROPERTY(bool isMarkedForDelete READ isMarkedForDelete WRITE SetMarkedForDelete NOTIFY
                   isMarkedForDeleteChanged)

public:
    enum FileFormat
    {
        Unknown = 0,
        Frame = 1,
        TraceApp = 2,
        TraceSystem = 3,
        Stream = 4,
        Count = 5
    };
    Q_ENUM(FileFormat)

    // folder_path (UTF-8) is the folder of the local storage that holds the capture. Items take no parent:
    // their shared owners decide their life.
    FilePresenter(CaptureFilesStorage::IFile* p_file, const std::string& folder_path,
                  FileListPresenter* p_file_list, std::nullptr_t parent = nullptr);
    ~FilePresenter() override;

    static FileFormat FormatFromKind(uint32_t kind);

    // The storage's file; null once it reported its removal.
    CaptureFilesStorage::IFile* GetFile() const { return m_p_file; }
    // The creation time of the storage entry (kept after removal).
    int64_t GetCreationTime() const;
    // Folder with "/" separators, "/", file name.
    QString GetFilePath() const;
    // Canonical folder path, for a remote folder "/" and the remote name, then "/" and the file name.
    QString GetPinnedKey() const;
    // The metadata's texts, "N/A" when empty.
    QString GetApiText() const;
    QString GetDeviceText() const;
    // The GPU text split at "/", empty parts kept.
    QStringList GetGpuNames() const;
    void LoadStats();
    // Asks the host's CheckFile again.
    void UpdateCanOpenFile();
    // The metadata rows; the presenter keeps no strong reference to the model.
    std::shared_ptr<BaseListModel> GetMetadata();
    void SetPinned(bool pinned, bool refresh_list);
    void SetMarkedForDelete(bool marked);
    // The id the thumbnail is stored under in the icon provider; empty without one.
    const QString& GetImageId() const { return m_image_id; }
    // The provider let go of the thumbnail and a view asked for it: built again from the compact copy of a
    // remote capture, or by reading the local capture's metadata again (once until it arrives).
    void RebuildThumbnail();
    // Whether a copy or an open of this capture is under way.
    bool IsRequestRunning() const { return m_p_copy_request != nullptr || m_p_open_request != nullptr; }

    // IFileInfo
    bool IsInitialized() const override { return m_is_stats_loaded; }
    QString GetResolution() const override;
    const CaptureFilesStorage::FileStats& GetStats() const override { return m_stats; }
    uint32_t GetKind() const override;

    // QML properties
    FileListPresenter* fileList() const { return m_p_file_list; }
    QString fileName() const;
    FileFormat format() const { return m_format; }
    QUrl imageSource() const { return m_image_source; }
    QString formattedApiName() const;
    bool isInitialized() const { return m_is_stats_loaded; }
    bool isCompatible() const { return m_incompatibility.isEmpty(); }
    QString incompatibility() const { return m_incompatibility; }
    bool isNew() const { return m_is_new; }
    bool isPinned() const { return m_is_pinned; }
    void setIsPinned(bool pinned) { SetPinned(pinned, true); }
    bool canOpenFile() const { return true; }
    OpenFileProgressPresenter* progressPresenter() const { return m_sp_progress_presenter.get(); }
    bool isMarkedForDelete() const { return m_is_marked_for_delete; }

    Q_INVOKABLE void selectFile();
    // Refused while a copy or an open of this capture runs.
    Q_INVOKABLE void openFile();
    Q_INVOKABLE void deleteFile();

    // CaptureFilesStorage::IFileListener
    void OnStatsLoaded(const CaptureFilesStorage::FileStats& stats) override;
    void OnError(uint32_t code) override;
    void OnRenamed() override;
    void OnChanged() override;
    void OnRemoved() override;

    // CaptureFilesStorage::IProgressListener
    void OnCaptureFileProgress(float progress) override;
    void OnCaptureFileProgressCanceled() override;
    void OnCaptureFileProgressError(uint32_t code) override;
    void OnCaptureFileProgressCompleted() override;

public slots:
    // The typed name from the name row; refuses empty names, ".", and names with "/", "\" or "..".
    void RenameFile(QString new_name);

signals:
    void fileStatsChanged();
    void fileNameChanged(QString file_name);
    void formatChanged(ZOV::FilePresenter::FileFormat format);
    void imageSourceChanged(QUrl image_source);
    void apiNameChanged(QString api_name);
    void resolutionChanged(QString resolution);
    void deviceNameChanged(QString device_name);
    void gpuChanged(QString gpu);
    void isNewChanged(bool is_new);
    void isPinnedChanged(bool is_pinned);
    void incompatibilityChanged(QString incompatibility);
    void canOpenFileChanged(bool can_open_file);
    void fileProgressCanceled();
    void progressPresenterChanged(ZOV::OpenFileProgressPresenter* progress_presenter);
    void isMarkedForDeleteChanged(bool is_marked_for_delete);

protected:
    void OnFileDisconnected(FileSource* p_source) override;
    void OnRequestDisconnected(RequestSource* p_source) override;

private:
    BaseListModel::Items BuildMetadataRecords();
    void UpdateMetadata();
    void UpdateThumbnail();
    void StoreThumbnail(const ImageData& image);
    void ReleaseThumbnailPixels();
    bool IsRemote() const;
    void UpdateFormat();
    void UpdateFormattedApiName();
    void OpenWithFileOpener();
    // Ends the request that reported: it is no longer followed.
    void EndRequest(CaptureFilesStorage::IProgress* p_request);
    void ForgetRequest(RequestSource* p_source);
    void ForgetFile();
    void MovePin();

    CaptureFilesStorage::IFile* m_p_file;
    CaptureFilesStorage::FileStats m_stats;
    std::weak_ptr<BaseListModel> m_wp_metadata;
    QString m_folder_path;
    std::shared_ptr<OpenFileProgressPresenter> m_sp_progress_presenter;
    CaptureFilesStorage::IProgress* m_p_copy_request = nullptr;
    CaptureFilesStorage::IProgress* m_p_open_request = nullptr;
    // The source parts of the file and the requests, for the moment they are gone.
    FileSource* m_p_file_source = nullptr;
    RequestSource* m_p_copy_source = nullptr;
    RequestSource* m_p_open_source = nullptr;
    FileListPresenter* const m_p_file_list;
    QUrl m_image_source;
    // Every stored picture gets a URL of its own, so that views load it even when the id is the same.
    uint32_t m_thumbnail_generation = 0;
    QString m_image_id;
    // A remote capture's thumbnail pixels, compressed: reading them again would cross the wire.
    QByteArray m_compact_thumbnail;
    bool m_is_thumbnail_reloading = false;
    bool m_is_new = false;
    bool m_is_pinned = false;
    bool m_is_stats_loaded = false;
    bool m_is_marked_for_delete = false;
    QString m_incompatibility;
    FileFormat m_format = Unknown;
    QString m_formatted_api_name;
    // The storage entry as last seen, for the calls that come after the file is gone.
    mutable QString m_file_name;
    mutable uint32_t m_kind = 0;
    mutable int64_t m_creation_time = 0;
    // The pinned key under the name the capture had at its last rename (or construction).
    QString m_pinned_key;
};
} // namespace ZOV
