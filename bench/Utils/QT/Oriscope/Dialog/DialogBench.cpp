// The open-file presenter over a folder of Direct3D frames, as a host drives it: Initialize, the folder
// added, then the host's event loop (a 15 ms timer calling ProcessStorageEvents, as the example host does)
// until every capture's metadata is shown.
//
// BM_DialogAgainstStack, interleaved in each iteration: the storage stack alone (the storage library's
// stack over the folder, pumped on one thread as fast as it goes, listing the folder and loading every
// capture's metadata), then the dialog. Counters: stack_ms, dialog_ms, dialog_to_stack (their ratio),
// gui_gap_ms (the largest gap between the ticks of a 5 ms timer on the GUI thread while the dialog loads)
// and events_call_ms (the longest single ProcessStorageEvents call).
// BM_IdleStorageThreadCpu: the storage thread's share of one core while the loaded dialog idles (its
// re-listing included), as idle_cpu_percent, and beside it bare_wake_percent, the share of a thread that
// does nothing but wake once per storage period (what the period alone costs on this machine).
// BM_ImportAgainstCp, interleaved in each iteration: cp of a 1 GB capture, then its import into a listed
// folder through the dialog's storage loop. Counters: cp_mb_per_s, import_mb_per_s, import_to_cp.

#include "BenchDialog.h"
#include "CaptureFiles.h"
#include "TestSettings.h"

#include "Utils/CaptureFileManager/src/StorageFactory.h"
#include "Utils/QT/Oriscope/DirectoryPresenter.h"
#include "Utils/QT/Oriscope/FileListPresenter.h"
#include "Utils/QT/Oriscope/FilePresenter.h"
#include "Utils/QT/Oriscope/OpenFilePresenter.h"
#include "Utils/QT/Oriscope/StorageManager.h"
#include "Utils/Threads/ThreadName.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QQmlEngine>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace
{
using CaptureFilesStorage::IFile;
using CaptureFilesStorage::IFileListener;
using CaptureFilesStorage::IStorageManagerListener;

using ZovBench::AcceptingOpener;
using ZovBench::Scratch;

// One folder of n Direct3D 11 frames per size.
QString FramesFolder(int n)
{
    const ZovTest::Bytes frame = ZovTest::DxFrameBytes(ZovTest::SampleDx11Frame());
    return ZovBench::FramesFolder(n, [&](int) { return frame; });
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

// Counts the metadata that arrive for the files of one storage manager, asking for each file's as it is
// listed.
class MetadataCounter : public gear_box::SelfTarget<MetadataCounter, IStorageManagerListener>,
                        public IStorageManagerListener
{
public:
    void OnNewFile(IFile* file) override
    {
        m_listeners.push_back(std::make_unique<FileListener>(*this));
        file->Connect(m_listeners.back().get());
        file->LoadStats();
    }
    void OnFilesListed(bool) override {}
    void OnError(uint32_t) override {}
    void OnManagerDestroyed() override {}

    int stats = 0;

private:
    class FileListener : public gear_box::SelfTarget<FileListener, IFileListener>, public IFileListener
    {
    public:
        explicit FileListener(MetadataCounter& counter) : m_counter(counter) {}
        void OnStatsLoaded(const CaptureFilesStorage::FileStats&) override { ++m_counter.stats; }

    private:
        MetadataCounter& m_counter;
    };

    std::vector<std::unique_ptr<FileListener>> m_listeners;
};

// The storage stack alone on one thread: storage steps until none is left, then every queued event.
double StackAloneMs(const QString& folder, int n)
{
    const std::unique_ptr<CaptureFilesStorage::IStorageServer> no_upstream;
    const auto storage = CreateStorage(folder.toStdString().c_str(), no_upstream, true);
    const auto queues = CreateAsyncStorage(storage);
    const auto manager = CreateStorageManager(0xFFFF, queues);
    MetadataCounter counter;
    manager->Connect(&counter);
    QElapsedTimer timer;
    timer.start();
    manager->RefreshFiles();
    while (counter.stats < n && timer.elapsed() < 120000)
    {
        while (storage->DoWork(0))
        {
        }
        while (queues->DoWork(0))
        {
        }
    }
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

// One dialog as a host holds it.
class Dialog
{
public:
    explicit Dialog(const QString& folder)
        : m_settings(m_settings_folder.path(), Defaults()), m_opener(std::make_shared<AcceptingOpener>()),
          m_presenter(std::make_unique<ZOV::OpenFilePresenter>())
    {
        m_timer.start();
        m_presenter->Initialize(0xFFFF, m_opener, &m_engine, &m_settings, nullptr);
        m_presenter->directoryList()->AddDirectory(folder, false);
    }
    ~Dialog()
    {
        m_presenter.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    ZOV::DirectoryListPresenter& List() { return *m_presenter->directoryList(); }
    double ElapsedMs() const { return static_cast<double>(m_timer.nsecsElapsed()) / 1e6; }

    // The host's event loop until done answers true (checked after each event delivery) or the time is
    // up; a 5 ms timer meanwhile records the largest gap between its ticks.
    bool RunUntil(const std::function<bool()>& done, int timeout_ms)
    {
        QEventLoop loop;
        QTimer events;
        events.setTimerType(Qt::PreciseTimer);
        bool is_done = false;
        QObject::connect(&events, &QTimer::timeout,
                         [&]
                         {
                             QElapsedTimer call;
                             call.start();
                             m_presenter->ProcessStorageEvents();
                             longest_events_call_ms = std::max(
                                 longest_events_call_ms, static_cast<double>(call.nsecsElapsed()) / 1e6);
                             if (done())
                             {
                                 is_done = true;
                                 loop.quit();
                             }
                         });
        QTimer ticks;
        ticks.setTimerType(Qt::PreciseTimer);
        QElapsedTimer since_tick;
        since_tick.start();
        QObject::connect(&ticks, &QTimer::timeout,
                         [&]
                         {
                             longest_tick_gap_ms = std::max(
                                 longest_tick_gap_ms, static_cast<double>(since_tick.nsecsElapsed()) / 1e6);
                             since_tick.restart();
                         });
        QTimer::singleShot(timeout_ms, &loop, &QEventLoop::quit);
        events.start(15);
        ticks.start(5);
        loop.exec();
        return is_done;
    }

    double longest_tick_gap_ms = 0;
    double longest_events_call_ms = 0;

private:
    static ZovTest::SettingsDefaults Defaults()
    {
        ZovTest::SettingsDefaults defaults;
        defaults.openFileSortType = 1;
        return defaults;
    }

    QQmlEngine m_engine;
    QTemporaryDir m_settings_folder;
    ZovTest::TestSettings m_settings;
    std::shared_ptr<AcceptingOpener> m_opener;
    std::unique_ptr<ZOV::OpenFilePresenter> m_presenter;
    QElapsedTimer m_timer;
};

void BM_DialogAgainstStack(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    const QString folder = FramesFolder(n);
    double stack_ms = 0;
    double dialog_ms = 0;
    double gap_ms = 0;
    double events_ms = 0;
    for (auto _ : state)
    {
        stack_ms += StackAloneMs(folder, n);
        Dialog dialog(folder);
        if (!dialog.RunUntil([&] { return EveryMetadataShown(dialog.List(), n); }, 120000))
            state.SkipWithError("the dialog did not show every metadata in time");
        dialog_ms += dialog.ElapsedMs();
        gap_ms = std::max(gap_ms, dialog.longest_tick_gap_ms);
        events_ms = std::max(events_ms, dialog.longest_events_call_ms);
    }
    const auto iterations = static_cast<double>(state.iterations());
    state.counters["stack_ms"] = benchmark::Counter(stack_ms / iterations);
    state.counters["dialog_ms"] = benchmark::Counter(dialog_ms / iterations);
    state.counters["dialog_to_stack"] = benchmark::Counter(dialog_ms / stack_ms);
    state.counters["gui_gap_ms"] = benchmark::Counter(gap_ms);
    state.counters["events_call_ms"] = benchmark::Counter(events_ms);
}
BENCHMARK(BM_DialogAgainstStack)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(3);

// The scheduler's account of a thread's time on a core, by the thread's name (its first 15 bytes), in
// nanoseconds; -1 when not found.
qint64 ThreadCpuNs(const QByteArray& name)
{
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
    {
        QFile comm(tasks.filePath(task + QStringLiteral("/comm")));
        if (!comm.open(QIODevice::ReadOnly) || comm.readAll().trimmed() != name.left(15))
            continue;
        QFile schedstat(tasks.filePath(task + QStringLiteral("/schedstat")));
        if (!schedstat.open(QIODevice::ReadOnly))
            return -1;
        return schedstat.readAll().split(' ').value(0).toLongLong();
    }
    return -1;
}

constexpr const char* StorageThreadName = "HandleStorageThread";
constexpr const char* WakerName = "BenchWaker";

void BM_IdleStorageThreadCpu(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    const QString folder = FramesFolder(n);
    constexpr int IdleMs = 12000;
    double percent = 0;
    double wake_percent = 0;
    for (auto _ : state)
    {
        Dialog dialog(folder);
        if (!dialog.RunUntil([&] { return EveryMetadataShown(dialog.List(), n); }, 120000))
            state.SkipWithError("the dialog did not show every metadata in time");
        // Beside it, a thread that only wakes once every storage period: what the wake-ups alone cost here.
        std::atomic<bool> is_idling{true};
        std::thread waker(
            [&is_idling]
            {
                SetThreadName(WakerName);
                auto wake = std::chrono::steady_clock::now();
                while (is_idling)
                {
                    wake += ZOV::OpenFilePresenter::StoragePassPeriod;
                    std::this_thread::sleep_until(wake);
                }
            });
        const qint64 before = ThreadCpuNs(StorageThreadName);
        QElapsedTimer idle;
        idle.start();
        const qint64 waker_before = ThreadCpuNs(WakerName);
        dialog.RunUntil([] { return false; }, IdleMs);
        const qint64 used = ThreadCpuNs(StorageThreadName) - before;
        const qint64 waker_used = ThreadCpuNs(WakerName) - waker_before;
        const auto idle_ns = static_cast<double>(idle.nsecsElapsed());
        is_idling = false;
        waker.join();
        percent = std::max(percent, 100.0 * static_cast<double>(used) / idle_ns);
        wake_percent = std::max(wake_percent, 100.0 * static_cast<double>(waker_used) / idle_ns);
    }
    state.counters["idle_cpu_percent"] = benchmark::Counter(percent);
    state.counters["bare_wake_percent"] = benchmark::Counter(wake_percent);
}
BENCHMARK(BM_IdleStorageThreadCpu)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(1);

// A Direct3D 11 frame padded to 1 GB with counting bytes (no holes, so cp cannot skip them), written once.
QString LargeCapture()
{
    static QString s_path;
    if (!s_path.isEmpty())
        return s_path;
    const QString folder = Scratch().path() + QStringLiteral("/large");
    QDir().mkpath(folder);
    const std::string path = ZovTest::WriteDxFrame(folder.toStdString(), "large.zov_frame");
    std::ofstream stream(path, std::ios::binary | std::ios::app);
    std::vector<char> block(1 << 20);
    for (size_t i = 0; i < block.size(); ++i)
        block[i] = static_cast<char>(i * 7 + 1);
    for (int mb = 0; mb < 1024 && stream; ++mb)
        stream.write(block.data(), static_cast<std::streamsize>(block.size()));
    s_path = stream ? QString::fromStdString(path) : QString();
    return s_path;
}

class ProgressEnd : public gear_box::SelfTarget<ProgressEnd, CaptureFilesStorage::IProgressListener>,
                    public CaptureFilesStorage::IProgressListener
{
public:
    void OnCaptureFileProgressCanceled() override { ended = true; }
    void OnCaptureFileProgressError(uint32_t code) override
    {
        ended = true;
        error = code;
    }
    void OnCaptureFileProgressCompleted() override { ended = completed = true; }

    bool ended = false;
    bool completed = false;
    uint32_t error = 0;
};

void BM_ImportAgainstCp(benchmark::State& state)
{
    const QString source = LargeCapture();
    if (source.isEmpty())
    {
        state.SkipWithError("the 1 GB capture could not be written");
        return;
    }
    const double megabytes = static_cast<double>(QFileInfo(source).size()) / (1024.0 * 1024.0);
    const QString cp_folder = Scratch().path() + QStringLiteral("/cp");
    const QString import_folder = Scratch().path() + QStringLiteral("/import");
    QDir().mkpath(cp_folder);
    QDir().mkpath(import_folder);
    double cp_s = 0;
    double import_s = 0;
    for (auto _ : state)
    {
        const QString cp_copy = cp_folder + QStringLiteral("/large.zov_frame");
        QFile::remove(cp_copy);
        QElapsedTimer cp_timer;
        cp_timer.start();
        if (QProcess::execute(QStringLiteral("cp"), {source, cp_copy}) != 0)
            state.SkipWithError("cp failed");
        cp_s += static_cast<double>(cp_timer.nsecsElapsed()) / 1e9;

        QFile::remove(import_folder + QStringLiteral("/large.zov_frame"));
        Dialog dialog(import_folder);
        dialog.RunUntil([&] { return !dialog.List().IsLoading(); }, 10000);
        // By its path: the launcher's default capture folder is listed too.
        const std::shared_ptr<ZOV::DirectoryPresenter> sp_directory =
            dialog.List().FindDirectory(import_folder);
        const std::shared_ptr<CaptureFilesStorage::IStorageManager> sp_manager =
            sp_directory->GetStorageManager()->GetManager();
        ProgressEnd end;
        QElapsedTimer import_timer;
        import_timer.start();
        sp_manager->ImportCapture(source.toUtf8().constData())->Connect(&end);
        dialog.RunUntil([&] { return end.ended; }, 600000);
        import_s += static_cast<double>(import_timer.nsecsElapsed()) / 1e9;
        if (!end.completed)
            state.SkipWithError(("the import did not complete, error " + std::to_string(end.error)).c_str());
    }
    const auto iterations = static_cast<double>(state.iterations());
    state.counters["cp_mb_per_s"] = benchmark::Counter(megabytes * iterations / cp_s);
    state.counters["import_mb_per_s"] = benchmark::Counter(megabytes * iterations / import_s);
    state.counters["import_to_cp"] = benchmark::Counter(cp_s / import_s);
}
BENCHMARK(BM_ImportAgainstCp)->Unit(benchmark::kMillisecond)->Iterations(2);
} // namespace

int main(int argc, char** argv)
{
    return ZovBench::RunDialogBenchmarks(argc, argv);
}
