// Broadcast costs. "allocs" counts heap allocations per broadcast through a replaced operator new: a
// broadcast to direct targets must show 0, a queued one the copy of its call.
#include "AllocationCount.h"

#include "Utils/CaptureFileManager/src/CaptureKind.h"
#include "Utils/CaptureFileManager/src/QueueTarget.h"
#include "Utils/CaptureFileManager/src/StorageInterfaces.h"

#include <benchmark/benchmark.h>

using namespace CaptureFilesStorage;

namespace
{
// Receives calls directly, without a queue. The handlers that take a payload add its size to seen,
// so they do little work of their own and the measured time is mostly the broadcast.
struct DirectListener : gear_box::SelfTarget<DirectListener, IStorageListener>, IStorageListener
{
    void OnFileList(const std::vector<StorageFile>& files) override { seen += files.size(); }
    void OnError(uint32_t) override {}
    void OnRequestError(uint64_t, uint32_t) override {}
    void OnRequestProgress(uint64_t, float) override {}
    void OnRequestCancelled(uint64_t) override {}
    void OnRequestCompleted(uint64_t) override {}
    void OnStatsLoaded(uint64_t, const FileStats& stats) override { seen += stats.gpu.size(); }
    void OnDataChunk(uint64_t, const std::string&, bool, const std::vector<char>& bytes) override
    {
        seen += bytes.size();
    }
    void OnCaptureDeleted(uint32_t, const std::string&, const std::string&) override {}
    void OnCaptureRenamed(uint32_t, const std::string& oldName, const std::string&) override
    {
        seen += oldName.size();
    }
    std::size_t seen = 0;
};

// Builds stats that are costly to copy: each string is too long to be stored inline, so a copy
// made on the way to a target would show up in "allocs". The pixels are held by a shared pointer,
// so copies of the stats share one buffer.
FileStats Stats()
{
    FileStats stats;
    stats.device = stats.gpu = stats.api = stats.application = "a text beyond the small-string buffer";
    stats.systemInfo = std::string(2000, 's');
    stats.thumbnail = std::make_shared<std::vector<unsigned char>>(400 * 300 * 4);
    // Both pointers refer to the vector owned by thumbnail and stay valid in copies, which share
    // that ownership.
    stats.thumbnailBegin = stats.thumbnail->data();
    stats.thumbnailEnd = stats.thumbnail->data() + stats.thumbnail->size();
    return stats;
}

void Report(benchmark::State& state, long allocations)
{
    // kAvgIterations divides the total by the iteration count: 3000 allocations in 1000 iterations
    // are shown as 3.
    state.counters["allocs"] =
        benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
}

void BM_BroadcastStatsToDirectTargets(benchmark::State& state)
{
    gear_box::Source<IStorageListener> source;
    // Sized once and never resized, because the source is given the addresses of the elements.
    std::vector<DirectListener> targets(static_cast<std::size_t>(state.range(0)));
    for (DirectListener& target : targets)
        source.Connect(&target);
    const FileStats stats = Stats();
    // Taken after the targets are connected and the stats built, so setup allocations stay out of
    // the figure.
    const long before = ZovTest::AllocationCount();
    for (auto _ : state)
        benchmark::DoNotOptimize(source.Broadcast(&IStorageListener::OnStatsLoaded, 7u, stats));
    Report(state, ZovTest::AllocationCount() - before);
}
BENCHMARK(BM_BroadcastStatsToDirectTargets)->Arg(1)->Arg(4)->Arg(16);

// Hands one chunk to one target by direct call. Its argument is the chunk size in bytes, the same
// as in the queued variant below, so the difference between the two is the price of queueing.
void BM_BroadcastChunkToDirectTarget(benchmark::State& state)
{
    gear_box::Source<IStorageListener> source;
    DirectListener target;
    source.Connect(&target);
    const std::vector<char> bytes(static_cast<std::size_t>(state.range(0)));
    const std::string name = "/captures/remote/frame.zov_frame";
    const long before = ZovTest::AllocationCount();
    for (auto _ : state)
        source.Broadcast(&IStorageListener::OnDataChunk, 7u, name, true, bytes);
    Report(state, ZovTest::AllocationCount() - before);
    // Each iteration counts as one chunk, 65536 bytes with the registered argument, which gives
    // throughput in bytes per second.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_BroadcastChunkToDirectTarget)->Arg(64 * 1024);

// Push into a queue and pop it again, as an asynchronous stack does with every event.
void BM_BroadcastChunkThroughQueue(benchmark::State& state)
{
    gear_box::Source<IStorageListener> source;
    gear_box::QueueTarget<IStorageListener> queue;
    source.Connect(&queue);
    // Not connected to the source: it sees a chunk only when the popped call is invoked on it.
    DirectListener consumer;
    const std::vector<char> bytes(static_cast<std::size_t>(state.range(0)));
    const std::string name = "/captures/remote/frame.zov_frame";
    const long before = ZovTest::AllocationCount();
    for (auto _ : state)
    {
        source.Broadcast(&IStorageListener::OnDataChunk, 7u, name, true, bytes);
        // Popping in the same iteration keeps the queue from growing, so memory use stays level
        // however many iterations run. The broadcast just above is what guarantees a call to pop.
        queue.Pop()->Invoke(&consumer);
    }
    Report(state, ZovTest::AllocationCount() - before);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_BroadcastChunkThroughQueue)->Arg(64 * 1024);

// Sends a whole file list through the queue. Time is reported per file rather than per broadcast,
// so 1000 files make one iteration count as 1000 items.
void BM_BroadcastListingThroughQueue(benchmark::State& state)
{
    gear_box::Source<IStorageListener> source;
    gear_box::QueueTarget<IStorageListener> queue;
    source.Connect(&queue);
    DirectListener consumer;
    std::vector<StorageFile> files(static_cast<std::size_t>(state.range(0)));
    // The list is filled before the timed loop, so building the names is not measured.
    for (std::size_t i = 0; i < files.size(); ++i)
        files[i] =
            StorageFile{"capture-" + std::to_string(i) + ".zov_frame", "", 1, 2, 3, CaptureKind::DxFrame};
    for (auto _ : state)
    {
        source.Broadcast(&IStorageListener::OnFileList, files);
        queue.Pop()->Invoke(&consumer);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_BroadcastListingThroughQueue)->Arg(1000);

// The cost of a slot removed during the broadcast: a null store now, one compaction at the end.
void BM_BroadcastWhileTargetsLeaveAndReturn(benchmark::State& state)
{
    // Disconnects itself from inside the handler, so the source loses each target while it is
    // still broadcasting to them.
    struct Leaver : DirectListener
    {
        gear_box::Source<IStorageListener>* source = nullptr;
        void OnRequestCompleted(uint64_t) override { source->Disconnect(this); }
    };
    gear_box::Source<IStorageListener> source;
    std::vector<Leaver> targets(static_cast<std::size_t>(state.range(0)));
    // Has to be set before the first broadcast, since the handler dereferences it.
    for (Leaver& target : targets)
        target.source = &source;
    for (auto _ : state)
    {
        // The previous broadcast removed every target, so all of them are connected again here.
        // This is inside the timed loop, and the result therefore covers connecting as well as
        // leaving.
        for (Leaver& target : targets)
            source.Connect(&target);
        source.Broadcast(&IStorageListener::OnRequestCompleted, 1u);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_BroadcastWhileTargetsLeaveAndReturn)->Arg(64);
} // namespace
