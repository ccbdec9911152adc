/*
 * Drives a Storage over real files in temporary folders and checks both the events it broadcasts
 * and what it leaves on disk. A test calls a request on the storage, advances the queued work by
 * hand with a clock value it chooses, then drains the recorded events as short text lines and
 * compares them in order. A second recorder can be attached as the remote side: it notes the
 * requests forwarded to it, and a test broadcasts from it to play the peer's answers. The mirror
 * flag decides whether the storage writes received or copied data itself or passes it on as
 * chunks. The last test drives ChunkWriter directly, without a storage.
 */
#include "StorageEventRecorder.h"
#include "StorageTestSupport.h"

#include "CaptureFiles.h"
#include "CountingOsLayer.h"
#include "TempDir.h"

#include "Utils/CaptureFileManager/src/ChunkWriter.h"
#include "Utils/CaptureFileManager/src/Storage.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>

#include <fcntl.h>
#include <sys/stat.h>

using CaptureFilesStorage::StorageFile;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ZovTest::Exists;
using ZovTest::kTestFolderKind;
using ZovTest::kTestKind;
using ZovTest::TestCapture;
using ZovTest::TestCaptureOfSize;

namespace
{
using Events = std::vector<std::string>;

class StorageFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // SetUp runs before each test, so the registration is repeated within one process and has
        // to bear that. The .tcap and .tdir captures are recognised through these parsers.
        ZovTest::RegisterTestParsers();
        Make(true);
    }

    void Make(bool mirror, gear_box::IOSLayer* os = gear_box::GetOSLayer())
    {
        // The old storage is destroyed before the new one is built. Assigning alone would
        // construct the new one first, and two storages would briefly share the folder.
        m_storage.reset();
        m_storage = std::make_unique<Storage>(os, m_dir.Path().c_str(), mirror);
        // The event source belongs to the storage, so each new storage has to be connected again.
        // The upstream is not attached here: a test that wants one calls AttachUpstream after
        // Make.
        m_storage->m_event_source.Connect(&m_events);
    }

    // Attaches a recorder that stands for the remote side below the storage.
    void AttachUpstream() { m_remote.AttachClient(m_storage.get()); }

    // Describes a file of the storage's folder as a client would pass it to a copy or fetch. The
    // size is read from disk because a request whose size differs from the file is refused with
    // code 8; tests alter the result to provoke that.
    StorageFile Entry(const std::string& name)
    {
        const std::string path = m_dir / name;
        return StorageFile{name, "", 0, 0, gear_box::GetOSLayer()->FileSize(path.c_str()), kTestKind};
    }

    // One pass of the storage thread's pump.
    bool Step(double now = 0.0)
    {
        // The call goes through the interface type, so access to DoWork is checked there and not
        // in Storage.
        return static_cast<CaptureFilesStorage::IFileStorage&>(*m_storage).DoWork(now);
    }
    // Passes of the pump up to the one that reports no more work.
    int Pump(double now = 0.0) { return ZovTest::PumpAll(*m_storage, 1000, now); }
    // Hands over the events so far and leaves the recorder empty, so the next expectation sees
    // only what came later. The recorder's lastFiles and lastStats are not touched and can still
    // be read afterwards.
    Events Take()
    {
        Events events = std::move(m_events.events);
        // A moved-from vector is valid but its contents are unspecified, so it is cleared
        // explicitly.
        m_events.events.clear();
        return events;
    }

    ZovTest::TempDir m_dir;
    // Holds destinations of copies and sources of imports, apart from the storage's own folder, so
    // a test can check each side by itself.
    ZovTest::TempDir m_outside;
    // Short lines show a chunk by its length and not its bytes, as in
    // Chunk(5,/dest/a.tcap,false,4096), and a listed file by name and kind.
    ZovTest::StorageEventRecorder m_events{ZovTest::StorageEventRecorder::Lines::Short};
    ZovTest::RequestRecorder m_remote;
    // Declared last and therefore destroyed first, while the recorders and folders it works with
    // still exist.
    std::unique_ptr<Storage> m_storage;
};

std::vector<char> Bytes(const std::string& text)
{
    return std::vector<char>(text.begin(), text.end());
}

// The folder holds the temporary of an unfinished incoming capture, and nothing under name.
bool ReceivesUnderATemporary(const std::string& folder, const std::string& name)
{
    // Asks ChunkWriter which names are temporary, so the tests do not depend on the naming scheme.
    // Both halves of the result matter: data has begun to arrive, and the final name is not yet
    // visible.
    bool temporary = false;
    for (const std::string& entry : ZovTest::FolderNames(folder))
        temporary = temporary || ChunkWriter::IsTemporaryName(entry);
    return temporary && !Exists(folder + "/" + name);
}

// ---- listing ----

TEST_F(StorageFixture, ListsEveryEntryThatAParserAcceptsInFolderOrder)
{
    // Each rejected file misses one condition: wrong.tcap has the right extension but the wrong
    // first bytes, note.txt has a capture's bytes but the wrong extension. The folder t.tdir
    // counts as one entry, and x.bin inside it is not listed.
    m_dir.WriteFile("a.tcap", TestCapture("one"));
    m_dir.WriteFile("wrong.tcap", "XXXXbody");
    m_dir.WriteFile("note.txt", TestCapture("text"));
    m_dir.WriteFile("t.tdir/x.bin", "12345");
    m_storage->ListFiles();
    ASSERT_EQ(m_events.events.size(), 1u);
    std::set<std::string> listed;
    for (const StorageFile& file : m_events.lastFiles)
    {
        // Collecting into a set leaves the order of the listing out of the comparison.
        listed.insert(fmt::format("{}:{}", file.name, file.kind));
        EXPECT_TRUE(file.path.empty());
    }
    EXPECT_EQ(listed, (std::set<std::string>{"a.tcap:4096", "t.tdir:8192"}));
}

TEST_F(StorageFixture, EmptyAndMissingFoldersGiveAnEmptyListing)
{
    m_storage->ListFiles();
    // The second storage reports to the same recorder, so the second List[] below is its answer. A
    // folder that does not exist gives an empty listing and no error.
    Storage missing(gear_box::GetOSLayer(), (m_dir / "nowhere").c_str(), true);
    missing.m_event_source.Connect(&m_events);
    missing.ListFiles();
    EXPECT_THAT(Take(), ElementsAre("List[]", "List[]"));
}

// Name, size and kind of every listed entry, in any order.
std::multiset<std::string> Described(const std::vector<StorageFile>& files)
{
    // A multiset keeps duplicates, so an entry listed twice would make the comparison fail.
    std::multiset<std::string> described;
    for (const StorageFile& file : files)
        described.insert(fmt::format("{}:{}:{}", file.name, file.size, file.kind));
    return described;
}

TEST_F(StorageFixture, RelistingMatchesOnlyTheEntriesThatChanged)
{
    // Records the names of the files opened through it, which is how the test tells a file that
    // was read again from one whose earlier result was reused.
    ZovTest::FailingOsLayer os;
    Make(true, &os);
    m_dir.WriteFile("same.tcap", TestCapture("one"));
    m_dir.WriteFile("note.txt", "not a capture");
    m_dir.WriteFile("grown.tcap", TestCapture("two"));
    const std::string rewritten = m_dir.WriteFile("rewritten.tcap", TestCapture("333"));
    m_dir.WriteFile("gone.tcap", TestCapture("four"));
    m_dir.WriteFile("t.tdir/x.bin", "12345");
    m_storage->ListFiles();
    // A copy, because the second listing replaces lastFiles.
    const std::vector<StorageFile> first = m_events.lastFiles;

    m_dir.WriteFile("grown.tcap", TestCapture("two, longer"));
    // Same size and the old modification time, but no capture any more: the change time still tells.
    struct stat before = {};
    // The times have to be taken before the rewrite, which changes them.
    ASSERT_EQ(::stat(rewritten.c_str(), &before), 0);
    m_dir.WriteFile("rewritten.tcap", "XXXX333");
    // Leaves the access time alone and puts the old modification time back. A process cannot set
    // the change time this way; the call itself moves it forward, and that is the remaining sign
    // of the rewrite.
    const struct timespec times[2] = {{0, UTIME_OMIT}, before.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, rewritten.c_str(), times, 0), 0);
    ASSERT_EQ(std::remove((m_dir / "gone.tcap").c_str()), 0);
    // A folder capture is read again every time: its files change inside it.
    m_dir.WriteFile("t.tdir/y.bin", "678");
    m_dir.WriteFile("new.tcap", TestCapture("five"));
    // Forgets the opens of the first listing, so the counts below belong to the second one alone.
    os.opened.clear();
    m_storage->ListFiles();

    const auto unchanged = std::find_if(first.begin(), first.end(),
                                        [](const StorageFile& file) { return file.name == "same.tcap"; });
    ASSERT_NE(unchanged, first.end());
    // Compares the whole entry with that of the first listing, so a reused result has to be equal
    // to the original and not merely carry the same name.
    EXPECT_EQ(std::count(m_events.lastFiles.begin(), m_events.lastFiles.end(), *unchanged), 1);
    // TestCapture adds four bytes to its text: "one" gives 7 and "two, longer" gives 15. The
    // folder capture is the sum of its files, 5 + 3 = 8. The deleted and the spoiled capture are
    // both gone.
    EXPECT_EQ(Described(m_events.lastFiles),
              (std::multiset<std::string>{"same.tcap:7:4096", "grown.tcap:15:4096", "t.tdir:8:8192",
                                          "new.tcap:8:4096"}));
    EXPECT_EQ(os.opened.count("same.tcap"), 0u);
    // A rejection is remembered as well: the note was no capture the first time and is not opened
    // again to find that out.
    EXPECT_EQ(os.opened.count("note.txt"), 0u);
    for (const char* changed : {"grown.tcap", "rewritten.tcap", "new.tcap"})
        EXPECT_GT(os.opened.count(changed), 0u) << changed;
    EXPECT_THAT(Take(), ElementsAre(::testing::StartsWith("List["), ::testing::StartsWith("List[")));
}

TEST_F(StorageFixture, UpstreamReceivesTheListingRequestAndItsListingIsRelayed)
{
    m_dir.WriteFile("a.tcap", TestCapture("one"));
    AttachUpstream();
    m_storage->ListFiles();
    EXPECT_THAT(m_remote.requests, ElementsAre("ListFiles"));
    // The local a.tcap is not announced. With an upstream attached the client hears only the
    // listing that the remote side broadcasts.
    EXPECT_THAT(m_events.events, IsEmpty());
    m_remote.m_event_source.Broadcast(
        &CaptureFilesStorage::IStorageListener::OnFileList,
        std::vector<StorageFile>{StorageFile{"remote.tcap", "", 1, 2, 3, kTestKind}});
    EXPECT_THAT(Take(), ElementsAre("List[remote.tcap:4096]"));
}

// ---- delete and rename ----

TEST_F(StorageFixture, DeleteRemovesCaptureAndCompanionAndAnswersWithAListing)
{
    m_dir.WriteFile("a.tcap", TestCapture("one"));
    // The companion shares the capture's name up to the extension, so a.zov_settings goes with
    // a.tcap.
    m_dir.WriteFile("a.zov_settings", "companion");
    m_dir.WriteFile("b.tcap", TestCapture("two"));
    m_storage->DeleteCapture(kTestKind, "a.tcap", "");
    // A successful delete is answered with a fresh listing, not with an event of its own.
    EXPECT_THAT(Take(), ElementsAre("List[b.tcap:4096]"));
    EXPECT_EQ(ZovTest::FolderNames(m_dir.Path()), std::set<std::string>{"b.tcap"});
}

TEST_F(StorageFixture, DeleteRefusalsTouchNothing)
{
    m_dir.WriteFile("a.tcap", TestCapture("one"));
    m_dir.WriteFile("t.tdir/x.bin", "12345");
    struct Case
    {
        uint32_t kind;
        std::string name;
        std::string event;
    };
    const Case cases[] = {
        {8, "a.tcap", "OnError(1)"},               // no parser has the kind
        {kTestKind, "a..tcap", "OnError(3)"},      // two dots
        {kTestKind, "../a.tcap", "OnError(3)"},    // climbs out
        {kTestFolderKind, "", "OnError(3)"},       // would name the folder itself
        {kTestFolderKind, ".", "OnError(3)"},      // likewise
        {kTestKind, "t.tdir/x.bin", "OnError(3)"}, // not an entry of the folder
        {kTestKind, "gone.tcap", "OnError(3)"},    // the parser fails
    };
    for (const Case& c : cases)
    {
        m_storage->DeleteCapture(c.kind, c.name, "");
        // A refusal gives exactly one event and no listing after it. A delete has no request
        // identifier, so the error carries only its code.
        EXPECT_THAT(Take(), ElementsAre(c.event)) << c.name;
    }
    EXPECT_EQ(ZovTest::FolderNames(m_dir.Path()), (std::set<std::string>{"a.tcap", "t.tdir"}));
    EXPECT_TRUE(Exists(m_dir / "t.tdir/x.bin"));
}

TEST_F(StorageFixture, DeleteWhoseCompanionStaysStillSendsTheListing)
{
    ZovTest::FailingOsLayer os;
    os.failRemoveSuffix = ".zov_settings";
    Make(true, &os);
    m_dir.WriteFile("a.tcap", TestCapture("one"));
    m_dir.WriteFile("a.zov_settings", "companion");
    m_storage->DeleteCapture(kTestKind, "a.tcap", "");
    // The capture itself is gone and the companion left behind is no capture, so the listing is
    // empty. The failed removal is not reported as an error.
    EXPECT_THAT(Take(), ElementsAre("List[]"));
    // The layer is a local of this test and dies before the fixture's members, so the storage
    // built on it is destroyed first.
    m_storage.reset();
}

TEST_F(StorageFixture, RenameMovesCaptureAndCompanion)
{
    m_dir.WriteFile("a.tcap", TestCapture("one"));
    m_dir.WriteFile("a.zov_settings", "companion");
    // The extra bit does not keep the parser from being found, and the event returns the kind as
    // it was given: 4096 | 65536 = 69632, not the bare 4096.
    m_storage->RenameCapture(kTestKind | 0x10000, "a.tcap", "b.tcap");
    EXPECT_THAT(Take(), ElementsAre(fmt::format("Renamed({},a.tcap,b.tcap)", kTestKind | 0x10000)));
    EXPECT_EQ(ZovTest::FolderNames(m_dir.Path()), (std::set<std::string>{"b.tcap", "b.zov_settings"}));
}

TEST_F(StorageFixture, RenameRefusalsTouchNothing)
{
    m_dir.WriteFile("a.tcap", TestCapture("one"));
    m_dir.WriteFile("taken.tcap", TestCapture("two"));
    m_dir.MakeDir("folder");
    struct Case
    {
        uint32_t kind;
        std::string name;
        std::string newName;
        std::string event;
    };
    // Code 7 covers an existing file and an existing folder alike. A new name has to be a plain
    // entry name: empty names, double dots and both kinds of slash are refused with code 3, the
    // backslash too although it is an ordinary character in POSIX file names.
    const Case cases[] = {
        {kTestKind, "a.tcap", "taken.tcap", "OnError(7)"},
        {kTestKind, "a.tcap", "folder", "OnError(7)"},
        {8, "a.tcap", "c.tcap", "OnError(1)"},
        {kTestKind, "a..tcap", "c.tcap", "OnError(3)"},
        {kTestKind, "a.tcap", "", "OnError(3)"},
        {kTestKind, "a.tcap", "../c.tcap", "OnError(3)"},
        {kTestKind, "a.tcap", "c..tcap", "OnError(3)"},
        {kTestKind, "a.tcap", "folder/c.tcap", "OnError(3)"},
        {kTestKind, "a.tcap", "folder\\c.tcap", "OnError(3)"},
        {kTestKind, "gone.tcap", "c.tcap", "OnError(3)"},
    };
    for (const Case& c : cases)
    {
        m_storage->RenameCapture(c.kind, c.name, c.newName);
        EXPECT_THAT(Take(), ElementsAre(c.event)) << c.name << " -> " << c.newName;
    }
    EXPECT_EQ(ZovTest::FolderNames(m_dir.Path()), (std::set<std::string>{"a.tcap", "taken.tcap", "folder"}));
    EXPECT_THAT(ZovTest::FolderNames(m_dir / "folder"), IsEmpty());
    // The target "../c.tcap" would have landed in the parent folder, so that is looked at as well.
    EXPECT_THAT(ZovTest::FolderNames(m_dir.Path() + "/.."), ::testing::Not(::testing::Contains("c.tcap")));
}

TEST_F(StorageFixture, RenameWhoseCompanionStaysStillReportsTheRename)
{
    ZovTest::FailingOsLayer os;
    // Only the second half of the rename fails. The capture has its new name by then, so the
    // client still gets the Renamed event and no error.
    os.failRenameSuffix = ".zov_settings";
    Make(true, &os);
    m_dir.WriteFile("a.tcap", TestCapture("one"));
    m_dir.WriteFile("a.zov_settings", "companion");
    m_storage->RenameCapture(kTestKind, "a.tcap", "b.tcap");
    EXPECT_THAT(Take(), ElementsAre(fmt::format("Renamed({},a.tcap,b.tcap)", kTestKind)));
    // As above, the storage has to go before the local layer it was built on.
    m_storage.reset();
}

TEST_F(StorageFixture, RenameWithUpstreamChecksTheLocalTargetThenForwards)
{
    m_dir.WriteFile("taken.tcap", TestCapture("two"));
    AttachUpstream();
    m_storage->RenameCapture(kTestKind, "a.tcap", "taken.tcap");
    // The folder holds no a.tcap, yet the rename is forwarded: whether the source exists is left
    // to the remote side. Only a local file under the new name stops the request here, as in the
    // call before.
    m_storage->RenameCapture(kTestKind, "a.tcap", "b.tcap");
    m_storage->DeleteCapture(kTestKind, "a.tcap", "p");
    EXPECT_THAT(Take(), ElementsAre("OnError(7)"));
    EXPECT_THAT(m_remote.requests, ElementsAre(fmt::format("Rename({},a.tcap,b.tcap)", kTestKind),
                                               fmt::format("Delete({},a.tcap,p)", kTestKind)));
}

// ---- metadata ----

TEST_F(StorageFixture, LoadStatsRunsInTheNextPassAndEndsEveryRequest)
{
    m_dir.WriteFile("a.tcap", TestCapture("device-a"));
    m_dir.WriteFile("bad.tcap", TestCapture("BAD"));
    m_storage->LoadStats(1, "a.tcap", "req");
    m_storage->LoadStats(2, "bad.tcap", "");
    m_storage->LoadStats(3, "none.tcap", "");
    m_storage->LoadStats(4, "x..tcap", "");
    // Requests 3 and 4 fail in the call itself, one for a missing file and one for its name.
    // Requests 1 and 2 name a file that a parser matches, so they wait for the pump.
    EXPECT_THAT(Take(), ElementsAre("Error(3,1)", "Cancelled(3)", "Error(4,3)", "Cancelled(4)"));
    // Both waiting loads run in the same single pass.
    EXPECT_EQ(Pump(), 1);
    // The broken capture passes the match at request time and fails only when its contents are
    // parsed. Its error does not disturb the other load.
    EXPECT_THAT(Take(), ElementsAre("Stats(1,device-a)", "Completed(1)", "Error(2,2)", "Cancelled(2)"));
    // Four bytes added by TestCapture plus the eight of "device-a".
    EXPECT_EQ(m_events.lastStats.size, 12u);
}

TEST_F(StorageFixture, LoadStatsOfACaptureThatVanishedBeforeItsPass)
{
    m_dir.WriteFile("a.tcap", TestCapture("device-a"));
    m_storage->LoadStats(1, "a.tcap", "");
    std::remove((m_dir / "a.tcap").c_str());
    Pump();
    // The match at request time does not vouch for the file later. The pass finds it missing and
    // ends the request with the same code 1 as a file that was never there.
    EXPECT_THAT(Take(), ElementsAre("Error(1,1)", "Cancelled(1)"));
}

TEST_F(StorageFixture, CancelBeforeTheLoadRunsGivesOneCancellationAndNoStats)
{
    m_dir.WriteFile("a.tcap", TestCapture("device-a"));
    m_storage->LoadStats(1, "a.tcap", "");
    m_storage->CancelRequest(1);
    m_storage->CancelRequest(1);
    // Neither the repeated cancel nor the unknown identifier 9 produces an event; only the first
    // cancel of request 1 is answered.
    m_storage->CancelRequest(9);
    EXPECT_FALSE(Step());
    EXPECT_THAT(Take(), ElementsAre("Cancelled(1)"));
}

// The listing, the load's match and the operation's match and parse each look at a capture once and
// open it once, whatever the number of parsers that read it.
TEST_F(StorageFixture, EachWalkLooksAtACaptureOnceAndOpensItOnce)
{
    ZovTest::CountingOsLayer os;
    Make(true, &os);
    ZovTest::WriteDxFrame(m_dir.Path(), "a.zov_frame", ZovTest::SampleLegacyDxFrame());
    m_dir.WriteFile("notes.txt", "x");
    // The folder parsers look at every entry, so the listing looks at the note too, once.
    const auto expectOneLookAndOpen = [&os](const char* walk, uint64_t entries = 1)
    {
        // Clears the counts at the end, so each use covers one walk. For the listing, entries is 2
        // because the note is looked at too, while the single open belongs to the frame.
        EXPECT_EQ(os.Seen().looks, entries) << walk;
        EXPECT_EQ(os.Seen().opens, 1u) << walk;
        EXPECT_EQ(os.Seen().closes, 1u) << walk;
        os.Reset();
    };
    os.Reset();
    m_storage->ListFiles();
    EXPECT_THAT(Take(), ElementsAre("List[a.zov_frame:256]"));
    expectOneLookAndOpen("listing", 2);
    m_storage->LoadStats(1, "a.zov_frame", "");
    expectOneLookAndOpen("load request");
    Pump();
    EXPECT_THAT(Take(), ElementsAre("Stats(1,Sample PC)", "Completed(1)"));
    expectOneLookAndOpen("load operation");
    // The counting layer is a local, so the storage using it is destroyed before it.
    m_storage.reset();
}

TEST_F(StorageFixture, LocalCaptureIsReadLocallyDespiteUpstreamAndTheRestIsForwarded)
{
    m_dir.WriteFile("a.tcap", TestCapture("local"));
    AttachUpstream();
    m_storage->LoadStats(1, "a.tcap", "");
    m_storage->LoadStats(2, "remote.tcap", "rp");
    // The cancel is answered here and also sent upstream, although the remote side was never asked
    // to load request 1.
    m_storage->CancelRequest(1);
    EXPECT_THAT(m_remote.requests, ElementsAre("LoadStats(2,remote.tcap,rp)", "Cancel(1)"));
    EXPECT_THAT(Take(), ElementsAre("Cancelled(1)"));
}

// ---- copy ----

struct ChunkCase
{
    size_t size;
    std::vector<std::string> chunks;
    // Includes the passes around the chunks, not only those that send one.
    int passes; // passes of the pump until it reports no more work
};

class CopyChunks : public StorageFixture, public ::testing::WithParamInterface<ChunkCase>
{
};

TEST_P(CopyChunks, CopyModeSendsOneChunkPerPass)
{
    const ChunkCase& c = GetParam();
    Make(false);
    m_dir.WriteFile("a.tcap", TestCaptureOfSize(c.size));
    // Without mirror the storage writes nothing at the destination. It only puts the destination
    // path into the chunks, so /dest need not exist.
    m_storage->CopyCapture(5, Entry("a.tcap"), "/dest");
    EXPECT_EQ(Pump(), c.passes);
    Events expected = c.chunks;
    expected.push_back("Completed(5)");
    // No Progress lines appear because Pump passes the same clock value, 0.0, each time, and
    // progress is limited by that clock.
    EXPECT_EQ(Take(), expected);
}

// Chunks hold at most 4096 bytes, and the flag is false for the first chunk of a file and true for
// those appended: 10000 = 4096 + 4096 + 1808. Each chunk takes a pass and four more surround them,
// so one chunk gives 5 and three give 7. A last chunk that is exactly full costs one extra pass,
// so 4096 bytes give 6.
INSTANTIATE_TEST_SUITE_P(Boundaries, CopyChunks,
                         ::testing::Values(ChunkCase{4, {"Chunk(5,/dest/a.tcap,false,4)"}, 5},
                                           ChunkCase{4096, {"Chunk(5,/dest/a.tcap,false,4096)"}, 6},
                                           ChunkCase{10000,
                                                     {"Chunk(5,/dest/a.tcap,false,4096)",
                                                      "Chunk(5,/dest/a.tcap,true,4096)",
                                                      "Chunk(5,/dest/a.tcap,true,1808)"},
                                                     7}));

TEST_F(StorageFixture, MirroredCopyWritesTheDestinationAndSendsOnlyCompletion)
{
    const std::string bytes = TestCaptureOfSize(10000);
    m_dir.WriteFile("a.tcap", bytes);
    // The folder sub does not exist yet; the copy creates it.
    m_storage->CopyCapture(1, Entry("a.tcap"), m_outside / "sub");
    Pump();
    EXPECT_THAT(Take(), ElementsAre("Completed(1)"));
    EXPECT_EQ(ZovTest::ReadFile(m_outside / "sub/a.tcap"), bytes);
}

TEST_F(StorageFixture, FolderCaptureCopiesEveryFileAnEmptyOneToo)
{
    m_dir.WriteFile("t.tdir/one.bin", std::string(5000, 'x'));
    m_dir.WriteFile("t.tdir/empty.bin", "");
    // The size of a folder capture is the sum of its files, here 5000 + 0.
    StorageFile entry{"t.tdir", "", 0, 0, 5000, kTestFolderKind};
    m_storage->CopyCapture(1, entry, m_outside.Path());
    Pump();
    EXPECT_THAT(Take(), ElementsAre("Completed(1)"));
    EXPECT_EQ(ZovTest::ReadFile(m_outside / "t.tdir/one.bin"), std::string(5000, 'x'));
    // Existence is asserted apart from the contents, so an empty read cannot pass for a file that
    // was never created.
    ASSERT_TRUE(Exists(m_outside / "t.tdir/empty.bin"));
    EXPECT_EQ(ZovTest::ReadFile(m_outside / "t.tdir/empty.bin"), "");
}

TEST_F(StorageFixture, ProgressAtMostOncePerSecondOfThePumpClockAndClamped)
{
    Make(false);
    // Five full chunks, so each one adds 0.2 to the progress.
    m_dir.WriteFile("a.tcap", TestCaptureOfSize(5 * 4096));
    m_storage->CopyCapture(1, Entry("a.tcap"), "/d");
    double now = 0.0;
    // Steps of 0.6 are shorter than the one second between reports, so a single step is too early
    // for the next report and two steps, 1.2, are enough. The chunks at 1.8 and 3.0 therefore go
    // unreported.
    while (Step(now))
        now += 0.6;
    Events progress;
    for (const std::string& event : Take())
    {
        if (event.rfind("Progress", 0) == 0)
            progress.push_back(event);
    }
    // Plan at 0; chunks at 1.2, 1.8, 2.4, 3.0, 3.6: reports at 1.2, 2.4 and 3.6.
    EXPECT_THAT(progress, ElementsAre("Progress(1,0.2)", "Progress(1,0.6)", "Progress(1,1)"));
}

TEST_F(StorageFixture, ProgressOfACaptureThatGrewSincePlanningStaysWithinOne)
{
    // Planned with 0 and with 10 bytes; 5000 bytes are there when the chunks are read.
    for (const std::string& planned : {std::string(), std::string(10, 'p')})
    {
        m_dir.WriteFile("t.tdir/a.bin", planned);
        Make(false);
        m_storage->CopyCapture(1, StorageFile{"t.tdir", "", 0, 0, planned.size(), kTestFolderKind}, "/d");
        // The total is fixed in this pass, so the file has to grow after it for the test to mean
        // anything.
        Step(0.0); // plan
        m_dir.WriteFile("t.tdir/a.bin", std::string(5000, 'g'));
        double now = 0.0;
        // Two seconds per pass, so the limit of one report per second holds nothing back and each
        // chunk is followed by its progress.
        while (Step(now += 2.0))
        {
        }
        // With 10 bytes planned, 4096 / 10 would give 409.6, and with 0 planned there is nothing
        // to divide by. Both are reported as 1. The file is still copied in full, 4096 + 904 =
        // 5000 bytes, not cut at the planned size.
        EXPECT_THAT(Take(), ElementsAre("Chunk(1,/d/t.tdir/a.bin,false,4096)", "Progress(1,1)",
                                        "Chunk(1,/d/t.tdir/a.bin,true,904)", "Progress(1,1)", "Completed(1)"))
            << planned.size();
    }
}

TEST_F(StorageFixture, CopyRefusals)
{
    m_dir.WriteFile("a.tcap", TestCapture("one"));
    m_outside.WriteFile("a.tcap", "theirs");
    StorageFile wrongSize = Entry("a.tcap");
    wrongSize.size += 1;
    StorageFile climbing = Entry("a.tcap");
    climbing.name = "../a.tcap";
    // The destination already holds an a.tcap here too, yet the answer is code 8 and not 7: the
    // size is compared before the destination is checked.
    m_storage->CopyCapture(1, wrongSize, m_outside.Path());
    m_storage->CopyCapture(2, Entry("a.tcap"), m_outside.Path());
    m_storage->CopyCapture(3, climbing, m_outside.Path());
    m_storage->CopyCapture(4, StorageFile{"none.tcap", "", 0, 0, 1, kTestKind}, m_outside / "new");
    Pump();
    EXPECT_THAT(Take(), ElementsAre("Error(1,8)", "Cancelled(1)", "Error(2,7)", "Cancelled(2)", "Error(3,3)",
                                    "Cancelled(3)", "Error(4,1)", "Cancelled(4)"));
    EXPECT_EQ(ZovTest::ReadFile(m_outside / "a.tcap"), "theirs");
}

TEST_F(StorageFixture, CopyRefusesAFileThatIsNotARegularFileInsteadOfBlocking)
{
    m_dir.MakeDir("t.tdir");
    // Opening a FIFO for reading normally blocks until some process opens it for writing. None
    // does here, so a plain open would hang the pump.
    ASSERT_EQ(::mkfifo((m_dir / "t.tdir/pipe").c_str(), 0600), 0);
    m_storage->CopyCapture(1, StorageFile{"t.tdir", "", 0, 0, 0, kTestFolderKind}, m_outside.Path());
    Pump();
    EXPECT_THAT(Take(), ElementsAre("Error(1,3)", "Cancelled(1)"));
}

TEST_F(StorageFixture, CancelMidCopyRemovesOnlyWhatTheCopyCreated)
{
    m_dir.WriteFile("a.tcap", TestCaptureOfSize(10000));
    m_outside.WriteFile("keep.tcap", "mine");
    m_storage->CopyCapture(1, Entry("a.tcap"), m_outside.Path());
    // The first chunk is written in the third pass, so the copy stops with one of its three chunks
    // done.
    for (int i = 0; i < 3; ++i)
        Step(0.0);
    ASSERT_TRUE(ReceivesUnderATemporary(m_outside.Path(), "a.tcap"));
    m_storage->CancelRequest(1);
    EXPECT_FALSE(Step(0.0));
    EXPECT_THAT(Take(), ElementsAre("Cancelled(1)"));
    // The temporary is gone, and the file that was there before the copy is left alone.
    EXPECT_EQ(ZovTest::FolderNames(m_outside.Path()), std::set<std::string>{"keep.tcap"});
}

TEST_F(StorageFixture, FailedWriteEndsTheCopyOnceAndCleansUp)
{
    m_dir.WriteFile("a.tcap", TestCaptureOfSize(10000));
    m_outside.WriteFile("file", "not a folder");
    m_storage->CopyCapture(1, Entry("a.tcap"), m_outside / "file");
    Pump();
    // Three chunks were due, but the first failed write ends the request, with one error and one
    // cancellation.
    EXPECT_THAT(Take(), ElementsAre("Error(1,4)", "Cancelled(1)"));
    EXPECT_EQ(ZovTest::ReadFile(m_outside / "file"), "not a folder");
}

TEST_F(StorageFixture, DestroyingTheStorageMidCopyRemovesThePartialCopy)
{
    m_dir.WriteFile("a.tcap", TestCaptureOfSize(10000));
    m_storage->CopyCapture(1, Entry("a.tcap"), m_outside.Path());
    for (int i = 0; i < 3; ++i)
        Step(0.0);
    // No cancel comes first: destroying the storage has to clear away the unfinished copy by
    // itself.
    m_storage.reset();
    EXPECT_THAT(ZovTest::FolderNames(m_outside.Path()), IsEmpty());
}

// ---- fetch ----

TEST_F(StorageFixture, FetchWithoutUpstreamCompletesAtOnce)
{
    m_storage->FetchCapture(1, StorageFile{"a.tcap", "", 0, 0, 9, kTestKind});
    m_storage->FetchCapture(2, StorageFile{"a..tcap", "", 0, 0, 9, kTestKind});
    EXPECT_FALSE(Step());
    // Without an upstream there is nowhere to fetch from, so the request completes without the
    // file being there: the folder is empty. The name is still checked, as request 2 shows.
    EXPECT_THAT(Take(), ElementsAre("Completed(1)", "Error(2,3)", "Cancelled(2)"));
}

TEST_F(StorageFixture, FetchWithUpstreamUsesAnEqualLocalCopyOrAsksTheRemoteSide)
{
    m_dir.WriteFile("here.tcap", TestCapture("one"));
    m_dir.WriteFile("junk.tcap", "not a capture");
    AttachUpstream();
    StorageFile differing = Entry("here.tcap");
    differing.size = 99;
    m_storage->FetchCapture(1, Entry("here.tcap"));
    m_storage->FetchCapture(2, differing);
    m_storage->FetchCapture(3, StorageFile{"there.tcap", "", 0, 0, 9, kTestKind});
    m_storage->FetchCapture(4, StorageFile{"junk.tcap", "", 0, 0, 9, kTestKind});
    // A local capture of equal size needs no transfer. One of a different size is refused with
    // code 8, and a file under that name that is no capture with code 7, so neither is
    // overwritten.
    EXPECT_THAT(Take(),
                ElementsAre("Completed(1)", "Error(2,8)", "Cancelled(2)", "Error(4,7)", "Cancelled(4)"));
    // A fetch travels upstream as a copy whose destination is this storage's folder. Only the
    // capture that is missing locally gets that far.
    EXPECT_THAT(m_remote.requests, ElementsAre(fmt::format("Copy(3,there.tcap,{})", m_dir.Path())));
}

// ---- the mirror ----

class MirrorFixture : public StorageFixture
{
protected:
    void SetUp() override
    {
        StorageFixture::SetUp();
        AttachUpstream();
        // Each mirror test starts with request 1 open and waiting for there.tcap, and with its
        // Copy already in the remote's recorded requests.
        m_storage->FetchCapture(1, StorageFile{"there.tcap", "", 0, 0, 9, kTestKind});
    }
    // Plays the peer: the chunk arrives as an event from the upstream, the way a real transfer
    // would deliver it, and not as a call on the storage.
    void Chunk(uint64_t id, const std::string& name, bool append, const std::string& bytes)
    {
        m_remote.m_event_source.Broadcast(&CaptureFilesStorage::IStorageListener::OnDataChunk, id, name,
                                          append, Bytes(bytes));
    }
    void Deleted(const std::string& name)
    {
        m_remote.m_event_source.Broadcast(&CaptureFilesStorage::IStorageListener::OnCaptureDeleted, kTestKind,
                                          name, std::string());
    }
    // Takes a listener method that has the identifier as its only argument, so one helper serves
    // both completion and cancellation.
    void Ended(void (CaptureFilesStorage::IStorageListener::*event)(uint64_t), uint64_t id)
    {
        m_remote.m_event_source.Broadcast(event, id);
    }
};

TEST_F(MirrorFixture, ChunksOfTheFetchedCaptureAreWrittenAndCompletionReachesTheClient)
{
    Chunk(1, m_dir / "there.tcap", false, "TCAP");
    Chunk(1, m_dir / "there.tcap", true, "body");
    Ended(&CaptureFilesStorage::IStorageListener::OnRequestCompleted, 1);
    // This chunk is not an append, so writing it would replace the finished capture. It has to be
    // dropped because the request has ended.
    Chunk(1, m_dir / "there.tcap", false, "late");
    EXPECT_THAT(Take(), ElementsAre("Completed(1)"));
    EXPECT_EQ(ZovTest::ReadFile(m_dir / "there.tcap"), "TCAPbody");
    // A completed capture is the user's: a later deletion from the peer is refused.
    Deleted(m_dir / "there.tcap");
    EXPECT_TRUE(Exists(m_dir / "there.tcap"));
}

TEST_F(MirrorFixture, HostileChunkPathsAreRefusedAndNeverTouchTheDisk)
{
    // The second path begins with the expected capture's full path, so comparing beginnings would
    // let it through. The fifth lies in the right folder but is not the capture being fetched, and
    // the last has the right name without its folder.
    const std::string paths[] = {
        m_dir / "../evil.tcap",
        m_dir / "there.tcap/../../evil.tcap",
        m_dir.Path() + "\\..\\evil.tcap",
        m_outside / "evil.tcap",
        m_dir / "other.tcap",
        "there.tcap",
    };
    uint64_t id = 10;
    for (const std::string& path : paths)
    {
        // A refused chunk ends its request, so each path gets a fresh fetch under its own
        // identifier, starting at 10 to stay clear of request 1.
        m_storage->FetchCapture(id, StorageFile{"there.tcap", "", 0, 0, 9, kTestKind});
        Chunk(id, path, false, "TCAPevil");
        EXPECT_THAT(Take(), ElementsAre(fmt::format("Error({},3)", id), fmt::format("Cancelled({})", id)))
            << path;
        ++id;
    }
    // An identifier this stack does not receive is swallowed without effect.
    Chunk(99, m_dir / "there.tcap", false, "TCAPevil");
    EXPECT_THAT(Take(), IsEmpty());
    // This also covers temporaries: a refused chunk leaves not even an unfinished file behind.
    EXPECT_THAT(ZovTest::FolderNames(m_dir.Path()), IsEmpty());
    EXPECT_THAT(ZovTest::FolderNames(m_outside.Path()), IsEmpty());
    EXPECT_FALSE(Exists(m_dir.Path() + "/../evil.tcap"));
}

TEST_F(MirrorFixture, PeerDeletesOnlyAPartialCaptureThatItsRequestIsReceiving)
{
    m_dir.WriteFile("victim.tcap", TestCapture("mine"));
    Chunk(1, m_dir / "there.tcap", false, "TCAPpart");
    Deleted(m_dir / "victim.tcap");
    // Neither the storage folder itself nor the root counts as the capture being received, so both
    // requests are ignored without an event.
    Deleted(m_dir.Path());
    Deleted("/");
    EXPECT_TRUE(Exists(m_dir / "victim.tcap"));
    EXPECT_TRUE(ReceivesUnderATemporary(m_dir.Path(), "there.tcap"));
    EXPECT_THAT(Take(), IsEmpty());
    // Deleting the capture it is receiving gives the request up: it ends here, once.
    Deleted(m_dir.Path() + "\\.\\there.tcap");
    Chunk(1, m_dir / "there.tcap", true, "more");
    Ended(&CaptureFilesStorage::IStorageListener::OnRequestCompleted, 1);
    // The request already ended with the deletion, so the late chunk, the completion and this
    // cancellation add neither a file nor an event.
    Ended(&CaptureFilesStorage::IStorageListener::OnRequestCancelled, 1);
    EXPECT_EQ(ZovTest::FolderNames(m_dir.Path()), std::set<std::string>{"victim.tcap"});
    EXPECT_THAT(Take(), ElementsAre("Error(1,6)", "Cancelled(1)"));
}

TEST_F(MirrorFixture, WithoutMirrorPeerEventsReachTheClientUnchanged)
{
    Make(false);
    // The storage is new: it has no upstream until this call, and the fetch made in SetUp went
    // with the old one. The events below are passed on although this storage asked for nothing.
    AttachUpstream();
    Chunk(1, m_dir / "x.tcap", false, "TCAP");
    Deleted(m_dir / "x.tcap");
    EXPECT_THAT(Take(), ElementsAre(fmt::format("Chunk(1,{},false,4)", m_dir / "x.tcap"),
                                    fmt::format("Deleted({},{},)", kTestKind, m_dir / "x.tcap")));
    EXPECT_THAT(ZovTest::FolderNames(m_dir.Path()), IsEmpty());
}

TEST_F(MirrorFixture, CancelClosesTheWriterAndGoesUpstream)
{
    m_storage->CancelRequest(1);
    // The peer may send a chunk before it learns of the cancel. It must not bring the capture
    // back.
    Chunk(1, m_dir / "there.tcap", false, "TCAP");
    EXPECT_THAT(m_remote.requests,
                ElementsAre(fmt::format("Copy(1,there.tcap,{})", m_dir.Path()), "Cancel(1)"));
    EXPECT_FALSE(Exists(m_dir / "there.tcap"));
}

// ---- import and chunk writing ----

TEST_F(StorageFixture, ImportCopiesTheCaptureIntoTheFolder)
{
    const std::string bytes = TestCaptureOfSize(9000);
    const std::string source = m_outside.WriteFile("in.tcap", bytes);
    m_storage->ImportCapture(1, source);
    // Follows the same count as a copy: 9000 = 4096 + 4096 + 808, so three chunks and four more
    // passes.
    EXPECT_EQ(Pump(), 7);
    EXPECT_THAT(Take(), ElementsAre("Completed(1)"));
    EXPECT_EQ(ZovTest::ReadFile(m_dir / "in.tcap"), bytes);
    EXPECT_EQ(ZovTest::ReadFile(source), bytes);
}

TEST_F(StorageFixture, ImportOfACaptureInTheFolderCompletesAtOnceAndKeepsIt)
{
    const std::string bytes = TestCapture("original");
    m_dir.WriteFile("a.tcap", bytes);
    m_storage->ImportCapture(1, m_dir / "a.tcap");
    // The same file under another spelling. It has to be recognised as the storage's own, since
    // source and target of the import would be one file.
    m_storage->ImportCapture(2, m_dir.Path() + "/./a.tcap");
    EXPECT_FALSE(Step());
    // The import has completed, so this cancel gives no event and must not remove the capture as
    // if it were a partial copy.
    m_storage->CancelRequest(1);
    EXPECT_THAT(Take(), ElementsAre("Completed(1)", "Completed(2)"));
    EXPECT_EQ(ZovTest::ReadFile(m_dir / "a.tcap"), bytes);
}

TEST_F(StorageFixture, ImportOfACaptureInTheFolderWithUpstreamOnlyStreamsItAndCleansUpUpstream)
{
    const std::string bytes = TestCaptureOfSize(9000);
    m_dir.WriteFile("a.tcap", bytes);
    AttachUpstream();
    m_storage->ImportCapture(1, m_dir / "a.tcap");
    for (int i = 0; i < 3; ++i)
        Step();
    m_storage->CancelRequest(1);
    Pump();
    // A cancel alone makes the far side close its file and keep what it has, as
    // ImportWithoutMirrorReceivesTheChunksOfTheRequest shows, so a Delete follows to remove the
    // partial capture there. It must not reach the local a.tcap, which is the source here.
    EXPECT_THAT(m_remote.requests,
                ElementsAre(fmt::format("Import(1,{})", m_dir / "a.tcap"), "WriteChunk(1,a.tcap,false,4096)",
                            "Cancel(1)", fmt::format("Delete({},a.tcap,)", kTestKind)));
    EXPECT_THAT(Take(), ElementsAre("Cancelled(1)"));
    EXPECT_EQ(ZovTest::ReadFile(m_dir / "a.tcap"), bytes);
}

TEST_F(StorageFixture, ImportOntoAnExistingCaptureIsRefused)
{
    m_dir.WriteFile("a.tcap", TestCapture("mine"));
    m_storage->ImportCapture(1, m_outside.WriteFile("a.tcap", TestCapture("other")));
    EXPECT_FALSE(Step());
    EXPECT_THAT(Take(), ElementsAre("Error(1,7)", "Cancelled(1)"));
    EXPECT_EQ(ZovTest::ReadFile(m_dir / "a.tcap"), TestCapture("mine"));
    // The remote side does not start an import that is refused here.
    AttachUpstream();
    m_storage->ImportCapture(2, m_outside / "a.tcap");
    EXPECT_THAT(Take(), ElementsAre("Error(2,7)", "Cancelled(2)"));
    // The local check comes before forwarding, so the remote side hears nothing of the refused
    // import.
    EXPECT_THAT(m_remote.requests, IsEmpty());
}

TEST_F(StorageFixture, CancelledImportRemovesThePartialCopyAndKeepsTheSource)
{
    const std::string bytes = TestCaptureOfSize(9000);
    const std::string source = m_outside.WriteFile("in.tcap", bytes);
    m_storage->ImportCapture(1, source);
    for (int i = 0; i < 3; ++i)
        Step(0.0);
    // Confirms that a partial copy exists, without which the check for an empty folder below would
    // prove nothing.
    ASSERT_TRUE(ReceivesUnderATemporary(m_dir.Path(), "in.tcap"));
    m_storage->CancelRequest(1);
    Pump();
    EXPECT_THAT(Take(), ElementsAre("Cancelled(1)"));
    EXPECT_THAT(ZovTest::FolderNames(m_dir.Path()), IsEmpty());
    EXPECT_EQ(ZovTest::ReadFile(source), bytes);
}

// With a remote side the partial copy is removed on both sides when the user cancels; when the remote
// side ends the request itself (it refused or could not write), the local copy stops at once, removes
// what it wrote, leaves the remote side's folder to it, and the remote side's end is the only one.
TEST_F(StorageFixture, UnfinishedImportWithUpstreamRemovesTheLocalPartialCopy)
{
    using Listener = CaptureFilesStorage::IStorageListener;
    AttachUpstream();
    const std::string source = m_outside.WriteFile("in.tcap", TestCaptureOfSize(9000));
    const std::string imported = fmt::format("Import(1,{})", source);
    const std::string firstChunk = "WriteChunk(1,in.tcap,false,4096)";
    const std::string deleted = fmt::format("Delete({},in.tcap,)", kTestKind);
    // Pairs each way of ending the import with the events the client gets and the requests the
    // remote side sees, since the two differ in both.
    struct Case
    {
        const char* ending;
        std::function<void()> end;
        Events events;
        std::vector<std::string> requests;
    } cases[] = {
        {"cancelled here",
         [this] { m_storage->CancelRequest(1); },
         {"Cancelled(1)"},
         {imported, firstChunk, "Cancel(1)", deleted}},
        {"ended by the remote side",
         [this]
         {
             m_remote.m_event_source.Broadcast(&Listener::OnRequestError, uint64_t{1}, uint32_t{7});
             m_remote.m_event_source.Broadcast(&Listener::OnRequestCancelled, uint64_t{1});
         },
         {"Error(1,7)", "Cancelled(1)"},
         {imported, firstChunk}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.ending);
        // The recorder lives through both cases, so the requests of the first must not count in
        // the second.
        m_remote.requests.clear();
        m_storage->ImportCapture(1, source);
        for (int i = 0; i < 3; ++i)
            Step();
        ASSERT_TRUE(ReceivesUnderATemporary(m_dir.Path(), "in.tcap"));
        c.end();
        // Gives the ended import further passes, in which a second end or another chunk would show
        // up.
        Pump();
        EXPECT_THAT(Take(), ::testing::ElementsAreArray(c.events));
        EXPECT_THAT(m_remote.requests, ::testing::ElementsAreArray(c.requests));
        EXPECT_THAT(ZovTest::FolderNames(m_dir.Path()), IsEmpty());
    }
    EXPECT_EQ(ZovTest::ReadFile(source), TestCaptureOfSize(9000));
}

TEST_F(StorageFixture, ImportWithUpstreamForwardsThePathAndStreamsTheChunks)
{
    AttachUpstream();
    const std::string source = m_outside.WriteFile("in.tcap", TestCaptureOfSize(5000));
    m_storage->ImportCapture(1, source);
    Pump();
    // The final Cancel follows a successful transfer: it tells the far side that no more chunks
    // come. No Delete follows it here, so the far side keeps the capture. The chunks carry the
    // bare name, not the local path.
    EXPECT_THAT(m_remote.requests,
                ElementsAre(fmt::format("Import(1,{})", source), "WriteChunk(1,in.tcap,false,4096)",
                            "WriteChunk(1,in.tcap,true,904)", "Cancel(1)"));
    EXPECT_EQ(ZovTest::ReadFile(m_dir / "in.tcap"), TestCaptureOfSize(5000));
}

// Without mirror the storage is the far side of a remote import: it copies nothing itself and writes the
// files that the requester streams as chunks; a capture of that name already there is refused.
TEST_F(StorageFixture, ImportWithoutMirrorReceivesTheChunksOfTheRequest)
{
    Make(false);
    m_storage->ImportCapture(1, "/elsewhere/in.tcap");
    EXPECT_FALSE(Step());
    m_storage->WriteChunk(1, "in.tcap", false, Bytes("TC"));
    m_storage->WriteChunk(1, "in.tcap", true, Bytes("AP"));
    // In this role the cancel marks the end of the stream. What was received stays under its final
    // name, no event is sent, and the chunk after it is dropped.
    m_storage->CancelRequest(1);
    m_storage->WriteChunk(1, "in.tcap", true, Bytes("late"));
    EXPECT_THAT(Take(), IsEmpty());
    EXPECT_EQ(ZovTest::ReadFile(m_dir / "in.tcap"), "TCAP");

    m_storage->ImportCapture(2, "/elsewhere/in.tcap");
    // This chunk is not an append and would replace the first capture if the name were not already
    // refused.
    m_storage->WriteChunk(2, "in.tcap", false, Bytes("other"));
    EXPECT_THAT(Take(), ElementsAre("Error(2,7)", "Cancelled(2)"));
    EXPECT_EQ(ZovTest::ReadFile(m_dir / "in.tcap"), "TCAP");
}

TEST_F(StorageFixture, WriteChunkRefusalsEndTheRequest)
{
    // No import opened request 1, yet it is answered with an error: the name is checked before the
    // storage looks for a writer.
    m_storage->WriteChunk(1, "../x.tcap", false, Bytes("TCAP"));
    EXPECT_THAT(Take(), ElementsAre("Error(1,3)", "Cancelled(1)"));
    // Without a writer for the request a chunk writes nothing.
    m_storage->WriteChunk(2, "x.tcap", false, Bytes("TCAP"));
    EXPECT_THAT(Take(), IsEmpty());
    EXPECT_THAT(ZovTest::FolderNames(m_dir.Path()), IsEmpty());
}

TEST(ChunkWriter, ResultCodes)
{
    ZovTest::TempDir dir;
    dir.WriteFile("file", "x");
    const gear_box::IOSLayer& os = *gear_box::GetOSLayer();
    // Its parent "file" is a regular file, so the folder for the capture cannot be created, and
    // the write reports code 4.
    ChunkWriter blocked(1, os, dir / "file/a.bin");
    EXPECT_EQ(blocked.Write(dir / "file/a.bin", false, Bytes("x")), 4u) << "the folder is a file";

    ChunkWriter writer(2, os, dir / "sub/t.tdir");
    // The refusals here do not spoil the writer: the writes after them still return 0 and the
    // capture completes.
    EXPECT_EQ(writer.Write(dir / "sub/t.tdir/a.bin", true, Bytes("x")), 6u) << "append before any file";
    EXPECT_EQ(writer.Write(dir / "sub/other.bin", false, Bytes("x")), 3u) << "not part of the capture";
    // The target is a whole capture, so files may lie at any depth below it; the folders in
    // between are created as needed.
    EXPECT_EQ(writer.Write(dir / "sub/t.tdir/deeper/a.bin", false, Bytes("ab")), 0u);
    EXPECT_EQ(writer.Write(dir / "sub/t.tdir/deeper/a.bin", true, Bytes("cd")), 0u);
    // An empty write still creates its file, which is how an empty file of a folder capture
    // survives the transfer.
    EXPECT_EQ(writer.Write(dir / "sub/t.tdir/b.bin", false, Bytes("")), 0u);
    EXPECT_EQ(writer.Write(dir / "sub/t.tdir", false, Bytes("x")), 3u) << "a folder capture is no file";
    EXPECT_FALSE(Exists(dir / "sub/t.tdir")) << "nothing lands before completion";
    // Complete puts the capture under its final name in one go, nested files included. Afterwards
    // sub holds just t.tdir, so no temporary is left beside it.
    EXPECT_EQ(writer.Complete(), 0u);
    EXPECT_EQ(ZovTest::ReadFile(dir / "sub/t.tdir/deeper/a.bin"), "abcd");
    EXPECT_TRUE(Exists(dir / "sub/t.tdir/b.bin"));
    EXPECT_EQ(ZovTest::FolderNames(dir / "sub"), std::set<std::string>{"t.tdir"});
}

} // namespace
