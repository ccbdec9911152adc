/*
 * Builds a settings object whose keys, stores and defaults are under the test's control. The key
 * texts and the two INI stores go to the base class, while the defaults stay here and are handed
 * out through the overrides. The helpers called for the base are static because no member exists
 * yet at that point.
 */
#include "TestSettings.h"

#include <QSettings>

#include <memory>

namespace ZovTest
{
TestSettings::TestSettings(const QString& folder, SettingsDefaults defaults)
    : ZOV::BaseSettings(TestKeys(), std::make_unique<QSettings>(SettingsFile(folder), QSettings::IniFormat),
                        std::make_unique<QSettings>(IdentityFile(folder), QSettings::IniFormat)),
      m_defaults(std::move(defaults))
{
    // Done in the body, where m_defaults is set and virtual calls reach this class's overrides.
    LoadStoredSets();
}

ZOV::BaseSettings::Keys TestSettings::TestKeys()
{
    Keys keys;
    keys.mainWindowRect = "Window/Rect";
    keys.lightSchema = "Window/IsLightSchema";
    keys.fullScreen = "Window/IsFullScreen";
    keys.autoUpdate = "Update/IsAutoUpdateOn";
    keys.softwareUpdateUrl = "Update/SoftwareUpdateUrl";
    keys.subnets = "Statistics/Subnets";
    keys.clientId = "Statistics/ClientID";
    keys.consoleEnabled = "Window/IsConsoleEnabled";
    keys.navigationClutchMode = "Window/IsNavigationClutchMode";
    keys.feedbackEmail = "Feedback/Email";
    // The trailing slash puts a text appended to this prefix into the History group.
    keys.userInputHistoryPrefix = "History/";
    keys.pinnedFiles = "OpenFile/PinnedFiles";
    keys.uiScaleType = "Window/UiScaleType";
    keys.openFileViewMode = "OpenFile/ViewMode";
    keys.openFileLocations = "OpenFile/Locations";
    keys.openFileSortType = "OpenFile/SortType";
    keys.majorVersion = "Version/Major";
    keys.minorVersion = "Version/Minor";
    keys.buildNumber = "Version/Build";
    keys.releaseBuild = "Version/IsRelease";
    return keys;
}

QString TestSettings::SettingsFile(const QString& folder)
{
    return folder + "/settings.ini";
}

QString TestSettings::IdentityFile(const QString& folder)
{
    return folder + "/identity.ini";
}

void TestSettings::Sync()
{
    // QSettings may hold changes in memory until it is synced or destroyed.
    SettingsStore().sync();
    IdentityStore().sync();
}
} // namespace ZovTest
