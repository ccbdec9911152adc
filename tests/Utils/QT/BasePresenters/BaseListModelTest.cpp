/*
 * Checks a list model that shares ownership of its items and exposes their Qt properties as roles
 * to views and QML. Fixture builds a model with named rows, SignalLog records the model's signals
 * as short texts, and ScopedLogCapture collects the checks logged by refused calls. Most tests
 * change the model and then compare signals, row order and each item's stored row index. Item
 * changes travel the other way: an item's notify signal reaches the model it was last added to,
 * which reports the row and role. The last tests cover items that outlive their model and items
 * handed to QML.
 */
#include "LogRecorder.h"
#include "ModelFixtures.h"

#include <QAbstractItemModelTester>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include <type_traits>

using ZovTest::MakeItem;
using ZovTest::MakeItems;
using ZovTest::RowNames;
using ZovTest::SignalLog;
using ZovTest::TestItem;
using Strings = std::vector<std::string>;
using Names = std::vector<QString>;

namespace
{
// A role is 256 plus the property's index in the item's meta-object, so name is property 2 and 258
// - 256 = 2. Adding or reordering properties before these shifts the numbers, including those
// written out in the expected signal texts.
constexpr int kNameRole = 258;
constexpr int kRankRole = 259;
constexpr int kLowRole = 262;
constexpr int kHighRole = 263;

// A writable model of TestItems with the given rows.
struct Fixture
{
    explicit Fixture(const Names& names = {}, bool isReadonly = false) : model(nullptr, isReadonly)
    {
        model.InitRoles(TestItem::staticMetaObject);
        items = MakeItems(names);
        model.InsertItems(items, 0);
    }
    // Indexes the fixture's own list, not the model's rows: after a move or removal, Item(1) is
    // still the item that started in row 1. Use model.getItem for the current row.
    TestItem& Item(size_t i) { return static_cast<TestItem&>(*items[i]); }

    ZOV::BaseListModel model;
    // A second share of each item, which keeps it alive after the model drops it and lets tests
    // read its use count.
    ZOV::BaseListModel::Items items;
};

// Returns an empty text when nothing was logged, so it can be compared directly with an empty
// expected refusal.
std::string LastMessage(const ZovTest::ScopedLogCapture& capture)
{
    const auto messages = capture.Messages();
    return messages.empty() ? std::string() : messages.back();
}
} // namespace

TEST(BaseListItem, TakesNoParentAndStaysOwnedByCpp)
{
    // Items are held by shared pointers. A QObject parent would delete its child itself, giving
    // the item two owners.
    static_assert(!std::is_constructible<ZOV::BaseListItem, QObject*>::value, "items must take no parent");
    auto item = MakeItem("a");
    EXPECT_EQ(item->parent(), nullptr);
    // Set explicitly because QML may otherwise take ownership of a parentless object that an
    // invokable method returns to it, and delete it while the model still lists it.
    EXPECT_EQ(QQmlEngine::objectOwnership(item.get()), QQmlEngine::CppOwnership);
    // -1 stands for an item that is in no row.
    EXPECT_EQ(item->getItemIndex(), -1);
    EXPECT_EQ(item->qt_metacast("ZOV::BaseListItem"), static_cast<void*>(item.get()));
    // The cast has to return the address of that base within the object, which need not be the
    // address of the item itself.
    EXPECT_EQ(item->qt_metacast("std::enable_shared_from_this<BaseListItem>"),
              static_cast<void*>(static_cast<std::enable_shared_from_this<ZOV::BaseListItem>*>(item.get())));
}

TEST(BaseListModel, RolesAreThePropertiesFrom256)
{
    Fixture f;
    const auto roles = f.model.roleNames();
    EXPECT_EQ(roles.value(256), "objectName");
    EXPECT_EQ(roles.value(257), "modelData");
    EXPECT_EQ(roles.value(kNameRole), "name");
    EXPECT_EQ(roles.value(kRankRole), "rank");
    EXPECT_EQ(roles.value(kHighRole), "high");
    EXPECT_EQ(roles.value(Qt::DisplayRole), "display");
    // The 6 are the default roles of QAbstractItemModel, display among them, which stay available
    // beside the item's properties.
    EXPECT_EQ(roles.size(), 6 + TestItem::staticMetaObject.propertyCount());
}

TEST(BaseListModel, DataReadsTheRoleProperty)
{
    Fixture f({"a", "b"});
    f.Item(1).setRank(7);
    EXPECT_EQ(f.model.data(f.model.index(1), kNameRole).toString(), "b");
    EXPECT_EQ(f.model.data(f.model.index(1), kRankRole).toInt(), 7);
    // Role 257 returns the item itself, not one of its values.
    EXPECT_EQ(f.model.data(f.model.index(1), 257).value<ZOV::BaseListItem*>(), f.items[1].get());
    EXPECT_EQ(f.model.getItem(0), f.items[0].get());
    // An index out of range gives null here, on either side; operator[] logs a failed check for
    // the same mistake, as the next test shows.
    EXPECT_EQ(f.model.getItem(2), nullptr);
    EXPECT_EQ(f.model.getItem(-1), nullptr);
    EXPECT_FALSE(f.model.isEmpty());
    EXPECT_EQ(f.model.property("count").toInt(), 2);
    EXPECT_EQ(f.model.property("isReadonly").toBool(), false);
}

// Each call must fail exactly one check and return a false value. The expected message is the text
// of the condition followed by ": ", with nothing after it because these checks add no details.
TEST(BaseListModel, RefusedReadsAndWritesLogTheirCheck)
{
    Fixture f({"a"});
    Fixture readonly({"a"}, true);
    struct Case
    {
        std::function<bool()> call;
        std::string function;
        std::string message;
    };
    // The role is checked as a property index: DisplayRole is 0 and gives -256, below the range,
    // and 300 gives 44, above it. Role 261 is in range, but writing its property fails.
    const std::vector<Case> cases = {
        {[&] { return f.model.data(QModelIndex(), kNameRole).isValid(); }, "ZOV::BaseListModel::data",
         "index.isValid(): "},
        {[&] { return f.model.data(f.model.index(0), Qt::DisplayRole).isValid(); },
         "ZOV::BaseListModel::data", "roleIndex >= 0 && roleIndex < pMetaItem->propertyCount(): "},
        {[&] { return f.model.data(f.model.index(0), 300).isValid(); }, "ZOV::BaseListModel::data",
         "roleIndex >= 0 && roleIndex < pMetaItem->propertyCount(): "},
        {[&] { return readonly.model.setData(readonly.model.index(0), "x", kNameRole); },
         "ZOV::BaseListModel::setData", "!m_isReadonly: "},
        {[&] { return f.model.setData(QModelIndex(), "x", kNameRole); }, "ZOV::BaseListModel::setData",
         "index.isValid(): "},
        {[&] { return f.model.setData(f.model.index(0), "x", 261); }, "ZOV::BaseListModel::setData",
         "property.write(pListItem, value): "},
        {[&] { return f.model[1] != nullptr; }, "ZOV::BaseListModel::operator []",
         "atIndex < m_items.size(): "},
    };
    for (const Case& c : cases)
    {
        // A new capture per case, so that the count of one entry is not affected by earlier cases.
        ZovTest::ScopedLogCapture capture;
        EXPECT_FALSE(c.call()) << c.message;
        const auto entries = capture.Entries();
        ASSERT_EQ(entries.size(), 1u) << c.message;
        EXPECT_EQ(entries[0].message, c.message);
        EXPECT_EQ(entries[0].kind, "ERROR");
        EXPECT_EQ(entries[0].component, "ZOV");
        EXPECT_NE(entries[0].function.find(c.function), std::string::npos) << entries[0].function;
    }
}

TEST(BaseListModel, SetDataWritesAndTheNotifySignalReportsOneRole)
{
    Fixture f({"a", "b"});
    SignalLog log(f.model);
    EXPECT_TRUE(f.model.setData(f.model.index(1), "z", kNameRole));
    EXPECT_EQ(f.Item(1).name(), "z");
    // The entry reads first row, last row, then the changed roles. It comes from the item's notify
    // signal; a second report from setData itself would show up here as another entry.
    EXPECT_EQ(log.Take(), Strings({"data 1 1 [258]"}));
    EXPECT_TRUE(f.model.setData(f.model.index(1), "z", kNameRole)); // unchanged: the item does not notify
    EXPECT_EQ(log.Take(), Strings{});
}

TEST(BaseListModel, PropertyChangesReachTheModelOfAListedItemOnly)
{
    Fixture f({"a", "b", "c"});
    // Checks the model's consistency whenever it signals a change and aborts the test on a
    // violation, so wrong row ranges are caught even where no expectation looks at them.
    QAbstractItemModelTester tester(&f.model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    SignalLog log(f.model);

    f.Item(2).setRank(5);
    f.Item(0).setObjectName("first");
    // low and high share one notify signal, so the model has to look up all properties behind a
    // signal, not just the first.
    f.Item(1).MoveBounds(); // one signal, two properties: one report per property, in property order
    EXPECT_EQ(log.Take(), Strings({"data 2 2 [259]", "data 0 0 [256]", "data 1 1 [262]", "data 1 1 [263]"}));

    auto removed = f.items[1];
    f.model.RemoveItems(1, 1);
    // Take also empties the log. The removal's own entries are discarded here so that the next
    // check sees only what the detached item causes.
    log.Take();
    EXPECT_EQ(removed->getItemIndex(), -1);
    static_cast<TestItem&>(*removed).setRank(9);
    EXPECT_EQ(log.Take(), Strings{});

    // Inserted again into the same model: no second set of handlers, so one report per change.
    f.model.InsertItems({removed}, 0);
    log.Take();
    static_cast<TestItem&>(*removed).setRank(10);
    EXPECT_EQ(log.Take(), Strings({"data 0 0 [259]"}));
}

// Item changes in a read-only model are not reported, so a view on one does not follow later edits
// of its items.
TEST(BaseListModel, ReadonlyModelInstallsNoHandlers)
{
    Fixture f({"a"}, true);
    SignalLog log(f.model);
    f.Item(0).setName("b");
    f.Item(0).MoveBounds();
    EXPECT_EQ(log.Take(), Strings{});
}

TEST(BaseListModel, ChangesGoToTheModelTheItemWasLastAddedTo)
{
    Fixture first({"a"});
    Fixture second;
    // The item is now listed by both models, but it stores a single model pointer, and the later
    // insertion wins.
    second.model.InsertItems({first.items[0]}, 0);
    SignalLog firstLog(first.model);
    SignalLog secondLog(second.model);
    first.Item(0).setRank(3);
    EXPECT_EQ(firstLog.Take(), Strings{});
    // Checks just that something was reported: an item attached to two models can report one
    // change more than once.
    EXPECT_FALSE(secondLog.Take().empty());
    EXPECT_EQ(first.items[0]->Model(), &second.model);
}

TEST(BaseListModel, InsertSignalsAndRenumbers)
{
    Fixture f({"a", "b", "c"});
    QAbstractItemModelTester tester(&f.model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    SignalLog log(f.model);

    // Inserting nothing succeeds without a signal, even at 9 in a model of 3 rows, so the empty
    // case comes before the range check.
    EXPECT_TRUE(f.model.InsertItems({}, 9));
    EXPECT_EQ(log.Take(), Strings{});

    auto x = MakeItem("x");
    auto y = MakeItem("y");
    EXPECT_TRUE(f.model.InsertItems({x, y}, 0));
    EXPECT_EQ(log.Take(), Strings({"insert 0 1", "count 5"}));
    EXPECT_EQ(RowNames(f.model), Names({"x", "y", "a", "b", "c"}));
    // Two rows went in front, so "a" moves from row 0 to 2, and so on. The stored row is what
    // change reports use, so a stale one would announce the wrong row.
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(f.items[i]->getItemIndex(), static_cast<int>(i) + 2);

    // With 5 rows, position 5 is one past the last and appends.
    EXPECT_TRUE(f.model.InsertItems({MakeItem("end")}, 5));
    EXPECT_EQ(log.Take(), Strings({"insert 5 5", "count 6"}));

    ZovTest::ScopedLogCapture capture;
    // Now there are 6 rows, so 6 would still append and 7 would leave a gap.
    EXPECT_FALSE(f.model.InsertItems({MakeItem("far")}, 7));
    EXPECT_EQ(capture.Messages(), Strings({"atIndex <= m_items.size(): "}));
    EXPECT_EQ(log.Take(), Strings{});
}

TEST(BaseListModel, RemoveSignalsOnlyRealRanges)
{
    Fixture f({"a", "b", "c", "d"});
    QAbstractItemModelTester tester(&f.model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    SignalLog log(f.model);

    EXPECT_TRUE(f.model.RemoveItems(1, 2));
    EXPECT_EQ(log.Take(), Strings({"remove 1 2", "count 2"}));
    EXPECT_EQ(RowNames(f.model), Names({"a", "d"}));
    // "d" was in row 3 and moves up by the two removed rows.
    EXPECT_EQ(f.items[3]->getItemIndex(), 1);
    EXPECT_EQ(f.items[1].use_count(), 1); // the model dropped its share

    // An empty removal is no change, wherever it points.
    for (size_t from : {size_t(0), size_t(1), size_t(2), size_t(5)})
    {
        ZovTest::ScopedLogCapture capture;
        EXPECT_TRUE(f.model.RemoveItems(from, 0));
        EXPECT_TRUE(capture.Messages().empty());
    }
    EXPECT_EQ(log.Take(), Strings{});

    struct Refused
    {
        size_t from;
        size_t count;
    };
    // Two rows are left. From 1 with count 2 the last row would be 1 + 2 - 1 = 2, just outside.
    // The SIZE_MAX cases make the unsigned sum wrap, 1 + SIZE_MAX being 0, and must be refused all
    // the same.
    for (const Refused& r : {Refused{1, 2}, Refused{2, 1}, Refused{5, SIZE_MAX}, Refused{1, SIZE_MAX}})
    {
        ZovTest::ScopedLogCapture capture;
        EXPECT_FALSE(f.model.RemoveItems(r.from, r.count));
        EXPECT_EQ(capture.Messages(), Strings({"toIndex < m_items.size(): "}));
    }
    EXPECT_EQ(log.Take(), Strings{});
    EXPECT_EQ(f.model.count(), 2);
}

// The target is the row in front of which the group lands, counted before the move, as in Qt's
// beginMoveRows. Moving "a" from 0 to 3 puts it before "d" and gives b, c, a, d; a target of 4
// means the end.
TEST(BaseListModel, MoveRotatesTheGroup)
{
    struct Case
    {
        size_t from;
        size_t to;
        size_t count;
        Names rows;
        Strings expected;
        // Empty when the call must succeed, otherwise the text of the check that refuses it.
        std::string refusal;
    };
    // A target equal to the start succeeds and changes nothing, while one inside the group or
    // right behind it is refused, since Qt does not accept such a move. In the case 3, 0, SIZE_MAX
    // the group end 3 + SIZE_MAX - 1 wraps to 1, which looks like a valid row, so the wrap itself
    // has to be caught.
    const std::vector<Case> cases = {
        {0, 3, 1, {"b", "c", "a", "d"}, {"move 0 0 3"}, ""},
        {3, 0, 1, {"d", "a", "b", "c"}, {"move 3 3 0"}, ""},
        {0, 4, 2, {"c", "d", "a", "b"}, {"move 0 1 4"}, ""},
        {2, 1, 2, {"a", "c", "d", "b"}, {"move 2 3 1"}, ""},
        {2, 2, 1, {"a", "b", "c", "d"}, {}, ""},
        {0, 1, 1, {"a", "b", "c", "d"}, {}, "toIndex < fromIndex || toIndex > groupEndIndex + 1: "},
        {1, 2, 1, {"a", "b", "c", "d"}, {}, "toIndex < fromIndex || toIndex > groupEndIndex + 1: "},
        {0, 2, 0, {"a", "b", "c", "d"}, {}, "count > 0: "},
        {4, 0, 1, {"a", "b", "c", "d"}, {}, "fromIndex < m_items.size(): "},
        {3, 0, 2, {"a", "b", "c", "d"}, {}, "groupEndIndex < m_items.size(): "},
        {3, 0, SIZE_MAX, {"a", "b", "c", "d"}, {}, "groupEndIndex < m_items.size(): "},
        {0, 5, 1, {"a", "b", "c", "d"}, {}, "toIndex <= m_items.size(): "},
    };
    for (const Case& c : cases)
    {
        Fixture f({"a", "b", "c", "d"});
        QAbstractItemModelTester tester(&f.model, QAbstractItemModelTester::FailureReportingMode::Fatal);
        SignalLog log(f.model);
        ZovTest::ScopedLogCapture capture;
        EXPECT_EQ(f.model.MoveItems(c.from, c.to, c.count), c.refusal.empty()) << c.from << "->" << c.to;
        // Checked for refused calls too: they must leave the rows as they were.
        EXPECT_EQ(RowNames(f.model), c.rows) << c.from << "->" << c.to;
        EXPECT_EQ(log.Take(), c.expected) << c.from << "->" << c.to;
        EXPECT_EQ(LastMessage(capture), c.refusal);
        for (int row = 0; row < f.model.count(); ++row)
            EXPECT_EQ(f.model.getItem(row)->getItemIndex(), row);
    }
}

TEST(BaseListModel, UpdateReplacesRowsWithOneDataChange)
{
    Fixture f({"a", "b", "c"});
    QAbstractItemModelTester tester(&f.model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    SignalLog log(f.model);
    auto x = MakeItem("x");
    auto y = MakeItem("y");
    EXPECT_TRUE(f.model.UpdateItems({x, y}, 1));
    // The empty role list means that any role may have changed, which fits rows whose whole item
    // was replaced. No count signal follows, as the number of rows stays the same.
    EXPECT_EQ(log.Take(), Strings({"data 1 2 []"}));
    EXPECT_EQ(RowNames(f.model), Names({"a", "x", "y"}));
    EXPECT_EQ(y->getItemIndex(), 2);
    // The model gave up its share of the replaced item, so the fixture's share is the last one.
    EXPECT_EQ(f.items[1].use_count(), 1);
    y->setRank(4); // the new item is attached
    EXPECT_EQ(log.Take(), Strings({"data 2 2 [259]"}));

    ZovTest::ScopedLogCapture capture;
    // Rows 2 and 3 would be needed, but the last row is 2. An empty update is refused as well,
    // unlike an empty insertion or removal, which succeeds.
    EXPECT_FALSE(f.model.UpdateItems({MakeItem("p"), MakeItem("q")}, 2));
    EXPECT_FALSE(f.model.UpdateItems({}, 0));
    // A row so far out that row + count wraps around is refused too, not written past the rows.
    EXPECT_FALSE(f.model.UpdateItems({MakeItem("far")}, SIZE_MAX));
    // SIZE_MAX - 1 plus two items wraps to 0, which a plain comparison with the row count would
    // accept.
    EXPECT_FALSE(f.model.UpdateItems({MakeItem("p"), MakeItem("q")}, SIZE_MAX - 1));
    // These refusals are reported by the return value alone; nothing is logged.
    EXPECT_TRUE(capture.Messages().empty());
    EXPECT_EQ(RowNames(f.model), Names({"a", "x", "y"}));
    EXPECT_EQ(log.Take(), Strings{});
}

// The size is adjusted at the end of the list first, then the rows common to both lists are
// reported as changed, and count comes last. Going from 3 to 5 rows inserts 3 to 4 and changes 0
// to 2; from 5 to 2 it removes 2 to 4 and changes 0 to 1.
TEST(BaseListModel, SetItemsAnnouncesTheDifference)
{
    struct Case
    {
        size_t before;
        size_t after;
        Strings expected;
    };
    // Without common rows there is no data signal, and with equal sizes no count signal. Empty to
    // empty signals nothing.
    const std::vector<Case> cases = {
        {3, 5, {"insert 3 4", "data 0 2 []", "count 5"}},
        {5, 5, {"data 0 4 []"}},
        {5, 2, {"remove 2 4", "data 0 1 []", "count 2"}},
        {0, 2, {"insert 0 1", "count 2"}},
        {2, 0, {"remove 0 1", "count 0"}},
        {0, 0, {}},
    };
    for (const Case& c : cases)
    {
        Fixture f(Names(c.before, "old"));
        QAbstractItemModelTester tester(&f.model, QAbstractItemModelTester::FailureReportingMode::Fatal);
        SignalLog log(f.model);
        f.model.SetItems(MakeItems(Names(c.after, "new")));
        EXPECT_EQ(log.Take(), c.expected) << c.before << "->" << c.after;
        EXPECT_EQ(RowNames(f.model), Names(c.after, "new"));
        for (int row = 0; row < f.model.count(); ++row)
            EXPECT_EQ(f.model.getItem(row)->getItemIndex(), row);
    }
}

TEST(BaseListModel, ClearRemovesEveryRow)
{
    Fixture f({"a", "b"});
    SignalLog log(f.model);
    f.model.Clear();
    EXPECT_EQ(log.Take(), Strings({"remove 0 1", "count 0"}));
    // The list is already empty, so clearing again is no change and sends no signal.
    f.model.Clear();
    EXPECT_EQ(log.Take(), Strings{});
    EXPECT_TRUE(f.model.isEmpty());
    EXPECT_EQ(f.items[0]->Model(), &f.model); // a removal keeps the model pointer and the last row
    EXPECT_EQ(f.items[0]->getItemIndex(), -1);
}

// A swap updates the rows and the stored indices but sends no signal, so an attached view does not
// learn of it from the model.
TEST(BaseListModel, SwapExchangesRowsSilently)
{
    Fixture f({"a", "b", "c"});
    SignalLog log(f.model);
    EXPECT_TRUE(f.model.SwapItems(0, 2));
    // Swapping a row with itself is valid and leaves it in place.
    EXPECT_TRUE(f.model.SwapItems(1, 1));
    EXPECT_EQ(RowNames(f.model), Names({"c", "b", "a"}));
    EXPECT_EQ(f.items[0]->getItemIndex(), 2);
    EXPECT_EQ(f.items[2]->getItemIndex(), 0);
    EXPECT_EQ(log.Take(), Strings{});

    ZovTest::ScopedLogCapture capture;
    // Both indices are out of range, but the source is checked first and ends the call, so it adds
    // one message, not two.
    EXPECT_FALSE(f.model.SwapItems(3, 9));
    EXPECT_FALSE(f.model.SwapItems(0, 3));
    EXPECT_EQ(capture.Messages(), Strings({"fromIndex < m_items.size(): ", "toIndex < m_items.size(): "}));
}

TEST(BaseListModel, ItemOutlivingItsModelStaysSafe)
{
    // Declared outside the inner scope so that it survives the model that goes away there.
    ZovTest::ItemPtr item = MakeItem("a");
    {
        Fixture f;
        f.model.InsertItems({item}, 0);
        EXPECT_EQ(item->getItemIndex(), 0);
    }
    // QML may hold an item after its list is gone: its changes reach no destroyed model.
    EXPECT_EQ(item->Model(), nullptr);
    // The destroyed model cleared the item's model pointer and its row, so the handlers still
    // connected to the item find no model to report to.
    EXPECT_EQ(item->getItemIndex(), -1);
    item->setRank(3);
    item->setObjectName("still here");
    Fixture next;
    next.model.InsertItems({item}, 0);
    SignalLog log(next.model);
    item->setRank(4);
    // Handlers stay with the item when its model dies, and insertion into a different model adds
    // another set. Both sets report to the current model, so one change gives two equal entries;
    // inserting again into the same model adds none.
    EXPECT_EQ(log.Take(), Strings({"data 0 0 [259]", "data 0 0 [259]"})); // the handlers of both attachments
}

TEST(BaseListModel, QmlReadsRolesAndKeepsItemsAlive)
{
    Fixture f({"a", "b"});
    f.Item(1).setRank(4);
    QQmlEngine engine;
    engine.rootContext();
    QQmlComponent component(&engine);
    component.setData("import QtQml 2.15\n"
                      "import QtQml.Models 2.15\n"
                      "Instantiator {\n"
                      "  property var names: []\n"
                      "  property var item: model.getItem(1)\n"
                      "  delegate: QtObject { property string n: name; property int r: rank;\n"
                      "                       property var self: modelData }\n"
                      "}\n",
                      QUrl());
    // Creation is split so that the model can be set before completeCreate finishes the bindings
    // and builds the delegates, which read it.
    std::unique_ptr<QObject> root(component.beginCreate(engine.rootContext()));
    ASSERT_TRUE(root) << component.errorString().toStdString();
    root->setProperty("model", QVariant::fromValue<QObject*>(&f.model));
    component.completeCreate();
    ASSERT_EQ(root->property("count").toInt(), 2);
    QObject* second = nullptr;
    QMetaObject::invokeMethod(root.get(), "objectAt", Q_RETURN_ARG(QObject*, second), Q_ARG(int, 1));
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->property("n").toString(), "b");
    EXPECT_EQ(second->property("r").toInt(), 4);
    EXPECT_EQ(second->property("self").value<QObject*>(), f.items[1].get());

    // The new name passes from the item's notify signal through the model's data change into the
    // delegate's binding, without the delegate being rebuilt.
    f.Item(1).setName("renamed");
    EXPECT_EQ(second->property("n").toString(), "renamed");

    root.reset();
    // Releases the script values that still refer to items after the QML objects are gone.
    engine.collectGarbage();
    // The engine deletes objects it owns through deferred deletion, so those events are delivered
    // here. An item wrongly owned by QML would then be gone before its name is read.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(f.Item(1).name(), "renamed"); // QML never deletes an item it received
}
