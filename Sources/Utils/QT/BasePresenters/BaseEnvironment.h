#pragma once

// Facts about the running application and machine for the views, and small folder and file operations.
// The application sets the values; the removers refuse empty and relative paths and report the outcome.

#include <QObject>
#include <QString>
#include <QUrl>

class QQuickWindow;

namespace ZOV
{
class BaseEnvironment : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString appName READ appName NOTIFY appNameChanged)
    Q_PROPERTY(QString appCopyright READ appCopyright NOTIFY copyrightChanged)
    Q_PROPERTY(QString appVersion READ appVersion CONSTANT)
    Q_PROPERTY(QString buildVersion READ buildVersion CONSTANT)
    Q_PROPERTY(QString buildName READ buildName CONSTANT)
    Q_PROPERTY(QString homeDirectory READ homeDirectory CONSTANT)
    Q_PROPERTY(QUrl homeDirectoryUrl READ homeDirectoryUrl CONSTANT)
    Q_PROPERTY(QString executableDirectory READ executableDirectory CONSTANT)
    Q_PROPERTY(QString platform READ platform CONSTANT)
    Q_PROPERTY(QString localeName READ localeName CONSTANT)
    Q_PROPERTY(QString languageName READ languageName CONSTANT)
    Q_PROPERTY(bool isDeveloperBuild READ isDeveloperBuild CONSTANT)

public:
    explicit BaseEnvironment(QObject* parent = nullptr);
    ~BaseEnvironment() override;

    QString appName() const { return m_app_name; }
    QString appCopyright() const { return m_app_copyright; }
    QString appVersion() const { return m_app_version; }
    QString buildVersion() const { return m_build_version; }
    QString buildName() const { return m_build_name; }
    QString homeDirectory() const { return m_home_directory; }
    QUrl homeDirectoryUrl() const { return QUrl::fromLocalFile(m_home_directory); }
    QString executableDirectory() const { return m_executable_directory; }
    QString platform() const { return m_platform; }
    QString localeName() const { return m_locale_name; }
    QString languageName() const { return m_language_name; }
    bool isDeveloperBuild() const { return m_is_developer_build; }

    // 1.0 without a window.
    Q_INVOKABLE double getDevicePixelRatio(QQuickWindow* pWindow) const;
    // Removes the folder with everything inside; true when no folder is left at the path. A symbolic link
    // is removed as a link, never followed.
    Q_INVOKABLE bool removeDir(const QString& path) const;
    // Removes the file; true when nothing is left at the path. A folder is not removed.
    Q_INVOKABLE bool removeFile(const QString& path) const;

signals:
    void appNameChanged();
    void copyrightChanged();

protected:
    QString m_app_name;
    QString m_app_copyright;
    QString m_app_version;
    QString m_build_version;
    QString m_build_name;
    QString m_home_directory;
    QString m_executable_directory;
    QString m_platform;
    QString m_locale_name;
    QString m_language_name;
    bool m_is_developer_build = false;
};
} // namespace ZOV
