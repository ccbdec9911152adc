// Captures on disk, listed through the directory list with real storage stacks: thumbnails, metadata, the
// open road of a local and of a remote capture, rename and delete.
#include "CaptureFiles.h"
#include "CaptureImages.h"
#include "DialogHost.h"
#include "FakeFile.h"
#include "LoopbackTransport.h"
#include "TempDir.h"
#include "TestSettings.h"

#include "Utils/QT/IconUtils/IconImageProvider.h"
#include "Utils/QT/Oriscope/DirectoryListPresenter.h"
#include "Utils/QT/Oriscope/DirectoryPresenter.h"
#include "Utils/QT/Oriscope/FileListPresenter.h"
#include "Utils/QT/Oriscope/FilePresenter.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QQmlComponent>
#include <QQmlEngine>

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>

namespace
{
using ZOV::DirectoryPresenter;
using ZOV::FilePresenter;

class FileRoadTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The unique_ptr holds the provider until Register has handed it to the engine, and
        // release then prevents a second delete. The raw pointer stays usable for as long as
        // m_engine lives.
        auto provider = std::make_unique<ZOV::IconImageProvider>();
        m_p_provider = provider.get();
        m_p_provider->Register(&m_engine, QStringLiteral("ICN"));
        provider.release(); // the engine owns it now
        m_list.Initialize(m_opener, m_p_provider, &m_handler, &m_settings);
        m_list.SetActive(true);
    }

    // The storage thread's pass and the host's event delivery, in turn, until done.
    bool PumpUntil(const std::function<bool()>& done)
    {
        // The bound turns a condition that never comes true into a false return instead of a hang.
        // The condition is tested before each pass, so one that already holds runs no storage
        // work.
        for (int i = 0; i < 20000; ++i)
        {
            if (done())
                return true;
            m_list.PumpStorage();
            m_list.ProcessStorageEvents();
        }
        // Looks once more, because the last pass may have been the one that met the condition.
        return done();
    }

    // Starts storage without a transport, adds the folder and waits until exactly the given number
    // of captures is listed and initialized. Returns null only when the directory could not be
    // added; a wait that runs out records a failure but still returns the directory.
    std::shared_ptr<DirectoryPresenter> AddListed(const std::string& folder, int files)
    {
        m_list.InitStorage(1, nullptr, false);
        auto sp_directory = m_list.AddDirectory(QString::fromStdString(folder), false);
        // EXPECT with an explicit return is used because gtest's ASSERT macros return void and do
        // not compile in a function that returns a value.
        EXPECT_NE(sp_directory, nullptr);
        if (sp_directory == nullptr)
            return nullptr;
        EXPECT_TRUE(PumpUntil(
            [&]
            {
                ZOV::FileListPresenter& files_list = sp_directory->GetFileList();
                // The count must match before any row is read, so GetFile is only asked for rows
                // that exist.
                if (files_list.count() != files)
                    return false;
                for (int row = 0; row < files; ++row)
                    if (!files_list.GetFile(row)->IsInitialized())
                        return false;
                return true;
            }));
        return sp_directory;
    }

    static QString ImageId(const QUrl& source)
    {
        // Removing scheme and authority leaves a slash, the path and the query; mid(1) drops the
        // slash. The query stays part of the id handed to the provider.
        return source.toString(QUrl::RemoveScheme | QUrl::RemoveAuthority).mid(1);
    }

    // A deep copy of the pixels the provider serves for the capture's thumbnail; null when it holds none.
    QImage Served(const FilePresenter& file)
    {
        QSize size;
        // copy() detaches the result from the provider's memory, so an image taken before the
        // thumbnail is let go can still be compared afterwards. The invalid QSize requests no
        // particular size.
        return m_p_provider->requestImage(ImageId(file.imageSource()), &size, QSize()).copy();
    }

    // Lets go of every capture's thumbnail, as a full budget would: a tiny budget, then a picture of
    // another owner stored last.
    void LetGoOfAllThumbnails()
    {
        // The budget is not raised again, so a thumbnail that is read again later has to be served
        // under this same tiny budget.
        m_p_provider->SetBudget(1);
        // One 32-bit element is the whole 1x1 picture, which is why the end pointer lies 4 bytes
        // after the begin.
        auto sp_pixels = std::make_shared<std::vector<uint32_t>>(1, 0u);
        ZOV::ImageData other;
        other.width = 1;
        other.height = 1;
        other.pixels.begin = reinterpret_cast<const unsigned char*>(sp_pixels->data());
        other.pixels.end = other.pixels.begin + 4;
        // The raw begin and end pointers stay valid after this function returns only through this
        // shared ownership of the vector.
        other.pixels.owner = sp_pixels;
        m_p_provider->SetImage(QStringLiteral("other"), other);
    }

    // Members are destroyed in reverse order, so the engine, and the provider it owns, go after
    // everything declared below.
    QQmlEngine m_engine;
    ZOV::IconImageProvider* m_p_provider = nullptr;
    ZovTest::TempDir m_dir;
    // Built from m_dir in its initializer, so it has to be declared after it.
    ZovTest::TestSettings m_settings{QString::fromStdString(m_dir.MakeDir("settings"))};
    ZovTest::RecordingErrorHandler m_handler;
    std::shared_ptr<ZovTest::RecordingFileOpener> m_opener = std::make_shared<ZovTest::RecordingFileOpener>();
    // Outlives the list: the storage stacks hold it without owning it.
    std::unique_ptr<ZovTest::LoopbackTransport> m_transport;
    // Declared last and so destroyed first, while the opener, settings, handler and transport it
    // was given still exist.
    ZOV::DirectoryListPresenter m_list;
};

TEST_F(FileRoadTest, ListedCaptureCarriesItsMetadataAndOpensLocally)
{
    const std::string folder = ZovTest::MakeCaptureFolder(m_dir / "caps", {"a.zov_frame"});
    auto sp_directory = AddListed(folder, 1);
    ASSERT_NE(sp_directory, nullptr);
    std::shared_ptr<FilePresenter> sp_file = sp_directory->GetFileList().GetFile(0);
    EXPECT_EQ(sp_file->fileName(), QStringLiteral("a.zov_frame"));
    EXPECT_EQ(sp_file->format(), FilePresenter::Frame);
    EXPECT_EQ(sp_file->formattedApiName(), QStringLiteral("DirectX 11"));
    EXPECT_EQ(sp_file->GetResolution(), QStringLiteral("1920x1080"));
    EXPECT_EQ(sp_file->GetDeviceText(), QStringLiteral("Sample PC"));
    EXPECT_FALSE(sp_file->imageSource().isEmpty());

    sp_file->openFile();
    ASSERT_EQ(m_opener->Opens().size(), 1u);
    EXPECT_EQ(m_opener->Opens()[0].path, sp_directory->path() + QStringLiteral("/a.zov_frame"));
    EXPECT_EQ(sp_file->progressPresenter()->progressName(), QStringLiteral("Opening"));
    // The recorded request stays open until the test reports its completion, which makes the state
    // in between observable.
    EXPECT_TRUE(m_list.isFileOpenInProgress());
    m_opener->LastRequest()->ReportCompleted();
    EXPECT_FALSE(m_list.isFileOpenInProgress());
}

// Both captures have the same file name, so thumbnails keyed by name alone would collide. The
// space and the '#' also have to survive the way through a URL and back to a provider id.
TEST_F(FileRoadTest, SameNamedCapturesOfTwoFoldersKeepTheirOwnThumbnails)
{
    const std::string first = ZovTest::MakeCaptureFolder(m_dir / "first", {"shot #1.zov_frame"});
    const std::string second = ZovTest::MakeCaptureFolder(m_dir / "second", {"shot #1.zov_frame"});
    auto sp_first = AddListed(first, 1);
    // Added directly instead of through AddListed, which would start the storage a second time.
    auto sp_second = m_list.AddDirectory(QString::fromStdString(second), false);
    ASSERT_NE(sp_first, nullptr);
    ASSERT_NE(sp_second, nullptr);
    ASSERT_TRUE(PumpUntil(
        [&] {
            return sp_second->GetFileList().count() == 1 &&
                   sp_second->GetFileList().GetFile(0)->IsInitialized();
        }));
    const QUrl first_source = sp_first->GetFileList().GetFile(0)->imageSource();
    const QUrl second_source = sp_second->GetFileList().GetFile(0)->imageSource();
    ASSERT_FALSE(first_source.isEmpty());
    ASSERT_FALSE(second_source.isEmpty());
    EXPECT_NE(first_source, second_source);
    for (const QUrl& source : {first_source, second_source})
    {
        QSize size;
        const QString id = source.toString(QUrl::RemoveScheme | QUrl::RemoveAuthority).mid(1);
        EXPECT_FALSE(m_p_provider->requestImage(id, &size, QSize()).isNull()) << id.toStdString();
    }
}

TEST_F(FileRoadTest, RenamedOnDiskAndDeletedOnlyWhenMarked)
{
    const std::string folder = ZovTest::MakeCaptureFolder(m_dir / "caps", {"a.zov_frame", "b.zov_frame"});
    auto sp_directory = AddListed(folder, 2);
    ASSERT_NE(sp_directory, nullptr);
    ZOV::FileListPresenter& files = sp_directory->GetFileList();
    // GetFile takes a row, and FindOrigIndex turns that presenter into the index GetOrigFile
    // expects. The shared pointer keeps the presenter alive past the deletion below.
    std::shared_ptr<FilePresenter> sp_a = files.GetOrigFile(files.FindOrigIndex(files.GetFile(0).get()));
    const QString old_name = sp_a->fileName();
    const QString new_name = QStringLiteral("renamed.zov_frame");

    // The name is given without its extension; the result expected on disk and in the presenter is
    // renamed.zov_frame.
    sp_a->RenameFile(QStringLiteral("renamed"));
    ASSERT_TRUE(PumpUntil([&] { return sp_a->fileName() == new_name; }));
    EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(folder) + "/" + new_name));
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(folder) + "/" + old_name));

    // Renaming onto the other capture's name reaches the host as error 7.
    const QString other =
        files.GetFile(0) == sp_a ? files.GetFile(1)->fileName() : files.GetFile(0)->fileName();
    // The other capture is looked up after the first rename by comparing presenters, so it is
    // found whichever row it now occupies.
    sp_a->RenameFile(other);
    ASSERT_TRUE(PumpUntil([&] { return !m_handler.Codes().empty(); }));
    EXPECT_EQ(m_handler.Codes(), std::vector<unsigned int>{7});

    // The first call comes before the mark and the second after it; the wait then expects one
    // capture to remain.
    sp_a->deleteFile();
    sp_a->SetMarkedForDelete(true);
    sp_a->deleteFile();
    ASSERT_TRUE(PumpUntil([&] { return files.count() == 1; }));
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(folder) + "/" + new_name));
    // The presenter outlives its file: the file pointer is null, the last name can still be read,
    // and openFile reaches no opener.
    EXPECT_EQ(sp_a->GetFile(), nullptr);
    EXPECT_EQ(sp_a->fileName(), new_name);
    sp_a->openFile();
    EXPECT_TRUE(m_opener->Opens().empty());
}

TEST_F(FileRoadTest, AThumbnailLetGoIsReadAgainWhenWantedAndIsBitForBitTheFirst)
{
    const std::string folder = ZovTest::MakeCaptureFolder(m_dir / "caps", {"a.zov_frame"});
    auto sp_directory = AddListed(folder, 1);
    ASSERT_NE(sp_directory, nullptr);
    std::shared_ptr<FilePresenter> sp_file = sp_directory->GetFileList().GetFile(0);
    const QImage first = Served(*sp_file);
    ASSERT_FALSE(first.isNull());
    const QUrl first_source = sp_file->imageSource();
    // The stats keep the thumbnail's size once the provider holds the pixels.
    EXPECT_EQ(sp_file->GetStats().thumbnail, nullptr);
    EXPECT_EQ(sp_file->GetStats().thumbnailWidth, 400);

    LetGoOfAllThumbnails();
    // Served is also the demand: asking for the missing picture, here and in each poll below, is
    // the only way this test requests it again.
    ASSERT_TRUE(Served(*sp_file).isNull());
    ASSERT_TRUE(PumpUntil(
        [&]
        {
            QCoreApplication::processEvents(); // the provider's announcement is queued
            return !Served(*sp_file).isNull();
        }));
    EXPECT_EQ(Served(*sp_file), first);
    // The query differs once the picture has been stored again. A QML Image reloads when its
    // source URL changes, so equal pixels under an unchanged URL would not reach it.
    EXPECT_EQ(sp_file->imageSource().query(), QStringLiteral("2"));
    EXPECT_NE(sp_file->imageSource(), first_source);
    EXPECT_TRUE(m_handler.Codes().empty());
}

TEST_F(FileRoadTest, AnImageBoundToACaptureReplacedUnderItsNameShowsTheNewPicture)
{
    // Thumbnails small enough for QML to show without Qt's thread pool.
    const std::string folder = ZovTest::MakeCaptureFolder(m_dir / "caps", {});
    // The argument sets the picture's height in proportion: 8 gives a 400x50 thumbnail here, and 4
    // gives 400x25 further down.
    ZovTest::WriteDxFrame(folder, "a.zov_frame", ZovTest::FlatThumbnailDx11Frame(8));
    auto sp_directory = AddListed(folder, 1);
    ASSERT_NE(sp_directory, nullptr);
    std::shared_ptr<FilePresenter> sp_file = sp_directory->GetFileList().GetFile(0);
    QQmlComponent component(&m_engine);
    component.setData("import QtQuick 2.0\nImage { property QtObject file; source: file.imageSource }",
                      QUrl());
    // The file is passed as an initial property so that it is set before the source binding is
    // first evaluated. The image is declared after sp_file and the component, so it is destroyed
    // before both.
    std::unique_ptr<QObject> image(
        component.createWithInitialProperties({{"file", QVariant::fromValue<QObject*>(sp_file.get())}}));
    ASSERT_NE(image, nullptr) << component.errorString().toStdString();
    // Status 1 is Image.Ready.
    ASSERT_TRUE(PumpUntil([&] { return image->property("status").toInt() == 1; }));
    EXPECT_EQ(image->property("sourceSize").toSize(), QSize(400, 50));

    // Another program writes a temporary and renames it over the capture: its thumbnail is flatter now.
    ZovTest::WriteDxFrame(folder, "a.tmp", ZovTest::FlatThumbnailDx11Frame(4));
    // The C standard leaves renaming onto an existing file to the implementation; this step relies
    // on the replacement that POSIX specifies.
    ASSERT_EQ(std::rename((folder + "/a.tmp").c_str(), (folder + "/a.zov_frame").c_str()), 0);
    sp_directory->RefreshFilesList();
    ASSERT_TRUE(PumpUntil(
        [&]
        {
            QCoreApplication::processEvents(); // the image loads through the event loop
            return image->property("sourceSize").toSize() == QSize(400, 25);
        }));
    EXPECT_EQ(image->property("status").toInt(), 1);
    // The refresh keeps the same presenter for the name, which is why the binding made before the
    // replacement sees the new source.
    EXPECT_EQ(sp_directory->GetFileList().GetFile(0), sp_file);
}

// Adds a remote folder served through a loopback transport and a separate local folder that
// receives the copies.
class RemoteRoadTest : public FileRoadTest
{
protected:
    void SetUp() override
    {
        // The base set-up must come first, because it initializes the list that the calls below
        // configure.
        FileRoadTest::SetUp();
        m_remote = m_dir.MakeDir("remote");
        m_local = m_dir.MakeDir("local");
        ZovTest::WriteDxFrame(m_remote, "far.zov_frame");
        m_transport = std::make_unique<ZovTest::LoopbackTransport>(m_remote, "Target");
        m_list.SetCurrentDirectoryPath(QString::fromStdString(m_local));
        m_list.InitStorage(1, m_transport.get(), false);
        m_sp_remote = m_list.FindDirectory(ZOV::DirectoryListPresenter::RemoteDirectoryName);
    }

    std::string m_remote;
    std::string m_local;
    std::shared_ptr<DirectoryPresenter> m_sp_remote;
};

TEST_F(RemoteRoadTest, RemoteCaptureIsCopiedThenOpenedFromTheLocalFolder)
{
    ASSERT_NE(m_sp_remote, nullptr);
    ASSERT_TRUE(m_sp_remote->IsRemote());
    ZOV::FileListPresenter& files = m_sp_remote->GetFileList();
    ASSERT_TRUE(PumpUntil([&] { return files.count() == 1 && files.GetFile(0)->IsInitialized(); }));
    std::shared_ptr<FilePresenter> sp_file = files.GetFile(0);
    // The key contains the transport's name, Target, between the directory path and the file name.
    EXPECT_EQ(sp_file->GetPinnedKey(), m_sp_remote->path() + QStringLiteral("/Target/far.zov_frame"));

    sp_file->openFile();
    EXPECT_EQ(sp_file->progressPresenter()->progressName(), QStringLiteral("Copying"));
    EXPECT_TRUE(sp_file->progressPresenter()->isProgressActive());
    // A second open while the copy runs is refused.
    sp_file->openFile();
    // The copy advances only through storage passes, and the opener is reached once it has
    // finished. Exactly one recorded open shows that the refused second call was not queued for
    // later.
    ASSERT_TRUE(PumpUntil([&] { return !m_opener->Opens().empty(); }));
    ASSERT_EQ(m_opener->Opens().size(), 1u);
    const QString local_path = QString::fromStdString(m_local) + QStringLiteral("/far.zov_frame");
    EXPECT_EQ(m_opener->Opens()[0].path, local_path);
    EXPECT_TRUE(QFileInfo::exists(local_path));
    EXPECT_EQ(ZovTest::ReadFile(local_path.toStdString()), ZovTest::ReadFile(m_remote + "/far.zov_frame"));
    EXPECT_EQ(sp_file->progressPresenter()->progressName(), QStringLiteral("Opening"));

    m_opener->LastRequest()->ReportCompleted();
    EXPECT_FALSE(sp_file->IsRequestRunning());
    // The local copy from the first round still exists, yet opening again starts with another
    // copy.
    sp_file->openFile();
    EXPECT_EQ(sp_file->progressPresenter()->progressName(), QStringLiteral("Copying"));
}

TEST_F(RemoteRoadTest, ARemoteThumbnailLetGoIsServedAgainFromItsCompactCopyWithoutTheWire)
{
    ASSERT_NE(m_sp_remote, nullptr);
    ZOV::FileListPresenter& files = m_sp_remote->GetFileList();
    ASSERT_TRUE(PumpUntil([&] { return files.count() == 1 && files.GetFile(0)->IsInitialized(); }));
    std::shared_ptr<FilePresenter> sp_file = files.GetFile(0);
    const QImage first = Served(*sp_file);
    ASSERT_FALSE(first.isNull());

    LetGoOfAllThumbnails();
    ASSERT_TRUE(Served(*sp_file).isNull());
    // Only the GUI thread's events run: no storage pass, no request to the target.
    for (int i = 0; i < 10 && Served(*sp_file).isNull(); ++i)
        QCoreApplication::processEvents();
    // The loop above gives up after ten rounds of events, so a thumbnail that needed a storage
    // pass would fail here.
    EXPECT_EQ(Served(*sp_file), first);
    EXPECT_EQ(sp_file->imageSource().query(), QStringLiteral("2"));
}

// The copy's ends, driven by hand on a capture of the remote folder.
TEST_F(RemoteRoadTest, CopyEndsDecideWhetherTheCaptureIsOpened)
{
    ASSERT_NE(m_sp_remote, nullptr);
    enum End
    {
        Completed,
        Cancelled,
        Failed
    };
    for (End end : {Completed, Cancelled, Failed})
    {
        // A new file and presenter for each end keep the rounds independent. The file is declared
        // first because the presenter holds a plain pointer to it.
        ZovTest::FakeFile file("near.zov_frame");
        auto sp_file = std::make_shared<FilePresenter>(&file, m_sp_remote->GetStoragePath(true),
                                                       &m_sp_remote->GetFileList());
        // The opener's record grows across rounds, so each round compares with its own starting
        // count: 0 for Completed, then 1 for Cancelled and Failed.
        const size_t opens = m_opener->Opens().size();
        sp_file->openFile();
        ASSERT_EQ(file.fetches.size(), 1u);
        EXPECT_EQ(sp_file->progressPresenter()->progressName(), QStringLiteral("Copying"));
        sp_file->openFile();
        EXPECT_EQ(file.fetches.size(), 1u);

        ZovTest::FakeRequest& copy = *file.fetches[0];
        if (end == Completed)
            copy.ReportCompleted();
        else if (end == Cancelled)
            sp_file->progressPresenter()->CancelProgress();
        else
            copy.ReportError(6);
        // Whichever way the copy ends, the presenter must have detached from its request.
        EXPECT_FALSE(copy.HasListeners()) << end;
        if (end == Completed)
        {
            ASSERT_EQ(m_opener->Opens().size(), opens + 1);
            EXPECT_EQ(m_opener->Opens().back().path, QString::fromStdString(m_local) + "/near.zov_frame");
            EXPECT_EQ(sp_file->progressPresenter()->progressName(), QStringLiteral("Opening"));
            // After a completed copy the open itself is still running, so it has to be finished
            // before the check below that no request runs.
            m_opener->LastRequest()->ReportCompleted();
        }
        else
        {
            EXPECT_EQ(m_opener->Opens().size(), opens) << end;
            EXPECT_FALSE(sp_file->progressPresenter()->isProgressActive()) << end;
        }
        EXPECT_FALSE(sp_file->IsRequestRunning()) << end;
    }
    // The codes cover all three rounds: only the failed copy reports one, and cancelling is not
    // treated as an error.
    EXPECT_EQ(m_handler.Codes(), std::vector<unsigned int>{6});
}
} // namespace
