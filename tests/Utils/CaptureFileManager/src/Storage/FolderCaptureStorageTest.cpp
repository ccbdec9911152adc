// Trace folders and stream captures through the local storage: listing, stats, delete, rename, copy,
// import and the mirror's side of a fetch.
#include "StorageEventRecorder.h"
#include "StorageTestSupport.h"

#include "CaptureFiles.h"
#include "TempDir.h"

#include "Utils/CaptureFileManager/src/CaptureKind.h"
#include "Utils/CaptureFileManager/src/Storage.h"
#include "Utils/CaptureFileManager/src/StorageFile.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <filesystem>
#include <set>

using CaptureFilesStorage::IStorageListener;
using CaptureFilesStorage::StorageFile;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
namespace Kind = CaptureFilesStorage::CaptureKind;
namespace fs = std::filesystem;

namespace
{
// The vector holds the characters without a closing null, so an empty text gives an empty chunk.
std::vector<char> Bytes(const std::string& text)
{
    return std::vector<char>(text.begin(), text.end());
}

// Every file below folder as "relative=content".
std::set<std::string> Tree(const std::string& folder)
{
    std::set<std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
    {
        // is_regular_file follows links, so a link to a file needs the second test to stay out.
        // The iterator by default doesn't enter linked folders. An empty file still counts, as
        // "data/empty.log=", but an empty folder leaves no trace in the set.
        if (entry.is_regular_file() && !entry.is_symlink())
            files.insert(fs::relative(entry.path(), folder).string() + "=" + ZovTest::ReadFile(entry.path()));
    }
    return files;
}

class FolderCaptureStorageTest : public ::testing::Test
{
protected:
    FolderCaptureStorageTest() { Make(true); }

    // The old storage is destroyed before a new one opens the same folder. The recorder has to be
    // connected again because each storage has its own event source. The storage keeps working
    // through os, so a layer local to a test must outlive it.
    void Make(bool mirror, gear_box::IOSLayer* os = gear_box::GetOSLayer())
    {
        m_storage.reset();
        m_storage = std::make_unique<Storage>(os, m_dir.Path().c_str(), mirror);
        m_storage->m_event_source.Connect(&m_events);
    }

    // Empties the list so that the next check sees only what came later. The recorder's lastFiles
    // and lastStats are left alone, and tests read them after this call.
    std::vector<std::string> Take()
    {
        std::vector<std::string> events = std::move(m_events.events);
        m_events.events.clear();
        return events;
    }

    // Stats, copies and imports need this before their events are checked; listing, delete and
    // rename report within the call itself.
    int Pump() { return ZovTest::PumpAll(*m_storage); }

    // Lists anew and throws away the events recorded so far, so earlier events must be checked
    // before this call. An unknown name fails the test but doesn't stop it: the caller goes on
    // with a blank entry.
    StorageFile Listed(const std::string& name)
    {
        m_storage->ListFiles();
        Take();
        for (const StorageFile& file : m_events.lastFiles)
        {
            if (file.name == name)
                return file;
        }
        ADD_FAILURE() << name << " is not listed";
        return StorageFile();
    }

    // A trace whose data folder holds an empty file, a read-only file and links to a file and to a
    // folder outside the capture.
    std::string WriteTraceWithLinks(const std::string& name)
    {
        ZovTest::TraceFolder trace = ZovTest::SampleTrace();
        trace.files = {{"data/empty.log", ""}, {"data/ro.txt", "read only"}};
        const std::string path = ZovTest::WriteTraceFolder(m_dir.Path(), name, trace);
        // The permissions are narrowed after the content is written, leaving a file that a delete
        // or copy can read but not open for writing.
        fs::permissions(path + "/data/ro.txt", fs::perms::owner_read);
        // Both links lead to m_outside, so an operation that follows them shows up as a changed
        // secret or an extra file in the copy.
        fs::create_symlink(m_secret, path + "/data/file-link");
        fs::create_directory_symlink(m_outside.Path(), path + "/data/folder-link");
        return path;
    }

    ZovTest::TempDir m_dir;
    ZovTest::TempDir m_outside;
    ZovTest::TempDir m_copies;
    // Needs m_outside to be built already, hence its place after the folders.
    const std::string m_secret = m_outside.WriteFile("secret.txt", "outside");
    ZovTest::StorageEventRecorder m_events{ZovTest::StorageEventRecorder::Lines::Short};
    ZovTest::RequestRecorder m_remote;
    // Declared last and so destroyed first, while the recorder, the remote and the folders still
    // exist.
    std::unique_ptr<Storage> m_storage;
};
} // namespace

TEST_F(FolderCaptureStorageTest, ListsTracesSystemViewTracesAndStreams)
{
    ZovTest::WriteTraceFolder(m_dir.Path(), "app.zov_trace");
    ZovTest::WriteTraceFolder(m_dir.Path(), "sys.zov_trace", ZovTest::SampleSystemViewTrace());
    ZovTest::WriteStreamCapture(m_dir.Path(), "stream");
    ZovTest::TraceFolder unflushed = ZovTest::SampleTrace();
    // An empty flush text alone keeps a complete sample trace out of the listing.
    unflushed.flushTxt = "";
    ZovTest::WriteTraceFolder(m_dir.Path(), "unflushed.zov_trace", unflushed);
    m_dir.MakeDir("plain folder");
    m_storage->ListFiles();
    // A set, because the order in which folders are found doesn't matter. The system view trace's
    // 65540 is 65536 + 4, so it also carries the bit of a plain trace.
    std::set<std::string> listed;
    for (const StorageFile& file : m_events.lastFiles)
        listed.insert(fmt::format("{}:{}", file.name, file.kind));
    EXPECT_EQ(listed, (std::set<std::string>{"app.zov_trace:4", "sys.zov_trace:65540", "stream:128"}));
}

TEST_F(FolderCaptureStorageTest, LoadsStatsOfBothFolderKinds)
{
    ZovTest::WriteTraceFolder(m_dir.Path(), "t.zov_trace");
    ZovTest::WriteStreamCapture(m_dir.Path(), "s");
    m_storage->LoadStats(1, "t.zov_trace", "");
    m_storage->LoadStats(2, "s", "");
    Pump();
    EXPECT_THAT(Take(),
                ElementsAre("Stats(1,Sample PC)", "Completed(1)", "Stats(2,Sample PC)", "Completed(2)"));
    // Request 2 ran last, so these are the stats of the stream and not of the trace.
    EXPECT_EQ(m_events.lastStats.api, "DirectX 12.0 Stream");
}

TEST_F(FolderCaptureStorageTest, DeleteRemovesTheLinksAndLeavesTheirTargets)
{
    WriteTraceWithLinks("t.zov_trace");
    // The kind argument may combine several kinds; the trace has to match just one of them.
    m_storage->DeleteCapture(Kind::Trace | Kind::SystemTrace, "t.zov_trace", "");
    EXPECT_THAT(Take(), ElementsAre("List[]"));
    // symlink_status looks at the entry itself, so even a link with no target would count as left
    // over.
    EXPECT_FALSE(fs::exists(fs::symlink_status(m_dir / "t.zov_trace")));
    EXPECT_EQ(ZovTest::ReadFile(m_secret), "outside");
    EXPECT_TRUE(fs::exists(m_outside / "secret.txt"));
}

// One file refuses to go. The delete still removes the others, then reports the error in place of
// a new list, and the folder stays with just that file.
TEST_F(FolderCaptureStorageTest, DeleteThatLeavesAFileFailsAndKeepsTheFolder)
{
    ZovTest::FailingOsLayer os;
    os.failRemoveSuffix = "ro.txt";
    Make(true, &os);
    WriteTraceWithLinks("t.zov_trace");
    m_storage->DeleteCapture(Kind::Trace, "t.zov_trace", "");
    EXPECT_THAT(Take(), ElementsAre("OnError(3)"));
    EXPECT_EQ(Tree(m_dir / "t.zov_trace"), (std::set<std::string>{"data/ro.txt=read only"}));
    // Replaces the storage while os still exists; the fixture's member would otherwise outlive the
    // layer it points to.
    Make(true);
}

// The settings file shares the folder's stem, so renaming t1 to t2 must rename it inside the
// folder as well. The 4 in the event is the trace kind.
TEST_F(FolderCaptureStorageTest, RenameTakesTheCompanionInsideAlong)
{
    ZovTest::TraceFolder trace = ZovTest::SampleTrace();
    trace.files = {{"t1.zov_settings", "settings"}};
    ZovTest::WriteTraceFolder(m_dir.Path(), "t1.zov_trace", trace);
    m_storage->RenameCapture(Kind::Trace, "t1.zov_trace", "t2.zov_trace");
    EXPECT_THAT(Take(), ElementsAre("Renamed(4,t1.zov_trace,t2.zov_trace)"));
    EXPECT_EQ(ZovTest::ReadFile(m_dir / "t2.zov_trace/t2.zov_settings"), "settings");
    EXPECT_FALSE(fs::exists(m_dir / "t1.zov_trace"));
}

TEST_F(FolderCaptureStorageTest, CopyCreatesTheEmptyFilesAndNoLink)
{
    WriteTraceWithLinks("t.zov_trace");
    m_storage->CopyCapture(1, Listed("t.zov_trace"), m_copies.Path());
    Pump();
    EXPECT_THAT(Take(), ElementsAre("Completed(1)"));
    const std::string copy = m_copies / "t.zov_trace";
    std::set<std::string> expected = Tree(m_dir / "t.zov_trace");
    EXPECT_EQ(Tree(copy), expected);
    // Proves that the source really has both empty files, since two trees that lack them would
    // compare equal too.
    EXPECT_TRUE(expected.count("data/info.json=") == 1 && expected.count("data/empty.log=") == 1);
    // Tree leaves links out, so a link copied as a link would pass the comparison above; it has to
    // be looked for by name.
    EXPECT_FALSE(fs::exists(fs::symlink_status(copy + "/data/file-link")));
    EXPECT_FALSE(fs::exists(fs::symlink_status(copy + "/data/folder-link")));
}

// With no mirror the copy becomes chunk events, and the target "/d" is only a prefix for their
// names. The last number is the size: "api=x\n" gives 6, and the empty info.json still gives one
// chunk of 0, without which the receiver wouldn't know of the file.
TEST_F(FolderCaptureStorageTest, CopyWithoutMirrorSendsOneEmptyChunkForAnEmptyFile)
{
    Make(false);
    ZovTest::TraceFolder trace;
    trace.dataTxt = "api=x\n";
    ZovTest::WriteTraceFolder(m_dir.Path(), "t.zov_trace", trace);
    m_storage->CopyCapture(1, Listed("t.zov_trace"), "/d");
    Pump();
    // Collected in a set because the order of the files isn't fixed; this also means the place of
    // Completed among the chunks isn't checked.
    std::set<std::string> chunks;
    for (const std::string& event : Take())
        chunks.insert(event);
    EXPECT_EQ(chunks,
              (std::set<std::string>{"Chunk(1,/d/t.zov_trace/data/flush.txt,false,1)",
                                     "Chunk(1,/d/t.zov_trace/data/data.txt,false,6)",
                                     "Chunk(1,/d/t.zov_trace/data/info.json,false,0)", "Completed(1)"}));
}

TEST_F(FolderCaptureStorageTest, ImportCreatesTheEmptyFiles)
{
    ZovTest::TraceFolder trace = ZovTest::SampleTrace();
    trace.files = {{"data/empty.log", ""}};
    const std::string source = ZovTest::WriteTraceFolder(m_outside.Path(), "in.zov_trace", trace);
    m_storage->ImportCapture(1, source);
    Pump();
    EXPECT_THAT(Take(), ElementsAre("Completed(1)"));
    EXPECT_EQ(Tree(m_dir / "in.zov_trace"), Tree(source));
    // The copy is also found by the next listing and recognised as a trace.
    EXPECT_EQ(Listed("in.zov_trace").kind, Kind::Trace);
}

// Without a mirror the import copies nothing itself: it opens a request whose files come through
// WriteChunk. An empty chunk must still create its file, and backslashes in the name become
// folders.
TEST_F(FolderCaptureStorageTest, ReceiverCreatesAFileForAnEmptyFirstChunk)
{
    Make(false);
    m_storage->ImportCapture(1, "/elsewhere/in.zov_trace");
    m_storage->WriteChunk(1, "in.zov_trace\\data\\info.json", false, {});
    m_storage->WriteChunk(1, "in.zov_trace/data/flush.txt", false, Bytes("1"));
    // The requester ends the request once it has sent every file; the writer closes.
    m_storage->CancelRequest(1);
    // Ending the request this way raises no event and keeps the files written so far.
    EXPECT_THAT(Take(), IsEmpty());
    EXPECT_EQ(Tree(m_dir.Path()),
              (std::set<std::string>{"in.zov_trace/data/info.json=", "in.zov_trace/data/flush.txt=1"}));
}

TEST_F(FolderCaptureStorageTest, WriteChunkRefusesAbsoluteNames)
{
    Make(false);
    // Covers a leading separator of either sort and a drive letter, with or without a separator
    // after it.
    const std::string names[] = {"/in.zov_trace/data/x", "\\in.zov_trace\\data\\x", "C:in.zov_trace",
                                 "c:\\x"};
    uint64_t id = 1;
    for (const std::string& name : names)
    {
        // A refused name cancels its request, so each name needs a new import under a new id.
        m_storage->ImportCapture(id, "/elsewhere/in.zov_trace");
        m_storage->WriteChunk(id, name, false, Bytes("x"));
        EXPECT_THAT(Take(), ElementsAre(fmt::format("Error({},3)", id), fmt::format("Cancelled({})", id)))
            << name;
        ++id;
    }
    EXPECT_THAT(ZovTest::FolderNames(m_dir.Path()), IsEmpty());
}

TEST_F(FolderCaptureStorageTest, PeerChunksOfAFetchedTraceMayUseBackslashesAndStayInside)
{
    // Makes the storage a client of the remote recorder, whose broadcasts then play the part of
    // the peer's answers.
    m_remote.AttachClient(m_storage.get());
    m_storage->FetchCapture(1, StorageFile{"t.zov_trace", "", 0, 0, 2, Kind::Trace});
    const auto chunk = [&](uint64_t id, const std::string& name, const std::string& bytes)
    {
        m_remote.m_event_source.Broadcast(&IStorageListener::OnDataChunk, id, name, false, Bytes(bytes));
    };
    // A peer on Windows joins the relative names with backslashes.
    chunk(1, m_dir.Path() + "\\t.zov_trace\\data\\flush.txt", "1");
    chunk(1, m_dir / "t.zov_trace\\data\\info.json", "");
    chunk(1, m_dir / "t.zov_trace/data/data.txt", "api=x\n");
    m_remote.m_event_source.Broadcast(&IStorageListener::OnRequestCompleted, uint64_t{1});
    // The mirror writes the chunks to disk and doesn't pass them on, so the listener hears only of
    // the completion.
    EXPECT_THAT(Take(), ElementsAre("Completed(1)"));
    EXPECT_EQ(Tree(m_dir / "t.zov_trace"),
              (std::set<std::string>{"data/flush.txt=1", "data/info.json=", "data/data.txt=api=x\n"}));

    // A ".." component is refused even where it folds back inside the capture.
    const std::string hostile[] = {
        m_dir / "u.zov_trace/data/../data/x",
        m_dir.Path() + "\\u.zov_trace\\data\\..\\x",
        m_dir / "u.zov_trace/../u.zov_trace/x",
        m_dir / "v.zov_trace/x",
    };
    // The first three names would resolve to a place inside u.zov_trace, as data/../data/x does to
    // data/x, but contain "..". The fourth has none and is refused because it belongs to a capture
    // other than the fetched one.
    uint64_t id = 10;
    for (const std::string& name : hostile)
    {
        m_storage->FetchCapture(id, StorageFile{"u.zov_trace", "", 0, 0, 2, Kind::Trace});
        chunk(id, name, "x");
        EXPECT_THAT(Take(), ElementsAre(fmt::format("Error({},3)", id), fmt::format("Cancelled({})", id)))
            << name;
        ++id;
    }
    // Refused chunks leave nothing behind, not even an empty folder for u.zov_trace or
    // v.zov_trace.
    EXPECT_THAT(ZovTest::FolderNames(m_dir.Path()), ElementsAre("t.zov_trace"));
}
