// oriscope-host: a small host of the capture-file dialog.
//
//   oriscope-host [FOLDER...] [--log-folder DIR]     a window over the dialog, the folders added
//   oriscope-host --list [FOLDER...] [--log-folder DIR]
//                                                    prints the captures of the dialog's folders and of
//                                                    the folders given, then exits; needs no display
//
// The plug-in is found through the QML import path (the build's qml folder is added; QML2_IMPORT_PATH
// works too). Settings live in $XDG_CONFIG_HOME/Trellan/oriscope-host.ini.

#include "CaptureLister.h"
#include "HostServices.h"
#include "HostSettings.h"

#include "Utils/Logging/Log.h"
#include "Utils/QT/Oriscope/IOpenFilePresenter.h"

#include <QCommandLineParser>
#include <QDir>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQmlContext>
#include <QTimer>

#include <cstdio>
#include <memory>

namespace
{
// Every capture kind the dialog knows.
constexpr int AllCaptureKinds = 0xFFFF;
constexpr int ListTimeoutMs = 60000;

int RunList(QQmlEngine& engine, const QStringList& folders, OriscopeHost::HostSettings& settings)
{
    QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/Headless.qml")));
    std::unique_ptr<QObject> root(component.create());
    QObject* presenter = root ? root->property("dialog").value<QObject*>() : nullptr;
    ZOV::IOpenFilePresenter* host_interface = ZOV::GetHostInterface(presenter);
    if (host_interface == nullptr)
    {
        std::fprintf(stderr, "oriscope-host: the dialog did not load: %s\n",
                     component.errorString().toUtf8().constData());
        return 1;
    }
    auto opener = std::make_shared<OriscopeHost::HostFileOpener>();
    OriscopeHost::HostErrorHandler errors;
    host_interface->Initialize(AllCaptureKinds, opener, &engine, &settings, &errors);

    OriscopeHost::CaptureLister lister(presenter, host_interface);
    const OriscopeHost::ListingFigures figures = lister.Run(folders, ListTimeoutMs);
    lister.Print(stdout);
    std::fprintf(
        stderr, "oriscope-host: %d captures, metadata after %lld ms%s, longest event-loop pass %lld ms\n",
        figures.captures, static_cast<long long>(figures.metadata_ms),
        figures.complete ? "" : " (time limit reached)", static_cast<long long>(figures.longest_pass_ms));
    root.reset();
    return 0;
}

// A listing needs no window: unless the user chose a platform (QT_QPA_PLATFORM or -platform), --list runs
// on the offscreen one, so that it works where no display is. Decided before Qt loads its platform.
void ChooseListPlatform(int argc, char** argv)
{
    if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        return;
    bool list = false;
    for (int i = 1; i < argc; ++i)
    {
        const QByteArray argument(argv[i]);
        if (argument == "--")
            break;
        if (argument == "-platform" || argument == "--platform")
            return;
        list = list || argument == "--list";
    }
    if (list)
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

int RunWindow(QQmlApplicationEngine& engine, QGuiApplication& app, const QStringList& folders,
              OriscopeHost::HostSettings& settings)
{
    auto opener = std::make_shared<OriscopeHost::HostFileOpener>();
    OriscopeHost::HostErrorHandler errors;
    engine.load(QUrl(QStringLiteral("qrc:/Main.qml")));
    QObject* window = engine.rootObjects().isEmpty() ? nullptr : engine.rootObjects().first();
    QObject* presenter = window != nullptr ? window->findChild<QObject*>(QStringLiteral("dialog")) : nullptr;
    ZOV::IOpenFilePresenter* host_interface = ZOV::GetHostInterface(presenter);
    if (host_interface == nullptr)
    {
        std::fprintf(stderr, "oriscope-host: the dialog did not load\n");
        return 1;
    }
    host_interface->Initialize(AllCaptureKinds, opener, &engine, &settings, &errors);
    QObject* directory_list = presenter->property("directoryList").value<QObject*>();
    for (const QString& folder : folders)
        QMetaObject::invokeMethod(directory_list, "addDirectory",
                                  Q_ARG(QString, QDir(folder).absolutePath()));
    QTimer events;
    QObject::connect(&events, &QTimer::timeout, [host_interface] { host_interface->ProcessStorageEvents(); });
    events.start(15);
    const int result = app.exec();
    events.stop();
    for (QObject* root : engine.rootObjects())
        delete root;
    return result;
}
} // namespace

int main(int argc, char** argv)
{
    ChooseListPlatform(argc, argv);
    QGuiApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("oriscope-host"));
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Browses capture folders with the capture-file dialog."));
    parser.addHelpOption();
    const QCommandLineOption list_option(
        QStringLiteral("list"), QStringLiteral("Print the captures of the dialog's folders and of the "
                                               "given folders, then exit."));
    const QCommandLineOption log_option(QStringLiteral("log-folder"),
                                        QStringLiteral("Write log files into DIR."), QStringLiteral("DIR"));
    parser.addOption(list_option);
    parser.addOption(log_option);
    parser.addPositionalArgument(QStringLiteral("folders"), QStringLiteral("Folders to add."),
                                 QStringLiteral("[FOLDER...]"));
    parser.process(app);

    // The host makes the shared logger before the plug-in asks for it.
    CLogInterface& log = CLogInterface::GetInstance();
    if (parser.isSet(log_option))
    {
        const QString folder = QDir(parser.value(log_option)).absolutePath();
        QDir().mkpath(folder);
        log.SetFolder(folder.toStdString());
    }

    int result = 0;
    {
        OriscopeHost::HostSettings settings;
        QQmlApplicationEngine engine;
        engine.addImportPath(QStringLiteral(ORISCOPE_QML_DIR));
        if (parser.isSet(list_option))
            result = RunList(engine, parser.positionalArguments(), settings);
        else
            result = RunWindow(engine, app, parser.positionalArguments(), settings);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    OriscopeHost::DestroySingletons();
    return result;
}
