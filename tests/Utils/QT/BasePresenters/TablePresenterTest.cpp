/*
 * Checks how the table presenter keeps selection, hover, filter, sorting and layouts consistent.
 * The six records are added unsorted and shown by name, so a row and an original index differ, and
 * the tests use this to tell which of the two a call reports. Hook overrides and signals write to
 * one log in the table, which shows their order. The layout test also reads the callback log of
 * the store, which lives longer than the table.
 */
#include "LogRecorder.h"
#include "TableFixtures.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <gtest/gtest.h>

using ZovTest::LayoutStore;
using ZovTest::RecordTable;
using Strings = std::vector<std::string>;
using Names = std::vector<QString>;

namespace
{
// Hooks and signals in one log.
void LogSignals(RecordTable& table)
{
    QObject::connect(&table, &ZOV::TablePresenter::hoveredIndexChanged,
                     [&table](int row)
                     { table.m_hooks.push_back("hoveredIndexChanged " + std::to_string(row)); });
    QObject::connect(&table, &ZOV::TablePresenter::selectedIndexChanged,
                     [&table] { table.m_hooks.push_back("selectedIndexChanged"); });
    QObject::connect(&table, &ZOV::TablePresenter::filterTextChanged,
                     [&table] { table.m_hooks.push_back("filterTextChanged"); });
}

void Fill(RecordTable& table)
{
    // The position here becomes the original index, delta 0 to foxtrot 5. Alpha and bravo share
    // size 30, a tie when sorting by size.
    const std::vector<std::pair<const char*, int>> records = {{"delta", 4},  {"alpha", 30},  {"echo", 2},
                                                              {"bravo", 30}, {"charlie", 1}, {"foxtrot", 7}};
    for (const auto& record : records)
        table.Add(record.first, record.second);
}
} // namespace

TEST(TablePresenter, SelectionAndHoverSequences)
{
    struct Case
    {
        const char* what;
        std::function<void(RecordTable&)> before;
        // Row to select, as shown; row 3 is delta, which the hook reports as original index 0.
        int select;
        Strings log;
        int selected;
        int hovered;
    };
    // select moves the hover first and the selection after it, and in both pairs the hook runs
    // ahead of the signal. A part that already has the wanted value reports nothing: with row 3
    // hovered, just the selection is logged. Selecting the selected row again changes nothing and
    // leaves the hover at 4 instead of moving it to 2.
    const std::vector<Case> cases = {
        {"select while another row is hovered",
         [](RecordTable& t) { t.SetHoveredIndex(5); },
         3,
         {"OnHoveredIndexChanged 3", "hoveredIndexChanged 3", "OnSelectedIndexChanged 0",
          "selectedIndexChanged"},
         3,
         3},
        {"select the hovered row",
         [](RecordTable& t) { t.SetHoveredIndex(3); },
         3,
         {"OnSelectedIndexChanged 0", "selectedIndexChanged"},
         3,
         3},
        {"select the selected row again", [](RecordTable& t) { t.select(2); }, 2, {}, 2, 2},
        {"select the selected row while another is hovered",
         [](RecordTable& t)
         {
             t.select(2);
             t.SetHoveredIndex(4);
         },
         2,
         {},
         2,
         4},
        {"clear",
         [](RecordTable& t)
         {
             t.select(1);
             t.SetHoveredIndex(4);
         },
         -1,
         {"OnHoveredIndexChanged -1", "hoveredIndexChanged -1", "OnSelectedIndexChanged -1",
          "selectedIndexChanged"},
         -1,
         -1},
        {"a row past the list acts as a clear",
         [](RecordTable& t) { t.select(1); },
         6,
         {"OnHoveredIndexChanged -1", "hoveredIndexChanged -1", "OnSelectedIndexChanged -1",
          "selectedIndexChanged"},
         -1,
         -1},
    };
    for (const Case& c : cases)
    {
        LayoutStore store;
        RecordTable table(store);
        QAbstractItemModelTester tester(&table, QAbstractItemModelTester::FailureReportingMode::Fatal);
        Fill(table); // rows sorted by name: alpha, bravo, charlie, delta (original index 0), echo, foxtrot
        c.before(table);
        LogSignals(table);
        // The hook overrides have logged since the table was built, so the log is emptied after
        // the preparing step.
        table.m_hooks.clear();
        ZovTest::ScopedLogCapture capture;
        table.select(c.select);
        EXPECT_EQ(table.m_hooks, c.log) << c.what;
        EXPECT_EQ(table.selectedIndex(), c.selected) << c.what;
        EXPECT_EQ(table.hoveredIndex(), c.hovered) << c.what;
        // Six records make 6 the first invalid row. It is logged, while -1 is the regular way to
        // clear and stays silent.
        EXPECT_EQ(capture.Messages(), c.select >= 6 ? Strings({"index < count(): "}) : Strings{}) << c.what;
    }
}

TEST(TablePresenter, SelectionFollowsTheRecordThroughFilterAndSort)
{
    for (bool filtering : {true, false})
    {
        LayoutStore store;
        RecordTable table(store, filtering);
        QAbstractItemModelTester tester(&table, QAbstractItemModelTester::FailureReportingMode::Fatal);
        Fill(table);
        table.select(2);
        EXPECT_EQ(table.selectedIndex(), 2);
        if (!filtering)
            continue;
        EXPECT_EQ(table.RowNames(), Names({"alpha", "bravo", "charlie", "delta", "echo", "foxtrot"}));

        // The spy starts after select. The selected record, charlie, goes from row 2 to -1, back
        // to 2 and then to 3, but remains the selected one, so the signal must stay silent.
        QSignalSpy selected(&table, &ZOV::TablePresenter::selectedIndexChanged);
        table.SetFilterText("o"); // bravo, echo, foxtrot
        EXPECT_EQ(table.RowNames(), Names({"bravo", "echo", "foxtrot"}));
        EXPECT_EQ(table.selectedIndex(), -1);
        // Charlie contains an a and is shown again; the hidden selection was kept, not dropped.
        table.SetFilterText("a"); // alpha, bravo, charlie, delta
        EXPECT_EQ(table.selectedIndex(), 2);
        table.layoutSettings()->toggleSorting(
            "size"); // size descending: alpha 30, bravo 30, delta 4, charlie 1
        EXPECT_EQ(table.RowNames(), Names({"alpha", "bravo", "delta", "charlie"}));
        EXPECT_EQ(table.selectedIndex(), 3);
        EXPECT_EQ(selected.count(), 0);
    }
}

TEST(TablePresenter, FilterTextRefiltersOnlyWhenItChanges)
{
    LayoutStore store;
    RecordTable table(store);
    Fill(table);
    LogSignals(table);
    QSignalSpy rows(&table, &QAbstractItemModel::rowsRemoved);
    table.SetFilterText("arl");
    EXPECT_EQ(table.filterText(), "arl");
    EXPECT_EQ(table.RowNames(), Names({"charlie"}));
    EXPECT_EQ(table.m_hooks, Strings({"filterTextChanged"}));
    // How many signals the removal takes depends on how rows are grouped, so the count is
    // remembered, not fixed.
    const int removals = rows.count();
    // Writes through the property system as QML would; the result is true even though the text is
    // unchanged.
    EXPECT_TRUE(table.setProperty("filterText", "arl"));
    EXPECT_EQ(rows.count(), removals);
    EXPECT_EQ(table.m_hooks, Strings({"filterTextChanged"}));
}

TEST(TablePresenter, LayoutsAndTheFallback)
{
    LayoutStore store;
    // Stored before the table exists, so that layout 2 can load it. Each column takes three
    // values, starting with its role, and size comes first.
    store.columns[2] = QVariantList{"size", 5u, true, "name", 6u, false, "note", 7u, false};
    {
        RecordTable table(store);
        QSignalSpy changed(&table, &ZOV::TablePresenter::layoutSettingsChanged);
        ZOV::LayoutSettingsPresenter* first = table.layoutSettings();
        EXPECT_EQ(first->count(), 3);
        table.UseLayout(2);
        EXPECT_EQ(changed.count(), 1);
        ZOV::LayoutSettingsPresenter* second = table.layoutSettings();
        EXPECT_NE(first, second);
        EXPECT_EQ(static_cast<ZOV::TableLayoutItem*>(second->getItem(0))->role(), "size");

        // An id without a layout: the empty fallback, logged on every read.
        ZovTest::ScopedLogCapture capture;
        table.UseLayout(9);
        ZOV::LayoutSettingsPresenter* fallback = table.layoutSettings();
        EXPECT_EQ(table.layoutSettings(), fallback);
        // One message for each of the two reads above; switching to id 9 logs none itself.
        EXPECT_EQ(capture.Messages(), Strings(2, "layout_it != m_layout_by_id.end(): "));
        EXPECT_EQ(capture.Entries()[0].function, "ZOV::TablePresenter::GetLayoutSettings");
        EXPECT_EQ(fallback->count(), 0);
        EXPECT_EQ(fallback->sortingRole(), "");
        EXPECT_FALSE(fallback->sortingOrder());

        // resetLayout resets every layout, not just the current one.
        first->toggleSorting("size");
        table.resetLayout();
        EXPECT_EQ(first->sortingRole(), "name");
        EXPECT_EQ(static_cast<ZOV::TableLayoutItem*>(second->getItem(0))->role(), "name");
        // Leaves only the saves made while the table is destroyed at the end of this block; the
        // store outlives it.
        store.calls.clear();
    }
    // Each layout saves itself when the table goes.
    EXPECT_EQ(store.calls, Strings({"save_layout 1", "save_sorting 1", "save_layout 2", "save_sorting 2"}));
}

TEST(TablePresenter, SettingsColumnIsOneProcessWideItem)
{
    LayoutStore store;
    RecordTable a(store);
    RecordTable b(store);
    ZOV::TableLayoutItem* item = a.settingsColumnItem();
    EXPECT_EQ(b.settingsColumnItem(), item);
    EXPECT_EQ(item->title(), "Settings");
    EXPECT_EQ(item->role(), "settings");
    EXPECT_EQ(item->width(), 15u);
    EXPECT_TRUE(item->visible());
    EXPECT_TRUE(item->available());
    EXPECT_FALSE(item->resizable() || item->movable() || item->controllable());
    EXPECT_FALSE(item->metadata().isValid());
    // An item shared by two tables can belong to neither, so it has no model and no parent.
    EXPECT_EQ(item->Model(), nullptr);
    EXPECT_EQ(item->parent(), nullptr);
}
