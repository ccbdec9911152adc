/*
 * Keeps a map from original positions to visible rows, -1 for hidden items, in step with the rows
 * held by the base model. While filtering, insertions and removals arrive as original positions
 * and are translated through the map into row changes; updates, moves and swaps arrive as rows and
 * are carried back to the original list or the map. Refilter compares the map with the subclass's
 * verdicts to show or hide items, and SortItems then permutes the rows. Without filtering, the
 * original list and the map stay empty and the base does the work.
 */
#include "Utils/QT/BasePresenters/ExtendedListModel.h"

#include "Utils/Logging/Log.h"

#include <algorithm>

namespace ZOV
{
ExtendedListModel::ExtendedListModel(QObject* parent, bool isReadonly, bool filteringEnabled)
    : BaseListModel(parent, isReadonly), m_filteringEnabled(filteringEnabled)
{
}

ExtendedListModel::~ExtendedListModel() = default;

int ExtendedListModel::origCount() const
{
    return m_filteringEnabled ? static_cast<int>(m_orig_items.size()) : count();
}

bool ExtendedListModel::InsertItems(const Items& items, size_t at_index)
{
    if (!m_filteringEnabled)
    {
        const bool result = BaseListModel::InsertItems(items, at_index);
        emit origCountChanged(count());
        return result;
    }
    if (items.empty())
        return true;
    if (!ZOV_CHECK(at_index <= m_orig_items.size()))
        return false;

    // Null items are dropped on the way in, so the growth of the original list, not items.size(),
    // tells how many map entries are needed.
    const size_t oldOrigCount = m_orig_items.size();
    insertItemsInOrigList(items, at_index);
    const size_t taken = m_orig_items.size() - oldOrigCount;
    // Must be taken before the map receives the new entries, because it reads the entries ahead of
    // at_index.
    const int64_t firstRow = insertPositionOfBaseList(at_index);

    Items accepted;
    std::vector<int64_t> entries(taken, -1);
    for (size_t k = 0; k < taken; ++k)
    {
        const std::shared_ptr<BaseListItem>& sp_item = m_orig_items[at_index + k];
        if (IsItemInList(sp_item))
        {
            entries[k] = firstRow + static_cast<int64_t>(accepted.size());
            accepted.push_back(sp_item);
        }
    }
    const int64_t acceptedCount = static_cast<int64_t>(accepted.size());
    if (acceptedCount > 0)
    {
        // Makes room for the accepted block. With map [0, -1, 1] and two items inserted at
        // position 1, the first of them accepted, firstRow is 1: the map becomes [0, -1, 2], then
        // [0, 1, -1, -1, 2] once the new entries go in.
        for (int64_t& row : m_orig_to_current_indices)
        {
            if (row >= firstRow)
                row += acceptedCount;
        }
    }
    m_orig_to_current_indices.insert(m_orig_to_current_indices.begin() +
                                         static_cast<std::ptrdiff_t>(at_index),
                                     entries.begin(), entries.end());

    // The map is complete before the base inserts, so code reacting to the row signals finds the
    // new items in it. The rows chosen here are provisional, as the sort below may move them.
    const bool result = BaseListModel::InsertItems(accepted, static_cast<size_t>(firstRow));
    SortItems();
    emit origCountChanged(origCount());
    return result;
}

// Adds the non-null items to the original list only; the caller must extend the map by the same
// number of entries, since both are indexed by original position.
void ExtendedListModel::insertItemsInOrigList(const Items& items, size_t at_index)
{
    at_index = std::min(at_index, m_orig_items.size());
    Items taken;
    taken.reserve(items.size());
    for (const std::shared_ptr<BaseListItem>& sp_item : items)
    {
        if (!ZOV_CHECK(sp_item))
            continue;
        // Items that stay hidden are attached too, so their later changes reach this model.
        sp_item->OnAddedToList(this, at_index + taken.size());
        taken.push_back(sp_item);
    }
    m_orig_items.insert(m_orig_items.begin() + static_cast<std::ptrdiff_t>(at_index), taken.begin(),
                        taken.end());
    // Renumbers the whole list, because everything behind the insertion has moved. Removal does
    // not renumber: it leaves gaps, but the relative order that the default comparison relies on
    // survives.
    for (size_t i = 0; i < m_orig_items.size(); ++i)
        m_orig_items[i]->m_orig_index = i;
}

// Gives the row just after the highest visible row among the entries ahead of at_index. Entries
// [2, -1, 0] with at_index 2 give 3; if all the entries ahead are hidden, the maximum is -1 and
// the result is 0.
int64_t ExtendedListModel::insertPositionOfBaseList(size_t at_index) const
{
    if (!ZOV_CHECK(at_index <= m_orig_to_current_indices.size()))
        return 0;
    if (at_index == 0)
        return 0;
    const auto begin = m_orig_to_current_indices.begin();
    const int64_t result =
        std::max<int64_t>(-1, *std::max_element(begin, begin + static_cast<std::ptrdiff_t>(at_index)));
    if (!ZOV_CHECK(result >= -1))
        return 0;
    return result + 1;
}

bool ExtendedListModel::RemoveItems(size_t from, size_t count)
{
    // An empty removal names no item: nothing to report.
    if (count == 0)
        return true;
    if (!m_filteringEnabled)
    {
        const bool result = BaseListModel::RemoveItems(from, count);
        emit origCountChanged(this->count());
        return result;
    }
    const size_t to_index = LastIndex(from, count);
    if (!ZOV_CHECK(to_index < m_orig_items.size()))
        return false;

    // The rows must be collected before the erase below discards their entries. Hidden items
    // contribute none, so removing only hidden items changes the original count but no row.
    std::set<int64_t> rows;
    for (size_t i = from; i <= to_index; ++i)
    {
        if (m_orig_to_current_indices[i] >= 0)
            rows.insert(m_orig_to_current_indices[i]);
    }
    const auto first = static_cast<std::ptrdiff_t>(from);
    const auto end = static_cast<std::ptrdiff_t>(to_index + 1);
    m_orig_items.erase(m_orig_items.begin() + first, m_orig_items.begin() + end);
    m_orig_to_current_indices.erase(m_orig_to_current_indices.begin() + first,
                                    m_orig_to_current_indices.begin() + end);

    // The removed items have no map entries by now, so the grouped removal finds no original
    // position for their rows and only shifts the entries of the items that remain.
    const bool result = RemoveItems(std::move(rows));
    emit origCountChanged(origCount());
    return result;
}

bool ExtendedListModel::UpdateItems(const Items& items, size_t at_index)
{
    if (!m_filteringEnabled || items.empty() || !HoldsRows(at_index, items.size()))
        return BaseListModel::UpdateItems(items, at_index);
    // All items are checked before any is stored, so a null one leaves both lists as they were.
    for (const std::shared_ptr<BaseListItem>& sp_item : items)
    {
        if (!ZOV_CHECK(sp_item))
            return false;
    }
    // In the original list first, so that the map already names the new items when the change is reported.
    std::vector<size_t> rowToOrig(static_cast<size_t>(count()));
    // Inverts the map, which relies on each visible row being named by exactly one entry; the
    // initial 0 is then overwritten for each row.
    for (size_t i = 0; i < m_orig_to_current_indices.size(); ++i)
    {
        if (m_orig_to_current_indices[i] >= 0)
            rowToOrig[static_cast<size_t>(m_orig_to_current_indices[i])] = i;
    }
    for (size_t k = 0; k < items.size(); ++k)
    {
        const size_t orig = rowToOrig[at_index + k];
        // The new item inherits the sort position of the one it replaces, so the default order
        // does not change with the update.
        const uint64_t orig_index = m_orig_items[orig]->m_orig_index;
        items[k]->OnAddedToList(this, orig);
        items[k]->m_orig_index = orig_index;
        m_orig_items[orig] = items[k];
    }
    return BaseListModel::UpdateItems(items, at_index);
}

bool ExtendedListModel::MoveItems(size_t from, size_t to, size_t count)
{
    if (!m_filteringEnabled)
        return BaseListModel::MoveItems(from, to, count);
    // Runs only once the base has accepted the move: the group from..groupEnd lands before the former row to.
    auto follow = [this, from, to, count]
    {
        const int64_t first = static_cast<int64_t>(from);
        const int64_t groupEnd = static_cast<int64_t>(from + count - 1);
        const int64_t target = static_cast<int64_t>(to);
        const int64_t n = static_cast<int64_t>(count);
        // Moving rows 1 and 2 before row 5 adds 5 - 2 - 1 = 2 to them, giving 3 and 4, while rows
        // 3 and 4 drop to 1 and 2. Moving rows 3 and 4 before row 1 takes 2 from them, and rows 1
        // and 2 rise to 3 and 4. Hidden entries stay -1.
        for (int64_t& row : m_orig_to_current_indices)
        {
            if (row < 0)
                continue;
            if (row >= first && row <= groupEnd)
                row += target < first ? target - first : target - groupEnd - 1;
            else if (target < first && row >= target && row < first)
                row += n;
            else if (target > groupEnd && row > groupEnd && row < target)
                row -= n;
        }
    };
    return BaseListModel::MoveItems(from, to, count, follow);
}

bool ExtendedListModel::SwapItems(size_t fromIndex, size_t toIndex)
{
    if (!BaseListModel::SwapItems(fromIndex, toIndex))
        return false;
    if (!m_filteringEnabled)
        return true;
    const int64_t from = static_cast<int64_t>(fromIndex);
    const int64_t to = static_cast<int64_t>(toIndex);
    // One pass with else-if, so that an entry just changed to the other row is not changed back.
    for (int64_t& row : m_orig_to_current_indices)
    {
        if (row == from)
            row = to;
        else if (row == to)
            row = from;
    }
    return true;
}

// Takes rows as numbered before the removal and handles them in ascending runs. For {1, 2, 5} out
// of 7 rows, the base removes two rows at 1, then one at 5 - 2 = 3; the old rows 3, 4 and 6 end as
// 1, 2 and 3.
bool ExtendedListModel::RemoveItems(std::set<int64_t> rows)
{
    if (rows.empty())
        return true;
    // Row -> original position, so that each run updates only the map entries it moves: the entries of the
    // rows between the previous run and this one, and those of its own rows. Entries of the rows above the
    // run keep their old rows until a run (or the end) reaches them; readers see them shifted meanwhile.
    const size_t rowCount = static_cast<size_t>(this->count());
    std::vector<int64_t> rowToOrig(rowCount, -1);
    for (size_t i = 0; i < m_orig_to_current_indices.size(); ++i)
    {
        const int64_t row = m_orig_to_current_indices[i];
        if (row >= 0 && static_cast<size_t>(row) < rowCount)
            rowToOrig[static_cast<size_t>(row)] = static_cast<int64_t>(i);
    }
    // Walks old rows fromRow up to, but not including, toRow. A row without an original position,
    // as when RemoveItems(from, count) has already erased its entry, is skipped.
    auto settle = [&](int64_t fromRow, int64_t toRow, int64_t shift, bool removed)
    {
        for (int64_t row = fromRow; row < toRow && static_cast<size_t>(row) < rowCount; ++row)
        {
            const int64_t orig = rowToOrig[static_cast<size_t>(row)];
            if (orig >= 0)
                m_orig_to_current_indices[static_cast<size_t>(orig)] = removed ? -1 : row - shift;
        }
    };

    bool result = true;
    int64_t count = 0;   // rows removed by the runs before the current one
    int64_t settled = 0; // entries of the rows below this one hold their current rows
    auto it = rows.begin();
    while (it != rows.end())
    {
        const int64_t item_index = *it;
        if (!ZOV_CHECK(item_index >= count))
            break;
        int64_t prev_index = item_index - count;
        size_t sequential_count = 1;
        for (++it; it != rows.end() && *it - count == prev_index + 1; ++it)
        {
            ++prev_index;
            ++sequential_count;
        }
        if (!ZOV_CHECK(prev_index + 1 >= static_cast<int64_t>(sequential_count)))
        {
            result = false;
            break;
        }
        const int64_t first = prev_index + 1 - static_cast<int64_t>(sequential_count);
        // Set before the base call, whose signals may lead back into GetOrigIndex: entries from
        // settled on still lack the shift of the earlier runs.
        m_stale_rows_from = settled;
        m_stale_shift = count;
        result = BaseListModel::RemoveItems(static_cast<size_t>(first), sequential_count) && result;

        const int64_t runFirst = first + count;
        const int64_t runEnd = runFirst + static_cast<int64_t>(sequential_count);
        settle(settled, runFirst, count, false);
        settle(runFirst, runEnd, count, true);
        count += static_cast<int64_t>(sequential_count);
        settled = runEnd;
    }
    // Rows above the last run have not been visited yet and drop by the full number of removed
    // rows.
    settle(settled, static_cast<int64_t>(rowCount), count, false);
    m_stale_rows_from = INT64_MAX;
    m_stale_shift = 0;
    // Leaving the loop early on a bad row keeps the iterator short of the end, which also counts
    // as failure.
    return result && it == rows.end();
}

// The keys are rows as numbered after the whole insertion. Going upwards makes that work: when a
// run is inserted, all runs above it in the list are already in place. Each original position
// named must already have a map entry.
bool ExtendedListModel::InsertItems(const Insertions& insertions)
{
    bool result = true;
    auto it = insertions.begin();
    while (it != insertions.end())
    {
        Items items{it->second.second};
        int64_t prev_index = it->first;
        for (++it; it != insertions.end() && it->first == prev_index + 1; ++it)
        {
            items.push_back(it->second.second);
            prev_index = it->first;
        }
        if (!ZOV_CHECK(static_cast<size_t>(prev_index + 1) >= items.size()))
            return false;
        // The run ends at prev_index, so its first row is prev_index + 1 less its length: rows 4,
        // 5 and 6 are inserted at 7 - 3 = 4.
        result =
            BaseListModel::InsertItems(items, static_cast<size_t>(prev_index + 1) - items.size()) && result;
    }

    // Every row that stayed visible moves down past the new rows at or above it.
    for (const auto& insertion : insertions)
        m_orig_to_current_indices[insertion.second.first] = -1;
    std::vector<int64_t> newRowOfOld;
    newRowOfOld.reserve(static_cast<size_t>(count()));
    auto target = insertions.begin();
    // Lists the final rows not taken by insertions, in order, which are the new places of the old
    // rows. With three old rows and one insertion at row 1, this gives [0, 2, 3], so an entry of 1
    // becomes 2.
    for (int64_t row = 0; row < count(); ++row)
    {
        if (target != insertions.end() && target->first == row)
            ++target;
        else
            newRowOfOld.push_back(row);
    }
    for (int64_t& row : m_orig_to_current_indices)
    {
        if (row >= 0 && static_cast<size_t>(row) < newRowOfOld.size())
            row = newRowOfOld[static_cast<size_t>(row)];
    }
    for (const auto& insertion : insertions)
        m_orig_to_current_indices[insertion.second.first] = insertion.first;
    return result;
}

void ExtendedListModel::Refilter()
{
    if (!m_filteringEnabled)
        return;
    // All verdicts are gathered before any row changes, so both passes below work from the same
    // answers.
    std::vector<char> accepted(m_orig_items.size());
    for (size_t i = 0; i < m_orig_items.size(); ++i)
        accepted[i] = IsItemInList(m_orig_items[i]) ? 1 : 0;

    std::set<int64_t> leaving;
    for (size_t i = 0; i < m_orig_items.size(); ++i)
    {
        if (m_orig_to_current_indices[i] >= 0 && !accepted[i])
            leaving.insert(m_orig_to_current_indices[i]);
    }
    // Items leave before others come, so the target rows below count from the top of the reduced
    // list. Those just hidden now have -1 but a negative verdict, so they do not come back.
    RemoveItems(std::move(leaving));

    // The newly shown items go in one block ahead of every row that stayed; the sort that follows places
    // them.
    Insertions coming;
    int64_t target = 0;
    for (size_t i = 0; i < m_orig_items.size(); ++i)
    {
        if (m_orig_to_current_indices[i] < 0 && accepted[i])
            coming.emplace_hint(coming.end(), target++, std::make_pair(i, m_orig_items[i]));
    }
    InsertItems(coming);
}

// Refilter alone leaves newly shown items at the top, so the sort must come second.
void ExtendedListModel::Refresh()
{
    Refilter();
    SortItems();
}

// The default order is that of the original list. An override must be a strict weak ordering, as
// std::stable_sort requires; here a null on either side is never less.
bool ExtendedListModel::IsLeftItemLessRight(const std::shared_ptr<BaseListItem>& left,
                                            const std::shared_ptr<BaseListItem>& right)
{
    return left && right && left->m_orig_index < right->m_orig_index;
}

void ExtendedListModel::SortItems()
{
    if (!m_sortingEnabled || count() == 0)
        return;

    // The visible rows in original order, sorted stably: equal items keep their original order.
    std::vector<int64_t> sorted;
    sorted.reserve(static_cast<size_t>(count()));
    for (int64_t row : m_orig_to_current_indices)
    {
        if (row >= 0)
            sorted.push_back(row);
    }
    const Items& rows = Rows();
    std::stable_sort(
        sorted.begin(), sorted.end(),
        [this, &rows](int64_t a, int64_t b)
        { return IsLeftItemLessRight(rows[static_cast<size_t>(a)], rows[static_cast<size_t>(b)]); });
    // Inverts the sorted list: sorted [2, 0, 1] means old row 2 goes to row 0, old row 0 to row 1
    // and old row 1 to row 2.
    std::vector<int64_t> newRowOf(rows.size(), -1);
    for (size_t k = 0; k < sorted.size(); ++k)
        newRowOf[static_cast<size_t>(sorted[k])] = static_cast<int64_t>(k);

    // The member map receives the final rows at once, while this copy and its inverse track where
    // the items actually are as the swaps proceed.
    std::vector<int64_t> old_orig_to_current_indices = m_orig_to_current_indices;
    std::vector<size_t> old_orig_to_current_indices_map(rows.size(), 0); // old row -> original position
    for (size_t i = 0; i < old_orig_to_current_indices.size(); ++i)
    {
        const int64_t current_index = old_orig_to_current_indices[i];
        if (current_index < 0)
            continue;
        if (!ZOV_CHECK(static_cast<size_t>(current_index) < old_orig_to_current_indices_map.size()))
            continue;
        old_orig_to_current_indices_map[static_cast<size_t>(current_index)] = i;
        m_orig_to_current_indices[i] = newRowOf[static_cast<size_t>(current_index)];
    }

    // Bring the rows into the new order by swaps, which signal nothing.
    for (size_t i = 0; i < m_orig_to_current_indices.size(); ++i)
    {
        const int64_t new_index = m_orig_to_current_indices[i];
        if (new_index < 0)
            continue;
        const int64_t old_current_index = old_orig_to_current_indices[i];
        if (!ZOV_CHECK(old_current_index >= 0))
            continue;
        if (new_index == old_current_index)
            continue;
        // The item now occupying the wanted row; it is sent to the row that item i leaves.
        const size_t old_orig_index = old_orig_to_current_indices_map[static_cast<size_t>(new_index)];
        if (!ZOV_CHECK(old_orig_index < old_orig_to_current_indices.size()))
            continue;
        // The base's swap is called directly because the class's own would also exchange entries
        // in the map, which already holds the final rows. Each swap puts one item in its final
        // row, so there is at most one swap per visible item.
        BaseListModel::SwapItems(static_cast<size_t>(new_index), static_cast<size_t>(old_current_index));
        old_orig_to_current_indices_map[static_cast<size_t>(old_current_index)] = old_orig_index;
        old_orig_to_current_indices_map[static_cast<size_t>(new_index)] = i;
        old_orig_to_current_indices[old_orig_index] = old_current_index;
        old_orig_to_current_indices[i] = new_index;
    }
    EmitDataChanged(0, count() - 1, {});
}

void ExtendedListModel::PrintItem(const std::shared_ptr<BaseListItem>& sp_item)
{
    ZOV_CHECK(sp_item);
}

// Counts by original items, so hidden ones go too; an empty model signals nothing.
void ExtendedListModel::Clear()
{
    const int n = origCount();
    if (n > 0)
        RemoveItems(0, static_cast<size_t>(n));
}

void ExtendedListModel::SetItems(Items&& items)
{
    // Clearing first means the new items are inserted into an empty list, and listeners see the
    // removal before the insertion.
    Clear();
    InsertItems(items, static_cast<size_t>(count()));
}

// Once rows 1 and 2 are gone and the run at old row 5 is being removed, the stale limit is 3 and
// the shift 2, so an entry of 4 reads as row 2. Hidden entries lie below the limit and stay -1.
int64_t ExtendedListModel::CurrentRow(int64_t entry) const
{
    return entry >= m_stale_rows_from ? entry - m_stale_shift : entry;
}

// A negative index quietly gives -1, whereas one past the end also fails a check. The lookup scans
// the map, so its cost grows with the original list.
int ExtendedListModel::GetOrigIndex(int index) const
{
    if (index < 0)
        return -1;
    if (!ZOV_CHECK(index < count()))
        return -1;
    if (!m_filteringEnabled)
        return index;
    const auto orig_item_index_it =
        std::find_if(m_orig_to_current_indices.begin(), m_orig_to_current_indices.end(),
                     [this, index](int64_t row) { return CurrentRow(row) == index; });
    if (!ZOV_CHECK(orig_item_index_it != m_orig_to_current_indices.end()))
        return -1;
    return static_cast<int>(orig_item_index_it - m_orig_to_current_indices.begin());
}

BaseListItem* ExtendedListModel::getOrigItem(int orig_index) const
{
    if (!m_filteringEnabled)
        return getItem(orig_index);
    if (orig_index < 0 || orig_index >= origCount())
        return nullptr;
    return m_orig_items[static_cast<size_t>(orig_index)].get();
}
} // namespace ZOV
