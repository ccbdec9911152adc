/*
 * Presents one stored capture to QML and the host. The storage file reports to it through
 * FileListener, and each loaded set of stats is turned into texts, a thumbnail in the icon
 * provider and metadata rows. Opening a capture in a remote folder first fetches it and then hands
 * it to the file opener, while a local one goes to the opener directly; ProgressListener follows
 * the running request, and its completion starts the next step. File and request pointers are not
 * owned and are cleared when their source disconnects, after which the last known name, kind and
 * creation time still answer.
 */
#include "Utils/QT/Oriscope/FilePresenter.h"

#include "Utils/CaptureFileManager/src/CaptureKind.h"
#include "Utils/CaptureFileManager/src/StorageError.h"
#include "Utils/Logging/Log.h"
#include "Utils/QT/BasePresenters/BaseSettings.h"
#include "Utils/QT/IconUtils/IconImageProvider.h"
#include "Utils/QT/Oriscope/ApiInfo.h"
#include "Utils/QT/Oriscope/DirectoryListPresenter.h"
#include "Utils/QT/Oriscope/DirectoryPresenter.h"
#include "Utils/QT/Oriscope/FileListPresenter.h"
#include "Utils/QT/Oriscope/IFileErrorHandler.h"
#include "Utils/QT/Oriscope/IFileOpener.h"

#include <QQmlEngine>

#include <array>

namespace ZOV
{
namespace
{
const QString& NotAvailable()
{
    static const QString s_text = QStringLiteral("N/A");
    return s_text;
}

QString OrNotAvailable(const std::string& text)
{
    return text.empty() ? NotAvailable() : QString::fromStdString(text);
}

// Indexes the labels below, so both must keep the same order. MetadataRowCount stays last, since
// it is the size of the array.
enum MetadataRow
{
    NameRow,
    ApiRow,
    ResolutionRow,
    DeviceRow,
    GpuRow,
    MetadataRowCount
};

const std::array<QString, MetadataRowCount>& MetadataLabels()
{
    static const std::array<QString, MetadataRowCount> s_labels = {
        QStringLiteral("Name: "), QStringLiteral("API: "), QStringLiteral("Resolution: "),
        QStringLiteral("Device: "), QStringLiteral("GPU: ")};
    return s_labels;
}

// A name that stays inside the capture's folder.
bool IsSafeFileName(const QString& name)
{
    // Two dots are refused anywhere in the name, so "a..b.cap" fails like "..". Both kinds of
    // slash are refused on every platform.
    return !name.isEmpty() && name != QLatin1String(".") && !name.contains(QLatin1Char('/')) &&
           !name.contains(QLatin1Char('\\')) && !name.contains(QLatin1String(".."));
}
} // namespace

// The side classes' functions that log a check stay in this file: their records name it.
void FileMetadataRecord::requestValueChange(QString new_value)
{
    if (!ZOV_CHECK(!m_is_read_only))
        return;
    // The record's value is constant and stays as it is. The new name shows when
    // FilePresenter::OnRenamed rebuilds the rows.
    if (new_value != m_value)
        emit valueChangeRequested(new_value);
}

void OpenFileProgressPresenter::StartProgress(CaptureFilesStorage::IProgress* p_request, const QString& title)
{
    if (!ZOV_CHECK(p_request))
        return;
    m_p_request = p_request;
    // The source part is taken while the request is alive. A disconnect notice brings only a
    // source pointer, and comparing it with this one does not touch the request.
    m_p_request_source = p_request;
    ConnectTo(p_request);
    emit isMeasurableChanged(p_request->IsMeasurable());
    SetProgressName(title);
    SetProgressActive(true);
}

FilePresenter::FilePresenter(CaptureFilesStorage::IFile* p_file, const std::string& folder_path,
                             FileListPresenter* p_file_list, std::nullptr_t)
    : BaseListItem(nullptr), m_p_file(p_file), m_folder_path(QString::fromStdString(folder_path)),
      m_sp_progress_presenter(std::make_shared<OpenFileProgressPresenter>()), m_p_file_list(p_file_list)
{
    // The shared pointer owns the object. Without this mark the QML engine could take over a
    // parentless object returned to it and delete it as well.
    QQmlEngine::setObjectOwnership(m_sp_progress_presenter.get(), QQmlEngine::CppOwnership);
    // A capture made before the list was initialized belongs to its first filling; one made later
    // counts as new.
    m_is_new = m_p_file_list != nullptr && m_p_file_list->IsInitialized();
    if (m_p_file != nullptr)
    {
        m_file_name = QString::fromUtf8(m_p_file->GetName());
        m_p_file_source = m_p_file;
        // Connected before LoadStats below, so that the answer finds its listener.
        m_p_file->Connect(static_cast<FileListener*>(this));
    }
    UpdateFormat();
    UpdateFormattedApiName();
    LoadStats();
    // Built once: a listing makes a presenter per capture, and the key walks the folder's state.
    m_pinned_key = GetPinnedKey();
    // Written straight to the member: SetPinned would store the same pin again and emit a change.
    // If the settings are not known yet, the list's RestoreSettings applies the pin later.
    if (m_p_file_list != nullptr && m_p_file_list->GetSettings() != nullptr)
        m_is_pinned = m_p_file_list->GetSettings()->pinnedFiles().contains(m_pinned_key);
    DirectoryPresenter* p_directory = m_p_file_list != nullptr ? m_p_file_list->GetDirectory() : nullptr;
    DirectoryListPresenter* p_owner = p_directory != nullptr ? p_directory->GetOwner() : nullptr;
    if (p_owner != nullptr)
        connect(m_sp_progress_presenter.get(), &BaseProgressPresenter::isProgressActiveChanged, p_owner,
                &DirectoryListPresenter::SetFileOpenInProgress);
}

FilePresenter::~FilePresenter() = default;

FilePresenter::FileFormat FilePresenter::FormatFromKind(uint32_t kind)
{
    using namespace CaptureFilesStorage::CaptureKind;
    // Only the parser bits choose the format. The SystemTrace flag is tested on the unmasked kind
    // and merely splits traces into system and app ones.
    switch (kind & ParserBits)
    {
    case DxFrame:
    case GlesFrame:
    case Dx12Frame:
    case LegacyDxFrame:
        return Frame;
    case Trace:
        return (kind & SystemTrace) != 0 ? TraceSystem : TraceApp;
    // Spelled out in full because plain Stream means this class's own format here, as in the
    // return below.
    case CaptureFilesStorage::CaptureKind::Stream:
        return Stream;
    default:
        return Unknown;
    }
}

uint32_t FilePresenter::GetKind() const
{
    // Reads through to the file while there is one and remembers the answer; after that the
    // remembered value is returned. GetCreationTime and fileName work the same way.
    if (m_p_file != nullptr)
        m_kind = m_p_file->GetKind();
    return m_kind;
}

int64_t FilePresenter::GetCreationTime() const
{
    if (m_p_file != nullptr)
        m_creation_time = m_p_file->GetCreationTime();
    return m_creation_time;
}

QString FilePresenter::fileName() const
{
    if (m_p_file != nullptr)
        m_file_name = QString::fromUtf8(m_p_file->GetName());
    return m_file_name;
}

QString FilePresenter::GetFilePath() const
{
    // The folder "D:\caps" and the name "a.cap" give "D:/caps/a.cap"; a folder that already ends
    // in a slash does not get a second one.
    QString path = m_folder_path;
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    return path + fileName();
}

// Built from the current name on every call, so after a rename it differs from m_pinned_key, which
// still holds the old key until MovePin runs. Without a directory the key is a slash and the name.
QString FilePresenter::GetPinnedKey() const
{
    QString key;
    const DirectoryPresenter* p_directory =
        m_p_file_list != nullptr ? m_p_file_list->GetDirectory() : nullptr;
    if (p_directory != nullptr)
    {
        key = p_directory->path();
        if (p_directory->IsRemote())
            key += QLatin1Char('/') + p_directory->GetRemoteName();
    }
    return key + QLatin1Char('/') + fileName();
}

QString FilePresenter::GetApiText() const
{
    return OrNotAvailable(m_stats.api);
}

QString FilePresenter::GetDeviceText() const
{
    return OrNotAvailable(m_stats.device);
}

QStringList FilePresenter::GetGpuNames() const
{
    // "A/B" gives two names. An empty text gives one empty name, not an empty list.
    return QString::fromStdString(m_stats.gpu).split(QLatin1Char('/'), Qt::KeepEmptyParts, Qt::CaseSensitive);
}

QString FilePresenter::GetResolution() const
{
    if (m_stats.width == 0 || m_stats.height == 0)
        return NotAvailable();
    return QStringLiteral("%1x%2").arg(m_stats.width).arg(m_stats.height);
}

QString FilePresenter::formattedApiName() const
{
    return m_formatted_api_name;
}

// Kept rather than parsed on every read: filters and the API-name set ask for it once per capture and pass.
void FilePresenter::UpdateFormattedApiName()
{
    // Derived from m_stats.api, so it must run again whenever the stats are replaced;
    // formattedApiName returns the stored text as it is.
    const ApiInfo api_info = ParseApiInfo(GetApiText().toStdString());
    m_formatted_api_name =
        QString::fromStdString(FormatApiName(api_info, api_info.kind == ApiInfo::DirectX, false));
}

void FilePresenter::LoadStats()
{
    // Only asks. The answer arrives as OnStatsLoaded or OnError.
    if (m_p_file != nullptr)
        m_p_file->LoadStats();
}

void FilePresenter::UpdateCanOpenFile()
{
    // Empty means no objection, which is also the result when the host has given no opener.
    QString incompatibility;
    const std::shared_ptr<IFileOpener> sp_opener =
        m_p_file_list != nullptr ? m_p_file_list->GetFileOpener() : std::shared_ptr<IFileOpener>();
    if (sp_opener != nullptr)
        incompatibility = sp_opener->CheckFile(this);
    if (incompatibility == m_incompatibility)
        return;
    m_incompatibility = incompatibility;
    emit incompatibilityChanged(m_incompatibility);
}

BaseListModel::Items FilePresenter::BuildMetadataRecords()
{
    const auto& labels = MetadataLabels();
    // Trace formats have no resolution and GPU rows, so they show three rows and the others five.
    // An unknown format keeps all five.
    const bool has_picture = m_format == Unknown || m_format == Frame || m_format == Stream;
    BaseListModel::Items records;
    // The only row made with read_only false. An edit comes back as a signal and starts a rename.
    auto sp_name = std::make_shared<FileMetadataRecord>(labels[NameRow], fileName(), false);
    connect(sp_name.get(), &FileMetadataRecord::valueChangeRequested, this, &FilePresenter::RenameFile);
    records.push_back(sp_name);
    records.push_back(std::make_shared<FileMetadataRecord>(labels[ApiRow], GetApiText()));
    if (has_picture)
        records.push_back(std::make_shared<FileMetadataRecord>(labels[ResolutionRow], GetResolution()));
    records.push_back(std::make_shared<FileMetadataRecord>(labels[DeviceRow], GetDeviceText()));
    if (has_picture)
    {
        const QString gpu = GetGpuNames().value(0);
        records.push_back(
            std::make_shared<FileMetadataRecord>(labels[GpuRow], gpu.isEmpty() ? NotAvailable() : gpu));
    }
    return records;
}

std::shared_ptr<BaseListModel> FilePresenter::GetMetadata()
{
    // Held weakly: callers share one model as long as somebody keeps it, and after that the next
    // call builds a new one from the current values.
    if (std::shared_ptr<BaseListModel> sp_model = m_wp_metadata.lock())
        return sp_model;
    auto sp_model = std::make_shared<BaseListModel>(nullptr, true);
    QQmlEngine::setObjectOwnership(sp_model.get(), QQmlEngine::CppOwnership);
    sp_model->InitRoles(FileMetadataRecord::staticMetaObject);
    sp_model->SetItems(BuildMetadataRecords());
    m_wp_metadata = sp_model;
    return sp_model;
}

void FilePresenter::UpdateMetadata()
{
    // Refills the model that views already hold. When there is none, GetMetadata will build the
    // rows from the current state.
    if (std::shared_ptr<BaseListModel> sp_model = m_wp_metadata.lock())
        sp_model->SetItems(BuildMetadataRecords());
}

// The thumbnail is keyed by the pinned key, unique per capture across folders and targets, and the URL
// carries it percent-encoded so that "#", "?" and "%" in names survive. The engine hands a provider the
// URL's path in its pretty-decoded form, so the image is stored under exactly that text. A picture after
// the first adds its generation as the URL's query (part of the id): a view bound to imageSource loads it,
// and Qt's image cache cannot serve the old pixels under the new URL.
void FilePresenter::UpdateThumbnail()
{
    ImageData image;
    image.width = m_stats.thumbnailWidth;
    image.height = m_stats.thumbnailHeight;
    // Begin and end point into this owner's buffer, so the owner has to travel with them to keep
    // the pixels valid.
    image.pixels.owner = m_stats.thumbnail;
    image.pixels.begin = m_stats.thumbnailBegin;
    image.pixels.end = m_stats.thumbnailEnd;
    StoreThumbnail(image);
}

void FilePresenter::StoreThumbnail(const ImageData& image)
{
    IconImageProvider* p_provider = m_p_file_list != nullptr ? m_p_file_list->GetIconProvider() : nullptr;
    // Removed under the stored id, since the id built below can differ after a rename or a new
    // picture.
    if (p_provider != nullptr && !m_image_id.isEmpty())
        p_provider->RemoveImage(m_image_id);
    m_image_id.clear();
    m_image_source = QUrl();
    // An image without pixels thus only removes the old one, which is how OnRemoved uses this
    // function.
    if (p_provider == nullptr || !image.pixels)
        return;
    ++m_thumbnail_generation;
    QString location =
        QStringLiteral("image://ICN/") +
        QString::fromLatin1(QUrl::toPercentEncoding(GetPinnedKey() + QStringLiteral("_thumb")));
    if (m_thumbnail_generation > 1)
        location += QLatin1Char('?') + QString::number(m_thumbnail_generation);
    const QUrl url(location);
    // Without scheme and authority the URL starts with a slash, and mid(1) drops it. For a second
    // picture the remaining id ends in "_thumb?2".
    const QString id = url.toString(QUrl::RemoveScheme | QUrl::RemoveAuthority).mid(1);
    // An empty answer means that the provider did not take the image; source and id then stay
    // empty together.
    if (p_provider->SetImage(id, image).isEmpty())
        return;
    m_image_source = url;
    m_image_id = id;
}

// Once the provider holds the pixels (and the host heard of them), the stats keep only the thumbnail's
// size: the provider's budget decides which pixels stay in memory.
void FilePresenter::ReleaseThumbnailPixels()
{
    // Only captures of a remote folder keep a packed copy, so RebuildThumbnail can restore them
    // without asking the storage. Others are read again through LoadStats.
    if (m_stats.thumbnailBegin != nullptr && m_stats.thumbnailBegin < m_stats.thumbnailEnd && IsRemote())
    {
        const auto size = static_cast<int>(m_stats.thumbnailEnd - m_stats.thumbnailBegin);
        // Level 1 favours speed over size.
        m_compact_thumbnail = qCompress(m_stats.thumbnailBegin, size, 1);
    }
    // The two pointers must go with the owner, or they would point into a freed buffer.
    m_stats.thumbnail.reset();
    m_stats.thumbnailBegin = nullptr;
    m_stats.thumbnailEnd = nullptr;
}

// Brings back a thumbnail the provider no longer holds: from the packed copy at once if there is
// one, otherwise by loading the stats again, with the picture following in OnStatsLoaded.
void FilePresenter::RebuildThumbnail()
{
    if (!m_compact_thumbnail.isEmpty())
    {
        auto sp_pixels = std::make_shared<QByteArray>(qUncompress(m_compact_thumbnail));
        ImageData image;
        image.width = m_stats.thumbnailWidth;
        image.height = m_stats.thumbnailHeight;
        image.pixels.begin = reinterpret_cast<const unsigned char*>(sp_pixels->constData());
        image.pixels.end = image.pixels.begin + sp_pixels->size();
        // Moved last, because begin and end are computed from the array first. The shared pointer
        // keeps the unpacked bytes in place.
        image.pixels.owner = std::move(sp_pixels);
        StoreThumbnail(image);
        emit fileStatsChanged();
        return;
    }
    if (m_p_file == nullptr || m_is_thumbnail_reloading)
        return;
    // Further requests are ignored until OnStatsLoaded or OnError clears the flag, so several
    // views asking for one picture cause one load.
    m_is_thumbnail_reloading = true;
    LoadStats();
}

bool FilePresenter::IsRemote() const
{
    const DirectoryPresenter* p_directory =
        m_p_file_list != nullptr ? m_p_file_list->GetDirectory() : nullptr;
    return p_directory != nullptr && p_directory->IsRemote();
}

void FilePresenter::UpdateFormat()
{
    const FileFormat format = FormatFromKind(GetKind());
    if (format == m_format)
        return;
    m_format = format;
    emit formatChanged(m_format);
}

void FilePresenter::SetPinned(bool pinned, bool refresh_list)
{
    if (pinned == m_is_pinned)
        return;
    // Set before the refresh, since the list's sort reads isPinned.
    m_is_pinned = pinned;
    BaseSettings* p_settings = m_p_file_list != nullptr ? m_p_file_list->GetSettings() : nullptr;
    if (p_settings != nullptr)
        p_settings->updatePinnedFile(GetPinnedKey(), pinned);
    if (refresh_list && m_p_file_list != nullptr)
        m_p_file_list->RefreshSelection();
    emit isPinnedChanged(m_is_pinned);
}

void FilePresenter::SetMarkedForDelete(bool marked)
{
    if (marked == m_is_marked_for_delete)
        return;
    m_is_marked_for_delete = marked;
    emit isMarkedForDeleteChanged(m_is_marked_for_delete);
}

void FilePresenter::selectFile()
{
    if (m_p_file_list != nullptr)
        m_p_file_list->SelectFile(this);
}

void FilePresenter::openFile()
{
    // The capture is selected even when no open follows, for example while a request is still
    // running.
    selectFile();
    // One road at a time: a second open would leave the running request without a follower.
    if (IsRequestRunning() || m_p_file == nullptr)
        return;
    const DirectoryPresenter* p_directory =
        m_p_file_list != nullptr ? m_p_file_list->GetDirectory() : nullptr;
    if (p_directory == nullptr || !p_directory->IsRemote())
    {
        OpenWithFileOpener();
        return;
    }
    CaptureFilesStorage::IProgress* p_copy_request = m_p_file->Fetch();
    if (p_copy_request == nullptr)
        return;
    // Remembered so that OnCaptureFileProgressCompleted can tell a finished copy, which still has
    // to be opened, from a finished open.
    m_p_copy_request = p_copy_request;
    m_p_copy_source = p_copy_request;
    m_sp_progress_presenter->StartProgress(p_copy_request, QStringLiteral("Copying"));
    // The request has two listeners: the progress presenter shows it, and this object waits for
    // its end.
    ConnectTo(p_copy_request);
}

// The second half of a remote open and the whole of a local one. Without an opener, or when it
// returns no request, there is nothing to follow.
void FilePresenter::OpenWithFileOpener()
{
    const std::shared_ptr<IFileOpener> sp_opener =
        m_p_file_list != nullptr ? m_p_file_list->GetFileOpener() : std::shared_ptr<IFileOpener>();
    if (sp_opener == nullptr)
        return;
    CaptureFilesStorage::IProgress* p_open_request = sp_opener->OpenFile(GetFilePath(), this);
    if (p_open_request == nullptr)
        return;
    m_p_open_request = p_open_request;
    m_p_open_source = p_open_request;
    m_sp_progress_presenter->StartProgress(p_open_request, QStringLiteral("Opening"));
    ConnectTo(p_open_request);
}

void FilePresenter::deleteFile()
{
    if (!ZOV_CHECK(m_is_marked_for_delete))
        return;
    // The mark is cleared whatever becomes of the deletion, so another attempt needs a new mark.
    // The row itself goes only when the storage reports OnRemoved.
    m_is_marked_for_delete = false;
    emit isMarkedForDeleteChanged(false);
    if (m_p_file != nullptr)
        m_p_file->Delete();
}

void FilePresenter::RenameFile(QString new_name)
{
    if (m_p_file == nullptr)
        return;
    const QString file_name = fileName();
    const int dot = file_name.lastIndexOf(QLatin1Char('.'));
    // For "a.cap" the extension is ".cap": entering "b" renames to "b.cap", "b.cap" is taken as it
    // is, and ".cap" alone is ignored. A file without a dot has an empty extension, and nothing is
    // appended.
    const QString extension = dot < 0 ? QString() : file_name.mid(dot);
    if (new_name.isEmpty() || new_name == extension)
        return;
    if (!ZOV_CHECK(IsSafeFileName(new_name)))
        return;
    const QString target = new_name.contains(extension) ? new_name : new_name + extension;
    // Only a request; the pin, thumbnail and rows move in OnRenamed.
    m_p_file->Rename(target.toUtf8().constData());
}

// The order matters: the new stats are stored before the API name, the opener's check and the
// thumbnail are derived from them, and the pixels are released only after the callbacks have seen
// them.
void FilePresenter::OnStatsLoaded(const CaptureFilesStorage::FileStats& stats)
{
    m_is_stats_loaded = true;
    m_is_thumbnail_reloading = false;
    UpdateFormat();
    m_stats = stats;
    // The packed copy belongs to the previous picture. ReleaseThumbnailPixels makes a new one
    // where it is needed.
    m_compact_thumbnail.clear();
    UpdateFormattedApiName();
    UpdateCanOpenFile();
    UpdateThumbnail();
    // When Emit returns false, the function ends without touching another member.
    if (!Emit(&IFileInfoCallback::OnStatsLoaded, static_cast<const CaptureFilesStorage::FileStats&>(m_stats)))
        return;
    ReleaseThumbnailPixels();
    UpdateMetadata();
    emit fileStatsChanged();
}

void FilePresenter::OnError(uint32_t code)
{
    // Lets RebuildThumbnail ask again after a failed load.
    m_is_thumbnail_reloading = false;
    if (m_format != Unknown)
    {
        m_format = Unknown;
        emit formatChanged(m_format);
    }
    // Other errors only turn the format to Unknown and leave the incompatibility text alone.
    if (code != CaptureFilesStorage::StorageError::OutdatedFormat)
        return;
    const QString incompatibility = QStringLiteral("Outdated file format. Recapture the file.");
    if (incompatibility == m_incompatibility)
        return;
    m_incompatibility = incompatibility;
    emit incompatibilityChanged(m_incompatibility);
}

void FilePresenter::OnRenamed()
{
    // Runs while m_pinned_key still holds the old name's key; fileName() already gives the new
    // one.
    MovePin();
    // The pixels move to the new name's id; those the provider let go of are built again.
    if (!m_image_id.isEmpty())
    {
        // The list needs no null check here: an image id is set only after the list's provider
        // accepted a picture.
        IconImageProvider* p_provider = m_p_file_list->GetIconProvider();
        // GetImage runs before StoreThumbnail, which begins by removing the old id. The returned
        // image carries the pixels across.
        StoreThumbnail(p_provider != nullptr ? p_provider->GetImage(m_image_id) : ImageData());
        if (m_image_id.isEmpty())
            RebuildThumbnail();
    }
    UpdateMetadata();
    emit fileStatsChanged();
    DirectoryPresenter* p_directory = m_p_file_list != nullptr ? m_p_file_list->GetDirectory() : nullptr;
    DirectoryListPresenter* p_owner = p_directory != nullptr ? p_directory->GetOwner() : nullptr;
    if (p_owner != nullptr)
        p_owner->Refresh();
}

// A pinned capture stays pinned under its new name.
void FilePresenter::MovePin()
{
    const QString old_key = m_pinned_key;
    // Updated for unpinned captures as well, so a pin set later still moves from the right key at
    // the next rename.
    m_pinned_key = GetPinnedKey();
    BaseSettings* p_settings = m_p_file_list != nullptr ? m_p_file_list->GetSettings() : nullptr;
    if (!m_is_pinned || p_settings == nullptr || old_key == m_pinned_key)
        return;
    p_settings->updatePinnedFile(old_key, false);
    p_settings->updatePinnedFile(m_pinned_key, true);
}

void FilePresenter::OnChanged()
{
    LoadStats();
}

void FilePresenter::OnRemoved()
{
    StoreThumbnail(ImageData());
    // Reads name, kind and time one last time before the list handles the removal, which still
    // asks this presenter for its API name.
    ForgetFile();
    // Must stay last: once RemoveFile returns, the list no longer holds this presenter, and it may
    // be destroyed.
    if (m_p_file_list != nullptr)
        m_p_file_list->RemoveFile(this);
}

// The file is gone: remember its entry for later reads and never touch it again.
void FilePresenter::ForgetFile()
{
    if (m_p_file == nullptr)
        return;
    m_file_name = QString::fromUtf8(m_p_file->GetName());
    m_kind = m_p_file->GetKind();
    m_creation_time = m_p_file->GetCreationTime();
    CaptureFilesStorage::IFile* p_file = m_p_file;
    // Cleared before Disconnect, so a disconnect notice that follows matches nothing and returns
    // at once.
    m_p_file = nullptr;
    m_p_file_source = nullptr;
    p_file->Disconnect(static_cast<FileListener*>(this));
}

void FilePresenter::OnFileDisconnected(FileSource* p_source)
{
    if (p_source == nullptr || p_source != m_p_file_source)
        return;
    // Nothing is read from the file here, unlike in ForgetFile, because it may already be under
    // destruction. The values from the last reads remain.
    m_p_file = nullptr;
    m_p_file_source = nullptr;
}

void FilePresenter::OnCaptureFileProgress(float /*progress*/) {}

void FilePresenter::OnCaptureFileProgressCanceled()
{
    EndRequest(ConnectedRequest());
}

void FilePresenter::OnCaptureFileProgressError(uint32_t code)
{
    IFileErrorHandler* p_error_handler =
        m_p_file_list != nullptr ? m_p_file_list->GetErrorHandler() : nullptr;
    if (ZOV_CHECK(p_error_handler))
        p_error_handler->OnError(code);
    // The request ends with or without a handler. After a failed copy nothing is opened, since
    // only a completed one goes on.
    EndRequest(ConnectedRequest());
}

// The request that reports is the one the listener is connected to.
void FilePresenter::OnCaptureFileProgressCompleted()
{
    CaptureFilesStorage::IProgress* p_request = ConnectedRequest();
    // Decided before EndRequest, which clears m_p_copy_request.
    const bool was_copy = p_request != nullptr && p_request == m_p_copy_request;
    EndRequest(p_request);
    // Has to follow EndRequest: that call disconnects this listener, and after the opening it
    // would cut off the new request.
    if (was_copy)
        OpenWithFileOpener();
}

void FilePresenter::EndRequest(CaptureFilesStorage::IProgress* p_request)
{
    if (p_request == nullptr)
        return;
    // Forgotten first, so a notice caused by the disconnect finds no request to clear.
    ForgetRequest(p_request);
    ProgressListener::Disconnect();
}

void FilePresenter::OnRequestDisconnected(RequestSource* p_source)
{
    ForgetRequest(p_source);
}

void FilePresenter::ForgetRequest(RequestSource* p_source)
{
    // Without this check a null source would match the empty members. The rest compares addresses
    // only, so it also works for a request that is being destroyed.
    if (p_source == nullptr)
        return;
    if (p_source == m_p_open_source)
    {
        m_p_open_request = nullptr;
        m_p_open_source = nullptr;
    }
    if (p_source == m_p_copy_source)
    {
        m_p_copy_request = nullptr;
        m_p_copy_source = nullptr;
    }
}
} // namespace ZOV

#include "moc_FilePresenter.cpp"
