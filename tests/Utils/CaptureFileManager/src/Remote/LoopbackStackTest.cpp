// The whole storage stack over the loopback, its storage thread pumping the transport as the dialog's
// worker loop does while this thread delivers events and asks for the connection.
#include "CaptureFiles.h"
#include "LoopbackTransport.h"
#include "TempDir.h"

#include "Utils/CaptureFileManager/src/RemoteStorageServer.h"
#include "Utils/CaptureFileManager/src/StorageFactory.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

using namespace CaptureFilesStorage;

namespace
{

class ManagerEvents : public gear_box::SelfTarget<ManagerEvents, IStorageManagerListener>,
                      public IStorageManagerListener
{
public:
    // Only the listing callback leaves a mark. The count says that a listing ended, not whether it
    // succeeded, because the bool argument is dropped; the size check on GetFiles covers that.
    void OnNewFile(IFile*) override {}
    void OnFilesListed(bool) override { ++listings; }
    void OnError(uint32_t) override {}
    void OnManagerDestroyed() override {}
    int listings = 0;
};

class ProgressEvents : public gear_box::SelfTarget<ProgressEvents, IProgressListener>,
                       public IProgressListener
{
public:
    // Each of the three endings overwrites the same string, so an empty string means the fetch is
    // still running, which is what the test waits on.
    void OnCaptureFileProgressCanceled() override { ended = "cancelled"; }
    void OnCaptureFileProgressError(uint32_t code) override { ended = "error " + std::to_string(code); }
    void OnCaptureFileProgressCompleted() override { ended = "completed"; }
    std::string ended;
};

TEST(LoopbackStackTest, ListsAndFetchesWithAStorageThread)
{
    ZovTest::TempDir dir;
    const std::string remote = dir.MakeDir("remote");
    const std::string local = dir.MakeDir("local");
    ZovTest::DxFrame frame = ZovTest::SampleDx11Frame();
    frame.chunks.push_back({0x0900, 1, ZovTest::Bytes(30000, 'z')});
    const std::string source = ZovTest::WriteDxFrame(remote, "big.zov_frame", frame);
    ZovTest::LoopbackTransport transport(remote);

    // Every layer is built on the one before it: the proxy on the connection, the mirroring
    // storage on the proxy, the async storage on that, and the manager on top. The end of the test
    // releases them in the opposite order.
    auto proxy = CreateRemoteStorageServer(transport.GetConnection());
    auto storage = CreateStorage(local.c_str(), proxy, true);
    auto async = CreateAsyncStorage(storage);
    auto manager = CreateStorageManager(0xFFFF, async);
    ASSERT_NE(manager, nullptr);
    ManagerEvents events;
    manager->Connect(&events);

    // Atomic because this thread clears it while the storage thread reads it on every pass.
    std::atomic<bool> running{true};
    std::thread storageThread(
        [&]
        {
            while (running)
            {
                while (transport.Pump())
                {
                }
                storage->DoWork(0.0);
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            }
        });
    // Runs the async storage on this thread until the condition holds or 60 seconds have passed.
    // The condition is evaluated again for the result, so one met by the very last pass still
    // counts. The sleep is taken only when DoWork reports nothing done.
    auto deliverUntil = [&](const std::function<bool()>& done)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!done() && std::chrono::steady_clock::now() < deadline)
        {
            // The presenter thread's calls on the transport meet the storage thread's Pump.
            EXPECT_EQ(transport.GetConnection() != nullptr, true);
            if (!async->DoWork(0.0))
                std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        return done();
    };

    manager->RefreshFiles();
    EXPECT_TRUE(deliverUntil([&] { return events.listings > 0; }));
    ASSERT_EQ(manager->GetFiles().size(), 1u);
    IFile* file = manager->GetFiles()[0];
    EXPECT_STREQ(file->GetName(), "big.zov_frame");

    ProgressEvents progress;
    IProgress* fetch = file->Fetch();
    ASSERT_NE(fetch, nullptr);
    fetch->Connect(&progress);
    EXPECT_TRUE(deliverUntil([&] { return !progress.ended.empty(); }));
    EXPECT_EQ(progress.ended, "completed");

    // The storage thread uses transport and storage by reference, so it has to be joined before
    // the counters are read and the stack is torn down.
    running = false;
    storageThread.join();
    EXPECT_EQ(ZovTest::ReadFile(local + "/big.zov_frame"), ZovTest::ReadFile(source));
    EXPECT_EQ(transport.MalformedRequests(), 0);
    EXPECT_EQ(transport.ReceiverResets(), 0);

    manager.reset();
    async.reset();
    storage.reset();
    proxy.reset();
}

} // namespace
