/*
 * Exercises a presenter that is a list model of table columns and also holds the sorting role and
 * order. It loads both through callbacks when it is built and hands them back when it is
 * destroyed, so the saving tests put it in an inner block and read the store afterwards. Saved
 * columns travel as one flat list with role, width and visibility for each column. Small helpers
 * turn rows and signals into strings, so that a test can compare a whole layout or a whole signal
 * sequence at once.
 */
#include "LogRecorder.h"
#include "ModelFixtures.h"
#include "TableFixtures.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>

using ZOV::LayoutSettingsPresenter;
using ZOV::TableLayoutItem;
using ZovTest::LayoutStore;
using ZovTest::RecordColumns;
using Strings = std::vector<std::string>;

namespace
{
// The item is dereferenced at once and cast without a check, so the row has to exist and the model
// has to hold layout columns, as the title-sorted one also does.
TableLayoutItem& Column(const ZOV::BaseListModel& model, int row)
{
    return *static_cast<TableLayoutItem*>(model.getItem(row));
}

// "role width visible" per row.
Strings Columns(const ZOV::BaseListModel& model)
{
    Strings rows;
    for (int row = 0; row < model.count(); ++row)
    {
        const TableLayoutItem& item = Column(model, row);
        rows.push_back(item.role().toStdString() + " " + std::to_string(item.width()) + " " +
                       (item.visible() ? "1" : "0"));
    }
    return rows;
}

// The presenter's own signals, in order.
struct LayoutLog
{
    // The slots capture this, so a log must not be copied or moved once it is connected.
    explicit LayoutLog(LayoutSettingsPresenter& layout)
    {
        QObject::connect(&layout, &LayoutSettingsPresenter::layoutChanged, [this] { Add("layoutChanged"); });
        QObject::connect(&layout, &LayoutSettingsPresenter::maxRowHeightChanged,
                         [this] { Add("maxRowHeight"); });
        QObject::connect(&layout, &LayoutSettingsPresenter::sortingRoleChanged,
                         [this](const QString& role) { Add("role " + role.toStdString()); });
        QObject::connect(&layout, &LayoutSettingsPresenter::sortingOrderChanged,
                         [this](bool order) { Add(std::string("order ") + (order ? "1" : "0")); });
        QObject::connect(&layout, &LayoutSettingsPresenter::hasDisplayedColumnsChanged,
                         [this] { Add("hasDisplayed"); });
        // This signal carries role and order together, which shows the pair a listener gets at
        // that moment, including pairs that are only passed through.
        QObject::connect(&layout, &LayoutSettingsPresenter::sortingSettingsChanged,
                         [this](const QString& role, bool order)
                         { Add("settings " + role.toStdString() + (order ? " 1" : " 0")); });
    }
    void Add(std::string entry) { entries.push_back(std::move(entry)); }
    // Empties the log as it returns it, so each comparison covers what was sent since the one
    // before.
    Strings Take() { return std::exchange(entries, {}); }
    Strings entries;
};

// The width is a QVariant so that a case can pass text where a number belongs. Adding two results
// joins them into one flat list, which is the saved format.
QVariantList Triple(const char* role, QVariant width, bool visible)
{
    return {QString(role), width, visible};
}
} // namespace

// A saved layout is taken whole or not at all: the list has to name each described role exactly
// once. If it fails, the saved sorting is not even asked for, which is why those cases expect a
// single load call although a sorting is stored.
TEST(LayoutSettingsPresenter, LoadFallsBackToTheDefaultLayoutOnAnyMismatch)
{
    const Strings defaults = {"name 100 1", "size 50 1", "note 80 0"};
    struct Case
    {
        const char* what;
        QVariantList columns;
        std::optional<QVariantList> sorting; // nullopt: no load_sorting callback
        Strings rows;
        std::string role;
        bool order;
        Strings calls;
    };
    // Uses another order, other widths and other visibilities than the defaults, so a partly
    // applied layout would show.
    const QVariantList reordered =
        Triple("size", 20u, false) + Triple("note", 30u, true) + Triple("name", 40u, true);
    // Five entries are not a multiple of three, and a role named twice fails even though the
    // number of columns is right. Sorting is judged apart from the columns: one entry is too few
    // and leaves the default sorting, while entries after the second are ignored. A width that is
    // no number does not reject the layout but becomes 0.
    const std::vector<Case> cases = {
        {"five entries",
         Triple("name", 1u, true) + QVariantList{"size", 2u},
         QVariantList{"size", false},
         defaults,
         "name",
         true,
         {"load_layout 7"}},
        {"empty", {}, QVariantList{"size", false}, defaults, "name", true, {"load_layout 7"}},
        {"a column missing",
         Triple("name", 1u, true) + Triple("size", 2u, true),
         QVariantList{"size", false},
         defaults,
         "name",
         true,
         {"load_layout 7"}},
        {"a role twice",
         Triple("name", 1u, true) + Triple("name", 2u, true) + Triple("size", 3u, true),
         QVariantList{"size", false},
         defaults,
         "name",
         true,
         {"load_layout 7"}},
        {"an unknown role",
         Triple("name", 1u, true) + Triple("size", 2u, true) + Triple("other", 3u, true),
         QVariantList{"size", false},
         defaults,
         "name",
         true,
         {"load_layout 7"}},
        {"one sorting entry",
         reordered,
         QVariantList{"size"},
         {"size 20 0", "note 30 1", "name 40 1"},
         "name",
         true,
         {"load_layout 7", "load_sorting 7"}},
        {"three sorting entries",
         reordered,
         QVariantList{"size", false, "extra"},
         {"size 20 0", "note 30 1", "name 40 1"},
         "size",
         false,
         {"load_layout 7", "load_sorting 7"}},
        {"no sorting callback",
         reordered,
         std::nullopt,
         {"size 20 0", "note 30 1", "name 40 1"},
         "name",
         true,
         {"load_layout 7"}},
        {"a width that is text",
         Triple("name", "abc", true) + Triple("size", 5u, true) + Triple("note", 6u, false),
         QVariantList{"note", true},
         {"name 0 1", "size 5 1", "note 6 0"},
         "note",
         true,
         {"load_layout 7", "load_sorting 7"}},
    };
    for (const Case& c : cases)
    {
        // The store counts calls, so each case starts with a new one.
        LayoutStore store;
        store.columns[7] = c.columns;
        LayoutCallbacks callbacks = store.Callbacks();
        // A null callback stands for a client that keeps no sorting. The presenter must then use
        // the default without calling it.
        if (c.sorting)
            store.sorting[7] = *c.sorting;
        else
            callbacks.load_sorting = nullptr;
        // The presenter is destroyed at the end of each pass, and with null callbacks it has to
        // skip saving.
        callbacks.save_layout = nullptr;
        callbacks.save_sorting = nullptr;
        LayoutSettingsPresenter layout(7, LayoutDescription{&RecordColumns(), "name", true}, callbacks);
        EXPECT_EQ(Columns(layout), c.rows) << c.what;
        EXPECT_EQ(layout.sortingRole().toStdString(), c.role) << c.what;
        EXPECT_EQ(layout.sortingOrder(), c.order) << c.what;
        EXPECT_EQ(store.calls, c.calls) << c.what;
    }
}

TEST(LayoutSettingsPresenter, TwoColumnsOfOneRoleAlwaysGiveTheDefaultLayout)
{
    // A copy, because the fixture's description is shared with the other tests.
    std::vector<ColumnDescription> columns = RecordColumns();
    columns.push_back(
        ColumnDescription("Name again", "name", 9, 0, false, false, false, true, false, false, {}, {}, {}));
    LayoutStore store;
    // The list has one triple for each of the four columns, so only the repeated role can be the
    // reason for refusing it. The widths 1 to 4 would show up in the rows if it were used.
    store.columns[1] = Triple("name", 1u, true) + Triple("size", 2u, true) + Triple("note", 3u, true) +
                       Triple("name", 4u, true);
    LayoutSettingsPresenter layout(1, LayoutDescription{&columns, "", false}, store.Callbacks());
    EXPECT_EQ(Columns(layout), Strings({"name 100 1", "size 50 1", "note 80 0", "name 9 1"}));
    // The first description of the role counts: the second one's availability is not its default.
    layout.SetColumnsAvailability({});
    EXPECT_TRUE(Column(layout, 3).available());
}

TEST(LayoutSettingsPresenter, SaveHandsOverTheDisplayOrderWidthsAndSorting)
{
    // Lives outside the block below because the presenter writes to it from its destructor.
    LayoutStore store;
    {
        LayoutSettingsPresenter layout(3, LayoutDescription{&RecordColumns(), "name", true},
                                       store.Callbacks());
        QAbstractItemModelTester tester(&layout, QAbstractItemModelTester::FailureReportingMode::Fatal);
        // Changes a width, a visibility and the sorting, so every saved value has at least one
        // that differs from the default.
        Column(layout, 1).SetWidth(77);
        Column(layout, 2).SetVisible(true);
        layout.toggleSorting("size");
        // The view answers the request for the order at destruction: that order is what gets saved.
        QObject::connect(&layout, &LayoutSettingsPresenter::requestLayoutOrder,
                         [&layout] {
                             // Runs during destruction, so the presenter must still be able to
                             // reorder its rows and has to send this request before it collects
                             // what it saves.
                             layout.reorderLayout({"note", "size", "name"});
                         });
        // Forgets the load calls made by the constructor and leaves only the saving to compare.
        store.calls.clear();
    }
    EXPECT_EQ(store.calls, Strings({"save_layout 3", "save_sorting 3"}));
    const QVariantList expected =
        Triple("note", 80u, true) + Triple("size", 77u, true) + Triple("name", 100u, true);
    EXPECT_EQ(store.columns[3], expected);
    // The stored values keep their types instead of becoming text. Comparing the lists alone might
    // not show it, since QVariant can convert between types when it compares.
    EXPECT_EQ(store.columns[3][1].type(), QVariant::UInt);
    EXPECT_EQ(store.columns[3][2].type(), QVariant::Bool);
    EXPECT_EQ(store.sorting[3], (QVariantList{"size", false}));

    // The round trip: a new presenter reads back what the old one saved.
    LayoutSettingsPresenter again(3, LayoutDescription{&RecordColumns(), "name", true}, store.Callbacks());
    // Proves that the saved list passes the checks of the loading side, in the changed order and
    // with the changed width.
    EXPECT_EQ(Columns(again), Strings({"note 80 1", "size 77 1", "name 100 1"}));
    EXPECT_EQ(again.sortingRole(), "size");
    EXPECT_FALSE(again.sortingOrder());

    // Without a sorting callback only the columns are handed over.
    LayoutStore other;
    LayoutCallbacks callbacks = other.Callbacks();
    callbacks.save_sorting = nullptr;
    {
        LayoutSettingsPresenter layout(4, LayoutDescription{&RecordColumns(), "", false}, callbacks);
        other.calls.clear();
    }
    EXPECT_EQ(other.calls, Strings({"save_layout 4"}));
    // Three entries for each of the three columns.
    EXPECT_EQ(other.columns[4].size(), 9);
}

// Role and order have signals of their own, and a combined one follows. Toggling sends the
// combined signal once, after both values are set, while setting them one after the other sends it
// twice.
TEST(LayoutSettingsPresenter, SortingSignals)
{
    struct Case
    {
        const char* what;
        std::function<void(LayoutSettingsPresenter&)> act;
        Strings emitted;
        std::string role;
        bool order;
        Strings errors;
    };
    // Toggling the current column flips its order. Toggling another one takes that column's
    // default order, which is descending for size, and the order signal is left out if the order
    // already matches. In the last case the role is set before the order, so listeners first get
    // size with the old order 1 and then size with 0.
    const std::vector<Case> cases = {
        {"toggle the sorting column",
         [](auto& l) { l.toggleSorting("name"); },
         {"order 0", "settings name 0"},
         "name",
         false,
         {}},
        {"toggle a column without orderings", [](auto& l) { l.toggleSorting("note"); }, {}, "name", true, {}},
        {"toggle a sortable column of another default order",
         [](auto& l) { l.toggleSorting("size"); },
         {"role size", "order 0", "settings size 0"},
         "size",
         false,
         {}},
        {"toggle a sortable column of the same default order",
         [](auto& l)
         {
             // The false second argument holds back only the combined signal. The order's own
             // signal is still sent, so it opens the expected list.
             l.SetSortingOrder(false, false);
             l.toggleSorting("size");
         },
         {"order 0", "role size", "settings size 0"},
         "size",
         false,
         {}},
        {"toggle an unknown role",
         [](auto& l) { l.toggleSorting("other"); },
         {},
         "name",
         true,
         {"default_item_it != m_role_to_default_item.end(): "}},
        {"set an unknown role",
         [](auto& l) { l.SetSortingRole("other", true); },
         {},
         "name",
         true,
         {"m_role_to_default_item.count(sorting_role): "}},
        {"set the empty role",
         [](auto& l) { l.SetSortingRole("", true); },
         {},
         "name",
         true,
         {"m_role_to_default_item.count(sorting_role): "}},
        {"set a role quietly",
         [](auto& l) { l.SetSortingRole("size", false); },
         {"role size"},
         "size",
         true,
         {}},
        {"set the order",
         [](auto& l) { l.SetSortingOrder(false, true); },
         {"order 0", "settings name 0"},
         "name",
         false,
         {}},
        {"set the same order", [](auto& l) { l.SetSortingOrder(true, true); }, {}, "name", true, {}},
        {"new layout",
         [](auto& l) { l.SetLayout(RecordColumns(), "size", false); },
         {"layoutChanged", "role size", "settings size 1", "order 0", "settings size 0"},
         "size",
         false,
         {}},
    };
    for (const Case& c : cases)
    {
        // Empty callbacks are allowed: nothing is loaded, so every case starts from name in
        // ascending order.
        LayoutSettingsPresenter layout(1, LayoutDescription{&RecordColumns(), "name", true}, {});
        LayoutLog log(layout);
        ZovTest::ScopedLogCapture capture;
        c.act(layout);
        EXPECT_EQ(log.Take(), c.emitted) << c.what;
        EXPECT_EQ(layout.sortingRole().toStdString(), c.role) << c.what;
        EXPECT_EQ(layout.sortingOrder(), c.order) << c.what;
        // A refused role leaves the state alone and sends no signal, so the logged check is its
        // only trace. A column that cannot be sorted is passed over without a message.
        EXPECT_EQ(capture.Messages(), c.errors) << c.what;
    }
}

TEST(LayoutSettingsPresenter, QmlWritesOfTheSortingStateNotify)
{
    LayoutSettingsPresenter layout(1, LayoutDescription{&RecordColumns(), "name", true}, {});
    LayoutLog log(layout);
    // setProperty goes through the property's write function just as a QML assignment does. Each
    // write notifies separately, so the combined signal is sent twice, first with the new role and
    // the old order.
    EXPECT_TRUE(layout.setProperty("sortingRole", "size"));
    EXPECT_TRUE(layout.setProperty("sortingOrder", false));
    EXPECT_EQ(log.Take(), Strings({"role size", "settings size 1", "order 0", "settings size 0"}));
}

TEST(LayoutSettingsPresenter, MaxRowHeightFollowsTheDisplayedColumns)
{
    // Columns start without a height, so the maximum is 0 until the first displayed column has
    // been measured.
    LayoutSettingsPresenter layout(1, LayoutDescription{&RecordColumns(), "name", true}, {});
    LayoutLog log(layout);
    ZovTest::ScopedLogCapture capture;
    EXPECT_TRUE(layout.hasDisplayedColumns());
    EXPECT_EQ(layout.maxRowHeight(), 0);

    Column(layout, 0).SetHeight(20);
    Column(layout, 1).SetHeight(30);
    Column(layout, 2).SetHeight(90); // hidden: does not count
    EXPECT_EQ(layout.maxRowHeight(), 30);
    // One entry for 20 and one for 30. The hidden column's 90 changes nothing and is therefore not
    // reported.
    EXPECT_EQ(log.Take(), Strings({"maxRowHeight", "maxRowHeight"}));

    Column(layout, 1).SetVisible(false); // the tallest goes: the next one holds
    EXPECT_EQ(layout.maxRowHeight(), 20);
    Column(layout, 0).SetVisible(false); // nothing displayed: the height stays
    EXPECT_FALSE(layout.hasDisplayedColumns());
    // The last height is kept on purpose of the rule, not reset to 0, so the rows do not collapse
    // while no column is displayed.
    EXPECT_EQ(layout.maxRowHeight(), 20);
    // The first entry is the fall from 30 to 20. Hiding the last column then reports only that
    // nothing is displayed.
    EXPECT_EQ(log.Take(), Strings({"maxRowHeight", "hasDisplayed"}));

    Column(layout, 0).SetVisible(true);
    Column(layout, 0).SetHeight(-4); // negative heights measure 0: kept, nothing logged
    EXPECT_TRUE(layout.hasDisplayedColumns());
    EXPECT_EQ(layout.maxRowHeight(), 20);
    EXPECT_TRUE(capture.Messages().empty());

    // The difference scaled by 1e12 is about 0.1, far below 20, so Qt's fuzzy comparison takes
    // both as equal. The stored maximum stays exactly 20 and no signal is sent.
    Column(layout, 0).SetHeight(20 + 1e-13); // equal under the fuzzy comparison
    // Given directly, a height that is not positive is refused and logged, whereas the negative
    // height of a column above was passed over quietly.
    layout.SetMaxRowHeight(-5);
    EXPECT_EQ(layout.maxRowHeight(), 20);
    EXPECT_EQ(capture.Messages(), Strings({"height > 0.: "}));
    // The single entry comes from showing the column again. None of the height changes since then
    // has moved the maximum.
    EXPECT_EQ(log.Take(), Strings({"hasDisplayed"}));

    // A NaN height always counts as a change of the item.
    QSignalSpy heights(&Column(layout, 0), &TableLayoutItem::heightChanged);
    Column(layout, 0).SetHeight(std::numeric_limits<double>::quiet_NaN());
    // NaN is unequal even to itself, so setting it a second time counts as a change again.
    Column(layout, 0).SetHeight(std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(heights.count(), 2);
}

TEST(LayoutSettingsPresenter, AvailabilityAndResetKeepTheLastAvailableSet)
{
    LayoutSettingsPresenter layout(1, LayoutDescription{&RecordColumns(), "name", true}, {});
    QAbstractItemModelTester tester(&layout, QAbstractItemModelTester::FailureReportingMode::Fatal);
    // note is unavailable by default; becoming available it is displayed once it is visible.
    Column(layout, 2).SetVisible(true);
    Column(layout, 2).SetHeight(50);
    // Displayed means visible and available. The column is visible now but not yet available, so
    // its height of 50 does not count.
    EXPECT_EQ(layout.maxRowHeight(), 0);
    QSignalSpy noteAvailable(&Column(layout, 2), &TableLayoutItem::availableChanged);
    layout.SetColumnsAvailability({"note"});
    EXPECT_TRUE(Column(layout, 2).available());
    EXPECT_EQ(noteAvailable.count(), 1);
    // Availability alone brings the column into the maximum, without its height being set again.
    EXPECT_EQ(layout.maxRowHeight(), 50);
    layout.SetColumnsAvailability({"note"});
    // Giving the same set again changes no item, so no second signal is sent.
    EXPECT_EQ(noteAvailable.count(), 1);

    // Reset: default columns, default sorting, and the availability given last.
    layout.toggleSorting("size");
    Column(layout, 0).SetWidth(1);
    // Has to undo the width and the sorting but not the availability, which belongs to the current
    // data and not to the user's layout.
    layout.resetLayout();
    EXPECT_EQ(Columns(layout), Strings({"name 100 1", "size 50 1", "note 80 0"}));
    EXPECT_TRUE(Column(layout, 2).available());
    EXPECT_EQ(layout.sortingRole(), "name");
    EXPECT_TRUE(layout.sortingOrder());

    // A column that is not named falls back to the availability in its description, so note is
    // gone again while size stays available.
    layout.SetColumnsAvailability({});
    EXPECT_FALSE(Column(layout, 2).available());
    EXPECT_TRUE(Column(layout, 1).available());
}

TEST(LayoutSettingsPresenter, ReorderPlacesUnnamedColumnsAfterTheNamedOnes)
{
    std::vector<ColumnDescription> columns;
    for (int i = 0; i < 40; ++i)
    {
        // Padded to two digits, as in "c07", so that the order by title is the same as the order
        // by number.
        const QString role = QString("c%1").arg(i, 2, 10, QChar('0'));
        columns.push_back(
            ColumnDescription(role, role, 10, 0, true, true, true, true, true, true, {}, {}, {}));
    }
    LayoutSettingsPresenter layout(1, LayoutDescription{&columns, "", false}, {});
    QAbstractItemModelTester tester(&layout, QAbstractItemModelTester::FailureReportingMode::Fatal);
    // Reordering is not a new layout. The count is checked at the end and has to stay at zero.
    QSignalSpy layoutChanged(&layout, &LayoutSettingsPresenter::layoutChanged);

    // A role named twice takes its last position.
    layout.reorderLayout({"c01", "c00", "c01"});
    // The second c01 overwrites the position of the first, which puts it behind c00.
    EXPECT_EQ(Column(layout, 0).role(), "c00");
    EXPECT_EQ(Column(layout, 1).role(), "c01");

    // A partial list, with an unknown role: the named come first, the rest keep their current order.
    layout.reorderLayout({"c30", "nothing", "c05", "c17"});
    // The unknown role is skipped and takes no row, so c05 follows c30 directly.
    Strings expected = {"c30", "c05", "c17"};
    for (int i = 0; i < 40; ++i)
    {
        const std::string role = QString("c%1").arg(i, 2, 10, QChar('0')).toStdString();
        // The rest is expected in counting order, because the first reordering has left c00 and
        // c01 in their old places.
        if (role != "c30" && role != "c05" && role != "c17")
            expected.push_back(role);
    }
    Strings roles;
    for (int row = 0; row < layout.count(); ++row)
        roles.push_back(Column(layout, row).role().toStdString());
    EXPECT_EQ(roles, expected);
    EXPECT_EQ(layoutChanged.count(), 0);
    // The title-sorted list has its own order and is not touched by moving the columns.
    EXPECT_EQ(Column(*layout.sortedByTitle(), 0).role(), "c00");
}

TEST(LayoutSettingsPresenter, SortedByTitleUsesCodeUnitOrderOverTheSameItems)
{
    std::vector<ColumnDescription> columns;
    // The roles differ from the titles, so sorting by the wrong field would be possible to notice
    // only through the titles checked below.
    for (const char* title : {"b", "B", "a"})
        columns.push_back(ColumnDescription(title, QString("r") + title, 1, 0, true, true, true, true, true,
                                            true, {}, {}, {}));
    LayoutSettingsPresenter layout(1, LayoutDescription{&columns, "", false}, {});
    QAbstractItemModelTester tester(layout.sortedByTitle(),
                                    QAbstractItemModelTester::FailureReportingMode::Fatal);
    ZOV::BaseListModel& byTitle = *layout.sortedByTitle();
    ASSERT_EQ(byTitle.count(), 3);
    // Capital letters have smaller code units than small ones: B is 66, a is 97 and b is 98. A
    // sort that follows the language would put a first.
    EXPECT_EQ(Column(byTitle, 0).title(), "B");
    EXPECT_EQ(Column(byTitle, 1).title(), "a");
    EXPECT_EQ(Column(byTitle, 2).title(), "b");
    // The same address, so a change made to a column through one list is seen through the other.
    // The first column of the layout has the title "b" and comes last by title.
    EXPECT_EQ(&Column(byTitle, 2), &Column(layout, 0));
    EXPECT_TRUE(byTitle.isReadonly());
}

TEST(LayoutSettingsPresenter, ColumnItemCarriesItsDescriptionAndRoles)
{
    LayoutSettingsPresenter layout(1, LayoutDescription{&RecordColumns(), "name", true}, {});
    const TableLayoutItem& size = Column(layout, 1);
    EXPECT_EQ(size.title(), "Size");
    EXPECT_EQ(size.type(), 2u);
    EXPECT_TRUE(size.resizable());
    EXPECT_FALSE(size.movable());
    EXPECT_FALSE(size.controllable());
    EXPECT_EQ(size.metadata(), QVariant(7));
    EXPECT_EQ(size.height(), 0);
    const QHash<int, QByteArray> roles = layout.roleNames();
    // The role number is looked up by its name, as a QML delegate would do it, so the test does
    // not depend on how the roles are numbered.
    EXPECT_EQ(layout.data(layout.index(1), roles.key("width")).toUInt(), 50u);
    EXPECT_EQ(layout.data(layout.index(0), roles.key("role")).toString(), "name");

    // The default orderings.
    EXPECT_TRUE(LessAsString()(QVariant("B"), QVariant("a")));
    EXPECT_FALSE(LessAsString()(QVariant("a"), QVariant("B")));
    // As text "2" would come after "10", so this holds only if both sides are compared as numbers.
    EXPECT_TRUE(LessAsReal()(QVariant("2"), QVariant(10)));
    // Text that is no number converts to 0, which is less than 0.5.
    EXPECT_TRUE(LessAsReal()(QVariant("abc"), QVariant(0.5)));
    // A NaN is less than nothing and nothing is less than it, so it counts as equal to whatever it
    // is compared with. Sorting code must not expect such values to gather at one end.
    EXPECT_FALSE(LessAsReal()(QVariant(std::nan("")), QVariant(1)));
    EXPECT_FALSE(LessAsReal()(QVariant(1), QVariant(std::nan(""))));
}
