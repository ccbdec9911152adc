/*
 * Ties the shared settings base to this host's key names and its two INI stores. The constructor
 * hands the keys and both stores to BaseSettings, which takes over the stores, and then loads the
 * stored sets.
 */
#include "HostSettings.h"

#include <memory>

namespace OriscopeHost
{
namespace
{
// The names are what the stored files contain: after a rename, values saved under the old name are
// no longer found. QSettings takes the part before the slash as the INI section, so "window/rect"
// is rect under [window].
ZOV::BaseSettings::Keys HostKeys()
{
    ZOV::BaseSettings::Keys keys;
    keys.mainWindowRect = QStringLiteral("window/rect");
    keys.lightSchema = QStringLiteral("view/lightSchema");
    keys.fullScreen = QStringLiteral("window/fullScreen");
    keys.autoUpdate = QStringLiteral("update/auto");
    keys.softwareUpdateUrl = QStringLiteral("update/url");
    keys.subnets = QStringLiteral("network/subnets");
    keys.clientId = QStringLiteral("identity/clientId");
    keys.consoleEnabled = QStringLiteral("view/console");
    keys.navigationClutchMode = QStringLiteral("view/navigationClutch");
    keys.feedbackEmail = QStringLiteral("identity/feedbackEmail");
    keys.userInputHistoryPrefix = QStringLiteral("history/");
    keys.pinnedFiles = QStringLiteral("captures/pinned");
    keys.uiScaleType = QStringLiteral("view/scale");
    keys.openFileViewMode = QStringLiteral("captures/viewMode");
    keys.openFileLocations = QStringLiteral("captures/locations");
    keys.openFileSortType = QStringLiteral("captures/sortType");
    keys.majorVersion = QStringLiteral("version/major");
    keys.minorVersion = QStringLiteral("version/minor");
    keys.buildNumber = QStringLiteral("version/build");
    keys.releaseBuild = QStringLiteral("version/release");
    return keys;
}

// QSettings' user scope on Linux is $XDG_CONFIG_HOME (default ~/.config).
std::unique_ptr<QSettings> IniStore(const QString& name)
{
    return std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Trellan"),
                                       name);
}
} // namespace

HostSettings::HostSettings()
    : BaseSettings(HostKeys(), IniStore(QStringLiteral("oriscope-host")),
                   IniStore(QStringLiteral("oriscope-host-identity")))
{
    // Called from this body, where virtual calls already reach the defaults of HostSettings;
    // during the base's constructor they would not.
    LoadStoredSets();
}
} // namespace OriscopeHost
