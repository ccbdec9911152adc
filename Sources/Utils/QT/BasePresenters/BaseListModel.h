#pragma once

// A QML list model whose roles are the Qt properties of its item class: role 256 + property index, named
// after the property. Items relay changes of their notifying properties to the model, which reports them
// as dataChanged of one row and one role.

#include <QAbstractListModel>
#include <QByteArray>
#include <QHash>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QVector>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace ZOV
{
class BaseListModel;
class ExtendedListModel;
class ItemPropertyHandler;

// One row of a BaseListModel. Items are always held through std::shared_ptr and never take a QObject
// parent: a parent would delete an item that its shared owners still hold.
class BaseListItem : public QObject, public std::enable_shared_from_this<BaseListItem>
{
    Q_OBJECT
    Q_PROPERTY(ZOV::BaseListItem* modelData READ modelData CONSTANT)

public:
    explicit BaseListItem(std::nullptr_t parent = nullptr);
    ~BaseListItem() override;

    virtual void OnAddedToList(BaseListModel* model, size_t position);
    virtual void OnPropertyChanged(const std::string& propertyName);

    Q_INVOKABLE int getItemIndex();

    BaseListItem* modelData() { return this; }
    BaseListModel* Model() const { return m_p_model.data(); }
    uint64_t OriginalIndex() const { return m_orig_index; }

private:
    friend class BaseListModel;
    friend class ExtendedListModel;

    // Guarded: an item may outlive the model it was last added to (QML may still hold it), and its changes
    // must not reach a destroyed model.
    QPointer<BaseListModel> m_p_model;
    std::vector<std::unique_ptr<ItemPropertyHandler>> m_handlers;
    int32_t m_row_index = -1;
    uint64_t m_orig_index = 0;
};

// Relays the notify signals of one item to the item's model, for one attachment of the item. One handler
// watches every notifying property of the item: properties that share a notify signal share one connection,
// and each of them is relayed, in property order, when the signal fires.
class ItemPropertyHandler : public QObject
{
    Q_OBJECT

public:
    explicit ItemPropertyHandler(BaseListItem& item);

protected slots:
    void onPropertyChanged();

private:
    // Notify signal index -> the names of the properties it announces, in property order.
    using SignalProperties = std::vector<std::pair<int, std::vector<std::string>>>;
    // One table per item class, built on first use and kept: the relay runs on every change.
    static const SignalProperties& PropertiesBySignal(const QMetaObject& itemMeta);
    void Watch(const QMetaProperty& m_property, const QMetaMethod& propertyChangedSlot);

    BaseListItem& m_item;
    const SignalProperties* m_p_signal_properties = nullptr;
};

class BaseListModel : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)
    Q_PROPERTY(bool isReadonly READ isReadonly CONSTANT)

public:
    using Items = std::vector<std::shared_ptr<BaseListItem>>;

    explicit BaseListModel(QObject* parent = nullptr, bool isReadonly = false);
    ~BaseListModel() override;

    void InitRoles(const QMetaObject& itemMetaObject);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    QHash<int, QByteArray> roleNames() const override;

    virtual bool InsertItems(const Items& items, size_t atIndex);
    virtual bool UpdateItems(const Items& items, size_t atIndex);
    virtual bool RemoveItems(size_t fromIndex, size_t count);
    virtual bool MoveItems(size_t fromIndex, size_t toIndex, size_t count);
    virtual void Clear();
    virtual void SetItems(Items&& items);
    virtual void OnItemPropertyChanged(const BaseListItem& item, int row, const std::string& property);
    virtual void EmitDataChanged(int first, int last, const QVector<int>& roles);

    std::shared_ptr<BaseListItem> operator[](size_t atIndex) const;
    bool SwapItems(size_t fromIndex, size_t toIndex);
    int count() const { return static_cast<int>(m_items.size()); }
    bool isReadonly() const { return m_isReadonly; }

    Q_INVOKABLE ZOV::BaseListItem* getItem(int index) const;
    Q_INVOKABLE bool isEmpty() const { return m_items.empty(); }

signals:
    void countChanged(int count);

protected:
    // The last index of a range of count > 0 rows from first; the largest size_t when that overflows, so that
    // a huge count fails the range check instead of wrapping around to a small index.
    static size_t LastIndex(size_t first, size_t count);
    const Items& Rows() const { return m_items; }
    // True when count rows from atIndex on are all rows of the model; compared without adding, so that a row
    // near SIZE_MAX cannot wrap around into the rows.
    bool HoldsRows(size_t atIndex, size_t count) const;
    // MoveItems that runs moved once the rows stand in their new places, before the move is announced as
    // done.
    bool MoveItems(size_t fromIndex, size_t toIndex, size_t count, const std::function<void()>& moved);
    // The items from row first on learn their rows; rows before first are unchanged by every caller.
    void Renumber(size_t first = 0);
    // OnAddedToList for the rows first..end - 1.
    void Attach(size_t first, size_t end);

private:
    const bool m_isReadonly;
    std::map<std::string, int> m_rolesMap;
    QHash<int, QByteArray> m_roleNames;
    Items m_items;
};
} // namespace ZOV
