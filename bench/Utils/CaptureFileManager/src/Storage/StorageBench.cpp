#include "AllocationCount.h"
#include "CaptureFiles.h"

#include "Utils/CaptureFileManager/src/FileStats.h"
#include "Utils/CaptureFileManager/src/OSLayer.h"
#include "Utils/CaptureFileManager/src/Storage.h"
#include "Utils/CaptureFileManager/src/StorageFactory.h"
#include "Utils/CaptureFileManager/src/Thumbnail.h"
#include "Utils/CaptureFileManager/src/ZOVTraceStatParser.h"

#include <benchmark/benchmark.h>

#include <fmt/format.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>

using CaptureFilesStorage::FileStats;
using CaptureFilesStorage::IStorageListener;
using CaptureFilesStorage::IStorageManager;
using CaptureFilesStorage::IStorageServer;
using CaptureFilesStorage::StorageFile;
namespace fs = std::filesystem;

namespace
{
class ScratchFolder
{
public:
    explicit ScratchFolder(const std::string& name)
        : m_path(std::filesystem::temp_directory_path() /
                 fmt::format("zov-storage-bench-{}-{}", name, std::random_device()()))
    {
        std::filesystem::remove_all(m_path);
        std::filesystem::create_directories(m_path);
    }
    ~ScratchFolder() { std::filesystem::remove_all(m_path); }
    std::string Path() const { return m_path.string(); }

private:
    std::filesystem::path m_path;
};

class ListingCounter
    : public gear_box::SelfTarget<ListingCounter, CaptureFilesStorage::IStorageManagerListener>,
      public CaptureFilesStorage::IStorageManagerListener
{
public:
    void OnNewFile(CaptureFilesStorage::IFile*) override {}
    void OnFilesListed(bool) override { ++listings; }
    void OnError(uint32_t) override {}
    void OnManagerDestroyed() override {}
    int listings = 0;
};

// A folder of 1,000 Direct3D frames listed through the whole stack, as the dialog drives it.
void ListThousandFrames(benchmark::State& state)
{
    ScratchFolder folder("list");
    for (int i = 0; i < 1000; ++i)
    {
        ZovTest::WriteDxFrame(folder.Path(), fmt::format("frame{:04}.zov_frame", i),
                              i % 2 == 0 ? ZovTest::SampleDx11Frame() : ZovTest::SampleLegacyDxFrame());
    }
    const std::unique_ptr<IStorageServer> storage = CreateStorage(folder.Path().c_str(), nullptr, true);
    const std::unique_ptr<IStorageServer> async = CreateAsyncStorage(storage);
    const std::shared_ptr<IStorageManager> manager = CreateStorageManager(0xFFFF, async);
    ListingCounter counter;
    manager->Connect(&counter);
    for (auto _ : state)
    {
        manager->RefreshFiles();
        storage->DoWork(0.0);
        while (async->DoWork(0.0))
        {
        }
    }
    if (manager->GetFiles().size() != 1000 || counter.listings != static_cast<int>(state.iterations()))
        state.SkipWithError("the listing lost files");
}
BENCHMARK(ListThousandFrames)->Unit(benchmark::kMillisecond);

// The storage thread's side of re-listing an unchanged folder of 10,000 Direct3D frames (the dialog's idle
// cost), against its first listing, which reads every capture. Counter: first_ms.
void RelistTenThousandUnchangedFrames(benchmark::State& state)
{
    ScratchFolder folder("relist");
    const ZovTest::Bytes frame = ZovTest::DxFrameBytes(ZovTest::SampleDx11Frame());
    for (int i = 0; i < 10000; ++i)
        ZovTest::WriteBytes(folder.Path(), fmt::format("frame{:05}.zov_frame", i), frame);
    const std::unique_ptr<IStorageServer> storage = CreateStorage(folder.Path().c_str(), nullptr, true);
    const std::unique_ptr<IStorageServer> async = CreateAsyncStorage(storage);
    const std::shared_ptr<IStorageManager> manager = CreateStorageManager(0xFFFF, async);
    const auto first_start = std::chrono::steady_clock::now();
    manager->RefreshFiles();
    storage->DoWork(0.0);
    const std::chrono::duration<double, std::milli> first = std::chrono::steady_clock::now() - first_start;
    while (async->DoWork(0.0))
    {
    }
    for (auto _ : state)
    {
        state.PauseTiming();
        manager->RefreshFiles();
        state.ResumeTiming();
        storage->DoWork(0.0);
        state.PauseTiming();
        while (async->DoWork(0.0))
        {
        }
        state.ResumeTiming();
    }
    state.counters["first_ms"] = benchmark::Counter(first.count());
    if (manager->GetFiles().size() != 10000)
        state.SkipWithError("the listing lost files");
}
BENCHMARK(RelistTenThousandUnchangedFrames)->Unit(benchmark::kMillisecond);

std::vector<StorageFile> Listing(size_t count, int64_t time)
{
    std::vector<StorageFile> files;
    files.reserve(count);
    for (size_t i = 0; i < count; ++i)
        files.push_back(StorageFile{fmt::format("capture{:05}.zov_frame", i), "", time, time, 1000 + i, 1});
    return files;
}

// The manager's merge of a 10,000-entry listing it already holds, with one entry changed.
void MergeTenThousandEntries(benchmark::State& state)
{
    const std::unique_ptr<IStorageServer> storage = CreateStorage("/nonexistent", nullptr, true);
    const std::shared_ptr<IStorageManager> manager = CreateStorageManager(0xFFFF, storage);
    std::vector<StorageFile> listing = Listing(10000, 1);
    storage->m_event_source.Broadcast(&IStorageListener::OnFileList, listing);
    int64_t time = 1;
    for (auto _ : state)
    {
        listing[5000].lastWriteTime = ++time;
        storage->m_event_source.Broadcast(&IStorageListener::OnFileList, listing);
    }
    if (manager->GetFiles().size() != 10000)
        state.SkipWithError("the merge lost files");
}
BENCHMARK(MergeTenThousandEntries)->Unit(benchmark::kMillisecond);

// One pass of a mirrored local copy moves one 4 KB chunk; the counter shows allocations per chunk.
void CopyChunkSteps(benchmark::State& state)
{
    ScratchFolder source("copy-source");
    ScratchFolder destination("copy-destination");
    ZovTest::DxFrame frame = ZovTest::SampleDx11Frame();
    frame.chunks.push_back(ZovTest::DxChunk{0x0A00, 0x0101, std::string(64 << 20, 'x')});
    const std::string path = ZovTest::WriteDxFrame(source.Path(), "big.zov_frame", frame);
    const StorageFile entry{"big.zov_frame", "", 0, 0, std::filesystem::file_size(path), 1};
    const std::unique_ptr<IStorageServer> storage = CreateStorage(source.Path().c_str(), nullptr, true);

    uint64_t id = 0;
    size_t allocations = 0;
    size_t chunks = 0;
    bool running = false;
    for (auto _ : state)
    {
        if (!running)
        {
            state.PauseTiming();
            std::filesystem::remove_all(std::filesystem::path(destination.Path()) / "big.zov_frame");
            static_cast<Storage&>(*storage).CopyCapture(++id, entry, destination.Path());
            storage->DoWork(0.0); // plan
            storage->DoWork(0.0); // open the file
            state.ResumeTiming();
        }
        const long before = ZovTest::AllocationCount();
        running = storage->DoWork(0.0);
        allocations += static_cast<size_t>(ZovTest::AllocationCount() - before);
        ++chunks;
    }
    state.SetBytesProcessed(static_cast<int64_t>(chunks * 4096));
    state.counters["allocations/step"] = static_cast<double>(allocations) / static_cast<double>(chunks);
}
BENCHMARK(CopyChunkSteps);

// ---- trace folders ----

// One per file (a target has one source); all add to the same count.
class StatsCounter : public gear_box::SelfTarget<StatsCounter, CaptureFilesStorage::IFileListener>,
                     public CaptureFilesStorage::IFileListener
{
public:
    explicit StatsCounter(int64_t& pixels) : m_pixels(pixels) {}
    void OnStatsLoaded(const FileStats& stats) override
    {
        m_pixels += stats.thumbnailWidth * stats.thumbnailHeight;
    }

private:
    int64_t& m_pixels;
};

using Clock = std::chrono::steady_clock;

double Milliseconds(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// One pass of the storage and one event delivery, as the dialog's storage thread and event pump take
// turns; false once neither had anything to do.
bool PumpBoth(IStorageServer& storage, IStorageServer& async)
{
    const bool stored = storage.DoWork(0.0);
    const bool delivered = async.DoWork(0.0);
    return stored || delivered;
}

// The stack as the dialog drives it: a listing, then the metadata of every capture, each request
// taken by one pass of the storage and its events delivered on the other side.
void ListAndLoadThroughTheStack(IStorageServer& storage, IStorageServer& async, IStorageManager& manager)
{
    manager.RefreshFiles();
    while (PumpBoth(storage, async))
    {
    }
    for (CaptureFilesStorage::IFile* file : manager.GetFiles())
        file->LoadStats();
    while (PumpBoth(storage, async))
    {
    }
}

// The folder walk as the trace format needs it: one query per entry that does not follow links.
uint64_t SizeByHand(const fs::path& folder)
{
    uint64_t size = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder))
    {
        const fs::file_status status = fs::symlink_status(entry.path());
        if (fs::is_directory(status))
            size += SizeByHand(entry.path());
        else if (fs::is_regular_file(status))
            size += fs::file_size(entry.path());
    }
    return size;
}

bool IsRegular(const fs::path& path)
{
    return fs::is_regular_file(fs::status(path));
}

// The stats and reads the trace format asks for, written by hand: for the listing the folder and its
// flush.txt, the application line of data.txt, the time and the size; for the metadata data.txt,
// info.json, the size again and the preview. The metadata is kept, as the stack's files keep theirs.
int64_t ListAndLoadByHand(const fs::path& folder, std::vector<FileStats>& kept)
{
    int64_t pixels = 0;
    size_t index = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder))
    {
        const fs::path data = entry.path() / "data";
        std::error_code error;
        if (entry.path().extension() != ".zov_trace" || !fs::is_directory(fs::symlink_status(entry.path())) ||
            fs::file_size(data / "flush.txt", error) == 0 || !IsRegular(data / "data.txt"))
            continue;
        std::ifstream applicationLine(data / "data.txt");
        for (std::string line;
             std::getline(applicationLine, line) && line.find("application=") == std::string::npos;)
        {
        }
        benchmark::DoNotOptimize(fs::last_write_time(entry.path()));
        benchmark::DoNotOptimize(SizeByHand(entry.path()));

        FileStats stats;
        if (!IsRegular(data / "data.txt"))
            continue;
        std::ifstream dataTxt(data / "data.txt");
        ParseTraceData(stats, dataTxt);
        if (!IsRegular(data / "info.json"))
            continue;
        stats.size = SizeByHand(entry.path());
        if (!IsRegular(data / "preview.bmp"))
            continue;
        std::ifstream preview(data / "preview.bmp", std::ios::binary);
        CaptureFilesStorage::LoadBmpThumbnail(stats, preview);
        pixels += stats.thumbnailWidth * stats.thumbnailHeight;
        // Held like the stack's files hold theirs, replacing the previous round's.
        if (index == kept.size())
            kept.emplace_back();
        kept[index++] = std::move(stats);
    }
    return pixels;
}

// 1,000 trace folders with full metadata: the stack and the baseline both run in each iteration, so
// both see the same cache state; the reported time is the stack's, the ratio is stack / baseline.
void ListThousandTracesWithMetadata(benchmark::State& state)
{
    ScratchFolder folder("traces");
    for (int i = 0; i < 1000; ++i)
    {
        ZovTest::WriteTraceFolder(folder.Path(), fmt::format("trace{:04}.zov_trace", i),
                                  i % 2 == 0 ? ZovTest::SampleTrace() : ZovTest::SampleSystemViewTrace());
    }
    const std::unique_ptr<IStorageServer> storage = CreateStorage(folder.Path().c_str(), nullptr, true);
    const std::unique_ptr<IStorageServer> async = CreateAsyncStorage(storage);
    const std::shared_ptr<IStorageManager> manager = CreateStorageManager(0xFFFF, async);
    manager->RefreshFiles();
    while (PumpBoth(*storage, *async))
    {
    }
    int64_t stackPixels = 0;
    std::vector<std::unique_ptr<StatsCounter>> counters;
    for (CaptureFilesStorage::IFile* file : manager->GetFiles())
    {
        counters.push_back(std::make_unique<StatsCounter>(stackPixels));
        file->Connect(counters.back().get());
    }

    double stackMs = 0.0;
    double baselineMs = 0.0;
    int64_t baselinePixels = 0;
    std::vector<FileStats> keptByHand;
    bool stackFirst = true;
    for (auto _ : state)
    {
        // Which road goes first alternates, so that neither always meets a colder cache or the other's
        // leftovers.
        double stack = 0.0;
        const auto runStack = [&]
        {
            const Clock::time_point start = Clock::now();
            stackPixels = 0;
            ListAndLoadThroughTheStack(*storage, *async, *manager);
            stack = Milliseconds(start);
        };
        const auto runBaseline = [&]
        {
            const Clock::time_point start = Clock::now();
            baselinePixels = ListAndLoadByHand(folder.Path(), keptByHand);
            baselineMs += Milliseconds(start);
        };
        if (stackFirst)
        {
            runStack();
            runBaseline();
        }
        else
        {
            runBaseline();
            runStack();
        }
        stackFirst = !stackFirst;
        stackMs += stack;
        state.SetIterationTime(stack / 1000.0);
    }
    if (manager->GetFiles().size() != 1000 || stackPixels != baselinePixels ||
        stackPixels != 1000 * 400 * 200)
        state.SkipWithError(fmt::format("the two roads disagree: {} files, {} and {} pixels",
                                        manager->GetFiles().size(), stackPixels, baselinePixels)
                                .c_str());
    const auto iterations = static_cast<double>(state.iterations());
    state.counters["stack_ms"] = stackMs / iterations;
    state.counters["baseline_ms"] = baselineMs / iterations;
    state.counters["ratio"] = stackMs / baselineMs;
}
BENCHMARK(ListThousandTracesWithMetadata)->UseManualTime()->Unit(benchmark::kMillisecond);

// The recursive size of one trace folder with 10,000 files in its data folder: one walk of the folder.
void SizeOfTenThousandFileTrace(benchmark::State& state)
{
    ScratchFolder folder("size");
    ZovTest::TraceFolder trace = ZovTest::SampleTrace();
    for (int i = 0; i < 10000; ++i)
        trace.files.emplace_back(fmt::format("data/part{:05}.bin", i), "0123456789");
    const std::string path = ZovTest::WriteTraceFolder(folder.Path(), "big.zov_trace", trace);
    const gear_box::IOSLayer& os = *gear_box::GetOSLayer();
    uint64_t size = 0;
    for (auto _ : state)
        size = ZOVTraceStatParser::Instance().Size(path, os);
    if (size != SizeByHand(path))
        state.SkipWithError("wrong size");
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * 10004);
}
BENCHMARK(SizeOfTenThousandFileTrace)->Unit(benchmark::kMillisecond);
} // namespace
