#pragma once

// The columns of one table layout, in display order, with the same items sorted by title, the sorting
// state and the tallest displayed row. The owner stores the layout: it is read through the callbacks when
// the presenter is constructed and handed to them when it is destroyed.

#include "Utils/QT/BasePresenters/TableLayoutItem.h"

#include <QStringList>
#include <QVariantList>

#include <functional>
#include <map>
#include <set>
#include <vector>

struct LayoutDescription
{
    // Not owned and not copied: the owner keeps the list alive and unchanged while the presenter lives.
    const std::vector<ColumnDescription>* columns = nullptr;
    QString defaultSortingRole;
    bool defaultSortingOrder = false;
};

// The column list holds three entries per column in display order (role, width, visible); the sorting
// list the sorting role and the sorting order. Any member may be empty.
struct LayoutCallbacks
{
    std::function<void(int layoutId, QVariantList columns)> save_layout;
    std::function<QVariantList(int layoutId)> load_layout;
    std::function<void(int layoutId, QVariantList sorting)> save_sorting;
    std::function<QVariantList(int layoutId)> load_sorting;
};

namespace ZOV
{
class LayoutSettingsPresenter : public BaseListModel
{
    Q_OBJECT
    Q_PROPERTY(ZOV::BaseListModel* sortedByTitle READ sortedByTitle CONSTANT)
    Q_PROPERTY(double maxRowHeight READ maxRowHeight NOTIFY maxRowHeightChanged)
    Q_PROPERTY(QString sortingRole READ sortingRole WRITE SetSortingRole NOTIFY sortingRoleChanged)
    Q_PROPERTY(bool sortingOrder READ sortingOrder WRITE SetSortingOrder NOTIFY sortingOrderChanged)
    Q_PROPERTY(bool hasDisplayedColumns READ hasDisplayedColumns NOTIFY hasDisplayedColumnsChanged)

public:
    LayoutSettingsPresenter(int layoutId, const LayoutDescription& description,
                            const LayoutCallbacks& callbacks);
    ~LayoutSettingsPresenter() override;

    BaseListModel* sortedByTitle() { return &m_sorted_by_title; }
    double maxRowHeight() const { return m_max_row_height; }
    QString sortingRole() const { return m_sorting_role; }
    bool sortingOrder() const { return m_sorting_order; }
    bool hasDisplayedColumns() const { return m_has_displayed_columns; }

    void SetLayout(const std::vector<ColumnDescription>& columns, const QString& sortingRole,
                   bool sortingOrder);
    void SetColumnsAvailability(const std::set<QString>& availableRoles);
    // QML's writes of sortingRole and sortingOrder notify.
    void SetSortingRole(const QString& sorting_role, bool notify = true);
    void SetSortingOrder(bool order, bool notify = true);
    void SetMaxRowHeight(double height);
    void OnColumnDisplayedChanged();

    // The column of a role as the owner describes it, or null.
    const ColumnDescription* DefaultColumn(const QString& role) const;

    Q_INVOKABLE void reorderLayout(QStringList roles_order);
    Q_INVOKABLE void resetLayout();
    Q_INVOKABLE void toggleSorting(QString sorting_role);

signals:
    void requestLayoutOrder();
    void layoutChanged();
    void maxRowHeightChanged();
    void sortingRoleChanged(QString sorting_role);
    void sortingOrderChanged(bool sorting_order);
    void hasDisplayedColumnsChanged();
    void sortingSettingsChanged(QString sorting_role, bool sorting_order);

private:
    void LoadLayout();
    void SaveLayout();
    void SetDefaultLayout();
    TableLayoutItem* ItemAt(size_t row) const;

    const int m_layout_id;
    const std::vector<ColumnDescription>* const m_p_default_columns;
    const QString m_default_sorting_role;
    const bool m_default_sorting_order;
    const LayoutCallbacks m_callbacks;
    std::set<QString> m_available_roles;
    std::set<QString> m_displayed_roles;
    std::map<QString, const ColumnDescription*> m_role_to_default_item;
    BaseListModel m_sorted_by_title;
    double m_max_row_height = 0;
    QString m_sorting_role;
    bool m_sorting_order = true;
    bool m_has_displayed_columns = true;
};
} // namespace ZOV
