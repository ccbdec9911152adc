// One capture folder: its canonical path, its storage stack, the errors it passes on and opening a capture
// by name.

#include "ListsFixture.h"

#include "Utils/QT/Oriscope/DirectoryPresenter.h"
#include "Utils/QT/Oriscope/FileListPresenter.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>

using namespace ZovTest;

namespace
{
class DirectoryTest : public ListsFixture
{
protected:
    std::shared_ptr<ZOV::DirectoryPresenter> Listed(const std::vector<std::string>& captures)
    {
        m_folder = Folder("caps", captures);
        StartLocal();
        std::shared_ptr<ZOV::DirectoryPresenter> sp_directory =
            m_list->AddDirectory(QString::fromStdString(m_folder), false);
        Pump();
        return sp_directory;
    }

    std::string m_folder;
};

TEST_F(DirectoryTest, CanonicalPathOfExistingMissingAndEmptyPaths)
{
    const std::string folder = Folder("caps", {});
    ASSERT_TRUE(QFile::link(QString::fromStdString(folder), QString::fromStdString(m_temp / "link")));
    struct Case
    {
        QString path;
        QString expected;
    };
    const QString missing = QString::fromStdString(m_temp / "missing/..//x");
    const std::vector<Case> cases{
        {QString::fromStdString(folder), QString::fromStdString(folder)},
        {QString::fromStdString(folder + "/../caps/"), QString::fromStdString(folder)},
        {QString::fromStdString(m_temp / "link"), QString::fromStdString(folder)},
        {missing, missing},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ZOV::DirectoryPresenter::GetCanonicalPath(c.path), c.expected) << c.path.toStdString();

    ScopedLogCapture log;
    EXPECT_EQ(ZOV::DirectoryPresenter::GetCanonicalPath(QString()), QString());
    ASSERT_EQ(log.Entries().size(), 1u);
    EXPECT_EQ(log.Entries()[0].message, "!path.isEmpty(): ");
    EXPECT_EQ(log.Entries()[0].function, "ZOV::DirectoryPresenter::GetCanonicalPath");
}

TEST_F(DirectoryTest, InitStorageTwiceKeepsTheStackAndAnotherFormatReplacesIt)
{
    std::shared_ptr<ZOV::DirectoryPresenter> sp_directory = Listed({"a.zov_frame"});
    // Held, so that a new stack cannot take the old one's address.
    const std::shared_ptr<ZOV::StorageManager> sp_first = sp_directory->GetStorageManager();
    const ZOV::StorageManager* p_first = sp_first.get();
    sp_directory->InitStorage(kAllKinds, nullptr);
    EXPECT_EQ(sp_directory->GetStorageManager().get(), p_first);
    EXPECT_FALSE(sp_directory->IsListing());
    EXPECT_FALSE(sp_directory->IsRemote());

    // Only Direct3D 12 frames: the old stack goes quietly, the new one lists at once.
    QSignalSpy loading(&sp_directory->GetFileList(), &ZOV::FileListPresenter::isLoadingChanged);
    sp_directory->InitStorage(32, nullptr);
    EXPECT_NE(sp_directory->GetStorageManager().get(), p_first);
    EXPECT_TRUE(sp_directory->IsListing());
    EXPECT_EQ(loading.count(), 1);
    Pump();
    EXPECT_FALSE(sp_directory->IsListing());
    EXPECT_TRUE(m_list->FindDirectory(QString::fromStdString(m_folder)));

    ScopedLogCapture log;
    sp_directory->InitStorage(0, nullptr);
    EXPECT_TRUE(Contains(log.Messages(), "files_format: "));
}

TEST_F(DirectoryTest, OnlyTheRenameOntoAnExistingNameReachesTheHost)
{
    std::shared_ptr<ZOV::DirectoryPresenter> sp_directory = Listed({"a.zov_frame"});
    for (unsigned int code : {1u, 3u, 11u, 7u, 2u, 7u})
        sp_directory->OnStorageManagerError(code);
    EXPECT_EQ(m_errors.Codes(), std::vector<unsigned int>({7, 7}));

    m_list->Initialize(m_opener, m_p_provider, nullptr, m_settings.get());
    ScopedLogCapture log;
    sp_directory->OnStorageManagerError(7);
    EXPECT_EQ(log.Messages(), std::vector<std::string>({"p_error_handler: "}));
}

TEST_F(DirectoryTest, OpensAListedCaptureByNameAtOnceEvenWhenTheFilterHidesIt)
{
    std::shared_ptr<ZOV::DirectoryPresenter> sp_directory = Listed({"a.zov_frame", "b.zov_frame"});
    m_list->setFilterText("b.zov");
    sp_directory->OpenFileByName("a.zov_frame");
    ASSERT_EQ(m_opener->Opens().size(), 1u);
    EXPECT_EQ(m_opener->Opens()[0].path, QString::fromStdString(m_folder + "/a.zov_frame"));
    EXPECT_TRUE(sp_directory->GetPendingOpenName().isEmpty());
}

TEST_F(DirectoryTest, OpensTheLastNameAskedForAsSoonAsTheStorageReportsIt)
{
    std::shared_ptr<ZOV::DirectoryPresenter> sp_directory = Listed({"a.zov_frame"});
    sp_directory->OpenFileByName("later.zov_frame");
    sp_directory->OpenFileByName("last.zov_frame");
    EXPECT_EQ(sp_directory->GetPendingOpenName(), "last.zov_frame");
    EXPECT_TRUE(m_opener->Opens().empty());

    WriteDxFrame(m_folder, "later.zov_frame");
    WriteDxFrame(m_folder, "last.zov_frame");
    sp_directory->RefreshFilesList();
    Pump();
    ASSERT_EQ(m_opener->Opens().size(), 1u);
    EXPECT_EQ(m_opener->Opens()[0].path, QString::fromStdString(m_folder + "/last.zov_frame"));
    EXPECT_TRUE(sp_directory->GetPendingOpenName().isEmpty());
    EXPECT_EQ(sp_directory->GetFileList().origCount(), 3);
}

TEST_F(DirectoryTest, NewFileWithoutFileAndRefreshWithoutStorageOnlyLog)
{
    ZOV::DirectoryPresenter directory(nullptr, QString::fromStdString(m_temp.Path()), false);
    ScopedLogCapture log;
    directory.OnStorageManagerNewFile(nullptr);
    directory.RefreshFilesList();
    EXPECT_EQ(log.Messages(), std::vector<std::string>({"file: ", "m_sp_storage_manager: "}));
    EXPECT_TRUE(directory.IsListing());
    EXPECT_EQ(directory.GetFileList().GetPendingFilesCount(), 0u);
}
} // namespace
