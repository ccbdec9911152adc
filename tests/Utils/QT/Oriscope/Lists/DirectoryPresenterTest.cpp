// One capture folder: its canonical path, its storage stack, the errors it passes on and opening a capture
// by name.

#include "ListsFixture.h"

#include "Utils/QT/Oriscope/DirectoryPresenter.h"
#include "Utils/QT/Oriscope/FileListPresenter.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>

#include <chrono>

using namespace ZovTest;

namespace
{
// Checks a single capture folder, mostly as the directory list creates it and once on its own
// without a list. Most tests get a fully listed folder from Listed and then replace its storage
// stack, send it error codes or ask it to open a capture. The tests of slow listings leave Listed
// and Pump aside: they run the storage to its end first and then deliver its events one call at a
// time, so each state between can be checked.
class DirectoryTest : public ListsFixture
{
protected:
    // Returns the folder with its listing complete. A test that has to see the listing in progress
    // must add the folder itself.
    std::shared_ptr<ZOV::DirectoryPresenter> Listed(const std::vector<std::string>& captures)
    {
        m_folder = Folder("caps", captures);
        StartLocal();
        std::shared_ptr<ZOV::DirectoryPresenter> sp_directory =
            m_list->AddDirectory(QString::fromStdString(m_folder), false);
        Pump();
        return sp_directory;
    }

    // Path of the folder under test, used to build the paths expected from the opener.
    std::string m_folder;
};

TEST_F(DirectoryTest, CanonicalPathOfExistingMissingAndEmptyPaths)
{
    const std::string folder = Folder("caps", {});
    // The link has to exist for its case below to mean anything, so a failure ends the test here.
    ASSERT_TRUE(QFile::link(QString::fromStdString(folder), QString::fromStdString(m_temp / "link")));
    struct Case
    {
        QString path;
        QString expected;
    };
    // A path that does not exist cannot be resolved. It must come back letter for letter, with its
    // dots and double slash.
    const QString missing = QString::fromStdString(m_temp / "missing/..//x");
    const std::vector<Case> cases{
        {QString::fromStdString(folder), QString::fromStdString(folder)},
        {QString::fromStdString(folder + "/../caps/"), QString::fromStdString(folder)},
        {QString::fromStdString(m_temp / "link"), QString::fromStdString(folder)},
        {missing, missing},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ZOV::DirectoryPresenter::GetCanonicalPath(c.path), c.expected) << c.path.toStdString();

    // Starts after the valid paths, so the single expected entry belongs to the empty one.
    ScopedLogCapture log;
    EXPECT_EQ(ZOV::DirectoryPresenter::GetCanonicalPath(QString()), QString());
    ASSERT_EQ(log.Entries().size(), 1u);
    EXPECT_EQ(log.Entries()[0].message, "!path.isEmpty(): ");
    EXPECT_EQ(log.Entries()[0].function, "ZOV::DirectoryPresenter::GetCanonicalPath");
}

TEST_F(DirectoryTest, InitStorageTwiceKeepsTheStackAndAnotherFormatReplacesIt)
{
    std::shared_ptr<ZOV::DirectoryPresenter> sp_directory = Listed({"a.zov_frame"});
    // Held, so that a new stack cannot take the old one's address.
    const std::shared_ptr<ZOV::StorageManager> sp_first = sp_directory->GetStorageManager();
    const ZOV::StorageManager* p_first = sp_first.get();
    // The format is the one already in use, so the running stack stays and no new listing begins.
    sp_directory->InitStorage(kAllKinds, nullptr);
    EXPECT_EQ(sp_directory->GetStorageManager().get(), p_first);
    EXPECT_FALSE(sp_directory->IsListing());
    EXPECT_FALSE(sp_directory->IsRemote());

    // Only Direct3D 12 frames: the old stack goes quietly, the new one lists at once.
    QSignalSpy loading(&sp_directory->GetFileList(), &ZOV::FileListPresenter::isLoadingChanged);
    sp_directory->InitStorage(32, nullptr);
    EXPECT_NE(sp_directory->GetStorageManager().get(), p_first);
    EXPECT_TRUE(sp_directory->IsListing());
    // One signal only: the new stack starts loading, and the old one adds no signal of its own
    // when it goes.
    EXPECT_EQ(loading.count(), 1);
    Pump();
    EXPECT_FALSE(sp_directory->IsListing());
    // The folder stays in the list although its capture no longer fits the format.
    EXPECT_TRUE(m_list->FindDirectory(QString::fromStdString(m_folder)));

    ScopedLogCapture log;
    sp_directory->InitStorage(0, nullptr);
    EXPECT_TRUE(Contains(log.Messages(), "files_format: "));
}

TEST_F(DirectoryTest, OnlyTheRenameOntoAnExistingNameReachesTheHost)
{
    std::shared_ptr<ZOV::DirectoryPresenter> sp_directory = Listed({"a.zov_frame"});
    // Code 7 appears twice and must arrive twice. The other codes stop at the folder.
    for (unsigned int code : {1u, 3u, 11u, 7u, 2u, 7u})
        sp_directory->OnStorageManagerError(code);
    EXPECT_EQ(m_errors.Codes(), std::vector<unsigned int>({7, 7}));

    // Initializing again without an error handler leaves code 7 nowhere to go, so it is only
    // logged.
    m_list->Initialize(m_opener, m_p_provider, nullptr, m_settings.get());
    ScopedLogCapture log;
    sp_directory->OnStorageManagerError(7);
    EXPECT_EQ(log.Messages(), std::vector<std::string>({"p_error_handler: "}));
}

TEST_F(DirectoryTest, OpensAListedCaptureByNameAtOnceEvenWhenTheFilterHidesIt)
{
    std::shared_ptr<ZOV::DirectoryPresenter> sp_directory = Listed({"a.zov_frame", "b.zov_frame"});
    m_list->setFilterText("b.zov");
    sp_directory->OpenFileByName("a.zov_frame");
    // Checked without a Pump: a capture that is already listed opens inside the call.
    ASSERT_EQ(m_opener->Opens().size(), 1u);
    EXPECT_EQ(m_opener->Opens()[0].path, QString::fromStdString(m_folder + "/a.zov_frame"));
    EXPECT_TRUE(sp_directory->GetPendingOpenName().isEmpty());
}

TEST_F(DirectoryTest, OpensTheLastNameAskedForAsSoonAsTheStorageReportsIt)
{
    std::shared_ptr<ZOV::DirectoryPresenter> sp_directory = Listed({"a.zov_frame"});
    sp_directory->OpenFileByName("later.zov_frame");
    // Only one name can wait, so this one replaces the earlier request.
    sp_directory->OpenFileByName("last.zov_frame");
    EXPECT_EQ(sp_directory->GetPendingOpenName(), "last.zov_frame");
    EXPECT_TRUE(m_opener->Opens().empty());

    // Both files appear, so a single open of last proves that the earlier request was dropped and
    // not merely unmatched.
    WriteDxFrame(m_folder, "later.zov_frame");
    WriteDxFrame(m_folder, "last.zov_frame");
    sp_directory->RefreshFilesList();
    Pump();
    ASSERT_EQ(m_opener->Opens().size(), 1u);
    EXPECT_EQ(m_opener->Opens()[0].path, QString::fromStdString(m_folder + "/last.zov_frame"));
    EXPECT_TRUE(sp_directory->GetPendingOpenName().isEmpty());
    EXPECT_EQ(sp_directory->GetFileList().origCount(), 3);
}

// A delivery whose time is up shows a listing over several calls: one capture a call here, the listing's
// end in a call of its own, and the folder's later events (the metadata the new captures asked for) only
// after it; a name asked for opens as soon as its capture is made.
TEST_F(DirectoryTest, AListingThatDoesNotFitIsShownOverSeveralDeliveriesInOrder)
{
    m_folder = Folder("caps", {"a.zov_frame", "b.zov_frame", "c.zov_frame"});
    StartLocal();
    std::shared_ptr<ZOV::DirectoryPresenter> sp_directory =
        m_list->AddDirectory(QString::fromStdString(m_folder), false);
    sp_directory->OpenFileByName("c.zov_frame");
    const ZOV::FileListPresenter& files = sp_directory->GetFileList();
    // A deadline one second in the past makes each delivery do its smallest possible step.
    const auto spent = std::chrono::steady_clock::now() - std::chrono::seconds(1);
    // Runs the storage until it has no work left but delivers nothing to the folder, so the test
    // decides when events are shown.
    const auto storage_pass = [this]
    {
        while (m_list->PumpStorage())
        {
        }
    };
    // Counts the captures whose metadata has arrived, as opposed to those merely listed.
    const auto metadata_shown = [&files]
    {
        int shown = 0;
        for (int i = 0; i < files.origCount(); ++i)
            shown += files.GetOrigFile(i)->isInitialized() ? 1 : 0;
        return shown;
    };

    storage_pass();
    // The first call takes up the listing without making a capture. The following three make one
    // each.
    EXPECT_TRUE(sp_directory->DeliverStorageEvent(spent));
    EXPECT_EQ(files.origCount(), 0);
    for (int made = 1; made <= 3; ++made)
    {
        EXPECT_TRUE(sp_directory->DeliverStorageEvent(spent));
        // Lets the storage work on what the new captures asked for. The metadata count of 0 below
        // then shows that delivery holds results back, not that they were never produced.
        storage_pass();
        EXPECT_EQ(files.origCount(), made);
        EXPECT_TRUE(sp_directory->IsListing());
        EXPECT_EQ(metadata_shown(), 0);
    }
    // The open came while IsListing was still true, so it did not wait for the listing to end.
    ASSERT_EQ(m_opener->Opens().size(), 1u);
    EXPECT_EQ(m_opener->Opens()[0].path, QString::fromStdString(m_folder + "/c.zov_frame"));
    EXPECT_EQ(m_list->GetListingStamp(), 0u);

    // A fifth call ends the listing and makes no capture. Only now does the list get a stamp other
    // than 0.
    EXPECT_TRUE(sp_directory->DeliverStorageEvent(spent));
    EXPECT_FALSE(sp_directory->IsListing());
    EXPECT_NE(m_list->GetListingStamp(), 0u);
    EXPECT_EQ(metadata_shown(), 0);
    // The call answers true while it has something to deliver, so this loop empties the queue.
    while (sp_directory->DeliverStorageEvent(spent))
    {
    }
    EXPECT_EQ(metadata_shown(), 3);
    EXPECT_EQ(files.origCount(), 3);
}

// A stack replaced while its listing is still being shown takes the files it named with it: the new stack's
// listing is shown in their place, and nothing reaches the old files (ASan watches).
TEST_F(DirectoryTest, ReplacingTheStackDropsTheCapturesOfADeferredListing)
{
    m_folder = Folder("caps", {"a.zov_frame", "b.zov_frame"});
    StartLocal();
    std::shared_ptr<ZOV::DirectoryPresenter> sp_directory =
        m_list->AddDirectory(QString::fromStdString(m_folder), false);
    while (m_list->PumpStorage())
    {
    }
    const auto spent = std::chrono::steady_clock::now() - std::chrono::seconds(1);
    // The first call takes up the listing and the second makes one of its two captures, which
    // leaves the other waiting when the stack is replaced.
    EXPECT_TRUE(sp_directory->DeliverStorageEvent(spent));
    EXPECT_TRUE(sp_directory->DeliverStorageEvent(spent));
    EXPECT_EQ(sp_directory->GetFileList().origCount(), 1);

    sp_directory->InitStorage(1, nullptr);
    Pump();
    EXPECT_FALSE(sp_directory->IsListing());
    // Two and not three: the capture already made does not stay beside its copy from the new
    // listing.
    EXPECT_EQ(sp_directory->GetFileList().origCount(), 2);
}

TEST_F(DirectoryTest, NewFileWithoutFileAndRefreshWithoutStorageOnlyLog)
{
    // Made without a list and never given a storage stack, so both calls below meet a missing
    // object.
    ZOV::DirectoryPresenter directory(nullptr, QString::fromStdString(m_temp.Path()), false);
    ScopedLogCapture log;
    directory.OnStorageManagerNewFile(nullptr);
    directory.RefreshFilesList();
    EXPECT_EQ(log.Messages(), std::vector<std::string>({"file: ", "m_sp_storage_manager: "}));
    // A folder counts as listing from its construction on. The failed refresh does not end that.
    EXPECT_TRUE(directory.IsListing());
    // The null file was refused before it could join the pending ones.
    EXPECT_EQ(directory.GetFileList().GetPendingFilesCount(), 0u);
}
} // namespace
