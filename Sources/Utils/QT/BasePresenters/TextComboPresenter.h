#pragma once

// The model behind a QML combo box: texts with a numeric value each, the current selection and a filter.
// An index names an item by its original position while the model filters and by its row otherwise.
// Special indices: -10 nothing selected yet, -3 a value outside the list (the custom value), -1 no entry
// carries the current name.

#include "Utils/QT/BasePresenters/ExtendedListModel.h"
#include "Utils/Utils/Variant.h"

#include <QString>

#include <cstdint>
#include <string>
#include <unordered_map>

namespace ZOV
{
class TextComboItem : public BaseListItem
{
    Q_OBJECT
    Q_PROPERTY(uint value READ value CONSTANT)
    Q_PROPERTY(QString name READ name CONSTANT)
    Q_PROPERTY(bool available READ available CONSTANT)
    Q_PROPERTY(int origIndex READ origIndex CONSTANT)

public:
    TextComboItem(int origIndex, uint value, QString name, bool available);

    uint value() const { return m_value; }
    QString name() const { return m_name; }
    bool available() const { return m_available; }
    int origIndex() const { return m_orig_index; }

private:
    const int32_t m_orig_index;
    const uint32_t m_value;
    const QString m_name;
    const bool m_available;
};

class TextComboPresenter : public ExtendedListModel
{
    Q_OBJECT
    Q_PROPERTY(QString filter READ filter WRITE setFilter NOTIFY filterChanged)
    Q_PROPERTY(QString currentName READ currentName WRITE setCurrentName NOTIFY currentNameChanged)
    Q_PROPERTY(int currentIndex READ currentIndex WRITE setCurrentIndex NOTIFY currentIndexChanged)
    Q_PROPERTY(int originalIndex READ originalIndex NOTIFY originalIndexChanged)
    Q_PROPERTY(int currentValue READ currentValue WRITE setCurrentValue NOTIFY currentValueChanged)
    Q_PROPERTY(bool isValid READ isValid NOTIFY currentIndexChanged)
    Q_PROPERTY(bool currentAvailable READ currentAvailable NOTIFY currentIndexChanged)

public:
    static constexpr int kNotSelected = -10;
    static constexpr int kCustomValue = -3;
    static constexpr int kNoName = -1;

    explicit TextComboPresenter(QObject* parent = nullptr, bool filteringEnabled = false);
    ~TextComboPresenter() override;

    void AddItem(uint value, const std::string& name, bool available);
    void Clear() override;
    bool IsItemInList(const std::shared_ptr<BaseListItem>& sp_item) override;
    void UpdateCurrentIndexFromName();

    QString filter() const { return m_filter; }
    QString currentName() const { return m_current_name; }
    int currentIndex() const { return m_current_index; }
    int originalIndex() const { return m_original_index; }
    int currentValue() const { return getValueByIndex(m_current_index); }
    bool isValid() const { return m_current_index != kCustomValue; }
    bool currentAvailable() const { return m_current_available; }

    void setFilter(const QString& filter);
    void setCurrentName(const QString& name);
    void setCurrentIndex(int index);
    void setCurrentValue(int value);

    Q_INVOKABLE uint getIndexByValue(uint value) const;
    Q_INVOKABLE uint getIndexByName(const QString& name) const;
    Q_INVOKABLE int getValueByIndex(int index) const;
    Q_INVOKABLE QString getNameByIndex(int index) const;
    // Not a const pointer: QML cannot call a method that returns one.
    Q_INVOKABLE ZOV::TextComboItem* getItemByIndex(int index) const;

signals:
    void filterChanged(QString filter);
    void currentNameChanged(QString name);
    void currentIndexChanged(int index);
    void originalIndexChanged(int index);
    void currentValueChanged(int value);
    void valuesCountChanged(uint count);

private:
    // The position of the first item named name (original list while filtering, rows otherwise), or -1.
    int FindName(const QString& name) const;
    void EmitSelection();

    int32_t m_current_index = kNotSelected;
    const int32_t m_original_index = kNotSelected;
    bool m_current_available = true;
    QString m_current_name;

protected:
    // The custom value shown at index -3; nothing in the toolkit assigns it.
    CVariant m_current_value;

private:
    std::unordered_map<uint32_t, int32_t> m_value_map;
    QString m_filter;
};
} // namespace ZOV
