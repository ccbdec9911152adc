// capture-picker FOLDER: shows the captures of FOLDER through the capture-file dialog, opens the first
// and prints its path.

#include <Utils/Logging/Log.h>
#include <Utils/QT/BasePresenters/BaseSettings.h>
#include <Utils/QT/Oriscope/HostInterfaces.h>
#include <Utils/QT/Oriscope/IOpenFilePresenter.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QTimer>

#include <cstdio>
#include <map>
#include <memory>
#include <string>

// The dialog shares the host's logger through this export.
extern "C" __attribute__((visibility("default"))) void*
StaticSingletonFactory(const char* type_name, void* (*creator)(), void (*)(void*))
{
    // Keyed by the text of the name, so equal names held at different addresses in the host and
    // the dialog find the same instance.
    static std::map<std::string, void*> s_instances;
    // A reference into a std::map stays valid when other entries are added, so a creator may
    // itself ask this factory for another type. A request without a creator leaves a null entry,
    // which a later request with one fills.
    void*& instance = s_instances[type_name];
    if (instance == nullptr && creator != nullptr)
        instance = creator();
    return instance;
}

namespace
{
class Settings : public ZOV::BaseSettings
{
public:
    // Loading happens here and not in the base constructor because virtual calls reach the
    // defaults below only once the base part is built.
    Settings() : BaseSettings(MakeKeys(), Store("picker"), Store("picker-identity")) { LoadStoredSets(); }

    QRect defaultWindowRect() const override { return QRect(0, 0, 800, 600); }
    bool defaultIsFullScreen() const override { return false; }
    bool defaultIsLightSchema() const override { return true; }
    bool defaultIsConsoleEnabled() const override { return false; }
    bool defaultIsNavigationClutchMode() const override { return false; }
    bool defaultIsAutoUpdateOn() const override { return false; }
    QString defaultSoftwareUpdateUrl() const override { return {}; }
    QString defaultZovSubnets() const override { return {}; }
    QString defaultGAClientID() const override { return {}; }
    QString defaultFeedbackEmail() const override { return {}; }
    unsigned int defaultUiScaleType() const override { return Medium; }
    unsigned int defaultOpenFileViewMode() const override { return 0; }
    unsigned int defaultOpenFileSortType() const override { return 1; }
    int defaultMajorVersion() const override { return 1; }
    int defaultMinorVersion() const override { return 0; }
    int defaultBuildNumber() const override { return 0; }
    bool defaultIsReleaseBuild() const override { return false; }

private:
    // Static, like Store, because both run to make the base constructor's arguments, before there
    // is an object to call them on.
    static Keys MakeKeys()
    {
        Keys keys;
        keys.pinnedFiles = "captures/pinned";
        keys.openFileViewMode = "captures/viewMode";
        keys.openFileLocations = "captures/locations";
        keys.openFileSortType = "captures/sortType";
        return keys;
    }
    // Each name gives its own INI file in the user's scope, so the two stores stay separate.
    static std::unique_ptr<QSettings> Store(const QString& name)
    {
        return std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope, "picker", name);
    }
};

class Opener : public IFileOpener
{
public:
    CaptureFilesStorage::IProgress* OpenFile(const QString& path, ZOV::IFileInfo*) override
    {
        std::printf("open %s\n", path.toUtf8().constData());
        // A zero timer fires only after control is back in the event loop, so the dialog can
        // finish this call before the program quits. Quitting this way makes exec return 0.
        QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        return nullptr;
    }
    bool CanOpenFiles() override { return true; }
    bool AcceptFile(ZOV::IFileInfo*) override { return true; }
    QString CheckFile(ZOV::IFileInfo*) override { return {}; }
};

class Errors : public IFileErrorHandler
{
public:
    // Only reports the code. The run goes on until a file is opened or the time limit ends it.
    void OnError(unsigned int code) override { std::fprintf(stderr, "storage error %u\n", code); }
};
} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    // Checked after the application object is made, since Qt removes the options it knows from
    // argc.
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: capture-picker FOLDER\n");
        return 2;
    }
    CLogInterface::GetInstance(); // made here, before the dialog asks the factory for it
    Settings settings;
    Errors errors;
    QQmlEngine engine;
    QQmlComponent component(&engine, QUrl::fromLocalFile(PICKER_QML));
    // Owned here and declared after the engine, so an early return also destroys the picker before
    // its engine.
    std::unique_ptr<QObject> picker(component.create());
    if (!picker)
    {
        std::fprintf(stderr, "%s\n", qPrintable(component.errorString()));
        return 1;
    }
    ZOV::IOpenFilePresenter* host = ZOV::GetHostInterface(picker->property("dialog").value<QObject*>());
    if (host == nullptr)
        return 1;
    constexpr int AllCaptureKinds = 0xFFFF;
    // The opener is shared, but the engine, settings and error handler are passed as plain
    // pointers to locals of main, which outlive the picker.
    host->Initialize(AllCaptureKinds, std::make_shared<Opener>(), &engine, &settings, &errors);
    // QML functions take their arguments as QVariant, so the folder must be wrapped in one for the
    // call to find "browse".
    QMetaObject::invokeMethod(picker.get(), "browse", Q_ARG(QVariant, QString::fromLocal8Bit(argv[1])));

    // Storage events reach the dialog only through this pump.
    QTimer pump;
    // The lambda holds a plain pointer to the host, so the picker must stay alive for as long as
    // the event loop runs.
    QObject::connect(&pump, &QTimer::timeout, [host] { host->ProcessStorageEvents(); });
    pump.start(15);
    // After 60 seconds the program exits with 1, so a dialog that never opens a file fails instead
    // of hanging.
    QTimer::singleShot(60000, &app, [] { QCoreApplication::exit(1); });
    const int result = app.exec();
    // The picker goes while the engine and application still exist. The loop has ended by now, so
    // objects waiting on deleteLater are deleted by sending those events by hand.
    picker.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return result;
}
