#include "CaptureFiles.h"

#include "Utils/CaptureFileManager/src/Storage.h"
#include "Utils/CaptureFileManager/src/StorageFactory.h"

#include <benchmark/benchmark.h>

#include <fmt/format.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <random>

using CaptureFilesStorage::IStorageListener;
using CaptureFilesStorage::IStorageManager;
using CaptureFilesStorage::IStorageServer;
using CaptureFilesStorage::StorageFile;

// Counts heap allocations, so that the copy benchmark can show what one chunk costs.
static std::atomic<size_t> g_allocations{0};

void* operator new(size_t size)
{
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* memory = std::malloc(size == 0 ? 1 : size))
        return memory;
    throw std::bad_alloc();
}

void operator delete(void* memory) noexcept
{
    std::free(memory);
}

void operator delete(void* memory, size_t) noexcept
{
    std::free(memory);
}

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

class ListingCounter : public gear_box::Target<CaptureFilesStorage::IStorageManagerListener>,
                       public CaptureFilesStorage::IStorageManagerListener
{
public:
    CaptureFilesStorage::IStorageManagerListener* GetInterface() override { return this; }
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
        const size_t before = g_allocations.load(std::memory_order_relaxed);
        running = storage->DoWork(0.0);
        allocations += g_allocations.load(std::memory_order_relaxed) - before;
        ++chunks;
    }
    state.SetBytesProcessed(static_cast<int64_t>(chunks * 4096));
    state.counters["allocations/step"] = static_cast<double>(allocations) / static_cast<double>(chunks);
}
BENCHMARK(CopyChunkSteps);
} // namespace
