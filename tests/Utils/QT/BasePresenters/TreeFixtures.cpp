/*
 * Builds an in-memory tree that tests can edit and a list model that shows it. A link between two
 * nodes is stored twice, as the child's parent number and in the parent's ordered children, and
 * adding and removing keep both sides in step. Queries through the tree interface answer 0 or an
 * empty value for an unknown node, while edits go through at() and throw. The tree sends no notice
 * of an edit, so the model shows it once its rows are listed again. The model keeps a reference to
 * the tree, which must outlive it.
 */
#include "TreeFixtures.h"

#include <algorithm>

namespace ZovTest
{
MapTree::MapTree()
{
    m_nodes[1].name = "root";
}

MapTree::Node MapTree::Add(Node parent, const std::string& name, size_t position)
{
    // Numbers only grow and are not given out again after a removal, so a stale number cannot come
    // to mean a different node.
    const Node node = m_next++;
    m_nodes[node].name = name;
    m_nodes[node].parent = parent;
    std::vector<Node>& siblings = m_nodes.at(parent).children;
    // The default position SIZE_MAX is cut to the sibling count, so with two siblings the new node
    // goes in at index 2, the end.
    siblings.insert(siblings.begin() + static_cast<std::ptrdiff_t>(std::min(position, siblings.size())),
                    node);
    return node;
}

void MapTree::SetProperty(Node node, const std::string& key, const CVariant& value)
{
    m_nodes.at(node).properties[key] = value;
}

void MapTree::Remove(Node node)
{
    // A copy is needed because each recursive call erases its node from this very children vector.
    const std::vector<Node> children = m_nodes.at(node).children;
    for (Node child : children)
        Remove(child);
    // The root's parent is 0, which has no entry, so at() throws if the root is passed.
    std::vector<Node>& siblings = m_nodes.at(m_nodes.at(node).parent).children;
    siblings.erase(std::find(siblings.begin(), siblings.end(), node));
    m_nodes.erase(node);
}

std::vector<MapTree::Node> MapTree::AllNodes() const
{
    std::vector<Node> nodes;
    // The map is ordered, so the numbers come out ascending with the root first.
    for (const auto& entry : m_nodes)
        nodes.push_back(entry.first);
    return nodes;
}

MapTree::Node MapTree::Find(const std::string& name) const
{
    for (const auto& entry : m_nodes)
    {
        if (entry.second.name == name)
            return entry.first;
    }
    return 0;
}

HashedName MapTree::GetNodeName(Node node) const
{
    const auto found = m_nodes.find(node);
    return found != m_nodes.end() ? HashedName(found->second.name) : HashedName();
}

MapTree::Node MapTree::GetFirstChild(Node node) const
{
    // Node 0 stands above the root, so a walk can start there without knowing the root's number.
    if (node == 0)
        return 1;
    const auto found = m_nodes.find(node);
    if (found == m_nodes.end() || found->second.children.empty())
        return 0;
    return found->second.children.front();
}

MapTree::Node MapTree::GetNextSibling(Node node) const
{
    const auto found = m_nodes.find(node);
    if (found == m_nodes.end() || found->second.parent == 0)
        return 0;
    const std::vector<Node>& siblings = m_nodes.at(found->second.parent).children;
    const auto it = std::find(siblings.begin(), siblings.end(), node);
    return it + 1 < siblings.end() ? *(it + 1) : 0;
}

CVariant MapTree::GetProperty(Node node, const HashedName& key) const
{
    const auto found = m_nodes.find(node);
    if (found == m_nodes.end())
        return {};
    const auto property = found->second.properties.find(key.GetName());
    return property != found->second.properties.end() ? property->second : CVariant();
}

SampleTreeModel::SampleTreeModel(const MapTree& tree, bool isReadonly)
    : TreeViewPresenter(nullptr, isReadonly), m_tree(tree)
{
    InitRoles(TreeViewItem::staticMetaObject);
    // SetTree can later replace this pointer, but item creation and hook texts keep reading
    // m_tree.
    m_current_tree = &tree;
}

std::vector<std::string> SampleTreeModel::RowTexts() const
{
    std::vector<std::string> rows;
    for (int row = 0; row < count(); ++row)
        rows.push_back(Row(row).name().toStdString() + " " + std::to_string(Row(row).depth()));
    return rows;
}

void SampleTreeModel::Hook(const std::string& text)
{
    if (m_log_hooks)
        m_hooks.push_back(text);
}

SampleTreeModel::ItemPtr SampleTreeModel::CreateItem(Node node)
{
    if (!m_tree.Has(node))
        return nullptr;
    return std::make_shared<TreeViewItem>(node, QString::fromStdString(m_tree.Name(node)),
                                          QVariantList{static_cast<qulonglong>(node)}, QStringList{"node"});
}

void SampleTreeModel::InitItem(ZOV::TreeListItem*) {}

bool SampleTreeModel::AcceptNode(Node node)
{
    return m_hidden.count(node) == 0;
}

void SampleTreeModel::OnNodeExpand(Node node)
{
    m_expanded_nodes.insert(node);
    // The text is built even when logging is off, and Name() would throw for a node already
    // removed, hence the check.
    Hook("OnNodeExpand " + (m_tree.Has(node) ? m_tree.Name(node) : "?"));
}

void SampleTreeModel::OnNodeCollapse(Node node)
{
    m_expanded_nodes.erase(node);
    Hook("OnNodeCollapse " + (m_tree.Has(node) ? m_tree.Name(node) : "?"));
}

bool SampleTreeModel::IsNodeExpanded(Node node)
{
    return m_expanded_nodes.count(node) != 0;
}

void SampleTreeModel::OnExpandCollapseDone()
{
    Hook("OnExpandCollapseDone");
}

void SampleTreeModel::OnItemsExpanded(size_t row, size_t count)
{
    Hook("OnItemsExpanded " + std::to_string(row) + " " + std::to_string(count));
}

void SampleTreeModel::OnItemsCollapsed(size_t row, size_t count)
{
    Hook("OnItemsCollapsed " + std::to_string(row) + " " + std::to_string(count));
}
} // namespace ZovTest
