/*
 * Runs the request and event queues between a manager and a storage by hand on one thread, so the
 * test decides when each call crosses. A request made on the manager waits until DoWork is called
 * on the client attached to the storage below, and an event broadcast by that storage waits until
 * DoWork is called on the async server. The fixture shares one such stack among its tests, while
 * the later tests build their own through the factories to check the notifier, the kind mask and
 * forwarding to an upstream.
 */
#include "StorageTestSupport.h"

#include "TempDir.h"

#include "Utils/CaptureFileManager/src/AsyncStorage.h"
#include "Utils/CaptureFileManager/src/StorageFactory.h"
#include "Utils/CaptureFileManager/src/StorageManager.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <memory>

using CaptureFilesStorage::IStorageListener;
using CaptureFilesStorage::IStorageManager;
using CaptureFilesStorage::IStorageServer;
using CaptureFilesStorage::StorageFile;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace
{
// Turns each manager callback into one line of text, so a single list shows the order across
// different callbacks.
class ManagerEvents
    : public gear_box::SelfTarget<ManagerEvents, CaptureFilesStorage::IStorageManagerListener>,
      public CaptureFilesStorage::IStorageManagerListener
{
public:
    void OnNewFile(CaptureFilesStorage::IFile* file) override
    {
        events.push_back(fmt::format("New({})", file->GetName()));
    }
    void OnFilesListed(bool changed) override { events.push_back(fmt::format("Listed({})", changed)); }
    void OnError(uint32_t code) override { events.push_back(fmt::format("Error({})", code)); }
    void OnManagerDestroyed() override { events.push_back("Destroyed"); }

    // Nothing here clears the list, so each expectation spells out the whole history since
    // Connect.
    std::vector<std::string> events;
};

// A recorder below the queues, standing for the local storage, with the queues and a manager above.
class QueueFixture : public ::testing::Test
{
protected:
    // The factories leave ownership with the caller: m_below and m_async stay here and can be
    // reset one by one. The raw pointer is taken because the interface type hides the recorder's
    // request list.
    QueueFixture()
        : m_below(std::make_unique<ZovTest::RequestRecorder>()),
          m_p_below(static_cast<ZovTest::RequestRecorder*>(m_below.get())),
          m_async(CreateAsyncStorage(m_below)), m_manager(CreateStorageManager(0xFFFF, m_async))
    {
        m_manager->Connect(&m_events);
    }

    // The storage thread's side: the queues are the client of the storage below.
    bool RequestPump() { return m_p_below->GetClient()->DoWork(0.0); }
    // The event thread's side.
    bool EventPump() { return m_async->DoWork(0.0); }
    void Event(uint32_t code) { m_p_below->m_event_source.Broadcast(&IStorageListener::OnError, code); }

    // Declared from the bottom of the stack upwards, since each initializer uses a member above
    // it. Destruction runs the other way, so the manager goes before the queues and the queues
    // before the storage.
    std::unique_ptr<IStorageServer> m_below;
    ZovTest::RequestRecorder* m_p_below;
    std::unique_ptr<IStorageServer> m_async;
    std::shared_ptr<IStorageManager> m_manager;
    ManagerEvents m_events;
};

// Three requests and three events wait together. Pumping an event first, though the requests were
// queued earlier, shows that neither direction holds up the other.
TEST_F(QueueFixture, EachPumpMovesOneCallInOrderAndOnlyItsOwnDirection)
{
    EXPECT_FALSE(RequestPump());
    EXPECT_FALSE(EventPump());
    m_manager->RefreshFiles();
    m_manager->ImportCapture("/a");
    m_manager->ImportCapture("/b");
    Event(1);
    Event(2);
    Event(3);
    EXPECT_THAT(m_p_below->requests, IsEmpty());
    EXPECT_THAT(m_events.events, IsEmpty());

    EXPECT_TRUE(EventPump());
    EXPECT_THAT(m_p_below->requests, IsEmpty());
    EXPECT_THAT(m_events.events, ElementsAre("Error(1)"));
    EXPECT_TRUE(RequestPump());
    EXPECT_THAT(m_events.events, ElementsAre("Error(1)"));
    EXPECT_THAT(m_p_below->requests, ElementsAre("ListFiles"));

    // Two requests are left after ListFiles, so the third pump finds nothing and returns false.
    // The same count is then made for the events.
    EXPECT_TRUE(RequestPump());
    EXPECT_TRUE(RequestPump());
    EXPECT_FALSE(RequestPump());
    EXPECT_TRUE(EventPump());
    EXPECT_TRUE(EventPump());
    EXPECT_FALSE(EventPump());
    EXPECT_THAT(m_p_below->requests, ElementsAre("ListFiles", "Import(1,/a)", "Import(2,/b)"));
    EXPECT_THAT(m_events.events, ElementsAre("Error(1)", "Error(2)", "Error(3)"));
}

TEST_F(QueueFixture, TeardownWithQueuedCallsRunsNoneOfThem)
{
    m_manager->RefreshFiles();
    m_manager->ImportCapture("/a");
    Event(1);
    m_p_below->m_event_source.Broadcast(&IStorageListener::OnFileList,
                                        std::vector<StorageFile>{StorageFile{"x", "", 0, 0, 1, 1}});
    // The queues go first: the manager, still held, loses its storage and says so once.
    m_async.reset();
    EXPECT_THAT(m_events.events, ElementsAre("Destroyed"));
    // The queues must have left the event source of the storage below, or a later broadcast would
    // reach a destroyed object.
    EXPECT_FALSE(m_p_below->m_event_source.HasTargets());
    m_manager.reset();
    m_below.reset();
    EXPECT_THAT(m_events.events, ElementsAre("Destroyed"));
}

// Both servers are taken already: m_below by the queues and m_async by the manager. A refusal
// gives null, and the request at the end shows that the first chain still carries calls.
TEST_F(QueueFixture, FactoriesRefuseAServerThatHasAClientAndLeaveItAttached)
{
    EXPECT_EQ(CreateAsyncStorage(m_below), nullptr);
    EXPECT_EQ(CreateStorageManager(0xFFFF, m_async), nullptr);
    EXPECT_EQ(CreateStorage("/tmp", m_below, true), nullptr);
    EXPECT_EQ(CreateAsyncStorage(nullptr), nullptr);
    EXPECT_EQ(CreateStorageManager(0xFFFF, nullptr), nullptr);
    m_manager->RefreshFiles();
    EXPECT_TRUE(RequestPump());
    EXPECT_THAT(m_p_below->requests, ElementsAre("ListFiles"));
}

TEST(StorageFactories, TheRequestNotifierRunsAfterEachQueuedRequestOnly)
{
    const std::unique_ptr<IStorageServer> below = std::make_unique<ZovTest::RequestRecorder>();
    auto* p_below = static_cast<ZovTest::RequestRecorder*>(below.get());
    // Holds the number of requests that had arrived below at each notice. Notices sent before
    // queuing would give 0 and 1 in place of 1 and 2.
    std::vector<size_t> queued_at_notice;
    // Outside the queue's lock: the notifier itself can pop what was queued.
    const std::unique_ptr<IStorageServer> async =
        CreateAsyncStorage(below,
                           [&]
                           {
                               p_below->GetClient()->DoWork(0.0);
                               queued_at_notice.push_back(p_below->requests.size());
                           });
    const std::shared_ptr<IStorageManager> manager = CreateStorageManager(0xFFFF, async);
    manager->RefreshFiles();
    manager->ImportCapture("/a");
    p_below->m_event_source.Broadcast(&IStorageListener::OnError, 1u);
    EXPECT_TRUE(async->DoWork(0.0)); // the event came up without a notice
    EXPECT_THAT(queued_at_notice, ElementsAre(1u, 2u));
    EXPECT_THAT(p_below->requests, ElementsAre("ListFiles", "Import(1,/a)"));
}

// The storage holds captures of two kinds, but the manager is built with the folder kind only, so
// a.tcap never shows up as a new file.
TEST(StorageFactories, BuildAStandAloneStackThatCarriesTheKindMask)
{
    ZovTest::RegisterTestParsers();
    ZovTest::TempDir dir;
    dir.WriteFile("a.tcap", ZovTest::TestCapture("one"));
    dir.WriteFile("t.tdir/x.bin", "12345");
    const std::unique_ptr<IStorageServer> storage = CreateStorage(dir.Path().c_str(), nullptr, true);
    ASSERT_NE(storage, nullptr);
    const std::unique_ptr<IStorageServer> async = CreateAsyncStorage(storage);
    const std::shared_ptr<IStorageManager> manager = CreateStorageManager(ZovTest::kTestFolderKind, async);
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(dynamic_cast<StorageManager&>(*manager).KindMask(), ZovTest::kTestFolderKind);
    ManagerEvents events;
    manager->Connect(&events);
    manager->RefreshFiles();
    EXPECT_FALSE(async->DoWork(0.0));
    // The storage's pass runs one queued request through its client, the queues.
    EXPECT_TRUE(storage->DoWork(0.0));
    EXPECT_FALSE(storage->DoWork(0.0));
    // One queued file list is one call, yet it makes the manager report both the new file and the
    // end of the listing.
    EXPECT_TRUE(async->DoWork(0.0));
    EXPECT_THAT(events.events, ElementsAre("New(t.tdir)", "Listed(true)"));
}

// The storage's own folder plays no part here: the list request passes from the manager through
// the queue and the storage to the recorder upstream.
TEST(StorageFactories, StorageOverAnUpstreamForwardsToIt)
{
    std::unique_ptr<IStorageServer> upstream = std::make_unique<ZovTest::RequestRecorder>();
    auto* remote = static_cast<ZovTest::RequestRecorder*>(upstream.get());
    const std::unique_ptr<IStorageServer> storage = CreateStorage("/nowhere", upstream, true);
    ASSERT_NE(storage, nullptr);
    const std::unique_ptr<IStorageServer> async = CreateAsyncStorage(storage);
    const std::shared_ptr<IStorageManager> manager = CreateStorageManager(0xFFFF, async);
    manager->RefreshFiles();
    storage->DoWork(0.0);
    EXPECT_THAT(remote->requests, ElementsAre("ListFiles"));
}
} // namespace
