#pragma once

// Items, a filtering model and a signal log shared by the list-model tests.

#include "Utils/QT/BasePresenters/ExtendedListModel.h"

#include <QAbstractItemModel>
#include <QString>

#include <memory>
#include <string>
#include <vector>

namespace ZovTest
{
class TestItem : public ZOV::BaseListItem
{
    Q_OBJECT
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
    Q_PROPERTY(int rank READ rank WRITE setRank NOTIFY rankChanged)
    Q_PROPERTY(bool shown READ shown WRITE setShown NOTIFY shownChanged)
    Q_PROPERTY(QString fixed READ fixed CONSTANT)
    // Two properties behind one notify signal.
    Q_PROPERTY(int low READ low NOTIFY boundsChanged)
    Q_PROPERTY(int high READ high NOTIFY boundsChanged)

public:
    explicit TestItem(QString name, int rank = 0, bool shown = true)
        : m_name(std::move(name)), m_rank(rank), m_shown(shown)
    {
    }

    QString name() const { return m_name; }
    int rank() const { return m_rank; }
    bool shown() const { return m_shown; }
    QString fixed() const { return QStringLiteral("fixed"); }
    int low() const { return m_rank - 1; }
    int high() const { return m_rank + 1; }

    void setName(const QString& name)
    {
        if (name == m_name)
            return;
        m_name = name;
        emit nameChanged();
    }
    void setRank(int rank)
    {
        if (rank == m_rank)
            return;
        m_rank = rank;
        emit rankChanged();
    }
    void setShown(bool shown)
    {
        if (shown == m_shown)
            return;
        m_shown = shown;
        emit shownChanged();
    }
    void MoveBounds() { emit boundsChanged(); }

signals:
    void nameChanged();
    void rankChanged();
    void shownChanged();
    void boundsChanged();

private:
    QString m_name;
    int m_rank;
    bool m_shown;
};

using ItemPtr = std::shared_ptr<TestItem>;
ItemPtr MakeItem(const QString& name, int rank = 0, bool shown = true);
ZOV::BaseListModel::Items MakeItems(const std::vector<QString>& names);

// Shows the items whose "shown" flag is set; orders by original position, or by rank when asked.
class FilterModel : public ZOV::ExtendedListModel
{
    Q_OBJECT

public:
    explicit FilterModel(bool filtering = true, bool byRank = false, bool isReadonly = false)
        : ZOV::ExtendedListModel(nullptr, isReadonly, filtering), m_byRank(byRank)
    {
        InitRoles(TestItem::staticMetaObject);
    }

    bool IsItemInList(const std::shared_ptr<ZOV::BaseListItem>& sp_item) override
    {
        ++m_filterCalls;
        return static_cast<const TestItem&>(*sp_item).shown();
    }
    bool IsLeftItemLessRight(const std::shared_ptr<ZOV::BaseListItem>& left,
                             const std::shared_ptr<ZOV::BaseListItem>& right) override
    {
        if (!m_byRank)
            return ZOV::ExtendedListModel::IsLeftItemLessRight(left, right);
        return static_cast<const TestItem&>(*left).rank() < static_cast<const TestItem&>(*right).rank();
    }

    int m_filterCalls = 0;

private:
    bool m_byRank;
};

// The names of the model's rows, in row order.
std::vector<QString> RowNames(const ZOV::BaseListModel& model);

// Every signal a view sees, in order: "insert 0 1" (the begin/end pair as one entry, checked to match),
// "remove 2 2", "move 0 0 3", "data 0 2 []" / "data 1 1 [258]", "count 3", "origCount 4", "reset".
class SignalLog
{
public:
    explicit SignalLog(QAbstractItemModel& model);
    std::vector<std::string> Take();

private:
    void Begin(const std::string& entry);
    void End(const std::string& entry);

    std::vector<std::string> m_entries;
    std::string m_pending;
};
} // namespace ZovTest
