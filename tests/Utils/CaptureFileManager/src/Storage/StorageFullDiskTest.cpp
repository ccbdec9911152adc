// What a full disk, a failing close or rename, and a process killed mid-copy do to the captures a copy,
// an import or a fetch brings in: no request reports success for fewer bytes than its source, nothing
// that was in the receiving folder before changes, and the same request succeeds once space returns.
#include "LoopbackTransport.h"
#include "SmallDisk.h"
#include "StorageEventRecorder.h"
#include "StorageTestSupport.h"
#include "TempDir.h"

#include "Utils/CaptureFileManager/src/ChunkWriter.h"
#include "Utils/CaptureFileManager/src/RemoteStorageServer.h"
#include "Utils/CaptureFileManager/src/Storage.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

using CaptureFilesStorage::CreateRemoteStorageServer;
using CaptureFilesStorage::IStorage;
using CaptureFilesStorage::IStorageServer;
using CaptureFilesStorage::StorageFile;
using ::testing::ElementsAre;
using ZovTest::kTestFolderKind;
using ZovTest::kTestKind;

namespace
{
using Events = std::vector<std::string>;
using Contents = std::map<std::string, std::string>;

// 10 chunks of 4096 bytes and one of 100.
constexpr size_t kCaptureSize = 41060;
constexpr int kChunks = 11;

enum class Road
{
    Copy,
    CopyFolder,
    Import,
    Fetch
};

const char* RoadName(Road road)
{
    switch (road)
    {
    case Road::Copy:
        return "copy";
    case Road::CopyFolder:
        return "copy of a folder capture";
    case Road::Import:
        return "import";
    case Road::Fetch:
        return "fetch";
    }
    return "";
}

void WriteAt(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// The folder holds one temporary with some bytes in it.
bool HasPartialTemporary(const std::string& folder)
{
    for (const std::string& name : ZovTest::FolderNames(folder))
    {
        if (ChunkWriter::IsTemporaryName(name) && std::filesystem::file_size(folder + "/" + name) >= 8192)
            return true;
    }
    return false;
}

// Every entry below folder with its size and a digest of its bytes, by relative path.
Contents FolderContents(const std::string& folder)
{
    Contents contents;
    std::error_code error;
    for (auto it = std::filesystem::recursive_directory_iterator(folder, error);
         it != std::filesystem::recursive_directory_iterator(); it.increment(error))
    {
        const std::string relative = std::filesystem::relative(it->path(), folder).string();
        const std::string bytes = it->is_directory() ? "" : ZovTest::ReadFile(it->path().string());
        contents[relative] =
            it->is_directory() ? "folder"
                               : fmt::format("{} bytes, {:x}", bytes.size(), std::hash<std::string>()(bytes));
    }
    return contents;
}

// One receiving folder that already holds a capture and the companion of the capture that comes in,
// a capture to bring in, and the road it comes by. The receiving storage (or, for a fetch, the local
// storage below which the loopback reaches the remote folder) works through the test's failing layer.
class Receiving
{
public:
    Receiving(Road road, const std::string& receivingFolder) : m_road(road), m_receiving(receivingFolder)
    {
        ZovTest::RegisterTestParsers();
        std::filesystem::create_directories(m_receiving);
        WriteAt(m_receiving + "/keep.tcap", ZovTest::TestCapture("mine"));
        WriteAt(m_receiving + "/cap.zov_settings", "the user's settings");
        if (road == Road::CopyFolder)
        {
            m_name = "cap.tdir";
            m_source.WriteFile("cap.tdir/one.bin", std::string(kCaptureSize - 5000, 'o'));
            m_source.WriteFile("cap.tdir/two.bin", std::string(5000, 't'));
        }
        else
        {
            m_source.WriteFile(m_name, ZovTest::TestCaptureOfSize(kCaptureSize));
        }
        m_before = FolderContents(m_receiving);
    }

    ~Receiving()
    {
        m_storage.reset();
        m_proxy.reset();
    }

    // Runs request id to its end on a fresh stack; the end events, progress left out.
    Events Run(uint64_t id)
    {
        Build();
        m_events.events.clear();
        const StorageFile file{m_name, "",     0,
                               0,      Size(), m_road == Road::CopyFolder ? kTestFolderKind : kTestKind};
        switch (m_road)
        {
        case Road::Copy:
        case Road::CopyFolder:
            m_storage->CopyCapture(id, file, m_receiving);
            break;
        case Road::Import:
            m_storage->ImportCapture(id, m_source / m_name);
            break;
        case Road::Fetch:
            m_storage->FetchCapture(id, file);
            break;
        }
        Settle();
        Events ends;
        for (const std::string& event : m_events.events)
        {
            if (event.rfind("Progress", 0) != 0)
                ends.push_back(event);
        }
        return ends;
    }

    // The receiving folder holds what it held before, and the capture when it came in whole.
    void ExpectReceived(bool whole) const
    {
        Contents expected = m_before;
        if (whole)
        {
            for (const auto& [path, bytes] : FolderContents(m_source.Path()))
                expected[path] = bytes;
        }
        EXPECT_EQ(FolderContents(m_receiving), expected);
    }

    ZovTest::FailingOsLayer os;

private:
    uint64_t Size() const
    {
        uint64_t size = 0;
        std::error_code error;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(m_source.Path(), error))
            size += entry.is_regular_file() ? entry.file_size() : 0;
        return size;
    }

    void Build()
    {
        m_storage.reset();
        m_proxy.reset();
        m_transport.reset();
        if (m_road == Road::Fetch)
        {
            m_transport = std::make_unique<ZovTest::LoopbackTransport>(m_source.Path());
            m_proxy = CreateRemoteStorageServer(m_transport->GetConnection());
            m_storage = std::make_unique<Storage>(&os, m_receiving.c_str(), true);
            m_proxy->AttachClient(m_storage.get());
        }
        else
        {
            const std::string folder = m_road == Road::Import ? m_receiving : m_source.Path();
            m_storage = std::make_unique<Storage>(&os, folder.c_str(), true);
        }
        m_storage->m_event_source.Connect(&m_events);
    }

    void Settle()
    {
        for (int pass = 0; pass < 100000; ++pass)
        {
            const bool pumped = m_transport != nullptr && m_transport->PumpAll() > 0;
            if (!static_cast<CaptureFilesStorage::IFileStorage&>(*m_storage).DoWork(0.0) && !pumped)
                return;
        }
        ADD_FAILURE() << "the storage did not settle";
    }

    Road m_road;
    std::string m_receiving;
    std::string m_name = "cap.tcap";
    ZovTest::TempDir m_source;
    Contents m_before;
    ZovTest::StorageEventRecorder m_events{ZovTest::StorageEventRecorder::Lines::Short};
    std::unique_ptr<ZovTest::LoopbackTransport> m_transport;
    std::unique_ptr<IStorageServer> m_proxy;
    std::unique_ptr<Storage> m_storage;
};

const Road kRoads[] = {Road::Copy, Road::CopyFolder, Road::Import, Road::Fetch};

Events Failed(uint64_t id)
{
    return {fmt::format("Error({},6)", id), fmt::format("Cancelled({})", id)};
}

Events Completed(uint64_t id)
{
    return {fmt::format("Completed({})", id)};
}

// Every write, close and rename that can fail ends the request with 6 and exactly one cancellation,
// leaves the receiving folder as it was (the companion that was there too), and blocks no retry.
TEST(StorageFullDisk, EveryFailingWriteCloseOrRenameEndsTheRequestAndTheRetrySucceeds)
{
    struct Failure
    {
        const char* what;
        int write = 0;
        int close = 0;
        int rename = 0;
    };
    const Failure failures[] = {
        {"the first write (not one chunk fits)", 1},
        {"a write in the middle", 5},
        {"the last write", kChunks},
        {"the first close", 0, 1},
        {"the last close", 0, 2},
        {"the rename onto the capture's name", 0, 0, 1},
    };
    for (Road road : kRoads)
    {
        for (const Failure& failure : failures)
        {
            SCOPED_TRACE(fmt::format("{}, {}", RoadName(road), failure.what));
            // A single file is closed once: its "last close" is its only one.
            if (failure.close == 2 && road != Road::CopyFolder)
                continue;
            ZovTest::TempDir dir;
            Receiving receiving(road, dir / "receiving");
            receiving.os.failWrite = failure.write;
            receiving.os.failClose = failure.close;
            receiving.os.failRename = failure.rename;
            EXPECT_EQ(receiving.Run(1), Failed(1));
            receiving.ExpectReceived(false);

            receiving.os.failWrite = receiving.os.failClose = receiving.os.failRename = 0;
            EXPECT_EQ(receiving.Run(2), Completed(2));
            receiving.ExpectReceived(true);
        }
    }
}

// A source read that the system fails (a failing disk, unlike a file that ends) ends a copy or an import
// with 5: the receiving folder stays as it was, and the retry succeeds.
TEST(StorageFullDisk, AFailingSourceReadEndsTheRequestAndTheRetrySucceeds)
{
    for (Road road : {Road::Copy, Road::CopyFolder, Road::Import})
    {
        SCOPED_TRACE(RoadName(road));
        ZovTest::TempDir dir;
        Receiving receiving(road, dir / "receiving");
        receiving.os.readable = 3 * 4096 + 10;
        EXPECT_EQ(receiving.Run(1), (Events{"Error(1,5)", "Cancelled(1)"}));
        receiving.ExpectReceived(false);

        receiving.os.readable = UINT64_MAX;
        EXPECT_EQ(receiving.Run(2), Completed(2));
        receiving.ExpectReceived(true);
    }
}

// The same on a real file system that runs out of space: with 100 bytes too few, and with no space
// at all. Needs root to mount the disk.
TEST(StorageFullDisk, OnASmallDiskNoRequestReportsSuccessForFewerBytesThanItsSource)
{
    struct Space
    {
        const char* what;
        size_t free;
    };
    // The capture takes 11 pages of 4096 bytes; the receiving folder's own capture and companion one each.
    const Space spaces[] = {{"100 bytes too few", 10 * 4096}, {"not one chunk fits", 0}};
    for (Road road : kRoads)
    {
        for (const Space& space : spaces)
        {
            SCOPED_TRACE(fmt::format("{}, {}", RoadName(road), space.what));
            ZovTest::SmallDisk disk(256 * 1024);
            if (!disk.Mounted())
                GTEST_SKIP() << disk.Refusal();
            Receiving receiving(road, disk / "receiving");
            disk.LeaveFree(space.free);
            EXPECT_EQ(receiving.Run(1), Failed(1));
            receiving.ExpectReceived(false);

            disk.FreeAll();
            EXPECT_EQ(receiving.Run(2), Completed(2));
            receiving.ExpectReceived(true);
        }
    }
}

// The temporaries of writers that died go with the next listing; a live writer's stays, and names that
// merely look alike are the user's.
TEST(StorageFullDisk, ListingRemovesOnlyTheTemporariesOfWritersThatDied)
{
    ZovTest::RegisterTestParsers();
    ZovTest::TempDir dir;
    const std::string staleFile = dir.WriteFile(".a.tcap.0123456789abcdef.zov_partial", "TCAPpart");
    dir.WriteFile(".t.tdir.fedcba9876543210.zov_partial/sub/x.bin", "part");
    dir.WriteFile(".a.tcap.zov_partial", "TCAPmine");
    dir.WriteFile("b.tcap", ZovTest::TestCapture("whole"));
    ChunkWriter live(7, *gear_box::GetOSLayer(), dir / "live.tcap");
    ASSERT_EQ(live.Write(dir / "live.tcap", false, {'T', 'C', 'A', 'P'}), 0u);
    EXPECT_FALSE(ChunkWriter::IsTemporaryName(".a.tcap.zov_partial"));
    EXPECT_TRUE(ChunkWriter::IsTemporaryName(staleFile.substr(staleFile.rfind('/') + 1)));

    ZovTest::StorageEventRecorder events{ZovTest::StorageEventRecorder::Lines::Short};
    Storage storage(gear_box::GetOSLayer(), dir.Path().c_str(), true);
    storage.m_event_source.Connect(&events);
    storage.ListFiles();
    EXPECT_THAT(events.events, ElementsAre(fmt::format("List[b.tcap:{}]", kTestKind)));
    std::set<std::string> left = ZovTest::FolderNames(dir.Path());
    ASSERT_EQ(left.size(), 3u);
    EXPECT_EQ(left.count(".a.tcap.zov_partial"), 1u);
    EXPECT_EQ(left.count("b.tcap"), 1u);
    left.erase(".a.tcap.zov_partial");
    left.erase("b.tcap");
    EXPECT_TRUE(ChunkWriter::IsTemporaryName(*left.begin())) << *left.begin();

    EXPECT_EQ(live.Complete(), 0u);
    EXPECT_EQ(ZovTest::ReadFile(dir / "live.tcap"), "TCAP");
}

// A process killed in the middle of a copy and of a fetch of a 4 MiB capture: a fresh storage lists no
// partial capture in either receiving folder, and the retries complete byte for byte.
TEST(StorageFullDisk, AKilledCopyAndFetchBlockNoRetry)
{
    ZovTest::RegisterTestParsers();
    ZovTest::TempDir dir;
    const std::string bytes = ZovTest::TestCaptureOfSize(4 * 1024 * 1024);
    const std::string source = dir.MakeDir("source");
    const std::string copied = dir.MakeDir("copied");
    const std::string fetched = dir.MakeDir("fetched");
    dir.WriteFile("source/big.tcap", bytes);
    const StorageFile file{"big.tcap", "", 0, 0, bytes.size(), kTestKind};

    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
        // The child copies and fetches until both have written some chunks, tells the parent, and goes
        // on slowly until it is killed.
        ::close(ready[0]);
        Storage copying(gear_box::GetOSLayer(), source.c_str(), true);
        copying.CopyCapture(1, file, copied);
        ZovTest::LoopbackTransport transport(source);
        auto proxy = CreateRemoteStorageServer(transport.GetConnection());
        Storage fetching(gear_box::GetOSLayer(), fetched.c_str(), true);
        proxy->AttachClient(&fetching);
        fetching.FetchCapture(2, file);
        transport.SetPieceSize(1 << 20);
        for (int pass = 0; pass < 100000; ++pass)
        {
            static_cast<CaptureFilesStorage::IFileStorage&>(copying).DoWork(0.0);
            transport.PumpAll(5);
            static_cast<CaptureFilesStorage::IFileStorage&>(fetching).DoWork(0.0);
            if (HasPartialTemporary(copied) && HasPartialTemporary(fetched))
            {
                if (::write(ready[1], "r", 1) == 1)
                    for (;;)
                        ::pause();
            }
        }
        ::_exit(1);
    }
    ::close(ready[1]);
    char signal = 0;
    ASSERT_EQ(::read(ready[0], &signal, 1), 1);
    ::close(ready[0]);
    ::kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));

    for (const std::string& folder : {copied, fetched})
    {
        SCOPED_TRACE(folder);
        // The killed writers left their partial captures under temporary names only.
        const std::set<std::string> names = ZovTest::FolderNames(folder);
        ASSERT_EQ(names.size(), 1u);
        EXPECT_TRUE(ChunkWriter::IsTemporaryName(*names.begin()));
        ZovTest::StorageEventRecorder events{ZovTest::StorageEventRecorder::Lines::Short};
        Storage fresh(gear_box::GetOSLayer(), folder.c_str(), true);
        fresh.m_event_source.Connect(&events);
        fresh.ListFiles();
        EXPECT_THAT(events.events, ElementsAre("List[]"));
        EXPECT_TRUE(ZovTest::FolderNames(folder).empty());
    }

    Storage copying(gear_box::GetOSLayer(), source.c_str(), true);
    ZovTest::StorageEventRecorder copyEvents{ZovTest::StorageEventRecorder::Lines::Short};
    copying.m_event_source.Connect(&copyEvents);
    copying.CopyCapture(3, file, copied);
    ZovTest::PumpAll(copying, 100000);
    EXPECT_THAT(copyEvents.events, ElementsAre("Completed(3)"));
    EXPECT_TRUE(ZovTest::ReadFile(copied + "/big.tcap") == bytes);

    ZovTest::LoopbackTransport transport(source);
    auto proxy = CreateRemoteStorageServer(transport.GetConnection());
    Storage fetching(gear_box::GetOSLayer(), fetched.c_str(), true);
    proxy->AttachClient(&fetching);
    ZovTest::StorageEventRecorder fetchEvents{ZovTest::StorageEventRecorder::Lines::Short};
    fetching.m_event_source.Connect(&fetchEvents);
    fetching.FetchCapture(4, file);
    for (int pass = 0; pass < 100000; ++pass)
    {
        const bool pumped = transport.PumpAll() > 0;
        if (!static_cast<CaptureFilesStorage::IFileStorage&>(fetching).DoWork(0.0) && !pumped)
            break;
    }
    EXPECT_EQ(fetchEvents.events.back(), "Completed(4)");
    EXPECT_TRUE(ZovTest::ReadFile(fetched + "/big.tcap") == bytes);
}
} // namespace
