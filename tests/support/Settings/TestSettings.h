#pragma once

// The settings object a host application would construct: INI files "settings.ini" and "identity.ini" in
// the given folder, its own key texts and defaults, and the two path sets loaded from their stored lists.

#include "Utils/QT/BasePresenters/BaseSettings.h"

#include <QRect>
#include <QString>

namespace ZovTest
{
struct SettingsDefaults
{
    QRect windowRect{100, 100, 1280, 800};
    bool fullScreen = false;
    bool lightSchema = false;
    bool consoleEnabled = false;
    bool navigationClutchMode = false;
    bool autoUpdateOn = true;
    QString softwareUpdateUrl = QStringLiteral("https://updates.example.com/zov");
    QString subnets = QStringLiteral("10.;192.168.");
    QString clientId = QStringLiteral("client-0");
    QString feedbackEmail;
    unsigned int uiScaleType = ZOV::BaseSettings::Medium;
    unsigned int openFileViewMode = 1;
    unsigned int openFileSortType = 2;
    int majorVersion = 20;
    int minorVersion = 1;
    int buildNumber = 345;
    bool releaseBuild = true;
};

class TestSettings : public ZOV::BaseSettings
{
public:
    explicit TestSettings(const QString& folder, SettingsDefaults defaults = {});

    static Keys TestKeys();
    // Which file holds a key: the client identifier and the feedback e-mail are in the identity file.
    static QString SettingsFile(const QString& folder);
    static QString IdentityFile(const QString& folder);

    // Writes the stores to their files, so another reader sees them.
    void Sync();

    QRect defaultWindowRect() const override { return m_defaults.windowRect; }
    bool defaultIsFullScreen() const override { return m_defaults.fullScreen; }
    bool defaultIsLightSchema() const override { return m_defaults.lightSchema; }
    bool defaultIsConsoleEnabled() const override { return m_defaults.consoleEnabled; }
    bool defaultIsNavigationClutchMode() const override { return m_defaults.navigationClutchMode; }
    bool defaultIsAutoUpdateOn() const override { return m_defaults.autoUpdateOn; }
    QString defaultSoftwareUpdateUrl() const override { return m_defaults.softwareUpdateUrl; }
    QString defaultZovSubnets() const override { return m_defaults.subnets; }
    QString defaultGAClientID() const override { return m_defaults.clientId; }
    QString defaultFeedbackEmail() const override { return m_defaults.feedbackEmail; }
    unsigned int defaultUiScaleType() const override { return m_defaults.uiScaleType; }
    unsigned int defaultOpenFileViewMode() const override { return m_defaults.openFileViewMode; }
    unsigned int defaultOpenFileSortType() const override { return m_defaults.openFileSortType; }
    int defaultMajorVersion() const override { return m_defaults.majorVersion; }
    int defaultMinorVersion() const override { return m_defaults.minorVersion; }
    int defaultBuildNumber() const override { return m_defaults.buildNumber; }
    bool defaultIsReleaseBuild() const override { return m_defaults.releaseBuild; }

private:
    const SettingsDefaults m_defaults;
};
} // namespace ZovTest
