#pragma once

// A tree of data nodes shown as a flat QML list: one row per visible node in depth-first order, each row
// an item that tells the delegate how to draw the tree. Expanding a row inserts its visible descendants
// after it, collapsing removes them. The subclass supplies the tree, the row items and the decisions.

#include "Utils/QT/BasePresenters/BaseListModel.h"
#include "Utils/Utils/HashedName.h"
#include "Utils/Utils/Variant.h"

#include <QList>

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

// The tree behind a TreeListModel. Nodes are opaque handles, 0 meaning none; node 0 stands for the top of
// the tree, so GetFirstChild(0) gives the root.
class ITreeData
{
public:
    using Node = uint64_t;

    virtual ~ITreeData() = default;
    virtual HashedName GetNodeName(Node node) const = 0;
    virtual Node GetFirstChild(Node node) const = 0;
    virtual Node GetNextSibling(Node node) const = 0;
    virtual CVariant GetProperty(Node node, const HashedName& key) const = 0;
};

namespace ZOV
{
class TreeListItem : public BaseListItem
{
    Q_OBJECT
    Q_PROPERTY(uint depth READ depth WRITE setDepth NOTIFY depthChanged)
    Q_PROPERTY(bool isExpandable READ isExpandable WRITE setIsExpandable NOTIFY isExpandableChanged)
    Q_PROPERTY(bool isExpanded READ isExpanded NOTIFY isExpandedChanged)
    Q_PROPERTY(bool isClosingNode READ isClosingNode WRITE setIsClosingNode NOTIFY isClosingNodeChanged)
    Q_PROPERTY(bool isOpeningNode READ isOpeningNode WRITE setIsOpeningNode NOTIFY isOpeningNodeChanged)
    Q_PROPERTY(QList<bool> depthLinesVisibility READ depthLinesVisibility NOTIFY depthLinesVisibilityChanged)

public:
    explicit TreeListItem(ITreeData::Node node);

    uint depth() const { return m_depth; }
    bool isExpandable() const { return m_is_expandable; }
    bool isExpanded() const { return m_is_expanded; }
    bool isClosingNode() const { return m_is_closing_node; }
    bool isOpeningNode() const { return m_is_opening_node; }
    QList<bool> depthLinesVisibility() const { return m_depth_lines_visibility; }
    ITreeData::Node Node() const { return m_node; }

    void setDepth(uint depth);
    void SetDepthLinesVisibility(QList<bool> lines);

    virtual void setIsClosingNode(bool closing_node);
    virtual void setIsOpeningNode(bool opening_node);
    virtual void setIsExpandable(bool expandable);
    // True when the value changed.
    virtual bool setIsExpanded(bool expanded);

signals:
    void depthChanged(uint depth);
    void isExpandableChanged(bool expandable);
    void isExpandedChanged(bool expanded);
    void isClosingNodeChanged(bool closing_node);
    void isOpeningNodeChanged(bool opening_node);
    void depthLinesVisibilityChanged();

private:
    uint32_t m_depth = 0;
    bool m_is_expandable = false;
    bool m_is_closing_node = false;
    bool m_is_opening_node = false;
    bool m_is_expanded = false;
    // The last rebuild of the rows that reached the item's node; beside the flags a rebuild reads with it.
    uint64_t m_visit = 0;
    QList<bool> m_depth_lines_visibility;
    const ITreeData::Node m_node;

    friend class TreeListModel;
};

class TreeListModel : public BaseListModel
{
    Q_OBJECT

public:
    using Node = ITreeData::Node;
    using ItemPtr = std::shared_ptr<TreeListItem>;
    using TreeItems = std::vector<std::shared_ptr<BaseListItem>>;

    // Rows are nested in this mode; in any other only one level is listed.
    static constexpr int32_t kNested = 1;

    explicit TreeListModel(QObject* parent = nullptr, bool isReadonly = false);
    ~TreeListModel() override;

    // Lists the accepted children of parent (and, nested, their expanded descendants) into rows; returns
    // how many rows it added. Updating, every accepted node below parent is visited, so expandability is
    // known; counting (update false) walks only what is shown and changes no item.
    size_t ProcessNode(const ITreeData& tree, Node parent, uint32_t depth, TreeItems& rows, bool update);
    // Rebuilds the rows from start (0: the tree's root) and forgets the items of nodes no longer reached.
    void UpdateInternal(Node start = 0);
    // The first child of node with the name (and, when key has a name, whose value for it matches), or 0.
    static Node FindChildNode(const ITreeData& tree, Node node, const HashedName& name, const HashedName& key,
                              const CVariant& wanted);

    Q_INVOKABLE void expandAll();
    Q_INVOKABLE void collapseAll();
    Q_INVOKABLE void expand(uint call_index, bool expanded);

protected:
    // A new row item for the node (its node handle set), or null.
    virtual ItemPtr CreateItem(Node node) = 0;
    virtual void InitItem(TreeListItem* item) = 0;
    // False hides the node and everything below it.
    virtual bool AcceptNode(Node node) = 0;
    virtual void OnNodeExpand(Node node) = 0;
    virtual void OnNodeCollapse(Node node) = 0;
    // Consulted unless every row is expanded.
    virtual bool IsNodeExpanded(Node node) = 0;
    virtual void OnExpandCollapseDone() = 0;
    virtual void OnItemsExpanded(size_t row, size_t count) = 0;
    virtual void OnItemsCollapsed(size_t row, size_t count) = 0;

    std::unordered_map<Node, ItemPtr> m_node_to_item;
    int32_t m_nesting_mode = kNested;
    bool m_depth_lines = false;
    const ITreeData* m_current_tree = nullptr;
    // When named, only nodes of this name become rows.
    HashedName m_item_node_name;
    // When named, a row's children are those of its first child of this name.
    HashedName m_children_node_name;
    std::unordered_set<Node> m_expandable_nodes;
    std::unordered_set<Node> m_expanded_nodes;
    bool m_expand_all = false;

private:
    // Over the children of parent from its first child; collects rows only when rows is set.
    size_t ProcessNode(const ITreeData& tree, Node parent, Node first, uint32_t depth, TreeItems* rows,
                       bool update);
    // The node whose children are a row's children.
    Node ChildrenOf(const ITreeData& tree, Node node) const;

    // Counts the rebuilds of the rows: a node whose item was not reached by the last one is forgotten.
    uint64_t m_visit = 0;
    // How many items the current rebuild has reached so far.
    size_t m_visited = 0;
};
} // namespace ZOV
