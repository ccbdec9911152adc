// Broadcasting to direct targets must not copy the arguments: with strings and records that live on
// the heap, a copy shows up as an allocation. Counted with a replaced global operator new.
#include "AllocationCount.h"

#include "Utils/CaptureFileManager/src/QueueTarget.h"
#include "Utils/CaptureFileManager/src/StorageInterfaces.h"

#include <gtest/gtest.h>

using namespace CaptureFilesStorage;

namespace
{
// Adds up sizes and stores nothing, so the listener makes no allocation of its own that would
// disturb the count.
struct DirectListener : gear_box::SelfTarget<DirectListener, IFileListener>, IFileListener
{
    void OnStatsLoaded(const FileStats& stats) override { seen += stats.gpu.size(); }
    std::size_t seen = 0;
};

// DeleteCapture, CopyCapture and WriteChunk add to one shared sum, so losing any of them changes
// the total.
struct DirectStorage : gear_box::SelfTarget<DirectStorage, IStorage>, IStorage
{
    void ListFiles() override {}
    void DeleteCapture(uint32_t, const std::string& name, const std::string&) override
    {
        seen += name.size();
    }
    void RenameCapture(uint32_t, const std::string&, const std::string&) override {}
    void LoadStats(uint64_t, const std::string&, const std::string&) override {}
    void ImportCapture(uint64_t, const std::string&) override {}
    void CopyCapture(uint64_t, const StorageFile& file, const std::string&) override
    {
        seen += file.name.size();
    }
    void FetchCapture(uint64_t, const StorageFile&) override {}
    void CancelRequest(uint64_t) override {}
    void WriteChunk(uint64_t, const std::string&, bool, const std::vector<char>& bytes) override
    {
        seen += bytes.size();
    }
    std::size_t seen = 0;
};

// A string that fits the small-string buffer would be copied without touching the heap, and the
// count would miss the copy.
const std::string kLong = "a text well beyond the small-string buffer of any standard library";

TEST(GearBoxAllocation, DirectTargetsGetTheCallersObjectsWithoutAnyAllocation)
{
    gear_box::Source<IFileListener> listeners;
    DirectListener first;
    DirectListener second;
    listeners.Connect(&first);
    listeners.Connect(&second);
    FileStats stats;
    stats.gpu = kLong;
    // Copying the shared pointer would not allocate; it is the long gpu string that gives a copied
    // FileStats away.
    stats.thumbnail = std::make_shared<std::vector<unsigned char>>(64);

    gear_box::Source<IStorage> requests;
    DirectStorage storage;
    requests.Connect(&storage);
    const StorageFile file{kLong, kLong, 1, 2, 3, 4};
    const std::vector<char> bytes(4096);

    // Connecting and building the arguments allocate, so both are finished before the count is
    // taken.
    const long before = ZovTest::AllocationCount();
    listeners.Broadcast(&IFileListener::OnStatsLoaded, stats);
    requests.Broadcast(&IStorage::DeleteCapture, 1u, kLong, kLong);
    requests.Broadcast(&IStorage::CopyCapture, 2u, file, kLong);
    requests.Broadcast(&IStorage::WriteChunk, 3u, kLong, true, bytes);
    EXPECT_EQ(ZovTest::AllocationCount() - before, 0);
    EXPECT_EQ(first.seen, kLong.size());
    // One name from DeleteCapture, one file name from CopyCapture and 4096 bytes from WriteChunk,
    // whose own name is not added.
    EXPECT_EQ(storage.seen, 2 * kLong.size() + bytes.size());
}

TEST(GearBoxAllocation, QueuedTargetsGetTheirOwnCopy)
{
    gear_box::Source<IStorage> requests;
    gear_box::QueueTarget<IStorage> queue;
    requests.Connect(&queue);
    const long before = ZovTest::AllocationCount();
    requests.Broadcast(&IStorage::DeleteCapture, 1u, kLong, kLong);
    // A lower bound, which leaves room for what the queue allocates to hold the call.
    EXPECT_GE(ZovTest::AllocationCount() - before, 3); // the call and its two strings
    DirectStorage storage;
    queue.Pop()->Invoke(&storage);
    EXPECT_EQ(storage.seen, kLong.size());
}
} // namespace
