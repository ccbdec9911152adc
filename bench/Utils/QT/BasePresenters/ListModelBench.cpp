// The filtering model against QSortFilterProxyModel over a plain list model holding the same items, with
// the same filter and order: one batch insertion of 10,000 items and a refilter of 10,000 items. Then the
// cost of property handlers for 10,000 items with ten notifying properties each.

#include "Utils/QT/BasePresenters/ExtendedListModel.h"

#include <QAbstractListModel>
#include <QGuiApplication>
#include <QSortFilterProxyModel>
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <memory>
#include <vector>

namespace
{
// Both sides insert the same 10,000 items, and the other sizes follow from this: filter state 0
// shows 5,000 ranks and state 1 shows 3,334.
constexpr int kItems = 10000;

class RankItem : public ZOV::BaseListItem
{
    Q_OBJECT
    Q_PROPERTY(int rank READ rank CONSTANT)

public:
    explicit RankItem(int rank) : m_rank(rank) {}
    int rank() const { return m_rank; }

private:
    const int m_rank;
};

// Which items a filter state shows: every second one, or every third one, by rank.
bool Shown(int rank, int state)
{
    // State 0 keeps 0, 2, 4 and so on, state 1 keeps 0, 3, 6 and so on. They share the multiples
    // of 6, 1,667 of them, so going from state 0 to 1 hides 3,333 rows and shows 1,667 new ones.
    return rank % (state == 0 ? 2 : 3) == 0;
}

ZOV::BaseListModel::Items MakeRankItems()
{
    ZOV::BaseListModel::Items items;
    // 7919 shares no factor with 10,000, so the ranks are 0 to 9,999 in scrambled order, each
    // once: 0, 7919, 5838, 3757. Without duplicates the sorted order is unique. The largest
    // product, 9,999 * 7,919, is about 79 million and fits an int. A new kItems must keep both
    // properties.
    for (int i = 0; i < kItems; ++i)
        items.push_back(std::make_shared<RankItem>((i * 7919) % kItems));
    return items;
}

int RankOf(const std::shared_ptr<ZOV::BaseListItem>& item)
{
    // The cast is unchecked, so the models that sort or filter through this must hold nothing but
    // RankItem objects.
    return static_cast<const RankItem&>(*item).rank();
}

class RankModel : public ZOV::ExtendedListModel
{
public:
    RankModel() : ZOV::ExtendedListModel(nullptr, true, true) { InitRoles(RankItem::staticMetaObject); }
    bool IsItemInList(const std::shared_ptr<ZOV::BaseListItem>& item) override
    {
        return Shown(RankOf(item), m_state);
    }
    bool IsLeftItemLessRight(const std::shared_ptr<ZOV::BaseListItem>& left,
                             const std::shared_ptr<ZOV::BaseListItem>& right) override
    {
        return RankOf(left) < RankOf(right);
    }
    // Read by IsItemInList while the model filters; after changing it, call Refresh to have the
    // items tested again.
    int m_state = 0;
};

// The same items in a plain list model, for the proxy.
class PlainModel : public QAbstractListModel
{
public:
    int rowCount(const QModelIndex& parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : static_cast<int>(m_items.size());
    }
    // The role is ignored, so each role yields the rank; the index must be valid.
    QVariant data(const QModelIndex& index, int) const override { return RankOf(m_items[index.row()]); }
    void Insert(const ZOV::BaseListModel::Items& items)
    {
        // The last row is inclusive: 10,000 items put into an empty model announce rows 0 to
        // 9,999. The batch must not be empty, or last would fall before first.
        beginInsertRows(QModelIndex(), static_cast<int>(m_items.size()),
                        static_cast<int>(m_items.size() + items.size()) - 1);
        m_items.insert(m_items.end(), items.begin(), items.end());
        endInsertRows();
    }
    ZOV::BaseListModel::Items m_items;
};

class RankProxy : public QSortFilterProxyModel
{
public:
    explicit RankProxy(PlainModel& source)
    {
        setSourceModel(&source);
        setDynamicSortFilter(true);
        // Without a sort column the proxy keeps source order and lessThan goes unused. Sorting
        // once here, with the dynamic setting on, makes later insertions arrive filtered and
        // sorted.
        sort(0);
    }
    bool filterAcceptsRow(int row, const QModelIndex&) const override
    {
        // Reads the item directly instead of through data(), so no QVariant conversion is charged
        // to Qt's side; lessThan does the same. The row numbers in both are source rows, which
        // index m_items.
        return Shown(RankOf(Source().m_items[row]), m_state);
    }
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override
    {
        return RankOf(Source().m_items[left.row()]) < RankOf(Source().m_items[right.row()]);
    }
    void SetState(int state)
    {
        m_state = state;
        // The new state must be stored first, because this call runs the filter again; the sort
        // order does not depend on the state.
        invalidateFilter();
    }
    const PlainModel& Source() const { return static_cast<const PlainModel&>(*sourceModel()); }
    int m_state = 0;
};

void BM_InsertBatch_ExtendedListModel(benchmark::State& state)
{
    // The items are created once and shared by all iterations, so their allocation stays out of
    // the timing.
    const auto items = MakeRankItems();
    for (auto _ : state)
    {
        state.PauseTiming();
        auto model = std::make_unique<RankModel>();
        state.ResumeTiming();
        model->InsertItems(items, 0);
        benchmark::DoNotOptimize(model->count());
        state.PauseTiming();
        model.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_InsertBatch_ExtendedListModel)->Unit(benchmark::kMillisecond);

void BM_InsertBatch_QSortFilterProxyModel(benchmark::State& state)
{
    const auto items = MakeRankItems();
    for (auto _ : state)
    {
        state.PauseTiming();
        auto source = std::make_unique<PlainModel>();
        auto proxy = std::make_unique<RankProxy>(*source);
        state.ResumeTiming();
        source->Insert(items);
        // The proxy builds its row mapping on demand, so asking for the count inside the timed
        // part makes it finish filtering.
        benchmark::DoNotOptimize(proxy->rowCount());
        state.PauseTiming();
        // The proxy is destroyed before the source it refers to.
        proxy.reset();
        source.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_InsertBatch_QSortFilterProxyModel)->Unit(benchmark::kMillisecond);

void BM_Refresh_ExtendedListModel(benchmark::State& state)
{
    RankModel model;
    model.InsertItems(MakeRankItems(), 0);
    for (auto _ : state)
    {
        // Flips between 0 and 1, so each iteration really changes which rows are shown.
        model.m_state ^= 1;
        model.Refresh();
        benchmark::DoNotOptimize(model.count());
    }
}
BENCHMARK(BM_Refresh_ExtendedListModel)->Unit(benchmark::kMillisecond);

void BM_Refresh_QSortFilterProxyModel(benchmark::State& state)
{
    PlainModel source;
    // Declared after the source, so it is destroyed first.
    RankProxy proxy(source);
    source.Insert(MakeRankItems());
    for (auto _ : state)
    {
        proxy.SetState(proxy.m_state ^ 1);
        benchmark::DoNotOptimize(proxy.rowCount());
    }
}
BENCHMARK(BM_Refresh_QSortFilterProxyModel)->Unit(benchmark::kMillisecond);

class TenPropertyItem : public ZOV::BaseListItem
{
    Q_OBJECT
    Q_PROPERTY(int p0 READ value NOTIFY changed0)
    Q_PROPERTY(int p1 READ value NOTIFY changed1)
    Q_PROPERTY(int p2 READ value NOTIFY changed2)
    Q_PROPERTY(int p3 READ value NOTIFY changed3)
    Q_PROPERTY(int p4 READ value NOTIFY changed4)
    Q_PROPERTY(int p5 READ value NOTIFY changed5)
    Q_PROPERTY(int p6 READ value NOTIFY changed6)
    Q_PROPERTY(int p7 READ value NOTIFY changed7)
    Q_PROPERTY(int p8 READ value NOTIFY changed8)
    Q_PROPERTY(int p9 READ value NOTIFY changed9)

public:
    int value() const { return 0; }

signals:
    // Ten separate signals, one per property, so 10,000 items bring 100,000 property and signal
    // pairs.
    void changed0();
    void changed1();
    void changed2();
    void changed3();
    void changed4();
    void changed5();
    void changed6();
    void changed7();
    void changed8();
    void changed9();
};

size_t HeapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    // Large blocks are mapped outside the arenas and counted in hblkhd, so both fields are needed
    // for the total.
    return info.uordblks + info.hblkhd;
}

// Inserting into a writable model attaches handlers to every item: the time and the heap they take.
void BM_Handlers_TenNotifyingProperties(benchmark::State& state)
{
    double heapMegabytes = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        ZOV::BaseListModel::Items items;
        for (int i = 0; i < kItems; ++i)
            items.push_back(std::make_shared<TenPropertyItem>());
        auto model = std::make_unique<ZOV::BaseListModel>(nullptr, false);
        model->InitRoles(TenPropertyItem::staticMetaObject);
        // Measured with items and model already built, so the difference is what the insertion
        // itself allocates, including the model's own row storage.
        const size_t before = HeapInUse();
        state.ResumeTiming();
        model->InsertItems(items, 0);
        state.PauseTiming();
        // Overwritten in each iteration, so the counter reports the last one; 48,000,000 bytes
        // would show as 48.
        heapMegabytes = static_cast<double>(HeapInUse() - before) / 1e6;
        model.reset();
        items.clear();
        state.ResumeTiming();
    }
    state.counters["heap_MB"] = heapMegabytes;
}
BENCHMARK(BM_Handlers_TenNotifyingProperties)->Unit(benchmark::kMillisecond);
} // namespace

// Qt objects want an application; the offscreen platform needs no display.
int main(int argc, char** argv)
{
    // Has to precede the application object, which picks its platform plugin on construction.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

#include "ListModelBench.moc"
