/*
 * Drives the capture dialog without a window and prints what it shows. Run adds the folders and
 * pumps Qt's and the storage's events until the models report each capture as settled or the time
 * is up; Print then selects the captures one after another and writes a line for each. The
 * dialog's objects are reached through property and role names, so a renamed property shows up at
 * run time, not when compiling. Print relies on the list that Run has filled, so Run comes first.
 */
#include "CaptureLister.h"

#include "Utils/QT/Oriscope/IFileInfo.h"
#include "Utils/QT/Oriscope/IFileList.h"
#include "Utils/QT/Oriscope/IOpenFilePresenter.h"

#include <QAbstractItemModel>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QThread>
#include <QUrl>
#include <QVariant>

#include <algorithm>

namespace OriscopeHost
{
namespace
{
// The "format" value of a capture whose metadata could not be read.
constexpr int UnknownFormat = 0;
// The update loop adds the configured folder on its first pass, a third of a second after start.
constexpr qint64 FirstLocationPassMs = 700;

// A missing property, or one that holds no QObject pointer, gives null just as a null object does,
// so callers have one case to test.
QObject* ObjectProperty(const QObject* object, const char* name)
{
    return object != nullptr ? object->property(name).value<QObject*>() : nullptr;
}

// Looks the role number up by its name; -1 stands for a name the model does not have.
int Role(const QAbstractItemModel& model, const QByteArray& name)
{
    const QHash<int, QByteArray> roles = model.roleNames();
    return roles.key(name, -1);
}

QString OrNotAvailable(const std::string& text)
{
    return text.empty() ? QStringLiteral("N/A") : QString::fromStdString(text);
}
} // namespace

// The directory list is fetched once here and kept as a plain pointer. Nothing is owned, so the
// dialog must outlive the lister.
CaptureLister::CaptureLister(QObject* presenter, ZOV::IOpenFilePresenter* host_interface)
    : m_p_presenter(presenter), m_p_directory_list(ObjectProperty(presenter, "directoryList")),
      m_p_interface(host_interface)
{
}

// Walks the folder model and the file model inside each row, and stops at the first thing still
// pending. A list without folders, or a folder without files, counts as settled.
bool CaptureLister::IsEveryCaptureSettled() const
{
    const auto* folders = qobject_cast<const QAbstractItemModel*>(m_p_directory_list);
    if (folders == nullptr || m_p_directory_list->property("isLoading").toBool())
        return false;
    const int file_list_role = Role(*folders, "fileList");
    for (int row = 0; row < folders->rowCount(); ++row)
    {
        const auto* files = qobject_cast<const QAbstractItemModel*>(
            folders->data(folders->index(row, 0), file_list_role).value<QObject*>());
        if (files == nullptr)
            return false;
        const int initialized_role = Role(*files, "isInitialized");
        const int format_role = Role(*files, "format");
        for (int file = 0; file < files->rowCount(); ++file)
        {
            const QModelIndex index = files->index(file, 0);
            // An uninitialized capture holds up the result only while its format is known.
            // Uninitialized with format 0 means its metadata could not be read, so waiting longer
            // would not help.
            if (!files->data(index, initialized_role).toBool() &&
                files->data(index, format_role).toInt() != UnknownFormat)
                return false;
        }
    }
    return true;
}

ListingFigures CaptureLister::Run(const QStringList& folders, int timeout_ms)
{
    for (const QString& folder : folders)
        QMetaObject::invokeMethod(m_p_directory_list, "addDirectory",
                                  Q_ARG(QString, QFileInfo(folder).absoluteFilePath()));
    ListingFigures figures;
    QElapsedTimer timer;
    timer.start();
    // The limit is tested between passes, so one long pass can overrun it. If the limit ends the
    // loop, complete stays false.
    while (timer.elapsed() < timeout_ms)
    {
        QElapsedTimer pass;
        pass.start();
        QCoreApplication::processEvents();
        m_p_interface->ProcessStorageEvents();
        // Without the minimum time, a run with no folders given could find an empty list in its
        // first pass, take it as settled and finish before the configured folder was added.
        figures.complete = timer.elapsed() >= FirstLocationPassMs && IsEveryCaptureSettled();
        figures.longest_pass_ms = std::max(figures.longest_pass_ms, pass.elapsed());
        if (figures.complete)
            break;
        // Gives up the processor between passes; the pass time was taken before, so this sleep is
        // not part of longest_pass_ms.
        QThread::msleep(1);
    }
    figures.metadata_ms = timer.elapsed();
    figures.captures = m_p_directory_list->property("filesCount").toInt();
    return figures;
}

void CaptureLister::Print(std::FILE* out)
{
    // The column order must match the list built for each line below.
    std::fputs("folder\tname\tkind\tformat\tapiName\tapi\tresolution\tdevice\tgpu\tthumbnail\n", out);
    ZOV::IFileList* p_file_list = m_p_interface->GetFileList();
    const int count = m_p_directory_list->property("filesCount").toInt();
    for (int index = 0; index < count; ++index)
    {
        // The selection is the dialog's own way to hand one capture to the host.
        m_p_directory_list->setProperty("selectedFileIndex", index);
        // Read after the index is set, so that these objects and the file info all belong to the
        // capture just selected.
        const QObject* p_file = ObjectProperty(m_p_directory_list, "selectedFile");
        const QObject* p_folder = ObjectProperty(m_p_directory_list, "selectedDirectory");
        const std::shared_ptr<ZOV::IFileInfo> sp_info = p_file_list->GetSelectedFile();
        // An entry lacking one of the three is left out, so fewer lines than filesCount can
        // appear.
        if (p_file == nullptr || p_folder == nullptr || !sp_info)
            continue;
        const CaptureFilesStorage::FileStats& stats = sp_info->GetStats();
        // The provider holds the pixels; the stats keep the thumbnail's size.
        const bool has_thumbnail = !p_file->property("imageSource").toUrl().isEmpty();
        const QString thumbnail =
            has_thumbnail ? QStringLiteral("%1x%2").arg(stats.thumbnailWidth).arg(stats.thumbnailHeight)
                          : QStringLiteral("-");
        const QStringList line{p_folder->property("path").toString(),
                               p_file->property("fileName").toString(),
                               QString::number(sp_info->GetKind()),
                               QString::number(p_file->property("format").toInt()),
                               p_file->property("formattedApiName").toString(),
                               OrNotAvailable(stats.api),
                               sp_info->GetResolution(),
                               OrNotAvailable(stats.device),
                               OrNotAvailable(stats.gpu),
                               thumbnail};
        std::fprintf(out, "%s\n", line.join(QLatin1Char('\t')).toUtf8().constData());
    }
    // Ends the walk with an index outside the list, so the last printed capture does not stay
    // selected.
    m_p_directory_list->setProperty("selectedFileIndex", -1);
    std::fflush(out);
}
} // namespace OriscopeHost
