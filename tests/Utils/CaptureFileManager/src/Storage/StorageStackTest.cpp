/*
 * Runs the real layers together on temporary folders: a storage that does the file work, an
 * asynchronous layer over it, and a manager on top. Requests go down from the manager and its
 * files, and results come back up as events only while both lower layers are pumped, so each group
 * of requests is followed by Settle before its log is read. The single test carries one folder
 * through listing, stats, copy, rename, delete and import, and each stage relies on the files the
 * earlier ones left.
 */
#include "StorageTestSupport.h"

#include "CaptureFiles.h"
#include "TempDir.h"

#include "Utils/CaptureFileManager/src/FileStats.h"
#include "Utils/CaptureFileManager/src/StorageFactory.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <list>
#include <map>
#include <memory>

using CaptureFilesStorage::IFile;
using CaptureFilesStorage::IStorageManager;
using CaptureFilesStorage::IStorageServer;
using ::testing::ElementsAre;
using ::testing::UnorderedElementsAre;

namespace
{
using Log = std::vector<std::string>;

// The name is taken once and not updated, so events of a renamed file still appear under the name
// it was announced with.
class FileEvents : public gear_box::SelfTarget<FileEvents, CaptureFilesStorage::IFileListener>,
                   public CaptureFilesStorage::IFileListener
{
public:
    FileEvents(Log& log, IFile* file) : m_log(log), m_name(file->GetName()) { file->Connect(this); }
    void OnStatsLoaded(const CaptureFilesStorage::FileStats& stats) override
    {
        m_log.push_back(fmt::format("{}:Stats({},{},{}x{})", m_name, stats.api, stats.application,
                                    stats.thumbnailWidth, stats.thumbnailHeight));
    }
    void OnError(uint32_t code) override { m_log.push_back(fmt::format("{}:Error({})", m_name, code)); }
    void OnRenamed() override { m_log.push_back(m_name + ":Renamed"); }
    void OnRemoved() override { m_log.push_back(m_name + ":Removed"); }

private:
    Log& m_log;
    std::string m_name;
};

// Progress fractions are not logged, so the expected events do not depend on how many steps a
// transfer takes.
class ProgressEvents : public gear_box::SelfTarget<ProgressEvents, CaptureFilesStorage::IProgressListener>,
                       public CaptureFilesStorage::IProgressListener
{
public:
    ProgressEvents(Log& log, CaptureFilesStorage::IProgress* progress, std::string name)
        : m_log(log), m_name(std::move(name))
    {
        progress->Connect(this);
    }
    void OnCaptureFileProgressCanceled() override { m_log.push_back(m_name + ":Canceled"); }
    void OnCaptureFileProgressError(uint32_t code) override
    {
        m_log.push_back(fmt::format("{}:Error({})", m_name, code));
    }
    void OnCaptureFileProgressCompleted() override { m_log.push_back(m_name + ":Completed"); }

private:
    Log& m_log;
    std::string m_name;
};

// The dialog's way of driving a stack: one storage pass, then events until none is left.
class StackFixture : public ::testing::Test,
                     public gear_box::SelfTarget<StackFixture, CaptureFilesStorage::IStorageManagerListener>,
                     public CaptureFilesStorage::IStorageManagerListener
{
protected:
    StackFixture()
    {
        m_storage = CreateStorage(m_dir.Path().c_str(), nullptr, true);
        m_async = CreateAsyncStorage(m_storage);
        m_manager = CreateStorageManager(0xFFFF, m_async);
        m_manager->Connect(this);
    }

    void OnNewFile(IFile* file) override
    {
        m_log.push_back(fmt::format("New({}:{})", file->GetName(), file->GetKind()));
        m_fileEvents.push_back(std::make_unique<FileEvents>(m_log, file));
    }
    void OnFilesListed(bool) override {}
    void OnError(uint32_t code) override { m_log.push_back(fmt::format("Error({})", code)); }
    void OnManagerDestroyed() override {}

    // Delivered events may lead to new requests, so a pass counts as idle only if the storage had
    // nothing to do and no event came out. Stopping as soon as the storage is idle could leave
    // results undelivered. The limit of 1000 passes turns an endless exchange into a test failure
    // instead of a hang.
    void Settle()
    {
        for (int pass = 0; pass < 1000; ++pass)
        {
            const bool storageWork = m_storage->DoWork(0.0);
            bool events = false;
            while (m_async->DoWork(0.0))
                events = true;
            if (!storageWork && !events)
                return;
        }
        FAIL() << "the stack did not settle";
    }
    IFile* Find(const std::string& name)
    {
        for (IFile* file : m_manager->GetFiles())
        {
            if (file->GetName() == name)
                return file;
        }
        return nullptr;
    }
    Log Take()
    {
        Log log = std::move(m_log);
        m_log.clear();
        return log;
    }

    ZovTest::TempDir m_dir;
    ZovTest::TempDir m_outside;
    Log m_log;
    std::list<std::unique_ptr<FileEvents>> m_fileEvents;
    std::list<std::unique_ptr<ProgressEvents>> m_progressEvents;
    std::unique_ptr<IStorageServer> m_storage;
    std::unique_ptr<IStorageServer> m_async;
    // Declared last so that it is destroyed first, followed by the asynchronous layer and then the
    // storage beneath it. The listeners and the log outlive all three, so events sent during
    // teardown still find them.
    std::shared_ptr<IStorageManager> m_manager;
};

TEST_F(StackFixture, DirectFramesThroughTheWholeStack)
{
    ZovTest::WriteDxFrame(m_dir.Path(), "eleven.zov_frame");
    ZovTest::WriteDxFrame(m_dir.Path(), "legacy.zov_frame", ZovTest::SampleLegacyDxFrame());
    ZovTest::WriteDx12Frame(m_dir.Path(), "twelve.zov_frame");
    // Has the right extension but only three bytes. The exact match below shows that it is left
    // out of the listing and causes no error event.
    m_dir.WriteFile("short.zov_frame", "QZO");
    m_manager->RefreshFiles();
    Settle();
    // The order of the listing is not fixed, hence the unordered match. The kinds 1, 256 and 32
    // all lie within the manager's mask 0xFFFF.
    EXPECT_THAT(Take(), UnorderedElementsAre("New(eleven.zov_frame:1)", "New(legacy.zov_frame:256)",
                                             "New(twelve.zov_frame:32)"));

    Find("eleven.zov_frame")->LoadStats();
    Find("twelve.zov_frame")->LoadStats();
    Settle();
    EXPECT_THAT(Take(), ElementsAre("eleven.zov_frame:Stats(DirectX 11,Sample.exe,400x200)",
                                    "twelve.zov_frame:Stats(DirectX 12,Sample12.exe,400x225)"));

    const std::string original = ZovTest::ReadFile(m_dir / "eleven.zov_frame");
    m_progressEvents.push_back(std::make_unique<ProgressEvents>(
        m_log, Find("eleven.zov_frame")->Copy(m_outside.Path().c_str()), "copy"));
    Settle();
    EXPECT_THAT(Take(), ElementsAre("copy:Completed"));
    EXPECT_EQ(ZovTest::ReadFile(m_outside / "eleven.zov_frame"), original);

    Find("legacy.zov_frame")->Rename("renamed.zov_frame");
    Find("twelve.zov_frame")->Delete();
    Settle();
    // The rename is logged under the old name because the listener keeps it. Find must be given
    // the new one from here on.
    EXPECT_THAT(Take(), ElementsAre("legacy.zov_frame:Renamed", "twelve.zov_frame:Removed"));

    // The earlier copy left eleven.zov_frame outside while the folder still has its own, so this
    // import meets a name already in use. It ends with the error alone; no cancellation follows.
    m_progressEvents.push_back(std::make_unique<ProgressEvents>(
        m_log, m_manager->ImportCapture((m_outside / "eleven.zov_frame").c_str()), "import"));
    Settle();
    EXPECT_THAT(Take(), ElementsAre("import:Error(7)"));
    m_progressEvents.push_back(std::make_unique<ProgressEvents>(
        m_log, m_manager->ImportCapture(ZovTest::WriteDx12Frame(m_outside.Path(), "new.zov_frame").c_str()),
        "import"));
    Settle();
    // Only new.zov_frame is announced by this listing. The renamed file is already known under its
    // new name, so it is neither announced again nor reported as removed.
    m_manager->RefreshFiles();
    Settle();
    EXPECT_THAT(Take(), ElementsAre("import:Completed", "New(new.zov_frame:32)"));
}
} // namespace
