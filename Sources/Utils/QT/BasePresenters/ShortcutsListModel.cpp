/*
 * Filters shortcut items and moves the editing state between them. An editing can start from
 * either side, an item's setIsEditing or the model's SetEditingIndex, and each calls the other to
 * keep the flag and m_editing_index in agreement. The early returns on an unchanged flag or index
 * end that mutual recursion, so both store the new value before calling across. Begin and End pass
 * the result to the owner's editor.
 */
#include "Utils/QT/BasePresenters/ShortcutsListModel.h"

#include "Utils/Logging/Log.h"

#include <utility>

namespace ZOV
{
ShortcutsListItem::ShortcutsListItem(QString actionName, QString groupName, QString keysName)
    : m_action_name(std::move(actionName)), m_group_name(std::move(groupName)),
      m_keys_name(std::move(keysName))
{
}

void ShortcutsListItem::setIsEditing(bool editing)
{
    if (editing == m_is_editing)
        return;
    m_is_editing = editing;
    // Only a refused entry is undone. A refused leave keeps the flag false and is still announced.
    if (!ZOV_CHECK(UpdateEditingItemInList()) && editing)
    {
        // Refused: the model names another item (or none), and so does the flag.
        m_is_editing = false;
        return;
    }
    emit isEditingChanged(m_is_editing);
}

bool ShortcutsListItem::UpdateEditingItemInList()
{
    ShortcutsListModel* p_list_model = qobject_cast<ShortcutsListModel*>(Model());
    if (!ZOV_CHECK(p_list_model))
        return false;
    if (m_is_editing)
    {
        // Only a shown item enters editing.
        const int index = p_list_model->GetOrigIndex(getItemIndex());
        if (!ZOV_CHECK(index >= 0))
            return false;
        p_list_model->SetEditingIndex(index);
        return true;
    }
    // Leaving goes by the original position, so that an item hidden while in editing can still end it.
    const int index = p_list_model->OrigIndexOf(*this);
    if (!ZOV_CHECK(index >= 0))
        return false;
    const int editing_index = p_list_model->m_editing_index;
    if (index == editing_index && editing_index != -1)
    {
        // The flag is already false when an item leaves by itself, so this call returns at once.
        p_list_model->SetItemIsEditing(editing_index, false);
        p_list_model->End(editing_index, false);
        p_list_model->m_editing_index = -1;
    }
    return true;
}

void ShortcutsListItem::SetKeysName(const QString& keysName)
{
    if (keysName == m_keys_name)
        return;
    m_keys_name = keysName;
    emit keysNameChanged(m_keys_name);
}

void ShortcutsListItem::SetIsModified(bool modified)
{
    if (modified == m_is_modified)
        return;
    m_is_modified = modified;
    emit isModifiedChanged(m_is_modified);
}

ShortcutsListModel::ShortcutsListModel(IShortcutsEditor* editor, QObject* parent, bool filteringEnabled)
    : ExtendedListModel(parent, false, filteringEnabled), m_p_editor(editor)
{
    InitRoles(ShortcutsListItem::staticMetaObject);
}

ShortcutsListModel::~ShortcutsListModel() = default;

bool ShortcutsListModel::IsItemInList(const std::shared_ptr<BaseListItem>& sp_item)
{
    // An item of another type is left out even when the filter is empty.
    const auto* item = qobject_cast<const ShortcutsListItem*>(sp_item.get());
    if (!ZOV_CHECK(item))
        return false;
    if (m_filter.isEmpty())
        return true;
    return item->actionName().contains(m_filter, Qt::CaseInsensitive) ||
           item->groupName().contains(m_filter, Qt::CaseInsensitive) ||
           item->keysName().contains(m_filter, Qt::CaseInsensitive);
}

int ShortcutsListModel::OrigIndexOf(ShortcutsListItem& item)
{
    if (!filteringEnabled())
        return item.getItemIndex();
    const Items& items = OrigItems();
    // The stored index alone proves nothing, as the item may belong to another model; the pointer
    // found there must match.
    const uint64_t orig = item.OriginalIndex();
    return orig < items.size() && items[orig].get() == &item ? static_cast<int>(orig) : -1;
}

void ShortcutsListModel::SetItemIsEditing(int index, bool editing)
{
    const Items& shortcut_items = filteringEnabled() ? OrigItems() : Rows();
    // A negative index becomes a huge value here, so the one bounds check rejects it too.
    const size_t item_index = static_cast<size_t>(index);
    if (!ZOV_CHECK(item_index < shortcut_items.size()))
        return;
    // Held: the editor may change the list while the item changes.
    const std::shared_ptr<BaseListItem> sp_item = shortcut_items[item_index];
    if (!ZOV_CHECK(sp_item))
        return;
    static_cast<ShortcutsListItem&>(*sp_item).setIsEditing(editing);
}

void ShortcutsListModel::SetEditingIndex(int index)
{
    if (index == m_editing_index)
        return;
    if (m_editing_index >= 0)
    {
        // Copied because clearing the item's flag resets m_editing_index to -1 through
        // UpdateEditingItemInList.
        const int old_index = m_editing_index;
        SetItemIsEditing(old_index, false);
        End(old_index, false);
    }
    m_editing_index = index;
    if (index < 0)
        return;
    // From -1 to 3, the item calls back with SetEditingIndex(3), which returns at once because the
    // index is already stored. If the item started the editing, its flag is already set and this
    // call does nothing.
    SetItemIsEditing(index, true);
    const auto* item = qobject_cast<const ShortcutsListItem*>(getOrigItem(index));
    if (item == nullptr || !item->isEditing())
    {
        // The item was refused (it is not shown): nothing is in editing.
        m_editing_index = -1;
        return;
    }
    Begin(m_editing_index);
}

void ShortcutsListModel::setFilter(const QString& filter)
{
    if (filter == m_filter)
        return;
    m_filter = filter;
    // IsItemInList reads m_filter, so the new text must be stored before the refresh.
    Refresh();
    emit filterChanged(m_filter);
}

// Only reports to the editor; this method itself changes neither m_editing_index nor the item's
// flag.
void ShortcutsListModel::cancelEditing()
{
    End(m_editing_index, false);
}

void ShortcutsListModel::completeEditing()
{
    End(m_editing_index, true);
}

void ShortcutsListModel::Begin(int index)
{
    if (m_p_editor != nullptr)
        m_p_editor->BeginEditing(index);
}

void ShortcutsListModel::End(int index, bool accept)
{
    if (m_p_editor != nullptr)
        m_p_editor->EndEditing(index, accept);
}
} // namespace ZOV
