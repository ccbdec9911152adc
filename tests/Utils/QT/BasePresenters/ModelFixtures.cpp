/*
 * Builds test items, reads back a model's row names and turns model signals into short strings
 * that tests can compare. The log holds the begin signal of an insert, remove or move as pending
 * text until its end signal arrives, and then records the pair as one entry. Other signals are
 * recorded at once, and taking the entries empties the log for the next step.
 */
#include "ModelFixtures.h"

#include <sstream>

namespace ZovTest
{
ItemPtr MakeItem(const QString& name, int rank, bool shown)
{
    return std::make_shared<TestItem>(name, rank, shown);
}

ZOV::BaseListModel::Items MakeItems(const std::vector<QString>& names)
{
    ZOV::BaseListModel::Items items;
    for (const QString& name : names)
        items.push_back(MakeItem(name));
    return items;
}

std::vector<QString> RowNames(const ZOV::BaseListModel& model)
{
    std::vector<QString> names;
    for (int row = 0; row < model.count(); ++row)
        names.push_back(static_cast<const TestItem*>(model.getItem(row))->name());
    return names;
}

namespace
{
std::string Range(const char* what, int first, int last)
{
    return std::string(what) + " " + std::to_string(first) + " " + std::to_string(last);
}
} // namespace

// The handlers capture this without a context object, so they stay connected as long as the model
// exists; the log must outlive the last signal the model emits.
SignalLog::SignalLog(QAbstractItemModel& model)
{
    QObject::connect(&model, &QAbstractItemModel::rowsAboutToBeInserted,
                     [this](const QModelIndex&, int first, int last)
                     { Begin(Range("insert", first, last)); });
    QObject::connect(&model, &QAbstractItemModel::rowsInserted,
                     [this](const QModelIndex&, int first, int last) { End(Range("insert", first, last)); });
    QObject::connect(&model, &QAbstractItemModel::rowsAboutToBeRemoved,
                     [this](const QModelIndex&, int first, int last)
                     { Begin(Range("remove", first, last)); });
    QObject::connect(&model, &QAbstractItemModel::rowsRemoved,
                     [this](const QModelIndex&, int first, int last) { End(Range("remove", first, last)); });
    // Qt gives the destination as a row counted before the move, so moving row 0 behind row 2 is
    // logged as "move 0 0 3".
    QObject::connect(&model, &QAbstractItemModel::rowsAboutToBeMoved,
                     [this](const QModelIndex&, int first, int last, const QModelIndex&, int to)
                     { Begin(Range("move", first, last) + " " + std::to_string(to)); });
    QObject::connect(&model, &QAbstractItemModel::rowsMoved,
                     [this](const QModelIndex&, int first, int last, const QModelIndex&, int to)
                     { End(Range("move", first, last) + " " + std::to_string(to)); });
    QObject::connect(&model, &QAbstractItemModel::modelReset, [this] { m_entries.push_back("reset"); });
    QObject::connect(&model, &QAbstractItemModel::layoutChanged, [this] { m_entries.push_back("layout"); });
    QObject::connect(&model, &QAbstractItemModel::dataChanged,
                     [this](const QModelIndex& from, const QModelIndex& to, const QVector<int>& roles)
                     {
                         // The role list is kept in the entry because an empty one, logged as
                         // "[]", means in Qt that all roles may have changed.
                         std::ostringstream text;
                         text << Range("data", from.row(), to.row()) << " [";
                         for (int i = 0; i < roles.size(); ++i)
                             text << (i ? "," : "") << roles[i];
                         text << "]";
                         m_entries.push_back(text.str());
                     });
    if (auto* list = qobject_cast<ZOV::BaseListModel*>(&model))
    {
        QObject::connect(list, &ZOV::BaseListModel::countChanged,
                         [this](int count) { m_entries.push_back("count " + std::to_string(count)); });
    }
    if (auto* extended = qobject_cast<ZOV::ExtendedListModel*>(&model))
    {
        QObject::connect(extended, &ZOV::ExtendedListModel::origCountChanged,
                         [this](int count) { m_entries.push_back("origCount " + std::to_string(count)); });
    }
}

std::vector<std::string> SignalLog::Take()
{
    // A begin signal that never got its end would otherwise vanish unnoticed.
    if (!m_pending.empty())
        m_entries.push_back("unfinished " + m_pending);
    m_pending.clear();
    std::vector<std::string> entries;
    entries.swap(m_entries);
    return entries;
}

void SignalLog::Begin(const std::string& entry)
{
    // The newer operation replaces the pending one, so both faults show: insert 0 0 with remove 1
    // 1 begun inside it gives "nested remove 1 1", "remove 1 1" and finally "mismatched insert 0
    // 0".
    if (!m_pending.empty())
        m_entries.push_back("nested " + entry);
    m_pending = entry;
}

void SignalLog::End(const std::string& entry)
{
    // An end without a begin is a mismatch too, since the pending text is then empty.
    m_entries.push_back(entry == m_pending ? entry : "mismatched " + entry);
    m_pending.clear();
}
} // namespace ZovTest
