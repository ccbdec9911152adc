// The open-file presenter over a folder of Direct3D frames, as a host drives it: Initialize, the folder
// added as a requested open adds it, then the host's event loop (queued calls and storage events) until
// every capture's metadata is shown. Counters: metadata_ms (Initialize to the last metadata shown) and
// gui_stall_ms (the longest single GUI-thread pass: event delivery plus the host's storage-event call,
// which waits on the directory list's mutex while a storage pass holds it) and events_call_ms (the longest
// ProcessStorageEvents call alone).

#include "CaptureFiles.h"
#include "TestSettings.h"

#include "Utils/QT/Oriscope/DirectoryPresenter.h"
#include "Utils/QT/Oriscope/FileListPresenter.h"
#include "Utils/QT/Oriscope/FilePresenter.h"
#include "Utils/QT/Oriscope/IFileOpener.h"
#include "Utils/QT/Oriscope/OpenFilePresenter.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQmlEngine>
#include <QTemporaryDir>
#include <QThread>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>

namespace
{
class AcceptingOpener : public IFileOpener
{
public:
    CaptureFilesStorage::IProgress* OpenFile(const QString&, ZOV::IFileInfo*) override { return nullptr; }
    bool CanOpenFiles() override { return true; }
    bool AcceptFile(ZOV::IFileInfo*) override { return true; }
    QString CheckFile(ZOV::IFileInfo*) override { return QString(); }
};

QTemporaryDir& Scratch()
{
    static QTemporaryDir s_scratch;
    return s_scratch;
}

// One folder of n Direct3D 11 frames per size, written once.
QString FramesFolder(int n)
{
    static std::map<int, QString> s_folders;
    auto found = s_folders.find(n);
    if (found != s_folders.end())
        return found->second;
    const QString folder = Scratch().path() + QStringLiteral("/frames%1").arg(n);
    QDir().mkpath(folder);
    const ZovTest::Bytes frame = ZovTest::DxFrameBytes(ZovTest::SampleDx11Frame());
    for (int i = 0; i < n; ++i)
        ZovTest::WriteBytes(folder.toStdString(), "frame" + std::to_string(i) + ".zov_frame", frame);
    return s_folders.emplace(n, QDir(folder).canonicalPath()).first->second;
}

bool EveryMetadataShown(ZOV::DirectoryListPresenter& list, int n)
{
    if (list.filesCount() != n)
        return false;
    bool shown = true;
    list.ForEachDirectory(
        [&](ZOV::DirectoryPresenter& directory)
        {
            const ZOV::FileListPresenter& files = directory.GetFileList();
            for (int row = 0; row < files.count() && shown; ++row)
                shown = files.GetFile(row)->isInitialized();
            return shown;
        });
    return shown;
}

void BM_InitializeToEveryMetadata(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    const QString folder = FramesFolder(n);
    double total_ms = 0;
    double stall_ms = 0;
    double events_ms = 0;
    for (auto _ : state)
    {
        QQmlEngine engine;
        QTemporaryDir settings_folder;
        ZovTest::SettingsDefaults defaults;
        defaults.openFileSortType = 1;
        ZovTest::TestSettings settings(settings_folder.path(), defaults);
        auto opener = std::make_shared<AcceptingOpener>();
        auto presenter = std::make_unique<ZOV::OpenFilePresenter>();

        QElapsedTimer timer;
        timer.start();
        presenter->Initialize(0xFFFF, opener, &engine, &settings, nullptr);
        presenter->directoryList()->AddDirectory(folder, false);
        qint64 longest_pass_ns = 0;
        qint64 longest_events_ns = 0;
        while (!EveryMetadataShown(*presenter->directoryList(), n) && timer.elapsed() < 120000)
        {
            QElapsedTimer pass;
            pass.start();
            QCoreApplication::processEvents();
            QElapsedTimer events;
            events.start();
            presenter->ProcessStorageEvents();
            longest_events_ns = std::max(longest_events_ns, events.nsecsElapsed());
            longest_pass_ns = std::max(longest_pass_ns, pass.nsecsElapsed());
            QThread::usleep(500);
        }
        total_ms += static_cast<double>(timer.nsecsElapsed()) / 1e6;
        stall_ms = std::max(stall_ms, static_cast<double>(longest_pass_ns) / 1e6);
        events_ms = std::max(events_ms, static_cast<double>(longest_events_ns) / 1e6);
        presenter.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    state.counters["metadata_ms"] = benchmark::Counter(total_ms / static_cast<double>(state.iterations()));
    state.counters["gui_stall_ms"] = benchmark::Counter(stall_ms);
    state.counters["events_call_ms"] = benchmark::Counter(events_ms);
}
BENCHMARK(BM_InitializeToEveryMetadata)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(3);
} // namespace

int main(int argc, char** argv)
{
    // The presenter reads the launcher configuration under the home folder: keep it away from the user's.
    const QByteArray home = Scratch().path().toUtf8() + "/home";
    QDir().mkpath(QString::fromUtf8(home));
    qputenv("HOME", home);
    qputenv("XDG_CONFIG_HOME", home + "/.config");
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
