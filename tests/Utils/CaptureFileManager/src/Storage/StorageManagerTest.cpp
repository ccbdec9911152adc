#include "StorageTestSupport.h"

#include "Utils/CaptureFileManager/src/FileStats.h"
#include "Utils/CaptureFileManager/src/StorageManager.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <list>
#include <memory>

using CaptureFilesStorage::IFile;
using CaptureFilesStorage::IProgress;
using CaptureFilesStorage::IStorageListener;
using CaptureFilesStorage::StorageFile;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace
{
using Log = std::vector<std::string>;

// Writes a file's events to the shared log under the name the file had when the listener last
// looked. The name is a copy, so a removal can be logged without asking the file for anything.
class FileLog : public gear_box::SelfTarget<FileLog, CaptureFilesStorage::IFileListener>,
                public CaptureFilesStorage::IFileListener
{
public:
    FileLog(Log& log, IFile* file) : m_log(log), m_p_file(file), m_name(file->GetName())
    {
        file->Connect(this);
    }
    void OnStatsLoaded(const CaptureFilesStorage::FileStats& stats) override
    {
        Add("Stats(" + stats.device + ")");
    }
    void OnError(uint32_t code) override { Add(fmt::format("Error({})", code)); }
    void OnRenamed() override
    {
        // The old name must still be in m_name here: renaming a to b logs "a:Renamed(b)", and
        // later events of the same file start with "b:".
        Add(fmt::format("Renamed({})", m_p_file->GetName()));
        m_name = m_p_file->GetName();
    }
    void OnChanged() override { Add(fmt::format("Changed({})", m_p_file->GetSize())); }
    void OnRemoved() override { Add("Removed"); }

private:
    void Add(const std::string& event) { m_log.push_back(m_name + ":" + event); }

    Log& m_log;
    IFile* m_p_file;
    std::string m_name;
};

class ProgressLog : public gear_box::SelfTarget<ProgressLog, CaptureFilesStorage::IProgressListener>,
                    public CaptureFilesStorage::IProgressListener
{
public:
    ProgressLog(Log& log, IProgress* progress, std::string name) : m_log(log), m_name(std::move(name))
    {
        progress->Connect(this);
    }
    void OnCaptureFileProgress(float fraction) override { Add(fmt::format("Progress({})", fraction)); }
    void OnCaptureFileProgressCanceled() override { Add("Canceled"); }
    void OnCaptureFileProgressError(uint32_t code) override { Add(fmt::format("Error({})", code)); }
    void OnCaptureFileProgressCompleted() override { Add("Completed"); }

private:
    void Add(const std::string& event) { m_log.push_back(m_name + ":" + event); }

    Log& m_log;
    std::string m_name;
};

// Listens to the manager and to every file it announces.
class ManagerLog : public gear_box::SelfTarget<ManagerLog, CaptureFilesStorage::IStorageManagerListener>,
                   public CaptureFilesStorage::IStorageManagerListener
{
public:
    explicit ManagerLog(Log& log) : m_log(log) {}
    void OnNewFile(IFile* file) override
    {
        m_log.push_back(fmt::format("New({})", file->GetName()));
        // Connecting inside the announcement matters: when one listing holds d twice, the size
        // change from the second entry follows New(d) at once and would otherwise go unlogged.
        m_files.push_back(std::make_unique<FileLog>(m_log, file));
    }
    void OnFilesListed(bool changed) override { m_log.push_back(fmt::format("Listed({})", changed)); }
    void OnError(uint32_t code) override { m_log.push_back(fmt::format("ManagerError({})", code)); }
    void OnManagerDestroyed() override { m_log.push_back("Destroyed"); }

private:
    Log& m_log;
    std::list<std::unique_ptr<FileLog>> m_files;
};

// Kinds are used as bits. The fixture's mask is kFrame | 32 = 33, which shares a bit with 1 but
// none with 4, so kTrace stands for a kind the manager must leave out.
constexpr uint32_t kFrame = 1;
constexpr uint32_t kTrace = 4;

// The 100 and 200 are the same for every entry, so two entries made here can differ only in name,
// path, size and kind.
StorageFile Entry(const std::string& name, uint64_t size = 10, uint32_t kind = kFrame,
                  const std::string& path = "")
{
    return StorageFile{name, path, 100, 200, size, kind};
}

class ManagerFixture : public ::testing::Test
{
protected:
    ManagerFixture()
    {
        m_manager = std::make_unique<StorageManager>();
        // The mask is in place before the storage is attached, so it already applies to the first
        // listing.
        m_manager->SetKindMask(kFrame | 32);
        m_storage.AttachClient(m_manager.get());
        m_manager->Connect(&m_listener);
    }

    void List(const std::vector<StorageFile>& files)
    {
        m_storage.m_event_source.Broadcast(&IStorageListener::OnFileList, files);
    }
    // Two packs are needed because the event's parameter types may differ from the argument types,
    // for example a const reference against a plain value. With a single pack, deduction would
    // conflict.
    template<typename... P, typename... A> void Send(void (IStorageListener::*event)(P...), A... args)
    {
        m_storage.m_event_source.Broadcast(event, args...);
    }
    // Hands over the events since the last call and empties the log, so each check sees only what
    // its own step caused. Tests also call it just to drop the events of their setup.
    Log Take()
    {
        Log log = std::move(m_log);
        m_log.clear();
        return log;
    }
    std::vector<std::string> Names()
    {
        std::vector<std::string> names;
        for (IFile* file : m_manager->GetFiles())
            names.push_back(fmt::format("{}:{}", file->GetName(), file->GetSize()));
        return names;
    }
    // Returns the frontmost match, which is the most recently added one when two paths share a
    // name, and null when there is none.
    IFile* Find(const std::string& name)
    {
        for (IFile* file : m_manager->GetFiles())
        {
            if (file->GetName() == name)
                return file;
        }
        return nullptr;
    }

    Log m_log;
    ManagerLog m_listener{m_log};
    ZovTest::RequestRecorder m_storage;
    // Declared after the log, the listener and the storage, so it is destroyed before them and can
    // still report its end and its files' removal to live objects.
    std::unique_ptr<StorageManager> m_manager;
    std::list<std::unique_ptr<ProgressLog>> m_progress;
};

// The steps run on one manager, so each starts from the files the previous one left and their
// order cannot be changed freely. The flag in Listed tells whether files were added or removed: a
// changed size alone gives false, while the very first listing gives true even though it is empty.
TEST_F(ManagerFixture, MergeOfSuccessiveListings)
{
    struct Step
    {
        std::string what;
        std::vector<StorageFile> listing;
        Log events;
        std::vector<std::string> files;
    };
    // New files are put in front one at a time, so a listing of a, b leaves b before a. Name and
    // path together identify a file: in the sixth step a with path p joins the a that has none,
    // and the next listing, which names only the latter, removes the former.
    const Step steps[] = {
        {"first, empty", {}, {"Listed(true)"}, {}},
        {"two new files go to the front in listing order",
         {Entry("a"), Entry("b")},
         {"New(a)", "New(b)", "Listed(true)"},
         {"b:10", "a:10"}},
        {"identical", {Entry("a"), Entry("b")}, {"Listed(false)"}, {"b:10", "a:10"}},
        {"changed size", {Entry("a", 11), Entry("b")}, {"a:Changed(11)", "Listed(false)"}, {"b:10", "a:11"}},
        {"a kind outside the mask never becomes a file",
         {Entry("a", 11), Entry("b"), Entry("t", 5, kTrace)},
         {"Listed(false)"},
         {"b:10", "a:11"}},
        {"same name, other path is another file",
         {Entry("a", 11), Entry("b"), Entry("a", 3, kFrame, "p")},
         {"New(a)", "Listed(true)"},
         {"a:3", "b:10", "a:11"}},
        {"removed", {Entry("a", 11)}, {"a:Removed", "b:Removed", "Listed(true)"}, {"a:11"}},
        {"duplicates become one file with the later values",
         {Entry("a", 11), Entry("d", 1), Entry("d", 2)},
         {"New(d)", "d:Changed(2)", "Listed(true)"},
         {"d:2", "a:11"}},
    };
    for (const Step& step : steps)
    {
        List(step.listing);
        EXPECT_EQ(Take(), step.events) << step.what;
        EXPECT_EQ(Names(), step.files) << step.what;
    }
}

// Numbers 1 and 2 belong to a and 3 to b. Once a listing without a has removed it, the answers to
// 1 and 2 must reach nobody, while the error for 3 still arrives at b.
TEST_F(ManagerFixture, RemovedFileCancelsItsRequestsBeforeItGoes)
{
    List({Entry("a"), Entry("b")});
    Take();
    ASSERT_TRUE(Find("a")->LoadStats());
    Find("a")->LoadStats();
    Find("b")->LoadStats();
    List({Entry("b")});
    // The progress objects of a file's requests are internal; the later answers find nothing.
    Send(&IStorageListener::OnStatsLoaded, uint64_t{1}, CaptureFilesStorage::FileStats{});
    Send(&IStorageListener::OnRequestError, uint64_t{2}, uint32_t{5});
    Send(&IStorageListener::OnRequestError, uint64_t{3}, uint32_t{5});
    EXPECT_THAT(Take(), ElementsAre("a:Removed", "Listed(true)", "b:Error(5)"));
}

TEST_F(ManagerFixture, RequestsGetIdentifiersFromOneAndTheirEventsAreRouted)
{
    List({Entry("a", 10, kFrame, "rp")});
    Take();
    IFile* a = Find("a");
    a->LoadStats();
    m_progress.push_back(std::make_unique<ProgressLog>(m_log, a->Copy("/dest"), "copy"));
    m_progress.push_back(std::make_unique<ProgressLog>(m_log, a->Fetch(), "fetch"));
    m_progress.push_back(std::make_unique<ProgressLog>(m_log, m_manager->ImportCapture("/x/in"), "import"));
    EXPECT_TRUE(a->Delete());
    a->Rename("b");
    m_manager->RefreshFiles();
    // Asking for a rename does not change the name. That waits for the storage's rename event,
    // which this recorder does not send.
    EXPECT_STREQ(a->GetName(), "a");
    // Only the first four calls use up request numbers, 1 to 4. The 1 in the Rename entry is the
    // file's kind, kFrame, as RenameCapture takes a kind and no request number.
    EXPECT_THAT(m_storage.requests,
                ElementsAre("LoadStats(1,a,rp)", "Copy(2,a,/dest)", "Fetch(3,a)", "Import(4,/x/in)",
                            "Delete(1,a,rp)", "Rename(1,a,b)", "ListFiles"));

    CaptureFilesStorage::FileStats stats;
    stats.device = "dev";
    // Loaded stats do not end request 1; the completion after them does, which is why the same
    // stats sent once more leave no second entry. Number 99 was never given out and is dropped as
    // well.
    Send(&IStorageListener::OnStatsLoaded, uint64_t{1}, stats);
    Send(&IStorageListener::OnRequestCompleted, uint64_t{1});
    Send(&IStorageListener::OnStatsLoaded, uint64_t{1}, stats); // ended: ignored
    Send(&IStorageListener::OnRequestProgress, uint64_t{2}, 0.5f);
    Send(&IStorageListener::OnRequestError, uint64_t{2}, uint32_t{4});
    Send(&IStorageListener::OnRequestCancelled, uint64_t{2}); // ended by the error: ignored
    Send(&IStorageListener::OnRequestCompleted, uint64_t{3});
    Send(&IStorageListener::OnRequestCancelled, uint64_t{4});
    Send(&IStorageListener::OnRequestCompleted, uint64_t{99});
    Send(&IStorageListener::OnError, uint32_t{3});
    EXPECT_THAT(Take(), ElementsAre("a:Stats(dev)", "copy:Progress(0.5)", "copy:Error(4)", "fetch:Completed",
                                    "import:Canceled", "ManagerError(3)"));
    EXPECT_EQ(m_manager->ImportCapture("")->IsMeasurable(), true);
}

// Cancel only passes the wish on to the storage. The listener hears nothing until the storage
// confirms, so a request that is being cancelled is still open and must keep its number until
// then.
TEST_F(ManagerFixture, CancelAsksTheStorageAndWaitsForItsAnswer)
{
    List({Entry("a")});
    Take();
    IProgress* fetch = Find("a")->Fetch();
    m_progress.push_back(std::make_unique<ProgressLog>(m_log, fetch, "fetch"));
    fetch->Cancel();
    EXPECT_THAT(m_storage.requests, ElementsAre("Fetch(1,a)", "Cancel(1)"));
    EXPECT_THAT(Take(), IsEmpty());
    Send(&IStorageListener::OnRequestCancelled, uint64_t{1});
    EXPECT_THAT(Take(), ElementsAre("fetch:Canceled"));
}

TEST_F(ManagerFixture, RenameEventRenamesEveryFileOfThatNameWithinTheMask)
{
    List({Entry("a"), Entry("a", 10, kFrame, "p"), Entry("c")});
    Take();
    Send(&IStorageListener::OnCaptureRenamed, kTrace, std::string("a"), std::string("x"));
    EXPECT_THAT(Take(), IsEmpty());
    // The extra bit 0x10000 is outside the mask, yet the rename applies: sharing one bit with the
    // mask is enough, the kinds need not be equal.
    Send(&IStorageListener::OnCaptureRenamed, kFrame | 0x10000u, std::string("a"), std::string("b"));
    EXPECT_THAT(Take(), ElementsAre("a:Renamed(b)", "a:Renamed(b)"));
    EXPECT_THAT(Names(), ElementsAre("c:10", "b:10", "b:10"));
    // The renamed file now matches the storage's entry; its namesake of another path is gone.
    List({Entry("b"), Entry("c")});
    EXPECT_THAT(Take(), ElementsAre("b:Removed", "Listed(true)"));
}

// A storage that answers a rename during the request's broadcast, as a stand-alone Storage under the
// manager does.
class AnsweringStorage : public ZovTest::RequestRecorder
{
public:
    void RenameCapture(uint32_t kind, const std::string& name, const std::string& newName) override
    {
        m_event_source.Broadcast(&IStorageListener::OnCaptureRenamed, kind, name, newName);
    }
};

// The answer comes back while Rename is still running, so the manager has to cope with being
// re-entered. The request starts from the front file, the one with path p, and its namesake must
// be renamed too.
TEST(ManagerOverASynchronousStorage, RenameAnsweredAtOnceRenamesEveryFileOfThatName)
{
    AnsweringStorage storage;
    StorageManager manager;
    storage.AttachClient(&manager);
    storage.m_event_source.Broadcast(&IStorageListener::OnFileList,
                                     std::vector<StorageFile>{Entry("a"), Entry("a", 10, kFrame, "p")});
    manager.GetFiles().front()->Rename("b");
    std::vector<std::string> names;
    for (IFile* file : manager.GetFiles())
        names.push_back(file->GetName());
    EXPECT_THAT(names, ElementsAre("b", "b"));
}

// The listing a, b, c is stored as c, b, a, which gives the order of the removals. The open fetch
// logs nothing, so its listener must not count on a closing event when the manager goes.
TEST_F(ManagerFixture, DestructionReportsOnceThenRemovesEveryFileFrontToBack)
{
    List({Entry("a"), Entry("b"), Entry("c")});
    m_progress.push_back(std::make_unique<ProgressLog>(m_log, Find("a")->Fetch(), "fetch"));
    Take();
    m_manager.reset();
    EXPECT_THAT(Take(), ElementsAre("Destroyed", "c:Removed", "b:Removed", "a:Removed"));
    EXPECT_FALSE(m_storage.m_event_source.HasTargets());
}

// When the storage goes first, the manager reports Destroyed but keeps its files. Its own
// destruction later removes them without a second Destroyed.
TEST_F(ManagerFixture, StorageGoingFirstReportsOnceAndTheManagerStaysUsable)
{
    List({Entry("a")});
    Take();
    {
        ZovTest::RequestRecorder other;
        other.AttachClient(m_manager.get()); // moves the manager's listener target away
    }
    EXPECT_THAT(Take(), ElementsAre("Destroyed"));
    m_manager.reset();
    EXPECT_THAT(Take(), ElementsAre("a:Removed"));
}
} // namespace
