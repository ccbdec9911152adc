#pragma once

// A tree row with a name, values with their type names and an optional action, and the model class that
// lists such rows.

#include "Utils/QT/BasePresenters/TreeListModel.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

#include <functional>

// What a row does when QML invokes its action.
struct ActionType
{
    std::function<void()> action;
};

class TreeViewItem : public ZOV::TreeListItem
{
    Q_OBJECT
    Q_PROPERTY(QString name READ name CONSTANT)
    Q_PROPERTY(QVariantList values READ values NOTIFY valueChanged)
    Q_PROPERTY(QStringList typeNames READ typeNames NOTIFY valueChanged)
    Q_PROPERTY(bool hasAction READ hasAction NOTIFY valueChanged)

public:
    // action holds an ActionType, or nothing.
    TreeViewItem(ITreeData::Node node, QString name, QVariantList values, QStringList typeNames,
                 CVariant action = CVariant());

    QString name() const { return m_name; }
    QVariantList values() const { return m_values; }
    QStringList typeNames() const { return m_type_names; }
    bool hasAction() const { return m_action.CompareType<ActionType>(); }

    Q_INVOKABLE void action();

signals:
    void valueChanged(QVariant value);

private:
    const QString m_name;
    QVariantList m_values;
    QStringList m_type_names;
    CVariant m_action;
};

class TreeViewPresenter : public ZOV::TreeListModel
{
    Q_OBJECT

public:
    using ZOV::TreeListModel::TreeListModel;
};
