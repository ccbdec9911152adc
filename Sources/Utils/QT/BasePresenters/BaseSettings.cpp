/*
 * Exposes application settings backed by two QSettings stores, one for general settings and one
 * for the client id and feedback email. Getters read the store at each call and fall back to a
 * default when the key is absent; most setters compare with the getter, write through Update and
 * then emit their signal. Pinned files and open-file locations are different: they live in memory
 * as sets and are written back whole after each change. The constructor does not fill them, so
 * LoadStoredSets has to run before the first update, or the stored paths would be overwritten.
 */
#include "Utils/QT/BasePresenters/BaseSettings.h"

#include <QDir>

#include <utility>

namespace ZOV
{
AdvancedSetting::AdvancedSetting(QString name, QString description)
    : m_name(std::move(name)), m_description(std::move(description))
{
}

// Takes ownership of both stores. They must not be null, since the accessors dereference them
// without a test.
BaseSettings::BaseSettings(Keys keys, std::unique_ptr<QSettings> settingsStore,
                           std::unique_ptr<QSettings> identityStore, QObject* parent)
    : QObject(parent), m_keys(std::move(keys)), m_settingsStore(std::move(settingsStore)),
      m_identityStore(std::move(identityStore)), m_advancedSettings(nullptr, true)
{
    // Queued connections and signal spies need the scale type's name.
    qRegisterMetaType<ScaleType>();
    // The model is built read-only, so its setData refuses writes and its items get no change
    // handlers. The roles are needed for delegates to read the settings by property name.
    m_advancedSettings.InitRoles(AdvancedSetting::staticMetaObject);
}

BaseSettings::~BaseSettings() = default;

// Accepts a number stored in another form, such as the text "12" from an INI file, which gives 12.
// Text such as "abc" gives 0 and not the setting's default, because the default applies only when
// the key is absent.
int BaseSettings::IntegerRule(const QVariant& value)
{
    if (value.userType() == QMetaType::Int)
        return value.toInt();
    QVariant converted = value;
    return converted.convert(QMetaType::Int) ? converted.toInt() : 0;
}

// A stored value that cannot become a rectangle gives a null QRect; as with IntegerRule, the
// default covers only an absent key.
QRect BaseSettings::RectangleRule(const QVariant& value)
{
    if (value.userType() == QMetaType::QRect)
        return value.toRect();
    QVariant converted = value;
    return converted.convert(QMetaType::QRect) ? converted.toRect() : QRect();
}

// Writes only a differing value and returns whether it did, so a setter emits after the store
// holds the new value. Since getters supply defaults, setting a default on an absent key writes
// nothing, and the key stays absent.
bool BaseSettings::Update(QSettings& store, const QString& key, bool differs, const QVariant& value)
{
    if (!differs)
        return false;
    store.setValue(key, value);
    return true;
}

// Nothing is cached here or in the getters below, so a value changed in the store shows at the
// next call.
bool BaseSettings::isLightSchema() const
{
    return m_settingsStore->value(m_keys.lightSchema, defaultIsLightSchema()).toBool();
}

bool BaseSettings::isFullScreen() const
{
    return m_settingsStore->value(m_keys.fullScreen, defaultIsFullScreen()).toBool();
}

bool BaseSettings::isConsoleEnabled() const
{
    return m_settingsStore->value(m_keys.consoleEnabled, defaultIsConsoleEnabled()).toBool();
}

bool BaseSettings::isNavigationClutchMode() const
{
    return m_settingsStore->value(m_keys.navigationClutchMode, defaultIsNavigationClutchMode()).toBool();
}

bool BaseSettings::isAutoUpdateOn() const
{
    return m_settingsStore->value(m_keys.autoUpdate, defaultIsAutoUpdateOn()).toBool();
}

QString BaseSettings::softwareUpdateUrl() const
{
    return m_settingsStore->value(m_keys.softwareUpdateUrl, defaultSoftwareUpdateUrl()).toString();
}

QString BaseSettings::zovSubnets() const
{
    return m_settingsStore->value(m_keys.subnets, defaultZovSubnets()).toString();
}

QRect BaseSettings::mainWindowRect() const
{
    return RectangleRule(m_settingsStore->value(m_keys.mainWindowRect, defaultWindowRect()));
}

// Kept in the identity store, so replacing or clearing the settings store leaves the id alone.
QString BaseSettings::GAClientID() const
{
    return m_identityStore->value(m_keys.clientId, defaultGAClientID()).toString();
}

BaseSettings::ScaleType BaseSettings::uiScaleType() const
{
    // The type is stored as a plain number; text that is no number becomes the enum value 0.
    return static_cast<ScaleType>(
        IntegerRule(m_settingsStore->value(m_keys.uiScaleType, defaultUiScaleType())));
}

int BaseSettings::majorVersion() const
{
    return m_settingsStore->value(m_keys.majorVersion, defaultMajorVersion()).toInt();
}

int BaseSettings::minorVersion() const
{
    // Read as unsigned, so stored text that is not an unsigned number gives 0.
    return static_cast<int>(m_settingsStore->value(m_keys.minorVersion, defaultMinorVersion()).toUInt());
}

int BaseSettings::buildNumber() const
{
    return static_cast<int>(m_settingsStore->value(m_keys.buildNumber, defaultBuildNumber()).toUInt());
}

bool BaseSettings::isReleaseBuild() const
{
    return m_settingsStore->value(m_keys.releaseBuild, defaultIsReleaseBuild()).toBool();
}

int BaseSettings::openFileViewMode() const
{
    return IntegerRule(m_settingsStore->value(m_keys.openFileViewMode, defaultOpenFileViewMode()));
}

int BaseSettings::openFileSortType() const
{
    return IntegerRule(m_settingsStore->value(m_keys.openFileSortType, defaultOpenFileSortType()));
}

// The pattern of the setters below: compare with the getter, write on a difference, then signal. A
// slot that calls the setter again with the same value ends there, because the getter already
// returns it.
void BaseSettings::setIsLightSchema(bool is_light_schema)
{
    if (Update(*m_settingsStore, m_keys.lightSchema, is_light_schema != isLightSchema(), is_light_schema))
        emit isLightSchemaChanged(is_light_schema);
}

void BaseSettings::setIsFullScreen(bool is_full_screen)
{
    if (Update(*m_settingsStore, m_keys.fullScreen, is_full_screen != isFullScreen(), is_full_screen))
        emit isFullScreenChanged(is_full_screen);
}

void BaseSettings::setIsConsoleEnabled(bool is_console_enabled)
{
    if (Update(*m_settingsStore, m_keys.consoleEnabled, is_console_enabled != isConsoleEnabled(),
               is_console_enabled))
        emit isConsoleEnabledChanged(is_console_enabled);
}

void BaseSettings::setIsNavigationClutchMode(bool is_enabled)
{
    if (Update(*m_settingsStore, m_keys.navigationClutchMode, is_enabled != isNavigationClutchMode(),
               is_enabled))
        emit isNavigationClutchModeChanged(is_enabled);
}

void BaseSettings::setIsAutoUpdateOn(bool is_auto_update_on)
{
    if (Update(*m_settingsStore, m_keys.autoUpdate, is_auto_update_on != isAutoUpdateOn(), is_auto_update_on))
        emit isAutoUpdateOnChanged(is_auto_update_on);
}

void BaseSettings::setSoftwareUpdateUrl(const QString& software_update_url)
{
    if (Update(*m_settingsStore, m_keys.softwareUpdateUrl, software_update_url != softwareUpdateUrl(),
               software_update_url))
        emit softwareUpdateUrlChanged(software_update_url);
}

void BaseSettings::setZovSubnets(const QString& zov_subnets)
{
    if (Update(*m_settingsStore, m_keys.subnets, zov_subnets != zovSubnets(), zov_subnets))
        emit zovSubnetsChanged(zov_subnets);
}

void BaseSettings::setMainWindowRect(const QRect& main_window_rect)
{
    if (Update(*m_settingsStore, m_keys.mainWindowRect, main_window_rect != mainWindowRect(),
               main_window_rect))
        emit mainWindowRectChanged(main_window_rect);
}

void BaseSettings::setGAClientID(const QString& ga_client_id)
{
    if (Update(*m_identityStore, m_keys.clientId, ga_client_id != GAClientID(), ga_client_id))
        emit GAClientIDChanged(ga_client_id);
}

void BaseSettings::setUiScaleType(ScaleType type)
{
    // Saved as an unsigned number instead of an enum, so the store needs no knowledge of the type;
    // uiScaleType casts it back.
    if (Update(*m_settingsStore, m_keys.uiScaleType, type != uiScaleType(), static_cast<unsigned int>(type)))
        emit UiScaleTypeChanged(type);
}

void BaseSettings::setMajorVersion(int major_version)
{
    if (Update(*m_settingsStore, m_keys.majorVersion, major_version != majorVersion(), major_version))
        emit majorVersionChanged(major_version);
}

void BaseSettings::setMinorVersion(int minor_version)
{
    if (Update(*m_settingsStore, m_keys.minorVersion, minor_version != minorVersion(), minor_version))
        emit minorVersionChanged(minor_version);
}

void BaseSettings::setBuildNumber(int build_number)
{
    if (Update(*m_settingsStore, m_keys.buildNumber, build_number != buildNumber(), build_number))
        emit buildNumberChanged(build_number);
}

void BaseSettings::setIsReleaseBuild(bool is_release)
{
    if (Update(*m_settingsStore, m_keys.releaseBuild, is_release != isReleaseBuild(), is_release))
        emit isReleaseBuildChanged(is_release);
}

void BaseSettings::setOpenFileViewMode(int view_mode)
{
    if (Update(*m_settingsStore, m_keys.openFileViewMode, view_mode != openFileViewMode(),
               static_cast<unsigned int>(view_mode)))
        emit openFileViewModeChanged(view_mode);
}

// Update's result is dropped because a new sort type is not signalled.
void BaseSettings::setOpenFileSortType(int sort_type)
{
    Update(*m_settingsStore, m_keys.openFileSortType, sort_type != openFileSortType(),
           static_cast<unsigned int>(sort_type));
}

void BaseSettings::setFeedbackEmail(const QString& email)
{
    // Compared with the stored address directly, with the default standing in for an absent key.
    // No signal follows a change.
    const QString current = m_identityStore->value(m_keys.feedbackEmail, defaultFeedbackEmail()).toString();
    Update(*m_identityStore, m_keys.feedbackEmail, email != current, email);
}

// Goes through the setters, so only values that differ from their defaults are written and
// signalled. The two path sets have no such setter and are emptied by hand, without a signal.
void BaseSettings::restoreDefault()
{
    setIsLightSchema(defaultIsLightSchema());
    setIsFullScreen(defaultIsFullScreen());
    setIsAutoUpdateOn(defaultIsAutoUpdateOn());
    setIsConsoleEnabled(defaultIsConsoleEnabled());
    setIsNavigationClutchMode(defaultIsNavigationClutchMode());
    setSoftwareUpdateUrl(defaultSoftwareUpdateUrl());
    setZovSubnets(defaultZovSubnets());
    setMainWindowRect(defaultWindowRect());
    setGAClientID(defaultGAClientID());
    setFeedbackEmail(defaultFeedbackEmail());
    setUiScaleType(static_cast<ScaleType>(defaultUiScaleType()));
    setOpenFileSortType(static_cast<int>(defaultOpenFileSortType()));
    setMajorVersion(defaultMajorVersion());
    setMinorVersion(defaultMinorVersion());
    setBuildNumber(defaultBuildNumber());
    setIsReleaseBuild(defaultIsReleaseBuild());
    // Emptied in the store as well, or the next start would bring the old paths back.
    m_pinnedFiles.clear();
    m_openFileLocations.clear();
    StoreSet(m_keys.pinnedFiles, m_pinnedFiles);
    StoreSet(m_keys.openFileLocations, m_openFileLocations);
}

// Each input object has its own list under the prefix followed by its name; a name with no history
// gives an empty list.
QVariant BaseSettings::userInputHistory(const QString& input_object_name) const
{
    return ReadStringList(*m_settingsStore, m_keys.userInputHistoryPrefix + input_object_name);
}

void BaseSettings::setUserInputHistory(const QString& input_object_name, const QStringList& value)
{
    // Replaces the whole list without comparing it to the old one, and emits nothing.
    m_settingsStore->setValue(m_keys.userInputHistoryPrefix + input_object_name, value);
}

void BaseSettings::updateOpenFileLocation(const QString& path, bool add)
{
    const QDir dir(path);
    // The canonical form lets different spellings of one directory, such as a path through a
    // symbolic link, share one entry. canonicalPath is empty for a missing directory, so then the
    // path is used as given, which also lets a deleted location be removed by its stored name.
    const QString location = dir.exists() ? dir.canonicalPath() : path;
    if (add)
        m_openFileLocations.insert(location);
    else
        m_openFileLocations.remove(location);
    StoreSet(m_keys.openFileLocations, m_openFileLocations);
}

// The path is used exactly as given, so unpinning needs the same spelling as pinning. Adding a
// path twice keeps one entry.
void BaseSettings::updatePinnedFile(const QString& path, bool add)
{
    if (add)
        m_pinnedFiles.insert(path);
    else
        m_pinnedFiles.remove(path);
    StoreSet(m_keys.pinnedFiles, m_pinnedFiles);
}

void BaseSettings::StoreSet(const QString& key, const QSet<QString>& set)
{
    QStringList list(set.begin(), set.end());
    // A QSet has no fixed order; sorting makes equal sets produce the same stored list.
    list.sort();
    m_settingsStore->setValue(key, list);
}

QStringList BaseSettings::ReadStringList(const QSettings& store, const QString& key)
{
    const QVariant value = store.value(key);
    if (!value.isValid())
        return {};
    // QSettings can return a list of one entry as a plain string, as it does from INI files, so a
    // single path has to be wrapped in a list again.
    if (value.userType() == QMetaType::QString)
        return {value.toString()};
    return value.toStringList();
}

// Replaces both sets with the stored ones and emits nothing. Changes already made in memory are
// written by StoreSet at once, so after a regular update a reload brings the same paths back.
void BaseSettings::LoadStoredSets()
{
    const QStringList pinned = ReadStringList(*m_settingsStore, m_keys.pinnedFiles);
    const QStringList locations = ReadStringList(*m_settingsStore, m_keys.openFileLocations);
    m_pinnedFiles = QSet<QString>(pinned.begin(), pinned.end());
    m_openFileLocations = QSet<QString>(locations.begin(), locations.end());
}
} // namespace ZOV
