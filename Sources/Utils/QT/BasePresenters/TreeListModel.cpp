/*
 * Flattens a tree into list rows and keeps one item per node, so a node seen again gets its old
 * item back with its state updated. A full rebuild walks the tree depth first, replaces all rows
 * and then drops the items it did not reach. Expanding or collapsing one row edits just the rows
 * below it. The subclass must set m_current_tree before either, and its hooks decide which nodes
 * are accepted and which are open.
 */
#include "Utils/QT/BasePresenters/TreeListModel.h"

#include "Utils/Logging/Log.h"

#include <utility>

namespace ZOV
{
TreeListItem::TreeListItem(ITreeData::Node node) : m_node(node) {}

void TreeListItem::setDepth(uint depth)
{
    if (depth == m_depth)
        return;
    m_depth = depth;
    emit depthChanged(m_depth);
}

// Emits without comparing, unlike the other setters, so each updating walk that draws depth lines
// announces the list again.
void TreeListItem::SetDepthLinesVisibility(QList<bool> lines)
{
    m_depth_lines_visibility = std::move(lines);
    emit depthLinesVisibilityChanged();
}

void TreeListItem::setIsClosingNode(bool closing_node)
{
    if (closing_node == m_is_closing_node)
        return;
    m_is_closing_node = closing_node;
    emit isClosingNodeChanged(closing_node);
}

void TreeListItem::setIsOpeningNode(bool opening_node)
{
    if (opening_node == m_is_opening_node)
        return;
    m_is_opening_node = opening_node;
    emit isOpeningNodeChanged(opening_node);
}

void TreeListItem::setIsExpandable(bool expandable)
{
    if (expandable == m_is_expandable)
        return;
    m_is_expandable = expandable;
    emit isExpandableChanged(expandable);
}

// The result matters to TreeListModel::expand, which stops on false; an override that returned
// true without a change would make it insert the same rows twice.
bool TreeListItem::setIsExpanded(bool expanded)
{
    if (expanded == m_is_expanded)
        return false;
    m_is_expanded = expanded;
    emit isExpandedChanged(expanded);
    return true;
}

TreeListModel::TreeListModel(QObject* parent, bool isReadonly) : BaseListModel(parent, isReadonly) {}

TreeListModel::~TreeListModel() = default;

TreeListModel::Node TreeListModel::FindChildNode(const ITreeData& tree, Node node, const HashedName& name,
                                                 const HashedName& key, const CVariant& wanted)
{
    for (Node child = tree.GetFirstChild(node); child != 0; child = tree.GetNextSibling(child))
    {
        if (tree.GetNodeName(child) != name)
            continue;
        // Without a key the first child of the right name is taken and wanted is ignored.
        if (!key || AreValuesEqual(wanted, tree.GetProperty(child, key)))
            return child;
    }
    return 0;
}

// With a container name set, a row's children sit one level further down, inside its first child
// of that name. A node lacking that child gives 0.
TreeListModel::Node TreeListModel::ChildrenOf(const ITreeData& tree, Node node) const
{
    if (!m_children_node_name)
        return node;
    return FindChildNode(tree, node, m_children_node_name, HashedName(), CVariant());
}

size_t TreeListModel::ProcessNode(const ITreeData& tree, Node parent, uint32_t depth, TreeItems& rows,
                                  bool update)
{
    return ProcessNode(tree, parent, tree.GetFirstChild(parent), depth, &rows, update);
}

size_t TreeListModel::ProcessNode(const ITreeData& tree, Node parent, Node first, uint32_t depth,
                                  TreeItems* rows, bool update)
{
    // One flag per level above the row, telling whether a line runs on there. The parent's flags
    // are copied, its last one becomes whether the parent has a further sibling, and true is added
    // for the new level. Under a last child whose own flags are [true], the rows get [false,
    // true]. Top rows get an empty list, as their parent is no row.
    QList<bool> lines;
    if (m_depth_lines)
    {
        const auto parent_it = m_node_to_item.find(parent);
        if (parent_it != m_node_to_item.end() && parent_it->second)
        {
            lines = parent_it->second->depthLinesVisibility();
            if (!lines.isEmpty())
                lines.back() = tree.GetNextSibling(parent) != 0;
            lines.append(true);
        }
    }

    size_t count = 0;
    Node next = 0;
    for (Node item_node = first; item_node != 0; item_node = next)
    {
        // Fetched up front so that each continue below still moves on; it also tells whether this
        // is the last sibling.
        next = tree.GetNextSibling(item_node);
        if (!ZOV_CHECK(!m_item_node_name || tree.GetNodeName(item_node) == m_item_node_name))
            continue;
        if (!AcceptNode(item_node))
            continue;
        auto found = m_node_to_item.find(item_node);
        if (found == m_node_to_item.end())
            found = m_node_to_item.emplace(item_node, CreateItem(item_node)).first;
        // Held by the map, which nothing below changes but for adding entries.
        TreeListItem* const item = found->second.get();
        // A null item is neither marked nor counted, so the rebuild drops its entry at the end and
        // the next one calls CreateItem again.
        if (!ZOV_CHECK(item))
            continue;
        // Each item counts once per rebuild, which lets UpdateInternal compare m_visited with the
        // size of the map.
        if (item->m_visit != m_visit)
        {
            item->m_visit = m_visit;
            ++m_visited;
        }

        ++count;
        if (update)
        {
            item->setDepth(depth);
            item->setIsOpeningNode(item_node == first);
            item->setIsClosingNode(next == 0);
            item->setIsExpanded(m_expand_all || IsNodeExpanded(item_node));
            if (m_depth_lines)
                item->SetDepthLinesVisibility(lines);
            // Runs after the depth and the flags are set, so the subclass can read them;
            // expandability is not known until the children are walked.
            InitItem(item);
        }
        // Added before the children are walked, which puts a parent's row ahead of its
        // descendants.
        if (rows != nullptr)
            rows->push_back(found->second);

        if (m_nesting_mode != kNested)
            continue;
        const Node sub = ChildrenOf(tree, item_node);
        if (sub == 0)
            continue;
        // Read back from the item, since setIsExpanded is virtual and InitItem has run in between.
        const bool expanded = item->isExpanded();
        // Counting what is shown touches no item and walks no collapsed branch.
        if (!expanded && !update)
            continue;
        if (expanded && update)
            m_expanded_nodes.insert(item_node);
        // A collapsed branch is walked for its items and its expandability, not for rows; a leaf is not
        // walked at all.
        const Node sub_first = tree.GetFirstChild(sub);
        // The recursion may add to the map and rehash it, which invalidates found; only the item
        // pointer is used from here on. A collapsed node with three accepted children, one of them
        // open with two of its own, gives 5: that makes it expandable but adds nothing to count.
        const size_t n = sub_first != 0 ? ProcessNode(tree, sub, sub_first, depth + 1,
                                                      expanded ? rows : nullptr, update || !expanded)
                                        : 0;
        if (expanded)
            count += n;
        if (!update)
            continue;
        item->setIsExpandable(n != 0);
        if (n != 0)
            m_expandable_nodes.insert(item_node);
    }
    return count;
}

void TreeListModel::UpdateInternal(Node start)
{
    if (!ZOV_CHECK(!!m_current_tree))
        return;
    const ITreeData& tree = *m_current_tree;
    // Makes every item's mark stale at once, without touching the items.
    ++m_visit;
    m_visited = 0;
    TreeItems rows;
    rows.reserve(static_cast<size_t>(count()));
    // The root itself gets no row; its children are listed at depth 0. In an empty tree start
    // stays 0, the walk finds nothing and the list is emptied.
    if (start == 0)
        start = tree.GetFirstChild(0);
    ProcessNode(tree, start, 0, rows, true);
    // Every marked item is in the map and was counted once, so equal numbers mean that nothing is
    // left over. A rebuild from a lower start also forgets the items outside that branch.
    SetItems(std::move(rows));
    // Marked rather than collected: a set of every node would cost more than the walk itself.
    if (m_visited == m_node_to_item.size())
        return;
    for (auto it = m_node_to_item.begin(); it != m_node_to_item.end();)
    {
        if (!it->second || it->second->m_visit != m_visit)
            it = m_node_to_item.erase(it);
        else
            ++it;
    }
}

void TreeListModel::expand(uint call_index, bool expanded)
{
    const size_t index = call_index;
    const Items& items = Rows();
    if (!ZOV_CHECK(index < items.size() && items[index]))
        return;
    if (!ZOV_CHECK(!!m_current_tree))
        return;
    const ITreeData& tree = *m_current_tree;
    // Held: the hooks may change the rows.
    const ItemPtr item = std::static_pointer_cast<TreeListItem>(items[index]);
    if (!item->setIsExpanded(expanded))
        return;
    const Node node = item->Node();
    if (!expanded)
    {
        // The rows shown below the row are the rows after it that lie deeper; the tree may have changed
        // since they were listed, so it is not walked again to count them.
        size_t n = 0;
        // With rows at depths 0, 1, 2, 1, 0, collapsing the first removes three and collapsing the
        // second removes one.
        while (index + 1 + n < items.size() && items[index + 1 + n] &&
               static_cast<const TreeListItem&>(*items[index + 1 + n]).depth() > item->depth())
            ++n;
        RemoveItems(index + 1, n);
        OnNodeCollapse(node);
        OnItemsCollapsed(index, n);
    }
    else
    {
        // Called before the walk, so whatever the hook changes in the tree or in the answers of
        // IsNodeExpanded already counts for the new rows.
        OnNodeExpand(node);
        const Node sub = ChildrenOf(tree, node);
        TreeItems rows;
        // Node 0 would stand for the tree's top: a row without a children container has no rows below it.
        const size_t n = sub != 0 ? ProcessNode(tree, sub, item->depth() + 1, rows, true) : 0;
        InsertItems(rows, index + 1);
        OnItemsExpanded(index, n);
    }
    OnExpandCollapseDone();
}

void TreeListModel::expandAll()
{
    // Collapsed branches are walked too, so the set already holds expandable nodes at every depth
    // and one rebuild can open them all. The rows follow only if IsNodeExpanded answers from
    // m_expanded_nodes.
    m_expanded_nodes = m_expandable_nodes;
    UpdateInternal(0);
}

void TreeListModel::collapseAll()
{
    // While m_expand_all is set, the rebuild opens every row again whatever this set holds.
    m_expanded_nodes.clear();
    UpdateInternal(0);
}
} // namespace ZOV
