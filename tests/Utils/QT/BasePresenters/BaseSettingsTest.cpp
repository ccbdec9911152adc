/*
 * Runs ZOV::BaseSettings through TestSettings against real ini files in a temporary folder. The
 * values are divided between a settings file and an identity file, and the table in Changes says
 * for each property which file and key must receive it. Round-trip cases write with one
 * TestSettings object, call Sync, and read the same folder with a second object or with a plain
 * QSettings. Other cases store raw texts first and check what the getters make of them. QSignalSpy
 * counts signals, while SignalOrder records their sequence; it is a QObject declared in this
 * source, hence the moc include at the end.
 */
#include "TempDir.h"
#include "TestSettings.h"

#include <QDir>
#include <QFile>
#include <QMetaProperty>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlExpression>
#include <QSettings>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include <memory>

using ZovTest::TestSettings;

namespace
{
QString Folder(const ZovTest::TempDir& dir)
{
    return QString::fromStdString(dir.Path());
}

// QSignalSpy takes a signal in the form the SIGNAL macro yields, which is the signature with a
// leading "2". It is built at run time so that the tests can go by property name. The name must
// belong to a property with a NOTIFY signal, or there is no signature to attach to.
std::unique_ptr<QSignalSpy> SpyOnNotify(QObject& object, const char* property)
{
    const QMetaProperty meta = object.metaObject()->property(object.metaObject()->indexOfProperty(property));
    return std::make_unique<QSignalSpy>(&object,
                                        (QByteArray("2") + meta.notifySignal().methodSignature()).data());
}

// One property to change. The value must differ from the default, since the tests expect exactly
// one signal for the change, and identityStore picks the file in which the key must appear.
struct Change
{
    const char* property;
    QVariant value;
    bool identityStore;
    const char* key;
};

// Adding a row extends the round-trip case and the restore-order case together. The last row,
// openFileViewMode, is left alone by restoreDefault and so has no entry in the expected order
// there.
const std::vector<Change>& Changes()
{
    static const std::vector<Change> changes = {
        {"isLightSchema", true, false, "Window/IsLightSchema"},
        {"isFullScreen", true, false, "Window/IsFullScreen"},
        {"isConsoleEnabled", true, false, "Window/IsConsoleEnabled"},
        {"isNavigationClutchMode", true, false, "Window/IsNavigationClutchMode"},
        {"isAutoUpdateOn", false, false, "Update/IsAutoUpdateOn"},
        {"softwareUpdateUrl", "https://other.example.com", false, "Update/SoftwareUpdateUrl"},
        {"zovSubnets", "172.16.", false, "Statistics/Subnets"},
        {"mainWindowRect", QRect(1, 2, 3, 4), false, "Window/Rect"},
        {"GAClientID", "client-9", true, "Statistics/ClientID"},
        {"uiScaleType", int(ZOV::BaseSettings::Large), false, "Window/UiScaleType"},
        {"majorVersion", 21, false, "Version/Major"},
        {"minorVersion", 2, false, "Version/Minor"},
        {"buildNumber", 400, false, "Version/Build"},
        {"isReleaseBuild", false, false, "Version/IsRelease"},
        {"openFileViewMode", 3, false, "OpenFile/ViewMode"},
    };
    return changes;
}

// The names of the signals an object emits, in the order it emits them.
class SignalOrder : public QObject
{
    Q_OBJECT

public:
    // Connects by method index, so no signal has to be named. The loop starts at methodOffset and
    // skips inherited signals such as destroyed, so the source's own metaobject must be the one
    // that declares the signals of interest.
    explicit SignalOrder(QObject& source)
    {
        const QMetaObject* meta = source.metaObject();
        const int slot = metaObject()->indexOfSlot("record()");
        for (int i = meta->methodOffset(); i < meta->methodCount(); ++i)
        {
            if (meta->method(i).methodType() == QMetaMethod::Signal)
                QMetaObject::connect(&source, i, this, slot);
        }
    }
    std::vector<std::string> names;

private slots:
    void record()
    {
        // One slot without parameters serves signals of differing signatures. sender() and
        // senderSignalIndex() are valid only while the slot runs because of a signal, so record()
        // must not be called directly.
        names.push_back(sender()->metaObject()->method(senderSignalIndex()).name().toStdString());
    }
};

// Compares through the property's own type, so that the enum and int forms of the scale type agree.
bool SameValue(const QVariant& actual, const QVariant& expected)
{
    // convert() works in place, hence the copy. A failed conversion makes the result false before
    // the values are compared.
    QVariant converted = actual;
    return converted.convert(expected.userType()) && converted == expected;
}
} // namespace

TEST(BaseSettings, EverySettingStartsAtItsDefaultAndRoundTripsThroughItsStore)
{
    ZovTest::TempDir dir;
    const ZovTest::SettingsDefaults defaults;
    {
        TestSettings settings(Folder(dir));
        EXPECT_EQ(settings.isAutoUpdateOn(), defaults.autoUpdateOn);
        EXPECT_EQ(settings.mainWindowRect(), defaults.windowRect);
        EXPECT_EQ(settings.softwareUpdateUrl(), defaults.softwareUpdateUrl);
        EXPECT_EQ(settings.GAClientID(), defaults.clientId);
        EXPECT_EQ(settings.uiScaleType(), ZOV::BaseSettings::Medium);
        EXPECT_EQ(settings.buildNumber(), defaults.buildNumber);
        EXPECT_EQ(settings.openFileViewMode(), 1);
        EXPECT_EQ(settings.openFileSortType(), 2);
        EXPECT_EQ(settings.property("defaultWindowRect").toRect(), defaults.windowRect);

        for (const Change& change : Changes())
        {
            auto spy = SpyOnNotify(settings, change.property);
            const QVariant before = settings.property(change.property);
            // Guards the table: if the new value equalled the current one, the signal count below
            // would stay at 0 for the wrong reason.
            ASSERT_FALSE(SameValue(before, change.value)) << change.property;
            ASSERT_TRUE(
                settings.setProperty(change.property, before)); // the current value: no write, no signal
            EXPECT_EQ(spy->count(), 0) << change.property;
            ASSERT_TRUE(settings.setProperty(change.property, change.value));
            // The second identical write must be silent, so the spy ends at 1 and not 2.
            ASSERT_TRUE(settings.setProperty(change.property, change.value));
            ASSERT_EQ(spy->count(), 1) << change.property;
            // The signal carries the new value as its first argument.
            EXPECT_TRUE(SameValue(spy->at(0).at(0), change.value)) << change.property;
            EXPECT_TRUE(SameValue(settings.property(change.property), change.value)) << change.property;
        }
        // The sort type and the feedback address have no row in the table, so they are set through
        // their own setters and checked after the reopening.
        settings.setOpenFileSortType(5);
        settings.setFeedbackEmail("me@example.com");
        // Brings the values to disk before other QSettings objects open the same files.
        settings.Sync();
    }
    QSettings settingsFile(TestSettings::SettingsFile(Folder(dir)), QSettings::IniFormat);
    QSettings identityFile(TestSettings::IdentityFile(Folder(dir)), QSettings::IniFormat);
    TestSettings reopened(Folder(dir));
    for (const Change& change : Changes())
    {
        EXPECT_TRUE(SameValue(reopened.property(change.property), change.value)) << change.property;
        // The two checks together require the key in exactly one file. A value landing in both, or
        // in the wrong one, fails.
        EXPECT_EQ((change.identityStore ? identityFile : settingsFile).contains(change.key), true)
            << change.key;
        EXPECT_EQ((change.identityStore ? settingsFile : identityFile).contains(change.key), false)
            << change.key;
    }
    EXPECT_EQ(reopened.openFileSortType(), 5);
    EXPECT_EQ(identityFile.value("Feedback/Email").toString(), "me@example.com");
}

// Each setter gets the value that an absent key already reads as: true, 2 and an empty text.
// Neither a signal nor a key may result, so the check looks at the raw key lists of both files
// rather than at the getters, which could not tell a stored default from a missing one.
TEST(BaseSettings, WritingTheDefaultOfAFreshStoreWritesNothing)
{
    ZovTest::TempDir dir;
    {
        TestSettings settings(Folder(dir));
        QSignalSpy spy(&settings, &ZOV::BaseSettings::isAutoUpdateOnChanged);
        settings.setIsAutoUpdateOn(true);
        settings.setOpenFileSortType(2);
        settings.setFeedbackEmail("");
        EXPECT_EQ(spy.count(), 0);
        settings.Sync();
    }
    EXPECT_TRUE(QSettings(TestSettings::SettingsFile(Folder(dir)), QSettings::IniFormat).allKeys().isEmpty());
    EXPECT_TRUE(QSettings(TestSettings::IdentityFile(Folder(dir)), QSettings::IniFormat).allKeys().isEmpty());
}

TEST(BaseSettings, StoredTextsReadByTheIntegerAndRectangleRules)
{
    struct Case
    {
        const char* key;
        QVariant stored;
        const char* property;
        QVariant expected;
    };
    // Text that is no number reads as 0, not as the default: "grid" gives view mode 0 although a
    // fresh store gives 1. Numbers are not clamped, so 7 and -1 come through unchanged. An
    // unreadable rectangle becomes a null QRect and not the default window rectangle.
    const std::vector<Case> cases = {
        {"Window/UiScaleType", "large", "uiScaleType", 0},
        {"Window/UiScaleType", "2", "uiScaleType", 2},
        {"Window/UiScaleType", "7", "uiScaleType", 7},
        {"Window/UiScaleType", "-1", "uiScaleType", -1},
        {"OpenFile/ViewMode", "grid", "openFileViewMode", 0},
        {"OpenFile/ViewMode", "4", "openFileViewMode", 4},
        {"Window/Rect", "wide", "mainWindowRect", QRect()},
        {"Window/Rect", QRect(5, 6, 7, 8), "mainWindowRect", QRect(5, 6, 7, 8)},
        {"Version/Major", "x", "majorVersion", 0},
        {"Window/IsLightSchema", "true", "isLightSchema", true},
    };
    for (const Case& c : cases)
    {
        // A new folder for each case keeps the key of one case from reaching the next.
        ZovTest::TempDir dir;
        {
            // The inner scope matters: destroying the QSettings writes the key out before
            // TestSettings opens the file.
            QSettings file(TestSettings::SettingsFile(Folder(dir)), QSettings::IniFormat);
            file.setValue(c.key, c.stored);
        }
        TestSettings settings(Folder(dir));
        EXPECT_TRUE(SameValue(settings.property(c.property), c.expected))
            << c.key << " " << c.stored.toString().toStdString();
    }
    // The sort type is read through its getter and not by property name, so it cannot be a row of
    // the table. The text "name" gives 0, while the default is 2.
    ZovTest::TempDir dir;
    {
        QSettings file(TestSettings::SettingsFile(Folder(dir)), QSettings::IniFormat);
        file.setValue("OpenFile/SortType", "name");
    }
    EXPECT_EQ(TestSettings(Folder(dir)).openFileSortType(), 0);
}

TEST(BaseSettings, RestoreDefaultSignalsOnlyChangedSettingsAndEmptiesTheStoredSets)
{
    ZovTest::TempDir dir;
    dir.MakeDir("captures");
    {
        TestSettings settings(Folder(dir));
        settings.setIsLightSchema(true);
        settings.setMainWindowRect(QRect(0, 0, 10, 10));
        settings.setGAClientID("other");
        settings.setUiScaleType(ZOV::BaseSettings::Small);
        settings.setOpenFileViewMode(4);
        settings.setOpenFileSortType(7);
        settings.setFeedbackEmail("me@example.com");
        settings.updatePinnedFile("/captures/a.zov_frame", true);
        settings.updateOpenFileLocation(QString::fromStdString(dir / "captures"), true);

        // The spies are created in the order the signals are declared, so the list built from them
        // shows which signals fired and how often, but not in what sequence. The sequence is the
        // subject of the next test.
        std::vector<std::string> signalNames;
        const QMetaObject* meta = settings.metaObject();
        std::vector<std::unique_ptr<QSignalSpy>> spies;
        for (int i = meta->methodOffset(); i < meta->methodCount(); ++i)
        {
            if (meta->method(i).methodType() != QMetaMethod::Signal)
                continue;
            spies.push_back(std::make_unique<QSignalSpy>(
                &settings, (QByteArray("2") + meta->method(i).methodSignature()).data()));
            signalNames.push_back(meta->method(i).name().toStdString());
        }
        settings.restoreDefault();
        std::vector<std::string> emitted;
        for (size_t i = 0; i < spies.size(); ++i)
        {
            if (spies[i]->count() > 0)
                emitted.push_back(signalNames[i] + " " + std::to_string(spies[i]->count()));
        }
        // The list is exact, so it also proves silence: settings still at their defaults send
        // nothing, and resetting the sort type and the two sets adds no signal of this class.
        EXPECT_EQ(emitted, std::vector<std::string>({"isLightSchemaChanged 1", "mainWindowRectChanged 1",
                                                     "GAClientIDChanged 1", "UiScaleTypeChanged 1"}));
        // The view mode keeps its 4, while the sort type goes from 7 back to 2.
        EXPECT_EQ(settings.openFileViewMode(), 4);
        EXPECT_EQ(settings.openFileSortType(), 2);
        EXPECT_TRUE(settings.pinnedFiles().isEmpty());
        EXPECT_TRUE(settings.openFileLocations().isEmpty());
        settings.Sync();
    }
    TestSettings reopened(Folder(dir));
    EXPECT_TRUE(reopened.pinnedFiles().isEmpty());
    EXPECT_TRUE(reopened.openFileLocations().isEmpty());
    // Passes both when the key is removed and when it holds an empty text.
    EXPECT_EQ(QSettings(TestSettings::IdentityFile(Folder(dir)), QSettings::IniFormat)
                  .value("Feedback/Email")
                  .toString(),
              "");
}

TEST(BaseSettings, RestoreDefaultGoesThroughTheSettingsInItsOrder)
{
    ZovTest::TempDir dir;
    TestSettings settings(Folder(dir));
    // The changes are applied from the last row to the first, so an order of restoring that merely
    // followed the order of changing would fail.
    for (auto change = Changes().rbegin(); change != Changes().rend(); ++change)
        ASSERT_TRUE(settings.setProperty(change->property, change->value)) << change->property;
    // Attached after the changes, so that only the signals of restoreDefault are recorded.
    SignalOrder order(settings);
    settings.restoreDefault();
    EXPECT_EQ(order.names, std::vector<std::string>(
                               {"isLightSchemaChanged", "isFullScreenChanged", "isAutoUpdateOnChanged",
                                "isConsoleEnabledChanged", "isNavigationClutchModeChanged",
                                "softwareUpdateUrlChanged", "zovSubnetsChanged", "mainWindowRectChanged",
                                "GAClientIDChanged", "UiScaleTypeChanged", "majorVersionChanged",
                                "minorVersionChanged", "buildNumberChanged", "isReleaseBuildChanged"}));
}

TEST(BaseSettings, OpenFileLocationsAreCanonicalSortedAndSurviveARestart)
{
    ZovTest::TempDir dir;
    dir.MakeDir("captures/sub");
    dir.MakeDir("b-folder");
    ASSERT_TRUE(QFile::link(QString::fromStdString(dir / "captures"), QString::fromStdString(dir / "link")));
    // The expected paths are resolved in the same way as the stored ones, because the temporary
    // folder may itself lie behind a link.
    const QString canonical = QDir(QString::fromStdString(dir / "captures")).canonicalPath();
    const QString other = QDir(QString::fromStdString(dir / "b-folder")).canonicalPath();
    // A path that does not exist has no canonical form, so it is expected back exactly as given,
    // with its ".." intact.
    const QString missing = QString::fromStdString(dir / "missing/../gone");
    {
        TestSettings settings(Folder(dir));
        settings.updateOpenFileLocation(QString::fromStdString(dir / "captures/sub/.."), true);
        settings.updateOpenFileLocation(QString::fromStdString(dir / "link"), true);
        settings.updateOpenFileLocation(QString::fromStdString(dir / "captures/"), true);
        // The three spellings, by "..", by link and by trailing slash, name one folder and
        // collapse into one entry.
        EXPECT_EQ(settings.openFileLocations(), QSet<QString>({canonical}));
        settings.updateOpenFileLocation(missing, true);
        settings.updateOpenFileLocation(QString::fromStdString(dir / "b-folder"), true);
        // Removing a location that was never added changes nothing.
        settings.updateOpenFileLocation(QString::fromStdString(dir / "never-added"), false);
        EXPECT_EQ(settings.openFileLocations(), QSet<QString>({canonical, missing, other}));
        settings.Sync();
    }
    QStringList expected({canonical, missing, other});
    // A QSet has no fixed order, so the file is expected to hold the sorted list.
    expected.sort();
    QSettings file(TestSettings::SettingsFile(Folder(dir)), QSettings::IniFormat);
    EXPECT_EQ(file.value("OpenFile/Locations").toStringList(), expected);

    // A one-element list and an empty one come back as they were stored.
    {
        TestSettings settings(Folder(dir));
        EXPECT_EQ(settings.openFileLocations(), QSet<QString>({canonical, missing, other}));
        // Removal resolves the path as adding does: dropping "link" takes out the entry stored for
        // "captures". With the missing path gone too, one element is left.
        settings.updateOpenFileLocation(QString::fromStdString(dir / "link"), false);
        settings.updateOpenFileLocation(missing, false);
        settings.Sync();
    }
    {
        TestSettings settings(Folder(dir));
        EXPECT_EQ(settings.openFileLocations(), QSet<QString>({other}));
        // Leaves an empty list, which must read back as no locations and not as one empty text.
        settings.updateOpenFileLocation(other, false);
        settings.Sync();
    }
    EXPECT_TRUE(TestSettings(Folder(dir)).openFileLocations().isEmpty());
}

TEST(BaseSettings, PinnedFilesAndInputHistoriesRoundTrip)
{
    ZovTest::TempDir dir;
    // Each entry is a form that a list can lose in an ini file: no element, a single one, a comma
    // inside an element, and one empty string, which must not turn into an empty list.
    const std::vector<QStringList> histories = {{}, {"only"}, {"a", "b, c"}, {""}};
    {
        TestSettings settings(Folder(dir));
        // A history that was never stored is still a string list, not an invalid QVariant.
        EXPECT_EQ(settings.userInputHistory("never").userType(), QMetaType::QStringList);
        EXPECT_TRUE(settings.userInputHistory("never").toStringList().isEmpty());
        for (size_t i = 0; i < histories.size(); ++i)
            settings.setUserInputHistory(QString::number(i), histories[i]);
        settings.updatePinnedFile("/c/one.zov_frame", true);
        settings.updatePinnedFile("/c/two.zov_frame", true);
        settings.updatePinnedFile("/c/two.zov_frame", false);
        settings.Sync();
    }
    TestSettings reopened(Folder(dir));
    for (size_t i = 0; i < histories.size(); ++i)
    {
        const QVariant history = reopened.userInputHistory(QString::number(i));
        // The type is checked apart from the content, because toStringList() would also turn a
        // plain string into a one-element list and hide the loss.
        EXPECT_EQ(history.userType(), QMetaType::QStringList) << i;
        EXPECT_EQ(history.toStringList(), histories[i]) << i;
    }
    EXPECT_EQ(reopened.pinnedFiles(), QSet<QString>({"/c/one.zov_frame"}));
    EXPECT_TRUE(
        QSettings(TestSettings::SettingsFile(Folder(dir)), QSettings::IniFormat).contains("History/1"));
}

TEST(BaseSettings, QmlReadsAndWritesTheProperties)
{
    ZovTest::TempDir dir;
    TestSettings settings(Folder(dir));
    QQmlEngine engine;
    engine.rootContext()->setContextProperty("settings", &settings);
    // Fails the test on a script error, with the expression in the message, and hands the result
    // back for checks on values.
    auto evaluate = [&](const char* text)
    {
        QQmlExpression expression(engine.rootContext(), nullptr, text);
        const QVariant result = expression.evaluate();
        EXPECT_FALSE(expression.hasError()) << text << ": " << expression.error().toString().toStdString();
        return result;
    };
    QSignalSpy spy(&settings, &ZOV::BaseSettings::UiScaleTypeChanged);
    // QML assigns a plain number to the enum property; 2 must arrive as Large and signal once.
    evaluate("settings.uiScaleType = 2");
    EXPECT_EQ(settings.uiScaleType(), ZOV::BaseSettings::Large);
    EXPECT_EQ(spy.count(), 1);
    evaluate("settings.isLightSchema = true");
    EXPECT_TRUE(settings.isLightSchema());
    EXPECT_EQ(evaluate("settings.defaultWindowRect.width").toInt(), 1280);
    EXPECT_EQ(evaluate("settings.advancedSettings.count").toInt(), 0);
    settings.setUserInputHistory("search", {"frame"});
    // Indexing works only if the returned variant reaches QML as a list; in a plain string, [0]
    // would give just "f".
    EXPECT_EQ(evaluate("settings.userInputHistory('search')[0]").toString(), "frame");
    evaluate("settings.restoreDefault()");
    EXPECT_FALSE(settings.isLightSchema());
}

#include "BaseSettingsTest.moc"
