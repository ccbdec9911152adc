/*
 * Plays the host application for an open-file presenter under test. A test writes the launcher
 * configuration, calls Initialize, and then waits with WaitFor, which delivers Qt events and
 * storage events until a condition holds. The remaining helpers walk the directory list and turn
 * it into plain values that such conditions and expectations can compare.
 */
#include "DialogFixture.h"

#include "Utils/QT/Oriscope/DirectoryPresenter.h"
#include "Utils/QT/Oriscope/FileListPresenter.h"
#include "Utils/QT/Oriscope/FilePresenter.h"
#include "Utils/Utils/OsUtils.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include <algorithm>

namespace ZovTest
{
DialogFixture::DialogFixture()
{
    SettingsDefaults defaults;
    defaults.openFileSortType = 1;
    defaults.openFileViewMode = 0;
    m_settings = std::make_unique<TestSettings>(QString::fromStdString(m_temp / "settings"), defaults);
}

DialogFixture::~DialogFixture()
{
    // Reset by hand so that the deletions it posts can be delivered below while the settings and
    // the error handler still exist.
    m_presenter.reset();
    // File presenters go with deleteLater.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The configuration lies outside the temporary folder and would otherwise reach the next test.
    QFile::remove(QString::fromStdString(ConfigPath()));
}

std::string DialogFixture::ConfigPath()
{
    return OS_UTILS::GetDocumentsFolderUtf8() + ZOV::OpenFilePresenter::ConfigFileName;
}

void DialogFixture::Configure(const std::string& capture_folder)
{
    // The path goes into the JSON text unescaped, so it must hold no quotes or backslashes.
    const std::string member =
        capture_folder.empty() ? std::string() : "\"capture_files_location\": \"" + capture_folder + "\"";
    QFile file(QString::fromStdString(ConfigPath()));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(QByteArray::fromStdString("{ \"server_settings\": { " + member + " } }\n"));
}

std::string DialogFixture::Folder(const std::string& name, const std::vector<std::string>& captures)
{
    return MakeCaptureFolder(m_temp / name, captures);
}

QString DialogFixture::Canonical(const std::string& path)
{
    // The result is empty for a missing folder, so take it before deleting one.
    return QDir(QString::fromStdString(path)).canonicalPath();
}

void DialogFixture::Initialize(QQmlEngine* engine)
{
    // Later calls initialise the same presenter again.
    if (!m_presenter)
        m_presenter = std::make_unique<ZOV::OpenFilePresenter>();
    m_presenter->Initialize(kAllKinds, m_opener, engine, m_settings.get(), &m_errors);
}

bool DialogFixture::WaitFor(const std::function<bool()>& condition, int timeout_ms)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < timeout_ms)
    {
        QCoreApplication::processEvents();
        if (m_presenter)
            m_presenter->ProcessStorageEvents();
        if (condition())
            return true;
        QThread::msleep(2);
    }
    // One last look, since the condition may have come true during the final sleep.
    return condition();
}

void DialogFixture::Spin(int ms)
{
    WaitFor([] { return false; }, ms);
}

QStringList DialogFixture::Folders()
{
    QStringList folders;
    List().ForEachOrigDirectory(
        [&](ZOV::DirectoryPresenter& directory)
        {
            folders.push_back(directory.GetPath());
            // Returning true continues the walk.
            return true;
        });
    return folders;
}

QStringList DialogFixture::ShownCaptures()
{
    QStringList captures;
    List().ForEachDirectory(
        [&](ZOV::DirectoryPresenter& directory)
        {
            const ZOV::FileListPresenter& files = directory.GetFileList();
            for (int row = 0; row < files.count(); ++row)
                captures.push_back(directory.GetPath() + QLatin1Char('|') + files.GetFile(row)->fileName());
            return true;
        });
    return captures;
}

bool DialogFixture::AllStatsLoaded()
{
    // Stays true when no capture is shown, so callers check filesCount() as well.
    bool loaded = true;
    List().ForEachDirectory(
        [&](ZOV::DirectoryPresenter& directory)
        {
            const ZOV::FileListPresenter& files = directory.GetFileList();
            for (int row = 0; row < files.count() && loaded; ++row)
                loaded = files.GetFile(row)->isInitialized();
            return loaded;
        });
    return loaded;
}

bool Contains(const std::vector<std::string>& messages, const std::string& message)
{
    return std::find(messages.begin(), messages.end(), message) != messages.end();
}
} // namespace ZovTest
