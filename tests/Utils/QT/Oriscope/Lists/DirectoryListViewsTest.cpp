// The directory list's views: combos, folder order, one selection across folders, counts, grid moves and
// the QML surface.

#include "ListsFixture.h"

#include "Utils/QT/Oriscope/DirectoryPresenter.h"
#include "Utils/QT/Oriscope/FileListPresenter.h"
#include "Utils/QT/Oriscope/FormatApiName.h"

#include <QAbstractItemModelTester>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QSignalSpy>
#include <QtQml>

using namespace ZovTest;

namespace
{
// Builds folders of real captures on disk, lists them through one directory list and checks what
// that list reports for all folders together. A test first writes captures and their times, then
// calls StartLocal, adds the folders and calls Pump. Folder contents are read only after Pump,
// because a listing arrives in steps and not inside AddDirectory. Most checks compare a position
// in the whole list with one folder's own index plus the number of captures in the folders before
// it.
class DirectoryViewsTest : public ListsFixture
{
protected:
    QString Q(const std::string& text) { return QString::fromStdString(text); }

    // Two listed folders: a with 5 captures (times 100..500), b with 3 (times 10..30).
    void TwoFolders(int a_count = 5, int b_count = 3)
    {
        // With the default counts the date sort shows a4 a3 a2 a1 a0 at indexes 0 to 4 and b2 b1
        // b0 at 5 to 7. The selection and grid tests count on these positions, so a change of
        // counts or times here changes their numbers.
        std::vector<std::string> a_names;
        std::vector<std::string> b_names;
        for (int i = 0; i < a_count; ++i)
            a_names.push_back("a" + std::to_string(i) + ".zov_frame");
        for (int i = 0; i < b_count; ++i)
            b_names.push_back("b" + std::to_string(i) + ".zov_frame");
        // The files must exist before their times can be set, and the times must be set before the
        // storage lists them.
        m_a = Folder("a", a_names);
        m_b = Folder("b", b_names);
        // The oldest a capture has time 100 and the newest b capture only 30, so folder a stays on
        // top under the date sort.
        for (int i = 0; i < a_count; ++i)
            SetCaptureTime(m_a + "/" + a_names[static_cast<size_t>(i)], 100 * (i + 1));
        for (int i = 0; i < b_count; ++i)
            SetCaptureTime(m_b + "/" + b_names[static_cast<size_t>(i)], 10 * (i + 1));
        StartLocal();
        // The testers are attached before any folder is added, so the first row insertions are
        // checked too. In Fatal mode a broken model signal aborts the run at the change that
        // caused it.
        m_testers.push_back(std::make_unique<QAbstractItemModelTester>(
            m_list.get(), QAbstractItemModelTester::FailureReportingMode::Fatal));
        m_testers.push_back(std::make_unique<QAbstractItemModelTester>(
            m_list->apiNamesCombo(), QAbstractItemModelTester::FailureReportingMode::Fatal));
        // A newly added folder goes to the front of the original order. Adding b and then a
        // therefore gives a, b, and an original index of the whole list is 5 plus the index inside
        // b.
        for (const std::string& folder : {m_b, m_a})
        {
            const auto sp_directory = m_list->AddDirectory(Q(folder), false);
            // Attached while the folder is still waiting for its captures, so their arrival in
            // Pump is checked as well.
            m_testers.push_back(std::make_unique<QAbstractItemModelTester>(
                &sp_directory->GetFileList(), QAbstractItemModelTester::FailureReportingMode::Fatal));
        }
        Pump();
    }

    QStringList ComboNames(ZOV::TextComboPresenter& combo)
    {
        // Names are collected in row order, so comparing the result checks the order of the
        // entries and not just their presence.
        QStringList names;
        for (int i = 0; i < combo.count(); ++i)
            names << combo.getNameByIndex(i);
        return names;
    }

    // Full folder paths, filled by TwoFolders and empty in tests that build their own folders.
    std::string m_a;
    std::string m_b;
    // Every model change of the list, the API combo and both folders' lists is checked as it happens.
    std::vector<std::unique_ptr<QAbstractItemModelTester>> m_testers;
};

TEST_F(DirectoryViewsTest, CombosStartWithTheirEntriesAndFollowTheSettings)
{
    // The order matters as much as the names: the API combo shows the APIs it finds in this order.
    EXPECT_EQ(ZOV::ApiFilterNames,
              std::vector<std::string>({"DirectX", "DirectX 9", "DirectX 10", "DirectX 11", "DirectX 12",
                                        "Vulkan", "Metal", "OpenGL ES", "OpenGL", "Other"}));
    // Set before the list is made, because the view mode combo takes its starting entry from the
    // settings: 1 gives "Tiles".
    m_settings->setOpenFileViewMode(1);
    MakeList();
    QAbstractItemModelTester tester(m_list->sortByCombo(),
                                    QAbstractItemModelTester::FailureReportingMode::Fatal);
    EXPECT_EQ(ComboNames(*m_list->sortByCombo()), QStringList({"Name", "Date"}));
    EXPECT_EQ(m_list->sortByCombo()->currentName(), "Date");
    EXPECT_EQ(ComboNames(*m_list->viewModeCombo()), QStringList({"Thumbnails", "Tiles"}));
    EXPECT_EQ(m_list->viewModeCombo()->currentName(), "Tiles");
    // Without captures the API combo has no rows at all, not even "All".
    EXPECT_EQ(m_list->apiNamesCombo()->count(), 0);

    // The user's choice goes to the settings; a value outside the modes only logs.
    m_list->viewModeCombo()->setCurrentIndex(0);
    EXPECT_EQ(m_settings->openFileViewMode(), 0);
    // Capturing starts after the valid change, so the log holds just the three refused values.
    ScopedLogCapture log;
    // Both enumerations have two values, 0 and 1, so 2 is the first one past the end. The -1 below
    // tests the lower bound.
    m_list->OnViewModeChanged(2);
    m_list->OnSortByComboCurrentValueChanged(2);
    m_list->OnSortByComboCurrentValueChanged(-1);
    EXPECT_EQ(log.Messages(),
              std::vector<std::string>(
                  {"0 <= view_mode && view_mode < static_cast<int>(ViewMode::Count): ",
                   "0 <= sort_by_value && sort_by_value < static_cast<int>(SortType::Count): ",
                   "0 <= sort_by_value && sort_by_value < static_cast<int>(SortType::Count): "}));
    // The refused values left the sort at 1, which is by date.
    EXPECT_EQ(m_list->GetSortType(), 1);

    // The combo also works as an input: choosing its row 0 changes the list's sort type.
    m_list->sortByCombo()->setCurrentIndex(0);
    EXPECT_EQ(m_list->sortType(), ZOV::DirectoryListPresenter::SortByName);
}

TEST_F(DirectoryViewsTest, ApiComboListsThePresentApisInTheFixedOrderAndFilters)
{
    // The captures are written in the order 11, 12, 10, so the combo's order 10, 11, 12 cannot
    // come from the order of creation.
    const std::string folder = Folder("caps", {"dx11.zov_frame"});
    WriteDx12Frame(folder, "dx12.zov_frame");
    WriteDxFrame(folder, "dx10.zov_frame", SampleLegacyDxFrame());
    StartLocal();
    m_list->AddDirectory(Q(folder), false);
    Pump();
    ZOV::TextComboPresenter& combo = *m_list->apiNamesCombo();
    EXPECT_EQ(ComboNames(combo), QStringList({"All", "DirectX 10", "DirectX 11", "DirectX 12"}));
    // At this point a row's value equals its position: 0 is "All" and 3 is "DirectX 12".
    for (int i = 0; i < combo.count(); ++i)
        EXPECT_EQ(combo.getValueByIndex(i), i);
    EXPECT_EQ(combo.currentName(), "All");

    combo.setCurrentIndex(3);
    EXPECT_EQ(m_list->GetApiFilter(), "DirectX 12");
    EXPECT_EQ(Names(Files(folder)), QStringList({"dx12.zov_frame"}));

    // The chosen API stays chosen when another one goes.
    const std::shared_ptr<ZOV::FilePresenter> sp_dx10 = ByName(Files(folder), "dx10.zov_frame");
    // The filter hides this capture, yet ByName found it, so the lookup does not depend on what is
    // shown. The mark must come before deleteFile, which otherwise only logs.
    sp_dx10->SetMarkedForDelete(true);
    sp_dx10->deleteFile();
    Pump();
    // The row of DirectX 12 moves from 3 to 2 here. The choice has to follow the name, since
    // keeping index 3 would point past the end.
    EXPECT_EQ(ComboNames(combo), QStringList({"All", "DirectX 11", "DirectX 12"}));
    EXPECT_EQ(combo.currentName(), "DirectX 12");
    EXPECT_EQ(m_list->GetApiFilter(), "DirectX 12");

    // When the chosen one goes, "All" becomes current and every capture is shown again.
    const std::shared_ptr<ZOV::FilePresenter> sp_dx12 = ByName(Files(folder), "dx12.zov_frame");
    sp_dx12->SetMarkedForDelete(true);
    sp_dx12->deleteFile();
    Pump();
    EXPECT_EQ(ComboNames(combo), QStringList({"All", "DirectX 11"}));
    EXPECT_EQ(combo.currentName(), "All");
    // "All" is kept as an empty filter, not as the word itself.
    EXPECT_TRUE(m_list->GetApiFilter().isEmpty());
    EXPECT_EQ(Names(Files(folder)), QStringList({"dx11.zov_frame"}));
}

TEST_F(DirectoryViewsTest, FoldersShowTheCurrentOneFirstThenTheOnesWithCaptures)
{
    // The name begins with E, so a plain name sort would not put this folder last. It ends up
    // there because it has no captures.
    const std::string empty = Folder("Empty", {});
    // The capital Z would come before the lower-case names in a case-sensitive sort, so the
    // by-name order below also shows that case is ignored.
    const std::string upper = Folder("Zeta", {"z.zov_frame"});
    const std::string lower = Folder("alpha", {"y.zov_frame"});
    const std::string newer = Folder("beta", {"x.zov_frame"});
    // Each folder has one capture, so its time decides the folder's place: beta 300, alpha 200,
    // Zeta 100.
    SetCaptureTime(upper + "/z.zov_frame", 100);
    SetCaptureTime(lower + "/y.zov_frame", 200);
    SetCaptureTime(newer + "/x.zov_frame", 300);
    StartLocal();
    for (const std::string& folder : {empty, upper, lower, newer})
        m_list->AddDirectory(Q(folder), false);
    Pump();
    // Reads the shown order afresh at each call, because each step below rearranges the folders.
    const auto order = [this]()
    {
        QStringList paths;
        for (int row = 0; row < m_list->count(); ++row)
            paths << m_list->ShownDirectory(row)->GetPath();
        return paths;
    };
    EXPECT_EQ(order(), QStringList({Q(newer), Q(lower), Q(upper), Q(empty)}));
    m_list->setSortType(ZOV::DirectoryListPresenter::SortByName);
    EXPECT_EQ(order(), QStringList({Q(lower), Q(newer), Q(upper), Q(empty)}));
    // Being current outranks having captures: the empty folder moves from last to first while the
    // other three keep their order by name.
    m_list->SetCurrentDirectoryPath(Q(empty));
    EXPECT_EQ(order(), QStringList({Q(empty), Q(lower), Q(newer), Q(upper)}));
}

TEST_F(DirectoryViewsTest, SetSortTypeRefusesValuesOutsideTheSortTypes)
{
    TwoFolders();
    // Taken before the refused values, to prove later that a refresh does not reorder anything.
    const QStringList before = AllNames();
    QSignalSpy sort_type(m_list.get(), &ZOV::DirectoryListPresenter::sortTypeChanged);
    ScopedLogCapture log;
    // The refusal is tried by direct call and through the Qt property, with values above and below
    // the range.
    m_list->SetSortType(2);
    // setProperty answers true because the property exists and takes an int. It does not tell
    // whether the setter accepted the value.
    EXPECT_TRUE(m_list->setProperty("sortType", 7));
    m_list->SetSortType(-1);
    EXPECT_EQ(m_list->GetSortType(), 1);
    EXPECT_EQ(sort_type.count(), 0);
    EXPECT_EQ(log.Messages(), std::vector<std::string>(3, "IsValidSortType(sort_type): "));
    // A bad value that had been stored quietly would take effect in this refresh.
    m_list->Refresh();
    EXPECT_EQ(AllNames(), before);
    EXPECT_EQ(m_settings->openFileSortType(), 1);
}

TEST_F(DirectoryViewsTest, OneSelectionSpansEveryFolder)
{
    TwoFolders();
    // Newest top capture first: a, then b.
    ASSERT_EQ(m_list->ShownDirectory(0)->GetPath(), Q(m_a));
    ZOV::FileListPresenter& a = Files(m_a);
    ZOV::FileListPresenter& b = Files(m_b);
    // Once the listing ends, the first shown capture is selected without anyone asking, here a4
    // with the newest time.
    ASSERT_EQ(m_list->selectedFileIndex(), 0);
    ASSERT_EQ(m_list->selectedFile()->fileName(), "a4.zov_frame");

    // Moving between folders clears one selection and sets another, but listeners must hear a
    // single change.
    QSignalSpy selected(m_list.get(), &ZOV::DirectoryListPresenter::selectedFileChanged);
    const std::shared_ptr<ZOV::FilePresenter> sp_b1 = ByName(b, "b1.zov_frame");
    sp_b1->selectFile();
    EXPECT_EQ(selected.count(), 1);
    EXPECT_EQ(a.GetSelectedOrigIndex(), -1);
    EXPECT_EQ(m_list->selectedFile(), sp_b1.get());
    // b1 is row 1 of its folder, so its index in the whole list is 5 + 1 = 6.
    EXPECT_EQ(m_list->selectedFileIndex(), 5 + b.selectedIndex());
    EXPECT_EQ(m_list->selectedDirectory(), &Dir(m_b));
    // Directory indexes count shown folders: a is 0 and b is 1.
    EXPECT_EQ(m_list->selectedDirectoryIndex(), 1);
    ASSERT_NE(m_list->selectedFileMetadata(), nullptr);
    EXPECT_EQ(m_list->selectedFileMetadata()->getItem(0)->property("value").toString(), "b1.zov_frame");
    // b was added first, a at position 0: a's captures come first in the original order.
    const int flat = m_list->getOrigFileIndex(sp_b1.get());
    EXPECT_EQ(flat, 5 + b.FindOrigIndex(sp_b1.get()));
    EXPECT_EQ(m_list->GetSelectedOrigIndex(), flat);
    EXPECT_EQ(m_list->getOrigFileIndex(nullptr), -1);

    // By original index, into the second folder.
    const int other = (b.FindOrigIndex(sp_b1.get()) + 1) % 3;
    // Puts the selection back into a, so that the next call has to cross into the other folder.
    a.GetOrigFile(0)->selectFile();
    EXPECT_TRUE(m_list->SetSelectedOrigIndex(5 + other));
    EXPECT_EQ(b.GetSelectedOrigIndex(), other);
    EXPECT_EQ(a.GetSelectedOrigIndex(), -1);
    // The return value tells whether the selection changed, so repeating the same index answers
    // false.
    EXPECT_FALSE(m_list->SetSelectedOrigIndex(5 + other));
    EXPECT_EQ(m_list->GetSelectedFile(), b.GetOrigFile(other));
    EXPECT_EQ(m_list->selectedFile(), b.GetOrigFile(other).get());

    // An original index that no folder holds selects nothing.
    EXPECT_TRUE(m_list->SetSelectedOrigIndex(100));
    EXPECT_EQ(m_list->GetSelectedOrigIndex(), -1);
    EXPECT_EQ(b.GetSelectedOrigIndex(), -1);
    EXPECT_FALSE(m_list->GetSelectedFile());
    // Selects a capture again, so that the next step has something to clear.
    m_list->SetSelectedOrigIndex(5 + other);

    // By shown index, past the end: nothing.
    m_list->setSelectedFileIndex(8);
    // Eight shown captures have the indexes 0 to 7, so 8 is the first value outside.
    EXPECT_EQ(m_list->GetSelectedOrigIndex(), -1);
    EXPECT_EQ(m_list->selectedFile(), nullptr);
    EXPECT_EQ(m_list->selectedFileMetadata(), nullptr);
    EXPECT_EQ(m_list->selectedDirectoryIndex(), -1);

    // Shown index 6 skips the five rows of a and lands on row 6 - 5 = 1 of b.
    m_list->setSelectedFileIndex(6);
    EXPECT_EQ(m_list->selectedFile(), b.GetFile(1).get());
    EXPECT_EQ(m_list->GetSelectedOrigIndex(), 5 + b.FindOrigIndex(b.GetFile(1).get()));
}

// A host that subscribed to the directory list as its IFileList.
class HostReceiver : public ZOV::Receiver<ZOV::IFileListCallback>
{
public:
    void OnFileListContentChanged() override {}
    void OnFileListLoadingChanged(ZOV::IFileList&, bool loading) override { m_loading.push_back(loading); }
    void OnFileListSelectedOrigIndexChanged(ZOV::IFileList& list, int index) override
    {
        // Remembers the sender, to prove that the host hears the whole list and not the list of a
        // single folder.
        m_p_list = &list;
        m_selections.push_back(index);
    }

    ZOV::IFileList* m_p_list = nullptr;
    // Keeps the loading changes in order of arrival, so that a doubled or missing one shows up.
    std::vector<bool> m_loading;
    std::vector<int> m_selections;
};

TEST_F(DirectoryViewsTest, TheHostHearsTheSelectionAsAPositionAcrossEveryFolder)
{
    TwoFolders();
    HostReceiver host;
    // Subscribed after the first listing has ended, so m_loading starts empty. The receiver is a
    // local object and is removed at the end of the test while it still lives.
    m_list->AddReceiver(&host);
    const std::shared_ptr<ZOV::FilePresenter> sp_b2 = ByName(Files(m_b), "b2.zov_frame");
    sp_b2->selectFile();
    // back() on an empty vector is undefined, so the test has to stop here if nothing was heard.
    ASSERT_FALSE(host.m_selections.empty());
    // The cast picks the address of the IFileList base, which is the one the callback was given.
    EXPECT_EQ(host.m_p_list, static_cast<ZOV::IFileList*>(m_list.get()));
    // Only the last value is compared, so the test does not fix how many notifications one move
    // between folders takes.
    EXPECT_EQ(host.m_selections.back(), 5 + Files(m_b).FindOrigIndex(sp_b2.get()));
    EXPECT_EQ(m_list->GetSelectedFile(), sp_b2);

    Files(m_a).GetOrigFile(3)->selectFile();
    // Folder a comes first in the original order, so nothing is added to its own index 3.
    EXPECT_EQ(host.m_selections.back(), 3);
    EXPECT_EQ(Files(m_b).GetSelectedOrigIndex(), -1);

    // New storage stacks make the list load until their first listings end.
    m_list->SetFilesFormat(1);
    Pump();
    // Two folders load again, but the host hears one start and one end for the list as a whole.
    EXPECT_EQ(host.m_loading, std::vector<bool>({true, false}));
    m_list->RemoveReceiver(&host);
}

TEST_F(DirectoryViewsTest, AHiddenSelectedCaptureHasNoShownIndexButStaysSelected)
{
    TwoFolders();
    const std::shared_ptr<ZOV::FilePresenter> sp_b1 = ByName(Files(m_b), "b1.zov_frame");
    sp_b1->selectFile();
    // Leaves a3 alone visible: one shown capture out of eight original ones, and the selected b1
    // hidden.
    m_list->setFilterText("a3.zov");
    EXPECT_EQ(m_list->selectedFileIndex(), -1);
    EXPECT_EQ(m_list->selectedFile(), sp_b1.get());
    EXPECT_EQ(m_list->filesCount(), 1);
    EXPECT_EQ(m_list->origFilesCount(), 8);
}

TEST_F(DirectoryViewsTest, TheSelectionFollowsItsCaptureWhenAnEarlierFolderGrows)
{
    // With two captures in a, the index of b0 in the whole list is 2 plus its index inside b.
    // After two more arrive in a it has to be 4 plus that index.
    TwoFolders(2, 2);
    const std::shared_ptr<ZOV::FilePresenter> sp_b0 = ByName(Files(m_b), "b0.zov_frame");
    sp_b0->selectFile();
    WriteDxFrame(m_a, "a7.zov_frame");
    WriteDxFrame(m_a, "a8.zov_frame");
    // Setting the stamp makes the folders list again, and that is how the two new files are found.
    m_list->SetListingStamp(1);
    Pump();
    // Without this growth the index would not move and the checks below would prove nothing.
    ASSERT_EQ(Files(m_a).origCount(), 4);
    EXPECT_EQ(m_list->GetSelectedOrigIndex(), m_list->getOrigFileIndex(sp_b0.get()));
    EXPECT_EQ(m_list->selectedFile(), sp_b0.get());
}

// One grid move: start at shown index from, go shift rows down, or up when negative, in a grid
// with the given number of columns.
struct GridCase
{
    int from;
    int shift;
    int columns;
    int expected;
};

TEST_F(DirectoryViewsTest, GridMovesFollowTheRowsOfEachFolder)
{
    // A move keeps its starting column and settles for the last capture of a shorter row. From 3,
    // one row down is [4], which has no column 3, so the answer is 4. Two rows down is 7, the end
    // of [5 6 7]: the short row between did not reset the column, which would have given 5.
    TwoFolders();
    // Rows with 4 columns: [0 1 2 3], [4], [5 6 7].
    const std::vector<GridCase> cases{
        {4, 1, 4, 5},
        {4, -1, 4, 0},
        {3, 1, 4, 4},
        {3, 2, 4, 7},
        {0, 9, 4, 5},
        {7, -9, 4, 2},
        {6, -1, 4, 4},
        {2, 0, 4, 2},
        {1, 1, 1, 2},
        {7, 2147483647, 4, 7},
        {5, -2147483647 - 1, 4, 0},
    };
    // Moves past either end stop at the first or last row in the same column: 7 is in column 2, so
    // nine rows up gives 2. The two extreme int shifts would overflow if simply added to a row
    // number, and they must end in the same way.
    for (const GridCase& c : cases)
        EXPECT_EQ(m_list->getVerticallyShiftedFileIndex(c.from, c.shift, c.columns), c.expected)
            << c.from << " " << c.shift << " " << c.columns;

    ScopedLogCapture log;
    // A bad argument is logged and still gets a usable answer: a negative index gives 0, one past
    // the end gives the last index 7, and zero columns give the start index back.
    EXPECT_EQ(m_list->getVerticallyShiftedFileIndex(-1, 1, 4), 0);
    EXPECT_EQ(m_list->getVerticallyShiftedFileIndex(8, 1, 4), 7);
    EXPECT_EQ(m_list->getVerticallyShiftedFileIndex(3, 1, 0), 3);
    EXPECT_EQ(log.Messages(), std::vector<std::string>({"file_index >= 0: ", "file_index < files_count: ",
                                                        "grid_columns_count > 0: "}));
}

TEST_F(DirectoryViewsTest, GridMoveOnAnEmptyListLogsAndAnswersMinusOne)
{
    StartLocal();
    ScopedLogCapture log;
    // With no captures even index 0 is past the end. The answer is again the last index, which
    // here is 0 - 1 = -1.
    EXPECT_EQ(m_list->getVerticallyShiftedFileIndex(0, 1, 4), -1);
    EXPECT_EQ(log.Messages(), std::vector<std::string>({"file_index < files_count: "}));
}

TEST_F(DirectoryViewsTest, QmlBindingsFollowTheListAndCastsAnswerTheOtherBases)
{
    // What the plug-in's type registration does for the host's engine.
    const char* reason = "Presenter objects can only be instanced from C++";
    // Uncreatable types can be named in QML but not made there. An attempt fails with the reason
    // text.
    qmlRegisterUncreatableType<ZOV::FilePresenter>("Lists.Test", 1, 0, "FilePresenter", reason);
    qmlRegisterUncreatableType<ZOV::FileListPresenter>("Lists.Test", 1, 0, "FileListPresenter", reason);
    qmlRegisterUncreatableType<ZOV::DirectoryPresenter>("Lists.Test", 1, 0, "DirectoryPresenter", reason);
    qmlRegisterUncreatableType<ZOV::DirectoryListPresenter>("Lists.Test", 1, 0, "DirectoryListPresenter",
                                                            reason);
    TwoFolders();
    // Set before the component is created, because its bindings look up dirList as soon as they
    // are first evaluated.
    m_engine.rootContext()->setContextProperty("dirList", m_list.get());
    QQmlComponent component(&m_engine);
    component.setData(
        "import QtQml 2.0\n"
        "QtObject {\n"
        "  property int files: dirList.filesCount\n"
        "  property int all: dirList.origFilesCount\n"
        "  property string selected: dirList.selectedFile ? dirList.selectedFile.fileName : ''\n"
        "  property string sortName: dirList.sortByCombo.currentName\n"
        "  property int folders: dirList.count\n"
        "  property int below: dirList.getVerticallyShiftedFileIndex(4, 1, 4)\n"
        "  property bool loading: dirList.isLoading\n"
        "}",
        QUrl());
    // create() hands the object to the caller, so the unique_ptr has to delete it.
    std::unique_ptr<QObject> object(component.create());
    ASSERT_TRUE(object) << component.errorString().toStdString();
    EXPECT_EQ(object->property("files").toInt(), 8);
    EXPECT_EQ(object->property("all").toInt(), 8);
    EXPECT_EQ(object->property("selected").toString(), "a4.zov_frame");
    EXPECT_EQ(object->property("sortName").toString(), "Date");
    EXPECT_EQ(object->property("folders").toInt(), 2);
    // The call from QML goes one row down from 4 in a grid of four columns and gives 5, as it does
    // from C++.
    EXPECT_EQ(object->property("below").toInt(), 5);
    EXPECT_FALSE(object->property("loading").toBool());

    // The property is set by name, as QML would do it. The bindings follow its change signals at
    // once, so no Pump is needed.
    m_list->setProperty("filterText", "b1.zov");
    EXPECT_EQ(object->property("files").toInt(), 1);
    // With the filter on, b1 is the only shown capture and so has index 0.
    m_list->setProperty("selectedFileIndex", 0);
    EXPECT_EQ(object->property("selected").toString(), "b1.zov_frame");
    m_list->setSortType(ZOV::DirectoryListPresenter::SortByName);
    EXPECT_EQ(object->property("sortName").toString(), "Name");

    // With several base classes the same object can have a different address for each. The cast by
    // name must return the matching one, so it is compared with static_cast.
    EXPECT_EQ(m_list->qt_metacast("FileListBase"), static_cast<ZOV::FileListBase*>(m_list.get()));
    EXPECT_EQ(m_list->qt_metacast("Receiver<IFileListCallback>"),
              static_cast<ZOV::Receiver<ZOV::IFileListCallback>*>(m_list.get()));
    EXPECT_NE(m_list->qt_metacast("ZOV::ExtendedListModel"), nullptr);
}
} // namespace
