#pragma once

// One column of a table layout: the owner's description of it and the list item that stands for it in
// QML. Only width, height and visibility are the view's to write; availability is the layout's.

#include "Utils/QT/BasePresenters/BaseListModel.h"

#include <QString>
#include <QVariant>

#include <cstdint>
#include <functional>

// An ordering of a column's values.
using ValueLess = std::function<bool(const QVariant&, const QVariant&)>;

// The default orderings, one process-wide object each: by QString code units, and by real number (a value
// that does not convert reads as 0).
const ValueLess& LessAsString();
const ValueLess& LessAsReal();

struct ColumnDescription
{
    // The arguments come in the order the owners of tables write them, which is not the field order.
    ColumnDescription(QString title, QString role, uint32_t width, uint32_t type, bool resizable,
                      bool movable, bool default_sorting_order, bool visible, bool available,
                      bool controllable, ValueLess first_less, ValueLess second_less, QVariant metadata);

    bool IsSortable() const { return first_less || second_less; }

    QString title;
    QString role;
    uint32_t width;
    uint32_t type;
    bool resizable;
    bool movable;
    bool visible;
    bool available;
    bool controllable;
    bool default_sorting_order;
    ValueLess first_less;
    ValueLess second_less;
    QVariant metadata;
};

namespace ZOV
{
class LayoutSettingsPresenter;

class TableLayoutItem : public BaseListItem
{
    Q_OBJECT
    Q_PROPERTY(uint width READ width WRITE SetWidth NOTIFY widthChanged)
    Q_PROPERTY(double height READ height WRITE SetHeight NOTIFY heightChanged)
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString role READ role CONSTANT)
    Q_PROPERTY(bool resizable READ resizable CONSTANT)
    Q_PROPERTY(bool movable READ movable CONSTANT)
    Q_PROPERTY(bool visible READ visible WRITE SetVisible NOTIFY visibleChanged)
    Q_PROPERTY(bool available READ available NOTIFY availableChanged)
    Q_PROPERTY(bool controllable READ controllable CONSTANT)
    Q_PROPERTY(uint type READ type CONSTANT)
    Q_PROPERTY(QVariant metadata READ metadata CONSTANT)

public:
    explicit TableLayoutItem(const ColumnDescription& description);
    ~TableLayoutItem() override;

    uint width() const { return m_width; }
    double height() const { return m_height; }
    QString title() const { return m_title; }
    QString role() const { return m_role; }
    bool resizable() const { return m_resizable; }
    bool movable() const { return m_movable; }
    bool visible() const { return m_visible; }
    bool available() const { return m_available; }
    bool controllable() const { return m_controllable; }
    uint type() const { return m_type; }
    QVariant metadata() const { return m_metadata; }

    void SetWidth(uint width);
    void SetHeight(double height);
    void SetVisible(bool visible);

signals:
    void widthChanged();
    void heightChanged();
    void visibleChanged();
    void availableChanged();

private:
    friend class LayoutSettingsPresenter;
    void SetAvailable(bool available);

    const uint32_t m_type;
    const QString m_role;
    const QString m_title;
    const bool m_movable;
    const bool m_resizable;
    const bool m_controllable;
    const QVariant m_metadata;
    uint32_t m_width;
    double m_height = 0;
    bool m_visible;
    bool m_available;
};
} // namespace ZOV
