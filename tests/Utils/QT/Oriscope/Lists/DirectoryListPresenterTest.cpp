// The directory list's folders: adding, finding and removing them, the current folder, the remembered
// locations, rebuilding for local folders or the remote target, re-listing and event delivery.

#include "ListsFixture.h"

#include "LoopbackTransport.h"

#include "Utils/QT/Oriscope/DirectoryPresenter.h"
#include "Utils/QT/Oriscope/FileListPresenter.h"

#include <QAbstractItemModelTester>
#include <QDir>
#include <QFileInfo>
#include <QSignalSpy>

using namespace ZovTest;

namespace
{
class DirectoryListTest : public ListsFixture
{
protected:
    QString Q(const std::string& text) { return QString::fromStdString(text); }
    // Reads the remembered folders from the settings, which can differ from the folders the list
    // holds. Many tests below check the two separately.
    QSet<QString> Locations() const { return m_settings->openFileLocations(); }
};

TEST_F(DirectoryListTest, AddsAFolderOnceWhateverPathTextNamesIt)
{
    const std::string folder = Folder("caps", {"a.zov_frame"});
    StartLocal();
    // Attached before the first folder goes in, so it watches the insertion too. In Fatal mode an
    // inconsistency in the model ends the test program instead of just being logged.
    QAbstractItemModelTester tester(m_list.get(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    const std::shared_ptr<ZOV::DirectoryPresenter> sp_first = m_list->AddDirectory(Q(folder), false);
    ASSERT_TRUE(sp_first);
    // The text "caps/../caps/" leads back to the same folder, so this call returns the presenter
    // that exists instead of adding a second row.
    EXPECT_EQ(m_list->AddDirectory(Q(folder + "/../caps/"), false), sp_first);
    EXPECT_EQ(m_list->origCount(), 1);
    EXPECT_EQ(Locations(), QSet<QString>({Q(folder)}));

    ScopedLogCapture log;
    EXPECT_FALSE(m_list->AddDirectory(QString(), false));
    EXPECT_FALSE(m_list->FindDirectory(QString()));
    EXPECT_FALSE(m_list->RemoveDirectory(QString()));
    // Each of the three calls rejects the empty path with the same message and returns null or
    // false.
    EXPECT_EQ(log.Messages(), std::vector<std::string>(3, "!directory_path.isEmpty(): "));
}

TEST_F(DirectoryListTest, QmlAddingAMissingFolderIsLoggedAndNeitherListedNorRemembered)
{
    const std::string folder = Folder("caps", {"a.zov_frame"});
    StartLocal();
    const QString missing = Q(folder + "/missing");
    ScopedLogCapture log;
    m_list->addDirectory(missing);
    // The path of a plain file exists but fails the same folder check as a missing path, hence two
    // identical messages.
    m_list->addDirectory(Q(folder + "/a.zov_frame"));
    EXPECT_EQ(log.Messages(), std::vector<std::string>(2, "QFileInfo(directory_path).isDir(): "));
    EXPECT_EQ(m_list->origCount(), 0);
    EXPECT_TRUE(Locations().isEmpty());

    m_list->addDirectory(Q(folder));
    EXPECT_EQ(m_list->origCount(), 1);
    EXPECT_EQ(Locations(), QSet<QString>({Q(folder)}));
}

TEST_F(DirectoryListTest, AddingAListedFolderWithoutMakingItCurrentLeavesItCurrent)
{
    const std::string folder = Folder("caps", {"a.zov_frame"});
    StartLocal();
    const std::shared_ptr<ZOV::DirectoryPresenter> sp_directory = m_list->AddDirectory(Q(folder), true);
    ASSERT_TRUE(sp_directory->IsCurrent());
    // Attached after the folder became current, so a count of 0 means that adding it again did not
    // even switch the flag off and back on.
    QSignalSpy current(sp_directory.get(), &ZOV::DirectoryPresenter::isCurrentChanged);
    m_list->addDirectory(Q(folder));
    EXPECT_TRUE(sp_directory->IsCurrent());
    EXPECT_EQ(m_list->GetCurrentDirectory(), sp_directory);
    EXPECT_EQ(current.count(), 0);
}

TEST_F(DirectoryListTest, CurrentFolderFollowsSetCurrentAndRemoval)
{
    const std::string a = Folder("a", {"x.zov_frame"});
    const std::string b = Folder("b", {"y.zov_frame"});
    StartLocal();
    const auto sp_a = m_list->AddDirectory(Q(a), false);
    const auto sp_b = m_list->AddDirectory(Q(b), false);
    m_list->SetCurrentDirectoryPath(Q(a));
    EXPECT_EQ(m_list->GetCurrentDirectoryPath(), Q(a));
    EXPECT_TRUE(sp_a->IsCurrent());
    // The current folder is shown first.
    EXPECT_EQ(m_list->ShownDirectory(0), sp_a);

    // Making b current must also clear the flag on a, as only one folder leads the list.
    m_list->SetCurrentDirectory(sp_b);
    EXPECT_FALSE(sp_a->IsCurrent());
    EXPECT_TRUE(sp_b->IsCurrent());
    EXPECT_EQ(m_list->ShownDirectory(0), sp_b);

    EXPECT_TRUE(m_list->RemoveDirectory(Q(b)));
    // Removing the current folder leaves none current; the list does not fall back to a.
    EXPECT_FALSE(m_list->GetCurrentDirectory());
    EXPECT_FALSE(m_list->FindDirectory(Q(b)));
}

TEST_F(DirectoryListTest, OnlyTheUsersRemovalForgetsTheLocation)
{
    const std::string a = Folder("a", {"x.zov_frame"});
    const std::string b = Folder("b", {"y.zov_frame"});
    StartLocal();
    m_list->AddDirectory(Q(a), false);
    m_list->AddDirectory(Q(b), false);
    // The file counts below need finished listings: one capture in each folder, two in all.
    Pump();
    QSignalSpy files(m_list.get(), &ZOV::DirectoryListPresenter::origFilesCountChanged);

    // Dropped from the view (a folder that vanished, or only the current one shown): remembered still.
    EXPECT_TRUE(m_list->RemoveDirectory(Q(a)));
    EXPECT_EQ(Locations(), QSet<QString>({Q(a), Q(b)}));
    EXPECT_EQ(m_list->origFilesCount(), 1);
    // At least one signal is required; the exact number is left open.
    EXPECT_GE(files.count(), 1);

    // The lower-case method is the user's removal and also deletes the location from the settings,
    // unlike RemoveDirectory above.
    m_list->removeDirectory(Q(b));
    EXPECT_EQ(Locations(), QSet<QString>({Q(a)}));
    EXPECT_EQ(m_list->origCount(), 0);
    EXPECT_EQ(m_list->selectedFile(), nullptr);
}

TEST_F(DirectoryListTest, ClearForgetsEveryFolderAndTheCurrentOne)
{
    const std::string a = Folder("a", {"x.zov_frame"});
    const std::string b = Folder("b", {"y.zov_frame"});
    StartLocal();
    m_list->AddDirectory(Q(a), true);
    m_list->AddDirectory(Q(b), false);
    Pump();
    ASSERT_NE(m_list->selectedFile(), nullptr);
    // The shared pointer returned here is a temporary, so the test holds no owner of its own. The
    // weak pointer can then show that clear() dropped the last one.
    std::weak_ptr<ZOV::DirectoryPresenter> wp_a = m_list->FindDirectory(Q(a));
    m_list->clear();
    EXPECT_EQ(m_list->origCount(), 0);
    EXPECT_TRUE(Locations().isEmpty());
    EXPECT_FALSE(m_list->GetCurrentDirectory());
    EXPECT_TRUE(wp_a.expired());
    EXPECT_EQ(m_list->selectedFile(), nullptr);
    EXPECT_EQ(m_list->selectedFileMetadata(), nullptr);
    EXPECT_EQ(m_list->GetSelectedOrigIndex(), -1);
}

TEST_F(DirectoryListTest, InitStorageRestoresTheRememberedFoldersWithTheCurrentOneFirst)
{
    const std::string a = Folder("a", {"x.zov_frame"});
    const std::string b = Folder("b", {"y.zov_frame", "z.zov_frame"});
    m_settings->updateOpenFileLocation(Q(a), true);
    m_settings->updateOpenFileLocation(Q(b), true);
    MakeList();
    // Set while the list is still empty. The path is kept, and the folder becomes current once the
    // rebuild creates it.
    m_list->SetCurrentDirectoryPath(Q(b));
    QSignalSpy loading(m_list.get(), &ZOV::DirectoryListPresenter::isLoadingChanged);
    StartLocal();
    EXPECT_TRUE(m_list->isLoading());
    Pump();
    EXPECT_FALSE(m_list->isLoading());
    // One change when loading starts and one when it ends.
    ASSERT_EQ(loading.count(), 2);
    EXPECT_EQ(m_list->origCount(), 2);
    EXPECT_TRUE(Dir(b).IsCurrent());
    EXPECT_FALSE(Dir(a).IsCurrent());
    EXPECT_EQ(m_list->ShownDirectory(0)->GetPath(), Q(b));
    // One capture from a and two from b.
    EXPECT_EQ(m_list->filesCount(), 3);
    EXPECT_EQ(m_list->selectedFileIndex(), 0);

    // The same format and transport change nothing, whatever the show-current flag says.
    const auto sp_a = m_list->FindDirectory(Q(a));
    m_list->InitStorage(kAllKinds, nullptr, true);
    // Getting the same presenter back shows that nothing was rebuilt.
    EXPECT_EQ(m_list->FindDirectory(Q(a)), sp_a);
}

TEST_F(DirectoryListTest, ShowingOnlyTheCurrentFolderKeepsTheOthersInTheSettings)
{
    const std::string a = Folder("a", {"x.zov_frame"});
    const std::string b = Folder("b", {"y.zov_frame"});
    m_settings->updateOpenFileLocation(Q(a), true);
    m_settings->updateOpenFileLocation(Q(b), true);
    MakeList();
    StartLocal(true);
    EXPECT_EQ(m_list->origCount(), 0); // no current folder yet

    // A fresh list on the same settings, this time with a current path set before the start, so
    // that there is one folder to show.
    MakeList();
    m_list->SetCurrentDirectoryPath(Q(a));
    StartLocal(true);
    Pump();
    EXPECT_EQ(m_list->origCount(), 1);
    EXPECT_TRUE(Dir(a).IsCurrent());
    EXPECT_EQ(Locations(), QSet<QString>({Q(a), Q(b)}));
}

TEST_F(DirectoryListTest, InitStorageWithoutFormatOrSettingsStops)
{
    MakeList();
    // A valid start first, outside the log capture, so the only message recorded is the one about
    // the zero format.
    m_list->InitStorage(kAllKinds, nullptr, false);
    ScopedLogCapture log;
    m_list->InitStorage(0, nullptr, false);
    EXPECT_EQ(log.Messages(), std::vector<std::string>({"GetFilesFormat(): "}));

    // This list is made without settings, and the rebuild stops before it adds a folder.
    MakeList(false);
    ScopedLogCapture log2;
    m_list->InitStorage(kAllKinds, nullptr, false);
    EXPECT_EQ(log2.Messages(), std::vector<std::string>({"m_p_settings: "}));
    EXPECT_EQ(m_list->origCount(), 0);
}

TEST_F(DirectoryListTest, RemoteCapturesAreCopiedIntoTheCurrentFolderThenOpened)
{
    const std::string remote = Folder("remote", {"r1.zov_frame", "r2.zov_frame"});
    const std::string local = Folder("local", {});
    // The one remembered location. Its count must still be 1 after the switch to the target and
    // after clear().
    m_settings->updateOpenFileLocation(Q(Folder("remembered", {"x.zov_frame"})), true);
    LoopbackTransport transport(remote, "Target-7");
    MakeList();
    // This folder will receive the copies. Being current does not make it remembered, which is why
    // the counts below stay at 1.
    m_list->SetCurrentDirectoryPath(Q(local));
    StartLocal();
    Pump();
    {
        CScopedLock lock(m_presenter_section);
        m_list->InitStorage(kAllKinds, &transport, false);
    }
    Pump();
    ASSERT_EQ(m_list->origCount(), 1);
    // The remote folder is found under the fixed path "Remote"; the target's own name is kept
    // apart from it. The pinned key joins both with the file name, giving
    // "Remote/Target-7/r1.zov_frame".
    std::shared_ptr<ZOV::DirectoryPresenter> sp_remote = m_list->FindDirectory("Remote");
    ASSERT_TRUE(sp_remote);
    EXPECT_TRUE(sp_remote->IsRemote());
    EXPECT_TRUE(sp_remote->IsCurrent());
    EXPECT_EQ(sp_remote->GetRemoteName(), "Target-7");
    ZOV::FileListPresenter& files = sp_remote->GetFileList();
    ASSERT_EQ(files.origCount(), 2);
    EXPECT_EQ(ByName(files, "r1.zov_frame")->GetPinnedKey(), "Remote/Target-7/r1.zov_frame");
    // No location is remembered for the remote folder, and the local ones are not forgotten.
    EXPECT_EQ(Locations().size(), 1);

    const std::shared_ptr<ZOV::FilePresenter> sp_file = ByName(files, "r1.zov_frame");
    // Opening a remote capture starts with a copy. The opener is not called until the pumping
    // below has brought the file over, and then it gets the path of the local copy.
    sp_file->openFile();
    EXPECT_EQ(sp_file->progressPresenter()->progressName(), "Copying");
    EXPECT_TRUE(m_opener->Opens().empty());
    Pump();
    ASSERT_EQ(m_opener->Opens().size(), 1u);
    EXPECT_EQ(m_opener->Opens()[0].path, Q(local + "/r1.zov_frame"));
    EXPECT_TRUE(QFileInfo::exists(Q(local + "/r1.zov_frame")));
    EXPECT_EQ(sp_file->progressPresenter()->progressName(), "Opening");

    // Again with the transport: the one folder is kept.
    {
        CScopedLock lock(m_presenter_section);
        // The format differs from the one before, yet the presenter must stay the same object.
        m_list->InitStorage(32, &transport, false);
    }
    EXPECT_EQ(m_list->FindDirectory("Remote"), sp_remote);
    // Finishes the open request that is still in progress before the folder is cleared away.
    m_opener->LastRequest()->ReportCompleted();

    // Clearing lets the remote folder, and its storage over the transport, go.
    std::weak_ptr<ZOV::DirectoryPresenter> wp_remote = sp_remote;
    // The test's own pointer has to go first, or the weak pointer could not expire. The files
    // reference belongs to this folder and must not be used after clear().
    sp_remote.reset();
    m_list->clear();
    EXPECT_TRUE(wp_remote.expired());
    EXPECT_FALSE(m_list->GetCurrentDirectory());
    // Clearing the remote view leaves the remembered local folders alone, whereas clearing a local
    // list empties them.
    EXPECT_EQ(Locations().size(), 1);
}

TEST_F(DirectoryListTest, ReListsOnlyFourWholeSecondsAfterTheLastCycle)
{
    const std::string folder = Folder("caps", {"a.zov_frame"});
    StartLocal();
    const auto sp_directory = m_list->AddDirectory(Q(folder), false);
    Pump();
    // The stamp holds the time the last cycle ended, and 0 while a cycle is running.
    ASSERT_NE(m_list->GetListingStamp(), 0u);
    ASSERT_FALSE(sp_directory->IsListing());

    // Stamps are in nanoseconds. An age of 3.9 s has only three whole seconds and starts nothing,
    // while 4.0 s below does. The missing 0.1 s is also the time this check has to run before the
    // age would reach four seconds.
    m_list->SetListingStamp(ZOV::DirectoryListPresenter::Now() - 3900000000ULL);
    m_list->ProcessStorageEvents();
    EXPECT_FALSE(sp_directory->IsListing());

    m_list->SetListingStamp(ZOV::DirectoryListPresenter::Now() - 4000000000ULL);
    m_list->ProcessStorageEvents();
    EXPECT_TRUE(sp_directory->IsListing());
    EXPECT_EQ(m_list->GetListingStamp(), 0u);
    m_list->ProcessStorageEvents(); // no second cycle while one runs
    EXPECT_EQ(m_list->GetListingStamp(), 0u);
    Pump();
    EXPECT_FALSE(sp_directory->IsListing());
    EXPECT_NE(m_list->GetListingStamp(), 0u);

    // An inactive list is not pumped and not re-listed.
    m_list->SetActive(false);
    EXPECT_FALSE(m_list->PumpStorage());
    // Makes the last cycle look very old, so only the inactive state can be holding the listing
    // back.
    m_list->SetListingStamp(1);
    m_list->ProcessStorageEvents();
    EXPECT_FALSE(sp_directory->IsListing());
    // Activation lists at once.
    m_list->SetActive(true);
    EXPECT_TRUE(sp_directory->IsListing());
}

// Counts the listings a folder's storage finishes: one per listing asked for.
class ListingCounter : public ZOV::Receiver<ZOV::IStorageManagerCallback>
{
public:
    void OnStorageManagerNewFile(CaptureFilesStorage::IFile*) override {}
    void OnStorageManagerListUpdated(bool) override { ++m_listings; }
    void OnStorageManagerError(unsigned int) override {}
    void OnStorageManagerDisconnected(const ZOV::StorageManager&) override {}
    int m_listings = 0;
};

TEST_F(DirectoryListTest, ActivationAfterTheRebuildListsEveryFolderOnce)
{
    const std::string a = Folder("a", {"a.zov_frame"});
    const std::string b = Folder("b", {"b.zov_frame"});
    m_settings->updateOpenFileLocation(Q(a), true);
    m_settings->updateOpenFileLocation(Q(b), true);
    MakeList();
    {
        CScopedLock lock(m_presenter_section);
        m_list->InitStorage(kAllKinds, nullptr, false);
    }
    // Created at full size and never grown, because the storages are given these elements by
    // reference and a reallocation would move them.
    std::vector<ListingCounter> counters(2);
    const std::vector<std::shared_ptr<ZOV::StorageManager>> storages = {Dir(a).GetStorageManager(),
                                                                        Dir(b).GetStorageManager()};
    for (size_t i = 0; i < storages.size(); ++i)
    {
        ASSERT_TRUE(storages[i]);
        // Nothing has been pumped since the rebuild, so the listing it asked for is still
        // undelivered and the counters will see it.
        storages[i]->AddReceiver(counters[i]);
    }

    // The rebuild has asked for the listing; activating while it runs asks for none, and no cycle starts
    // on top of it however long ago the last one ended.
    m_list->SetActive(true);
    EXPECT_EQ(m_list->GetListingStamp(), 0u);
    Pump();
    for (const ListingCounter& counter : counters)
        EXPECT_EQ(counter.m_listings, 1);
    EXPECT_EQ(m_list->filesCount(), 2);
    EXPECT_NE(m_list->GetListingStamp(), 0u);

    // Once the cycle is over, activating again lists at once.
    m_list->SetActive(false);
    m_list->SetActive(true);
    Pump();
    for (const ListingCounter& counter : counters)
        EXPECT_EQ(counter.m_listings, 2);
    // The list keeps its storages beyond this test body, while the counters are local, so they
    // must be unsubscribed before they go out of scope.
    for (size_t i = 0; i < storages.size(); ++i)
        storages[i]->RemoveReceiver(&counters[i]);
}

TEST_F(DirectoryListTest, AFolderThatVanishesAndComesBackIsListedAgain)
{
    const std::string folder = Folder("caps", {"a.zov_frame", "b.zov_frame"});
    StartLocal();
    m_list->AddDirectory(Q(folder), false);
    Pump();
    ASSERT_EQ(m_list->origFilesCount(), 2);
    ASSERT_TRUE(QDir(Q(folder)).removeRecursively());
    // An ancient stamp ends the four-second wait, so the next pumping starts a new cycle. That
    // cycle finds the folder gone and empties its file list.
    m_list->SetListingStamp(1);
    Pump();
    EXPECT_EQ(m_list->origFilesCount(), 0);
    EXPECT_EQ(m_list->selectedFile(), nullptr);
    // The update loop drops a vanished folder from the view; its location stays remembered.
    m_list->RemoveDirectory(Q(folder));
    EXPECT_TRUE(Locations().contains(Q(folder)));

    // The same path comes back with a different content: a again, c new, b missing. The count of 2
    // alone would not tell this from the old list, so c is looked up by name.
    Folder("caps", {"a.zov_frame", "c.zov_frame"});
    m_list->AddDirectory(Q(folder), false);
    Pump();
    EXPECT_EQ(m_list->origFilesCount(), 2);
    EXPECT_TRUE(ByName(Files(folder), "c.zov_frame"));
    EXPECT_EQ(m_list->selectedFileIndex(), 0);
}

TEST_F(DirectoryListTest, ChangingTheFormatRebuildsEveryFolder)
{
    const std::string folder = Folder("caps", {"a.zov_frame"});
    WriteDx12Frame(folder, "b.zov_frame");
    StartLocal();
    m_list->AddDirectory(Q(folder), false);
    Pump();
    EXPECT_EQ(m_list->origFilesCount(), 2);
    // Mask 32 matches the DX12 capture b but not a. The files are read only after another pump,
    // because the rebuilt folder has to be listed again.
    m_list->SetFilesFormat(32);
    Pump();
    EXPECT_EQ(Names(Files(folder)), QStringList({"b.zov_frame"}));
}
} // namespace
