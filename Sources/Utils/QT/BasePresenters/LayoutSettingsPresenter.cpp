/*
 * Keeps a table's columns as item objects shared by two models, this one in display order and
 * m_sorted_by_title in title order, along with the sorting role and order. Construction runs
 * LoadLayout, which ends in SetLayout with either the saved or the described columns; destruction
 * runs SaveLayout, which hands back the same format. Signals of the items lead to
 * OnColumnDisplayedChanged, which derives the displayed roles and the tallest row from all rows.
 */
#include "Utils/QT/BasePresenters/LayoutSettingsPresenter.h"

#include "Utils/Logging/Log.h"

#include <QtGlobal>

#include <algorithm>
#include <cstdint>
#include <memory>

namespace ZOV
{
namespace
{
// An empty list with static lifetime keeps m_p_default_columns non-null when the description has
// no columns, so the loops over it need no check.
const std::vector<ColumnDescription>& NoColumns()
{
    static const std::vector<ColumnDescription> s_none;
    return s_none;
}
} // namespace

LayoutSettingsPresenter::LayoutSettingsPresenter(int layoutId, const LayoutDescription& description,
                                                 const LayoutCallbacks& callbacks)
    : BaseListModel(nullptr, true), m_layout_id(layoutId),
      m_p_default_columns(description.columns != nullptr ? description.columns : &NoColumns()),
      m_default_sorting_role(description.defaultSortingRole),
      m_default_sorting_order(description.defaultSortingOrder), m_callbacks(callbacks),
      m_sorted_by_title(nullptr, true)
{
    // Filled before LoadLayout, because SetSortingRole refuses a role this map does not hold. The
    // values point into the owner's list; for a repeated role emplace keeps the first column.
    for (const ColumnDescription& column : *m_p_default_columns)
        m_role_to_default_item.emplace(column.role, &column);
    InitRoles(TableLayoutItem::staticMetaObject);
    m_sorted_by_title.InitRoles(TableLayoutItem::staticMetaObject);
    LoadLayout();
}

LayoutSettingsPresenter::~LayoutSettingsPresenter()
{
    // A view may answer with reorderLayout at once; that order is the one saved.
    emit requestLayoutOrder();
    SaveLayout();
}

// The row must be below Rows().size(). The cast relies on SetLayout filling the model with
// TableLayoutItem objects; a null entry comes back as null, so callers test the result.
TableLayoutItem* LayoutSettingsPresenter::ItemAt(size_t row) const
{
    return static_cast<TableLayoutItem*>(Rows()[row].get());
}

const ColumnDescription* LayoutSettingsPresenter::DefaultColumn(const QString& role) const
{
    const auto found = m_role_to_default_item.find(role);
    return found != m_role_to_default_item.end() ? found->second : nullptr;
}

void LayoutSettingsPresenter::SetDefaultLayout()
{
    SetLayout(*m_p_default_columns, m_default_sorting_role, m_default_sorting_order);
}

// Saved columns are taken whole or not at all: any mismatch with the description gives the default
// columns and sorting. If only the sorting is missing, the saved columns are kept with the default
// sorting.
void LayoutSettingsPresenter::LoadLayout()
{
    if (!m_callbacks.load_layout)
        return SetDefaultLayout();
    const QVariantList saved = m_callbacks.load_layout(m_layout_id);
    if (saved.isEmpty() || saved.size() % 3 != 0)
        return SetDefaultLayout();

    // Every saved role must name a described column once, and every described column must be saved.
    std::map<QString, ColumnDescription> unplaced;
    for (const ColumnDescription& column : *m_p_default_columns)
        unplaced.emplace(column.role, column);
    std::vector<ColumnDescription> columns;
    for (int i = 0; i < saved.size(); i += 3)
    {
        // A placed role is erased from unplaced, so a repeated role fails here just as an unknown
        // one does: with columns a and b, saved roles a, a give the default layout.
        const auto found = unplaced.find(saved[i].toString());
        if (found == unplaced.end())
            return SetDefaultLayout();
        columns.push_back(found->second);
        columns.back().width = saved[i + 1].toUInt();
        columns.back().visible = saved[i + 2].toBool();
        unplaced.erase(found);
    }
    if (!unplaced.empty())
        return SetDefaultLayout();

    if (!m_callbacks.load_sorting)
        return SetLayout(columns, m_default_sorting_role, m_default_sorting_order);
    const QVariantList sorting = m_callbacks.load_sorting(m_layout_id);
    if (sorting.size() < 2)
        return SetLayout(columns, m_default_sorting_role, m_default_sorting_order);
    SetLayout(columns, sorting[0].toString(), sorting[1].toBool());
}

// Writes role, width and visible per row, the triples LoadLayout reads back. Availability is not
// saved.
void LayoutSettingsPresenter::SaveLayout()
{
    QVariantList columns;
    for (size_t row = 0; row < Rows().size(); ++row)
    {
        const TableLayoutItem* item = ItemAt(row);
        if (!ZOV_CHECK(item))
            continue;
        columns.append(QVariant(item->role()));
        columns.append(QVariant(item->width()));
        columns.append(QVariant(item->visible()));
    }
    if (m_callbacks.save_layout)
        m_callbacks.save_layout(m_layout_id, columns);
    if (m_callbacks.save_sorting)
        m_callbacks.save_sorting(m_layout_id,
                                 QVariantList{QVariant(m_sorting_role), QVariant(m_sorting_order)});
}

void LayoutSettingsPresenter::SetLayout(const std::vector<ColumnDescription>& columns,
                                        const QString& sortingRole, bool sortingOrder)
{
    for (size_t row = 0; row < Rows().size(); ++row)
    {
        TableLayoutItem* item = ItemAt(row);
        if (!ZOV_CHECK(item))
            continue;
        // Items are shared and may outlive their place in the model; a replaced one must no longer
        // trigger a recount here.
        disconnect(item, nullptr, this, nullptr);
    }
    Items items;
    items.reserve(columns.size());
    for (const ColumnDescription& column : columns)
    {
        auto sp_item = std::make_shared<TableLayoutItem>(column);
        connect(sp_item.get(), &TableLayoutItem::heightChanged, this,
                &LayoutSettingsPresenter::OnColumnDisplayedChanged);
        connect(sp_item.get(), &TableLayoutItem::visibleChanged, this,
                &LayoutSettingsPresenter::OnColumnDisplayedChanged);
        connect(sp_item.get(), &TableLayoutItem::availableChanged, this,
                &LayoutSettingsPresenter::OnColumnDisplayedChanged);
        items.push_back(std::move(sp_item));
    }
    // Copies the pointers, not the items: both models show the same objects, so a changed width or
    // visibility belongs to both.
    Items byTitle = items;
    std::sort(byTitle.begin(), byTitle.end(),
              [](const std::shared_ptr<BaseListItem>& left, const std::shared_ptr<BaseListItem>& right)
              {
                  return static_cast<const TableLayoutItem&>(*left).title() <
                         static_cast<const TableLayoutItem&>(*right).title();
              });
    SetItems(std::move(items));
    m_sorted_by_title.SetItems(std::move(byTitle));
    emit layoutChanged();

    SetSortingRole(sortingRole, true);
    // Handled apart from the role, because SetSortingRole returns early on an unchanged or unknown
    // role and the order must still be applied.
    if (sortingOrder != m_sorting_order)
    {
        m_sorting_order = sortingOrder;
        emit sortingOrderChanged(sortingOrder);
        emit sortingSettingsChanged(m_sorting_role, m_sorting_order);
    }
}

// Recounts all rows on each change instead of adjusting totals. With displayed heights 20 and 32
// and a hidden column of 40, the maximum is 32.
void LayoutSettingsPresenter::OnColumnDisplayedChanged()
{
    m_displayed_roles.clear();
    double maximum = 0;
    for (size_t row = 0; row < Rows().size(); ++row)
    {
        const TableLayoutItem* item = ItemAt(row);
        if (!ZOV_CHECK(item))
            continue;
        if (item->visible() && item->available())
        {
            maximum = std::max(maximum, item->height());
            m_displayed_roles.insert(item->role());
        }
    }
    const bool hasDisplayed = !m_displayed_roles.empty();
    if (hasDisplayed != m_has_displayed_columns)
    {
        m_has_displayed_columns = hasDisplayed;
        emit hasDisplayedColumnsChanged();
    }
    SetMaxRowHeight(maximum);
}

void LayoutSettingsPresenter::SetMaxRowHeight(double height)
{
    // 0 is what a layout without displayed columns measures: the last height stays.
    if (height == 0)
        return;
    // The comparison is relative, so against the initial 0 it is false for any other height and
    // the first measured one gets through.
    if (qFuzzyCompare(height, m_max_row_height))
        return;
    if (!ZOV_CHECK(height > 0.))
        return;
    m_max_row_height = height;
    emit maxRowHeightChanged();
}

// A role in the set becomes available; one outside it returns to its described availability, not
// to false. An empty set therefore restores the description for every column.
void LayoutSettingsPresenter::SetColumnsAvailability(const std::set<QString>& availableRoles)
{
    for (size_t row = 0; row < Rows().size(); ++row)
    {
        TableLayoutItem* item = ItemAt(row);
        if (!ZOV_CHECK(item))
            continue;
        if (availableRoles.count(item->role()) != 0)
        {
            item->SetAvailable(true);
            continue;
        }
        const auto default_for_item_it = m_role_to_default_item.find(item->role());
        if (!ZOV_CHECK(default_for_item_it != m_role_to_default_item.end()))
            continue;
        item->SetAvailable(default_for_item_it->second->available);
    }
    // resetLayout passes m_available_roles itself, which needs no copy onto itself.
    if (&availableRoles != &m_available_roles)
        m_available_roles = availableRoles;
}

void LayoutSettingsPresenter::SetSortingRole(const QString& sorting_role, bool notify)
{
    if (sorting_role == m_sorting_role)
        return;
    if (!ZOV_CHECK(m_role_to_default_item.count(sorting_role)))
        return;
    m_sorting_role = sorting_role;
    emit sortingRoleChanged(sorting_role);
    if (notify)
        emit sortingSettingsChanged(m_sorting_role, m_sorting_order);
}

void LayoutSettingsPresenter::SetSortingOrder(bool order, bool notify)
{
    if (order == m_sorting_order)
        return;
    m_sorting_order = order;
    emit sortingOrderChanged(order);
    if (notify)
        emit sortingSettingsChanged(m_sorting_role, m_sorting_order);
}

// The current role flips its order; another sortable role starts with its own default. From role a
// with true, toggling a gives a with false, and toggling b with default true then gives b with
// true.
void LayoutSettingsPresenter::toggleSorting(QString sorting_role)
{
    if (sorting_role == m_sorting_role)
    {
        m_sorting_order = !m_sorting_order;
        emit sortingOrderChanged(m_sorting_order);
        emit sortingSettingsChanged(m_sorting_role, m_sorting_order);
        return;
    }
    const auto default_item_it = m_role_to_default_item.find(sorting_role);
    if (!ZOV_CHECK(default_item_it != m_role_to_default_item.end()))
        return;
    if (!default_item_it->second->IsSortable())
        return;
    // Not notified yet, since the order may change as well: the single sortingSettingsChanged at
    // the end carries the final pair.
    SetSortingRole(sorting_role, false);
    const bool order = default_item_it->second->default_sorting_order;
    if (order != m_sorting_order)
    {
        m_sorting_order = order;
        emit sortingOrderChanged(order);
    }
    emit sortingSettingsChanged(m_sorting_role, m_sorting_order);
}

void LayoutSettingsPresenter::reorderLayout(QStringList roles_order)
{
    std::map<QString, int64_t> positions;
    for (int i = 0; i < roles_order.size(); ++i)
        positions[roles_order[i]] = i;
    // Columns the list does not name go after the named ones, in their current order: every column gets a
    // key, so the order is a strict weak one whatever the list holds.
    const Items& rows = Rows();
    std::vector<std::pair<int64_t, std::shared_ptr<BaseListItem>>> keyed;
    keyed.reserve(rows.size());
    for (size_t row = 0; row < rows.size(); ++row)
    {
        const TableLayoutItem* item = ItemAt(row);
        const auto found = item != nullptr ? positions.find(item->role()) : positions.end();
        // Rows a, b, c, d with the list c, a get the keys 1, 3, 0, 5 and end up as c, a, b, d.
        // Unnamed rows start at the list's size, above every named position.
        const int64_t key =
            found != positions.end() ? found->second : static_cast<int64_t>(roles_order.size() + row);
        keyed.emplace_back(key, rows[row]);
    }
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const auto& left, const auto& right) { return left.first < right.first; });
    Items items;
    items.reserve(keyed.size());
    for (auto& entry : keyed)
        items.push_back(std::move(entry.second));
    SetItems(std::move(items));
}

// SetDefaultLayout builds new items from the description, so the availability last set by the
// owner must be applied again, and only after it.
void LayoutSettingsPresenter::resetLayout()
{
    SetDefaultLayout();
    SetColumnsAvailability(m_available_roles);
}
} // namespace ZOV
