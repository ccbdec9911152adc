// A folder listed with every capture's metadata through a bare Storage, side by side with a plain loop
// that gives the same records.
#include "CaptureFiles.h"
#include "CountingOsLayer.h"
#include "PlainFrameListing.h"

#include "Utils/CaptureFileManager/src/Storage.h"

#include <benchmark/benchmark.h>

#include <fmt/format.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <random>

using CaptureFilesStorage::FileStats;
using CaptureFilesStorage::IStorageListener;
using CaptureFilesStorage::StorageFile;
using ZovBench::PlainRecord;

namespace
{
// Also the listing size the check expects and the divisor of the per-capture counters.
constexpr int kCaptures = 1000;

// Direct3D 11 frames of about 30 KB: a 3 KB system-information chunk and a 128 x 72 BMP thumbnail.
class FrameFolder
{
public:
    // The random number in the name keeps runs apart. The frame is put together once and written
    // under every name, frame0000 to frame0999, so the captures have the same content.
    FrameFolder()
        : m_path(std::filesystem::temp_directory_path() /
                 fmt::format("zov-listing-bench-{}", std::random_device()()))
    {
        std::filesystem::create_directories(m_path);
        ZovTest::DxFrame frame;
        frame.chunks.push_back({0x0100, 0x0001, ZovTest::Bytes(40, '\x11')});
        // As UTF-16 this is 2,600 bytes, the bulk of the system-information chunk.
        const std::u16string label(1300, u'L');
        frame.chunks.push_back({ZovTest::kSystemInfoChunkType, ZovTest::kSystemInfoChunkSubtype,
                                ZovTest::SystemInfoChunkData(label, ZovTest::SampleSystemInfo())});
        // At 3 bytes a pixel a row is 384 bytes, already a multiple of four, so BMP needs no row
        // padding. The pixels come to 27,648 bytes, most of the file.
        frame.thumbnail = ZovTest::BmpImage(128, 72, 24, ZovTest::CoordinateRows(128, 72, 3));
        for (int i = 0; i < kCaptures; ++i)
            ZovTest::WriteDxFrame(m_path.string(), fmt::format("frame{:04}.zov_frame", i), frame);
    }
    ~FrameFolder() { std::filesystem::remove_all(m_path); }
    std::string Path() const { return m_path.string(); }

private:
    std::filesystem::path m_path;
};

// What the storage sends: the listing and every capture's stats.
class Collector : public gear_box::SelfTarget<Collector, IStorageListener>, public IStorageListener
{
public:
    // Replaces the previous listing, so a repeated pass does not pile up entries.
    void OnFileList(const std::vector<StorageFile>& files) override { listing = files; }
    void OnError(uint32_t) override {}
    void OnRequestError(uint64_t, uint32_t) override { ++failures; }
    void OnRequestProgress(uint64_t, float) override {}
    void OnRequestCancelled(uint64_t) override {}
    void OnRequestCompleted(uint64_t) override {}
    void OnStatsLoaded(uint64_t id, const FileStats& loaded) override { stats[id] = loaded; }
    void OnDataChunk(uint64_t, const std::string&, bool, const std::vector<char>&) override {}
    void OnCaptureDeleted(uint32_t, const std::string&, const std::string&) override {}
    void OnCaptureRenamed(uint32_t, const std::string&, const std::string&) override {}

    std::vector<StorageFile> listing;
    // Keyed by request id, which is the capture's index in the listing plus one.
    std::map<uint64_t, FileStats> stats;
    int failures = 0;
};

// The listing and then a load of every listed capture, as the dialog asks for them.
std::vector<PlainRecord> ListThroughStorage(Storage& storage, Collector& collector)
{
    // The listing has to reach the collector before this call returns, because the loop below
    // reads it at once.
    storage.ListFiles();
    for (size_t i = 0; i < collector.listing.size(); ++i)
        storage.LoadStats(i + 1, collector.listing[i].name, "");
    // All the stats have to be in after this one pass, since the records are built without
    // waiting. A capture whose stats never came gets an empty FileStats from the map, and
    // SameRecords then rejects it for its missing thumbnail.
    static_cast<CaptureFilesStorage::IStorageServer&>(storage).DoWork(0.0);
    std::vector<PlainRecord> records;
    for (size_t i = 0; i < collector.listing.size(); ++i)
        records.push_back(PlainRecord{collector.listing[i], std::move(collector.stats[i + 1])});
    // What is left are moved-from values. Dropping them keeps one pass from passing for the
    // results of the next.
    collector.stats.clear();
    return records;
}

// Takes copies because it sorts them: the two sides may list the folder in different orders, and
// names are unique within it.
bool SameRecords(std::vector<PlainRecord> a, std::vector<PlainRecord> b)
{
    const auto byName = [](const PlainRecord& x, const PlainRecord& y)
    {
        return x.file.name < y.file.name;
    };
    std::sort(a.begin(), a.end(), byName);
    std::sort(b.begin(), b.end(), byName);
    // Thumbnails are compared by content, and both must be present: two records that both lack one
    // count as different.
    const auto same = [](const PlainRecord& x, const PlainRecord& y)
    {
        const FileStats& s = x.stats;
        const FileStats& t = y.stats;
        return x.file.name == y.file.name && x.file.kind == y.file.kind && x.file.size == y.file.size &&
               x.file.creationTime == y.file.creationTime && x.file.lastWriteTime == y.file.lastWriteTime &&
               s.device == t.device && s.gpu == t.gpu && s.api == t.api && s.application == t.application &&
               s.systemInfo == t.systemInfo && s.width == t.width && s.height == t.height &&
               s.size == t.size && s.thumbnailWidth == t.thumbnailWidth &&
               s.thumbnailHeight == t.thumbnailHeight && s.thumbnail && t.thumbnail &&
               *s.thumbnail == *t.thumbnail;
    };
    // The sizes are compared first because this form of std::equal reads as many elements from b
    // as a has.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), same);
}

// The records made inside work are also destroyed there, so freeing them counts for both sides.
template<class Work> double Seconds(const Work& work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Target: the storage within 1.5 times the plain loop. Both are timed in turn in every iteration.
void ListThousandFramesWithMetadataBesidePlainLoop(benchmark::State& state)
{
    const FrameFolder folder;
    ZovTest::CountingOsLayer os;
    Storage storage(&os, folder.Path().c_str(), true);
    Collector collector;
    // Has to come before the first ListFiles, or the collector would miss the events.
    storage.m_event_source.Connect(&collector);
    ZovBench::PlainCalls plainCalls;
    // This untimed pass proves that both sides do the same job, and it also reads every file once
    // before the timing starts.
    if (!SameRecords(ListThroughStorage(storage, collector),
                     ZovBench::ListFramesPlainly(folder.Path(), plainCalls)) ||
        collector.listing.size() != kCaptures || collector.failures != 0)
    {
        state.SkipWithError("the storage and the plain loop give different records");
        return;
    }
    double plainSeconds = 0;
    double storageSeconds = 0;
    uint64_t plainReadCalls = 0;
    uint64_t storageReadCalls = 0;
    // Both call counts start again here, so that the checking pass is not divided among the timed
    // captures.
    plainCalls = ZovBench::PlainCalls();
    os.Reset();
    bool plainFirst = true;
    const auto plain = [&]()
    {
        // Sampled outside Seconds, so reading the counter adds nothing to the measured time.
        const uint64_t before = ZovTest::ProcessIoCount("syscr:");
        plainSeconds += Seconds(
            [&]() { benchmark::DoNotOptimize(ZovBench::ListFramesPlainly(folder.Path(), plainCalls)); });
        plainReadCalls += ZovTest::ProcessIoCount("syscr:") - before;
    };
    const auto throughStorage = [&]()
    {
        const uint64_t before = ZovTest::ProcessIoCount("syscr:");
        storageSeconds +=
            Seconds([&]() { benchmark::DoNotOptimize(ListThroughStorage(storage, collector)); });
        storageReadCalls += ZovTest::ProcessIoCount("syscr:") - before;
    };
    // The library's own time for an iteration covers both sides and the counter reads. The
    // separate figures are plain_ms and storage_ms.
    for (auto _ : state)
    {
        if (plainFirst)
        {
            plain();
            throughStorage();
        }
        else
        {
            throughStorage();
            plain();
        }
        // Plain goes first in the first iteration, storage in the second, and so on, so neither
        // side always profits from what the other left in the cache.
        plainFirst = !plainFirst;
    }
    // With 200 iterations this is 200,000 captures, so 600,000 calls would show as 3 per capture.
    const double captures = static_cast<double>(state.iterations()) * kCaptures;
    state.counters["plain_ms"] = plainSeconds * 1000.0 / static_cast<double>(state.iterations());
    state.counters["storage_ms"] = storageSeconds * 1000.0 / static_cast<double>(state.iterations());
    // A ratio of the totals, so the iteration count cancels out. Below 1 the storage was the
    // faster side.
    state.counters["storage/plain"] = storageSeconds / plainSeconds;
    // File-system calls per capture: stats, opens, reads and closes (enumeration apart, a readdir
    // serves many entries), as counted below the storage and in the plain loop...
    state.counters["storage_calls/capture"] = static_cast<double>(os.Seen().SystemCalls()) / captures;
    state.counters["plain_calls/capture"] = static_cast<double>(plainCalls.perCapture) / captures;
    // ...and the read calls the kernel counted for each side (/proc/self/io; the process's own reads
    // of that file included).
    state.counters["storage_reads/capture"] = static_cast<double>(storageReadCalls) / captures;
    state.counters["plain_reads/capture"] = static_cast<double>(plainReadCalls) / captures;
}
BENCHMARK(ListThousandFramesWithMetadataBesidePlainLoop)->MinTime(3.0)->Unit(benchmark::kMillisecond);
} // namespace
