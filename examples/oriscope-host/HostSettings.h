/*
 * Gives the settings base the host's own default values. The overrides return constants and read
 * no stored state, so they can be called at any time and in any order once the object is
 * constructed.
 */
#pragma once

// The host's settings: one INI file under the XDG config home ("Trellan/oriscope-host.ini"), the identity
// values in a second one beside it.

#include "Utils/QT/BasePresenters/BaseSettings.h"

namespace OriscopeHost
{
class HostSettings : public ZOV::BaseSettings
{
public:
    HostSettings();

    // Position first, then size: the window starts at 100, 100 and is 1280 wide and 800 high.
    QRect defaultWindowRect() const override { return QRect(100, 100, 1280, 800); }
    bool defaultIsFullScreen() const override { return false; }
    bool defaultIsLightSchema() const override { return true; }
    bool defaultIsConsoleEnabled() const override { return false; }
    bool defaultIsNavigationClutchMode() const override { return false; }
    bool defaultIsAutoUpdateOn() const override { return false; }
    QString defaultSoftwareUpdateUrl() const override { return QString(); }
    QString defaultZovSubnets() const override { return QString(); }
    QString defaultGAClientID() const override { return QString(); }
    QString defaultFeedbackEmail() const override { return QString(); }
    // Medium is not qualified because it is found in the scope of the base class.
    unsigned int defaultUiScaleType() const override { return Medium; }
    unsigned int defaultOpenFileViewMode() const override { return 0; }
    unsigned int defaultOpenFileSortType() const override { return 1; }
    // Together with the two values below, the default version is 20.1, build 0.
    int defaultMajorVersion() const override { return 20; }
    int defaultMinorVersion() const override { return 1; }
    int defaultBuildNumber() const override { return 0; }
    bool defaultIsReleaseBuild() const override { return false; }
};
} // namespace OriscopeHost
