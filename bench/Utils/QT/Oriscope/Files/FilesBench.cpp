// One folder's captures at scale on the presenter side: parsing API texts, making file presenters and
// delivering their metadata, building the metadata rows, and a listing through the storage adapter.

#include "BenchFile.h"
#include "CaptureFiles.h"
#include "DialogHost.h"
#include "TestSettings.h"

#include "Utils/QT/Oriscope/ApiInfo.h"
#include "Utils/QT/Oriscope/FileListPresenter.h"
#include "Utils/QT/Oriscope/FilePresenter.h"
#include "Utils/QT/Oriscope/StorageManager.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
using ZovBench::BenchFile;

// The same values go to each presenter, so the time measured does not vary with the metadata from
// capture to capture.
CaptureFilesStorage::FileStats SampleStats()
{
    CaptureFilesStorage::FileStats stats;
    stats.api = "DirectX 11";
    stats.device = "Sample PC";
    stats.gpu = "Adapter A/Adapter B";
    stats.width = 1920;
    stats.height = 1080;
    return stats;
}

void BM_ParseApiInfo(benchmark::State& state)
{
    // The texts are parsed in turn, the seventh call starting again at "DirectX 11", so the time
    // reported is an average over the mix, the empty text included.
    const std::vector<std::string> texts = {"DirectX 11", "DX12", "OpenGL ES 3.1",
                                            "Vulkan 1.1", "",     "Metal 2"};
    size_t i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(ZOV::ParseApiInfo(texts[i++ % texts.size()]));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ParseApiInfo);

// Making the presenters of a whole listing and delivering each one's metadata.
void BM_FilePresentersWithMetadata(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    QTemporaryDir dir;
    ZovTest::TestSettings settings(dir.path());
    ZOV::FileListPresenter list(nullptr);
    list.Initialize(std::make_shared<ZovTest::RecordingFileOpener>(), nullptr, nullptr, &settings);
    std::vector<std::unique_ptr<BenchFile>> files;
    // The captures are made once, outside the timed loop. They must outlive the presenters, which
    // are given plain pointers to them.
    for (int i = 0; i < count; ++i)
        files.push_back(std::make_unique<BenchFile>("capture_" + std::to_string(i) + ".zov_frame", i));
    const CaptureFilesStorage::FileStats stats = SampleStats();
    for (auto _ : state)
    {
        std::vector<std::shared_ptr<ZOV::FilePresenter>> presenters;
        // Reserving up front keeps regrowth of the vector out of the timed part.
        presenters.reserve(files.size());
        for (const auto& file : files)
            presenters.push_back(std::make_shared<ZOV::FilePresenter>(file.get(), "/captures", &list));
        for (const auto& file : files)
            file->SendStats(stats);
        benchmark::DoNotOptimize(presenters.data());
        // Destroying the presenters is left out of the time. Clearing here leaves the vector's own
        // destructor nothing to do, and the next iteration makes its presenters for the same
        // captures with the old ones gone.
        state.PauseTiming();
        presenters.clear();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_FilePresentersWithMetadata)->Arg(5000)->Unit(benchmark::kMillisecond);

void BM_MetadataRows(benchmark::State& state)
{
    QTemporaryDir dir;
    ZovTest::TestSettings settings(dir.path());
    ZOV::FileListPresenter list(nullptr);
    BenchFile file("capture.zov_frame", 1);
    ZOV::FilePresenter presenter(&file, "/captures", &list);
    // Delivered once before the loop, so each call builds its rows from metadata already in place.
    file.SendStats(SampleStats());
    for (auto _ : state)
        benchmark::DoNotOptimize(presenter.GetMetadata());
}
BENCHMARK(BM_MetadataRows)->Unit(benchmark::kMicrosecond);

// A first listing of a folder of frames through the adapter, both pumps on this thread.
void BM_AdapterListing(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    QTemporaryDir dir;
    const std::string folder = dir.path().toStdString();
    for (int i = 0; i < count; ++i)
        ZovTest::WriteDxFrame(folder, "f" + std::to_string(i) + ".zov_frame");
    struct Counter : ZOV::Receiver<ZOV::IStorageManagerCallback>
    {
        void OnStorageManagerNewFile(CaptureFilesStorage::IFile*) override { ++files; }
        // Any list update ends the wait, whatever its flag says.
        void OnStorageManagerListUpdated(bool) override { listed = true; }
        void OnStorageManagerError(unsigned int) override {}
        void OnStorageManagerDisconnected(const ZOV::StorageManager&) override {}
        int files = 0;
        bool listed = false;
    };
    for (auto _ : state)
    {
        // Declared before the manager, so that the receiver is destroyed after the manager that
        // calls it. Both are made anew in each iteration, which makes every listing a first one.
        Counter counter;
        ZOV::StorageManager manager(folder, 1, nullptr);
        manager.AddReceiver(counter);
        manager.RefreshFiles();
        // The two pumps take turns without sleeping, so the time holds no timer delay, and the
        // loop ends once the list update has arrived.
        while (!counter.listed)
        {
            manager.PumpStorage();
            manager.PumpEvents();
        }
        // The count must match exactly: with 1000 captures, one missing or one announced twice
        // fails the run.
        if (counter.files != count)
            state.SkipWithError("not every capture was listed");
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_AdapterListing)->Arg(1000)->Unit(benchmark::kMillisecond);
} // namespace
