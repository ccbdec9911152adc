#pragma once

// Base of a table view: a filtered and sorted list of records with a filter text, a hovered row, a
// selected record that stays selected through re-filtering and re-sorting, and column layouts by id of
// which one is current. The concrete table supplies the filter and the order, the layouts and the records.

#include "Utils/QT/BasePresenters/ExtendedListModel.h"
#include "Utils/QT/BasePresenters/LayoutSettingsPresenter.h"

#include <QString>

#include <map>

namespace ZOV
{
// A record whose "settings" role feeds the built-in settings column.
class TableRecord : public BaseListItem
{
    Q_OBJECT
    Q_PROPERTY(QString settings READ settings CONSTANT)

public:
    QString settings() const { return m_settings; }

protected:
    QString m_settings;
};

class TablePresenter : public ExtendedListModel
{
    Q_OBJECT
    Q_PROPERTY(QString filterText READ filterText WRITE SetFilterText NOTIFY filterTextChanged)
    Q_PROPERTY(int hoveredIndex READ hoveredIndex WRITE SetHoveredIndex NOTIFY hoveredIndexChanged)
    Q_PROPERTY(int selectedIndex READ selectedIndex NOTIFY selectedIndexChanged)
    Q_PROPERTY(ZOV::LayoutSettingsPresenter* layoutSettings READ layoutSettings NOTIFY layoutSettingsChanged)
    Q_PROPERTY(ZOV::TableLayoutItem* settingsColumnItem READ settingsColumnItem CONSTANT)

public:
    TablePresenter(QObject* parent, bool isReadonly, bool filteringEnabled);
    ~TablePresenter() override;

    // The layout of the id, or the empty process-wide fallback layout when there is none.
    LayoutSettingsPresenter* GetLayoutSettings(unsigned id);
    void SetFilterText(const QString& text);
    void SetHoveredIndex(int row);

    QString filterText() const { return m_filter_text; }
    int hoveredIndex() const { return m_hovered_index; }
    int selectedIndex() const;
    LayoutSettingsPresenter* layoutSettings() { return GetLayoutSettings(m_layout_id); }
    TableLayoutItem* settingsColumnItem() const;

    Q_INVOKABLE void select(int index);
    Q_INVOKABLE void resetLayout();

signals:
    void layoutSettingsChanged();
    void filterTextChanged();
    void hoveredIndexChanged(int hoveredIndex);
    void selectedIndexChanged();
    void tableContentUpdated();

protected:
    virtual void OnSelectedIndexChanged(int origIndex);
    virtual void OnHoveredIndexChanged(int row);

    // Builds the layout of the id in place; the description's column list must outlive the table.
    LayoutSettingsPresenter& AddLayout(unsigned id, const LayoutDescription& description,
                                       const LayoutCallbacks& callbacks);
    // Makes the layout of the id the current one.
    void SetLayoutId(unsigned id);
    unsigned LayoutId() const { return m_layout_id; }

private:
    QString m_filter_text;
    int m_hovered_index = -1;
    int m_selected_index = -1;
    std::map<unsigned, LayoutSettingsPresenter> m_layout_by_id;
    unsigned m_layout_id = 0;
};
} // namespace ZOV
