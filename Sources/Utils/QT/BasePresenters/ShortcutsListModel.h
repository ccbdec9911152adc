#pragma once

// A filtered list of keyboard shortcuts for an editor in QML. At most one item is in editing; the model
// keeps the items' isEditing flags in step with the one it names and tells the owner's editor when an
// editing begins and ends. Items are named by their original index.

#include "Utils/QT/BasePresenters/ExtendedListModel.h"

#include <QString>

// The owner's side of an editing.
class IShortcutsEditor
{
public:
    virtual ~IShortcutsEditor() = default;
    virtual void BeginEditing(int index) = 0;
    // accept: false for a cancel, true for a completion.
    virtual void EndEditing(int index, bool accept) = 0;
};

namespace ZOV
{
class ShortcutsListModel;

class ShortcutsListItem : public BaseListItem
{
    Q_OBJECT
    Q_PROPERTY(QString actionName READ actionName CONSTANT)
    Q_PROPERTY(QString groupName READ groupName CONSTANT)
    Q_PROPERTY(QString keysName READ keysName NOTIFY keysNameChanged)
    Q_PROPERTY(bool isEditing READ isEditing WRITE setIsEditing NOTIFY isEditingChanged)
    Q_PROPERTY(bool isModified READ isModified NOTIFY isModifiedChanged)

public:
    ShortcutsListItem(QString actionName, QString groupName, QString keysName);

    QString actionName() const { return m_action_name; }
    QString groupName() const { return m_group_name; }
    QString keysName() const { return m_keys_name; }
    bool isEditing() const { return m_is_editing; }
    bool isModified() const { return m_is_modified; }

    // An item that its model refuses (one that is not shown) does not enter editing.
    void setIsEditing(bool editing);
    // Tells the model about this item's isEditing; false when the model refuses it.
    bool UpdateEditingItemInList();
    void SetKeysName(const QString& keysName);
    void SetIsModified(bool modified);

signals:
    void keysNameChanged(QString uri);
    void isEditingChanged(bool isEditing);
    void isModifiedChanged(bool isModified);

private:
    const QString m_action_name;
    const QString m_group_name;
    QString m_keys_name;
    bool m_is_editing = false;
    bool m_is_modified = false;
};

class ShortcutsListModel : public ExtendedListModel
{
    Q_OBJECT
    Q_PROPERTY(QString filter READ filter WRITE setFilter NOTIFY filterChanged)

public:
    // The editor is not owned and must outlive the model; null: nobody hears of editings.
    explicit ShortcutsListModel(IShortcutsEditor* editor, QObject* parent = nullptr,
                                bool filteringEnabled = true);
    ~ShortcutsListModel() override;

    // Matches the filter, ignoring case, in the action's name, its group or its keys.
    bool IsItemInList(const std::shared_ptr<BaseListItem>& sp_item) override;

    void SetItemIsEditing(int index, bool editing);
    // Makes the item of the original index the one in editing (-1: none).
    void SetEditingIndex(int index);
    int EditingIndex() const { return m_editing_index; }

    QString filter() const { return m_filter; }
    void setFilter(const QString& filter);

    Q_INVOKABLE void cancelEditing();
    Q_INVOKABLE void completeEditing();

signals:
    void filterChanged(QString filter);

private:
    friend class ShortcutsListItem;

    // The original index of an item of this model, shown or not; -1 for another model's item.
    int OrigIndexOf(ShortcutsListItem& item);
    void Begin(int index);
    void End(int index, bool accept);

    IShortcutsEditor* const m_p_editor;
    QString m_filter;
    int m_editing_index = -1;
};
} // namespace ZOV
