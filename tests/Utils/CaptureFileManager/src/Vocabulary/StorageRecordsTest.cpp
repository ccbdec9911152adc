/*
 * Checks the capture storage's records, kind bits and error codes, then the wiring between a
 * storage client and a storage server. Two small layers are built from recorders, and each hands
 * itself out as the broadcast target. AttachClient joins them, so that a request broadcast by the
 * client lands in the server's call list and an event broadcast by the server lands in the
 * client's. The tests that destroy one side first check that the survivor has no target left.
 */
#include "CallRecorders.h"

#include "Utils/CaptureFileManager/src/CaptureKind.h"
#include "Utils/CaptureFileManager/src/FramefileFeatures.h"
#include "Utils/CaptureFileManager/src/StorageError.h"

#include <gtest/gtest.h>

#include <functional>

using namespace CaptureFilesStorage;

namespace
{
TEST(StorageFile, EqualOnlyWhenEveryFieldIsEqual)
{
    const StorageFile base{"a.zov_frame", "p", 10, 20, 30, CaptureKind::DxFrame};
    EXPECT_EQ(base, base);
    // Each lambda alters one field, so a comparison that skips a field fails in that field's own
    // pass. The new values stay close to the old ones: a name that differs only in case, a time
    // that differs only in sign, a size that is off by one.
    const std::vector<std::function<void(StorageFile&)>> changes = {
        [](StorageFile& f) { f.name = "A.zov_frame"; },
        [](StorageFile& f) { f.path = ""; },
        [](StorageFile& f) { f.creationTime = -10; },
        [](StorageFile& f) { f.lastWriteTime = 21; },
        [](StorageFile& f) { f.size = 31; },
        [](StorageFile& f) { f.kind |= CaptureKind::SystemTrace; },
    };
    for (std::size_t i = 0; i < changes.size(); ++i)
    {
        // A fresh copy for each pass keeps the changes from piling up; otherwise an earlier
        // difference would hide a field that the comparison ignores.
        StorageFile other = base;
        changes[i](other);
        // EXPECT_NE goes through operator!= and the next line through operator==, so both are
        // covered. The index tells which lambda failed.
        EXPECT_NE(base, other) << "change " << i;
        EXPECT_FALSE(base == other) << "change " << i;
    }
}

// The smallest concrete features object. Its size of zero agrees with Serialize writing nothing
// and Deserialize leaving the input pointer where it was. The test below needs only its address.
struct NoFeatures : FramefileSpecificFeatures
{
    size_t GetSerializedSize() const override { return 0; }
    void Serialize(uint8_t*) const override {}
    bool Deserialize(const uint8_t*&, const uint8_t*) override { return true; }
    std::shared_ptr<IFeatures> CreateFeatures() const override { return {}; }
};

TEST(FileStats, CopiesShareThumbnailAndFeaturesAndOutliveTheOriginal)
{
    auto original = std::make_unique<FileStats>();
    original->gpu = "gpu";
    original->thumbnail =
        std::make_shared<std::vector<unsigned char>>(std::vector<unsigned char>{1, 2, 3, 4});
    // These are raw pointers into the shared vector, valid only while some FileStats still holds
    // it.
    original->thumbnailBegin = original->thumbnail->data();
    original->thumbnailEnd = original->thumbnail->data() + 4;
    original->features = std::make_shared<NoFeatures>();
    // Kept for comparison only, since the original is gone by the time it is used.
    const FramefileSpecificFeatures* features = original->features.get();

    FileStats assigned;
    assigned = *original;
    const FileStats copy(*original);
    // Drops the original's references, so from here the two copies alone keep the vector and the
    // features alive.
    original.reset();

    for (const FileStats* stats : std::initializer_list<const FileStats*>{&copy, &assigned})
    {
        ASSERT_TRUE(stats->thumbnail);
        // A copy that cloned the vector but took over the raw pointers unchanged would fail here.
        EXPECT_EQ(stats->thumbnailBegin, stats->thumbnail->data());
        EXPECT_EQ(std::vector<unsigned char>(stats->thumbnailBegin, stats->thumbnailEnd),
                  (std::vector<unsigned char>{1, 2, 3, 4}));
        EXPECT_EQ(stats->features.get(), features);
        EXPECT_EQ(stats->gpu, "gpu");
    }
    EXPECT_EQ(copy.thumbnail, assigned.thumbnail);
    // There were three owners, and the reset leaves two: copy and assigned.
    EXPECT_EQ(copy.thumbnail.use_count(), 2);
}

TEST(FileStats, DefaultHasNoThumbnailAndNothingElse)
{
    const FileStats stats;
    EXPECT_EQ(stats.thumbnail, nullptr);
    EXPECT_EQ(stats.thumbnailBegin, nullptr);
    // Two null ends form an empty range, so a loop from begin to end runs zero times.
    EXPECT_EQ(stats.thumbnailBegin, stats.thumbnailEnd);
    EXPECT_EQ(stats.features, nullptr);
    EXPECT_EQ(ZovTest::Text(stats), "{,,,,,0x0,0x0,0,-}");
}

TEST(CaptureKind, BitsAndParserLookup)
{
    EXPECT_EQ(CaptureKind::DxFrame, 1u);
    EXPECT_EQ(CaptureKind::GlesFrame, 2u);
    EXPECT_EQ(CaptureKind::Trace, 4u);
    EXPECT_EQ(CaptureKind::Dx12Frame, 32u);
    EXPECT_EQ(CaptureKind::Stream, 128u);
    EXPECT_EQ(CaptureKind::LegacyDxFrame, 256u);
    EXPECT_EQ(CaptureKind::SystemTrace, 0x10000u);

    const uint32_t systemTrace = CaptureKind::Trace | CaptureKind::SystemTrace;
    EXPECT_TRUE(CaptureKind::IsParserKind(systemTrace, CaptureKind::Trace));
    EXPECT_TRUE(CaptureKind::IsParserKind(CaptureKind::Trace, CaptureKind::Trace));
    EXPECT_FALSE(CaptureKind::IsParserKind(systemTrace, CaptureKind::Stream));
    // The value is 1 | 2 = 3, which contains the DxFrame bit and still must not match. Trace above
    // does match with the 0x10000 bit added, so this lookup is stricter than a test for a
    // contained bit.
    EXPECT_FALSE(
        CaptureKind::IsParserKind(CaptureKind::DxFrame | CaptureKind::GlesFrame, CaptureKind::DxFrame));

    EXPECT_TRUE(CaptureKind::IsSelected(systemTrace, CaptureKind::Trace));
    EXPECT_TRUE(CaptureKind::IsSelected(systemTrace, CaptureKind::AllKinds));
    // Selection goes by shared bits: 0x10004 and 4 have one in common, 0x10004 and 1 | 128 = 129
    // have none. An empty selection of 0 therefore selects nothing.
    EXPECT_FALSE(CaptureKind::IsSelected(systemTrace, CaptureKind::DxFrame | CaptureKind::Stream));
    EXPECT_FALSE(CaptureKind::IsSelected(CaptureKind::LegacyDxFrame, 0));
}

// The codes cross the wire to other builds of the system: their numbers are fixed.
TEST(StorageError, CodesKeepTheirNumbers)
{
    // The numbers are spelled out because they are not contiguous: 8 is followed by 11.
    const std::vector<std::pair<uint32_t, uint32_t>> codes = {
        {StorageError::Ok, 0},           {StorageError::UnknownKind, 1},
        {StorageError::Truncated, 2},    {StorageError::OpenFailed, 3},
        {StorageError::CreateFailed, 4}, {StorageError::BadHeader, 5},
        {StorageError::WriteFailed, 6},  {StorageError::AlreadyExists, 7},
        {StorageError::Mismatch, 8},     {StorageError::OutdatedFormat, 11},
    };
    for (const auto& [code, number] : codes)
        EXPECT_EQ(code, number);
}

// Two minimal layers: a server that records requests, a client that records events.
struct RecordingServer : IStorageServer,
                         gear_box::SelfTarget<RecordingServer, IStorage>,
                         ZovTest::StorageRecorder
{
    // The pointer converts to the base that SelfTarget supplies, so whoever connects to this layer
    // reaches the recorder in the same object.
    gear_box::TargetBase<IStorage>* GetStorageTarget() override { return this; }
};

struct RecordingClient : IStorageClient,
                         gear_box::SelfTarget<RecordingClient, IStorageListener>,
                         ZovTest::ListenerRecorder
{
    gear_box::TargetBase<IStorageListener>* GetListenerTarget() override { return this; }
};

TEST(StorageLayers, AttachClientWiresRequestsDownAndEventsUp)
{
    RecordingServer server;
    RecordingClient client;
    EXPECT_EQ(server.GetClient(), nullptr);
    server.AttachClient(&client);
    EXPECT_EQ(server.GetClient(), &client);
    EXPECT_TRUE(server.m_event_source.HasTargets());

    client.m_request_source.Broadcast(&IStorage::ListFiles);
    // The recorder writes the argument as a number, so AlreadyExists shows up below as 7.
    server.m_event_source.Broadcast(&IStorageListener::OnError, StorageError::AlreadyExists);
    EXPECT_EQ(server.StorageRecorder::calls, (std::vector<std::string>{"ListFiles()"}));
    EXPECT_EQ(client.ListenerRecorder::calls, (std::vector<std::string>{"OnError(7)"}));
    EXPECT_FALSE(client.DoWork(0.0));
    EXPECT_FALSE(server.DoWork(0.0));
}

TEST(StorageLayers, ServerForgetsAClientThatWentAway)
{
    RecordingServer server;
    {
        // The inner scope destroys the client while the server lives on. A server that kept the
        // pointer would hand out a dangling one from GetClient.
        RecordingClient client;
        server.AttachClient(&client);
    }
    EXPECT_EQ(server.GetClient(), nullptr);
    EXPECT_FALSE(server.m_event_source.HasTargets());
    // Broadcast returns true with no target too, so an event that nobody hears does not count as a
    // failure.
    EXPECT_TRUE(server.m_event_source.Broadcast(&IStorageListener::OnRequestCompleted, 1u));
}

TEST(StorageLayers, DestroyedServerLeavesTheClientUnconnected)
{
    RecordingClient client;
    {
        // The mirror case: the server goes first, and the client's request source must lose its
        // target.
        RecordingServer server;
        server.AttachClient(&client);
    }
    EXPECT_FALSE(client.m_request_source.HasTargets());
    EXPECT_TRUE(client.m_request_source.Broadcast(&IStorage::ListFiles));
}

TEST(StorageLayers, ProgressIsMeasurableUnlessItSaysOtherwise)
{
    // Only Cancel is defined here, so the result below is the default that IProgress gives.
    struct Pending : IProgress
    {
        void Cancel() override {}
    } pending;
    EXPECT_TRUE(pending.IsMeasurable());
}
} // namespace
