/*
 * Checks the rows, item properties, hooks and change signals of the tree list model, first on
 * small fixed trees and then on random ones. A test edits a MapTree, calls UpdateInternal, expand,
 * expandAll or collapseAll on the model and compares what the model shows and reports with what is
 * expected. The random test performs the same steps on a simple reference written here, which
 * predicts rows, properties and the exact order of signals, and on a shadow list built from the
 * signals alone. Tree edits do not reach the model by themselves, and several tests use that gap
 * to act on outdated rows.
 */
#include "LogRecorder.h"
#include "ModelFixtures.h"
#include "TreeFixtures.h"

#include <QAbstractItemModelTester>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <set>
#include <utility>

using ZovTest::MapTree;
using ZovTest::SampleTreeModel;
using ZovTest::SignalLog;
using Strings = std::vector<std::string>;
using Node = ITreeData::Node;

namespace
{
// root: A (A1 (A1a), A2 (A2a)), B.
struct AbTree
{
    // Nodes are numbered in the order added, after the root's 1: A is 2, A1 is 3, A1a is 4, A2 is
    // 5, A2a is 6 and B is 7.
    AbTree()
    {
        a = tree.Add(1, "A");
        a1 = tree.Add(a, "A1");
        tree.Add(a1, "A1a");
        a2 = tree.Add(a, "A2");
        tree.Add(a2, "A2a");
        b = tree.Add(1, "B");
    }
    MapTree tree;
    Node a, a1, a2, b;
};

// The role number, 260, expected in the log when a row's expanded state changes. It is fixed here,
// whereas the random test looks roles up by name in roleNames().
constexpr int kIsExpandedRole = 256 + 4;
} // namespace

TEST(TreeListModel, ListsTheTopLevelAndExpandsAndCollapsesOneRow)
{
    AbTree t;
    SampleTreeModel model(t.tree);
    // The tester follows the model's signals and aborts when they break the item model contract.
    // It is attached before the first update so that the initial insertion is checked too.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    model.UpdateInternal(0);
    EXPECT_EQ(model.RowTexts(), Strings({"A 0", "B 0"}));
    EXPECT_TRUE(model.Row(0).isExpandable());
    EXPECT_FALSE(model.Row(0).isExpanded());
    EXPECT_FALSE(model.Row(1).isExpandable());
    EXPECT_TRUE(model.Row(0).isOpeningNode() && !model.Row(0).isClosingNode());
    EXPECT_TRUE(model.Row(1).isClosingNode() && !model.Row(1).isOpeningNode());
    // The whole tree was visited: hidden nodes have items, but no rows.
    EXPECT_TRUE(model.HasItem(t.a1) && model.HasItem(t.a2) && model.HasItem(t.tree.Find("A2a")));
    // A1 and A2 count as expandable although A is still collapsed, since the set comes from the
    // walk over the tree and not from the rows.
    EXPECT_EQ(model.Expandable(), std::unordered_set<Node>({t.a, t.a1, t.a2}));

    SignalLog log(model);
    model.expand(0, true);
    EXPECT_EQ(model.RowTexts(), Strings({"A 0", "A1 1", "A2 1", "B 0"}));
    EXPECT_TRUE(model.Row(1).isOpeningNode() && !model.Row(1).isClosingNode());
    EXPECT_TRUE(model.Row(2).isClosingNode() && !model.Row(2).isOpeningNode());
    // The order matters: the property change is reported while there are still 2 rows, then A1 and
    // A2 arrive as rows 1 to 2, and the new count of 4 comes last.
    EXPECT_EQ(log.Take(),
              Strings({"data 0 0 [" + std::to_string(kIsExpandedRole) + "]", "insert 1 2", "count 4"}));
    EXPECT_EQ(model.m_hooks, Strings({"OnNodeExpand A", "OnItemsExpanded 0 2", "OnExpandCollapseDone"}));

    // Asking for the state a row already has must be silent: no signal and no hook, not even
    // OnExpandCollapseDone.
    model.m_hooks.clear();
    model.expand(0, true);
    EXPECT_EQ(log.Take(), Strings{});
    EXPECT_EQ(model.m_hooks, Strings{});

    model.expand(0, false);
    EXPECT_EQ(model.RowTexts(), Strings({"A 0", "B 0"}));
    EXPECT_EQ(log.Take(),
              Strings({"data 0 0 [" + std::to_string(kIsExpandedRole) + "]", "remove 1 2", "count 2"}));
    EXPECT_EQ(model.m_hooks, Strings({"OnNodeCollapse A", "OnItemsCollapsed 0 2", "OnExpandCollapseDone"}));
}

TEST(TreeListModel, DepthLinesContinueWhereAnAncestorHasANextSibling)
{
    AbTree t;
    SampleTreeModel model(t.tree);
    model.SetDepthLines(true);
    model.UpdateInternal(0);
    model.expand(0, true); // A
    model.expand(1, true); // A1
    // A2 is at row 3 by now, because expanding A1 put A1a in at row 2.
    model.expand(3, true); // A2
    ASSERT_EQ(model.RowTexts(), Strings({"A 0", "A1 1", "A1a 2", "A2 1", "A2a 2", "B 0"}));
    // A row has one flag per ancestor row, nearest first, telling whether that ancestor has a next
    // sibling. For A2a the first is false because A2 is the last child of A, and the second is
    // true because B follows A.
    const std::vector<QList<bool>> lines = {{}, {true}, {true, true}, {true}, {false, true}, {}};
    for (int row = 0; row < model.count(); ++row)
        EXPECT_EQ(model.Row(row).depthLinesVisibility(), lines[static_cast<size_t>(row)]) << row;
}

TEST(TreeListModel, CollapseAllThenExpandAllRestoresEveryExpandableNode)
{
    AbTree t;
    SampleTreeModel model(t.tree);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    model.UpdateInternal(0);
    model.expand(0, true);
    model.collapseAll();
    EXPECT_EQ(model.RowTexts(), Strings({"A 0", "B 0"}));
    EXPECT_TRUE(model.Expanded().empty());
    // Only A had been expanded before, so opening A1 and A2 as well shows that expandAll works
    // from the expandable nodes and not from an earlier expansion.
    model.expandAll();
    EXPECT_EQ(model.RowTexts(), Strings({"A 0", "A1 1", "A1a 2", "A2 1", "A2a 2", "B 0"}));
    EXPECT_TRUE(model.Row(0).isExpanded() && model.Row(1).isExpanded() && !model.Row(2).isExpanded());
}

TEST(TreeListModel, CollapseRemovesTheRowsShownEvenWhenTheTreeChangedSince)
{
    struct Case
    {
        const char* what;
        std::function<void(AbTree&)> edit;
    };
    const std::vector<Case> cases = {
        {"a child added",
         [](AbTree& t)
         {
             t.tree.Add(t.a, "A3");
         }},
        {"a child removed",
         [](AbTree& t)
         {
             t.tree.Remove(t.a2);
         }},
        {"a grandchild added below an expanded child",
         [](AbTree& t)
         {
             t.tree.Add(t.a1, "A1b");
         }},
        {"a grandchild added below a collapsed child",
         [](AbTree& t)
         {
             t.tree.Add(t.a2, "A2b");
         }},
    };
    for (const Case& c : cases)
    {
        AbTree t;
        SampleTreeModel model(t.tree);
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
        model.UpdateInternal(0);
        model.expand(0, true);
        model.expand(1, true); // rows A, A1, A1a, A2, B
        // No UpdateInternal follows the edit, so the collapse below meets rows that no longer
        // match the tree.
        c.edit(t);
        model.m_hooks.clear();
        model.expand(0, false);
        EXPECT_EQ(model.RowTexts(), Strings({"A 0", "B 0"})) << c.what;
        // Entry 0 is OnNodeCollapse. The count is 3 in each case because A1, A1a and A2 are the
        // rows on show, whatever the tree holds by then.
        EXPECT_EQ(model.m_hooks[1], "OnItemsCollapsed 0 3") << c.what;
        // Expanding again shows the tree as it is now.
        model.expand(0, true);
        EXPECT_EQ(model.Row(1).name(), "A1") << c.what;
    }
}

TEST(TreeListModel, ItemNodeNameSkipsOtherNodesAndTheirSubtrees)
{
    MapTree tree;
    const Node x = tree.Add(1, "item");
    const Node other = tree.Add(x, "other");
    // This node has the accepted name but sits below one that has not, so the walk must not reach
    // it.
    const Node hiddenBelow = tree.Add(other, "item");
    tree.Add(x, "item");
    tree.Add(1, "item");
    SampleTreeModel model(tree);
    model.SetItemNodeName("item");
    ZovTest::ScopedLogCapture capture;
    model.UpdateInternal(0);
    model.expand(0, true);
    EXPECT_EQ(model.RowTexts(), Strings({"item 0", "item 1", "item 0"}));
    EXPECT_FALSE(model.HasItem(other) || model.HasItem(hiddenBelow));
    const std::string check = "!m_item_node_name || tree.GetNodeName(item_node) == m_item_node_name: ";
    // The node named "other" is met twice, once by the update and once by the expansion of its
    // parent, and logs the failed check each time. The round brackets make a vector of two copies
    // of the text.
    EXPECT_EQ(capture.Messages(), Strings(2, check));
    EXPECT_EQ(capture.Entries()[0].function, "ZOV::TreeListModel::ProcessNode");
}

TEST(TreeListModel, ContainerChildrenNestingAndFindChildNode)
{
    MapTree tree;
    const Node x = tree.Add(1, "X");
    tree.Add(x, "meta");
    const Node kids = tree.Add(x, "kids");
    tree.Add(kids, "X1");
    tree.Add(kids, "X2");
    const Node y = tree.Add(1, "Y");
    tree.Add(y, "Y1"); // not in a container: Y has no rows below it
    {
        SampleTreeModel model(tree);
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
        // The rows below X are taken from inside its "kids" node, which gets no row itself, so X1
        // and X2 have depth 1 and not 2.
        model.SetChildrenNodeName("kids");
        model.UpdateInternal(0);
        EXPECT_TRUE(model.Row(0).isExpandable());
        EXPECT_FALSE(model.Row(1).isExpandable());
        model.expand(0, true);
        model.expand(3, true); // Y: nothing below it, and not the whole tree either
        EXPECT_EQ(model.RowTexts(), Strings({"X 0", "X1 1", "X2 1", "Y 0"}));
    }
    {
        // One level only: rows of the root's children, whatever is expanded.
        SampleTreeModel model(tree);
        model.SetNesting(0);
        // The model has not been updated before this call, so expandAll has to list the rows
        // itself.
        model.expandAll();
        EXPECT_EQ(model.RowTexts(), Strings({"X 0", "Y 0"}));
        EXPECT_FALSE(model.Row(0).isExpandable());
    }

    const Node first = tree.Add(1, "Z");
    const Node second = tree.Add(1, "Z");
    CVariant id;
    id.Set<int>(2);
    // Both nodes are named Z but only the second has an id, so finding it proves that the property
    // is compared and not just the name.
    tree.SetProperty(second, "id", id);
    EXPECT_EQ(ZOV::TreeListModel::FindChildNode(tree, 1, HashedName("Z"), HashedName("id"), id), second);
    EXPECT_EQ(ZOV::TreeListModel::FindChildNode(tree, 1, HashedName("Z"), HashedName("id"), CVariant()),
              first);
    // With an empty key the value 2 plays no part and the first node of that name wins.
    EXPECT_EQ(ZOV::TreeListModel::FindChildNode(tree, 1, HashedName("Z"), HashedName(), id), first);
    EXPECT_EQ(ZOV::TreeListModel::FindChildNode(tree, 1, HashedName("W"), HashedName(), CVariant()), 0u);
}

TEST(TreeListModel, ChecksAndForgottenNodes)
{
    AbTree t;
    SampleTreeModel model(t.tree);
    model.UpdateInternal(0);
    ZovTest::ScopedLogCapture capture;
    // With two rows the valid indexes are 0 and 1, so index 2 must be logged and leave the rows
    // alone.
    model.expand(2, true);
    EXPECT_EQ(capture.Messages(), Strings({"index < items.size() && items[index]: "}));
    EXPECT_EQ(model.count(), 2);

    // Items of nodes no longer reached are forgotten.
    const Node a1a = t.tree.Find("A1a");
    t.tree.Remove(t.a1);
    model.UpdateInternal(0);
    EXPECT_FALSE(model.HasItem(t.a1) || model.HasItem(a1a));
    EXPECT_TRUE(model.HasItem(t.a2));

    // Hidden nodes and everything below them have no items either.
    model.m_hidden.insert(t.a2);
    model.UpdateInternal(0);
    EXPECT_FALSE(model.HasItem(t.a2) || model.HasItem(t.tree.Find("A2a")));
    // A1 has been removed and A2 is hidden, so A has no accepted child left.
    EXPECT_FALSE(model.Row(0).isExpandable());

    // Drops the message of the failed expand above, so that the next comparison sees just the one
    // about the missing tree.
    ZovTest::LogRecorder::Instance().Clear();
    model.SetTree(nullptr);
    model.UpdateInternal(0);
    EXPECT_EQ(capture.Messages(), Strings({"!!m_current_tree: "}));
    // An update without a tree stops at the check and keeps the two rows it had.
    EXPECT_EQ(model.count(), 2);
}

TEST(TreeViewItem, ActionRunsOnceAndOnlyWhenThereIsOne)
{
    int calls = 0;
    CVariant action;
    action.Set(ActionType{[&calls]
                          {
                              ++calls;
                          }});
    TreeViewItem with(5, "with", {1, "two"}, {"int", "string"}, action);
    EXPECT_TRUE(with.hasAction());
    with.action();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(with.values(), (QVariantList{1, "two"}));
    EXPECT_EQ(with.typeNames(), (QStringList{"int", "string"}));
    EXPECT_EQ(with.Node(), 5u);

    ZovTest::ScopedLogCapture capture;
    // A value of another type does not count as an action, so calling action() fails the first
    // check and runs nothing.
    CVariant notAnAction;
    notAnAction.Set<int>(3);
    TreeViewItem without(6, "without", {}, {}, notAnAction);
    EXPECT_FALSE(without.hasAction());
    without.action();
    CVariant empty;
    // hasAction() looks at the type held and not at whether the function can be called, so an
    // empty ActionType passes it and is caught by the second check inside action().
    empty.Set(ActionType{});
    TreeViewItem emptyAction(7, "empty", {}, {}, empty);
    EXPECT_TRUE(emptyAction.hasAction());
    emptyAction.action(); // logged, and the process goes on
    EXPECT_EQ(capture.Messages(), Strings({"hasAction(): ", "callable.action: "}));
    EXPECT_EQ(capture.Entries()[0].function, "TreeViewItem::action");
}

namespace
{
// The plain reference: rows as (node, depth), each node's tree properties as the model last set them, the
// expanded set the hooks keep and the signals a model with these rows reports. A writable model relays a
// property change of an item that is a row at that moment as a dataChanged of its row and that role.
struct Reference
{
    struct Row
    {
        Node node;
        uint32_t depth;
    };
    struct State
    {
        uint32_t depth = 0;
        bool opening = false;
        bool closing = false;
        bool expanded = false;
        bool expandable = false;
    };

    // The tree and the hidden set are references to the live objects the model uses, so an edit
    // reaches both sides at once and both must outlive this struct.
    const MapTree& tree;
    const std::set<Node>& hidden;
    const QHash<int, QByteArray> roles;
    const bool relays;
    std::vector<Row> rows;
    std::set<Node> expanded;
    // Walk adds nodes here and nothing takes them out, so a node that has lost its children stays
    // in the set, and the model is held to the same.
    std::set<Node> expandable;
    std::map<Node, State> state;
    std::vector<std::string> log;
    // Where each node is a row while the rows are being rebuilt or extended.
    std::map<Node, size_t> shown;

    // The member pointer lets one function serve the four flags. A change is logged only when the
    // value differs, as setting an equal value reports nothing.
    void Set(Node node, bool State::*field, bool value, const char* role)
    {
        bool& stored = state[node].*field;
        if (stored != value)
            Changed(node, role);
        stored = value;
    }
    void Changed(Node node, const char* role)
    {
        // Positions are those from before the current change. In the first update this map is
        // empty, so setting the initial properties logs nothing.
        const auto row = shown.find(node);
        if (!relays || row == shown.end())
            return;
        const std::string at = std::to_string(row->second);
        log.push_back("data " + at + " " + at + " [" + std::to_string(roles.key(role)) + "]");
    }
    void Shown()
    {
        shown.clear();
        for (size_t row = 0; row < rows.size(); ++row)
            shown[rows[row].node] = row;
    }

    // Lists the children of node; every accepted node below is visited and has its properties set in the
    // model's order: depth, opening, closing, expanded, then, once its subtree is walked, expandable.
    void Walk(Node node, uint32_t depth, std::vector<Row>* out)
    {
        // A row can outlive its node when the tree was edited without an update. Expanding such a
        // row lists nothing, while Children would throw.
        if (!tree.Has(node))
            return;
        const std::vector<Node>& children = tree.Children(node);
        for (Node child : children)
        {
            if (hidden.count(child))
                continue;
            if (out)
                out->push_back({child, depth});
            if (state[child].depth != depth)
                Changed(child, "depth");
            state[child].depth = depth;
            // The comparison is with the full child list, hidden nodes included. With children 5,
            // 8 and 9 and 5 hidden, 8 is not an opening node although it is the first one shown; a
            // lone child is both opening and closing.
            Set(child, &State::opening, child == children.front(), "isOpeningNode");
            Set(child, &State::closing, child == children.back(), "isClosingNode");
            Set(child, &State::expanded, expanded.count(child) != 0, "isExpanded");
            std::vector<Row> below;
            // The walk goes below collapsed nodes too, because their descendants also have
            // properties to set. The list gathers what would show if the child were open, so it is
            // empty exactly when the child has no accepted child.
            Walk(child, depth + 1, &below);
            Set(child, &State::expandable, !below.empty(), "isExpandable");
            if (!below.empty())
                expandable.insert(child);
            // The rows below are passed up only through an expanded child, which keeps those under
            // a collapsed one out of the result.
            if (state[child].expanded && out)
                out->insert(out->end(), below.begin(), below.end());
        }
    }
    void Update()
    {
        // Positions must be recorded before the walk, as property changes are reported against the
        // old rows.
        Shown();
        std::vector<Row> now;
        Walk(1, 0, &now);
        const size_t before = rows.size();
        rows = now;
        // Rows are refilled in place and only the tail grows or shrinks. Going from 5 rows to 3
        // logs "remove 3 4", "data 0 2 []" and "count 3"; from 3 to 5 it logs "insert 3 4", "data
        // 0 2 []" and "count 5". With equal sizes just the data entry remains, and with no rows
        // before or after there is none.
        if (rows.size() < before)
            log.push_back("remove " + std::to_string(rows.size()) + " " + std::to_string(before - 1));
        else if (rows.size() > before)
            log.push_back("insert " + std::to_string(before) + " " + std::to_string(rows.size() - 1));
        if (std::min(before, rows.size()) > 0)
            log.push_back("data 0 " + std::to_string(std::min(before, rows.size()) - 1) + " []");
        if (rows.size() != before)
            log.push_back("count " + std::to_string(rows.size()));
    }
    void Expand(size_t row, bool on)
    {
        // A copy, because the insert or erase below would invalidate a reference into the vector.
        const Row r = rows[row];
        if (state[r.node].expanded == on)
            return;
        Shown();
        Set(r.node, &State::expanded, on, "isExpanded");
        size_t first = row + 1;
        size_t n = 0;
        if (on)
        {
            expanded.insert(r.node);
            std::vector<Row> below;
            // The walk starts below this node, so its own expandable flag keeps its value until
            // the next Update, even if its children have changed since.
            Walk(r.node, r.depth + 1, &below);
            rows.insert(rows.begin() + static_cast<std::ptrdiff_t>(first), below.begin(), below.end());
            n = below.size();
        }
        else
        {
            expanded.erase(r.node);
            // The rows to drop are found by depth in the list and not in the tree, which may have
            // changed. After a row of depth 0, depths 1, 2, 1, 0 give n = 3.
            while (first + n < rows.size() && rows[first + n].depth > r.depth)
                ++n;
            rows.erase(rows.begin() + static_cast<std::ptrdiff_t>(first),
                       rows.begin() + static_cast<std::ptrdiff_t>(first + n));
        }
        // Opening or closing a node without rows below still changes its flag, but reports neither
        // a row change nor a count.
        if (n == 0)
            return;
        log.push_back(std::string(on ? "insert " : "remove ") + std::to_string(first) + " " +
                      std::to_string(first + n - 1));
        log.push_back("count " + std::to_string(rows.size()));
    }
    // Leaves the log empty, so a comparison covers the signals of one step.
    std::vector<std::string> Take() { return std::exchange(log, {}); }
};

// What a view holds after applying every row signal in turn.
struct Shadow
{
    explicit Shadow(ZOV::BaseListModel& model)
    {
        // The handlers capture this object's address, so it must stay where it was built while the
        // model can still send signals.
        QObject::connect(&model, &QAbstractItemModel::rowsInserted,
                         [this, &model](const QModelIndex&, int first, int last)
                         {
                             // Going upwards puts each item at its final index: "insert 1 2" turns
                             // A, B into A, A1, B and then A, A1, A2, B. The items are read during
                             // the signal, so the model must already hold them.
                             for (int row = first; row <= last; ++row)
                                 rows.insert(rows.begin() + row, model.getItem(row));
                         });
        // The last index is inclusive, hence the + 1 for the end of the erased range.
        QObject::connect(&model, &QAbstractItemModel::rowsRemoved,
                         [this](const QModelIndex&, int first, int last)
                         { rows.erase(rows.begin() + first, rows.begin() + last + 1); });
        // An update can put a different item in an existing row, so the pointers are read again
        // and not just taken as changed inside.
        QObject::connect(&model, &QAbstractItemModel::dataChanged,
                         [this, &model](const QModelIndex& from, const QModelIndex& to)
                         {
                             for (int row = from.row(); row <= to.row(); ++row)
                                 rows[static_cast<size_t>(row)] = model.getItem(row);
                         });
    }
    std::vector<ZOV::BaseListItem*> rows;
};
} // namespace

TEST(TreeListModel, RandomisedAgainstAPlainReference)
{
    for (unsigned seed = 1; seed <= 12; ++seed)
    {
        // The seed is the loop number, so a failure can be replayed from the seed and step in its
        // message.
        std::mt19937 random(seed);
        // Gives an index from 0 to n - 1. n must be at least 1, as 0 would wrap round to a huge
        // upper bound.
        auto pick = [&random](size_t n)
        {
            return std::uniform_int_distribution<size_t>(0, n - 1)(random);
        };
        MapTree tree;
        // Parents are drawn from the nodes present so far, which gives nodes 2 to 41 in a random
        // shape.
        for (int i = 0; i < 40; ++i)
        {
            const std::vector<Node> nodes = tree.AllNodes();
            tree.Add(nodes[pick(nodes.size())], "n");
        }
        // Every third tree read-only: its rows relay no property change.
        const bool readonly = seed % 3 == 0;
        SampleTreeModel model(tree, readonly);
        model.m_log_hooks = false;
        // These nodes exist in the starting tree. They are set before the first update and stay
        // unchanged, so a hidden node gets no state in the reference.
        model.m_hidden = {5, 17, 31};
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
        // Shadow and log are connected before the first update, otherwise they would miss the
        // initial insertion.
        Shadow shadow(model);
        SignalLog log(model);
        Reference reference{tree, model.m_hidden, model.roleNames(), !readonly, {}, {}, {}, {}, {}, {}};
        model.UpdateInternal(0);
        reference.Update();
        ASSERT_EQ(log.Take(), reference.Take()) << "seed " << seed;

        for (int step = 0; step < 300; ++step)
        {
            // Of ten values, 0 to 5 expand or collapse a row, 6 inserts a node, 7 removes one, 8
            // expands all and 9 collapses all. With no rows, or too few nodes to remove, the step
            // falls through to collapseAll.
            const size_t op = pick(10);
            std::string what;
            if (op < 6 && !reference.rows.empty())
            {
                const size_t row = pick(reference.rows.size());
                const bool on = op % 2 == 0;
                what = std::string(on ? "expand " : "collapse ") + std::to_string(row);
                model.expand(static_cast<uint>(row), on);
                reference.Expand(row, on);
            }
            else if (op == 6)
            {
                const std::vector<Node> nodes = tree.AllNodes();
                const Node parent = nodes[pick(nodes.size())];
                // The extra 1 makes the place after the last child possible too.
                tree.Add(parent, "n", pick(tree.Children(parent).size() + 1));
                what = "insert";
                // About half of the edits are left without an update, so that later steps run on
                // rows that differ from the tree.
                if (pick(2) == 0)
                {
                    model.UpdateInternal(0);
                    reference.Update();
                }
            }
            else if (op == 7 && tree.AllNodes().size() > 2)
            {
                const std::vector<Node> nodes = tree.AllNodes();
                // AllNodes begins with the root, so starting at index 1 keeps the root from being
                // removed.
                tree.Remove(nodes[1 + pick(nodes.size() - 1)]);
                what = "remove";
                if (pick(2) == 0)
                {
                    model.UpdateInternal(0);
                    reference.Update();
                }
            }
            else if (op == 8)
            {
                what = "expandAll";
                model.expandAll();
                // Taken before the walk, so a node that got its first child since the last walk is
                // not in the set yet and stays collapsed this time.
                reference.expanded = reference.expandable;
                reference.Update();
            }
            else
            {
                what = "collapseAll";
                model.collapseAll();
                reference.expanded.clear();
                reference.Update();
            }

            const std::string where =
                "seed " + std::to_string(seed) + " step " + std::to_string(step) + " " + what;
            // The counts are compared first because the loop below indexes the reference by the
            // model's rows.
            ASSERT_EQ(static_cast<size_t>(model.count()), reference.rows.size()) << where;
            for (int row = 0; row < model.count(); ++row)
            {
                const Reference::Row& expected = reference.rows[static_cast<size_t>(row)];
                const ZOV::TreeListItem& item = model.Row(row);
                ASSERT_EQ(item.Node(), expected.node) << where << " row " << row;
                ASSERT_EQ(item.depth(), expected.depth) << where << " row " << row;
            }
            ASSERT_EQ(log.Take(), reference.Take()) << where;
            // Rows or not, every node the model keeps an item for has the properties last set on it.
            for (const auto& entry : reference.state)
            {
                // The reference keeps the state of removed nodes, for which the model may have no
                // item. As numbers are not reused, such an entry cannot be mistaken for a newer
                // node.
                if (!tree.Has(entry.first))
                    continue;
                const ZOV::TreeListItem* item = model.Item(entry.first);
                ASSERT_TRUE(item != nullptr) << where << " node " << entry.first;
                const Reference::State& expected = entry.second;
                ASSERT_EQ(item->depth(), expected.depth) << where << " node " << entry.first;
                ASSERT_EQ(item->isOpeningNode(), expected.opening) << where << " node " << entry.first;
                ASSERT_EQ(item->isClosingNode(), expected.closing) << where << " node " << entry.first;
                ASSERT_EQ(item->isExpanded(), expected.expanded) << where << " node " << entry.first;
                ASSERT_EQ(item->isExpandable(), expected.expandable) << where << " node " << entry.first;
            }
            // The model's unordered set is copied into an ordered one to match the reference's
            // type.
            ASSERT_EQ(std::set<Node>(model.Expanded().begin(), model.Expanded().end()), reference.expanded)
                << where;
            ASSERT_EQ(std::set<Node>(model.Expandable().begin(), model.Expandable().end()),
                      reference.expandable)
                << where;
            // The shadow saw nothing but signals, so equal pointers in each row show that a view
            // following them would hold the model's current items.
            ASSERT_EQ(shadow.rows.size(), static_cast<size_t>(model.count())) << where;
            for (int row = 0; row < model.count(); ++row)
                ASSERT_EQ(shadow.rows[static_cast<size_t>(row)], model.getItem(row))
                    << where << " row " << row;
        }
    }
}
