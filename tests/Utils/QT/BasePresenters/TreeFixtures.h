#pragma once

// An editable tree behind the tree-model tests and a model over it whose expansion is the model's own
// expanded-node set, with every hook call logged.

#include "Utils/QT/BasePresenters/TreeViewPresenter.h"

#include <map>
#include <set>
#include <string>
#include <vector>

namespace ZovTest
{
class MapTree : public ITreeData
{
public:
    // The root is node 1, named "root".
    MapTree();

    // Adds a child named name at position (clamped) among node's children; returns the new node.
    Node Add(Node parent, const std::string& name, size_t position = SIZE_MAX);
    void SetProperty(Node node, const std::string& key, const CVariant& value);
    // Removes the node and everything below it.
    void Remove(Node node);
    bool Has(Node node) const { return m_nodes.count(node) != 0; }
    Node Parent(Node node) const { return m_nodes.at(node).parent; }
    const std::vector<Node>& Children(Node node) const { return m_nodes.at(node).children; }
    std::vector<Node> AllNodes() const;
    const std::string& Name(Node node) const { return m_nodes.at(node).name; }
    // The node named name (names are unique in the tests that look them up).
    Node Find(const std::string& name) const;

    HashedName GetNodeName(Node node) const override;
    Node GetFirstChild(Node node) const override;
    Node GetNextSibling(Node node) const override;
    CVariant GetProperty(Node node, const HashedName& key) const override;

private:
    struct Entry
    {
        std::string name;
        Node parent = 0;
        std::vector<Node> children;
        std::map<std::string, CVariant> properties;
    };
    std::map<Node, Entry> m_nodes;
    Node m_next = 2;
};

class SampleTreeModel : public TreeViewPresenter
{
    Q_OBJECT

public:
    explicit SampleTreeModel(const MapTree& tree, bool isReadonly = false);

    void SetNesting(int32_t mode) { m_nesting_mode = mode; }
    void SetDepthLines(bool on) { m_depth_lines = on; }
    void SetItemNodeName(const char* name) { m_item_node_name = HashedName(name); }
    void SetChildrenNodeName(const char* name) { m_children_node_name = HashedName(name); }
    void SetTree(const ITreeData* tree) { m_current_tree = tree; }
    bool HasItem(Node node) const { return m_node_to_item.count(node) != 0; }
    // The item the model keeps for node, row or not; null when it keeps none.
    const ZOV::TreeListItem* Item(Node node) const
    {
        const auto found = m_node_to_item.find(node);
        return found != m_node_to_item.end() ? found->second.get() : nullptr;
    }
    size_t ItemCount() const { return m_node_to_item.size(); }
    const std::unordered_set<Node>& Expandable() const { return m_expandable_nodes; }
    const std::unordered_set<Node>& Expanded() const { return m_expanded_nodes; }
    TreeViewItem& Row(int row) const { return *static_cast<TreeViewItem*>(getItem(row)); }
    // "name depth" per row.
    std::vector<std::string> RowTexts() const;

    std::set<Node> m_hidden;
    std::vector<std::string> m_hooks;
    bool m_log_hooks = true;

protected:
    ItemPtr CreateItem(Node node) override;
    void InitItem(ZOV::TreeListItem* item) override;
    bool AcceptNode(Node node) override;
    void OnNodeExpand(Node node) override;
    void OnNodeCollapse(Node node) override;
    bool IsNodeExpanded(Node node) override;
    void OnExpandCollapseDone() override;
    void OnItemsExpanded(size_t row, size_t count) override;
    void OnItemsCollapsed(size_t row, size_t count) override;

private:
    void Hook(const std::string& text);
    const MapTree& m_tree;
};
} // namespace ZovTest
