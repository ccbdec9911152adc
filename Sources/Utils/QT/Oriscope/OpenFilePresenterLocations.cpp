// The file-location update loop of the open-file presenter: it follows the capture folder that the
// launcher's configuration names, and drops listed folders that vanished.

#include "Utils/Logging/Log.h"
#include "Utils/QT/Oriscope/DirectoryPresenter.h"
#include "Utils/QT/Oriscope/OpenFilePresenter.h"
#include "Vigilo/Modules/VigiloConfig/VigiloConfig.h"

#include <QFileInfo>
#include <QMetaObject>

#include <chrono>

namespace ZOV
{
namespace
{
constexpr std::chrono::milliseconds LocationUpdatePeriod{330};

bool IsReadableDirectory(const QString& path)
{
    const QFileInfo info(path);
    return info.exists() && info.isReadable();
}
} // namespace

// Both callers hold the critical section. The loop asks before it plans changes, and the slot asks
// again, since a transport or a running open may have arrived between posting and delivery.
bool OpenFilePresenter::IsLocationsRestoreAllowed()
{
    return m_directory_list.GetTransport() == nullptr && m_directory_list.isLocationsRestoreEnabled() &&
           m_directory_list.IsInitialized() && m_directory_list.IsActive() &&
           !m_directory_list.IsSelectedFileInProgress();
}

void OpenFilePresenter::RunFileLocationUpdateLoop()
{
    while (m_is_running)
    {
        // Taken afresh for each pass and released before the sleep, so the GUI thread waits for
        // one pass at most, not for the whole period.
        CScopedLock lock(*m_up_critical_section);
        const bool has_current_directory = !m_directory_list.GetCurrentDirectoryPath().isEmpty();
        const bool is_restore_allowed = IsLocationsRestoreAllowed();
        QString configured_path;
        QString current_path;
        QStringList add_directories;
        QStringList remove_directories;
        // With restoring off and a current folder set, the configuration is not read and all four
        // results stay empty, so nothing is posted.
        if (is_restore_allowed || !has_current_directory)
        {
            if (!ZOV_CHECK(m_sp_vigilo_config))
                return;
            m_sp_vigilo_config->Read(ConfigLockTimeout);
            const std::string location =
                m_sp_vigilo_config->m_server_settings.GetCaptureFilesLocation(nullptr);
            if (!location.empty())
                configured_path = DirectoryPresenter::GetCanonicalPath(QString::fromStdString(location));
            // Set even when restoring is not allowed: a list without a current folder still gets
            // the configured one.
            if (!has_current_directory)
                current_path = configured_path;
        }
        if (is_restore_allowed)
        {
            if (!configured_path.isEmpty())
            {
                // Three cases: a configured folder that is not listed is added and made current;
                // one that is listed but not current is only made current; one already current
                // needs nothing.
                const std::shared_ptr<DirectoryPresenter> sp_configured =
                    m_directory_list.FindDirectory(configured_path);
                if (!sp_configured)
                {
                    current_path = configured_path;
                    add_directories.push_back(configured_path);
                }
                else if (!sp_configured->IsCurrent())
                {
                    current_path = configured_path;
                }
            }
            const bool is_show_current_dir_only = m_is_show_current_dir_only;
            m_directory_list.ForEachOrigDirectory(
                [&](DirectoryPresenter& directory)
                {
                    // The configured folder stays while it is current, even if it cannot be read
                    // at the moment.
                    if (directory.IsCurrent() && directory.GetPath() == configured_path)
                        return true;
                    // Paths are only collected here; the list itself is changed in the slot, on
                    // the presenter's thread.
                    if (is_show_current_dir_only || !IsReadableDirectory(directory.GetPath()))
                        remove_directories.push_back(directory.GetPath());
                    return true;
                });
        }
        lock.Release();
        if (!current_path.isEmpty() || !add_directories.isEmpty() || !remove_directories.isEmpty())
        {
            // The queued call copies its arguments, so the locals may go out of scope before the
            // slot runs.
            QMetaObject::invokeMethod(this, "RefreshFilesLocations", Qt::QueuedConnection,
                                      Q_ARG(QString, current_path), Q_ARG(QStringList, add_directories),
                                      Q_ARG(QStringList, remove_directories));
        }
        // Returns early when the presenter stops, so joining this thread does not wait out the
        // period.
        SleepWhileRunning(LocationUpdatePeriod);
    }
}

void OpenFilePresenter::RefreshFilesLocations(const QString& current_directory_path,
                                              const QStringList& add_directories,
                                              const QStringList& remove_directories)
{
    CScopedLock lock(*m_up_critical_section);
    if (IsLocationsRestoreAllowed())
    {
        for (const QString& path : add_directories)
            m_directory_list.AddDirectory(path, path == current_directory_path);
        for (const QString& path : remove_directories)
            m_directory_list.RemoveDirectory(path);
    }
    // Outside the check above, to serve a list that has no current folder while restoring is off,
    // and after the additions, so that a newly added folder is handled first.
    if (!current_directory_path.isEmpty())
        m_directory_list.SetCurrentDirectoryPath(current_directory_path);
}
} // namespace ZOV
