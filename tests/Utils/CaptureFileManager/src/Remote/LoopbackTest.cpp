/*
 * Drives the proxy and the mirroring storage on a single thread against a real remote folder, then
 * checks the events that reach the top, the bytes in both folders and the requests that crossed. A
 * test broadcasts an IStorage request from the top client and calls Settle, which alternates
 * between the transport and the storage until neither has work. Because the test does the pumping
 * itself, it can also step one message at a time and cancel in the middle of a fetch. Some tests
 * bypass the remote side by injecting reply bytes or by making the transport refuse a reservation.
 * The recorder accumulates events, so tests that compare the exact list clear it after the initial
 * listing.
 */
#include "CaptureFiles.h"
#include "LoopbackTransport.h"
#include "StorageEventRecorder.h"
#include "TempDir.h"

#include "Utils/CaptureFileManager/src/ChunkWriter.h"
#include "Utils/CaptureFileManager/src/GLFrameFeatures.h"
#include "Utils/CaptureFileManager/src/OSLayer.h"
#include "Utils/CaptureFileManager/src/RemoteStorageServer.h"
#include "Utils/CaptureFileManager/src/StorageFactory.h"
#include "Utils/CaptureFileManager/src/ZOVTraceStatParser.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

using namespace CaptureFilesStorage;
using ZovTest::LoopbackTransport;
using ZovTest::StorageEventRecorder;

namespace
{

// The topmost layer of the test's stack: sends requests, records events.
class TopClient : public IStorageClient
{
public:
    gear_box::TargetBase<IStorageListener>* GetListenerTarget() override { return &listener; }
    StorageEventRecorder listener;
};

// Matches one whole event string anywhere in the list, for tests in which progress events may come
// in between and an exact list would be too strict.
bool Has(const std::vector<std::string>& events, const std::string& event)
{
    return std::find(events.begin(), events.end(), event) != events.end();
}

// A remote target with one Direct3D 11 frame, and the local stack over the loopback: proxy, mirroring
// storage on the local folder, and the test's client on top.
class LoopbackTest : public ::testing::Test
{
protected:
    // The initializers depend on the declaration order of the members: the temporary directory has
    // to exist before the two folders are made in it, and the transport needs the remote folder's
    // path.
    LoopbackTest()
        : remoteFolder(dir.MakeDir("remote")), localFolder(dir.MakeDir("local")),
          transport(remoteFolder, "Target")
    {
        frame = ZovTest::SampleDx11Frame();
        // The 20000 extra bytes take the frame well past one 4096-byte chunk, so a fetch can be
        // observed and cancelled between chunks.
        frame.chunks.push_back({0x0900, 1, ZovTest::Bytes(20000, 'q')});
        framePath = ZovTest::WriteDxFrame(remoteFolder, "frame.zov_frame", frame);
        proxy = CreateRemoteStorageServer(transport.GetConnection());
        storage = CreateStorage(localFolder.c_str(), proxy, true);
        storage->AttachClient(&top);
    }
    ~LoopbackTest() override
    {
        // Released by hand, from the top down. Left to the members' own destruction, the top
        // client, declared last, would go before the storage it is attached to.
        storage.reset();
        proxy.reset();
    }

    // The dialog's storage thread: the transport until it is idle, then one pass of the storage.
    void Settle(size_t maxPasses = 100000)
    {
        for (size_t pass = 0; pass < maxPasses; ++pass)
        {
            const bool pumped = transport.PumpAll() > 0;
            // DoWork stands first in the condition so that it runs on every pass; with the
            // operands swapped, a pass that pumped something would skip the storage. Both sides
            // must be idle in the same pass, since work on one can create work for the other.
            if (!storage->DoWork(0.0) && !pumped)
                return;
        }
        // Reached only when the pass limit runs out, which turns an endless exchange into a test
        // failure instead of a hang.
        FAIL() << "the loopback did not settle";
    }

    // Lists the remote folder and returns its single capture. With an empty listing the
    // expectation fails and an empty StorageFile comes back, so the vector is not indexed out of
    // range. The OnFileList event stays in the recorder afterwards.
    StorageFile Listed()
    {
        top.m_request_source.Broadcast(&IStorage::ListFiles);
        Settle();
        EXPECT_EQ(top.listener.lastFiles.size(), 1u);
        return top.listener.lastFiles.empty() ? StorageFile() : top.listener.lastFiles[0];
    }

    // Declared first and so destroyed last, after the transport and the storages that work in its
    // folders.
    ZovTest::TempDir dir;
    std::string remoteFolder;
    std::string localFolder;
    LoopbackTransport transport;
    ZovTest::DxFrame frame;
    std::string framePath;
    std::unique_ptr<IStorageServer> proxy;
    std::unique_ptr<IStorageServer> storage;
    TopClient top;
};

TEST_F(LoopbackTest, ListsTheRemoteFolder)
{
    // The proxy is held as an IStorageServer but registers itself as an IGate. The cast goes
    // through the concrete class to reach that base, so that the same subobject's address is
    // compared.
    EXPECT_EQ(transport.GetReceiver(),
              static_cast<gear_box::IGate*>(dynamic_cast<RemoteStorageServer*>(proxy.get())));
    const StorageFile file = Listed();
    EXPECT_EQ(top.listener.events, std::vector<std::string>{"OnFileList(1)"});
    EXPECT_EQ(file.name, "frame.zov_frame");
    // The path stays empty because a listing entry does not carry it over the wire.
    EXPECT_EQ(file.path, "");
    EXPECT_EQ(file.kind, 1u);
    EXPECT_EQ(file.size, ZovTest::ReadFile(framePath).size());
    // 0x80000001 is the ListFiles request, and one listing sends it exactly once.
    EXPECT_EQ(transport.RequestOpcodes(), std::vector<uint32_t>{0x80000001});
    EXPECT_EQ(transport.MalformedRequests(), 0);
    EXPECT_EQ(transport.ReceiverResets(), 0);
    EXPECT_EQ(transport.GetName(), "Target");
}

TEST_F(LoopbackTest, LoadsStatsWithTheThumbnail)
{
    const StorageFile file = Listed();
    top.listener.events.clear();
    top.m_request_source.Broadcast(&IStorage::LoadStats, uint64_t(1), file.name, file.path);
    Settle();
    EXPECT_EQ(top.listener.events, (std::vector<std::string>{"OnStatsLoaded(1)", "OnRequestCompleted(1)"}));
    const FileStats& stats = top.listener.lastStats;
    EXPECT_EQ(stats.application, "Sample.exe");
    EXPECT_EQ(stats.device, "Sample PC");
    ASSERT_NE(stats.thumbnail, nullptr);
    EXPECT_GT(stats.thumbnailWidth, 0);
    // The thumbnail takes four bytes per pixel, so the range between its two pointers must be
    // width times height times 4 long.
    EXPECT_EQ(static_cast<size_t>(stats.thumbnailEnd - stats.thumbnailBegin),
              static_cast<size_t>(stats.thumbnailWidth) * stats.thumbnailHeight * 4);
    // This Direct3D 11 sample has no features object, and its absence must arrive as a null
    // pointer, not as an empty object.
    EXPECT_EQ(stats.features, nullptr);
}

TEST_F(LoopbackTest, CarriesFeaturesInStats)
{
    GLFrameSpecificFeatures glFeatures;
    glFeatures.GetFeatureSet().m_hasData = true;
    glFeatures.GetFeatureSet().m_features.m_apiKind = 1;
    glFeatures.GetFeatureSet().m_features.m_compressedTextureFormats = {0x8D64};
    FileStats stats;
    stats.api = "OpenGL ES 3.0";
    // One by two pixels at four bytes each gives the 8 bytes of the thumbnail below; the decoder
    // rejects a reply whose byte count does not match its sizes.
    stats.thumbnailWidth = 1;
    stats.thumbnailHeight = 2;
    stats.thumbnail = std::make_shared<std::vector<unsigned char>>(8, 0xFF);
    stats.thumbnailBegin = stats.thumbnail->data();
    stats.thumbnailEnd = stats.thumbnailBegin + 8;
    stats.features = std::make_shared<GLFrameSpecificFeatures>(glFeatures);
    // The smallest piece size makes the transport hand over the long reply in as many pieces as it
    // can, so strings, pixels and features all have to be put together again.
    transport.SetPieceSize(1);
    // Type 7 is a stats reply and 4 its request id. Nobody asked for id 4, yet the event passes
    // through the storage, and no completion follows because only this one reply was injected.
    transport.InjectReply(ZovTest::WireWriter().U32(7).U64(4).Stats(stats));
    Settle();
    EXPECT_EQ(top.listener.events, std::vector<std::string>{"OnStatsLoaded(4)"});
    const FileStats& got = top.listener.lastStats;
    EXPECT_EQ(got.api, "OpenGL ES 3.0");
    ASSERT_NE(got.thumbnail, nullptr);
    EXPECT_EQ(*got.thumbnail, *stats.thumbnail);
    ASSERT_NE(got.features, nullptr);
    const auto created = got.features->CreateFeatures();
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(created->GetApiDescriptor().apiFamily, 2);
    // The features arrive behind a base pointer; the cast shows that the concrete GL type was
    // rebuilt, which gives access to the set of formats.
    const auto* read = dynamic_cast<const GLFrameSpecificFeatures*>(got.features.get());
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->GetFeatureSet().m_features.m_compressedTextureFormats, (std::set<uint32_t>{0x8D64}));
}

TEST_F(LoopbackTest, FetchesInChunksIntoTheLocalFolder)
{
    const StorageFile file = Listed();
    top.listener.events.clear();
    top.m_request_source.Broadcast(&IStorage::FetchCapture, uint64_t(2), file);
    Settle();
    EXPECT_TRUE(Has(top.listener.events, "OnRequestCompleted(2)"));
    EXPECT_FALSE(Has(top.listener.events, "OnRequestCancelled(2)"));
    // Chunks of 4 KB at half a second a pass report progress on the way.
    EXPECT_TRUE(Has(top.listener.events, "OnRequestProgress(2)"));
    EXPECT_GT(top.listener.lastFraction, 0.0f);
    EXPECT_LE(top.listener.lastFraction, 1.0f);
    EXPECT_EQ(ZovTest::ReadFile(localFolder + "/frame.zov_frame"), ZovTest::ReadFile(framePath));
    const std::vector<uint32_t> opcodes = transport.RequestOpcodes();
    // 0x80000005 is CopyCapture: the mirroring storage turns the fetch from above into a single
    // copy request to the remote side.
    EXPECT_EQ(std::count(opcodes.begin(), opcodes.end(), 0x80000005u), 1);

    // Fetched already: completes at once, nothing more crosses.
    top.listener.events.clear();
    top.m_request_source.Broadcast(&IStorage::FetchCapture, uint64_t(3), file);
    Settle();
    EXPECT_EQ(top.listener.events, std::vector<std::string>{"OnRequestCompleted(3)"});
    // An unchanged request count proves that the second fetch was answered from the local folder.
    EXPECT_EQ(transport.RequestOpcodes().size(), opcodes.size());
}

TEST_F(LoopbackTest, FetchesATraceFolderWholeWithItsEmptyFiles)
{
    ZovTest::TraceFolder trace = ZovTest::SampleSystemViewTrace();
    // Three different shapes: an empty file, a file directly in the trace folder, and one two
    // folders deep whose 9000 bytes exceed two 4096-byte chunks.
    trace.files = {
        {"data/empty.log", ""}, {"t.zov_settings", "settings"}, {"deep/er/big.bin", std::string(9000, 'b')}};
    const std::string remote = ZovTest::WriteTraceFolder(remoteFolder, "t.zov_trace", trace);
    top.m_request_source.Broadcast(&IStorage::ListFiles);
    Settle();
    // The remote folder also holds the fixture's frame, so the trace is looked up by name; Listed
    // expects exactly one entry and would fail here.
    const auto listed = std::find_if(top.listener.lastFiles.begin(), top.listener.lastFiles.end(),
                                     [](const StorageFile& f) { return f.name == "t.zov_trace"; });
    ASSERT_NE(listed, top.listener.lastFiles.end());
    EXPECT_EQ(listed->kind, CaptureKind::Trace | CaptureKind::SystemTrace);

    top.listener.events.clear();
    top.m_request_source.Broadcast(&IStorage::FetchCapture, uint64_t(4), *listed);
    Settle();
    EXPECT_TRUE(Has(top.listener.events, "OnRequestCompleted(4)"));
    EXPECT_FALSE(Has(top.listener.events, "OnRequestCancelled(4)"));
    const std::string local = localFolder + "/t.zov_trace";
    for (const char* relative : {"data/flush.txt", "data/data.txt", "data/info.json", "data/preview.bmp",
                                 "data/empty.log", "t.zov_settings", "deep/er/big.bin"})
    {
        EXPECT_EQ(ZovTest::ReadFile(local + "/" + relative), ZovTest::ReadFile(remote + "/" + relative))
            << relative;
        // Equal contents are not enough for the empty file, since reading a missing file can give
        // an empty string as well. Opening it proves that it was created.
        EXPECT_TRUE(std::ifstream(local + "/" + relative).good()) << relative;
    }
    // The copy is a trace of the same size, and a second fetch finds it in place.
    const gear_box::IOSLayer& os = *gear_box::GetOSLayer();
    EXPECT_TRUE(ZOVTraceStatParser::Instance().Matches(local, os));
    EXPECT_EQ(ZOVTraceStatParser::Instance().Size(local, os), listed->size);
    top.listener.events.clear();
    top.m_request_source.Broadcast(&IStorage::FetchCapture, uint64_t(5), *listed);
    Settle();
    EXPECT_EQ(top.listener.events, std::vector<std::string>{"OnRequestCompleted(5)"});
}

TEST_F(LoopbackTest, CancelledTraceFetchRemovesThePartialFolder)
{
    ZovTest::TraceFolder trace = ZovTest::SampleTrace();
    // At 40000 bytes this file needs about ten chunks of 4096, which leaves the fetch unfinished
    // when the cancel is sent.
    trace.files = {{"data/zz-big.bin", std::string(40000, 'z')}};
    ZovTest::WriteTraceFolder(remoteFolder, "t.zov_trace", trace);
    top.m_request_source.Broadcast(&IStorage::ListFiles);
    Settle();
    const auto listed = std::find_if(top.listener.lastFiles.begin(), top.listener.lastFiles.end(),
                                     [](const StorageFile& f) { return f.name == "t.zov_trace"; });
    ASSERT_NE(listed, top.listener.lastFiles.end());
    top.m_request_source.Broadcast(&IStorage::FetchCapture, uint64_t(6), *listed);
    // Midway: the first file of the folder has arrived, whichever the remote side sends first, into a
    // temporary folder beside the capture's name.
    const std::string local = localFolder + "/t.zov_trace";
    // Looks for a temporary folder whose data subfolder has at least one entry. The error_code
    // overloads keep a missing folder from throwing: the iterator then equals the end iterator,
    // and the fetch counts as not started yet.
    const auto started = [&]
    {
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(localFolder, error))
        {
            if (ChunkWriter::IsTemporaryName(entry.path().filename().string()) &&
                std::filesystem::directory_iterator(entry.path() / "data", error) !=
                    std::filesystem::directory_iterator())
                return true;
        }
        return false;
    };
    // Steps with single Pump calls, because PumpAll or Settle could run the whole fetch to its end
    // before the condition is looked at.
    for (int i = 0; i < 100000 && !started(); ++i)
    {
        transport.Pump();
        storage->DoWork(0.0);
    }
    ASSERT_TRUE(started());
    top.m_request_source.Broadcast(&IStorage::CancelRequest, uint64_t(6));
    Settle();
    // Counted rather than searched for, so that a cancellation reported twice, for example once by
    // each layer, would fail.
    EXPECT_EQ(std::count(top.listener.events.begin(), top.listener.events.end(), "OnRequestCancelled(6)"), 1);
    EXPECT_FALSE(Has(top.listener.events, "OnRequestCompleted(6)"));
    EXPECT_FALSE(std::filesystem::exists(local));
    EXPECT_TRUE(std::filesystem::is_empty(localFolder)) << "the temporary folder is gone too";
}

TEST_F(LoopbackTest, CancelledFetchEndsOnceAndLeavesNoPartialCapture)
{
    const StorageFile file = Listed();
    top.listener.events.clear();
    top.m_request_source.Broadcast(&IStorage::FetchCapture, uint64_t(5), file);
    // Midway: the first chunk has been written locally, under a temporary name.
    const std::string local = localFolder + "/frame.zov_frame";
    std::string partial;
    // The first round reads an empty path, which yields no bytes and lets the loop begin. After
    // that, partial names the entry found in the local folder, and the loop ends once it has
    // content.
    for (int i = 0; i < 100000 && ZovTest::ReadFile(partial).empty(); ++i)
    {
        transport.Pump();
        storage->DoWork(0.0);
        for (const auto& entry : std::filesystem::directory_iterator(localFolder))
            partial = entry.path().string();
    }
    // One Pump and one storage pass per round stop the loop right after the first chunk, so
    // exactly 4096 bytes are there.
    ASSERT_EQ(ZovTest::ReadFile(partial).size(), 4096u);
    EXPECT_TRUE(ChunkWriter::IsTemporaryName(std::filesystem::path(partial).filename().string()));
    EXPECT_FALSE(std::ifstream(local).good());
    top.m_request_source.Broadcast(&IStorage::CancelRequest, uint64_t(5));
    Settle();
    EXPECT_EQ(std::count(top.listener.events.begin(), top.listener.events.end(), "OnRequestCancelled(5)"), 1);
    EXPECT_FALSE(Has(top.listener.events, "OnRequestCompleted(5)"));
    EXPECT_TRUE(std::filesystem::is_empty(localFolder));
    const std::vector<uint32_t> opcodes = transport.RequestOpcodes();
    // 0x80000007 is CancelRequest: the cancel has to cross to the remote side as well, not just
    // end the request locally.
    EXPECT_NE(std::find(opcodes.begin(), opcodes.end(), 0x80000007u), opcodes.end());
}

TEST_F(LoopbackTest, ImportWritesTheCaptureIntoBothFolders)
{
    // The source lies outside both folders, so each copy found later must have been written by the
    // import.
    ZovTest::TempDir outside;
    const std::string source = ZovTest::WriteDxFrame(outside.Path(), "new.zov_frame", frame);
    top.m_request_source.Broadcast(&IStorage::ImportCapture, uint64_t(3), source);
    Settle();
    // The last pass sent the cancel that closes the far side's writer.
    transport.PumpAll();
    EXPECT_EQ(top.listener.events, std::vector<std::string>{"OnRequestCompleted(3)"});
    const std::string bytes = ZovTest::ReadFile(source);
    // Compared inside EXPECT_TRUE so that a mismatch does not print two whole binary files.
    EXPECT_TRUE(ZovTest::ReadFile(localFolder + "/new.zov_frame") == bytes);
    const std::string remote = ZovTest::ReadFile(remoteFolder + "/new.zov_frame");
    EXPECT_EQ(remote.size(), bytes.size());
    EXPECT_TRUE(remote == bytes);
}

TEST_F(LoopbackTest, ImportThatTheRemoteSideRefusesLeavesBothFoldersAsTheyWere)
{
    // A capture of the same name is already on the remote side. Its content differs from the
    // import, so an overwrite would show.
    std::ofstream(remoteFolder + "/new.zov_frame", std::ios::binary) << "theirs";
    ZovTest::TempDir outside;
    const std::string source = ZovTest::WriteDxFrame(outside.Path(), "new.zov_frame", frame);
    top.m_request_source.Broadcast(&IStorage::ImportCapture, uint64_t(3), source);
    Settle();
    transport.PumpAll();
    EXPECT_EQ(top.listener.events,
              (std::vector<std::string>{"OnRequestError(3,7)", "OnRequestCancelled(3)"}));
    EXPECT_EQ(ZovTest::ReadFile(remoteFolder + "/new.zov_frame"), "theirs");
    std::ifstream local(localFolder + "/new.zov_frame");
    // The local side must not keep a copy that the remote side turned down.
    EXPECT_FALSE(local.is_open());
}

TEST_F(LoopbackTest, RefusedRequestEndsAndTheNextOneWorks)
{
    // The refusal hits while LoadStats is being encoded, so the half-built message is dropped
    // before it can be sent.
    transport.RefuseReservation(2);
    top.m_request_source.Broadcast(&IStorage::LoadStats, uint64_t(9), std::string("frame.zov_frame"),
                                   std::string());
    Settle();
    EXPECT_EQ(top.listener.events,
              (std::vector<std::string>{"OnRequestError(9,3)", "OnRequestCancelled(9)"}));
    EXPECT_TRUE(transport.RequestOpcodes().empty());
    EXPECT_EQ(Listed().name, "frame.zov_frame");
    EXPECT_EQ(transport.MalformedRequests(), 0);
}

TEST_F(LoopbackTest, MalformedReplyIsDroppedAndReported)
{
    // An error reply is a type and a code, eight bytes in all. The ninth byte makes this one
    // malformed, so the whole message is dropped without an event.
    transport.InjectReply({2, 0, 0, 0, 1, 0, 0, 0, 0});
    Settle();
    EXPECT_EQ(transport.ReceiverResets(), 1);
    EXPECT_TRUE(top.listener.events.empty());
    EXPECT_EQ(Listed().name, "frame.zov_frame");
}

// This reply is well formed, unlike the one in the test before, so the missing receiver is the
// only reason that nothing is delivered. The fixture's destructor resets the two pointers again,
// which does nothing on empty ones.
TEST_F(LoopbackTest, ProxyGoneNothingIsDelivered)
{
    storage.reset();
    proxy.reset();
    EXPECT_EQ(transport.GetReceiver(), nullptr);
    transport.InjectReply({2, 0, 0, 0, 1, 0, 0, 0});
    EXPECT_FALSE(transport.Pump());
    transport.SetConnectionAvailable(false);
    EXPECT_EQ(transport.GetConnection(), nullptr);
}

} // namespace
