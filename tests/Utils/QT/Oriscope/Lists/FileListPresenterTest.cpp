// One folder's file list over real captures: listing, metadata, thumbnails, sort, pins, filter, delete,
// rename, open and the selection as captures come and go.

#include "ListsFixture.h"

#include "Utils/QT/Oriscope/DirectoryPresenter.h"
#include "Utils/QT/Oriscope/FileListPresenter.h"

#include <QAbstractItemModelTester>
#include <QFileInfo>
#include <QQmlComponent>
#include <QSignalSpy>

using namespace ZovTest;

namespace
{
// Checks one folder's file list from the first listing to deletion, with captures that exist on
// disk. Listed writes the captures, fixes their times and returns the list once it is complete,
// and the tests then act through the list or a single capture. Two kinds of index run through the
// checks: the original index counts every capture, while the shown index counts rows after
// sorting, pinning and filtering. The selection has to stay on the same capture while both change.
class FileListTest : public ListsFixture
{
protected:
    // A listed folder of Direct3D 11 frames with the given times.
    ZOV::FileListPresenter& Listed(const std::vector<std::pair<std::string, int64_t>>& captures,
                                   const std::string& name = "caps")
    {
        std::vector<std::string> names;
        for (const auto& capture : captures)
            names.push_back(capture.first);
        m_folder = Folder(name, names);
        // Times are set before the folder is added, because the default date sort depends on them.
        Times(m_folder, captures);
        // The list is started only if the test has not already done so.
        if (!m_list)
            StartLocal();
        m_list->AddDirectory(QString::fromStdString(m_folder), false);
        Pump();
        return Files(m_folder);
    }

    void Delete(ZOV::FileListPresenter& files, const QString& name)
    {
        const std::shared_ptr<ZOV::FilePresenter> sp_file = ByName(files, name);
        // A failed ASSERT leaves only this helper, not the test that called it.
        ASSERT_TRUE(sp_file) << name.toStdString();
        // deleteFile refuses an unmarked capture, so the mark comes first.
        sp_file->SetMarkedForDelete(true);
        sp_file->deleteFile();
        Pump();
    }

    // Path of the folder made last by Listed.
    std::string m_folder;
};

TEST_F(FileListTest, ListsCapturesWithMetadataThumbnailsAndTheFirstOneSelected)
{
    // Thumbnails of 400x50, small enough for QML to show without Qt's thread pool.
    const std::string folder = Folder("caps", {});
    for (const char* name : {"a.zov_frame", "b.zov_frame", "c.zov_frame"})
        ZovTest::WriteDxFrame(folder, name, ZovTest::FlatThumbnailDx11Frame(8));
    // The times disagree with the order of the names, so the expected b, c, a can only come from
    // the date.
    Times(folder, {{"a.zov_frame", 1000}, {"b.zov_frame", 3000}, {"c.zov_frame", 2000}});
    StartLocal();
    // The spies are in place before the folder is added, so changes made during the listing are
    // counted.
    QSignalSpy files_count(m_list.get(), &ZOV::DirectoryListPresenter::filesCountChanged);
    QSignalSpy selected(m_list.get(), &ZOV::DirectoryListPresenter::selectedFileChanged);
    m_list->AddDirectory(QString::fromStdString(folder), false);
    ZOV::FileListPresenter& files = Files(folder);
    QAbstractItemModelTester tester(&files, QAbstractItemModelTester::FailureReportingMode::Fatal);
    QSignalSpy loading(&files, &ZOV::FileListPresenter::isLoadingChanged);
    Pump();

    EXPECT_EQ(Names(files), QStringList({"b.zov_frame", "c.zov_frame", "a.zov_frame"}));
    EXPECT_FALSE(files.isLoading());
    EXPECT_FALSE(m_list->isLoading());
    ASSERT_GE(loading.count(), 1);
    // The signal carries the new state, and the last one has to say that loading is over.
    EXPECT_FALSE(loading.last().at(0).toBool());
    EXPECT_EQ(m_list->filesCount(), 3);
    EXPECT_EQ(m_list->origFilesCount(), 3);
    // At least one and not an exact number, since captures may arrive in several steps.
    EXPECT_GE(files_count.count(), 1);
    EXPECT_EQ(m_list->selectedFileIndex(), 0);
    ASSERT_NE(m_list->selectedFile(), nullptr);
    EXPECT_EQ(m_list->selectedFile()->fileName(), "b.zov_frame");
    EXPECT_GE(selected.count(), 1);
    ASSERT_NE(m_list->selectedFileMetadata(), nullptr);
    EXPECT_EQ(m_list->selectedFileMetadata()->count(), 5);

    for (int row = 0; row < files.count(); ++row)
    {
        const std::shared_ptr<ZOV::FilePresenter> sp_file = files.GetFile(row);
        EXPECT_TRUE(sp_file->isInitialized());
        EXPECT_EQ(sp_file->formattedApiName(), "DirectX 11");
        EXPECT_EQ(sp_file->GetDeviceText(), "Sample PC");
        EXPECT_EQ(sp_file->GetResolution(), "1920x1080");
        EXPECT_EQ(sp_file->GetFilePath(), QString::fromStdString(folder) + "/" + sp_file->fileName());
        // The thumbnail as QML shows it: an Image of the engine that holds the provider.
        const QUrl url = sp_file->imageSource();
        EXPECT_EQ(url.scheme(), "image");
        QQmlComponent component(&m_engine);
        // The address is passed in as an initial property, so the image already has its source
        // when creation completes.
        component.setData("import QtQuick 2.0\nImage { property url thumbnail; source: thumbnail }", QUrl());
        std::unique_ptr<QObject> image(component.createWithInitialProperties({{"thumbnail", url}}));
        ASSERT_TRUE(image) << component.errorString().toStdString();
        // Status 1 is Image.Ready. It is read right after creation, so the thumbnail must already
        // have loaded by then.
        EXPECT_EQ(image->property("status").toInt(), 1) << url.toString().toStdString();
        EXPECT_EQ(image->property("sourceSize").toSize(), QSize(400, 50));
    }
    // Three captures share one API, and the set names it once.
    EXPECT_EQ(files.GetApiNames(), std::set<std::string>({"DirectX 11"}));
}

TEST_F(FileListTest, SortsByDateNewestFirstAndByNameIgnoringCase)
{
    // b and d share the time 200 to test ties. The outer places are certain: c has 300 and A has
    // 100.
    ZOV::FileListPresenter& files =
        Listed({{"b.zov_frame", 200}, {"A.zov_frame", 100}, {"c.zov_frame", 300}, {"d.zov_frame", 200}});
    EXPECT_EQ(files.GetSortType(), 1);
    const QStringList by_date = Names(files);
    EXPECT_EQ(by_date.first(), "c.zov_frame");
    EXPECT_EQ(by_date.last(), "A.zov_frame");
    // Equal times keep their original order.
    const int b = files.FindOrigIndex(ByName(files, "b.zov_frame").get());
    const int d = files.FindOrigIndex(ByName(files, "d.zov_frame").get());
    // The storage may report b and d in either order, so the test compares the shown order with
    // the original one instead of fixing it.
    EXPECT_EQ(by_date.indexOf("b.zov_frame") < by_date.indexOf("d.zov_frame"), b < d);

    QSignalSpy sort_type(m_list.get(), &ZOV::DirectoryListPresenter::sortTypeChanged);
    m_list->setSortType(ZOV::DirectoryListPresenter::SortByName);
    EXPECT_EQ(Names(files), QStringList({"A.zov_frame", "b.zov_frame", "c.zov_frame", "d.zov_frame"}));
    // One change gives one signal, and the settings and the sort combo follow without further
    // calls.
    EXPECT_EQ(sort_type.count(), 1);
    EXPECT_EQ(m_settings->openFileSortType(), 0);
    EXPECT_EQ(m_list->sortByCombo()->currentName(), "Name");
}

TEST_F(FileListTest, PinnedCapturesComeFirstAndStalePinsOfThisFolderAreForgotten)
{
    const std::string folder = Folder("caps", {"a.zov_frame", "b.zov_frame", "c.zov_frame"});
    const QString other_key = QString::fromStdString(m_temp / "other") + "/x.zov_frame";
    // Three pins that must be treated differently: one of a present capture, one of a missing
    // capture in this folder, and one in a folder that is not listed.
    m_settings->updatePinnedFile(Key(folder, "c.zov_frame"), true);
    m_settings->updatePinnedFile(Key(folder, "gone.zov_frame"), true);
    m_settings->updatePinnedFile(other_key, true);
    StartLocal();
    m_list->setSortType(ZOV::DirectoryListPresenter::SortByName);
    m_list->AddDirectory(QString::fromStdString(folder), false);
    Pump();

    ZOV::FileListPresenter& files = Files(folder);
    // Pinned c jumps ahead, and a and b follow by name.
    EXPECT_EQ(Names(files), QStringList({"c.zov_frame", "a.zov_frame", "b.zov_frame"}));
    EXPECT_TRUE(m_settings->pinnedFiles().contains(Key(folder, "c.zov_frame")));
    EXPECT_FALSE(m_settings->pinnedFiles().contains(Key(folder, "gone.zov_frame")));
    // Listing this folder says nothing about captures elsewhere, so that pin has to survive.
    EXPECT_TRUE(m_settings->pinnedFiles().contains(other_key));

    // Pinned ones keep the sort among themselves.
    ByName(files, "b.zov_frame")->setIsPinned(true);
    EXPECT_EQ(Names(files), QStringList({"b.zov_frame", "c.zov_frame", "a.zov_frame"}));
    EXPECT_TRUE(m_settings->pinnedFiles().contains(Key(folder, "b.zov_frame")));
    m_list->setSortType(ZOV::DirectoryListPresenter::SortByDate);
    // This test sets no times, so under the date sort only the membership of the first two rows is
    // certain, not their order.
    const QStringList first_two = Names(files).mid(0, 2);
    EXPECT_EQ(QSet<QString>(first_two.begin(), first_two.end()),
              QSet<QString>({"b.zov_frame", "c.zov_frame"}));
}

TEST_F(FileListTest, OpeningByNameBeforeTheListingEndsKeepsThePinsOfCapturesNotReportedYet)
{
    const std::vector<std::string> names{"a.zov_frame", "b.zov_frame", "c.zov_frame"};
    const std::string folder = Folder("caps", names);
    // All three are pinned, because a cleanup run too early would drop the pins of whichever
    // captures had not been reported.
    for (const std::string& name : names)
        m_settings->updatePinnedFile(Key(folder, QString::fromStdString(name)), true);
    // Whichever capture the storage reports first, the open commits early: try each one.
    const QString stale = Key(folder, "gone.zov_frame");
    for (const std::string& name : names)
    {
        // Each round removes this pin at the end of its listing, so it has to be put back for the
        // next one.
        m_settings->updatePinnedFile(stale, true);
        // A new list makes each round start from an unlisted folder.
        MakeList();
        StartLocal();
        // The name is asked for before Pump, while the folder has no captures yet.
        m_list->AddDirectory(QString::fromStdString(folder), false)
            ->OpenFileByName(QString::fromStdString(name));
        Pump();
        ZOV::FileListPresenter& files = Files(folder);
        ASSERT_EQ(files.origCount(), 3);
        // Once the listing is complete the pins are restored, also when the open took its last capture.
        EXPECT_FALSE(m_settings->pinnedFiles().contains(stale)) << name;
        for (const std::string& pinned : names)
        {
            EXPECT_TRUE(m_settings->pinnedFiles().contains(Key(folder, QString::fromStdString(pinned))))
                << pinned;
            EXPECT_TRUE(ByName(files, QString::fromStdString(pinned))->isPinned()) << pinned;
        }
        ASSERT_FALSE(m_opener->Opens().empty());
        EXPECT_EQ(m_opener->Opens().back().path, QString::fromStdString(folder + "/" + name));
    }
}

// A filter text and the names it should leave, in the order of the date sort.
struct FilterCase
{
    const char* filter;
    QStringList shown;
};

TEST_F(FileListTest, FilterTextMatchesNameApiResolutionDeviceAndEveryGpu)
{
    const std::string folder = Folder("caps", {"alpha.zov_frame"});
    // Starts from the sample frame and changes only the device and GPU texts, so those words can
    // match no other capture.
    Dx12Frame dx12 = SampleDx12Frame();
    dx12.device = "Workstation";
    dx12.gpu = "Radeon/Second";
    WriteDx12Frame(folder, "beta.zov_frame", dx12);
    WriteDxFrame(folder, "gamma.zov_frame", SampleLegacyDxFrame());
    // Descending times fix the row order as alpha, beta, gamma, so each case can be compared as an
    // ordered list.
    Times(folder, {{"alpha.zov_frame", 300}, {"beta.zov_frame", 200}, {"gamma.zov_frame", 100}});
    StartLocal();
    m_list->AddDirectory(QString::fromStdString(folder), false);
    Pump();
    ZOV::FileListPresenter& files = Files(folder);

    // Matching finds parts of words and ignores case. "directx 1" is contained in DirectX 11, 12
    // and 10, so it keeps all three, while "directx 12" keeps one. Both halves of the GPU text
    // match on their own.
    const std::vector<FilterCase> cases{
        {"ALP", {"alpha.zov_frame"}},
        {"directx 12", {"beta.zov_frame"}},
        {"directx 1", {"alpha.zov_frame", "beta.zov_frame", "gamma.zov_frame"}},
        {"2560x1440", {"beta.zov_frame"}},
        {"sample pc", {"alpha.zov_frame", "gamma.zov_frame"}},
        {"workSTATION", {"beta.zov_frame"}},
        {"second", {"beta.zov_frame"}},
        {"radeon", {"beta.zov_frame"}},
        {"nothing like it", {}},
        {"", {"alpha.zov_frame", "beta.zov_frame", "gamma.zov_frame"}},
    };
    for (const FilterCase& c : cases)
    {
        m_list->setFilterText(c.filter);
        EXPECT_EQ(Names(files), c.shown) << c.filter;
        EXPECT_EQ(m_list->filesCount(), c.shown.size()) << c.filter;
        // The original count must not follow the filter.
        EXPECT_EQ(m_list->origFilesCount(), 3);
    }

    // The host's AcceptFile has the last word.
    m_opener->SetAcceptFilter([](ZOV::IFileInfo* p_file) { return p_file->GetStats().api != "DirectX 10"; });
    // The list cannot know that the host's rule changed, so it has to be told to filter again. The
    // filter text is empty by now, so only the host hides gamma.
    m_list->Refresh();
    EXPECT_EQ(Names(files), QStringList({"alpha.zov_frame", "beta.zov_frame"}));
}

TEST_F(FileListTest, DeletesOnlyAMarkedCapture)
{
    ZOV::FileListPresenter& files =
        Listed({{"a.zov_frame", 300}, {"b.zov_frame", 200}, {"c.zov_frame", 100}});
    ScopedLogCapture log;
    const std::shared_ptr<ZOV::FilePresenter> sp_b = ByName(files, "b.zov_frame");
    sp_b->deleteFile();
    Pump();
    // Without the mark the call logs and leaves both the file and its row alone.
    EXPECT_TRUE(Contains(log.Messages(), "m_is_marked_for_delete: "));
    EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(m_folder + "/b.zov_frame")));
    EXPECT_EQ(files.origCount(), 3);

    Delete(files, "b.zov_frame");
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(m_folder + "/b.zov_frame")));
    // The row goes together with the file, and the others keep their order.
    EXPECT_EQ(Names(files), QStringList({"a.zov_frame", "c.zov_frame"}));
    EXPECT_EQ(m_list->origFilesCount(), 2);
    // The removed presenter stays safe to ask.
    EXPECT_EQ(sp_b->fileName(), "b.zov_frame");
}

TEST_F(FileListTest, RenamesThroughTheNameRowAndReportsAnExistingNameToTheHost)
{
    ZOV::FileListPresenter& files = Listed({{"a.zov_frame", 300}, {"b.zov_frame", 200}});
    // Item 0 of the metadata is the name row, and a rename starts there.
    std::shared_ptr<ZOV::BaseListModel> sp_rows = ByName(files, "a.zov_frame")->GetMetadata();
    auto* p_name_row = qobject_cast<ZOV::FileMetadataRecord*>(sp_rows->getItem(0));
    ASSERT_NE(p_name_row, nullptr);
    // The name is given without its extension, and the file on disk still gets it.
    p_name_row->requestValueChange("renamed");
    Pump();
    EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(m_folder + "/renamed.zov_frame")));
    EXPECT_TRUE(ByName(files, "renamed.zov_frame"));
    EXPECT_TRUE(m_errors.Codes().empty());

    // Looks up the capture again under its new name, since the old one no longer finds anything.
    sp_rows = ByName(files, "renamed.zov_frame")->GetMetadata();
    qobject_cast<ZOV::FileMetadataRecord*>(sp_rows->getItem(0))->requestValueChange("b");
    Pump();
    // b.zov_frame already exists, so the host gets code 7 and the file keeps its present name.
    EXPECT_EQ(m_errors.Codes(), std::vector<unsigned int>({7}));
    EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(m_folder + "/renamed.zov_frame")));
}

TEST_F(FileListTest, OpensThroughTheHostAndReportsTheProgressAsInProgress)
{
    ZOV::FileListPresenter& files = Listed({{"a.zov_frame", 300}, {"b.zov_frame", 200}});
    QSignalSpy in_progress(m_list.get(), &ZOV::DirectoryListPresenter::isFileOpenInProgressChanged);
    // b is the second row, so it is not the capture selected after listing. That makes the later
    // check on selectedFile meaningful.
    const std::shared_ptr<ZOV::FilePresenter> sp_b = ByName(files, "b.zov_frame");
    sp_b->openFile();

    // The host is asked inside openFile, so no Pump is needed.
    ASSERT_EQ(m_opener->Opens().size(), 1u);
    EXPECT_EQ(m_opener->Opens()[0].path, QString::fromStdString(m_folder + "/b.zov_frame"));
    EXPECT_EQ(m_list->selectedFile(), sp_b.get());
    EXPECT_EQ(sp_b->progressPresenter()->progressName(), "Opening");
    EXPECT_TRUE(m_list->isFileOpenInProgress());
    EXPECT_TRUE(m_list->IsSelectedFileInProgress());
    // The list signals once when the opening starts and once when it ends, which makes two after
    // completion.
    EXPECT_EQ(in_progress.count(), 1);

    // The host reports the end through the request it was given, and this clears the progress at
    // once.
    m_opener->LastRequest()->ReportCompleted();
    EXPECT_FALSE(sp_b->progressPresenter()->isProgressActive());
    EXPECT_FALSE(m_list->isFileOpenInProgress());
    EXPECT_FALSE(m_list->IsSelectedFileInProgress());
    EXPECT_EQ(in_progress.count(), 2);
}

TEST_F(FileListTest, RemovingACaptureKeepsTheSelectionOnItsCapture)
{
    ZOV::FileListPresenter& files =
        Listed({{"a.zov_frame", 400}, {"b.zov_frame", 300}, {"c.zov_frame", 200}, {"d.zov_frame", 100}});
    m_list->setSortType(ZOV::DirectoryListPresenter::SortByName);
    // Every other capture goes in turn, the ones before the selection in original order included.
    const QString kept = files.GetOrigFile(files.origCount() - 1)->fileName();
    ByName(files, kept)->selectFile();
    while (files.origCount() > 1)
    {
        // A copy of the name, still needed for the message after the capture is gone.
        const QString victim = files.GetOrigFile(0)->fileName();
        Delete(files, victim);
        ASSERT_NE(m_list->selectedFile(), nullptr);
        EXPECT_EQ(m_list->selectedFile()->fileName(), kept) << "after removing " << victim.toStdString();
        // The stored index is compared with a fresh lookup, which would reveal one that had not
        // moved down after the removal.
        EXPECT_EQ(files.GetSelectedOrigIndex(), files.FindOrigIndex(ByName(files, kept).get()));
        // The shown index follows the name sort, so it is checked separately from the original
        // one.
        EXPECT_EQ(files.selectedIndex(), Names(files).indexOf(kept));
    }
}

TEST_F(FileListTest, RemovingTheSelectedLastRowSelectsTheNewLastRow)
{
    ZOV::FileListPresenter& files =
        Listed({{"a.zov_frame", 300}, {"b.zov_frame", 200}, {"c.zov_frame", 100}});
    // Row 2 is c, the oldest capture and therefore the last row.
    files.setSelectedIndex(2);
    QSignalSpy selected_index(&files, &ZOV::FileListPresenter::selectedIndexChanged);
    Delete(files, "c.zov_frame");
    // Row 2 no longer exists after the removal, so the selection falls back to row 1, which is now
    // the last.
    EXPECT_EQ(files.selectedIndex(), 1);
    EXPECT_EQ(m_list->selectedFile()->fileName(), "b.zov_frame");
    ASSERT_GE(selected_index.count(), 1);
    // Listeners are told the new row itself, not just that something changed.
    EXPECT_EQ(selected_index.last().at(0).toInt(), 1);
}

TEST_F(FileListTest, NewCapturesOfAFilteredListGoAfterEveryOriginalItem)
{
    ZOV::FileListPresenter& files =
        Listed({{"a.zov_frame", 400}, {"b.zov_frame", 300}, {"c.zov_frame", 200}, {"d.zov_frame", 100}});
    // Taken by original position, because the test is about this index staying 3 when a capture is
    // added.
    const std::shared_ptr<ZOV::FilePresenter> sp_last = files.GetOrigFile(3);
    sp_last->selectFile();
    // The first two original items are hidden: the shown count is below the original count.
    const QString hidden0 = files.GetOrigFile(0)->fileName();
    const QString hidden1 = files.GetOrigFile(1)->fileName();
    // The names are captured by value, since the opener keeps the filter and calls it later.
    m_opener->SetAcceptFilter(
        [hidden0, hidden1](ZOV::IFileInfo* p_file)
        {
            const QString name = static_cast<ZOV::FilePresenter*>(p_file)->fileName();
            return name != hidden0 && name != hidden1;
        });
    m_list->Refresh();
    // Two rows are shown and four originals exist. A new capture placed by the shown count would
    // land at index 2 and push the selected one from 3 to 4.
    ASSERT_EQ(files.count(), 2);

    WriteDxFrame(m_folder, "e.zov_frame");
    m_list->SetListingStamp(1);
    Pump();
    // The capture has to have arrived before the positions below can mean anything.
    ASSERT_EQ(files.origCount(), 5);
    EXPECT_EQ(files.GetOrigFile(4)->fileName(), "e.zov_frame");
    EXPECT_EQ(files.GetOrigFile(3), sp_last);
    EXPECT_EQ(m_list->selectedFile(), sp_last.get());
}

TEST_F(FileListTest, ReListingWithChangesReloadsTheMetadataOfHiddenCapturesToo)
{
    ZOV::FileListPresenter& files = Listed({{"a.zov_frame", 300}, {"b.zov_frame", 200}});
    // Hides b but leaves it among the original items, so it still has to be reloaded.
    m_list->setFilterText("a.zov");
    const std::shared_ptr<ZOV::FilePresenter> sp_hidden = ByName(files, "b.zov_frame");
    // Attached after the first listing, so only the reload is counted.
    QSignalSpy stats(sp_hidden.get(), &ZOV::FilePresenter::fileStatsChanged);
    // The new file is what makes the second listing differ from the first.
    WriteDxFrame(m_folder, "c.zov_frame");
    m_list->SetListingStamp(1);
    Pump();
    EXPECT_EQ(files.origCount(), 3);
    // Exactly one reload for the hidden capture, neither skipped nor repeated.
    EXPECT_EQ(stats.count(), 1);
}

TEST_F(FileListTest, SelectingAHiddenCaptureSelectsNothing)
{
    ZOV::FileListPresenter& files = Listed({{"a.zov_frame", 300}, {"b.zov_frame", 200}});
    m_list->setFilterText("a.zov");
    QSignalSpy selected_index(&files, &ZOV::FileListPresenter::selectedIndexChanged);
    // Answers true because the selection did change: the visible capture loses it and no other
    // gains it.
    EXPECT_TRUE(files.SetSelectedOrigIndex(files.FindOrigIndex(ByName(files, "b.zov_frame").get())));
    EXPECT_EQ(files.GetSelectedOrigIndex(), -1);
    ASSERT_GE(selected_index.count(), 1);
    EXPECT_EQ(selected_index.last().at(0).toInt(), -1);
    // The list gives an empty pointer and does not fall back to a visible capture.
    EXPECT_FALSE(files.GetSelectedFile());
}

TEST_F(FileListTest, CapturesReportedWhileInactiveStayPendingButLoadingEnds)
{
    const std::string folder = Folder("caps", {"a.zov_frame", "b.zov_frame"});
    StartLocal();
    std::shared_ptr<ZOV::DirectoryPresenter> sp_directory =
        m_list->AddDirectory(QString::fromStdString(folder), false);
    // Switched off after the listing was requested but before any of it is delivered.
    m_list->SetActive(false);
    // The storage thread pumps only an active list; deliver the listing by hand.
    for (int i = 0; i < 100; ++i)
    {
        // The storage works first and its events are delivered second. The fixed number of rounds
        // keeps the test from running forever.
        sp_directory->GetStorageManager()->PumpStorage();
        m_list->ProcessStorageEvents();
    }
    ZOV::FileListPresenter& files = sp_directory->GetFileList();
    // Loading ends with the listing even though no capture was added, so an inactive list does not
    // look busy.
    EXPECT_FALSE(files.isLoading());
    EXPECT_EQ(files.origCount(), 0);
    // Both captures are kept as pending rather than dropped.
    EXPECT_EQ(files.GetPendingFilesCount(), 2u);
}

TEST_F(FileListTest, RefusesASortTypeOutsideTheSortTypes)
{
    ZOV::FileListPresenter& files = Listed({{"a.zov_frame", 100}, {"b.zov_frame", 200}});
    ScopedLogCapture log;
    // One value just past the end, one below the range and one far outside.
    for (int bad : {2, -1, 77})
    {
        files.SetSortType(bad);
        EXPECT_EQ(files.GetSortType(), 1);
    }
    // Runs the sort again, which would bring out a bad type that had been stored.
    files.RefreshSelection();
    // Still newest first, b with 200 before a with 100, so the old sort type is in force.
    EXPECT_EQ(Names(files), QStringList({"b.zov_frame", "a.zov_frame"}));
    EXPECT_TRUE(Contains(log.Messages(), "IsValidSortType(sort_type): "));
    // The sorting code has its own complaint about an unknown type. Its absence shows that the
    // value was stopped before it got there.
    EXPECT_FALSE(
        Contains(log.Messages(), "::internal::unconditional_alert(): Sorting option is not supported!"));
}
} // namespace
