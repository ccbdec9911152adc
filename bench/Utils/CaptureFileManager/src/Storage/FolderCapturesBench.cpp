// Trace folders through the storage stack against the same file-system work done by hand, and the size
// walk of one large trace folder.
#include "CaptureFiles.h"

#include "Utils/CaptureFileManager/src/FileStats.h"
#include "Utils/CaptureFileManager/src/OSLayer.h"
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
using CaptureFilesStorage::IStorageManager;
using CaptureFilesStorage::IStorageServer;
namespace fs = std::filesystem;

namespace
{
class ScratchFolder
{
public:
    explicit ScratchFolder(const std::string& name)
        : m_path(fs::temp_directory_path() /
                 fmt::format("zov-folder-bench-{}-{}", name, std::random_device()()))
    {
        fs::remove_all(m_path);
        fs::create_directories(m_path);
    }
    ~ScratchFolder() { fs::remove_all(m_path); }
    std::string Path() const { return m_path.string(); }

private:
    fs::path m_path;
};

// One per file (a target has one source); all add to the same count.
class StatsCounter : public gear_box::Target<CaptureFilesStorage::IFileListener>,
                     public CaptureFilesStorage::IFileListener
{
public:
    explicit StatsCounter(int64_t& pixels) : m_pixels(pixels) {}
    CaptureFilesStorage::IFileListener* GetInterface() override { return this; }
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

// The stack as the dialog drives it: a listing, then the metadata of every capture, each request
// taken by one pass of the storage and its events delivered on the other side.
void ListAndLoadThroughTheStack(IStorageServer& storage, IStorageServer& async, IStorageManager& manager)
{
    manager.RefreshFiles();
    while (storage.DoWork(0.0) || async.DoWork(0.0))
    {
    }
    for (CaptureFilesStorage::IFile* file : manager.GetFiles())
        file->LoadStats();
    while (storage.DoWork(0.0) || async.DoWork(0.0))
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
// info.json, the size again and the preview.
int64_t ListAndLoadByHand(const fs::path& folder)
{
    int64_t pixels = 0;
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
    }
    return pixels;
}

// 1,000 trace folders with full metadata: the stack and the baseline alternate within each iteration,
// so both see the same cache state; the reported time is the stack's, the ratio is stack / baseline.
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
    while (storage->DoWork(0.0) || async->DoWork(0.0))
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
    for (auto _ : state)
    {
        const Clock::time_point stackStart = Clock::now();
        stackPixels = 0;
        ListAndLoadThroughTheStack(*storage, *async, *manager);
        const double stack = Milliseconds(stackStart);
        const Clock::time_point baselineStart = Clock::now();
        baselinePixels = ListAndLoadByHand(folder.Path());
        const double baseline = Milliseconds(baselineStart);
        stackMs += stack;
        baselineMs += baseline;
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
