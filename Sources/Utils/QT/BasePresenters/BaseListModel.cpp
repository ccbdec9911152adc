/*
 * Keeps shared items in a vector and shows them to Qt views as rows. A property change travels
 * from the item's notify signal through ItemPropertyHandler and BaseListItem::OnPropertyChanged to
 * OnItemPropertyChanged, which turns the name into a role and emits dataChanged. Each item carries
 * its row number, which the model refreshes and getItemIndex checks before use. Inserts, removals
 * and moves change the vector between Qt's begin and end calls and renumber before the end call,
 * so a view that calls back finds matching rows. InitRoles has to run first, or no property name
 * maps to a role.
 */
#include "Utils/QT/BasePresenters/BaseListModel.h"

#include "Utils/Logging/Log.h"

#include <QMetaMethod>
#include <QMetaProperty>
#include <QQmlEngine>

#include <algorithm>
#include <mutex>
#include <unordered_map>

namespace ZOV
{
namespace
{
// Equal to Qt::UserRole, the first role number Qt leaves to applications, so property roles stay
// clear of built-in ones such as Qt::DisplayRole.
constexpr int kFirstPropertyRole = 256;
} // namespace

BaseListItem::BaseListItem(std::nullptr_t) : QObject(nullptr)
{
    // An item without a parent that getItem returns to QML would otherwise pass to the JavaScript
    // garbage collector, which could delete it under its shared owners.
    QQmlEngine::setObjectOwnership(this, QQmlEngine::CppOwnership);
}

BaseListItem::~BaseListItem()
{
    // The handlers refer back to this item, so they are disconnected and destroyed while its
    // members still exist.
    m_handlers.clear();
}

void BaseListItem::OnAddedToList(BaseListModel* model, size_t /*position*/)
{
    // SetItems and UpdateItems may attach an item that is here already, and a removed item may
    // return. A second handler for the same model would report each change twice.
    if (model == m_p_model.data())
        return;
    m_p_model = model;
    // Items of a read-only model get no handler, so their notify signals are not relayed.
    if (model == nullptr || model->isReadonly())
        return;
    const QMetaObject* pMetaObject = metaObject();
    if (!ZOV_CHECK(pMetaObject))
        return;
    m_handlers.push_back(std::make_unique<ItemPropertyHandler>(*this));
}

void BaseListItem::OnPropertyChanged(const std::string& propertyName)
{
    if (m_p_model == nullptr)
        return;
    // The row may be -1 for an item that has left the model; OnItemPropertyChanged drops such a
    // change.
    m_p_model->OnItemPropertyChanged(*this, getItemIndex(), propertyName);
}

// Treats m_row_index as a hint and confirms it against the model. An item removed from row 2 keeps
// the number 2, but row 2 now holds another item or none, so the answer is -1.
int BaseListItem::getItemIndex()
{
    if (m_p_model == nullptr || m_row_index < 0 || m_row_index >= m_p_model->count())
        return -1;
    // Compared through the raw row: every relayed change asks, and a shared copy of the row costs two
    // atomics.
    return m_p_model->getItem(m_row_index) == this ? m_row_index : -1;
}

// Connects each distinct notify signal of the item to one slot. It must be built after the item is
// fully constructed, because metaObject() names the derived class only then.
ItemPropertyHandler::ItemPropertyHandler(BaseListItem& item)
    : QObject(nullptr), m_item(item), m_p_signal_properties(&PropertiesBySignal(*item.metaObject()))
{
    const QMetaObject* pMetaObject = metaObject();
    if (!ZOV_CHECK(pMetaObject))
        return;
    static const int s_slotIndex = pMetaObject->indexOfSlot("onPropertyChanged()");
    const QMetaMethod propertyChangedSlot = pMetaObject->method(s_slotIndex);
    const QMetaObject* pItemMeta = item.metaObject();
    std::vector<int> watchedSignals;
    for (int i = 0; i < pItemMeta->propertyCount(); ++i)
    {
        const QMetaProperty property = pItemMeta->property(i);
        if (!property.hasNotifySignal())
            continue;
        const int signal = property.notifySignalIndex();
        // Three properties with signals 5, 5 and 7 make two connections; a second one for signal 5
        // would run the slot twice for each emission.
        if (std::find(watchedSignals.begin(), watchedSignals.end(), signal) != watchedSignals.end())
            continue;
        watchedSignals.push_back(signal);
        Watch(property, propertyChangedSlot);
    }
}

// The names are those the failed check reports: the watched property and the item.
void ItemPropertyHandler::Watch(const QMetaProperty& m_property, const QMetaMethod& propertyChangedSlot)
{
    BaseListItem& item = m_item;
    ZOV_CHECK(connect(&item, m_property.notifySignal(), this, propertyChangedSlot));
}

// Groups property names by notify signal. The returned reference outlives the lock because a
// finished table is neither changed nor erased, and the handlers keep a pointer to it.
const ItemPropertyHandler::SignalProperties&
ItemPropertyHandler::PropertiesBySignal(const QMetaObject& itemMeta)
{
    static std::mutex s_mutex;
    static std::unordered_map<const QMetaObject*, std::unique_ptr<SignalProperties>> s_tables;
    const std::lock_guard<std::mutex> lock(s_mutex);
    // The first request for a class creates an empty pointer here, which is the sign that the
    // table still has to be built.
    std::unique_ptr<SignalProperties>& table = s_tables[&itemMeta];
    if (table)
        return *table;
    table = std::make_unique<SignalProperties>();
    for (int i = 0; i < itemMeta.propertyCount(); ++i)
    {
        const QMetaProperty property = itemMeta.property(i);
        if (!property.hasNotifySignal() || property.name() == nullptr || property.name()[0] == '\0')
            continue;
        const int signal = property.notifySignalIndex();
        // Properties a, b and c with signals 5, 5 and 7 give the entries 5: a, b and 7: c.
        auto entry =
            std::find_if(table->begin(), table->end(), [signal](const auto& e) { return e.first == signal; });
        if (entry == table->end())
            entry = table->insert(table->end(), {signal, {}});
        entry->second.emplace_back(property.name());
    }
    return *table;
}

void ItemPropertyHandler::onPropertyChanged()
{
    // Valid only while a signal is calling this slot. It is the same method index that
    // notifySignalIndex gave for the table, so the two can be compared.
    const int signal = senderSignalIndex();
    for (const auto& entry : *m_p_signal_properties)
    {
        if (entry.first != signal)
            continue;
        for (const std::string& name : entry.second)
            m_item.OnPropertyChanged(name);
        return;
    }
}

// Computes first + count - 1 without wrapping: first 3 and count 2 give 4, while first 3 and count
// SIZE_MAX give SIZE_MAX, which no row index reaches. Callers rule out count 0.
size_t BaseListModel::LastIndex(size_t first, size_t count)
{
    return count - 1 > SIZE_MAX - first ? SIZE_MAX : first + count - 1;
}

BaseListModel::BaseListModel(QObject* parent, bool isReadonly)
    : QAbstractListModel(parent), m_isReadonly(isReadonly)
{
    // QML calls getItem, whose result type it only knows once registered.
    qRegisterMetaType<BaseListItem*>();
}

BaseListModel::~BaseListModel() = default;

// Fills both directions of the role mapping: names for the views and numbers for
// OnItemPropertyChanged. Property 0, QObject's objectName, gets role 256 and property 1 gets 257.
// No reset is signalled, so call it before a view reads the role names.
void BaseListModel::InitRoles(const QMetaObject& itemMetaObject)
{
    m_rolesMap.clear();
    m_roleNames = QAbstractListModel::roleNames();
    for (int i = 0; i < itemMetaObject.propertyCount(); ++i)
    {
        const char* name = itemMetaObject.property(i).name();
        if (name == nullptr || name[0] == '\0')
            continue;
        m_rolesMap[name] = kFirstPropertyRole + i;
        m_roleNames[kFirstPropertyRole + i] = QByteArray(name);
    }
}

int BaseListModel::rowCount(const QModelIndex& parent) const
{
    // Rows of a list have no children; counting them under a row would make every row a parent.
    return parent.isValid() ? 0 : count();
}

QVariant BaseListModel::data(const QModelIndex& index, int role) const
{
    if (!ZOV_CHECK(index.isValid()))
        return {};
    if (!ZOV_CHECK(index.row() >= 0 && index.row() < (int)m_items.size()))
        return {};
    const BaseListItem* pListItem = m_items[static_cast<size_t>(index.row())].get();
    if (!ZOV_CHECK(pListItem))
        return {};
    const QMetaObject* pMetaItem = pListItem->metaObject();
    if (!ZOV_CHECK(pMetaItem))
        return {};
    // Role 257 reads property 1. A built-in role such as Qt::DisplayRole, 0, gives -256 and is
    // refused with an invalid QVariant.
    const int roleIndex = role - kFirstPropertyRole;
    if (!ZOV_CHECK(roleIndex >= 0 && roleIndex < pMetaItem->propertyCount()))
        return {};
    return pMetaItem->property(roleIndex).read(pListItem);
}

// Writes through the property and emits nothing itself. The view hears of the new value when the
// property's notify signal reaches the item's handler.
bool BaseListModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!ZOV_CHECK(!m_isReadonly))
        return false;
    if (!ZOV_CHECK(index.isValid()))
        return false;
    if (!ZOV_CHECK(index.row() >= 0 && index.row() < (int)m_items.size()))
        return false;
    BaseListItem* pListItem = m_items[static_cast<size_t>(index.row())].get();
    if (!ZOV_CHECK(pListItem))
        return false;
    const QMetaObject* pMetaItem = pListItem->metaObject();
    if (!ZOV_CHECK(pMetaItem))
        return false;
    const int roleIndex = role - kFirstPropertyRole;
    if (!ZOV_CHECK(roleIndex >= 0 && roleIndex < pMetaItem->propertyCount()))
        return false;
    const QMetaProperty property = pMetaItem->property(roleIndex);
    return ZOV_CHECK(property.write(pListItem, value));
}

QHash<int, QByteArray> BaseListModel::roleNames() const
{
    return m_roleNames;
}

// Must follow each change of row order, since getItemIndex answers -1 for an item with an outdated
// number. Null rows are skipped.
void BaseListModel::Renumber(size_t first)
{
    for (size_t row = first; row < m_items.size(); ++row)
    {
        if (m_items[row])
            m_items[row]->m_row_index = static_cast<int32_t>(row);
    }
}

void BaseListModel::Attach(size_t first, size_t end)
{
    for (size_t row = first; row < end; ++row)
    {
        // The position passed is a constant 0; an item learns its real row from m_row_index, so
        // the rows are numbered before this call.
        if (m_items[row])
            m_items[row]->OnAddedToList(this, 0);
    }
}

// Inserts before atIndex, where atIndex equal to the row count appends. Three items at row 2 are
// announced as rows 2 to 4. An empty list succeeds without a signal.
bool BaseListModel::InsertItems(const Items& items, size_t atIndex)
{
    if (items.empty())
        return true;
    if (!ZOV_CHECK(atIndex <= m_items.size()))
        return false;
    beginInsertRows(QModelIndex(), static_cast<int>(atIndex), static_cast<int>(atIndex + items.size() - 1));
    m_items.insert(m_items.begin() + static_cast<std::ptrdiff_t>(atIndex), items.begin(), items.end());
    Renumber(atIndex);
    Attach(atIndex, atIndex + items.size());
    endInsertRows();
    emit countChanged(count());
    return true;
}

// Replaces rows in place, so the count stays and only dataChanged is sent; the empty role list
// means all roles changed. Unlike InsertItems, an empty list returns false. A replaced item keeps
// its model pointer, but getItemIndex no longer finds it.
bool BaseListModel::UpdateItems(const Items& items, size_t atIndex)
{
    if (items.empty() || !HoldsRows(atIndex, items.size()))
        return false;
    for (size_t i = 0; i < items.size(); ++i)
    {
        m_items[atIndex + i] = items[i];
        if (items[i])
            items[i]->m_row_index = static_cast<int32_t>(atIndex + i);
    }
    Attach(atIndex, atIndex + items.size());
    EmitDataChanged(static_cast<int>(atIndex), static_cast<int>(atIndex + items.size() - 1), {});
    return true;
}

bool BaseListModel::RemoveItems(size_t fromIndex, size_t count)
{
    // An empty removal names no rows: reporting it would announce an inverted range.
    if (count == 0)
        return true;
    const size_t toIndex = LastIndex(fromIndex, count);
    if (!ZOV_CHECK(toIndex < m_items.size()))
        return false;
    // Qt takes an inclusive last row while erase takes an exclusive end: removing 3 rows from row
    // 2 announces 2 to 4 and erases up to 5.
    beginRemoveRows(QModelIndex(), static_cast<int>(fromIndex), static_cast<int>(toIndex));
    m_items.erase(m_items.begin() + static_cast<std::ptrdiff_t>(fromIndex),
                  m_items.begin() + static_cast<std::ptrdiff_t>(toIndex + 1));
    Renumber(fromIndex);
    endRemoveRows();
    emit countChanged(this->count());
    return true;
}

bool BaseListModel::HoldsRows(size_t atIndex, size_t count) const
{
    // With 5 rows, atIndex 3 accepts a count of 2 but not 3. The first test keeps the subtraction
    // from going below zero.
    return atIndex <= m_items.size() && count <= m_items.size() - atIndex;
}

bool BaseListModel::MoveItems(size_t fromIndex, size_t toIndex, size_t count)
{
    return MoveItems(fromIndex, toIndex, count, {});
}

// toIndex counts rows as they stand before the move and names the row the group is placed in front
// of, as beginMoveRows expects.
bool BaseListModel::MoveItems(size_t fromIndex, size_t toIndex, size_t count,
                              const std::function<void()>& moved)
{
    if (!ZOV_CHECK(count > 0))
        return false;
    if (fromIndex == toIndex)
        return true;
    if (!ZOV_CHECK(fromIndex < m_items.size()))
        return false;
    const size_t groupEndIndex = LastIndex(fromIndex, count);
    if (!ZOV_CHECK(groupEndIndex < m_items.size()))
        return false;
    if (!ZOV_CHECK(toIndex <= m_items.size()))
        return false;
    // A target inside the group or right behind it moves nothing, and Qt does not allow it in
    // beginMoveRows. For rows 1 and 2, targets 2 and 3 are refused.
    if (!ZOV_CHECK(toIndex < fromIndex || toIndex > groupEndIndex + 1))
        return false;
    beginMoveRows(QModelIndex(), static_cast<int>(fromIndex), static_cast<int>(groupEndIndex), QModelIndex(),
                  static_cast<int>(toIndex));
    const auto begin = m_items.begin();
    const auto from = begin + static_cast<std::ptrdiff_t>(fromIndex);
    const auto groupEnd = begin + static_cast<std::ptrdiff_t>(groupEndIndex + 1);
    const auto to = begin + static_cast<std::ptrdiff_t>(toIndex);
    // With A B C D E and the group B C, target 0 gives B C A D E and target 4 gives A D B C E.
    // Rotating keeps the order within the group and among the rows it passes.
    if (toIndex < fromIndex)
        std::rotate(to, from, groupEnd);
    else
        std::rotate(from, groupEnd, to);
    Renumber(std::min(fromIndex, toIndex));
    if (moved)
        moved();
    endMoveRows();
    return true;
}

void BaseListModel::Clear()
{
    if (!m_items.empty())
        RemoveItems(0, m_items.size());
}

// Swaps in a new list without a model reset, so the rows common to both lists stay in place for
// the views. Going from 5 to 3 items removes rows 3 and 4 and reports rows 0 to 2 as changed;
// going from 3 to 5 inserts rows 3 and 4 instead.
void BaseListModel::SetItems(Items&& items)
{
    const size_t oldCount = m_items.size();
    const size_t newCount = items.size();
    if (newCount < oldCount)
        beginRemoveRows(QModelIndex(), static_cast<int>(newCount), static_cast<int>(oldCount - 1));
    else if (newCount > oldCount)
        beginInsertRows(QModelIndex(), static_cast<int>(oldCount), static_cast<int>(newCount - 1));
    m_items = std::move(items);
    Renumber();
    Attach(0, m_items.size());
    if (newCount < oldCount)
        endRemoveRows();
    else if (newCount > oldCount)
        endInsertRows();
    const size_t common = std::min(oldCount, newCount);
    // Sent after the end call, when the row count the views know is the new one.
    if (common > 0)
        EmitDataChanged(0, static_cast<int>(common - 1), {});
    if (oldCount != newCount)
        emit countChanged(count());
}

void BaseListModel::OnItemPropertyChanged(const BaseListItem& item, int row, const std::string& property)
{
    // Removed, filtered-out and not yet placed items change their properties without a signal.
    if (row < 0)
        return;
    const size_t itemIndex = static_cast<size_t>(row);
    if (!ZOV_CHECK(itemIndex < m_items.size()))
        return;
    if (!m_items[itemIndex])
        return;
    // Guards against a caller passing a row that holds a different item, which would refresh the
    // wrong row.
    if (!ZOV_CHECK(std::addressof(item) == std::addressof(*m_items[itemIndex])))
        return;
    const auto found = m_rolesMap.find(property);
    if (!ZOV_CHECK(found != m_rolesMap.end()))
        return;
    EmitDataChanged(row, row, {found->second});
}

void BaseListModel::EmitDataChanged(int first, int last, const QVector<int>& roles)
{
    emit dataChanged(index(first, 0), index(last, 0), roles);
}

// Shares ownership, so the item stays alive after its row is removed; getItem returns a bare
// pointer without that hold.
std::shared_ptr<BaseListItem> BaseListModel::operator[](size_t atIndex) const
{
    if (!ZOV_CHECK(atIndex < m_items.size()))
        return {};
    return m_items[atIndex];
}

// Exchanges two rows and their numbers but emits no signal, so telling the views is left to the
// caller.
bool BaseListModel::SwapItems(size_t fromIndex, size_t toIndex)
{
    if (!ZOV_CHECK(fromIndex < m_items.size()))
        return false;
    if (!ZOV_CHECK(toIndex < m_items.size()))
        return false;
    if (fromIndex == toIndex)
        return true;
    std::swap(m_items[fromIndex], m_items[toIndex]);
    if (m_items[fromIndex])
        m_items[fromIndex]->m_row_index = static_cast<int32_t>(fromIndex);
    if (m_items[toIndex])
        m_items[toIndex]->m_row_index = static_cast<int32_t>(toIndex);
    return true;
}

// Returns null for an index outside the rows without a failed check. getItemIndex relies on it for
// each relayed change.
BaseListItem* BaseListModel::getItem(int index) const
{
    if (index < 0 || index >= count())
        return nullptr;
    return m_items[static_cast<size_t>(index)].get();
}
} // namespace ZOV
