/*
 * Runs a storage manager over captures in a temporary folder and checks which callbacks reach its
 * receivers, and in what order. A refresh only asks for a listing: the storage pump does the work
 * and queues the outcome, and the event pump hands it to the subscribed receivers. The tests
 * therefore subscribe first, then refresh, then pump both sides, and compare the calls recorded as
 * text. The manager works on the local folder when it gets no transport, or one without a
 * connection, and otherwise lists the far side through the transport. The remaining cases cover
 * lifetime: who hears of the destruction, and what happens when the last owner lets go in the
 * middle of a delivery.
 */
#include "CaptureFiles.h"
#include "DialogHost.h"
#include "LoopbackTransport.h"
#include "TempDir.h"

#include "Utils/QT/Oriscope/StorageManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace
{
// Writes each callback down as one string, so a single vector comparison checks both content and
// order. Receivers that need a side effect derive from it and call the base first, which puts the
// record ahead of the effect.
class RecordingReceiver : public ZOV::Receiver<ZOV::IStorageManagerCallback>
{
public:
    void OnStorageManagerNewFile(CaptureFilesStorage::IFile* file) override
    {
        calls.push_back(std::string("new ") + file->GetName());
    }
    void OnStorageManagerListUpdated(bool changed) override
    {
        calls.push_back(changed ? "listed changed" : "listed");
    }
    void OnStorageManagerError(unsigned int code) override
    {
        calls.push_back("error " + std::to_string(code));
    }
    void OnStorageManagerDisconnected(const ZOV::StorageManager& manager) override
    {
        // Kept for its address only. The manager is being destroyed at this point, so a test may
        // compare the pointer later but must not follow it.
        disconnected_from = &manager;
        calls.push_back("disconnected");
    }

    std::vector<std::string> calls;
    const ZOV::StorageManager* disconnected_from = nullptr;
};

// A transport without a connection that counts its calls and has work for the first pumps.
class CountingTransport : public IStorageTransport
{
public:
    IStorageConnection* GetConnection() override
    {
        ++connection_calls;
        return nullptr;
    }
    bool Pump() override
    {
        ++pump_calls;
        // With work = 3, calls 1 to 3 answer true and the fourth answers false. The default of 0
        // never reports work.
        return pump_calls <= work;
    }
    const std::string& GetName() const override { return m_name; }

    int connection_calls = 0;
    int pump_calls = 0;
    int work = 0;

private:
    std::string m_name = "Counting";
};

// Pumps both sides until a whole round does nothing, or until the limit.
void PumpUntilIdle(ZOV::StorageManager& manager, int limit = 100000)
{
    // The inner loops advance the same counter, so the limit bounds the successful pumps as a
    // whole and not just the rounds. Reaching it returns silently; the expectations after the call
    // have to notice a manager that never settles.
    for (int i = 0; i < limit; ++i)
    {
        bool worked = false;
        while (manager.PumpStorage() && ++i < limit)
            worked = true;
        while (manager.PumpEvents() && ++i < limit)
            worked = true;
        // An idle round is confirmed by pumping each side once more. If one of these pumps does
        // find work, the next round carries on from there.
        if (!worked && !manager.PumpStorage() && !manager.PumpEvents())
            return;
    }
}

class StorageManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The tests rely on mask 1 selecting a and b, and on mask 32 selecting only c.
        ZovTest::WriteDxFrame(m_dir.Path(), "a.zov_frame");
        ZovTest::WriteDxFrame(m_dir.Path(), "b.zov_frame");
        ZovTest::WriteDx12Frame(m_dir.Path(), "c.zov_frame");
    }

    ZovTest::TempDir m_dir;
    RecordingReceiver m_receiver;
};

TEST_F(StorageManagerTest, ListingReportsEveryCaptureOfTheMaskThenOneListUpdate)
{
    struct Case
    {
        int mask;
        std::vector<std::string> files;
    };
    // The mask combines bits: 33 is 32 + 1 and so selects all three captures. Mask 4 matches none
    // of them, yet the first listing must still end with a "listed changed" call.
    for (const Case& c : {Case{1, {"a.zov_frame", "b.zov_frame"}}, Case{32, {"c.zov_frame"}},
                          Case{33, {"a.zov_frame", "b.zov_frame", "c.zov_frame"}}, Case{4, {}}})
    {
        RecordingReceiver receiver;
        ZOV::StorageManager manager(m_dir.Path(), c.mask, nullptr);
        manager.AddReceiver(receiver);
        EXPECT_TRUE(manager.HasStorageManager());
        EXPECT_EQ(manager.GetFilesFormat(), c.mask);
        EXPECT_EQ(manager.GetTransport(), nullptr);
        manager.RefreshFiles();
        PumpUntilIdle(manager);

        ASSERT_FALSE(receiver.calls.empty()) << c.mask;
        EXPECT_EQ(receiver.calls.back(), "listed changed") << c.mask;
        // The final list update is cut off and the rest sorted, because the order in which
        // captures are found is left open. The assertion above keeps end() - 1 valid, since it
        // stops on an empty record.
        std::vector<std::string> news(receiver.calls.begin(), receiver.calls.end() - 1);
        std::sort(news.begin(), news.end());
        std::vector<std::string> expected;
        for (const std::string& name : c.files)
            expected.push_back("new " + name);
        EXPECT_EQ(news, expected) << c.mask;
        manager.RemoveReceiver(&receiver);
    }
}

TEST_F(StorageManagerTest, SecondListingReportsOnlyNewCapturesAndWhetherTheListChanged)
{
    ZOV::StorageManager manager(m_dir.Path(), 1, nullptr);
    manager.AddReceiver(m_receiver);
    manager.RefreshFiles();
    PumpUntilIdle(manager);
    // Forget the first listing, so that the comparison below sees the calls of the second one
    // alone.
    m_receiver.calls.clear();

    manager.RefreshFiles();
    PumpUntilIdle(manager);
    // Both captures are already known, so neither is reported as new and the update carries false.
    EXPECT_EQ(m_receiver.calls, std::vector<std::string>{"listed"});

    ZovTest::WriteDxFrame(m_dir.Path(), "d.zov_frame");
    m_receiver.calls.clear();
    manager.RefreshFiles();
    PumpUntilIdle(manager);
    EXPECT_EQ(m_receiver.calls, (std::vector<std::string>{"new d.zov_frame", "listed changed"}));
}

TEST_F(StorageManagerTest, EventPumpDeliversOneEventAtATime)
{
    ZOV::StorageManager manager(m_dir.Path(), 1, nullptr);
    manager.AddReceiver(m_receiver);
    EXPECT_FALSE(manager.PumpEvents());
    manager.RefreshFiles();
    // Drain the storage side alone, so the whole listing is waiting before the first event is
    // taken.
    while (manager.PumpStorage())
    {
    }
    ASSERT_TRUE(manager.PumpEvents());
    // The listing arrives as one event: both captures and the update, in one delivery.
    EXPECT_EQ(m_receiver.calls.size(), 3u);
    EXPECT_FALSE(manager.PumpEvents());
}

TEST_F(StorageManagerTest, TransportWithoutConnectionGivesALocalStackAndIsStillPumped)
{
    CountingTransport transport;
    transport.work = 3;
    ZOV::StorageManager manager(m_dir.Path(), 1, &transport);
    // The constructor itself asks for the connection. A null answer ends the matter after one
    // call, and the manager still keeps the transport it was given.
    EXPECT_EQ(transport.connection_calls, 1);
    EXPECT_EQ(manager.GetTransport(), &transport);
    manager.AddReceiver(m_receiver);
    manager.RefreshFiles();
    manager.PumpStorage();
    // Pumped until it answered false: three times with work, once without.
    EXPECT_EQ(transport.pump_calls, 4);
    PumpUntilIdle(manager);
    EXPECT_EQ(m_receiver.calls.back(), "listed changed");
    EXPECT_EQ(m_receiver.calls.size(), 3u);
}

TEST_F(StorageManagerTest, DestructionTellsTheReceiversStillSubscribed)
{
    RecordingReceiver gone;
    auto manager = std::make_unique<ZOV::StorageManager>(m_dir.Path(), 1, nullptr);
    manager->AddReceiver(m_receiver);
    manager->AddReceiver(gone);
    // Unsubscribed before the destruction, so this receiver must not hear of it.
    manager->RemoveReceiver(&gone);
    // Taken before the reset, after which the unique_ptr could no longer supply it.
    const ZOV::StorageManager* address = manager.get();
    manager.reset();
    EXPECT_EQ(m_receiver.calls, std::vector<std::string>{"disconnected"});
    EXPECT_EQ(m_receiver.disconnected_from, address);
    EXPECT_TRUE(gone.calls.empty());
}

// A directory may drop its adapter from inside a callback (a new transport set while a capture opens):
// the stack must finish delivering the event before it is torn down.
TEST_F(StorageManagerTest, AdapterReleasedDuringAnEventIsDestroyedAfterTheDelivery)
{
    auto sp_manager = std::make_shared<ZOV::StorageManager>(m_dir.Path(), 1, nullptr);
    std::weak_ptr<ZOV::StorageManager> weak = sp_manager;
    // The first capture drops the only shared owner while the event is being delivered. For the
    // second capture the reset meets an already empty pointer, which does nothing.
    struct Releaser : RecordingReceiver
    {
        std::shared_ptr<ZOV::StorageManager>* owner = nullptr;
        void OnStorageManagerNewFile(CaptureFilesStorage::IFile* file) override
        {
            RecordingReceiver::OnStorageManagerNewFile(file);
            owner->reset();
        }
    } releaser;
    releaser.owner = &sp_manager;
    sp_manager->AddReceiver(releaser);
    sp_manager->RefreshFiles();
    // The pump needs a plain reference because sp_manager becomes empty during the call. The
    // reference keeps nothing alive and dangles once PumpEvents returns, so only the weak pointer
    // is asked afterwards.
    ZOV::StorageManager& manager = *sp_manager;
    while (manager.PumpStorage())
    {
    }
    EXPECT_TRUE(manager.PumpEvents());
    EXPECT_TRUE(weak.expired());
    // The rest of the delivery still reached the receiver, then the adapter said goodbye.
    ASSERT_FALSE(releaser.calls.empty());
    EXPECT_EQ(releaser.calls.back(), "disconnected");
    // Two captures, the list update and the goodbye make four calls.
    EXPECT_EQ(releaser.calls.size(), 4u);
}

TEST_F(StorageManagerTest, RemoteStackListsTheTargetsCapturesThroughTheTransport)
{
    const std::string remote = m_dir.MakeDir("remote");
    const std::string local = m_dir.MakeDir("local");
    ZovTest::WriteDxFrame(remote, "far.zov_frame");
    ZovTest::LoopbackTransport transport(remote, "Target");
    // The local folder stays empty, so a reported capture can only have come from the far side.
    // The mask has its low 16 bits set, which lets the DX capture through.
    ZOV::StorageManager manager(local, 0xFFFF, &transport);
    manager.AddReceiver(m_receiver);
    manager.RefreshFiles();
    PumpUntilIdle(manager);
    EXPECT_EQ(m_receiver.calls, (std::vector<std::string>{"new far.zov_frame", "listed changed"}));
    EXPECT_FALSE(transport.RequestOpcodes().empty());
}

TEST_F(StorageManagerTest, ConnectionIsAskedForOnceToTestAndOnceToUse)
{
    const std::string remote = m_dir.MakeDir("remote");
    // Counts the requests but still returns a working connection, unlike CountingTransport, whose
    // null answer stops the manager after a single request.
    struct Counting : ZovTest::LoopbackTransport
    {
        using LoopbackTransport::LoopbackTransport;
        IStorageConnection* GetConnection() override
        {
            ++calls;
            return LoopbackTransport::GetConnection();
        }
        int calls = 0;
    } transport(remote);
    ZOV::StorageManager manager(m_dir.MakeDir("local"), 1, &transport);
    // Both requests fall within the constructor, before anything is pumped.
    EXPECT_EQ(transport.calls, 2);
    EXPECT_NE(transport.GetReceiver(), nullptr);
}

TEST_F(StorageManagerTest, MissingFolderListsNothing)
{
    ZOV::StorageManager manager(m_dir / "missing", 0xFFFF, nullptr);
    manager.AddReceiver(m_receiver);
    manager.RefreshFiles();
    PumpUntilIdle(manager);
    // A folder that does not exist counts as an empty one: no error call, just the update that
    // ends a first listing.
    EXPECT_EQ(m_receiver.calls, std::vector<std::string>{"listed changed"});
}

TEST_F(StorageManagerTest, RenameOntoAnExistingNameReportsError7)
{
    ZOV::StorageManager manager(m_dir.Path(), 1, nullptr);
    struct Renamer : RecordingReceiver
    {
        // Asks for the rename from inside the delivery, as the file pointer is at hand only there.
        // The target name belongs to the second capture, so the rename has to fail.
        void OnStorageManagerNewFile(CaptureFilesStorage::IFile* file) override
        {
            RecordingReceiver::OnStorageManagerNewFile(file);
            if (std::string(file->GetName()) == "a.zov_frame")
                file->Rename("b.zov_frame");
        }
    } renamer;
    manager.AddReceiver(renamer);
    manager.RefreshFiles();
    PumpUntilIdle(manager);
    // Searched for anywhere in the record, because the test does not fix where the error falls
    // among the other calls.
    EXPECT_NE(std::find(renamer.calls.begin(), renamer.calls.end(), "error 7"), renamer.calls.end());
}
} // namespace
