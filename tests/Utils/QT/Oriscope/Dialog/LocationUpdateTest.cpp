// The file-location update loop: the capture folder of the launcher's configuration becomes the current
// folder, a change of it is followed, and folders that vanished (or, when only the current folder is shown,
// all others) leave the list.

#include "DialogFixture.h"

#include "Utils/QT/Oriscope/DirectoryPresenter.h"
#include "Utils/Utils/FileLock.h"
#include "Utils/Utils/OsUtils.h"

#include <QDir>
#include <QSignalSpy>

using namespace ZovTest;

namespace
{
using LocationUpdateTest = DialogFixture;

TEST_F(LocationUpdateTest, BeforeInitializeTheConfiguredFolderOnlyBecomesTheCurrentPath)
{
    const std::string caps = Folder("caps", {"a.zov_frame"});
    Configure(caps);
    m_presenter = std::make_unique<ZOV::OpenFilePresenter>();
    ASSERT_TRUE(WaitFor([&] { return List().GetCurrentDirectoryPath() == Canonical(caps); }));
    EXPECT_TRUE(Folders().isEmpty()); // nothing is added to a list that is not initialised
}

TEST_F(LocationUpdateTest, FollowsAChangeOfTheConfiguredFolder)
{
    const std::string first = Folder("first", {"a.zov_frame"});
    const std::string second = Folder("second", {"b.zov_frame", "c.zov_frame"});
    Configure(first);
    Initialize(&m_engine);
    ASSERT_TRUE(WaitFor([&] { return Folders() == QStringList{Canonical(first)}; }));

    Configure(second);
    ASSERT_TRUE(WaitFor(
        [&]
        {
            const std::shared_ptr<ZOV::DirectoryPresenter> sp_current = List().GetCurrentDirectory();
            return sp_current && sp_current->GetPath() == Canonical(second);
        }));
    EXPECT_EQ(List().GetCurrentDirectoryPath(), Canonical(second));
    // The earlier folder stays, no longer current; the new one comes first in the original order.
    EXPECT_EQ(Folders(), (QStringList{Canonical(second), Canonical(first)}));
    EXPECT_FALSE(List().FindDirectory(Canonical(first))->isCurrent());
    ASSERT_TRUE(WaitFor([&] { return List().filesCount() == 3; }));
    EXPECT_EQ(ShownCaptures().first(), Canonical(second) + QStringLiteral("|b.zov_frame")); // current first

    // Back to the first folder: listed already, it only becomes current again.
    Configure(first);
    ASSERT_TRUE(WaitFor([&] { return List().GetCurrentDirectoryPath() == Canonical(first); }));
    ASSERT_TRUE(WaitFor([&] { return List().FindDirectory(Canonical(first))->isCurrent(); }));
    EXPECT_EQ(Folders().size(), 2);
}

TEST_F(LocationUpdateTest, AFolderThatVanishedLeavesTheList)
{
    const std::string caps = Folder("caps", {"a.zov_frame"});
    const std::string gone = Folder("gone", {"g.zov_frame"});
    Configure(caps);
    Initialize(&m_engine);
    List().addDirectory(QString::fromStdString(gone));
    ASSERT_TRUE(WaitFor([&] { return Folders().size() == 2 && List().filesCount() == 2; }));

    const QString gone_path = Canonical(gone);
    ASSERT_TRUE(QDir(gone_path).removeRecursively());
    ASSERT_TRUE(WaitFor([&] { return Folders() == QStringList{Canonical(caps)}; }));
    // Dropped from the view only: a folder that comes back is restored with the others.
    EXPECT_TRUE(m_settings->openFileLocations().contains(gone_path));
}

TEST_F(LocationUpdateTest, TheCurrentConfiguredFolderStaysEvenWhenUnreadable)
{
    const std::string caps = Folder("caps", {"a.zov_frame"});
    Configure(caps);
    Initialize(&m_engine);
    const QString path = Canonical(caps);
    ASSERT_TRUE(WaitFor([&] { return Folders() == QStringList{path}; }));
    ASSERT_TRUE(QDir(path).removeRecursively());
    Spin(800);
    EXPECT_EQ(Folders(), QStringList{path});
}

TEST_F(LocationUpdateTest, ShowCurrentDirOnlyDropsEveryOtherFolder)
{
    const std::string caps = Folder("caps", {"a.zov_frame"});
    const std::string extra = Folder("extra", {"e.zov_frame"});
    Configure(caps);
    Initialize(&m_engine);
    List().addDirectory(QString::fromStdString(extra));
    ASSERT_TRUE(WaitFor([&] { return Folders().size() == 2; }));

    QSignalSpy spy(m_presenter.get(), &ZOV::OpenFilePresenter::showCurrentDirOnlyChanged);
    m_presenter->setShowCurrentDirOnly(true);
    m_presenter->setShowCurrentDirOnly(true);
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0), QVariant(true));
    EXPECT_TRUE(m_presenter->showCurrentDirOnly());
    ASSERT_TRUE(WaitFor([&] { return Folders() == QStringList{Canonical(caps)}; }, 2000));

    // The next rebuild of the local folders shows the current folder alone.
    Initialize(&m_engine);
    EXPECT_EQ(Folders(), QStringList{Canonical(caps)});
}

TEST_F(LocationUpdateTest, ALockedConfigurationIsReadOnceTheLockIsGone)
{
    const std::string first = Folder("first", {"a.zov_frame"});
    const std::string second = Folder("second", {"b.zov_frame"});
    Configure(first);
    Initialize(&m_engine);
    ASSERT_TRUE(WaitFor([&] { return Folders() == QStringList{Canonical(first)}; }));

    Configure(second);
    {
        // Another process holds the file: the loop gives up at once each pass, keeps what it had, and the
        // GUI thread, which shares the loop's lock, keeps going.
        const std::unique_ptr<OS_UTILS::IFileLock> lock = OS_UTILS::OpenFileLock(ConfigPath(), true, false);
        ASSERT_TRUE(lock);
        Spin(1000);
        EXPECT_EQ(List().GetCurrentDirectoryPath(), Canonical(first));
        m_presenter->setShowCurrentDirOnly(true);
        m_presenter->setShowCurrentDirOnly(false);
    }
    ASSERT_TRUE(WaitFor([&] { return List().GetCurrentDirectoryPath() == Canonical(second); }));
    EXPECT_TRUE(Folders().contains(Canonical(second)));
}

TEST_F(LocationUpdateTest, RestoringDisabledLeavesTheFoldersAlone)
{
    const std::string caps = Folder("caps", {"a.zov_frame"});
    const std::string other = Folder("other", {"o.zov_frame"});
    Configure(caps);
    Initialize(&m_engine);
    ASSERT_TRUE(WaitFor([&] { return Folders() == QStringList{Canonical(caps)}; }));
    List().setIsLocationsRestoreEnabled(false);
    Configure(other);
    Spin(1000);
    EXPECT_EQ(Folders(), QStringList{Canonical(caps)});
}

TEST_F(LocationUpdateTest, WithoutAConfigurationTheSuiteFolderIsTheCaptureFolder)
{
    Initialize(&m_engine);
    const QString suite_folder = Canonical(OS_UTILS::GetDocumentsFolderUtf8());
    ASSERT_TRUE(WaitFor([&] { return Folders() == QStringList{suite_folder}; }));
    EXPECT_EQ(List().GetCurrentDirectoryPath(), suite_folder);
}
} // namespace
