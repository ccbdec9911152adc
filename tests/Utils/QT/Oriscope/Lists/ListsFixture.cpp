/*
 * Builds a directory list around real folders and lets a test drive it step by step on one thread.
 * A test writes capture folders, starts the list with StartLocal, adds directories, then calls
 * Pump so that storage work and its events reach the presenters. The lookup helpers read m_list
 * directly, so they need a list made first.
 */
#include "ListsFixture.h"

#include "Utils/QT/Oriscope/DirectoryPresenter.h"
#include "Utils/QT/Oriscope/FileListPresenter.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>

#include <algorithm>

namespace ZovTest
{
ListsFixture::ListsFixture()
{
    m_p_provider = new ZOV::IconImageProvider();
    m_p_provider->Register(&m_engine, QStringLiteral("ICN"));
    SettingsDefaults defaults;
    defaults.openFileSortType = 1;
    defaults.openFileViewMode = 0;
    m_settings = std::make_unique<TestSettings>(QString::fromStdString(m_temp / "settings"), defaults);
}

ListsFixture::~ListsFixture()
{
    // Reset here rather than left to member destruction, which runs after this body: the deletions
    // the list posts must be queued before the flush below.
    m_list.reset();
    // File presenters go through deleteLater; no event loop runs in these tests.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void ListsFixture::MakeList(bool with_settings)
{
    m_list = std::make_unique<ZOV::DirectoryListPresenter>();
    m_list->Initialize(m_opener, m_p_provider, &m_errors, with_settings ? m_settings.get() : nullptr);
}

void ListsFixture::StartLocal(bool show_current_dir_only)
{
    // A list the test already made is kept, so MakeList(false) followed by StartLocal runs without
    // settings.
    if (!m_list)
        MakeList();
    {
        CScopedLock lock(m_presenter_section);
        m_list->InitStorage(kAllKinds, nullptr, show_current_dir_only);
    }
    m_list->SetActive(true);
}

void ListsFixture::Pump()
{
    // Delivering events can create new storage work, so one idle pass is not enough: passes
    // returning true, false, false end the loop after the third. The cap ends a pump that never
    // runs dry.
    int idle = 0;
    for (int pass = 0; pass < 100000 && idle < 2; ++pass)
    {
        bool is_work_left = false;
        {
            CScopedLock lock(m_presenter_section);
            is_work_left = m_list->PumpStorage();
        }
        // Delivered after the section is released, since handlers of the list's signals may take
        // it themselves.
        m_list->ProcessStorageEvents();
        idle = is_work_left ? 0 : idle + 1;
    }
}

std::string ListsFixture::Folder(const std::string& name, const std::vector<std::string>& captures)
{
    return QDir(QString::fromStdString(MakeCaptureFolder(m_temp / name, captures)))
        .canonicalPath()
        .toStdString();
}

void ListsFixture::Times(const std::string& folder, const std::vector<std::pair<std::string, int64_t>>& times)
{
    // A failed ASSERT leaves only this helper: the remaining files keep their times and the
    // calling test goes on.
    for (const auto& [name, seconds] : times)
        ASSERT_TRUE(SetCaptureTime(folder + "/" + name, seconds));
}

ZOV::DirectoryPresenter& ListsFixture::Dir(const std::string& path)
{
    const std::shared_ptr<ZOV::DirectoryPresenter> sp_directory =
        m_list->FindDirectory(QString::fromStdString(path));
    EXPECT_TRUE(sp_directory) << path;
    return *sp_directory; // the list keeps it
}

ZOV::FileListPresenter& ListsFixture::Files(const std::string& path)
{
    return Dir(path).GetFileList();
}

QStringList ListsFixture::Names(const ZOV::FileListPresenter& files)
{
    QStringList names;
    for (int row = 0; row < files.count(); ++row)
        names << files.GetFile(row)->fileName();
    return names;
}

QStringList ListsFixture::AllNames()
{
    QStringList names;
    m_list->ForEachDirectory(
        [&names](ZOV::DirectoryPresenter& directory)
        {
            names << Names(directory.GetFileList());
            return true;
        });
    return names;
}

std::shared_ptr<ZOV::FilePresenter> ListsFixture::ByName(const ZOV::FileListPresenter& files,
                                                         const QString& name)
{
    // Searches the orig files, not the rows Names reads; the first match wins, and no match gives
    // an empty pointer.
    for (int i = 0; i < files.origCount(); ++i)
    {
        std::shared_ptr<ZOV::FilePresenter> sp_file = files.GetOrigFile(i);
        if (sp_file && sp_file->fileName() == name)
            return sp_file;
    }
    return {};
}

QString ListsFixture::Key(const std::string& folder, const QString& name)
{
    return QString::fromStdString(folder) + "/" + name;
}

bool Contains(const std::vector<std::string>& messages, const std::string& message)
{
    return std::find(messages.begin(), messages.end(), message) != messages.end();
}
} // namespace ZovTest
