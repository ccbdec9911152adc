#pragma once

// A list model that keeps every item in an original list, at the positions its owner chooses, and shows as
// rows only the items its subclass accepts, in the subclass's order. Row changes go out in runs of
// consecutive rows; a re-sort is one dataChanged over all rows.

#include "Utils/QT/BasePresenters/BaseListModel.h"

#include <cstdint>
#include <map>
#include <set>
#include <utility>

namespace ZOV
{
class ExtendedListModel : public BaseListModel
{
    Q_OBJECT
    Q_PROPERTY(bool filteringEnabled READ filteringEnabled CONSTANT)
    Q_PROPERTY(bool sortingEnabled READ sortingEnabled CONSTANT)
    Q_PROPERTY(int origCount READ origCount NOTIFY origCountChanged)

public:
    // Target row -> (original position, item), for grouped insertion.
    using Insertions = std::map<int64_t, std::pair<size_t, std::shared_ptr<BaseListItem>>>;

    ExtendedListModel(QObject* parent, bool isReadonly, bool filteringEnabled);
    ~ExtendedListModel() override;

    // Positions are original positions while filtering, rows otherwise.
    bool InsertItems(const Items& items, size_t at_index) override;
    bool RemoveItems(size_t from, size_t count) override;
    // Rows, also while filtering. Each new item takes the original place of the item it replaces, and stays
    // shown until the next refilter; a filtering model refuses null items.
    bool UpdateItems(const Items& items, size_t at_index) override;
    // Rows, also while filtering: the original list keeps its order, the map follows the rows.
    bool MoveItems(size_t from, size_t to, size_t count) override;
    // Hides the base's, which SortItems uses on its own: the map entries of the two rows are exchanged too.
    bool SwapItems(size_t fromIndex, size_t toIndex);
    void Clear() override;
    void SetItems(Items&& items) override;

    virtual void Refresh();
    virtual void Refilter();
    virtual bool IsItemInList(const std::shared_ptr<BaseListItem>& sp_item) = 0;
    virtual bool IsLeftItemLessRight(const std::shared_ptr<BaseListItem>& left,
                                     const std::shared_ptr<BaseListItem>& right);
    virtual void SortItems();
    virtual void PrintItem(const std::shared_ptr<BaseListItem>& sp_item);

    int GetOrigIndex(int index) const;
    Q_INVOKABLE ZOV::BaseListItem* getOrigItem(int orig_index) const;

    bool filteringEnabled() const { return m_filteringEnabled; }
    bool sortingEnabled() const { return m_sortingEnabled; }
    int origCount() const;

    // The visible row of every original item, -1 for a hidden one (empty without filtering). Between
    // operations only: during the signals of a grouped removal some entries are not updated yet.
    const std::vector<int64_t>& OrigToCurrentIndices() const { return m_orig_to_current_indices; }

signals:
    void origCountChanged(int origCount);

protected:
    // Every item at its original position, shown or not (empty without filtering).
    const Items& OrigItems() const { return m_orig_items; }
    void insertItemsInOrigList(const Items& items, size_t at_index);
    int64_t insertPositionOfBaseList(size_t at_index) const;
    // Grouped insertion and removal: one signal pair per run of consecutive rows.
    bool InsertItems(const Insertions& insertions);
    bool RemoveItems(std::set<int64_t> rows);

private:
    // The row a map entry names now: during a grouped removal the entries from m_stale_rows_from on still
    // hold their rows from before the removal, m_stale_shift too high.
    int64_t CurrentRow(int64_t entry) const;

    const bool m_filteringEnabled;
    const bool m_sortingEnabled = true;
    Items m_orig_items;
    std::vector<int64_t> m_orig_to_current_indices;
    int64_t m_stale_rows_from = INT64_MAX;
    int64_t m_stale_shift = 0;
};
} // namespace ZOV
