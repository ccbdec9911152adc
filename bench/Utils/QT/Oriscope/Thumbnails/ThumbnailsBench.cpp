// The open-file presenter over one folder of Direct3D frames (half Direct3D 11 with a 128 x 72 BMP
// thumbnail, half Direct3D 12 with a 128 x 72 TGA one), loaded as a host loads it.
// BM_LoadedDialogMemory: resident memory once every metadata is shown (rss_mib), the thumbnail bytes the
// provider holds then (held_mib), and the resident memory after the thumbnails of 50 captures spread over
// the list were asked for and served (rss_after_50_mib). Run one size per process for clean figures:
// --benchmark_filter=BM_LoadedDialogMemory/10000.
// BM_ThumbnailServed: the time from a view's request of a capture's thumbnail to its pixels served, for a
// thumbnail the provider holds and, side by side, for one it let go of (read again from the capture).

#include "BenchDialog.h"
#include "CaptureFiles.h"
#include "CaptureImages.h"
#include "TestSettings.h"

#include "Utils/QT/IconUtils/IconImageProvider.h"
#include "Utils/QT/Oriscope/DirectoryPresenter.h"
#include "Utils/QT/Oriscope/FileListPresenter.h"
#include "Utils/QT/Oriscope/FilePresenter.h"
#include "Utils/QT/Oriscope/OpenFilePresenter.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QQmlEngine>
#include <QTemporaryDir>
#include <QThread>

#include <benchmark/benchmark.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{
using ZovBench::AcceptingOpener;
using ZovBench::Scratch;

QString FramesFolder(int n)
{
    ZovTest::DxFrame dx11 = ZovTest::SampleDx11Frame();
    dx11.thumbnail = ZovTest::BmpImage(128, 72, 32, ZovTest::CoordinateRows(128, 72, 4));
    ZovTest::Dx12Frame dx12 = ZovTest::SampleDx12Frame();
    dx12.thumbnail = ZovTest::TgaImage(128, 72, 32, ZovTest::CoordinateRows(128, 72, 4));
    const ZovTest::Bytes bmp_frame = ZovTest::DxFrameBytes(dx11);
    const ZovTest::Bytes tga_frame = ZovTest::Dx12FrameBytes(dx12);
    return ZovBench::FramesFolder(n, [&](int i) { return i % 2 == 0 ? bmp_frame : tga_frame; });
}

double ResidentMiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
    {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    return 0;
}

// A dialog as a host holds it: engine, settings, the presenter and the host's event loop.
class LoadedDialog
{
public:
    LoadedDialog()
        : m_settings(m_settings_folder.path(), Defaults()),
          m_presenter(std::make_unique<ZOV::OpenFilePresenter>())
    {
        m_presenter->Initialize(0xFFFF, std::make_shared<AcceptingOpener>(), &m_engine, &m_settings, nullptr);
    }
    ~LoadedDialog()
    {
        m_presenter.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    bool Load(const QString& folder, int n)
    {
        m_presenter->directoryList()->AddDirectory(folder, false);
        return PumpUntil([&] { return EveryMetadataShown(n); }, 600000);
    }

    // The host's loop: queued calls and storage events, as a 2 ms timer would run them.
    bool PumpUntil(const std::function<bool()>& done, qint64 limit_ms)
    {
        QElapsedTimer timer;
        timer.start();
        while (!done())
        {
            if (timer.elapsed() > limit_ms)
                return false;
            QCoreApplication::processEvents();
            m_presenter->ProcessStorageEvents();
            QThread::usleep(200);
        }
        return true;
    }

    std::vector<std::shared_ptr<ZOV::FilePresenter>> Files()
    {
        std::vector<std::shared_ptr<ZOV::FilePresenter>> files;
        m_presenter->directoryList()->ForEachDirectory(
            [&](ZOV::DirectoryPresenter& directory)
            {
                for (int row = 0; row < directory.GetFileList().count(); ++row)
                    files.push_back(directory.GetFileList().GetFile(row));
                return true;
            });
        return files;
    }

    ZOV::IconImageProvider& Provider()
    {
        return *dynamic_cast<ZOV::IconImageProvider*>(m_engine.imageProvider(QStringLiteral("ICN")));
    }

    // The pixels a view asking for the capture's thumbnail now gets; null when the provider let go of them.
    QImage Request(const ZOV::FilePresenter& file)
    {
        QSize size;
        return Provider().requestImage(
            file.imageSource().toString(QUrl::RemoveScheme | QUrl::RemoveAuthority).mid(1), &size, QSize());
    }

    // Asks as a view does, and again once the image source changed, until the pixels are served.
    bool Serve(const ZOV::FilePresenter& file, qint64 limit_ms)
    {
        return PumpUntil([&] { return !Request(file).isNull(); }, limit_ms);
    }

private:
    static ZovTest::SettingsDefaults Defaults()
    {
        ZovTest::SettingsDefaults defaults;
        defaults.openFileSortType = 1;
        return defaults;
    }

    bool EveryMetadataShown(int n)
    {
        const std::vector<std::shared_ptr<ZOV::FilePresenter>> files = Files();
        if (static_cast<int>(files.size()) != n)
            return false;
        for (const auto& sp_file : files)
            if (!sp_file->isInitialized())
                return false;
        return true;
    }

    QQmlEngine m_engine;
    QTemporaryDir m_settings_folder;
    ZovTest::TestSettings m_settings;
    std::unique_ptr<ZOV::OpenFilePresenter> m_presenter;
};

void BM_LoadedDialogMemory(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    const QString folder = FramesFolder(n);
    for (auto _ : state)
    {
        LoadedDialog dialog;
        if (!dialog.Load(folder, n))
        {
            state.SkipWithError("the folder did not load");
            return;
        }
        state.counters["rss_mib"] = ResidentMiB();
        state.counters["held_mib"] = static_cast<double>(dialog.Provider().GetHeldBytes()) / (1 << 20);
        const std::vector<std::shared_ptr<ZOV::FilePresenter>> files = dialog.Files();
        for (size_t i = 0; i < 50; ++i)
        {
            if (!dialog.Serve(*files[i * files.size() / 50], 10000))
            {
                state.SkipWithError("a thumbnail was not served");
                return;
            }
        }
        state.counters["rss_after_50_mib"] = ResidentMiB();
    }
}
BENCHMARK(BM_LoadedDialogMemory)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_ThumbnailServed(benchmark::State& state)
{
    constexpr int kCaptures = 1000;
    LoadedDialog dialog;
    if (!dialog.Load(FramesFolder(kCaptures), kCaptures))
    {
        state.SkipWithError("the folder did not load");
        return;
    }
    const std::vector<std::shared_ptr<ZOV::FilePresenter>> files = dialog.Files();
    double held_ms = 0;
    double let_go_ms = 0;
    int let_go_count = 0;
    size_t next = 0;
    for (auto _ : state)
    {
        // Side by side: a capture spread over the list, which the provider has most likely let go of, then
        // the same capture again, now held.
        const ZOV::FilePresenter& file = *files[next % files.size()];
        next += 37;
        QElapsedTimer timer;
        timer.start();
        if (dialog.Request(file).isNull())
        {
            if (!dialog.Serve(file, 10000))
            {
                state.SkipWithError("a thumbnail was not served");
                return;
            }
            let_go_ms += static_cast<double>(timer.nsecsElapsed()) / 1e6;
            ++let_go_count;
        }
        timer.restart();
        benchmark::DoNotOptimize(dialog.Request(file));
        held_ms += static_cast<double>(timer.nsecsElapsed()) / 1e6;
    }
    state.counters["held_ms"] = held_ms / static_cast<double>(state.iterations());
    state.counters["let_go_ms"] = let_go_count > 0 ? let_go_ms / let_go_count : 0;
    state.counters["let_go_count"] = let_go_count;
}
BENCHMARK(BM_ThumbnailServed)->Unit(benchmark::kMillisecond)->Iterations(20);
} // namespace

int main(int argc, char** argv)
{
    return ZovBench::RunDialogBenchmarks(argc, argv);
}
