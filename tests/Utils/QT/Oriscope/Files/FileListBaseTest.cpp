/*
 * Exercises the state that file lists share: the objects passed to Initialize, the loading flag,
 * the selection, the sort type and the filters. A minimal concrete list is driven through its
 * setters while a recording receiver writes down the callbacks in order. The tests then compare
 * return values, getters and that record, and for refused values the captured log.
 */
#include "DialogHost.h"
#include "LogRecorder.h"
#include "TempDir.h"
#include "TestSettings.h"

#include "Utils/QT/IconUtils/IconImageProvider.h"
#include "Utils/QT/Oriscope/FileListBase.h"
#include "Utils/QT/Oriscope/IFileInfo.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
// The base is abstract, so the three overrides give inert answers and leave the base's own
// behaviour to be tested.
class TestList : public ZOV::FileListBase
{
public:
    std::shared_ptr<ZOV::IFileInfo> GetSelectedFile() override { return nullptr; }
    bool IsSelectedFileInProgress() override { return false; }
    void UpdateCanOpenFile() override {}
};

// Notes callbacks as short texts in order of arrival. The content callback passes no list, so
// lists can be shorter than calls.
class RecordingReceiver : public ZOV::Receiver<ZOV::IFileListCallback>
{
public:
    void OnFileListContentChanged() override { calls.push_back("content"); }
    void OnFileListLoadingChanged(ZOV::IFileList& list, bool loading) override
    {
        lists.push_back(&list);
        calls.push_back(loading ? "loading true" : "loading false");
    }
    void OnFileListSelectedOrigIndexChanged(ZOV::IFileList& list, int index) override
    {
        lists.push_back(&list);
        calls.push_back("selected " + std::to_string(index));
    }

    std::vector<std::string> calls;
    std::vector<ZOV::IFileList*> lists;
};

class FileListBaseTest : public ::testing::Test
{
protected:
    // Declaration order matters: the settings are built from the directory's path, so the
    // directory comes first. Destruction runs in reverse, so the list goes before the provider,
    // handler and settings it was given as plain pointers.
    ZovTest::TempDir m_dir;
    ZovTest::TestSettings m_settings{QString::fromStdString(m_dir.Path())};
    ZOV::IconImageProvider m_provider;
    ZovTest::RecordingErrorHandler m_handler;
    std::shared_ptr<ZovTest::RecordingFileOpener> m_opener = std::make_shared<ZovTest::RecordingFileOpener>();
    TestList m_list;
    RecordingReceiver m_receiver;
};

TEST_F(FileListBaseTest, StartsUninitialisedSortedByDateWithoutSelection)
{
    EXPECT_FALSE(m_list.IsInitialized());
    EXPECT_FALSE(m_list.IsLoading());
    EXPECT_FALSE(m_list.IsActive());
    // The default is sorting by date, which is not the enumerator with value 0.
    EXPECT_EQ(m_list.GetSortType(), static_cast<int>(ZOV::SortType::SortByDate));
    EXPECT_EQ(m_list.GetSelectedOrigIndex(), -1);
    EXPECT_EQ(m_list.GetFilesFormat(), 0);
    EXPECT_TRUE(m_list.GetApiNames().empty());
    EXPECT_EQ(m_list.GetFileOpener(), nullptr);
    EXPECT_EQ(m_list.GetErrorHandler(), nullptr);
}

// Opener, provider and settings are required, while the error handler is optional. One list goes
// through the five cases in turn, so the third case also shows that initialising again with a
// missing part takes the initialised state back.
TEST_F(FileListBaseTest, InitialisedOnlyWithOpenerProviderAndSettings)
{
    struct Case
    {
        bool opener, provider, handler, settings, initialised;
    };
    for (const Case& c : {Case{true, true, true, true, true}, Case{true, true, false, true, true},
                          Case{true, false, true, true, false}, Case{false, true, true, true, false},
                          Case{true, true, true, false, false}})
    {
        std::shared_ptr<IFileOpener> opener = c.opener ? m_opener : nullptr;
        m_list.Initialize(opener, c.provider ? &m_provider : nullptr, c.handler ? &m_handler : nullptr,
                          c.settings ? &m_settings : nullptr);
        EXPECT_EQ(m_list.IsInitialized(), c.initialised) << c.opener << c.provider << c.handler << c.settings;
        // The opener and handler are stored even when the list as a whole does not count as
        // initialised.
        EXPECT_EQ(m_list.GetFileOpener(), opener);
        EXPECT_EQ(m_list.GetErrorHandler(), c.handler ? &m_handler : nullptr);
    }
}

TEST_F(FileListBaseTest, InitializeReleasesThePreviousOpener)
{
    std::weak_ptr<ZovTest::RecordingFileOpener> first = m_opener;
    m_list.Initialize(m_opener, &m_provider, nullptr, &m_settings);
    // From here the list holds the last reference, so the weak pointer tells exactly whether the
    // list has let go.
    m_opener.reset();
    ASSERT_FALSE(first.expired());
    m_list.Initialize(std::make_shared<ZovTest::RecordingFileOpener>(), &m_provider, nullptr, &m_settings);
    EXPECT_TRUE(first.expired());
}

// A setter returns true and notifies when the value differs, and returns false in silence when it
// repeats. Five calls therefore leave three records.
TEST_F(FileListBaseTest, LoadingAndSelectionNotifyOnlyOnChange)
{
    m_list.AddReceiver(m_receiver);
    EXPECT_TRUE(m_list.SetLoading(true));
    EXPECT_FALSE(m_list.SetLoading(true));
    EXPECT_TRUE(m_list.SetSelectedOrigIndex(3));
    EXPECT_FALSE(m_list.SetSelectedOrigIndex(3));
    EXPECT_TRUE(m_list.SetLoading(false));
    EXPECT_EQ(m_receiver.calls, (std::vector<std::string>{"loading true", "selected 3", "loading false"}));
    for (ZOV::IFileList* list : m_receiver.lists)
        EXPECT_EQ(list, &m_list);
    EXPECT_EQ(m_list.GetSelectedOrigIndex(), 3);
    EXPECT_FALSE(m_list.IsLoading());
}

// The receiver is destroyed without being removed first. The list must notice this, because
// calling it would touch freed memory, and must still reach the receiver added after it.
TEST_F(FileListBaseTest, ReceiverDestroyedWhileSubscribedIsSkipped)
{
    auto doomed = std::make_unique<RecordingReceiver>();
    m_list.AddReceiver(*doomed);
    m_list.AddReceiver(m_receiver);
    doomed.reset();
    EXPECT_TRUE(m_list.SetLoading(true));
    EXPECT_EQ(m_receiver.calls, (std::vector<std::string>{"loading true"}));
}

TEST_F(FileListBaseTest, SortTypeOutsideTheSortTypesIsRefused)
{
    ZovTest::ScopedLogCapture capture;
    m_list.SetSortType(static_cast<int>(ZOV::SortType::SortByName));
    for (int bad : {static_cast<int>(ZOV::SortType::Count), -1, 7})
        m_list.SetSortType(bad);
    // 0 is SortByName, the last valid choice. Three refused values leave it in place and log one
    // failed condition each.
    EXPECT_EQ(m_list.GetSortType(), 0);
    EXPECT_EQ(capture.Messages(), std::vector<std::string>(3, "IsValidSortType(sort_type): "));
}

TEST_F(FileListBaseTest, PlainSettersStoreTheirValues)
{
    m_list.SetActive(true);
    m_list.SetApiFilter(QStringLiteral("Vulkan"));
    m_list.SetFilterText(QStringLiteral("dx"));
    m_list.SetFilesFormat(33);
    EXPECT_TRUE(m_list.IsActive());
    EXPECT_EQ(m_list.GetApiFilter(), QStringLiteral("Vulkan"));
    EXPECT_EQ(m_list.GetFilterText(), QStringLiteral("dx"));
    EXPECT_EQ(m_list.GetFilesFormat(), 33);
}
} // namespace
