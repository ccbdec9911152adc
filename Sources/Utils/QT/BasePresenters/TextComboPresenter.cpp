/*
 * Keeps a list of named values together with one selection, held as an index and a name. Items are
 * only appended, or all removed at once, so the positions in the value map stay right. After
 * either change the index is looked up again from the current name. Selecting by value resolves to
 * an index first, while selecting by name stores the name as given; both end in EmitSelection.
 */
#include "Utils/QT/BasePresenters/TextComboPresenter.h"

#include "Utils/Logging/Log.h"

namespace ZOV
{
namespace
{
const QString kNoEntryName = QStringLiteral("...");
} // namespace

TextComboItem::TextComboItem(int origIndex, uint value, QString name, bool available)
    : m_orig_index(origIndex), m_value(value), m_name(std::move(name)), m_available(available)
{
}

TextComboPresenter::TextComboPresenter(QObject* parent, bool filteringEnabled)
    : ExtendedListModel(parent, true, filteringEnabled)
{
    // QML calls getItemByIndex, whose result type it only knows once registered.
    qRegisterMetaType<TextComboItem*>();
    InitRoles(TextComboItem::staticMetaObject);
}

TextComboPresenter::~TextComboPresenter() = default;

void TextComboPresenter::AddItem(uint value, const std::string& name, bool available)
{
    // The count before the insertion is the position the new item will have.
    const int n = origCount();
    // A repeated value points to its latest item: 7 added at positions 0 and 3 is found at 3. A
    // repeated name, by contrast, is found at its first item.
    m_value_map[value] = n;
    auto item = std::make_shared<TextComboItem>(n, value, QString::fromStdString(name), available);
    InsertItems({item}, static_cast<size_t>(n));
    UpdateCurrentIndexFromName();
}

void TextComboPresenter::Clear()
{
    const int n = origCount();
    if (n > 0)
        RemoveItems(0, static_cast<size_t>(n));
    m_value_map.clear();
    // Nothing matches in an empty list, so a selected item gives way to index -1 and the name
    // "...".
    UpdateCurrentIndexFromName();
}

bool TextComboPresenter::IsItemInList(const std::shared_ptr<BaseListItem>& sp_item)
{
    const auto* text_combo_item = qobject_cast<const TextComboItem*>(sp_item.get());
    if (!ZOV_CHECK(text_combo_item))
        return false;
    // An item with an empty name passes any filter. Otherwise the filter may match anywhere in the
    // name, in either case: "ar" keeps both "Bar" and "ARC".
    if (m_filter.isEmpty() || text_combo_item->name().isEmpty())
        return true;
    return text_combo_item->name().indexOf(m_filter, 0, Qt::CaseInsensitive) != -1;
}

int TextComboPresenter::FindName(const QString& name) const
{
    const int n = origCount();
    for (int index = 0; index < n; ++index)
    {
        const TextComboItem* item = getItemByIndex(index);
        if (item != nullptr && item->name() == name)
            return index;
    }
    return kNoName;
}

void TextComboPresenter::UpdateCurrentIndexFromName()
{
    setCurrentIndex(FindName(m_current_name));
}

void TextComboPresenter::setFilter(const QString& filter)
{
    if (filter == m_filter)
        return;
    // Stored before the refresh because IsItemInList reads it. The signal comes last, when the
    // rows already match the new filter.
    m_filter = filter;
    Refresh();
    emit filterChanged(m_filter);
}

void TextComboPresenter::setCurrentIndex(int index)
{
    if (index == m_current_index)
        return;
    m_current_index = index;
    // A real item wins; index -3 shows the held custom value as digits, for example "42"; any
    // other index shows "...".
    if (const TextComboItem* item = getItemByIndex(index))
    {
        m_current_name = item->name();
        m_current_available = item->available();
    }
    else if (index == kCustomValue && !m_current_value.IsEmpty())
    {
        if (!ZOV_CHECK(m_current_value.CompareType<uint32_t>()))
            return;
        m_current_name = QString::number(m_current_value.Get<uint32_t>());
        m_current_available = true;
    }
    else
    {
        m_current_name = kNoEntryName;
        m_current_available = true;
    }
    EmitSelection();
}

void TextComboPresenter::setCurrentName(const QString& name)
{
    if (name == m_current_name)
        return;
    // The name is kept even when no item carries it; the index is then -3.
    m_current_name = name;
    m_current_index = static_cast<int>(getIndexByName(name));
    EmitSelection();
}

void TextComboPresenter::setCurrentValue(int value)
{
    setCurrentIndex(static_cast<int>(getIndexByValue(static_cast<uint>(value))));
}

// All fields are set before the first signal, so a handler of the name already reads the new
// index. isValid and currentAvailable have no signal of their own and rely on currentIndexChanged.
void TextComboPresenter::EmitSelection()
{
    emit currentNameChanged(m_current_name);
    emit currentIndexChanged(m_current_index);
    emit currentValueChanged(getValueByIndex(m_current_index));
}

// The result is unsigned, so -3 leaves as 4294967293 and turns back into -3 when cast to int, as
// the setters do.
uint TextComboPresenter::getIndexByValue(uint value) const
{
    const auto found = m_value_map.find(value);
    return static_cast<uint>(found == m_value_map.end() ? kCustomValue : found->second);
}

uint TextComboPresenter::getIndexByName(const QString& name) const
{
    const int index = FindName(name);
    return static_cast<uint>(index == kNoName ? kCustomValue : index);
}

int TextComboPresenter::getValueByIndex(int index) const
{
    const TextComboItem* item = getItemByIndex(index);
    return item != nullptr ? static_cast<int>(item->value()) : -1;
}

QString TextComboPresenter::getNameByIndex(int index) const
{
    const TextComboItem* item = getItemByIndex(index);
    return item != nullptr ? item->name() : kNoEntryName;
}

// While filtering, the index refers to the original list, so the filter does not shift it.
// setCurrentIndex asks here first, so the special negative indices have to give null.
TextComboItem* TextComboPresenter::getItemByIndex(int index) const
{
    BaseListItem* item = filteringEnabled() ? getOrigItem(index) : getItem(index);
    return qobject_cast<TextComboItem*>(item);
}
} // namespace ZOV
