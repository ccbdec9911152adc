/*
 * Follows the selection of the combo presenter through direct calls, property writes and QML.
 * Signals are logged as name, index and value, and Take hands out what has come since the last
 * call, so a test can also prove that a step stayed silent. The negative indices are distinct
 * states: -10 before the first entry, -1 for no selection and -3 for a name or value outside the
 * list. Selection and lookups use original positions, also while a filter hides entries.
 */
#include "LogRecorder.h"
#include "ModelFixtures.h"

#include "Utils/QT/BasePresenters/TextComboPresenter.h"

#include <QAbstractItemModelTester>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlExpression>
#include <QSignalSpy>
#include <gtest/gtest.h>

using ZovTest::RowNames;
using Strings = std::vector<std::string>;

namespace
{
// Gives tests the custom value that the toolkit itself never assigns.
class Combo : public ZOV::TextComboPresenter
{
public:
    explicit Combo(bool filtering = false) : ZOV::TextComboPresenter(nullptr, filtering) {}
    // Writes through this reference reach the member directly and emit nothing; the value is read
    // when index -3 is next set.
    CVariant& CustomValue() { return m_current_value; }
};

// The selection signals in order: "name ...", "index -1", "value -1", "filter ab".
class SelectionLog
{
public:
    explicit SelectionLog(ZOV::TextComboPresenter& combo)
    {
        QObject::connect(&combo, &ZOV::TextComboPresenter::currentNameChanged,
                         [this](const QString& name) { m_entries.push_back("name " + name.toStdString()); });
        QObject::connect(&combo, &ZOV::TextComboPresenter::currentIndexChanged,
                         [this](int index) { m_entries.push_back("index " + std::to_string(index)); });
        QObject::connect(&combo, &ZOV::TextComboPresenter::currentValueChanged,
                         [this](int value) { m_entries.push_back("value " + std::to_string(value)); });
        QObject::connect(&combo, &ZOV::TextComboPresenter::filterChanged,
                         [this](const QString& filter)
                         { m_entries.push_back("filter " + filter.toStdString()); });
    }
    Strings Take()
    {
        Strings entries;
        entries.swap(m_entries);
        return entries;
    }

private:
    Strings m_entries;
};

Strings Selection(const std::string& name, int index, int value)
{
    return {"name " + name, "index " + std::to_string(index), "value " + std::to_string(value)};
}

void Fill(ZOV::TextComboPresenter& combo)
{
    combo.AddItem(10, "Name", true);
    // Size is the one unavailable entry, needed to see currentAvailable turn false.
    combo.AddItem(20, "Size", false);
    combo.AddItem(30, "Date", true);
}
} // namespace

TEST(TextComboPresenter, FreshPresenterHasNothingSelected)
{
    Combo combo;
    EXPECT_EQ(combo.currentIndex(), -10);
    EXPECT_EQ(combo.originalIndex(), -10);
    EXPECT_EQ(combo.currentName(), "");
    EXPECT_EQ(combo.currentValue(), -1);
    EXPECT_TRUE(combo.isValid());
    EXPECT_TRUE(combo.currentAvailable());
    EXPECT_TRUE(combo.isReadonly());

    SelectionLog log(combo);
    combo.AddItem(10, "Name", true);
    // The first entry moves the presenter from -10 to -1, which is a change and is signalled; the
    // second finds -1 already set.
    EXPECT_EQ(log.Take(), Selection("...", -1, -1));
    combo.AddItem(20, "Size", true);
    EXPECT_EQ(log.Take(), Strings{});
    combo.AddItem(30, "...", true); // an entry named like the empty selection takes it
    EXPECT_EQ(log.Take(), Selection("...", 2, 30));
}

TEST(TextComboPresenter, LookupsByValueNameAndIndex)
{
    Combo combo;
    QAbstractItemModelTester tester(&combo, QAbstractItemModelTester::FailureReportingMode::Fatal);
    Fill(combo);
    combo.AddItem(20, "Size again", true);
    EXPECT_EQ(combo.getIndexByValue(20), 3u); // the later entry of a value wins
    EXPECT_EQ(combo.getIndexByValue(10), 0u);
    // Not found is -3 in an unsigned 32-bit result: 4294967296 - 3 = 4294967293.
    EXPECT_EQ(combo.getIndexByValue(99), 4294967293u);
    EXPECT_EQ(combo.getIndexByName("Date"), 2u);
    // Name lookup respects case, unlike the filter.
    EXPECT_EQ(combo.getIndexByName("date"), 4294967293u);
    EXPECT_EQ(combo.getValueByIndex(1), 20);
    EXPECT_EQ(combo.getValueByIndex(4), -1);
    EXPECT_EQ(combo.getNameByIndex(4), "...");
    EXPECT_EQ(combo.getNameByIndex(-1), "...");
    EXPECT_EQ(combo.getItemByIndex(4), nullptr);
    ASSERT_NE(combo.getItemByIndex(1), nullptr);
    EXPECT_FALSE(combo.getItemByIndex(1)->available());
    EXPECT_EQ(combo.getItemByIndex(1)->origIndex(), 1);
    // 256 is Qt::UserRole, so this is the third role, which holds the entry's value.
    EXPECT_EQ(combo.data(combo.index(2), 256 + 2).toUInt(), 30u); // roles are the item properties
}

TEST(TextComboPresenter, SetCurrentIndexEmitsNameIndexValue)
{
    Combo combo;
    Fill(combo);
    SelectionLog log(combo);
    combo.setCurrentIndex(1);
    EXPECT_EQ(log.Take(), Selection("Size", 1, 20));
    EXPECT_FALSE(combo.currentAvailable());
    combo.setCurrentIndex(1);
    EXPECT_EQ(log.Take(), Strings{});
    // An index past the list is stored as given, not clamped. It reads as the empty selection, and
    // availability returns to true.
    combo.setCurrentIndex(7);
    EXPECT_EQ(log.Take(), Selection("...", 7, -1));
    EXPECT_TRUE(combo.currentAvailable());
    combo.setCurrentIndex(8); // the name stays "..." and the three signals still go out
    EXPECT_EQ(log.Take(), Selection("...", 8, -1));
}

TEST(TextComboPresenter, ValuesAndNamesOutsideTheListSelectTheCustomIndex)
{
    Combo combo;
    Fill(combo);
    combo.setCurrentIndex(1);
    SelectionLog log(combo);

    // A name that is not found is kept as the shown text, while an unknown value, 77 below, is
    // dropped: the name becomes "..." and currentValue reads -1.
    combo.setProperty("currentName", "Unknown");
    EXPECT_EQ(log.Take(), Selection("Unknown", -3, -1));
    EXPECT_FALSE(combo.isValid());
    EXPECT_FALSE(combo.currentAvailable()); // left as the previous entry had it

    combo.setProperty("currentName", "Date");
    EXPECT_EQ(log.Take(), Selection("Date", 2, 30));

    combo.setProperty("currentValue", 77);
    EXPECT_EQ(log.Take(), Selection("...", -3, -1));
    EXPECT_FALSE(combo.property("isValid").toBool());
    EXPECT_EQ(combo.property("currentValue").toInt(), -1);

    combo.setProperty("currentValue", 10);
    EXPECT_EQ(log.Take(), Selection("Name", 0, 10));
}

TEST(TextComboPresenter, CustomValueShowsItsNumberOrIsReported)
{
    Combo combo;
    Fill(combo);
    // The stored type matters: setting index -3 turns a uint32_t into the name 42, though the
    // value signal still carries -1.
    combo.CustomValue().Set<uint32_t>(42);
    SelectionLog log(combo);
    combo.setCurrentIndex(-3);
    EXPECT_EQ(log.Take(), Selection("42", -3, -1));

    // Leaves -3 first, since setting the index it already has would do nothing.
    combo.setCurrentIndex(0);
    log.Take();
    combo.CustomValue().Set<const char*>("text");
    ZovTest::ScopedLogCapture capture;
    combo.setCurrentIndex(-3);
    EXPECT_EQ(capture.Messages(), Strings({"m_current_value.CompareType<uint32_t>(): "}));
    // The index is stored before the type check fails, so it is -3 while the name stays "Name" and
    // no signal goes out.
    EXPECT_EQ(log.Take(), Strings{});
    EXPECT_EQ(combo.currentIndex(), -3);
    EXPECT_EQ(combo.currentName(), "Name");
}

TEST(TextComboPresenter, ClearReselectsByName)
{
    Combo combo;
    Fill(combo);
    SelectionLog log(combo);
    combo.Clear(); // index -1 already: no selection signals
    EXPECT_EQ(log.Take(), Strings{});

    Fill(combo);
    combo.setCurrentIndex(0);
    log.Take();
    combo.Clear();
    // The selected name is looked up again in the empty list; without a match the selection is -1,
    // not the custom -3.
    EXPECT_EQ(log.Take(), Selection("...", -1, -1));
    EXPECT_EQ(combo.count(), 0);
    EXPECT_EQ(combo.getIndexByValue(10), 4294967293u);
}

TEST(TextComboPresenter, FilterMatchesAnywhereIgnoringCase)
{
    Combo combo(true);
    QAbstractItemModelTester tester(&combo, QAbstractItemModelTester::FailureReportingMode::Fatal);
    combo.AddItem(1, "Frame capture", true);
    combo.AddItem(2, "", true);
    combo.AddItem(3, "Trace", true);
    combo.AddItem(4, "RAMP", true);
    SelectionLog log(combo);
    combo.setFilter("am");
    EXPECT_EQ(log.Take(), Strings({"filter am"}));
    EXPECT_EQ(combo.filter(), "am");
    std::vector<QString> shown;
    for (int row = 0; row < combo.count(); ++row)
        shown.push_back(static_cast<const ZOV::TextComboItem*>(combo.getItem(row))->name());
    // Frame and RAMP contain am ignoring case, Trace does not. The entry with an empty name stays
    // shown although it does not match.
    EXPECT_EQ(shown, std::vector<QString>({"Frame capture", "", "RAMP"}));
    combo.setFilter("am");
    EXPECT_EQ(log.Take(), Strings{});

    // Indices stay original positions: the hidden entry is still found.
    EXPECT_EQ(combo.getNameByIndex(2), "Trace");
    EXPECT_EQ(combo.getIndexByName("Trace"), 2u);
    // RAMP is shown as row 2 but is selected by its original index 3.
    combo.setCurrentIndex(3);
    EXPECT_EQ(log.Take(), Selection("RAMP", 3, 4));

    ZovTest::ScopedLogCapture capture;
    // A null item is reported and treated as not in the list.
    EXPECT_FALSE(combo.IsItemInList(nullptr));
    EXPECT_EQ(capture.Messages(), Strings({"text_combo_item: "}));
}

TEST(TextComboPresenter, QmlSeesTheSelectionAndTheUnsignedCustomIndex)
{
    Combo combo;
    Fill(combo);
    QQmlEngine engine;
    engine.rootContext()->setContextProperty("combo", &combo);
    // A script error is reported with its text but does not stop the test, which goes on with an
    // invalid result.
    auto evaluate = [&](const char* text)
    {
        QQmlExpression expression(engine.rootContext(), nullptr, text);
        const QVariant result = expression.evaluate();
        EXPECT_FALSE(expression.hasError()) << expression.error().toString().toStdString();
        return result;
    };
    // The result is unsigned, so a script sees 4294967293 and has to compare with that, not with
    // -3; it does not fit a signed int, hence the read as double.
    EXPECT_EQ(evaluate("combo.getIndexByValue(99)").toDouble(), 4294967293.0);
    evaluate("combo.currentIndex = 2");
    EXPECT_EQ(evaluate("combo.currentName").toString(), "Date");
    EXPECT_EQ(evaluate("combo.currentValue").toInt(), 30);
    EXPECT_EQ(evaluate("combo.getItemByIndex(1).name").toString(), "Size");
    evaluate("combo.currentValue = 20");
    EXPECT_EQ(combo.currentIndex(), 1);
    EXPECT_EQ(evaluate("combo.isValid").toBool(), true);
}
