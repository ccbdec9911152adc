/*
 * Keeps the state of a table view and announces its changes. The selection is stored as a position
 * in the original list and turned into a row when read, whereas the hovered index is a plain row.
 * Setters store first, then run the virtual hook where there is one, then emit. Layouts live
 * inside a map by id, and the current one is looked up on each read, so an id may be made current
 * before its layout is added.
 */
#include "Utils/QT/BasePresenters/TablePresenter.h"

#include "Utils/Logging/Log.h"

#include <memory>
#include <tuple>

namespace ZOV
{
namespace
{
// One item serves every table in the process, so a width written through one table shows in all of
// them. The static pointer owns it; settingsColumnItem hands out a bare pointer.
const std::shared_ptr<TableLayoutItem>& SettingsColumn()
{
    static const ColumnDescription s_description(QStringLiteral("Settings"), QStringLiteral("settings"), 15,
                                                 0, false, false, false, true, true, false, LessAsReal(),
                                                 ValueLess(), QVariant());
    static const std::shared_ptr<TableLayoutItem> s_item = std::make_shared<TableLayoutItem>(s_description);
    return s_item;
}

LayoutSettingsPresenter& FallbackLayout()
{
    // Declared before the layout that holds its address: statics are destroyed in reverse order,
    // so the columns outlive the layout.
    static const std::vector<ColumnDescription> s_columns;
    static LayoutSettingsPresenter s_layout(0, LayoutDescription{&s_columns, QString(), false},
                                            LayoutCallbacks());
    return s_layout;
}
} // namespace

TablePresenter::TablePresenter(QObject* parent, bool isReadonly, bool filteringEnabled)
    : ExtendedListModel(parent, isReadonly, filteringEnabled)
{
}

// Each layout saves itself as it goes, in ascending id order.
TablePresenter::~TablePresenter()
{
    // A map's own destructor promises no order of destruction, hence the loop.
    while (!m_layout_by_id.empty())
        m_layout_by_id.erase(m_layout_by_id.begin());
}

LayoutSettingsPresenter& TablePresenter::AddLayout(unsigned id, const LayoutDescription& description,
                                                   const LayoutCallbacks& callbacks)
{
    // emplace leaves an existing entry alone, so the old layout must go first. Pointers to it are
    // dead from here on.
    m_layout_by_id.erase(id);
    // Constructed inside its map node, without a copy or a move. Adding or erasing other ids does
    // not move it, so the returned reference holds until this id is replaced.
    return m_layout_by_id
        .emplace(std::piecewise_construct, std::forward_as_tuple(id),
                 std::forward_as_tuple(static_cast<int>(id), description, callbacks))
        .first->second;
}

void TablePresenter::SetLayoutId(unsigned id)
{
    if (id == m_layout_id)
        return;
    m_layout_id = id;
    emit layoutSettingsChanged();
}

LayoutSettingsPresenter* TablePresenter::GetLayoutSettings(unsigned id)
{
    LayoutSettingsPresenter& fallback = FallbackLayout();
    const auto layout_it = m_layout_by_id.find(id);
    if (!ZOV_CHECK(layout_it != m_layout_by_id.end()))
        return &fallback;
    return &layout_it->second;
}

TableLayoutItem* TablePresenter::settingsColumnItem() const
{
    return SettingsColumn().get();
}

void TablePresenter::SetFilterText(const QString& text)
{
    if (text == m_filter_text)
        return;
    // Stored before the refresh, because a concrete table can read the text only through
    // filterText.
    m_filter_text = text;
    emit filterTextChanged();
    Refresh();
}

void TablePresenter::SetHoveredIndex(int row)
{
    if (row == m_hovered_index)
        return;
    m_hovered_index = row;
    OnHoveredIndexChanged(row);
    emit hoveredIndexChanged(m_hovered_index);
}

// Takes a row. If the rows show originals 2, 5 and 7, select(1) stores 5 and hovers row 1; once
// the rows are 5 and 7, selectedIndex gives 0. Selecting the same record again leaves the hover
// alone.
void TablePresenter::select(int index)
{
    const int orig = GetOrigIndex(index);
    // A row past the list selects nothing, and hovers nothing either.
    if (orig < 0)
        index = -1;
    if (orig == m_selected_index)
        return;
    m_selected_index = orig;
    if (index != m_hovered_index)
    {
        m_hovered_index = index;
        OnHoveredIndexChanged(index);
        emit hoveredIndexChanged(index);
    }
    OnSelectedIndexChanged(m_selected_index);
    emit selectedIndexChanged();
}

int TablePresenter::selectedIndex() const
{
    if (!filteringEnabled())
        return m_selected_index;
    const std::vector<int64_t>& rows = OrigToCurrentIndices();
    // The stored position may be -1 or lie past a list that has since shrunk.
    if (m_selected_index < 0 || static_cast<size_t>(m_selected_index) >= rows.size())
        return -1;
    return static_cast<int>(rows[static_cast<size_t>(m_selected_index)]);
}

void TablePresenter::resetLayout()
{
    for (auto& entry : m_layout_by_id)
        entry.second.resetLayout();
}

void TablePresenter::OnSelectedIndexChanged(int) {}

void TablePresenter::OnHoveredIndexChanged(int) {}
} // namespace ZOV
