/*
 * Drives one storage stack from two threads over a temporary folder and checks that requests and
 * their endings add up. A worker thread pumps the bottom storage, while the test thread issues
 * requests through the manager and pumps the async layer that delivers the events. Small listeners
 * attached to the manager, its files and the copies add those events to one shared Tally. The loop
 * compares the Tally with its own request counts to learn when all is answered, and gives up after
 * 60 seconds.
 */
#include "StorageTestSupport.h"

#include "CaptureFiles.h"
#include "TempDir.h"

#include "Utils/CaptureFileManager/src/StorageFactory.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <atomic>
#include <chrono>
#include <list>
#include <memory>
#include <set>
#include <thread>

using CaptureFilesStorage::IFile;
using CaptureFilesStorage::IStorageManager;
using CaptureFilesStorage::IStorageServer;

namespace
{
constexpr int kRounds = 30;

// Counts how requests end; lives on the event thread with the manager.
struct Tally
{
    int stats = 0;
    int statsErrors = 0;
    int completed = 0;
    int failed = 0;
    int listings = 0;
};

// Attaches itself to the file on construction. The Tally is held by reference and must outlive the
// counter.
class FileCounter : public gear_box::SelfTarget<FileCounter, CaptureFilesStorage::IFileListener>,
                    public CaptureFilesStorage::IFileListener
{
public:
    FileCounter(Tally& tally, IFile* file) : m_tally(tally) { file->Connect(this); }
    void OnStatsLoaded(const CaptureFilesStorage::FileStats&) override { ++m_tally.stats; }
    void OnError(uint32_t) override { ++m_tally.statsErrors; }

private:
    Tally& m_tally;
};

class ProgressCounter : public gear_box::SelfTarget<ProgressCounter, CaptureFilesStorage::IProgressListener>,
                        public CaptureFilesStorage::IProgressListener
{
public:
    ProgressCounter(Tally& tally, CaptureFilesStorage::IProgress* progress) : m_tally(tally)
    {
        progress->Connect(this);
    }
    void OnCaptureFileProgressCompleted() override { ++m_tally.completed; }
    void OnCaptureFileProgressError(uint32_t) override { ++m_tally.failed; }
    // The test cancels nothing, so a cancelled copy counts as a failure: it still ends the wait
    // but trips the check on failed.
    void OnCaptureFileProgressCanceled() override { ++m_tally.failed; }

private:
    Tally& m_tally;
};

class ManagerCounter
    : public gear_box::SelfTarget<ManagerCounter, CaptureFilesStorage::IStorageManagerListener>,
      public CaptureFilesStorage::IStorageManagerListener
{
public:
    explicit ManagerCounter(Tally& tally) : m_tally(tally) {}
    // Each counter is held by pointer, so the address it registered with its file stays fixed as
    // the list grows.
    void OnNewFile(IFile* file) override { m_files.push_back(std::make_unique<FileCounter>(m_tally, file)); }
    // The changed flag is ignored because the folder's contents stay the same, and an unchanged
    // listing must still advance the round.
    void OnFilesListed(bool) override { ++m_tally.listings; }
    void OnError(uint32_t) override {}
    void OnManagerDestroyed() override {}

private:
    Tally& m_tally;
    std::list<std::unique_ptr<FileCounter>> m_files;
};

// A storage thread and an event thread pump one stack over a real folder: listings, metadata reads and
// copies cross the queues thousands of times, and every request ends exactly once.
TEST(StorageThreads, TwoThreadsPumpARealFolder)
{
    ZovTest::RegisterTestParsers();
    ZovTest::TempDir dir;
    // Copies go to a separate folder so that they never show up as new captures in the listed one.
    ZovTest::TempDir outside;
    for (int i = 0; i < 8; ++i)
        ZovTest::WriteDxFrame(dir.Path(), fmt::format("frame{}.zov_frame", i));
    dir.WriteFile("big.tcap", ZovTest::TestCaptureOfSize(40000));

    std::unique_ptr<IStorageServer> storage = CreateStorage(dir.Path().c_str(), nullptr, true);
    std::unique_ptr<IStorageServer> async = CreateAsyncStorage(storage);
    std::shared_ptr<IStorageManager> manager = CreateStorageManager(0xFFFF, async);
    Tally tally;
    ManagerCounter listener(tally);
    manager->Connect(&listener);

    std::atomic<bool> running{true};
    std::atomic<int> storagePasses{0};
    std::thread storageThread(
        [&]
        {
            while (running.load())
            {
                storage->DoWork(0.0);
                storagePasses.fetch_add(1);
            }
        });

    // Each listing that arrives starts the next round: metadata of every file, a copy every fifth round,
    // and a new listing. Rounds are driven by the events, so a slow storage thread only slows the test.
    std::list<std::unique_ptr<ProgressCounter>> progress;
    int statsRequests = 0;
    int copies = 0;
    int requestedListings = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    const auto settled = [&]
    {
        // Good and bad endings are added together, so a failed request ends the wait and is
        // reported by the checks below instead of running into the deadline. The minimum of 3000
        // passes keeps the storage thread pumping even when the requests finish early.
        return tally.listings == kRounds && tally.stats + tally.statsErrors == statsRequests &&
               tally.completed + tally.failed == copies && storagePasses.load() >= 3000;
    };
    while (!settled() && std::chrono::steady_clock::now() < deadline)
    {
        // Equal counts mean no listing is outstanding, so at most one is in flight. The first
        // round starts at 0 == 0, before any requested listing has arrived.
        if (requestedListings == tally.listings && requestedListings < kRounds)
        {
            for (IFile* file : manager->GetFiles())
            {
                file->LoadStats();
                ++statsRequests;
                // This picks rounds 1, 6, 11, 16, 21 and 26. The counter in the folder name gives
                // each copy its own destination, from copy0 upwards.
                if (requestedListings % 5 == 1 && std::string(file->GetName()) == "big.tcap")
                {
                    const std::string destination = outside / fmt::format("copy{}", copies++);
                    progress.push_back(
                        std::make_unique<ProgressCounter>(tally, file->Copy(destination.c_str())));
                }
            }
            manager->RefreshFiles();
            ++requestedListings;
        }
        while (async->DoWork(0.0))
        {
        }
        std::this_thread::yield();
    }
    // The thread must be joined before the ASSERT below, which returns from the test on failure:
    // destroying a joinable std::thread ends the process.
    running.store(false);
    storageThread.join();

    ASSERT_TRUE(settled());
    EXPECT_EQ(tally.listings, kRounds);
    // Eight frames and big.tcap make nine; repeated listings must not add duplicates.
    EXPECT_EQ(manager->GetFiles().size(), 9u);
    // Without this, the equality checks would also pass if no request had been made.
    EXPECT_GT(statsRequests, 0);
    EXPECT_EQ(tally.stats, statsRequests);
    EXPECT_EQ(tally.statsErrors, 0);
    EXPECT_GT(copies, 0);
    EXPECT_EQ(tally.completed, copies);
    EXPECT_EQ(tally.failed, 0);
    for (int i = 0; i < copies; ++i)
        EXPECT_EQ(ZovTest::ReadFile(outside / fmt::format("copy{}/big.tcap", i)),
                  ZovTest::TestCaptureOfSize(40000));

    // Requests still queued when the stack goes are dropped.
    manager->RefreshFiles();
    // The layers go from the top down, the reverse of their creation, with the storage thread
    // already stopped.
    manager.reset();
    async.reset();
    storage.reset();
}
} // namespace
