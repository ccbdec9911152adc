/*
 * Builds a small record table and an in-memory layout store for the table and layout tests. The
 * constructor registers two layouts over one shared column list; a change of sorting in a layout
 * sorts the rows again, and the comparison reads role and direction from the current layout. The
 * store answers load callbacks from its maps and logs each call.
 */
#include "TableFixtures.h"

namespace ZovTest
{
const std::vector<ColumnDescription>& RecordColumns()
{
    static const std::vector<ColumnDescription> s_columns{
        ColumnDescription("Name", "name", 100, 1, true, true, true, true, true, true, LessAsString(), {}, {}),
        ColumnDescription("Size", "size", 50, 2, true, false, false, true, true, false, LessAsReal(), {}, 7),
        ColumnDescription("Note", "note", 80, 3, false, true, true, false, false, true, {}, {}, {}),
    };
    return s_columns;
}

// The callbacks keep this as a plain pointer, so the store must outlive the table, whose layouts
// still save when they are destroyed.
LayoutCallbacks LayoutStore::Callbacks()
{
    LayoutCallbacks callbacks;
    callbacks.save_layout = [this](int id, QVariantList list)
    {
        calls.push_back("save_layout " + std::to_string(id));
        columns[id] = list;
    };
    callbacks.load_layout = [this](int id)
    {
        calls.push_back("load_layout " + std::to_string(id));
        return columns.count(id) ? columns[id] : QVariantList();
    };
    callbacks.save_sorting = [this](int id, QVariantList list)
    {
        calls.push_back("save_sorting " + std::to_string(id));
        sorting[id] = list;
    };
    callbacks.load_sorting = [this](int id)
    {
        calls.push_back("load_sorting " + std::to_string(id));
        return sorting.count(id) ? sorting[id] : QVariantList();
    };
    return callbacks;
}

RecordTable::RecordTable(LayoutStore& store, bool filtering) : ZOV::TablePresenter(nullptr, true, filtering)
{
    InitRoles(RecordItem::staticMetaObject);
    for (unsigned id : {1u, 2u})
    {
        ZOV::LayoutSettingsPresenter& layout =
            AddLayout(id, LayoutDescription{&RecordColumns(), "name", true}, store.Callbacks());
        connect(&layout, &ZOV::LayoutSettingsPresenter::sortingSettingsChanged, this,
                [this] { SortItems(); });
    }
    // Comes after the loop, since an id without a layout would select the empty fallback.
    SetLayoutId(1);
}

bool RecordTable::IsItemInList(const std::shared_ptr<ZOV::BaseListItem>& sp_item)
{
    // An empty filter text is contained in every name, so it shows all records.
    return static_cast<const RecordItem&>(*sp_item).name().contains(filterText(), Qt::CaseInsensitive);
}

bool RecordTable::IsLeftItemLessRight(const std::shared_ptr<ZOV::BaseListItem>& left,
                                      const std::shared_ptr<ZOV::BaseListItem>& right)
{
    ZOV::LayoutSettingsPresenter* layout = layoutSettings();
    const ColumnDescription* column = layout->DefaultColumn(layout->sortingRole());
    // Covers a role with no column and a column without an ordering, such as note.
    if (column == nullptr || !column->first_less)
        return ZOV::TablePresenter::IsLeftItemLessRight(left, right);
    const QByteArray role = layout->sortingRole().toUtf8();
    const QVariant a = left->property(role.constData());
    const QVariant b = right->property(role.constData());
    // Descending order swaps the arguments instead of negating the result: alpha and bravo, both
    // 30, then still compare false both ways, as a sort needs for equal items.
    return layout->sortingOrder() ? column->first_less(a, b) : column->first_less(b, a);
}

void RecordTable::Add(const QString& name, int size)
{
    InsertItems({std::make_shared<RecordItem>(name, size)}, static_cast<size_t>(origCount()));
}

std::vector<QString> RecordTable::RowNames() const
{
    std::vector<QString> names;
    for (int row = 0; row < count(); ++row)
        names.push_back(static_cast<const RecordItem*>(getItem(row))->name());
    return names;
}

void RecordTable::OnSelectedIndexChanged(int origIndex)
{
    // Selection reports the original index, hover the shown row: for delta, added first and sorted
    // fourth, 0 against 3.
    m_hooks.push_back("OnSelectedIndexChanged " + std::to_string(origIndex));
}

void RecordTable::OnHoveredIndexChanged(int row)
{
    m_hooks.push_back("OnHoveredIndexChanged " + std::to_string(row));
}
} // namespace ZovTest
