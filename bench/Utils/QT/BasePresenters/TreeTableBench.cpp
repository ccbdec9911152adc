// The tree model and the table presenter against Qt's own models, each pair timed side by side in every
// iteration (ours first, then Qt's), with the ratio ours / Qt printed as a counter:
// - a 10,000-node tree (100 top nodes, 10 children each, 9 grandchildren each) expanded and collapsed, as
//   a whole and row by row, against QStandardItemModel holding the same tree and a walk that keeps the
//   same flat list of visible rows and the same set of expanded rows a tree view keeps (no QTreeView; the
//   set holds item pointers, which costs less than the persistent indexes a QTreeView keeps);
// - a 10,000-row table sorted by one column and then by another, against QSortFilterProxyModel sorting a
//   plain model of the same records by the same roles.

#include "Utils/QT/BasePresenters/TablePresenter.h"
#include "Utils/QT/BasePresenters/TreeListModel.h"

#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <unordered_set>
#include <vector>

namespace
{
using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point from)
{
    return std::chrono::duration<double>(Clock::now() - from).count();
}

void Report(benchmark::State& state, double ours, double qt)
{
    const double n = static_cast<double>(state.iterations());
    state.counters["ours_ms"] = ours * 1e3 / n;
    state.counters["qt_ms"] = qt * 1e3 / n;
    state.counters["ratio"] = qt > 0 ? ours / qt : 0;
}

constexpr int kTop = 100;
constexpr int kMiddle = 10;
constexpr int kLeaves = 9;

// Node k is at index k; node 0 stands for the top, node 1 is the root.
class ArrayTree : public ITreeData
{
public:
    ArrayTree() : m_first(2, 0), m_next(2, 0)
    {
        m_first[0] = 1;
        Node previousTop = 0;
        for (int t = 0; t < kTop; ++t)
        {
            const Node top = Add(1, previousTop);
            previousTop = top;
            Node previousMiddle = 0;
            for (int m = 0; m < kMiddle; ++m)
            {
                const Node middle = Add(top, previousMiddle);
                previousMiddle = middle;
                m_middles.push_back(middle);
                Node previousLeaf = 0;
                for (int l = 0; l < kLeaves; ++l)
                    previousLeaf = Add(middle, previousLeaf);
            }
        }
    }
    HashedName GetNodeName(Node) const override { return m_name; }
    Node GetFirstChild(Node node) const override { return m_first[node]; }
    Node GetNextSibling(Node node) const override { return m_next[node]; }
    CVariant GetProperty(Node, const HashedName&) const override { return {}; }
    const std::vector<Node>& Middles() const { return m_middles; }

private:
    Node Add(Node parent, Node previous)
    {
        const Node node = m_first.size();
        m_first.push_back(0);
        m_next.push_back(0);
        if (previous == 0)
            m_first[parent] = node;
        else
            m_next[previous] = node;
        return node;
    }
    std::vector<Node> m_first;
    std::vector<Node> m_next;
    std::vector<Node> m_middles;
    const HashedName m_name{"node"};
};

class BenchTree : public ZOV::TreeListModel
{
public:
    BenchTree(const ArrayTree& tree, bool readonly) : ZOV::TreeListModel(nullptr, readonly)
    {
        InitRoles(ZOV::TreeListItem::staticMetaObject);
        m_current_tree = &tree;
    }
    void ExpandMiddles(const ArrayTree& tree)
    {
        m_expanded_nodes.insert(tree.Middles().begin(), tree.Middles().end());
    }

protected:
    ItemPtr CreateItem(Node node) override { return std::make_shared<ZOV::TreeListItem>(node); }
    void InitItem(ZOV::TreeListItem*) override {}
    bool AcceptNode(Node) override { return true; }
    void OnNodeExpand(Node node) override { m_expanded_nodes.insert(node); }
    void OnNodeCollapse(Node node) override { m_expanded_nodes.erase(node); }
    bool IsNodeExpanded(Node node) override { return m_expanded_nodes.count(node) != 0; }
    void OnExpandCollapseDone() override {}
    void OnItemsExpanded(size_t, size_t) override {}
    void OnItemsCollapsed(size_t, size_t) override {}
};

// The same tree in a QStandardItemModel, and the flat list of visible rows a tree view would keep.
struct QtTree
{
    QtTree()
    {
        for (int t = 0; t < kTop; ++t)
        {
            auto* top = new QStandardItem(QStringLiteral("node"));
            for (int m = 0; m < kMiddle; ++m)
            {
                auto* middle = new QStandardItem(QStringLiteral("node"));
                for (int l = 0; l < kLeaves; ++l)
                    middle->appendRow(new QStandardItem(QStringLiteral("node")));
                top->appendRow(middle);
            }
            model.appendRow(top);
        }
    }
    struct Row
    {
        QModelIndex index; // as QTreeView keeps its rows
        int depth;
        bool expanded;
    };
    // The visible rows below parent, as the view lists them: the children counted once, one read of each
    // row (a view reads each row's flags as it lays the rows out), the expanded set consulted unless
    // everything is expanded.
    void Walk(const QModelIndex& parent, int depth, std::vector<Row>& out, bool all)
    {
        const int count = model.rowCount(parent);
        for (int r = 0; r < count; ++r)
        {
            const QModelIndex index = model.index(r, 0, parent);
            benchmark::DoNotOptimize(model.data(index));
            const bool open = all || expanded.count(model.itemFromIndex(index)) != 0;
            out.push_back({index, depth, open});
            if (!open || !model.hasChildren(index))
                continue;
            // Expanding everything, the view remembers each expanded row, as the model does.
            if (all)
                expanded.insert(model.itemFromIndex(index));
            Walk(index, depth + 1, out, all);
        }
    }
    void Rebuild(bool all)
    {
        rows.clear();
        Walk(QModelIndex(), 0, rows, all);
    }
    void ExpandAll() { Rebuild(true); }
    void CollapseAll()
    {
        expanded.clear();
        Rebuild(false);
    }
    void Expand(size_t row)
    {
        rows[row].expanded = true;
        std::vector<Row> below;
        Walk(rows[row].index, rows[row].depth + 1, below, false);
        rows.insert(rows.begin() + static_cast<std::ptrdiff_t>(row + 1), below.begin(), below.end());
    }
    void Collapse(size_t row)
    {
        rows[row].expanded = false;
        size_t end = row + 1;
        while (end < rows.size() && rows[end].depth > rows[row].depth)
            ++end;
        rows.erase(rows.begin() + static_cast<std::ptrdiff_t>(row + 1),
                   rows.begin() + static_cast<std::ptrdiff_t>(end));
    }
    QStandardItemModel model;
    std::vector<Row> rows;
    std::unordered_set<QStandardItem*> expanded;
};

// Argument 1: a read-only model, whose rows do not relay their items' changes as dataChanged.
void BM_TreeExpandAllCollapseAll(benchmark::State& state)
{
    ArrayTree tree;
    BenchTree ours(tree, state.range(0) != 0);
    ours.UpdateInternal(0);
    QtTree qt;
    qt.Rebuild(false);
    double oursSeconds = 0;
    double qtSeconds = 0;
    for (auto _ : state)
    {
        Clock::time_point start = Clock::now();
        ours.expandAll();
        ours.collapseAll();
        oursSeconds += Seconds(start);
        start = Clock::now();
        qt.ExpandAll();
        qt.CollapseAll();
        qtSeconds += Seconds(start);
        benchmark::DoNotOptimize(ours.count() + qt.rows.size());
    }
    Report(state, oursSeconds, qtSeconds);
}
BENCHMARK(BM_TreeExpandAllCollapseAll)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// Every top row expanded and then collapsed, one by one from the last, with every middle node expanded:
// 10,000 rows come and go.
void BM_TreeExpandCollapseRows(benchmark::State& state)
{
    ArrayTree tree;
    BenchTree ours(tree, state.range(0) != 0);
    ours.ExpandMiddles(tree);
    ours.UpdateInternal(0);
    QtTree qt;
    for (int t = 0; t < kTop; ++t)
    {
        for (int m = 0; m < kMiddle; ++m)
            qt.expanded.insert(qt.model.item(t)->child(m));
    }
    qt.Rebuild(false);
    double oursSeconds = 0;
    double qtSeconds = 0;
    for (auto _ : state)
    {
        Clock::time_point start = Clock::now();
        for (int row = kTop - 1; row >= 0; --row)
            ours.expand(static_cast<uint>(row), true);
        for (int row = kTop - 1; row >= 0; --row)
            ours.expand(static_cast<uint>(row), false);
        oursSeconds += Seconds(start);
        start = Clock::now();
        for (int row = kTop - 1; row >= 0; --row)
            qt.Expand(static_cast<size_t>(row));
        for (int row = kTop - 1; row >= 0; --row)
            qt.Collapse(static_cast<size_t>(row));
        qtSeconds += Seconds(start);
        benchmark::DoNotOptimize(ours.count() + qt.rows.size());
    }
    Report(state, oursSeconds, qtSeconds);
}
BENCHMARK(BM_TreeExpandCollapseRows)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

constexpr int kRecords = 10000;

class Record : public ZOV::TableRecord
{
    Q_OBJECT
    Q_PROPERTY(QString name READ name CONSTANT)
    Q_PROPERTY(int size READ size CONSTANT)

public:
    Record(QString name, int size) : m_name(std::move(name)), m_size(size) {}
    QString name() const { return m_name; }
    int size() const { return m_size; }

private:
    const QString m_name;
    const int m_size;
};

const std::vector<ColumnDescription>& Columns()
{
    static const std::vector<ColumnDescription> s_columns{
        ColumnDescription("Name", "name", 100, 0, true, true, true, true, true, true, LessAsString(), {}, {}),
        ColumnDescription("Size", "size", 50, 0, true, true, true, true, true, true, LessAsReal(), {}, {}),
    };
    return s_columns;
}

std::vector<std::pair<QString, int>> Records()
{
    std::vector<std::pair<QString, int>> records;
    for (int i = 0; i < kRecords; ++i)
        records.emplace_back(QString("record %1").arg((i * 7919) % kRecords), (i * 104729) % 1000);
    return records;
}

// Orders by the layout's sorting column through its first ordering, reading the record's value of the
// column's role as a QVariant, as Qt's proxy reads data().
class BenchTable : public ZOV::TablePresenter
{
public:
    BenchTable() : ZOV::TablePresenter(nullptr, true, true)
    {
        InitRoles(Record::staticMetaObject);
        ZOV::LayoutSettingsPresenter& layout = AddLayout(0, LayoutDescription{&Columns(), "name", true}, {});
        connect(&layout, &ZOV::LayoutSettingsPresenter::sortingSettingsChanged, this,
                [this] { SortItems(); });
        ZOV::BaseListModel::Items items;
        for (const auto& record : Records())
            items.push_back(std::make_shared<Record>(record.first, record.second));
        InsertItems(items, 0);
    }
    bool IsItemInList(const std::shared_ptr<ZOV::BaseListItem>&) override { return true; }
    void SortItems() override
    {
        ZOV::LayoutSettingsPresenter* layout = layoutSettings();
        const ColumnDescription* column = layout->DefaultColumn(layout->sortingRole());
        m_less = column != nullptr ? &column->first_less : nullptr;
        m_by_size = layout->sortingRole() == "size";
        m_ascending = layout->sortingOrder();
        ZOV::TablePresenter::SortItems();
    }
    bool IsLeftItemLessRight(const std::shared_ptr<ZOV::BaseListItem>& left,
                             const std::shared_ptr<ZOV::BaseListItem>& right) override
    {
        if (m_less == nullptr)
            return ZOV::TablePresenter::IsLeftItemLessRight(left, right);
        const QVariant a = Value(static_cast<const Record&>(*left));
        const QVariant b = Value(static_cast<const Record&>(*right));
        return m_ascending ? (*m_less)(a, b) : (*m_less)(b, a);
    }

private:
    QVariant Value(const Record& record) const
    {
        return m_by_size ? QVariant(record.size()) : QVariant(record.name());
    }

    const ValueLess* m_less = nullptr;
    bool m_by_size = false;
    bool m_ascending = true;
};

class PlainRecords : public QAbstractListModel
{
public:
    enum
    {
        NameRole = Qt::UserRole,
        SizeRole
    };
    PlainRecords() : m_records(Records()) {}
    int rowCount(const QModelIndex& parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : static_cast<int>(m_records.size());
    }
    QVariant data(const QModelIndex& index, int role) const override
    {
        const auto& record = m_records[static_cast<size_t>(index.row())];
        return role == SizeRole ? QVariant(record.second) : QVariant(record.first);
    }

private:
    std::vector<std::pair<QString, int>> m_records;
};

void BM_TableSortByColumn(benchmark::State& state)
{
    BenchTable ours;
    PlainRecords source;
    QSortFilterProxyModel proxy;
    proxy.setSourceModel(&source);
    proxy.setSortRole(PlainRecords::NameRole);
    proxy.sort(0, Qt::AscendingOrder);
    double oursSeconds = 0;
    double qtSeconds = 0;
    for (auto _ : state)
    {
        Clock::time_point start = Clock::now();
        ours.layoutSettings()->toggleSorting("size");
        ours.layoutSettings()->toggleSorting("name");
        oursSeconds += Seconds(start);
        start = Clock::now();
        proxy.setSortRole(PlainRecords::SizeRole);
        proxy.sort(0, Qt::AscendingOrder);
        proxy.setSortRole(PlainRecords::NameRole);
        proxy.sort(0, Qt::AscendingOrder);
        qtSeconds += Seconds(start);
        benchmark::DoNotOptimize(ours.count() + proxy.rowCount());
    }
    Report(state, oursSeconds, qtSeconds);
}
BENCHMARK(BM_TableSortByColumn)->Unit(benchmark::kMillisecond)->UseRealTime();
} // namespace

#include "TreeTableBench.moc"
