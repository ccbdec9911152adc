// The directory list under its three threads: the storage thread pumping every folder and the location
// thread reading the folders, both under the presenter's critical section, while the GUI thread delivers
// events, filters, selects and adds and removes folders, and the list's signals are answered by bindings
// that take the critical section.

#include "ListsFixture.h"

#include "Utils/QT/Oriscope/DirectoryPresenter.h"
#include "Utils/QT/Oriscope/FileListPresenter.h"

#include "Utils/CaptureFileManager/src/StorageTransport.h"

#include <QDir>

#include <atomic>
#include <chrono>
#include <future>
#include <string>
#include <thread>

using namespace ZovTest;

namespace
{
using namespace std::chrono_literals;

class ListsThreadTest : public ListsFixture
{
protected:
    ~ListsThreadTest() override { JoinProbes(); }

    void JoinProbes()
    {
        for (std::thread& probe : m_probes)
        {
            if (probe.joinable())
                probe.join();
        }
    }

    // A binding answering one of the list's signals: the list mutex must be free, and the binding may take
    // the presenter's critical section as the host's canOpenFile getter does.
    void Answer()
    {
        ++m_answers;
        auto done = std::make_shared<std::promise<void>>();
        std::future<void> probe_done = done->get_future();
        m_probes.emplace_back(
            [this, done]()
            {
                m_list->GetCurrentDirectoryPath();
                done->set_value();
            });
        if (probe_done.wait_for(2s) != std::future_status::ready)
        {
            // Taking the section now would deadlock against the storage thread.
            ++m_answers_under_mutex;
            return;
        }
        CScopedLock lock(m_presenter_section);
        m_list->filesCount();
    }

    std::atomic<bool> m_running{true};
    std::vector<std::thread> m_probes;
    int m_answers = 0;
    int m_answers_under_mutex = 0;
};

TEST_F(ListsThreadTest, StorageAndLocationThreadsRunBesideTheGuiThread)
{
    std::vector<std::string> names;
    for (int i = 0; i < 20; ++i)
        names.push_back("cap" + std::to_string(i) + ".zov_frame");
    const std::string a = Folder("a", names);
    const std::string b = Folder("b", names);
    const std::string c = Folder("c", {"x.zov_frame", "y.zov_frame"});
    StartLocal();
    for (auto signal :
         {&ZOV::DirectoryListPresenter::selectedFileChanged, &ZOV::DirectoryListPresenter::filesCountChanged,
          &ZOV::DirectoryListPresenter::origFilesCountChanged})
        QObject::connect(m_list.get(), signal, [this]() { Answer(); });
    m_list->AddDirectory(QString::fromStdString(a), true);
    m_list->AddDirectory(QString::fromStdString(b), false);

    std::thread storage_thread(
        [this]()
        {
            while (m_running)
            {
                {
                    CScopedLock lock(m_presenter_section);
                    m_list->PumpStorage();
                }
                std::this_thread::sleep_for(1ms);
            }
        });
    std::atomic<int> location_passes{0};
    std::thread location_thread(
        [this, &a, &location_passes]()
        {
            while (m_running)
            {
                {
                    CScopedLock lock(m_presenter_section);
                    bool ok = m_list->IsInitialized() && m_list->isLocationsRestoreEnabled();
                    ok = m_list->IsActive() && !m_list->IsSelectedFileInProgress() && ok;
                    if (const auto sp_directory = m_list->FindDirectory(QString::fromStdString(a)))
                        ok = sp_directory->IsCurrent() && ok;
                    m_list->ForEachOrigDirectory([](ZOV::DirectoryPresenter& directory)
                                                 { return !directory.GetPath().isEmpty(); });
                    if (ok)
                        ++location_passes;
                }
                std::this_thread::sleep_for(1ms);
            }
        });

    const auto deadline = std::chrono::steady_clock::now() + 20s;
    int round = 0;
    while (std::chrono::steady_clock::now() < deadline)
    {
        m_list->ProcessStorageEvents();
        ++round;
        if (round % 7 == 0)
            m_list->setFilterText(round % 14 == 0 ? "cap1" : "");
        if (round % 11 == 0)
            m_list->setSelectedFileIndex(round % 30);
        if (round % 50 == 0)
            m_list->AddDirectory(QString::fromStdString(c), false);
        if (round % 50 == 25)
            m_list->RemoveDirectory(QString::fromStdString(c));
        if (round % 60 == 0)
            m_list->SetListingStamp(1);
        if (round > 400 && m_list->origFilesCount() == 40 && !m_list->isLoading())
            break;
        std::this_thread::sleep_for(1ms);
    }
    m_running = false;
    storage_thread.join();
    location_thread.join();
    JoinProbes();

    m_list->RemoveDirectory(QString::fromStdString(c));
    m_list->setFilterText("");
    Pump();
    EXPECT_EQ(m_list->origFilesCount(), 40);
    for (const std::string& folder : {a, b})
    {
        const ZOV::FileListPresenter& files = Files(folder);
        for (int i = 0; i < files.origCount(); ++i)
            EXPECT_TRUE(files.GetOrigFile(i)->isInitialized()) << folder << " " << i;
    }
    EXPECT_GT(location_passes.load(), 0);
    EXPECT_GT(m_answers, 0);
    EXPECT_EQ(m_answers_under_mutex, 0);
}
} // namespace

namespace
{
// A storage pass that holds the list (its walk) for its disk work does not hold up the host's event loop:
// the events it queued wait for a later delivery.
TEST_F(ListsThreadTest, EventDeliveryDoesNotWaitForAStoragePass)
{
    const std::string folder = Folder("caps", {"a.zov_frame", "b.zov_frame"});
    StartLocal();
    m_list->AddDirectory(QString::fromStdString(folder), false);

    std::promise<void> pass_holds;
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::atomic<bool> timed_out{false};
    std::thread storage_thread(
        [&]()
        {
            CScopedLock lock(m_presenter_section);
            m_list->ForEachOrigDirectory(
                [&](ZOV::DirectoryPresenter& directory)
                {
                    for (int pass = 0; pass < 100 && directory.GetStorageManager()->PumpStorage(); ++pass)
                    {
                    }
                    return true;
                });
            m_list->ForEachOrigDirectory(
                [&](ZOV::DirectoryPresenter&)
                {
                    pass_holds.set_value();
                    timed_out = released.wait_for(5s) != std::future_status::ready;
                    return false;
                });
        });
    pass_holds.get_future().wait();
    m_list->ProcessStorageEvents();
    EXPECT_FALSE(timed_out);
    release.set_value();
    storage_thread.join();
    // The call that found the list held delivered nothing.
    EXPECT_EQ(m_list->origFilesCount(), 0);

    Pump();
    EXPECT_EQ(m_list->origFilesCount(), 2);
    EXPECT_FALSE(Dir(folder).IsListing());
    EXPECT_NE(m_list->GetListingStamp(), 0u);
}
} // namespace

namespace
{
// A transport without connection (the folder's stack stays local) whose first pump holds the storage pass
// until the test lets it go, or 10 s have passed.
class HeldTransport : public IStorageTransport
{
public:
    IStorageConnection* GetConnection() override { return nullptr; }
    bool Pump() override
    {
        if (!m_hold.exchange(false))
            return false;
        m_entered.set_value();
        timed_out = m_released.wait_for(10s) != std::future_status::ready;
        return false;
    }
    const std::string& GetName() const override { return m_name; }

    void WaitUntilHeld() { m_entered.get_future().wait(); }
    void Release() { m_release.set_value(); }

    std::atomic<bool> timed_out{false};

private:
    const std::string m_name = "Held";
    std::atomic<bool> m_hold{true};
    std::promise<void> m_entered;
    std::promise<void> m_release;
    std::shared_future<void> m_released = m_release.get_future().share();
};

// The pass pumps the stacks it collected outside the list's mutex: while one is held up in its work, the
// GUI thread's walks, counts, lookups and event deliveries go on.
TEST_F(ListsThreadTest, TheGuiThreadDoesNotWaitForAStoragePassAtWork)
{
    MakeList();
    HeldTransport transport;
    m_list->InitStorage(kAllKinds, &transport, false);
    m_list->SetActive(true);
    std::thread storage_thread([this] { m_list->PumpStorage(); });
    transport.WaitUntilHeld();

    int walked = 0;
    m_list->ForEachDirectory(
        [&walked](ZOV::DirectoryPresenter&)
        {
            ++walked;
            return true;
        });
    m_list->filesCount();
    EXPECT_TRUE(m_list->FindDirectory(ZOV::DirectoryListPresenter::RemoteDirectoryName));
    m_list->ProcessStorageEvents();
    transport.Release();
    storage_thread.join();
    EXPECT_FALSE(transport.timed_out);
    EXPECT_EQ(walked, 1);
    // The stacks hold the transport without owning it.
    m_list.reset();
}

// A folder removed while a pass pumps its stack is torn down by the pass once its pump returns, never under
// it; the stack's unfinished copy removes its partial capture then (TSan and ASan watch the hand-over).
TEST_F(ListsThreadTest, AFolderRemovedDuringAPassGoesOnceThePassLetsGo)
{
    const std::string folder = Folder("caps", {});
    const std::string source = Folder("source", {});
    ZovTest::DxFrame large = ZovTest::SampleDx11Frame();
    large.chunks.push_back(ZovTest::DxChunk{0x0100, 0, ZovTest::Bytes(8 << 20, 0x5A)});
    const std::string capture = ZovTest::WriteDxFrame(source, "large.zov_frame", large);
    StartLocal();
    std::shared_ptr<ZOV::DirectoryPresenter> sp_directory =
        m_list->AddDirectory(QString::fromStdString(folder), false);
    Pump();
    sp_directory->GetStorageManager()->GetManager()->ImportCapture(capture.c_str());
    sp_directory.reset();

    // A pass a millisecond: the import's 2,048 chunks take seconds.
    std::atomic<bool> running{true};
    std::atomic<int> passes{0};
    std::thread storage_thread(
        [&]
        {
            while (running)
            {
                m_list->PumpStorage();
                ++passes;
                std::this_thread::sleep_for(1ms);
            }
        });
    // The copy is written under a temporary name beside the capture until it is complete.
    const QDir target(QString::fromStdString(folder));
    const auto entries = [&target]
    {
        return target.entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System);
    };
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while (entries().isEmpty() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(100us);
    ASSERT_FALSE(entries().isEmpty());
    ASSERT_FALSE(entries().contains(QStringLiteral("large.zov_frame")));

    EXPECT_TRUE(m_list->RemoveDirectory(QString::fromStdString(folder)));
    const int passes_at_removal = passes;
    while (passes < passes_at_removal + 2)
        std::this_thread::sleep_for(100us);
    running = false;
    storage_thread.join();
    EXPECT_TRUE(entries().isEmpty()) << entries().join(' ').toStdString();
}
} // namespace
