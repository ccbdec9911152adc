// One folder's storage pumped by a storage thread, as the dialog's worker loop does, while this thread
// delivers the events.
#include "CaptureFiles.h"
#include "LoopbackTransport.h"
#include "TempDir.h"

#include "Utils/QT/Oriscope/StorageManager.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <thread>

namespace
{
// Its members are plain, without lock or atomics, because callbacks arrive through PumpEvents,
// which the test calls on the same thread that reads the counts. The set holds a name once,
// however often it is reported.
class CountingReceiver : public ZOV::Receiver<ZOV::IStorageManagerCallback>
{
public:
    void OnStorageManagerNewFile(CaptureFilesStorage::IFile* file) override { names.insert(file->GetName()); }
    void OnStorageManagerListUpdated(bool) override { ++listings; }
    void OnStorageManagerError(unsigned int) override { ++errors; }
    void OnStorageManagerDisconnected(const ZOV::StorageManager&) override {}

    std::set<std::string> names;
    int listings = 0;
    int errors = 0;
};

// Runs PumpStorage on its own thread under a lock, as the storage loop holds the presenter's lock.
class StorageThread
{
public:
    // Keeps references to the manager and the lock, so both must outlive this object. The tests
    // declare it last: it is destroyed first and has joined its thread before the manager goes,
    // even when an assertion leaves the test early.
    StorageThread(ZOV::StorageManager& manager, std::mutex& lock)
        : m_thread(
              [this, &manager, &lock]
              {
                  while (m_running)
                  {
                      {
                          // The inner block releases the lock before the sleep, so it is held for
                          // one pump at a time.
                          std::lock_guard<std::mutex> guard(lock);
                          manager.PumpStorage();
                      }
                      std::this_thread::sleep_for(std::chrono::microseconds(100));
                  }
              })
    {
    }
    ~StorageThread()
    {
        // Must come before the join, which would otherwise wait for a loop that never ends.
        m_running = false;
        m_thread.join();
    }

private:
    // Declared before m_thread, because members are initialised in this order and the new thread
    // reads the flag at once.
    std::atomic<bool> m_running{true};
    std::thread m_thread;
};

// Delivers events on the calling thread until the condition holds or 60 seconds have passed. The
// condition is evaluated once more for the result, so one met during the last drain still counts
// as success.
bool DeliverUntil(ZOV::StorageManager& manager, const std::function<bool()>& done)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!done() && std::chrono::steady_clock::now() < deadline)
    {
        while (manager.PumpEvents())
        {
        }
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    return done();
}

TEST(StorageManagerThreadTest, LocalFolderListedRepeatedlyWhileTheStorageThreadPumps)
{
    ZovTest::TempDir dir;
    for (int i = 0; i < 20; ++i)
        ZovTest::WriteDxFrame(dir.Path(), "f" + std::to_string(i) + ".zov_frame");
    std::mutex lock;
    CountingReceiver receiver;
    ZOV::StorageManager manager(dir.Path(), 1, nullptr);
    manager.AddReceiver(receiver);
    StorageThread thread(manager, lock);
    for (int round = 1; round <= 5; ++round)
    {
        // A new listing is asked for only after the update of the previous one has been delivered,
        // so the rounds do not overlap.
        manager.RefreshFiles();
        ASSERT_TRUE(DeliverUntil(manager, [&] { return receiver.listings == round; })) << round;
    }
    EXPECT_EQ(receiver.names.size(), 20u);
    EXPECT_EQ(receiver.errors, 0);
}

TEST(StorageManagerThreadTest, RemoteFolderListedThroughTheTransportOnTheStorageThread)
{
    ZovTest::TempDir dir;
    const std::string remote = dir.MakeDir("remote");
    const std::string local = dir.MakeDir("local");
    ZovTest::WriteDxFrame(remote, "far.zov_frame");
    ZovTest::WriteDx12Frame(remote, "far12.zov_frame");
    ZovTest::LoopbackTransport transport(remote);
    std::mutex lock;
    CountingReceiver receiver;
    ZOV::StorageManager manager(local, 0xFFFF, &transport);
    manager.AddReceiver(receiver);
    // Started after the receiver is added, so subscribing cannot run alongside a storage pump.
    StorageThread thread(manager, lock);
    manager.RefreshFiles();
    ASSERT_TRUE(DeliverUntil(manager, [&] { return receiver.listings == 1; }));
    EXPECT_EQ(receiver.names, (std::set<std::string>{"far.zov_frame", "far12.zov_frame"}));
}
} // namespace
