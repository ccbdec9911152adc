/*
 * Drives the shortcut list model through editing and filter steps and compares the exact sequence
 * of editor calls, item signals and logged checks with the expected one. The fixture puts calls
 * and signals into one vector, so their relative order can be tested. Table cases give a preparing
 * step, the step under test and the outcome, and one runner plays them on a fresh fixture. The
 * remaining tests use the model directly for a loose item, a missing editor and the order of
 * filter signals.
 */
#include "LogRecorder.h"
#include "ModelFixtures.h"

#include "Utils/QT/BasePresenters/ShortcutsListModel.h"

#include <QAbstractItemModelTester>
#include <gtest/gtest.h>

#include <functional>

using ZOV::ShortcutsListItem;
using ZOV::ShortcutsListModel;
using Strings = std::vector<std::string>;

namespace
{
// The editor's calls and the items' isEditingChanged, in one log.
struct Recorder : IShortcutsEditor
{
    void BeginEditing(int index) override { log.push_back("Begin " + std::to_string(index)); }
    void EndEditing(int index, bool accept) override
    {
        log.push_back("End " + std::to_string(index) + (accept ? " accept" : " cancel"));
    }
    Strings log;
};

// Items A (Edit / Ctrl+E), B (View / F5), C (Edit / Ctrl+C); with filtering, original indices 0, 1, 2.
struct ShortcutsFixture
{
    // The editor is declared before the model, which gets its address here. The items are declared
    // last but exist before this body runs, since member initializers come first. The connected
    // lambdas keep this, so a fixture must stay at its address.
    explicit ShortcutsFixture(bool filtering = true) : model(&editor, nullptr, filtering)
    {
        model.InsertItems({a, b, c}, 0);
        for (auto& [name, item] : {std::pair{"A", a}, std::pair{"B", b}, std::pair{"C", c}})
        {
            QObject::connect(item.get(), &ShortcutsListItem::isEditingChanged,
                             [this, name = std::string(name)](bool on)
                             { editor.log.push_back(name + (on ? " editing" : " not editing")); });
        }
    }
    Recorder editor;
    ShortcutsListModel model;
    std::shared_ptr<ShortcutsListItem> a = std::make_shared<ShortcutsListItem>("Alpha", "Edit", "Ctrl+E");
    std::shared_ptr<ShortcutsListItem> b = std::make_shared<ShortcutsListItem>("Bravo", "View", "F5");
    std::shared_ptr<ShortcutsListItem> c = std::make_shared<ShortcutsListItem>("Charlie", "Edit", "Ctrl+C");
};

// The logged checks, less the model tester's reads of roles that are no item property.
Strings Errors(const ZovTest::ScopedLogCapture& capture)
{
    Strings errors;
    for (const std::string& message : capture.Messages())
    {
        // Compared as the whole logged text, trailing colon and space included; rewording that
        // check would bring the tester's reads into the errors of the cases.
        if (message != "roleIndex >= 0 && roleIndex < pMetaItem->propertyCount(): ")
            errors.push_back(message);
    }
    return errors;
}

// One editing step: the state before, the step, what the editor and the items report, and the result.
struct EditingCase
{
    const char* what;
    std::function<void(ShortcutsFixture&)> before;
    std::function<void(ShortcutsFixture&)> act;
    Strings log;
    // Original index of the item in editing, or -1 for none; it does not shift when a filter hides
    // rows before it.
    int editing;
    Strings errors;
};

// Plays one case on a new fixture. The log is emptied and the capture opened after the preparing
// step, so the comparison sees the effects of act alone.
void RunEditingCase(const EditingCase& c, bool filtering)
{
    ShortcutsFixture f(filtering);
    QAbstractItemModelTester tester(&f.model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    c.before(f);
    f.editor.log.clear();
    ZovTest::ScopedLogCapture capture;
    c.act(f);
    EXPECT_EQ(f.editor.log, c.log) << c.what << " filtering " << filtering;
    EXPECT_EQ(f.model.EditingIndex(), c.editing) << c.what << " filtering " << filtering;
    EXPECT_EQ(Errors(capture), c.errors) << c.what << " filtering " << filtering;
    // At most one flag is set, and it is the one the model names.
    const std::vector<bool> flags = {f.a->isEditing(), f.b->isEditing(), f.c->isEditing()};
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(flags[static_cast<size_t>(i)], i == c.editing) << c.what << " item " << i;
}
} // namespace

TEST(ShortcutsListModel, EditingSequences)
{
    auto none = [](ShortcutsFixture&) {
    };
    auto editA = [](ShortcutsFixture& f)
    {
        f.a->setIsEditing(true);
    };
    // Which side starts the editing decides the order: an item's own setter gives Begin 0 and then
    // A editing, while SetEditingIndex(2) gives C editing and then Begin 2. Replacing A ends it
    // twice, once before and once after its flag drops, so an editor has to accept a repeated End
    // 0 cancel. cancelEditing tells the editor but leaves index 0 and the flag set. An index of -1
    // ends the editing in SetEditingIndex, yet is out of range for SetItemIsEditing.
    const std::vector<EditingCase> cases = {
        {"a shown item enters editing", none, editA, {"Begin 0", "A editing"}, 0, {}},
        {"a second item starts while one is in editing",
         editA,
         [](auto& f) { f.b->setIsEditing(true); },
         {"End 0 cancel", "A not editing", "End 0 cancel", "Begin 1", "B editing"},
         1,
         {}},
        {"the item in editing leaves it",
         editA,
         [](auto& f) { f.a->setIsEditing(false); },
         {"End 0 cancel", "A not editing"},
         -1,
         {}},
        {"the same value again", editA, editA, {}, 0, {}},
        {"the owner names an item",
         none,
         [](auto& f) { f.model.SetEditingIndex(2); },
         {"C editing", "Begin 2"},
         2,
         {}},
        {"the owner names another item",
         editA,
         [](auto& f) { f.model.SetEditingIndex(1); },
         {"End 0 cancel", "A not editing", "End 0 cancel", "B editing", "Begin 1"},
         1,
         {}},
        {"the owner ends the editing",
         editA,
         [](auto& f) { f.model.SetEditingIndex(-1); },
         {"End 0 cancel", "A not editing", "End 0 cancel"},
         -1,
         {}},
        {"the owner clears a flag",
         editA,
         [](auto& f) { f.model.SetItemIsEditing(0, false); },
         {"End 0 cancel", "A not editing"},
         -1,
         {}},
        {"complete with nothing in editing",
         none,
         [](auto& f) { f.model.completeEditing(); },
         {"End -1 accept"},
         -1,
         {}},
        {"cancel leaves the state to the editor",
         editA,
         [](auto& f) { f.model.cancelEditing(); },
         {"End 0 cancel"},
         0,
         {}},
        {"an index of -1",
         none,
         [](auto& f) { f.model.SetItemIsEditing(-1, true); },
         {},
         -1,
         {"item_index < shortcut_items.size(): "}},
        {"an index past the list",
         editA,
         [](auto& f) { f.model.SetItemIsEditing(3, true); },
         {},
         0,
         {"item_index < shortcut_items.size(): "}},
        {"the owner names an index past the list",
         none,
         [](auto& f) { f.model.SetEditingIndex(7); },
         {},
         -1,
         {"item_index < shortcut_items.size(): "}},
    };
    for (bool filtering : {true, false})
    {
        for (const EditingCase& c : cases)
            RunEditingCase(c, filtering);
    }
}

// A hidden item is refused with no editor call, and another item's editing stays untouched. An
// item that was in editing before the filter hid it keeps its state until it leaves or another one
// starts.
TEST(ShortcutsListModel, HiddenItemsCannotEnterEditingButCanLeaveIt)
{
    auto hideB = [](ShortcutsFixture& f)
    {
        f.model.setFilter("edit");
    }; // A and C stay
    auto editBThenHide = [](ShortcutsFixture& f)
    {
        // Editing has to start before the filter is set; afterwards it would be refused.
        f.b->setIsEditing(true);
        f.model.setFilter("edit");
    };
    // A refusal is logged at two levels, first the index check and then the setter's check of
    // UpdateEditingItemInList. C is row 1 while B is hidden, yet Begin 2 carries its original
    // index.
    const std::vector<EditingCase> cases = {
        {"QML sets a hidden item",
         hideB,
         [](auto& f) { f.b->setIsEditing(true); },
         {},
         -1,
         {"index >= 0: ", "UpdateEditingItemInList(): "}},
        {"the owner names a hidden item",
         hideB,
         [](auto& f) { f.model.SetEditingIndex(1); },
         {},
         -1,
         {"index >= 0: ", "UpdateEditingItemInList(): "}},
        {"a hidden item while another is in editing",
         [](ShortcutsFixture& f)
         {
             f.a->setIsEditing(true);
             f.model.setFilter("edit");
         },
         [](auto& f) { f.b->setIsEditing(true); },
         {},
         0,
         {"index >= 0: ", "UpdateEditingItemInList(): "}},
        {"the item in editing is hidden, then leaves it",
         editBThenHide,
         [](auto& f) { f.b->setIsEditing(false); },
         {"End 1 cancel", "B not editing"},
         -1,
         {}},
        {"the item in editing is hidden, then a shown one starts",
         editBThenHide,
         [](auto& f) { f.c->setIsEditing(true); },
         {"End 1 cancel", "B not editing", "End 1 cancel", "Begin 2", "C editing"},
         2,
         {}},
    };
    for (const EditingCase& c : cases)
        RunEditingCase(c, true);
}

TEST(ShortcutsListModel, ItemsOutsideAModelAndModelsWithoutAnEditor)
{
    ZovTest::ScopedLogCapture capture;
    ShortcutsListItem loose("Loose", "None", "");
    loose.setIsEditing(true);
    EXPECT_FALSE(loose.isEditing());
    // The inner check fails first, then the setter that relied on it, and the flag stays off.
    EXPECT_EQ(capture.Messages(), Strings({"p_list_model: ", "UpdateEditingItemInList(): "}));
    EXPECT_EQ(capture.Entries()[0].function, "ZOV::ShortcutsListItem::UpdateEditingItemInList");
    EXPECT_EQ(capture.Entries()[1].function, "ZOV::ShortcutsListItem::setIsEditing");

    // Without an editor the editing state is kept all the same.
    ShortcutsListModel model(nullptr);
    auto item = std::make_shared<ShortcutsListItem>("A", "G", "K");
    model.InsertItems({item}, 0);
    item->setIsEditing(true);
    EXPECT_EQ(model.EditingIndex(), 0);
    model.completeEditing();
    item->setIsEditing(false);
    EXPECT_EQ(model.EditingIndex(), -1);
}

TEST(ShortcutsListModel, FilterRefreshesBeforeItsSignalAndMatchesEveryText)
{
    ShortcutsFixture f;
    QAbstractItemModelTester tester(&f.model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    ZovTest::SignalLog log(f.model);
    f.model.setFilter("ctrl");
    // The filter keeps A at row 0 and C, which moves from row 2 to 1 when B goes. The empty role
    // list means that any role of rows 0 to 1 may have changed.
    EXPECT_EQ(log.Take(), Strings({"remove 1 1", "count 2", "data 0 1 []"}));
    std::vector<std::string> order;
    QObject::connect(&f.model, &ShortcutsListModel::filterChanged,
                     [&](const QString& text) { order.push_back("filterChanged " + text.toStdString()); });
    QObject::connect(&f.model, &QAbstractItemModel::rowsInserted, [&] { order.push_back("rows"); });
    f.model.setFilter("VIEW");
    // The row for B is in place before filterChanged goes out, so a slot on that signal can read
    // the new list.
    EXPECT_EQ(order, Strings({"rows", "filterChanged VIEW"}));
    EXPECT_EQ(f.model.count(), 1);
    order.clear();
    f.model.setFilter("VIEW");
    EXPECT_TRUE(order.empty());
    f.model.setFilter("");
    EXPECT_EQ(f.model.count(), 3);

    // The owner's changes reach the views as changes of one role.
    f.a->SetKeysName("Ctrl+Shift+E");
    f.a->SetIsModified(true);
    const QHash<int, QByteArray> roles = f.model.roleNames();
    // Just the last entry is compared, since the log still holds the filter changes and the one
    // for the keys text. Role numbers are looked up by name, so the test does not depend on
    // property order.
    EXPECT_EQ(log.Take().back(), "data 0 0 [" + std::to_string(roles.key("isModified")) + "]");
    EXPECT_EQ(f.model.data(f.model.index(0), roles.key("keysName")).toString(), "Ctrl+Shift+E");
    // QML writes isEditing through the model, too.
    EXPECT_TRUE(f.model.setData(f.model.index(2), true, roles.key("isEditing")));
    EXPECT_EQ(f.model.EditingIndex(), 2);
}
