#pragma once

// The application settings of the suite's tools, for QML (properties with change signals) and for C++. Each
// setting lives in a QSettings store under its own key, with a default that the owning application
// supplies. A setter writes only a value that differs from what the getter reads, then signals it.

#include "Utils/QT/BasePresenters/BaseListModel.h"

#include <QObject>
#include <QRect>
#include <QSet>
#include <QSettings>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>

namespace ZOV
{
// One entry of the advanced-settings list.
class AdvancedSetting : public BaseListItem
{
    Q_OBJECT
    Q_PROPERTY(QString name READ name CONSTANT)
    Q_PROPERTY(QString description READ description CONSTANT)

public:
    AdvancedSetting(QString name, QString description);

    QString name() const { return m_name; }
    QString description() const { return m_description; }

private:
    const QString m_name;
    const QString m_description;
};

class BaseSettings : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool isLightSchema READ isLightSchema WRITE setIsLightSchema NOTIFY isLightSchemaChanged)
    Q_PROPERTY(bool isFullScreen READ isFullScreen WRITE setIsFullScreen NOTIFY isFullScreenChanged)
    Q_PROPERTY(
        bool isConsoleEnabled READ isConsoleEnabled WRITE setIsConsoleEnabled NOTIFY isConsoleEnabledChanged)
    Q_PROPERTY(bool isNavigationClutchMode READ isNavigationClutchMode WRITE setIsNavigationClutchMode NOTIFY
                   isNavigationClutchModeChanged)
    Q_PROPERTY(bool isAutoUpdateOn READ isAutoUpdateOn WRITE setIsAutoUpdateOn NOTIFY isAutoUpdateOnChanged)
    Q_PROPERTY(QString softwareUpdateUrl READ softwareUpdateUrl WRITE setSoftwareUpdateUrl NOTIFY
                   softwareUpdateUrlChanged)
    Q_PROPERTY(QString zovSubnets READ zovSubnets WRITE setZovSubnets NOTIFY zovSubnetsChanged)
    Q_PROPERTY(QRect mainWindowRect READ mainWindowRect WRITE setMainWindowRect NOTIFY mainWindowRectChanged)
    Q_PROPERTY(QString GAClientID READ GAClientID WRITE setGAClientID NOTIFY GAClientIDChanged)
    Q_PROPERTY(ZOV::BaseSettings::ScaleType uiScaleType READ uiScaleType WRITE setUiScaleType NOTIFY
                   UiScaleTypeChanged)
    Q_PROPERTY(QRect defaultWindowRect READ defaultWindowRect CONSTANT)
    Q_PROPERTY(ZOV::BaseListModel* advancedSettings READ advancedSettings CONSTANT)
    Q_PROPERTY(int majorVersion READ majorVersion WRITE setMajorVersion NOTIFY majorVersionChanged)
    Q_PROPERTY(int minorVersion READ minorVersion WRITE setMinorVersion NOTIFY minorVersionChanged)
    Q_PROPERTY(int buildNumber READ buildNumber WRITE setBuildNumber NOTIFY buildNumberChanged)
    Q_PROPERTY(bool isReleaseBuild READ isReleaseBuild WRITE setIsReleaseBuild NOTIFY isReleaseBuildChanged)
    Q_PROPERTY(
        int openFileViewMode READ openFileViewMode WRITE setOpenFileViewMode NOTIFY openFileViewModeChanged)

public:
    // Int-based, so that any number read from the store (the integer rule) is a value of the type.
    enum ScaleType : int
    {
        Small = 0,
        Medium = 1,
        Large = 2
    };
    Q_ENUM(ScaleType)

    // The key of every stored item; the owning application chooses the texts.
    struct Keys
    {
        QString mainWindowRect;
        QString lightSchema;
        QString fullScreen;
        QString autoUpdate;
        QString softwareUpdateUrl;
        QString subnets;
        QString clientId;
        QString consoleEnabled;
        QString navigationClutchMode;
        QString feedbackEmail;
        QString userInputHistoryPrefix;
        QString pinnedFiles;
        QString uiScaleType;
        QString openFileViewMode;
        QString openFileLocations;
        QString openFileSortType;
        QString majorVersion;
        QString minorVersion;
        QString buildNumber;
        QString releaseBuild;
    };

    // settingsStore keeps every item but the client identifier and the feedback e-mail, which identityStore
    // keeps.
    BaseSettings(Keys keys, std::unique_ptr<QSettings> settingsStore,
                 std::unique_ptr<QSettings> identityStore, QObject* parent = nullptr);
    ~BaseSettings() override;

    virtual QRect defaultWindowRect() const = 0;
    virtual bool defaultIsFullScreen() const = 0;
    virtual bool defaultIsLightSchema() const = 0;
    virtual bool defaultIsConsoleEnabled() const = 0;
    virtual bool defaultIsNavigationClutchMode() const = 0;
    virtual bool defaultIsAutoUpdateOn() const = 0;
    virtual QString defaultSoftwareUpdateUrl() const = 0;
    virtual QString defaultZovSubnets() const = 0;
    virtual QString defaultGAClientID() const = 0;
    virtual QString defaultFeedbackEmail() const = 0;
    virtual unsigned int defaultUiScaleType() const = 0;
    virtual unsigned int defaultOpenFileViewMode() const = 0;
    virtual unsigned int defaultOpenFileSortType() const = 0;
    virtual int defaultMajorVersion() const = 0;
    virtual int defaultMinorVersion() const = 0;
    virtual int defaultBuildNumber() const = 0;
    virtual bool defaultIsReleaseBuild() const = 0;

    bool isLightSchema() const;
    bool isFullScreen() const;
    bool isConsoleEnabled() const;
    bool isNavigationClutchMode() const;
    bool isAutoUpdateOn() const;
    QString softwareUpdateUrl() const;
    QString zovSubnets() const;
    QRect mainWindowRect() const;
    QString GAClientID() const;
    ScaleType uiScaleType() const;
    int majorVersion() const;
    int minorVersion() const;
    int buildNumber() const;
    bool isReleaseBuild() const;
    int openFileViewMode() const;
    int openFileSortType() const;
    BaseListModel* advancedSettings() { return &m_advancedSettings; }

    void setIsLightSchema(bool is_light_schema);
    void setIsFullScreen(bool is_full_screen);
    void setIsConsoleEnabled(bool is_console_enabled);
    void setIsNavigationClutchMode(bool is_enabled);
    void setIsAutoUpdateOn(bool is_auto_update_on);
    void setSoftwareUpdateUrl(const QString& software_update_url);
    void setZovSubnets(const QString& zov_subnets);
    void setMainWindowRect(const QRect& main_window_rect);
    void setGAClientID(const QString& ga_client_id);
    void setUiScaleType(ScaleType type);
    void setMajorVersion(int major_version);
    void setMinorVersion(int minor_version);
    void setBuildNumber(int build_number);
    void setIsReleaseBuild(bool is_release);
    void setOpenFileViewMode(int view_mode);
    void setOpenFileSortType(int sort_type);
    void setFeedbackEmail(const QString& email);

    // Every setting but the view mode back to its default; both path sets emptied, in the store too.
    Q_INVOKABLE void restoreDefault();
    Q_INVOKABLE QVariant userInputHistory(const QString& input_object_name) const;
    Q_INVOKABLE void setUserInputHistory(const QString& input_object_name, const QStringList& value);

    // A folder is kept by its canonical path when it exists, as given otherwise.
    void updateOpenFileLocation(const QString& path, bool add);
    void updatePinnedFile(const QString& path, bool add);
    const QSet<QString>& openFileLocations() const { return m_openFileLocations; }
    const QSet<QString>& pinnedFiles() const { return m_pinnedFiles; }

signals:
    void isLightSchemaChanged(bool is_light_schema);
    void isConsoleEnabledChanged(bool is_console_enabled);
    void isNavigationClutchModeChanged(bool is_enabled);
    void isFullScreenChanged(bool is_full_screen);
    void isAutoUpdateOnChanged(bool is_auto_update_on);
    void softwareUpdateUrlChanged(QString software_update_url);
    void zovSubnetsChanged(QString zov_subnets);
    void mainWindowRectChanged(QRect main_window_rect);
    void GAClientIDChanged(QString ga_client_id);
    void UiScaleTypeChanged(ZOV::BaseSettings::ScaleType type);
    void majorVersionChanged(int major_version);
    void minorVersionChanged(int minor_version);
    void buildNumberChanged(int build_number);
    void isReleaseBuildChanged(bool is_release);
    void openFileViewModeChanged(int view_mode);

protected:
    // A stored list as a QStringList. A file store gives back a one-element list as its text and an empty
    // list as an invalid value; both read as the list that was stored.
    static QStringList ReadStringList(const QSettings& store, const QString& key);
    // Fills both path sets from their stored lists; the owning application decides when.
    void LoadStoredSets();

    QSettings& SettingsStore() { return *m_settingsStore; }
    QSettings& IdentityStore() { return *m_identityStore; }
    const Keys& StoreKeys() const { return m_keys; }

private:
    static int IntegerRule(const QVariant& value);
    static QRect RectangleRule(const QVariant& value);
    // Writes value under key when it differs from the stored one; true when it wrote.
    static bool Update(QSettings& store, const QString& key, bool differs, const QVariant& value);
    // Stores the set sorted, so that the stored list does not depend on hash order.
    void StoreSet(const QString& key, const QSet<QString>& set);

    const Keys m_keys;
    const std::unique_ptr<QSettings> m_settingsStore;
    const std::unique_ptr<QSettings> m_identityStore;
    BaseListModel m_advancedSettings;

protected:
    QSet<QString> m_pinnedFiles;
    QSet<QString> m_openFileLocations;
};
} // namespace ZOV
