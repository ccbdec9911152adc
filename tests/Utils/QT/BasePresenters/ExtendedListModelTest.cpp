/*
 * Drives a list model that holds an original list beside the rows it shows, with a map from each
 * original index to its row and -1 for a hidden item. A typical test fills a model, attaches a
 * signal log only then, makes one change and compares rows, map and logged signals. The signal
 * order matters as much as the result, because views rebuild their state from it. Changing an
 * item's properties leaves the rows where they are until a refresh or a sort. The random test near
 * the end checks the same rules against a plain reference list, and the last one against a QML
 * view.
 */
#include "LogRecorder.h"
#include "ModelFixtures.h"

#include <QAbstractItemModelTester>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

using ZovTest::FilterModel;
using ZovTest::ItemPtr;
using ZovTest::MakeItem;
using ZovTest::RowNames;
using ZovTest::SignalLog;
using ZovTest::TestItem;
using Strings = std::vector<std::string>;
using Names = std::vector<QString>;
using Map = std::vector<int64_t>;

namespace
{
// The cast is unchecked, so the item has to be one that was created as a TestItem, as MakeItem's
// are.
TestItem& AsTest(const std::shared_ptr<ZOV::BaseListItem>& item)
{
    return static_cast<TestItem&>(*item);
}

// Originals A (row 0), B (hidden), C (row 1) in a filtering model with the default order.
struct AbcFixture
{
    // The default initialisers of a, b and c run before this body, so the items exist here
    // although they are declared further down. The fixture and the model share ownership, which
    // lets a test read from use_count whether the model has let an item go.
    AbcFixture() { model.InsertItems({a, b, c}, 0); }
    FilterModel model;
    ItemPtr a = MakeItem("A");
    ItemPtr b = MakeItem("B", 0, false);
    ItemPtr c = MakeItem("C");
};
} // namespace

// A new item's row follows from the nearest visible item before it in the original list. Inserting
// at 2 puts X behind the hidden B, so the search falls back to A in row 0 and X gets row 1.
// Inserting at 1 gives the same rows, and only the map tells the two apart: {0, 1, -1, 2} against
// {0, -1, 1, 2}.
TEST(ExtendedListModel, InsertPlacesNewItemsAfterTheLastVisibleEarlierItem)
{
    // The position is an original index, while the expected rows list visible items only and the
    // map has one entry for each original item.
    struct Case
    {
        size_t at;
        Names rows;
        Map map;
        Strings expected;
    };
    // The first number pair of an entry is the first and last row. The data entry over all rows
    // comes from the sort that ends an insertion, and the original count is reported last, when
    // rows and map are settled.
    const std::vector<Case> cases = {
        {3, {"A", "C", "X"}, {0, -1, 1, 2}, {"insert 2 2", "count 3", "data 0 2 []", "origCount 4"}},
        {1, {"A", "X", "C"}, {0, 1, -1, 2}, {"insert 1 1", "count 3", "data 0 2 []", "origCount 4"}},
        {2, {"A", "X", "C"}, {0, -1, 1, 2}, {"insert 1 1", "count 3", "data 0 2 []", "origCount 4"}},
        {0, {"X", "A", "C"}, {0, 1, -1, 2}, {"insert 0 0", "count 3", "data 0 2 []", "origCount 4"}},
    };
    for (const Case& c : cases)
    {
        // Each case needs its own fixture, since an insertion shifts the original indices the next
        // case relies on.
        AbcFixture f;
        // In fatal mode the tester aborts the run as soon as a signal contradicts the row count or
        // the data, so a broken begin/end pair can't slip past the log comparison.
        QAbstractItemModelTester tester(&f.model, QAbstractItemModelTester::FailureReportingMode::Fatal);
        // Attached after the fixture has filled the model, so that the fixture's own insertion
        // does not show up in the log.
        SignalLog log(f.model);
        ItemPtr x = MakeItem("X");
        EXPECT_TRUE(f.model.InsertItems({x}, c.at));
        EXPECT_EQ(RowNames(f.model), c.rows) << c.at;
        EXPECT_EQ(f.model.OrigToCurrentIndices(), c.map) << c.at;
        EXPECT_EQ(log.Take(), c.expected) << c.at;
        // The item's own index and the lookup by original position are kept separately from the
        // map, so both are checked.
        EXPECT_EQ(x->OriginalIndex(), c.at);
        EXPECT_EQ(f.model.getOrigItem(static_cast<int>(c.at)), x.get());
    }
}

// C leaves row 1 first, then B comes in at row 0, ahead of A, and the closing sort turns B, A into
// A, B. The log therefore says "insert 0 0" although B ends in row 1, and the data entry over rows
// 0 to 1 is what tells a view about the final order.
TEST(ExtendedListModel, RefreshRemovesThenInsertsAheadThenSorts)
{
    AbcFixture f;
    QAbstractItemModelTester tester(&f.model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    SignalLog log(f.model);
    f.b->setShown(true);  // a hidden item's change emits nothing
    f.c->setShown(false); // a visible one reports its row; neither re-runs the filter
    EXPECT_EQ(log.Take(), Strings({"data 1 1 [260]"}));
    EXPECT_EQ(RowNames(f.model), Names({"A", "C"}));
    // The insertion in the fixture has already run the filter, so the counter starts again from
    // zero. The refresh then asks once for each of the three originals, hidden ones included.
    f.model.m_filterCalls = 0;
    f.model.Refresh();
    EXPECT_EQ(f.model.m_filterCalls, 3);
    EXPECT_EQ(log.Take(), Strings({"remove 1 1", "count 1", "insert 0 0", "count 2", "data 0 1 []"}));
    EXPECT_EQ(RowNames(f.model), Names({"A", "B"}));
    // C keeps its original place with -1 in the map, so a later refresh can show it again in the
    // right order.
    EXPECT_EQ(f.model.OrigToCurrentIndices(), Map({0, 1, -1}));
}

TEST(ExtendedListModel, RemovalGoesOutInRunsFromTheSmallestRow)
{
    FilterModel model(true, true);
    // Originals 0..3 with ranks that show them at rows 0, 2, 1, 3.
    model.InsertItems({MakeItem("p", 0), MakeItem("q", 2), MakeItem("r", 1), MakeItem("s", 3)}, 0);
    // The two row orders have to differ here, or the removal below would form a single run and
    // prove nothing about splitting.
    ASSERT_EQ(model.OrigToCurrentIndices(), Map({0, 2, 1, 3}));
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    SignalLog log(model);
    // The second argument is a count, so originals 0 and 1 go, which sit in rows 0 and 2. These
    // rows are not neighbours and need two signal pairs. Once row 0 is gone the old row 2 has
    // become row 1, hence "remove 1 1" and not "remove 2 2".
    EXPECT_TRUE(model.RemoveItems(0, 2));
    EXPECT_EQ(log.Take(), Strings({"remove 0 0", "count 3", "remove 1 1", "count 2", "origCount 2"}));
    EXPECT_EQ(RowNames(model), Names({"r", "s"}));
    // The remaining originals move up to 0 and 1, and their rows close ranks in the same way: r
    // from row 1 to 0, s from row 3 to 1.
    EXPECT_EQ(model.OrigToCurrentIndices(), Map({0, 1}));

    // A run of consecutive rows is one signal pair.
    model.InsertItems({MakeItem("t", 4), MakeItem("u", 5)}, 2);
    // Drops the entries of the insertion, so that the next comparison sees the removal alone.
    log.Take();
    EXPECT_TRUE(model.RemoveItems(1, 3));
    EXPECT_EQ(log.Take(), Strings({"remove 1 3", "count 1", "origCount 1"}));
}

// A slot of a removal signal sees the map as the previous run left it: it is brought up to date after each
// run's signals, so within rowsRemoved it still names the rows from before that run.
TEST(ExtendedListModel, OriginalIndicesAreExactDuringEachRunOfARemoval)
{
    // Sorting is on, so the ranks below place q behind r and make original and row order differ.
    FilterModel model(true, true);
    auto p = MakeItem("p", 0), q = MakeItem("q", 2), r = MakeItem("r", 1), s = MakeItem("s", 3),
         t = MakeItem("t", 4);
    model.InsertItems({p, q, r, s, t}, 0);
    ASSERT_EQ(RowNames(model), Names({"p", "r", "q", "s", "t"}));
    std::vector<std::vector<int>> seen;
    // Runs in both removal signals and asks for the original index of every row. It goes by
    // rowCount, which is already smaller inside rowsRemoved, so the second list of a pair is
    // shorter than the first.
    auto record = [&]
    {
        std::vector<int> origs;
        for (int row = 0; row < model.rowCount(); ++row)
            origs.push_back(model.GetOrigIndex(row));
        seen.push_back(origs);
    };
    QObject::connect(&model, &QAbstractItemModel::rowsAboutToBeRemoved, record);
    QObject::connect(&model, &QAbstractItemModel::rowsRemoved, record);
    // Hiding alone removes no row. Both items leave together in the refresh, from rows 0 and 2,
    // which makes two runs.
    p->setShown(false);
    q->setShown(false);
    model.Refresh();
    // The lists come in pairs, before and after a run. In the second list p is gone, yet row 0
    // still gives original 0, because the map has not been updated. By the third list it has been,
    // and rows r, q, s, t give 2, 1, 3, 4.
    EXPECT_EQ(seen, std::vector<std::vector<int>>({{0, 2, 1, 3, 4}, {0, 2, 1, 3}, {2, 1, 3, 4}, {2, 1, 3}}));
    EXPECT_EQ(model.OrigToCurrentIndices(), Map({-1, -1, 0, 1, 2}));
}

// Moves, swaps and updates of rows keep the original list and the map in step with the rows, from the
// signal that announces the change on. Originals p q r s t u with q and t hidden show as rows p r s u.
TEST(ExtendedListModel, RowChangesKeepTheMapInStep)
{
    struct Case
    {
        const char* what;
        std::function<bool(FilterModel&)> change;
        Names rows;
        Map map;
        Strings expected;
    };
    // Kept outside the loop so that their original indices and use counts can still be read after
    // the models are gone.
    const ItemPtr x = MakeItem("x"), y = MakeItem("y");
    // The target of a move counts in rows as they are before the move, and the group lands in
    // front of it. Moving two rows from 0 to 3 puts p and r before u, which gives s, p, r, u. The
    // logged entry holds first row, last row and that target. A target equal to the row count, as
    // 4 here, means the end.
    const std::vector<Case> cases = {
        {"move up",
         [](FilterModel& m) { return m.MoveItems(2, 0, 2); },
         {"s", "u", "p", "r"},
         {2, -1, 3, 0, -1, 1},
         {"move 2 3 0"}},
        {"move down",
         [](FilterModel& m) { return m.MoveItems(0, 3, 2); },
         {"s", "p", "r", "u"},
         {1, -1, 2, 0, -1, 3},
         {"move 0 1 3"}},
        {"move to the end",
         [](FilterModel& m) { return m.MoveItems(1, 4, 1); },
         {"p", "s", "u", "r"},
         {0, -1, 3, 1, -1, 2},
         {"move 1 1 4"}},
        {"swap",
         [](FilterModel& m) { return m.SwapItems(3, 1); },
         {"p", "u", "s", "r"},
         {0, -1, 3, 2, -1, 1},
         {}},
        {"update",
         [&](FilterModel& m) {
             // Rows 1 and 2 hold r and s, whose original places are 2 and 3 because q is hidden
             // between p and r. The captures are by reference, so the case table adds no owners to
             // x and y.
             return m.UpdateItems({x, y}, 1);
         },
         {"p", "x", "y", "u"},
         {0, -1, 1, 2, -1, 3},
         {"data 1 2 []"}},
    };
    for (const Case& c : cases)
    {
        // A new model for each case, so the expected rows and maps can all be written from the
        // same starting order.
        FilterModel model;
        model.InsertItems({MakeItem("p"), MakeItem("q", 0, false), MakeItem("r"), MakeItem("s"),
                           MakeItem("t", 0, false), MakeItem("u")},
                          0);
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
        // Every row's original position names that row's item, before and after the change.
        std::vector<bool> inStep;
        // Goes from row to original index to item and expects to arrive at the row's own item. A
        // map that is updated too late, or an original list that does not follow the rows, breaks
        // this loop. The result is stored because the lambda runs inside signals, and it is judged
        // after the change.
        auto check = [&]
        {
            bool ok = true;
            for (int row = 0; row < model.count(); ++row)
                ok = ok && model.getOrigItem(model.GetOrigIndex(row)) == model.getItem(row);
            inStep.push_back(ok);
        };
        // Connected to the signal before a move as well as the one after it, because a slot of
        // either may ask for original indices.
        QObject::connect(&model, &QAbstractItemModel::rowsAboutToBeMoved, check);
        QObject::connect(&model, &QAbstractItemModel::rowsMoved, check);
        QObject::connect(&model, &QAbstractItemModel::dataChanged, check);
        SignalLog log(model);
        EXPECT_TRUE(c.change(model)) << c.what;
        // Called once more by hand, since a swap sends no signal and would otherwise leave the
        // results empty.
        check();
        EXPECT_EQ(RowNames(model), c.rows) << c.what;
        EXPECT_EQ(model.OrigToCurrentIndices(), c.map) << c.what;
        EXPECT_EQ(log.Take(), c.expected) << c.what;
        EXPECT_EQ(inStep, std::vector<bool>(inStep.size(), true)) << c.what;
        // The hidden q and t still count, and neither a move nor a replacement adds or drops an
        // original.
        EXPECT_EQ(model.origCount(), 6) << c.what;
        // The next sort restores the original order: the moved rows are still the original items.
        model.SortItems();
        EXPECT_EQ(model.OrigToCurrentIndices(), Map({0, -1, 1, 2, -1, 3})) << c.what;
    }
    // The new items took the original places 2 and 3, with the original indices of the items they replaced.
    EXPECT_EQ(x->OriginalIndex(), 2u);
    EXPECT_EQ(y->OriginalIndex(), 3u);
    // The model of the update case has been destroyed by now, so this variable is the last owner.
    // A higher count would mean that a copy was kept somewhere.
    EXPECT_EQ(x.use_count(), 1);
}

TEST(ExtendedListModel, RowChangeRefusals)
{
    AbcFixture f;
    ZovTest::ScopedLogCapture capture;
    // One null refuses the whole batch. The valid first item is not applied either, which the row
    // check below confirms, unlike an insertion, which leaves nulls out and takes the rest.
    EXPECT_FALSE(f.model.UpdateItems({MakeItem("x"), nullptr}, 0));
    EXPECT_FALSE(f.model.UpdateItems({MakeItem("x")}, 2));
    // Target 1 is the position right behind the group, so the row would stay where it is. Such a
    // move is refused instead of being announced as a change.
    EXPECT_FALSE(f.model.MoveItems(0, 1, 1));
    // The limit is the number of visible rows, here 2, and not the three originals.
    EXPECT_FALSE(f.model.SwapItems(0, 2));
    // Four refusals give three messages: the update that starts at row 2, just past the last row,
    // returns false without logging.
    EXPECT_EQ(capture.Messages(),
              Strings({"sp_item: ", "toIndex < fromIndex || toIndex > groupEndIndex + 1: ",
                       "toIndex < m_items.size(): "}));
    EXPECT_EQ(RowNames(f.model), Names({"A", "C"}));
    EXPECT_EQ(f.model.OrigToCurrentIndices(), Map({0, -1, 1}));
    EXPECT_EQ(f.model.getOrigItem(0), f.a.get());
}

// The original count is reported even where no row changes, as for an inserted item that is
// hidden: the rows are only sorted again, then the count goes from 1 to 2. The count also comes
// after the row signals, so a slot that reads it finds the rows already in place.
TEST(ExtendedListModel, OrigCountSignalsFollowEveryChangeOfTheOriginalList)
{
    struct Case
    {
        const char* what;
        bool filtering;
        std::function<void(FilterModel&)> change;
        Strings expected;
    };
    // An empty insertion depends on the mode: it is silent while filtering, but without filtering
    // it still reports the unchanged count of 1. A refresh without filtering reports the rows'
    // data and no count.
    const std::vector<Case> cases = {
        {"empty insert while filtering", true, [](FilterModel& m) { m.InsertItems({}, 0); }, {}},
        {"empty insert without filtering",
         false,
         [](FilterModel& m) { m.InsertItems({}, 0); },
         {"origCount 1"}},
        {"all rejected",
         true,
         [](FilterModel& m) { m.InsertItems({MakeItem("h", 0, false)}, 0); },
         {"data 0 0 []", "origCount 2"}},
        {"insert without filtering",
         false,
         [](FilterModel& m) { m.InsertItems({MakeItem("n")}, 0); },
         {"insert 0 0", "count 2", "origCount 2"}},
        {"remove without filtering",
         false,
         [](FilterModel& m) { m.RemoveItems(0, 1); },
         {"remove 0 0", "count 0", "origCount 0"}},
        {"refresh without filtering", false, [](FilterModel& m) { m.Refresh(); }, {"data 0 0 []"}},
        {"empty removal", true, [](FilterModel& m) { m.RemoveItems(1, 0); }, {}},
        {"clear", true, [](FilterModel& m) { m.Clear(); }, {"remove 0 0", "count 0", "origCount 0"}},
    };
    for (const Case& c : cases)
    {
        FilterModel model(c.filtering);
        // One visible item is there before the log is attached, so a count of 1 in a case means
        // unchanged.
        model.InsertItems({MakeItem("first")}, 0);
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
        SignalLog log(model);
        c.change(model);
        EXPECT_EQ(log.Take(), c.expected) << c.what;
    }
}

// With no visible row there is nothing to remove, and a row signal with an empty range would be
// invalid in Qt. The original count is then the only thing that tells a listener of the change.
TEST(ExtendedListModel, ClearOfHiddenItemsOnlyReportsTheOriginalCount)
{
    FilterModel model;
    model.InsertItems({MakeItem("h", 0, false), MakeItem("i", 0, false)}, 0);
    SignalLog log(model);
    model.Clear();
    EXPECT_EQ(log.Take(), Strings({"origCount 0"}));
    EXPECT_EQ(model.origCount(), 0);
}

TEST(ExtendedListModel, SetItemsReplacesTheOriginalList)
{
    AbcFixture f;
    SignalLog log(f.model);
    // The replacement is a clear followed by an insertion, so the count passes through 0 and a
    // listener sees an empty model in between. N is hidden, which leaves row 0 to M although M is
    // the second original.
    f.model.SetItems({MakeItem("N", 0, false), MakeItem("M")});
    EXPECT_EQ(log.Take(), Strings({"remove 0 1", "count 0", "origCount 0", "insert 0 0", "count 1",
                                   "data 0 0 []", "origCount 2"}));
    EXPECT_EQ(RowNames(f.model), Names({"M"}));
    // The model has released the old items, and the fixture is their only owner again.
    EXPECT_EQ(f.a.use_count(), 1);
}

TEST(ExtendedListModel, SortIsStableAndOneDataChange)
{
    FilterModel model(true, true);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    model.InsertItems(
        {MakeItem("a", 2), MakeItem("b", 1), MakeItem("c", 2), MakeItem("d", 1), MakeItem("e", 0)}, 0);
    // Equal ranks keep the original order: b comes before d with rank 1, and a before c with rank
    // 2.
    EXPECT_EQ(RowNames(model), Names({"e", "b", "d", "a", "c"}));
    // The row number stored in the item has to follow the sort, as the item would otherwise report
    // its later changes for a wrong row.
    for (int row = 0; row < model.count(); ++row)
        EXPECT_EQ(model.getItem(row)->getItemIndex(), row);

    SignalLog log(model);
    AsTest(model[0]).setRank(5); // a visible change reports its row, the order waits for the next sort
    EXPECT_EQ(log.Take(), Strings({"data 0 0 [259]"}));
    EXPECT_EQ(RowNames(model), Names({"e", "b", "d", "a", "c"}));
    // A sort is announced as changed data over all rows and not as moves, so a view keeps its rows
    // and reads their contents again.
    model.SortItems();
    EXPECT_EQ(log.Take(), Strings({"data 0 4 []"}));
    EXPECT_EQ(RowNames(model), Names({"b", "d", "a", "c", "e"}));
    // The sort changes rows only. e is still original 4 and now also sits in row 4, while b in row
    // 0 is original 1.
    EXPECT_EQ(model.GetOrigIndex(4), 4);
    EXPECT_EQ(model.GetOrigIndex(0), 1);
}

TEST(ExtendedListModel, RefusalsLogTheirCheck)
{
    // One fixture serves all cases, which works only because a refused call changes nothing. The
    // last check of the test confirms it.
    AbcFixture f;
    struct Case
    {
        std::function<bool()> call;
        Strings messages;
    };
    // With three originals, inserting at 3 would still append, so 4 is the first bad position.
    // Removing two from 2 would end at index 3. A count of SIZE_MAX added to 1 wraps round to 0,
    // so this case guards the range check against overflow. Index -1 and a missing original item
    // are answered without a message, while a row past the end logs one.
    const std::vector<Case> cases = {
        {[&] { return f.model.InsertItems({MakeItem("x")}, 4); }, {"at_index <= m_orig_items.size(): "}},
        {[&] { return f.model.RemoveItems(2, 2); }, {"to_index < m_orig_items.size(): "}},
        {[&] { return f.model.RemoveItems(1, SIZE_MAX); }, {"to_index < m_orig_items.size(): "}},
        {[&] { return f.model.GetOrigIndex(2) != -1; }, {"index < count(): "}},
        {[&] { return f.model.GetOrigIndex(-1) != -1; }, {}},
        {[&] { return f.model.getOrigItem(3) != nullptr; }, {}},
        {[&]
         {
             // There is no result to judge here, so the lambda returns a fixed false and the
             // logged message is the real check.
             f.model.PrintItem(nullptr);
             return false;
         },
         {"sp_item: "}},
    };
    for (const Case& c : cases)
    {
        ZovTest::ScopedLogCapture capture;
        // Every lambda returns true if its call went through, so one expectation covers results of
        // different types.
        EXPECT_FALSE(c.call());
        EXPECT_EQ(capture.Messages(), c.messages);
    }
    EXPECT_EQ(RowNames(f.model), Names({"A", "C"}));
}

TEST(ExtendedListModel, NullItemsAreLeftOut)
{
    FilterModel model;
    ZovTest::ScopedLogCapture capture;
    // The insertion still succeeds, and the null takes no original place: b becomes original 1,
    // not 2.
    EXPECT_TRUE(model.InsertItems({MakeItem("a"), nullptr, MakeItem("b")}, 0));
    EXPECT_EQ(capture.Messages(), Strings({"sp_item: "}));
    EXPECT_EQ(RowNames(model), Names({"a", "b"}));
    EXPECT_EQ(model.origCount(), 2);
}

TEST(ExtendedListModel, WithoutFilteringTheModelIsItsBase)
{
    // Sorting is switched on, yet rank 2 stays ahead of rank 1 through an insertion and a refresh.
    // Without filtering neither of them sorts.
    FilterModel model(false, true);
    model.InsertItems({MakeItem("b", 2), MakeItem("a", 1)}, 0);
    model.Refresh();
    EXPECT_EQ(RowNames(model), Names({"b", "a"}));
    EXPECT_EQ(model.origCount(), model.count());
    EXPECT_EQ(model.GetOrigIndex(1), 1);
    EXPECT_EQ(model.getOrigItem(1), model.getItem(1));
    // No map is kept in this mode. Code that reads it directly has to expect it to be empty,
    // whereas GetOrigIndex and getOrigItem still answer with the row itself.
    EXPECT_TRUE(model.OrigToCurrentIndices().empty());
    EXPECT_EQ(model.property("filteringEnabled").toBool(), false);
    EXPECT_EQ(model.property("sortingEnabled").toBool(), true);
    EXPECT_EQ(model.property("origCount").toInt(), 2);
}

// Random insertions, removals, refreshes, moves, swaps and updates against a plain reference: an insertion or
// a refresh shows the original list filtered, then sorted stably by rank; a removal drops rows, and moves,
// swaps and updates change rows in place, until the next sort. The signals must describe every change: a
// mirror built from them alone matches the rows.
TEST(ExtendedListModel, RandomChangesMatchFilterThenStableSort)
{
    // A fixed seed makes a failing step come back in the next run, so the step number in a message
    // can be used to find it.
    std::mt19937 random(20240611);
    FilterModel model(true, true);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    std::vector<ItemPtr> reference;

    // Written only by the slots below. If the model changes a row without a signal, the mirror
    // falls behind and the comparison at the end of the step fails.
    std::vector<TestItem*> mirror;
    int insertPairs = 0, removePairs = 0, movePairs = 0, dataChanges = 0, origCounts = 0;
    QObject::connect(&model, &QAbstractItemModel::rowsInserted,
                     [&](const QModelIndex&, int first, int last)
                     {
                         ++insertPairs;
                         for (int row = first; row <= last; ++row)
                             mirror.insert(mirror.begin() + row, static_cast<TestItem*>(model.getItem(row)));
                     });
    QObject::connect(&model, &QAbstractItemModel::rowsRemoved,
                     [&](const QModelIndex&, int first, int last)
                     {
                         ++removePairs;
                         mirror.erase(mirror.begin() + first, mirror.begin() + last + 1);
                     });
    QObject::connect(&model, &QAbstractItemModel::rowsMoved,
                     [&](const QModelIndex&, int first, int last, const QModelIndex&, int to)
                     {
                         ++movePairs;
                         const auto begin = mirror.begin();
                         // The target is given in rows before the move, so the direction decides
                         // which range to rotate. Moving rows 0 to 1 to target 3 rotates the first
                         // three entries and brings the third to the front.
                         if (to < first)
                             std::rotate(begin + to, begin + first, begin + last + 1);
                         else
                             std::rotate(begin + first, begin + last + 1, begin + to);
                     });
    QObject::connect(&model, &QAbstractItemModel::dataChanged,
                     [&](const QModelIndex& from, const QModelIndex& to)
                     {
                         ++dataChanges;
                         // Sorts and updates arrive here as well, so the items are read again for
                         // the whole range and not just marked as changed.
                         for (int row = from.row(); row <= to.row(); ++row)
                             mirror[static_cast<size_t>(row)] = static_cast<TestItem*>(model.getItem(row));
                     });
    QObject::connect(&model, &ZOV::ExtendedListModel::origCountChanged, [&](int) { ++origCounts; });

    // The result depends on the original order, not on the rows shown before, so earlier moves and
    // swaps are undone by the next insertion or refresh.
    auto expectedRows = [&]
    {
        std::vector<TestItem*> rows;
        for (const ItemPtr& item : reference)
        {
            if (item->shown())
                rows.push_back(item.get());
        }
        std::stable_sort(rows.begin(), rows.end(),
                         [](TestItem* l, TestItem* r) { return l->rank() < r->rank(); });
        return rows;
    };
    // Runs of consecutive rows among the given rows.
    auto runs = [](std::vector<int64_t> rows)
    {
        std::sort(rows.begin(), rows.end());
        int count = 0;
        // A run starts at the first row and wherever the row before is missing. Rows 5, 1, 2 sort
        // to 1, 2, 5 and count as two runs, so two signal pairs are expected.
        for (size_t i = 0; i < rows.size(); ++i)
            count += (i == 0 || rows[i] != rows[i - 1] + 1) ? 1 : 0;
        return count;
    };

    // The rows the model must show.
    std::vector<TestItem*> rows;
    int serial = 0;
    for (int step = 0; step < 600; ++step)
    {
        insertPairs = removePairs = movePairs = dataChanges = origCounts = 0;
        int expectedInserts = 0, expectedRemoves = 0, expectedMoves = 0, expectedOrigCounts = 0;
        int expectedData = 1; // the sort after an insertion or a refresh, when there are rows
        // An empty list can only be inserted into. With originals but no visible row the draw
        // stops at 3, because 4 to 6 need a row to work on. Both 0 and 1 insert, which keeps the
        // list from running empty too often.
        const int op = reference.empty() ? 0 : static_cast<int>(random() % (rows.empty() ? 4 : 7));
        // A copy, because the expectations below need the rows from before the change.
        const std::vector<int64_t> before = model.OrigToCurrentIndices();
        if (op <= 1)
        {
            // The extra position allows appending at the end.
            const size_t at = random() % (reference.size() + 1);
            const size_t n = 1 + random() % 6;
            ZOV::BaseListModel::Items items;
            bool anyShown = false;
            for (size_t i = 0; i < n; ++i)
            {
                auto item =
                    MakeItem(QString::number(serial++), static_cast<int>(random() % 5), random() % 3 != 0);
                anyShown = anyShown || item->shown();
                items.push_back(item);
                reference.insert(reference.begin() + static_cast<std::ptrdiff_t>(at + i), item);
            }
            ASSERT_TRUE(model.InsertItems(items, at));
            rows = expectedRows();
            // The shown items of one call form a single block of rows, so there is one signal pair
            // however many they are, and none if all are hidden.
            expectedInserts = anyShown ? 1 : 0;
            expectedOrigCounts = 1;
        }
        else if (op == 2)
        {
            const size_t from = random() % reference.size();
            // The count is capped by what is left behind the start, so the removal stays in range.
            const size_t n = 1 + random() % std::min<size_t>(4, reference.size() - from);
            std::vector<int64_t> removed;
            for (size_t i = from; i < from + n; ++i)
            {
                if (before[i] >= 0)
                    removed.push_back(before[i]);
                // Takes the item out without sorting again, since a removal keeps whatever order
                // earlier moves and swaps have left. For a hidden item this finds nothing.
                rows.erase(std::remove(rows.begin(), rows.end(), reference[i].get()), rows.end());
            }
            reference.erase(reference.begin() + static_cast<std::ptrdiff_t>(from),
                            reference.begin() + static_cast<std::ptrdiff_t>(from + n));
            ASSERT_TRUE(model.RemoveItems(from, n));
            expectedRemoves = runs(removed);
            expectedOrigCounts = 1;
            expectedData = 0;
        }
        else if (op == 4)
        {
            const size_t count = rows.size();
            const size_t from = random() % count;
            const size_t n = 1 + random() % std::min<size_t>(3, count - from);
            // Any row outside from..from + n, or the end; the refused from + n is never drawn.
            std::vector<size_t> targets;
            for (size_t to = 0; to <= count; ++to)
            {
                if (to < from || to > from + n)
                    targets.push_back(to);
            }
            // Happens when the group is the whole list, which has nowhere to go. Nothing has
            // changed yet, so the checks of this step can be skipped.
            if (targets.empty())
                continue;
            const size_t to = targets[random() % targets.size()];
            const auto begin = rows.begin();
            const auto first = static_cast<std::ptrdiff_t>(from), end = static_cast<std::ptrdiff_t>(from + n),
                       target = static_cast<std::ptrdiff_t>(to);
            if (to < from)
                std::rotate(begin + target, begin + first, begin + end);
            else
                std::rotate(begin + first, begin + end, begin + target);
            ASSERT_TRUE(model.MoveItems(from, to, n));
            expectedMoves = 1;
            expectedData = 0;
        }
        else if (op == 5)
        {
            // Both draws may give the same row. Such a swap has to succeed too and leave
            // everything as it is.
            const size_t a = random() % rows.size(), b = random() % rows.size();
            std::swap(rows[a], rows[b]);
            ASSERT_TRUE(model.SwapItems(a, b));
            // A swap signals nothing: its caller reports both rows.
            model.EmitDataChanged(static_cast<int>(a), static_cast<int>(a), {});
            model.EmitDataChanged(static_cast<int>(b), static_cast<int>(b), {});
            expectedData = 2;
        }
        else if (op == 6)
        {
            const size_t at = random() % rows.size();
            const size_t n = 1 + random() % std::min<size_t>(3, rows.size() - at);
            ZOV::BaseListModel::Items items;
            for (size_t k = 0; k < n; ++k)
            {
                // Shown, as the row it takes is: it stays a row until the next refresh.
                auto item = MakeItem(QString::number(serial++), static_cast<int>(random() % 5));
                // The item is looked up by address in the reference, because after moves and swaps
                // a row number says nothing about the original position. The model still owns the
                // old item at this point, so the pointer stays valid.
                TestItem* replaced = rows[at + k];
                *std::find_if(reference.begin(), reference.end(),
                              [replaced](const ItemPtr& original) { return original.get() == replaced; }) =
                    item;
                rows[at + k] = item.get();
                items.push_back(item);
            }
            ASSERT_TRUE(model.UpdateItems(items, at));
        }
        else
        {
            std::vector<int64_t> leaving;
            bool anyComing = false;
            for (size_t i = 0; i < reference.size(); ++i)
            {
                ItemPtr& item = reference[i];
                if (random() % 4 == 0)
                    item->setShown(!item->shown());
                if (random() % 4 == 0)
                    item->setRank(static_cast<int>(random() % 5));
                // Leaving and coming are judged by the old map against the new state. An item
                // hidden and shown again between two refreshes would therefore cause no signal.
                if (before[i] >= 0 && !item->shown())
                    leaving.push_back(before[i]);
                anyComing = anyComing || (before[i] < 0 && item->shown());
            }
            dataChanges = 0; // the property changes of visible items report their rows
            model.Refresh();
            rows = expectedRows();
            expectedRemoves = runs(leaving);
            // All returning items go in ahead of the rows as one block and the sort spreads them
            // out afterwards, so a single pair is enough.
            expectedInserts = anyComing ? 1 : 0;
        }

        const std::vector<TestItem*>& expected = rows;
        // The sizes come first and end the test on a mismatch, because the loop below indexes the
        // expected rows by the model's count.
        ASSERT_EQ(static_cast<size_t>(model.count()), expected.size()) << "step " << step;
        for (int row = 0; row < model.count(); ++row)
        {
            ASSERT_EQ(model.getItem(row), expected[static_cast<size_t>(row)])
                << "step " << step << " row " << row;
            ASSERT_EQ(model.getItem(row)->getItemIndex(), row);
        }
        ASSERT_EQ(mirror, expected) << "step " << step;
        const std::vector<int64_t>& map = model.OrigToCurrentIndices();
        ASSERT_EQ(map.size(), reference.size());
        for (size_t i = 0; i < reference.size(); ++i)
        {
            ASSERT_EQ(model.getOrigItem(static_cast<int>(i)), reference[i].get());
            if (i > 0)
            {
                // Only a rising order is required. The numbers need not equal the positions, but a
                // stable order needs them to be distinct and in sequence.
                ASSERT_LT(reference[i - 1]->OriginalIndex(), reference[i]->OriginalIndex());
            }
            if (reference[i]->shown())
                ASSERT_EQ(model.getItem(static_cast<int>(map[i])), reference[i].get()) << "step " << step;
            else
                ASSERT_EQ(map[i], -1) << "step " << step;
        }
        EXPECT_EQ(insertPairs, expectedInserts) << "step " << step << " op " << op;
        EXPECT_EQ(removePairs, expectedRemoves) << "step " << step << " op " << op;
        EXPECT_EQ(movePairs, expectedMoves) << "step " << step << " op " << op;
        EXPECT_EQ(origCounts, expectedOrigCounts) << "step " << step << " op " << op;
        // Without rows there is no range that a data signal could name, so the sort stays silent.
        EXPECT_EQ(dataChanges, model.count() == 0 ? 0 : expectedData) << "step " << step << " op " << op;
    }
}

// A QML consumer that follows the signals alone shows the rows the model holds after every change.
TEST(ExtendedListModel, QmlInstantiatorFollowsEveryChange)
{
    FilterModel model(true, true);
    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData("import QtQml 2.15\nimport QtQml.Models 2.15\n"
                      "Instantiator { delegate: QtObject { property string n: name } }",
                      QUrl());
    // Creation is split in two so that the model is set before the component completes. The view
    // is declared after the model and the engine and is therefore destroyed before them.
    std::unique_ptr<QObject> view(component.beginCreate(engine.rootContext()));
    ASSERT_TRUE(view) << component.errorString().toStdString();
    view->setProperty("model", QVariant::fromValue<QObject*>(&model));
    component.completeCreate();
    auto shown = [&]
    {
        Names names;
        for (int i = 0; i < view->property("count").toInt(); ++i)
        {
            QObject* object = nullptr;
            QMetaObject::invokeMethod(view.get(), "objectAt", Q_RETURN_ARG(QObject*, object), Q_ARG(int, i));
            names.push_back(object ? object->property("n").toString() : QString("<none>"));
        }
        return names;
    };

    std::vector<ItemPtr> items;
    // The ranks are 0, 5, 2, 7, 4, 1, 6, 3, all different, and a, d and g start hidden. Row order,
    // original order and visibility thus disagree with each other.
    for (int i = 0; i < 8; ++i)
        items.push_back(MakeItem(QString(QChar('a' + i)), (i * 5) % 8, i % 3 != 0));
    model.InsertItems({items[0], items[1], items[2], items[3]}, 0);
    EXPECT_EQ(shown(), RowNames(model));
    // Inserted between b and c in the original list, which becomes a b e f g h c d. By rank the
    // rows read f, c, h, e, b.
    model.InsertItems({items[4], items[5], items[6], items[7]}, 2);
    EXPECT_EQ(shown(), RowNames(model));
    items[0]->setShown(true);
    items[2]->setShown(false);
    items[5]->setRank(-1);
    // Covers a leaving row, a returning one and a changed rank at once: c goes, a comes, and the
    // rows become f, a, h, e, b.
    model.Refresh();
    EXPECT_EQ(shown(), RowNames(model));
    // Takes originals b, e, f and g, of which g is hidden. The visible three sit in rows 0, 3 and
    // 4, so the view has to follow two separate runs and is left with a and h.
    model.RemoveItems(1, 4);
    EXPECT_EQ(shown(), RowNames(model));
    model.Clear();
    EXPECT_EQ(shown(), Names{});
}
