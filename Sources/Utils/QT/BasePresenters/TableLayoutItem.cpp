/*
 * Provides the two stock orderings of column values, the constructor of a column description and
 * the list item built from such a description. The item copies its facts out of the description
 * and keeps no tie to it afterwards. The four values that can change go through setters that
 * compare, store and then emit, so a handler reads the new value, and a binding that writes the
 * same value back ends there.
 */
#include "Utils/QT/BasePresenters/TableLayoutItem.h"

#include <utility>

const ValueLess& LessAsString()
{
    // Built on the first call and kept until the program exits, so callers may hold on to the
    // reference.
    static const ValueLess s_less = [](const QVariant& left, const QVariant& right)
    {
        // Texts are compared where they are held: a sort makes this call n log n times.
        if (left.userType() == QMetaType::QString && right.userType() == QMetaType::QString)
            return *static_cast<const QString*>(left.constData()) <
                   *static_cast<const QString*>(right.constData());
        // Values that are not both texts compare by their converted text, so the number 10 sorts
        // before 9.
        return left.toString() < right.toString();
    };
    return s_less;
}

const ValueLess& LessAsReal()
{
    // A NaN on either side compares false by itself.
    static const ValueLess s_less = [](const QVariant& left, const QVariant& right)
    {
        return left.toReal() < right.toReal();
    };
    return s_less;
}

// Six bools stand side by side in the arguments, so a call that swaps two of them still compiles.
ColumnDescription::ColumnDescription(QString title, QString role, uint32_t width, uint32_t type,
                                     bool resizable, bool movable, bool default_sorting_order, bool visible,
                                     bool available, bool controllable, ValueLess first_less,
                                     ValueLess second_less, QVariant metadata)
    : title(std::move(title)), role(std::move(role)), width(width), type(type), resizable(resizable),
      movable(movable), visible(visible), available(available), controllable(controllable),
      default_sorting_order(default_sorting_order), first_less(std::move(first_less)),
      second_less(std::move(second_less)), metadata(std::move(metadata))
{
}

namespace ZOV
{
TableLayoutItem::TableLayoutItem(const ColumnDescription& description)
    : m_type(description.type), m_role(description.role), m_title(description.title),
      m_movable(description.movable), m_resizable(description.resizable),
      m_controllable(description.controllable), m_metadata(description.metadata), m_width(description.width),
      m_visible(description.visible), m_available(description.available)
{
}

TableLayoutItem::~TableLayoutItem() = default;

void TableLayoutItem::SetWidth(uint width)
{
    if (width == m_width)
        return;
    m_width = width;
    emit widthChanged();
}

void TableLayoutItem::SetHeight(double height)
{
    // A NaN never equals anything, so it always counts as a change.
    if (height == m_height)
        return;
    m_height = height;
    emit heightChanged();
}

void TableLayoutItem::SetVisible(bool visible)
{
    if (visible == m_visible)
        return;
    m_visible = visible;
    emit visibleChanged();
}

// Private, and the QML property has no WRITE: from outside the class only the friend
// LayoutSettingsPresenter gets here.
void TableLayoutItem::SetAvailable(bool available)
{
    if (available == m_available)
        return;
    m_available = available;
    emit availableChanged();
}
} // namespace ZOV
