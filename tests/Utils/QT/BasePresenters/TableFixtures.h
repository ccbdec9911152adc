#pragma once

// A concrete table for the table and layout tests: records with a name and a size, filtered by the filter
// text and ordered by the current layout's sorting column through that column's first ordering.

#include "Utils/QT/BasePresenters/TablePresenter.h"

#include <QVariantList>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace ZovTest
{
class RecordItem : public ZOV::TableRecord
{
    Q_OBJECT
    Q_PROPERTY(QString name READ name CONSTANT)
    Q_PROPERTY(int size READ size CONSTANT)

public:
    RecordItem(QString name, int size) : m_name(std::move(name)), m_size(size) {}
    QString name() const { return m_name; }
    int size() const { return m_size; }

private:
    const QString m_name;
    const int m_size;
};

// Columns name (sorted as text, ascending by default), size (as number, descending by default) and note
// (not sortable). One list for the whole test run: layouts keep pointers into it.
const std::vector<ColumnDescription>& RecordColumns();

// What the owner stores per layout id, and the order of the callback calls ("load_layout 1", ...).
struct LayoutStore
{
    LayoutCallbacks Callbacks();
    std::map<int, QVariantList> columns;
    std::map<int, QVariantList> sorting;
    std::vector<std::string> calls;
};

class RecordTable : public ZOV::TablePresenter
{
    Q_OBJECT

public:
    // Layouts 1 and 2 over the same columns; layout 1 is current.
    explicit RecordTable(LayoutStore& store, bool filtering = true);

    bool IsItemInList(const std::shared_ptr<ZOV::BaseListItem>& sp_item) override;
    bool IsLeftItemLessRight(const std::shared_ptr<ZOV::BaseListItem>& left,
                             const std::shared_ptr<ZOV::BaseListItem>& right) override;
    void Add(const QString& name, int size);
    void UseLayout(unsigned id) { SetLayoutId(id); }
    std::vector<QString> RowNames() const;

    std::vector<std::string> m_hooks;

protected:
    void OnSelectedIndexChanged(int origIndex) override;
    void OnHoveredIndexChanged(int row) override;
};
} // namespace ZovTest
