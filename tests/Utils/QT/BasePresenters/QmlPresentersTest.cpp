// The table, the tree and the shortcut list as QML sees them: Qt Quick Test runs the files in qml/ with
// each model set as a context property.

#include "TableFixtures.h"
#include "TreeFixtures.h"

#include "Utils/QT/BasePresenters/ShortcutsListModel.h"

#include <QQmlContext>
#include <QQmlEngine>
#include <QStringList>
#include <QtQuickTest/quicktest.h>
#include <gtest/gtest.h>

#include <memory>

namespace ZovTest
{
// Keeps the editor's calls where QML can read them.
class EditorLog : public QObject, public IShortcutsEditor
{
    Q_OBJECT
    Q_PROPERTY(QStringList entries READ entries)

public:
    // The property has no NOTIFY signal, so a QML binding is not refreshed when entries are added;
    // a test has to read it after the calls it checks.
    QStringList entries() const { return m_entries; }
    void BeginEditing(int index) override { m_entries.append(QString("Begin %1").arg(index)); }
    void EndEditing(int index, bool accept) override
    {
        m_entries.append(QString("End %1 %2").arg(index).arg(accept ? "accept" : "cancel"));
    }

private:
    QStringList m_entries;
};

// Fresh models for every engine Qt Quick Test makes (one per test file).
class QmlSetup : public QObject
{
    Q_OBJECT

public slots:
    // Qt Quick Test finds this slot by its name through the meta-object; under another name it
    // would not be called and the QML files would find none of the context properties.
    void qmlEngineAvailable(QQmlEngine* engine)
    {
        // Assigning destroys the models of the previous engine once the new ones are built. The
        // context takes plain pointers and no ownership, so this object has to outlive the
        // engine's use of them.
        m_models = std::make_unique<Models>();
        QQmlContext* context = engine->rootContext();
        context->setContextProperty("table", &m_models->table);
        context->setContextProperty("tree", &m_models->tree);
        context->setContextProperty("shortcuts", &m_models->shortcuts);
        context->setContextProperty("editor", &m_models->editor);
    }

private:
    struct Models
    {
        Models()
        {
            for (const auto& record : std::vector<std::pair<const char*, int>>{
                     {"delta", 4}, {"alpha", 30}, {"echo", 2}, {"bravo", 30}, {"charlie", 1}, {"foxtrot", 7}})
                table.Add(record.first, record.second);
            const ITreeData::Node a = data.Add(1, "A");
            const ITreeData::Node a1 = data.Add(a, "A1");
            data.Add(a1, "A1a");
            data.Add(a, "A2");
            data.Add(1, "B");
            tree.SetDepthLines(true);
            tree.UpdateInternal(0);
            shortcuts.InsertItems({std::make_shared<ZOV::ShortcutsListItem>("Alpha", "Edit", "Ctrl+E"),
                                   std::make_shared<ZOV::ShortcutsListItem>("Bravo", "View", "F5"),
                                   std::make_shared<ZOV::ShortcutsListItem>("Charlie", "Edit", "Ctrl+C")},
                                  0);
        }
        // Members are built in this order and destroyed in reverse: the table takes a reference to
        // store and its layouts save into it on destruction, the tree refers to data, and
        // shortcuts holds the editor's address.
        LayoutStore store;
        RecordTable table{store};
        MapTree data;
        SampleTreeModel tree{data};
        EditorLog editor;
        ZOV::ShortcutsListModel shortcuts{&editor};
    };
    std::unique_ptr<Models> m_models;
};
} // namespace ZovTest

TEST(QmlPresenters, TableTreeAndShortcutsFromQml)
{
    ZovTest::QmlSetup setup;
    char name[] = "QmlPresenters";
    char* argv[] = {name, nullptr};
    // Returns 0 when no QML test failed. The argument array is writable and ends in a null
    // pointer, as main's would.
    EXPECT_EQ(quick_test_main_with_setup(1, argv, "QmlPresenters", ZOV_QML_TEST_DIR, &setup), 0);
}

#include "QmlPresentersTest.moc"
