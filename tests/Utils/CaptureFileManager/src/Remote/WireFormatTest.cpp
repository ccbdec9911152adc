/*
 * Pins down the storage protocol byte by byte in both directions, without a transport. For
 * requests, a coder writes into a gate that records every reservation and commit and can refuse
 * either. For replies, hand-built bytes go through Reserve and Commit of the decoder, which
 * broadcasts one event per valid message and nothing for a malformed one. The last part puts both
 * directions together in the proxy over a fake connection. RequestCases is shared between the
 * coder and proxy tests, so a change to a request's layout has to be made there once.
 */
#include "LogRecorder.h"
#include "StorageEventRecorder.h"
#include "WireBytes.h"

#include "Utils/CaptureFileManager/src/GLFrameFeatures.h"
#include "Utils/CaptureFileManager/src/RemoteStorageServer.h"
#include "Utils/CaptureFileManager/src/StorageCoder.h"
#include "Utils/CaptureFileManager/src/StorageListenerDecoder.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>

using namespace CaptureFilesStorage;
using ZovTest::StorageEventRecorder;
using ZovTest::WireMessage;
using ZovTest::WireWriter;

namespace
{

// Takes unsigned values so that bytes above 0x7F, such as the 0x80 in request types, can be listed
// without a narrowing error where char is signed.
WireMessage Hex(std::initializer_list<unsigned> bytes)
{
    WireMessage message;
    for (unsigned b : bytes)
        message.push_back(static_cast<char>(b));
    return message;
}

// An outgoing gate that keeps every committed message and can refuse one reservation.
class RecordingGate : public gear_box::IGate
{
public:
    // Gives the buffer memory from the start, so that data() is not null while the buffer is
    // empty. A null result from Reserve thus means a refusal and nothing else.
    RecordingGate() { m_current.reserve(64); }

    // Appends n bytes to the current message and returns where they start. Growing may move the
    // buffer, so the pointer is good only until the next Reserve.
    char* Reserve(std::size_t n) override
    {
        const size_t index = reservations.size();
        // The size is recorded before the refusal is decided, so a refused attempt counts too: a
        // refusal at position 2 leaves three entries.
        reservations.push_back(n);
        if (refuseAt && *refuseAt == index)
            return nullptr;
        const size_t size = m_current.size();
        m_current.resize(size + n);
        return m_current.data() + size;
    }
    bool Commit() override
    {
        // Refusing a commit goes through Reset, which counts it, drops the message and supplies
        // the false result.
        if (!acceptCommit)
            return Reset();
        committed.push_back(m_current);
        m_current.clear();
        return true;
    }
    bool Reset() override
    {
        ++resets;
        m_current.clear();
        return false;
    }

    std::vector<WireMessage> committed;
    std::vector<size_t> reservations;
    // Zero-based index into reservations, counted since that list was last cleared and not per
    // message.
    std::optional<size_t> refuseAt;
    bool acceptCommit = true;
    int resets = 0;

private:
    WireMessage m_current;
};

class TestCoder : public StorageCoder
{
public:
    using StorageCoder::StorageCoder;
    // Stores which request failed; the entry is empty for requests that carry no id.
    void OnEncodeError() override { failures.push_back(m_failedRequest); }
    std::vector<std::optional<uint64_t>> failures;
};

// The values are picked to expose encoding mistakes: a negative creation time for the sign, eight
// different bytes in the write time for the byte order, and a path that must not turn up in any
// message.
StorageFile SampleFile()
{
    StorageFile file;
    file.name = "frame.zov_frame";
    file.path = "/never/sent";
    file.creationTime = -2;
    file.lastWriteTime = 0x0102030405060708;
    file.size = 4097;
    file.kind = 0x10004;
    return file;
}

struct RequestCase
{
    const char* name;
    std::function<void(IStorage&)> send;
    WireMessage bytes;
    // The id that a failed send has to report, empty for requests without one.
    std::optional<uint64_t> id;
    // The size of each Reserve call in order, which also gives the number of positions at which a
    // refusal can be tried.
    std::vector<size_t> reservations;
};

std::vector<RequestCase> RequestCases()
{
    const StorageFile file = SampleFile();
    // A string takes two reservations, an 8-byte length and then its bytes, and the second is made
    // even when it is empty, as the trailing 0 of LoadStats shows. DeleteCapture therefore
    // reserves 4 for the type, 4 for the kind, 8 and 11 for "t.zov_trace", 8 and 1 for "p". A file
    // is its name, three 8-byte numbers and a 4-byte kind; its path is left out.
    return {
        {"ListFiles", [](IStorage& s) { s.ListFiles(); }, Hex({0x01, 0x00, 0x00, 0x80}), std::nullopt, {4}},
        {"DeleteCapture",
         [](IStorage& s) { s.DeleteCapture(4, "t.zov_trace", "p"); },
         WireWriter().U32(0x80000002).U32(4).String("t.zov_trace").String("p"),
         std::nullopt,
         {4, 4, 8, 11, 8, 1}},
        {"RenameCapture",
         [](IStorage& s) { s.RenameCapture(1, "a", "b"); },
         WireWriter().U32(0x80000009).U32(1).String("a").String("b"),
         std::nullopt,
         {4, 4, 8, 1, 8, 1}},
        {"LoadStats",
         [](IStorage& s) { s.LoadStats(0x1122334455667788, "n", ""); },
         WireWriter().U32(0x80000003).U64(0x1122334455667788).String("n").String(""),
         0x1122334455667788,
         {4, 8, 8, 1, 8, 0}},
        {"ImportCapture",
         [](IStorage& s) { s.ImportCapture(9, "/out/side"); },
         WireWriter().U32(0x80000004).U64(9).String("/out/side"),
         9,
         {4, 8, 8, 9}},
        {"CopyCapture",
         [file](IStorage& s) { s.CopyCapture(10, file, "/dest"); },
         WireWriter().U32(0x80000005).U64(10).File(file).String("/dest"),
         10,
         {4, 8, 8, 15, 8, 8, 8, 4, 8, 5}},
        {"FetchCapture",
         [file](IStorage& s) { s.FetchCapture(11, file); },
         WireWriter().U32(0x80000006).U64(11).File(file),
         11,
         {4, 8, 8, 15, 8, 8, 8, 4}},
        {"CancelRequest",
         [](IStorage& s) { s.CancelRequest(5); },
         Hex({0x07, 0x00, 0x00, 0x80, 0x05, 0, 0, 0, 0, 0, 0, 0}),
         5,
         {4, 8}},
        {"WriteChunk",
         [](IStorage& s) {
             // The bool becomes a 4-byte flag. The data follows as an 8-byte count and then one
             // reservation per byte, hence the three ones at the end; with no data, the count is
             // the last reservation.
             s.WriteChunk(12, "f", true, {'x', 'y', 'z'});
         },
         WireWriter().U32(0x80000008).U64(12).String("f").U32(1).Bytes({'x', 'y', 'z'}),
         12,
         {4, 8, 8, 1, 4, 8, 1, 1, 1}},
        {"WriteChunk starting a file",
         [](IStorage& s) { s.WriteChunk(13, "", false, {}); },
         WireWriter().U32(0x80000008).U64(13).String("").U32(0).U64(0),
         13,
         {4, 8, 8, 0, 4, 8}},
    };
}

TEST(StorageCoderTest, EveryRequestIsOneMessageWithItsExactBytes)
{
    for (const RequestCase& c : RequestCases())
    {
        // A fresh gate and coder for every case, so the recorded sizes and the single commit
        // belong to this request alone.
        RecordingGate gate;
        TestCoder coder(&gate);
        c.send(coder);
        ASSERT_EQ(gate.committed.size(), 1u) << c.name;
        EXPECT_EQ(gate.committed[0], c.bytes) << c.name;
        EXPECT_EQ(gate.reservations, c.reservations) << c.name;
        EXPECT_EQ(gate.resets, 0) << c.name;
        EXPECT_TRUE(coder.failures.empty()) << c.name;
    }
}

// A dropped request leaves nothing behind in the gate: the next request goes out on its own.
TEST(StorageCoderTest, RefusedReservationAtEachPositionDropsOnlyThatRequest)
{
    for (const RequestCase& c : RequestCases())
    {
        // Tries every reservation of the request in turn, from the type at position 0 to its last
        // field.
        for (size_t position = 0; position < c.reservations.size(); ++position)
        {
            RecordingGate gate;
            TestCoder coder(&gate);
            gate.refuseAt = position;
            c.send(coder);
            EXPECT_TRUE(gate.committed.empty()) << c.name << " at " << position;
            EXPECT_EQ(gate.reservations.size(), position + 1) << c.name << " stops at once";
            EXPECT_EQ(gate.resets, 1) << c.name << " at " << position;
            ASSERT_EQ(coder.failures.size(), 1u);
            // The id is reported even when the refusal comes at position 0, before the id itself
            // would have been written.
            EXPECT_EQ(coder.failures[0], c.id) << c.name;

            // The same gate and coder go on. If any bytes of the dropped request had stayed in the
            // buffer, they would stand in front of these four.
            gate.refuseAt.reset();
            coder.ListFiles();
            ASSERT_EQ(gate.committed.size(), 1u);
            EXPECT_EQ(gate.committed[0], Hex({0x01, 0x00, 0x00, 0x80})) << c.name << " at " << position;
        }
    }
}

TEST(StorageCoderTest, MessageTheGateDoesNotAcceptIsReported)
{
    RecordingGate gate;
    TestCoder coder(&gate);
    // Here every reservation succeeds and only the commit fails, so the coder has to check that
    // result as well.
    gate.acceptCommit = false;
    coder.LoadStats(3, "a", "b");
    ASSERT_EQ(coder.failures.size(), 1u);
    EXPECT_EQ(coder.failures[0], std::optional<uint64_t>(3));
    EXPECT_EQ(gate.resets, 1); // the gate's own, on refusing the commit
}

// Decoding side.

class DecoderTest : public ::testing::Test
{
protected:
    DecoderTest() { m_events.Connect(&listener); }

    // Feeds a message to the decoder in pieces of the given size and commits it: eight bytes with
    // a piece size of 3 go in as 3, 3 and 2. An empty message still makes one zero-byte
    // reservation. A refused reservation returns false without a commit.
    bool Deliver(const WireMessage& message, size_t piece = SIZE_MAX)
    {
        for (size_t at = 0; at < message.size() || (at == 0 && message.empty()); at += piece)
        {
            const size_t n = std::min(piece, message.size() - at);
            char* out = decoder.Reserve(n);
            if (out == nullptr)
                return false;
            std::copy(message.begin() + at, message.begin() + at + n, out);
            if (message.empty())
                break;
        }
        return decoder.Commit();
    }

    // Declared before the decoder, which is constructed with a pointer to it.
    gear_box::Source<IStorageListener> m_events;
    StorageEventRecorder listener;
    StorageListenerDecoder decoder{&m_events};
};

// Serializes into unsigned bytes and converts them to the char type that the wire messages are
// made of.
std::vector<char> FeaturesBlob(const GLFrameSpecificFeatures& features)
{
    std::vector<uint8_t> blob(features.GetSerializedSize());
    features.Serialize(blob.data());
    return std::vector<char>(blob.begin(), blob.end());
}

// Builds a stats reply up to and including the pixels but without the features flag, so a caller
// must append 0, or 1 and the blob, to make it complete. Tests of malformed messages use it
// unfinished.
WireWriter StatsReply(uint64_t id, int32_t thumbnailWidth, int32_t thumbnailHeight,
                      const std::vector<char>& pixels)
{
    WireWriter w;
    w.U32(7).U64(id).String("GL ES 3.2").String("app").String("dev").String("gpu").String("sys");
    // On the wire height comes before width, for the capture as well as for the thumbnail, which
    // is the reverse of the parameter order here.
    w.I32(1080).I32(1920).I32(thumbnailHeight).I32(thumbnailWidth).U64(123456);
    return std::move(w.Bytes(pixels));
}

struct ReplyCase
{
    const char* name;
    WireMessage bytes;
    const char* event;
};

TEST_F(DecoderTest, EveryReplyTypeBecomesItsEvent)
{
    // One message for each reply type from 1 to 10, with extra cases for an empty listing and for
    // a chunk that starts a file. The append flag is sent as 5 in one case, so a value other than
    // 1 must also be read as true.
    const ReplyCase cases[] = {
        {"file list", WireWriter().U32(1).U64(1).File(SampleFile()), "OnFileList(1)"},
        {"empty file list", Hex({1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}), "OnFileList(0)"},
        {"error", Hex({2, 0, 0, 0, 7, 0, 0, 0}), "OnError(7)"},
        {"request error", WireWriter().U32(3).U64(44).U32(8), "OnRequestError(44,8)"},
        {"progress", WireWriter().U32(4).U64(45).F32(0.25f), "OnRequestProgress(45)"},
        {"cancelled", WireWriter().U32(5).U64(46), "OnRequestCancelled(46)"},
        {"completed", WireWriter().U32(6).U64(47), "OnRequestCompleted(47)"},
        {"stats", StatsReply(48, 0, 0, {}).U32(0), "OnStatsLoaded(48)"},
        {"data chunk", WireWriter().U32(8).U64(49).String("dst/a").U32(5).Bytes({1, 2}),
         "OnDataChunk(49,dst/a,append,2)"},
        {"data chunk starting a file", WireWriter().U32(8).U64(49).String("b").U32(0).Bytes({}),
         "OnDataChunk(49,b,start,0)"},
        {"deleted", WireWriter().U32(9).U32(2).String("x").String("y"), "OnCaptureDeleted(2,x,y)"},
        {"renamed", WireWriter().U32(10).U32(32).String("old").String("new"), "OnCaptureRenamed(32,old,new)"},
    };
    for (const ReplyCase& c : cases)
    {
        listener.events.clear();
        EXPECT_TRUE(Deliver(c.bytes)) << c.name;
        // Comparing the whole list also catches a message that produces a second event.
        EXPECT_EQ(listener.events, std::vector<std::string>{c.event}) << c.name;
    }
    // Left over from the progress case, as the event text shows only the id and not the fraction.
    EXPECT_FLOAT_EQ(listener.lastFraction, 0.25f);
}

TEST_F(DecoderTest, ListingEntriesKeepEveryFieldButThePath)
{
    StorageFile second = SampleFile();
    // An empty name is valid in a listing; the entry after it or the end of the message must still
    // be found at the right place.
    second.name = "";
    second.kind = 128;
    ASSERT_TRUE(Deliver(WireWriter().U32(1).U64(2).File(SampleFile()).File(second)));
    ASSERT_EQ(listener.lastFiles.size(), 2u);
    StorageFile expected = SampleFile();
    // The path is not transmitted, so the decoded entry equals the sample only once the path has
    // been cleared.
    expected.path.clear();
    EXPECT_EQ(listener.lastFiles[0], expected);
    second.path.clear();
    EXPECT_EQ(listener.lastFiles[1], second);
}

TEST_F(DecoderTest, StatsWithoutThumbnailAndFeatures)
{
    ASSERT_TRUE(Deliver(StatsReply(1, 0, 0, {}).U32(0)));
    const FileStats& s = listener.lastStats;
    EXPECT_EQ(s.api, "GL ES 3.2");
    EXPECT_EQ(s.application, "app");
    EXPECT_EQ(s.device, "dev");
    EXPECT_EQ(s.gpu, "gpu");
    EXPECT_EQ(s.systemInfo, "sys");
    // The reply holds 1080 first and 1920 second; reading them in the wrong order would swap these
    // two.
    EXPECT_EQ(s.width, 1920);
    EXPECT_EQ(s.height, 1080);
    EXPECT_EQ(s.size, 123456u);
    // A thumbnail of zero by zero pixels gives null pointers, not an empty buffer, so a null check
    // tells whether there is a picture.
    EXPECT_EQ(s.thumbnail, nullptr);
    EXPECT_EQ(s.thumbnailBegin, nullptr);
    EXPECT_EQ(s.thumbnailEnd, nullptr);
    EXPECT_EQ(s.features, nullptr);
}

TEST_F(DecoderTest, StatsWithThumbnailAndFeatures)
{
    GLFrameSpecificFeatures features;
    features.GetFeatureSet().m_hasData = true;
    features.GetFeatureSet().m_features.m_apiMajor = 3;
    features.GetFeatureSet().m_features.m_extensions = {"GL_OES_texture_3D"};
    // Two by one pixels at four bytes each make exactly these 8 bytes.
    const std::vector<char> pixels = {1, 2, 3, 4, 5, 6, 7, 8};
    // The blob follows the flag without a length of its own, so it has to end exactly where the
    // message ends.
    ASSERT_TRUE(Deliver(WireWriter(StatsReply(2, 2, 1, pixels))
                            .U32(1)
                            .Raw(
                                [&]
                                {
                                    auto b = FeaturesBlob(features);
                                    return std::string(b.begin(), b.end());
                                }())));
    const FileStats& s = listener.lastStats;
    EXPECT_EQ(s.thumbnailWidth, 2);
    EXPECT_EQ(s.thumbnailHeight, 1);
    ASSERT_NE(s.thumbnail, nullptr);
    // Both pointers must point into the shared buffer; the thumbnail stays readable as long as
    // that buffer is held.
    EXPECT_EQ(s.thumbnailBegin, s.thumbnail->data());
    EXPECT_EQ(s.thumbnailEnd, s.thumbnail->data() + 8);
    EXPECT_EQ(std::vector<char>(s.thumbnailBegin, s.thumbnailEnd), pixels);
    const auto* read = dynamic_cast<const GLFrameSpecificFeatures*>(s.features.get());
    ASSERT_NE(read, nullptr);
    EXPECT_TRUE(read->GetFeatureSet().m_hasData);
    EXPECT_EQ(read->GetFeatureSet().m_features.m_apiMajor, 3);
    // Serializing both sides again compares everything the format stores, not just the fields
    // checked by hand above.
    EXPECT_EQ(FeaturesBlob(*read), FeaturesBlob(features));
}

TEST_F(DecoderTest, PiecesDecodeLikeOneMessage)
{
    const WireMessage stats = StatsReply(3, 1, 1, {9, 9, 9, 9}).U32(0);
    // Pieces of 1, 3 and 7 bytes cut through the 4-byte and 8-byte numbers, so nothing may be
    // decoded before the commit.
    for (size_t piece : {size_t(1), size_t(3), size_t(7), stats.size()})
    {
        listener.events.clear();
        ASSERT_TRUE(Deliver(stats, piece)) << piece;
        EXPECT_EQ(listener.events, std::vector<std::string>{"OnStatsLoaded(3)"});
        EXPECT_EQ(listener.lastStats.thumbnail->size(), 4u);
    }
}

TEST_F(DecoderTest, EmptyReservationIsWritableMemory)
{
    // A decoder that has not received anything yet, so its buffer is still empty. Null would mean
    // a refusal, therefore a request for zero bytes must give a real pointer, here and again after
    // Reset.
    StorageListenerDecoder fresh(&m_events);
    EXPECT_NE(fresh.Reserve(0), nullptr);
    EXPECT_NE(fresh.Reserve(0), nullptr);
    EXPECT_FALSE(fresh.Reset());
    EXPECT_NE(fresh.Reserve(0), nullptr);
}

TEST_F(DecoderTest, ResetDropsThePartialMessage)
{
    // If these three bytes survived the reset, they would shift the next message and its type
    // would come out wrong.
    char* out = decoder.Reserve(3);
    std::fill(out, out + 3, 'x');
    EXPECT_FALSE(decoder.Reset());
    EXPECT_TRUE(Deliver(Hex({2, 0, 0, 0, 1, 0, 0, 0})));
    EXPECT_EQ(listener.events, std::vector<std::string>{"OnError(1)"});
}

TEST_F(DecoderTest, ImpossibleReservationIsRefused)
{
    // Sizes this large have to be refused by returning null, not by letting an allocation throw.
    EXPECT_EQ(decoder.Reserve(SIZE_MAX), nullptr);
    EXPECT_EQ(decoder.Reserve(SIZE_MAX / 2), nullptr);
    // A message that would grow past a gigabyte in pieces.
    ASSERT_NE(decoder.Reserve(10), nullptr);
    // Ten bytes are already reserved, so the total would be 2^30 + 1, a single byte over the
    // limit. The check has to use the sum and not just the new piece.
    EXPECT_EQ(decoder.Reserve((size_t(1) << 30) - 9), nullptr);
    // The ten reserved bytes are still pending after the refusal and would otherwise become the
    // start of the next message.
    decoder.Reset();
    EXPECT_TRUE(Deliver(Hex({2, 0, 0, 0, 1, 0, 0, 0})));
}

struct MalformedCase
{
    const char* name;
    WireMessage bytes;
};

// Every rule on its own; a well-formed message right after each must decode normally.
TEST_F(DecoderTest, MalformedMessagesAreDroppedWhole)
{
    GLFrameSpecificFeatures features;
    std::vector<char> blob = FeaturesBlob(features);
    const std::string blobText(blob.begin(), blob.end());
    // A listing entry takes at least 36 bytes: the name length, three 8-byte numbers and a 4-byte
    // kind. A count of 2^62 times 36 is 9 times 2^64, which wraps to 0 in 64 bits, so a check by
    // multiplication would let it pass. Sizes of -1 and -4 give -1 * -4 * 4 = 16, which matches
    // the 16 pixel bytes, so the signs need a check of their own.
    const MalformedCase cases[] = {
        {"empty", {}},
        {"shorter than the type", Hex({2, 0, 0})},
        {"type 0", Hex({0, 0, 0, 0})},
        {"type 11", Hex({11, 0, 0, 0, 0, 0, 0, 0})},
        {"error with a ninth byte", Hex({2, 0, 0, 0, 7, 0, 0, 0, 0})},
        {"error cut short", Hex({2, 0, 0, 0, 7, 0, 0})},
        {"request error without its code", WireWriter().U32(3).U64(1)},
        {"progress cut short", WireWriter().U32(4).U64(1).U32(0).Raw("\x01").Message()},
        {"completed with trailing byte", WireWriter().U32(6).U64(1).Raw("x")},
        {"cancelled cut short", WireWriter().U32(5).U32(1)},
        {"listing count beyond the entries", WireWriter().U32(1).U64(2).File(SampleFile())},
        {"listing count of 2^62 (wraps when multiplied by 36)", WireWriter().U32(1).U64(uint64_t(1) << 62)},
        {"listing count of 2^64-1", WireWriter().U32(1).U64(UINT64_MAX)},
        {"listing with trailing byte", WireWriter().U32(1).U64(0).Raw("x")},
        {"listing entry cut short", WireWriter().U32(1).U64(1).String("abc").U64(1)},
        {"name length beyond the end", WireWriter().U32(9).U32(1).U64(5).Raw("abcd")},
        {"name length with the highest bit", WireWriter().U32(9).U32(1).U64(uint64_t(1) << 63).Raw("abcd")},
        {"second name missing", WireWriter().U32(10).U32(1).String("a")},
        {"chunk byte count beyond the end", WireWriter().U32(8).U64(1).String("a").U32(0).U64(3).Raw("ab")},
        {"chunk byte count of 2^64-1", WireWriter().U32(8).U64(1).String("a").U32(0).U64(UINT64_MAX)},
        {"stats cut inside the strings", WireWriter().U32(7).U64(1).String("api").U64(10)},
        {"thumbnail count beyond the end", WireWriter(StatsReply(1, 2, 2, {})).Message()},
        {"thumbnail smaller than its size", StatsReply(1, 2, 2, std::vector<char>(12)).U32(0)},
        {"thumbnail larger than its size", StatsReply(1, 1, 1, std::vector<char>(8)).U32(0)},
        {"thumbnail with negative sizes", StatsReply(1, -1, -4, std::vector<char>(16)).U32(0)},
        {"thumbnail with a negative width", StatsReply(1, -1, 0, std::vector<char>(4)).U32(0)},
        {"stats without the features flag", StatsReply(1, 0, 0, {})},
        {"features blob cut short", StatsReply(1, 0, 0, {}).U32(1).Raw(blobText.substr(0, 151))},
        {"features blob with trailing byte", StatsReply(1, 0, 0, {}).U32(1).Raw(blobText + "x")},
        {"no features but a blob", StatsReply(1, 0, 0, {}).U32(0).Raw(blobText)},
    };
    // Uses code 3, while the malformed error replies carry 7, so an event from the wrong message
    // could be told apart.
    const WireMessage wellFormed = Hex({2, 0, 0, 0, 3, 0, 0, 0});
    for (const MalformedCase& c : cases)
    {
        listener.events.clear();
        EXPECT_FALSE(Deliver(c.bytes)) << c.name;
        EXPECT_TRUE(listener.events.empty()) << c.name;
        // Without another reset, this passes only if the failed commit emptied the buffer.
        EXPECT_TRUE(Deliver(wellFormed)) << c.name;
        EXPECT_EQ(listener.events, std::vector<std::string>{"OnError(3)"}) << c.name;
    }
}

// A listener may tear the decoder down while it handles the event.
TEST(DecoderLifetimeTest, DecoderDestroyedByTheListener)
{
    struct Destroyer : StorageEventRecorder
    {
        // Points to the owning pointer and not to the decoder, because the decoder is created
        // after the listener is connected.
        std::unique_ptr<StorageListenerDecoder>* decoder = nullptr;
        void OnError(uint32_t code) override
        {
            // Recorded first, because the next statement destroys the decoder while its Commit is
            // still on the call stack. Commit may therefore not use its members after the
            // broadcast.
            StorageEventRecorder::OnError(code);
            decoder->reset();
        }
    };
    gear_box::Source<IStorageListener> events;
    Destroyer listener;
    events.Connect(&listener);
    auto decoder = std::make_unique<StorageListenerDecoder>(&events);
    listener.decoder = &decoder;
    const WireMessage message = Hex({2, 0, 0, 0, 3, 0, 0, 0});
    // The bytes are copied into a single reservation for the whole message, so one commit is
    // enough.
    std::copy(message.begin(), message.end(), decoder->Reserve(message.size()));
    EXPECT_TRUE(decoder->Commit());
    EXPECT_EQ(decoder, nullptr);
    EXPECT_EQ(listener.events, std::vector<std::string>{"OnError(3)"});
}

// The proxy over a connection.

class FakeConnection : public IStorageConnection
{
public:
    // The outgoing half is passed on to a RecordingGate, so tests of the proxy can look at
    // messages and refuse reservations just as the coder tests do.
    char* Reserve(std::size_t n) override { return gate.Reserve(n); }
    bool Commit() override { return gate.Commit(); }
    bool Reset() override { return gate.Reset(); }
    // Keeps every receiver ever set, null included, so that both registration and removal can be
    // checked.
    void SetReceiver(gear_box::IGate* r) override { receivers.push_back(r); }
    bool OnReceiverReset() override
    {
        ++receiverResets;
        return true;
    }

    RecordingGate gate;
    std::vector<gear_box::IGate*> receivers;
    int receiverResets = 0;
};

class RemoteStorageServerTest : public ::testing::Test
{
protected:
    // Connects both ends of the proxy: requests go in through its storage target, and decoded
    // replies come out of its event source to the recorder.
    RemoteStorageServerTest()
    {
        server = CreateRemoteStorageServer(&connection);
        requests.Connect(server->GetStorageTarget());
        server->m_event_source.Connect(&listener);
    }

    // Plays the host's part by writing a reply into the receiver registered last, which must not
    // be null.
    bool Deliver(const WireMessage& message)
    {
        gear_box::IGate* receiver = connection.receivers.back();
        std::copy(message.begin(), message.end(), receiver->Reserve(message.size()));
        return receiver->Commit();
    }

    // Declared before the server and so destroyed after it, since the proxy calls
    // SetReceiver(nullptr) on the connection when it goes away.
    FakeConnection connection;
    std::unique_ptr<IStorageServer> server;
    gear_box::Source<IStorage> requests;
    StorageEventRecorder listener;
};

TEST_F(RemoteStorageServerTest, RegistersItsReceivingGateForItsLifetime)
{
    auto* proxy = dynamic_cast<RemoteStorageServer*>(server.get());
    ASSERT_NE(proxy, nullptr);
    EXPECT_EQ(connection.receivers, std::vector<gear_box::IGate*>{static_cast<gear_box::IGate*>(proxy)});
    // The proxy has no periodic work; requests and replies are handled within the calls that bring
    // them.
    EXPECT_FALSE(server->DoWork(0.0));
    server.reset();
    // Exactly two calls over the whole lifetime: the registration and its removal.
    ASSERT_EQ(connection.receivers.size(), 2u);
    EXPECT_EQ(connection.receivers[1], nullptr);
    // The storage target went with the proxy.
    EXPECT_FALSE(requests.HasTargets());
}

TEST_F(RemoteStorageServerTest, RequestsAreEncodedDuringTheirBroadcast)
{
    EXPECT_TRUE(requests.Broadcast(&IStorage::CancelRequest, uint64_t(5)));
    // No DoWork is called in between, so the message must have been committed by the time
    // Broadcast returns.
    ASSERT_EQ(connection.gate.committed.size(), 1u);
    EXPECT_EQ(connection.gate.committed[0], Hex({0x07, 0x00, 0x00, 0x80, 0x05, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_TRUE(requests.Broadcast(&IStorage::ListFiles));
    EXPECT_EQ(connection.gate.committed[1], Hex({0x01, 0x00, 0x00, 0x80}));
}

TEST_F(RemoteStorageServerTest, RepliesBecomeEventsAndMalformedOnesTellTheConnection)
{
    EXPECT_TRUE(Deliver(WireWriter().U32(6).U64(8)));
    EXPECT_EQ(listener.events, std::vector<std::string>{"OnRequestCompleted(8)"});
    EXPECT_EQ(connection.receiverResets, 0);

    EXPECT_FALSE(Deliver(Hex({2, 0, 0, 0, 7, 0, 0, 0, 0})));
    EXPECT_EQ(connection.receiverResets, 1);
    // The malformed reply adds no event; the list still holds just the completion from before.
    EXPECT_EQ(listener.events.size(), 1u);

    // The host drops a partial message.
    gear_box::IGate* receiver = connection.receivers.back();
    // Two bytes are reserved but not committed. Reset has to discard them and tell the connection,
    // which raises the count to 2.
    receiver->Reserve(2);
    EXPECT_FALSE(receiver->Reset());
    EXPECT_EQ(connection.receiverResets, 2);
    EXPECT_TRUE(Deliver(Hex({2, 0, 0, 0, 7, 0, 0, 0})));
    EXPECT_EQ(listener.events.back(), "OnError(7)");
}

// A request with an id must end even when it could not be sent.
TEST_F(RemoteStorageServerTest, RefusedReservationEndsARequestWithAnId)
{
    for (const RequestCase& c : RequestCases())
    {
        for (size_t position = 0; position < c.reservations.size(); ++position)
        {
            listener.events.clear();
            connection.gate.committed.clear();
            // Has to be cleared every round, because refuseAt is compared with the length of this
            // list and the server is shared by all cases.
            connection.gate.reservations.clear();
            connection.gate.resets = 0;
            connection.gate.refuseAt = position;
            // The cases call IStorage methods, which the proxy gets from StorageCoder, so the cast
            // goes through the concrete class to that base.
            c.send(*static_cast<StorageCoder*>(dynamic_cast<RemoteStorageServer*>(server.get())));
            connection.gate.refuseAt.reset();
            EXPECT_TRUE(connection.gate.committed.empty());
            EXPECT_EQ(connection.gate.resets, 1);
            // Stays empty for requests without an id, which fail without any event. For id 5 the
            // list is OnRequestError(5,3) and then OnRequestCancelled(5).
            std::vector<std::string> expected;
            if (c.id)
                expected = {"OnRequestError(" + std::to_string(*c.id) + ",3)",
                            "OnRequestCancelled(" + std::to_string(*c.id) + ")"};
            EXPECT_EQ(listener.events, expected) << c.name << " at " << position;

            // Goes through the normal broadcast and shows that the proxy can still send after the
            // failure, with nothing left over in front.
            requests.Broadcast(&IStorage::ListFiles);
            ASSERT_EQ(connection.gate.committed.size(), 1u);
            EXPECT_EQ(connection.gate.committed[0], Hex({0x01, 0x00, 0x00, 0x80}));
        }
    }
}

TEST(RemoteStorageFactoryTest, NoConnectionGivesNoProxy)
{
    // Has to exist before the call below so that the message logged for the null connection is
    // caught.
    ZovTest::ScopedLogCapture capture;
    EXPECT_EQ(CreateRemoteStorageServer(nullptr), nullptr);
    EXPECT_EQ(capture.Messages(), std::vector<std::string>{"connection != nullptr: "});
}

} // namespace
