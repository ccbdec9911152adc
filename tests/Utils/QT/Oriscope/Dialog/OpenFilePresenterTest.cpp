// The open-file presenter through the host's interface: listing the configured folder with metadata and
// thumbnails, opening captures on the host's request, switching to a remote target and back, the shared
// thumbnail provider, and shutting down while storage work runs.

#include "DialogFixture.h"
#include "LoopbackTransport.h"

#include "Utils/QT/IconUtils/IconImageProvider.h"
#include "Utils/QT/Oriscope/DirectoryPresenter.h"
#include "Utils/QT/Oriscope/FileListPresenter.h"
#include "Utils/QT/Oriscope/FilePresenter.h"
#include "Utils/QT/Oriscope/StorageManager.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QUrl>

using namespace ZovTest;

namespace
{
// The id the engine hands to the provider for an "image://" URL.
QString ImageId(const QUrl& url)
{
    return url.toString(QUrl::RemoveScheme | QUrl::RemoveAuthority).mid(1);
}

// Adds a common starting state, three listed captures with their metadata, and a way to detect
// that the storage loop has gone to sleep.
class OpenFilePresenterTest : public DialogFixture
{
protected:
    // The configured folder "caps" with three frames, listed with every capture's metadata.
    void StartListed(QQmlEngine* engine)
    {
        m_caps = Folder("caps", {"a.zov_frame", "b.zov_frame", "c.zov_frame"});
        Configure(m_caps);
        Initialize(engine);
        // Both conditions are needed: captures can be listed before their metadata arrives, and
        // AllStatsLoaded() alone is true for an empty list.
        ASSERT_TRUE(WaitFor([&] { return List().filesCount() == 3 && AllStatsLoaded(); }));
    }

    // True once the storage loop ran no pass over ten of its periods: it sleeps until woken.
    bool WaitUntilStorageIdle()
    {
        // Every failed try returns to WaitFor, which delivers events and storage events before the
        // next one, so work that waits for this thread can finish between two measurements.
        return WaitFor(
            [&]
            {
                const uint64_t passes = m_presenter->GetStoragePassCount();
                // No events are delivered during this sleep, so an unchanged counter means that
                // the loop itself had nothing to do.
                QThread::msleep(10 * ZOV::OpenFilePresenter::StoragePassPeriod.count());
                return m_presenter->GetStoragePassCount() == passes;
            });
    }

    // The path as created; compare it with listed folders through Canonical().
    std::string m_caps;
};

TEST_F(OpenFilePresenterTest, ListsTheConfiguredFolderWithMetadataAndThumbnails)
{
    StartListed(&m_engine);
    EXPECT_EQ(Folders(), QStringList{Canonical(m_caps)});
    EXPECT_EQ(List().GetCurrentDirectoryPath(), Canonical(m_caps));
    ASSERT_TRUE(List().GetCurrentDirectory());
    EXPECT_TRUE(List().GetCurrentDirectory()->isCurrent());
    EXPECT_TRUE(m_presenter->GetFileList()->IsInitialized());
    EXPECT_TRUE(m_presenter->GetFileList()->IsActive());
    // The interface handed to the host is the directory list itself, not a copy or a wrapper.
    EXPECT_EQ(m_presenter->GetFileList(), static_cast<ZOV::IFileList*>(&List()));

    auto* p_provider = dynamic_cast<ZOV::IconImageProvider*>(m_engine.imageProvider(QStringLiteral("ICN")));
    ASSERT_NE(p_provider, nullptr);
    ZOV::FilePresenter* p_file = List().selectedFile(); // the first capture is selected once listed
    ASSERT_NE(p_file, nullptr);
    EXPECT_EQ(p_file->GetResolution(), QStringLiteral("1920x1080"));
    EXPECT_EQ(p_file->GetDeviceText(), QStringLiteral("Sample PC"));
    const QUrl source = p_file->imageSource();
    EXPECT_EQ(source.scheme(), QStringLiteral("image"));
    EXPECT_EQ(source.host(), QStringLiteral("icn")); // URLs lower-case the provider id
    QSize size;
    // Asks the provider directly with the id cut from the URL, which shows that the URL and the
    // stored image belong together without loading any QML.
    EXPECT_FALSE(p_provider->requestImage(ImageId(source), &size, QSize()).isNull());
    // The size of the thumbnail, not the 1920x1080 of the captured frame.
    EXPECT_EQ(size, QSize(400, 200));
}

TEST_F(OpenFilePresenterTest, CanOpenFileAsksTheHostsOpener)
{
    // Made by hand to see it before Initialize; StartListed then finds it and initialises this
    // same object.
    m_presenter = std::make_unique<ZOV::OpenFilePresenter>();
    EXPECT_FALSE(m_presenter->canOpenFile()); // no opener yet
    StartListed(&m_engine);
    EXPECT_TRUE(m_presenter->canOpenFile());
    // The answer follows the opener's present state without another Initialize.
    m_opener->SetCanOpenFiles(false);
    EXPECT_FALSE(m_presenter->canOpenFile());
}

TEST_F(OpenFilePresenterTest, InitializeWithoutAnEngineStillListsTheFolder)
{
    StartListed(nullptr);
    EXPECT_TRUE(m_presenter->GetFileList()->IsInitialized());
    // The fixture's engine exists but was not passed on, so nothing may have registered a provider
    // with it.
    EXPECT_EQ(m_engine.imageProvider(QStringLiteral("ICN")), nullptr);
    ASSERT_NE(List().selectedFile(), nullptr);
    // Without a provider no URL could be resolved, so the capture offers none.
    EXPECT_TRUE(List().selectedFile()->imageSource().isEmpty());
}

TEST_F(OpenFilePresenterTest, TwoPresentersOfOneEngineShareItsThumbnailProvider)
{
    const std::string caps = Folder("caps", {"a.zov_frame"});
    Configure(caps);
    // A second presenter beside the fixture's own; it registers the provider because it is
    // initialised first.
    ZOV::OpenFilePresenter first;
    first.Initialize(kAllKinds, m_opener, &m_engine, m_settings.get(), &m_errors);
    QQmlImageProviderBase* p_provider = m_engine.imageProvider(QStringLiteral("ICN"));
    ASSERT_NE(p_provider, nullptr);

    StartListed(&m_engine); // the fixture's presenter is the second one
    // The same pointer as before: registering a new provider under this id would replace the old
    // one in the engine, and URLs given out by the first presenter would lose their images.
    EXPECT_EQ(m_engine.imageProvider(QStringLiteral("ICN")), p_provider);
    ZOV::FilePresenter* p_file = List().selectedFile();
    ASSERT_NE(p_file, nullptr);
    const QString id = ImageId(p_file->imageSource());
    QSize size;
    auto* p_icons = dynamic_cast<ZOV::IconImageProvider*>(m_engine.imageProvider(QStringLiteral("ICN")));
    ASSERT_NE(p_icons, nullptr);
    // The second presenter's thumbnail is found in the provider that the first one registered.
    EXPECT_FALSE(p_icons->requestImage(id, &size, QSize()).isNull());
}

TEST_F(OpenFilePresenterTest, RequestFileOpenOfAListedAndOfANotYetListedCapture)
{
    StartListed(&m_engine);
    m_presenter->RequestFileOpen(QString::fromStdString(m_caps + "/b.zov_frame"));
    // A listed capture opens within the call, so no wait is needed here.
    ASSERT_EQ(m_opener->Opens().size(), 1u);
    EXPECT_EQ(m_opener->Opens()[0].path, Canonical(m_caps) + QStringLiteral("/b.zov_frame"));
    EXPECT_EQ(Folders().size(), 1); // the folder was listed already

    const std::string other = Folder("other", {"x.zov_frame", "y.zov_frame"});
    m_presenter->RequestFileOpen(QString::fromStdString(other + "/y.zov_frame"));
    // The unknown folder is added within the call, but its capture can open only after the listing
    // has arrived, hence the wait that follows.
    EXPECT_TRUE(Folders().contains(Canonical(other)));
    ASSERT_TRUE(WaitFor([&] { return m_opener->Opens().size() == 2; }));
    EXPECT_EQ(m_opener->Opens()[1].path, Canonical(other) + QStringLiteral("/y.zov_frame"));
    // The folder the host asked for is no current folder and is remembered like one the user added.
    EXPECT_EQ(List().GetCurrentDirectoryPath(), Canonical(m_caps));
    EXPECT_TRUE(m_settings->openFileLocations().contains(Canonical(other)));
}

TEST_F(OpenFilePresenterTest, RequestFileOpenOfAMissingFileChangesNothing)
{
    StartListed(&m_engine);
    // Starts after the listing, so the first entry comes from the request and not from the setup.
    ScopedLogCapture capture;
    m_presenter->RequestFileOpen(QString::fromStdString(m_temp / "nowhere/gone.zov_frame"));
    EXPECT_TRUE(m_opener->Opens().empty());
    // The parent folder of the missing file must not be added either.
    EXPECT_EQ(Folders(), QStringList{Canonical(m_caps)});
    ASSERT_FALSE(capture.Entries().empty());
    EXPECT_EQ(capture.Entries()[0].message, "file_info.exists(): ");
    EXPECT_EQ(capture.Entries()[0].function, "ZOV::OpenFilePresenter::RequestFileOpen");
    EXPECT_EQ(capture.Entries()[0].kind, "ERROR");
}

TEST_F(OpenFilePresenterTest, TransportShowsTheRemoteFolderAndAnEmptyOneTheLocalFolders)
{
    StartListed(&m_engine);
    const std::string remote = Folder("remote", {"r1.zov_frame", "r2.zov_frame"});
    auto sp_transport = std::make_shared<LoopbackTransport>(remote);
    // Connected after the setup, so the counts below cover the SetTransport calls alone: one
    // signal for each of the three.
    QSignalSpy can_open_spy(m_presenter.get(), &ZOV::OpenFilePresenter::canOpenFileChanged);

    m_presenter->SetTransport(sp_transport);
    EXPECT_EQ(can_open_spy.count(), 1);
    // The local folders are replaced within the call; only the remote captures have to be waited
    // for.
    EXPECT_EQ(Folders(), QStringList{ZOV::DirectoryListPresenter::RemoteDirectoryName});
    ASSERT_TRUE(WaitFor([&] { return List().filesCount() == 2 && AllStatsLoaded(); }));
    EXPECT_EQ(List().GetTransport(), sp_transport.get());
    const std::shared_ptr<ZOV::DirectoryPresenter> sp_remote = List().GetCurrentDirectory();
    ASSERT_TRUE(sp_remote);
    EXPECT_TRUE(sp_remote->IsRemote());

    // The same transport again rebuilds nothing but announces the opener state once more.
    m_presenter->SetTransport(sp_transport);
    EXPECT_EQ(can_open_spy.count(), 2);
    // The identical directory object shows that the list was not rebuilt.
    EXPECT_EQ(List().GetCurrentDirectory(), sp_remote);

    // With a transport the update loop leaves the folders alone.
    Spin(800);
    EXPECT_EQ(Folders(), QStringList{ZOV::DirectoryListPresenter::RemoteDirectoryName});

    m_presenter->SetTransport(nullptr);
    EXPECT_EQ(can_open_spy.count(), 3);
    // A count of 1 leaves this test's own pointer as the only owner, even though sp_remote still
    // holds the remote directory.
    EXPECT_EQ(sp_transport.use_count(), 1); // the presenter let go once the list was rebuilt
    EXPECT_EQ(Folders(), QStringList{Canonical(m_caps)});
    EXPECT_TRUE(WaitFor([&] { return List().filesCount() == 3; }));
}

TEST_F(OpenFilePresenterTest, ASecondInitializeDropsTheTransport)
{
    StartListed(&m_engine);
    auto sp_transport = std::make_shared<LoopbackTransport>(Folder("remote", {"r1.zov_frame"}));
    m_presenter->SetTransport(sp_transport);
    // Makes sure the transport was in use, as otherwise the checks after the second Initialize
    // would prove nothing.
    ASSERT_EQ(List().GetTransport(), sp_transport.get());

    Initialize(&m_engine);
    EXPECT_EQ(List().GetTransport(), nullptr);
    // Initialising again must release the shared transport as well as stop using it.
    EXPECT_EQ(sp_transport.use_count(), 1);
    EXPECT_EQ(Folders(), QStringList{Canonical(m_caps)});
}

TEST_F(OpenFilePresenterTest, SetActiveAndUpdateCanOpenFileReachTheDirectoryList)
{
    StartListed(&m_engine);
    const int checks = m_opener->CheckCalls();
    m_presenter->UpdateCanOpenFile();
    // Three more questions to the opener, matching the three listed captures.
    EXPECT_EQ(m_opener->CheckCalls(), checks + 3);
    m_presenter->SetActive(false);
    EXPECT_FALSE(List().IsActive());
    m_presenter->SetActive(true);
    EXPECT_TRUE(List().IsActive());
}

TEST_F(OpenFilePresenterTest, TheIdleStorageLoopSleepsAndAQueuedRequestWakesIt)
{
    StartListed(&m_engine);
    // Passes left over from the first listing would raise the counter too, so the loop has to be
    // asleep before the count is taken.
    ASSERT_TRUE(WaitUntilStorageIdle());
    const uint64_t idle_passes = m_presenter->GetStoragePassCount();
    const std::string other = Folder("other", {"x.zov_frame"});
    List().AddDirectory(QString::fromStdString(other), false); // queues its listing
    // Three captures from the configured folder and one from the new folder.
    ASSERT_TRUE(WaitFor([&] { return List().filesCount() == 4 && AllStatsLoaded(); }));
    EXPECT_GT(m_presenter->GetStoragePassCount(), idle_passes);
    // Serving the request must not leave the loop running; it has to fall asleep again.
    EXPECT_TRUE(WaitUntilStorageIdle());
}

TEST_F(OpenFilePresenterTest, RequestsQueuedWhileInactiveAreServedOnceActiveAgain)
{
    StartListed(&m_engine);
    // Switched off before the folder is added, so the listing request is queued while the
    // presenter is inactive.
    m_presenter->SetActive(false);
    const std::string other = Folder("other", {"x.zov_frame"});
    List().AddDirectory(QString::fromStdString(other), false);
    // The listing woke the loop, which found no stack to pump and went back to sleep.
    ASSERT_TRUE(WaitUntilStorageIdle());
    // The folder is still listing, so becoming active queues nothing more: the activation itself wakes it.
    m_presenter->SetActive(true);
    EXPECT_TRUE(WaitFor([&] { return List().filesCount() == 4 && AllStatsLoaded(); }));
}

TEST_F(OpenFilePresenterTest, ConstructionNamesTheStorageThreadAndRegistersTheTransportType)
{
    ZOV::OpenFilePresenter presenter;
    EXPECT_EQ(presenter.GetName(), "HandleStorageThread");
    // Looking up a type by name gives an unknown type unless it was registered under exactly this
    // text, so equality with the compile-time id proves the registration.
    EXPECT_EQ(QMetaType::type("ZOV::IOpenFilePresenter::TransportPtr"),
              qMetaTypeId<ZOV::IOpenFilePresenter::TransportPtr>());
    EXPECT_FALSE(presenter.showCurrentDirOnly());
    EXPECT_EQ(presenter.interface(), &presenter);
    EXPECT_FALSE(presenter.GetFileList()->IsInitialized());
}

// A stand-in program that writes its arguments, one a line, into record.
void WriteRecordingProgram(const QString& path, const QString& record)
{
    QFile program(path);
    ASSERT_TRUE(program.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // The record is written under a ".part" name and then renamed, so a test that sees the file
    // also sees its full content. Every %1 is replaced by the record path, which stands in single
    // quotes and so must contain none. With no arguments printf still writes one empty line.
    program.write(QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$@\" > '%1.part'\nmv '%1.part' '%1'\n")
                      .arg(record)
                      .toUtf8());
    // Closed before use, since the text has to be on disk and Linux refuses to execute a file that
    // is still open for writing.
    program.close();
    ASSERT_TRUE(program.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
}

TEST_F(OpenFilePresenterTest, ShellActionsStartTheFileManagerOnTheFolderAndTheLauncher)
{
    StartListed(&m_engine);
    const QString bin = QString::fromStdString(m_temp / "bin");
    QDir().mkpath(bin);
    const QString folder_record = QString::fromStdString(m_temp / "xdg-open.txt");
    WriteRecordingProgram(bin + QStringLiteral("/xdg-open"), folder_record);
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", bin.toUtf8() + ":" + path);
    m_presenter->openFileFolder();
    // Restored before any assertion can leave the test, so a failure does not pass the changed
    // PATH on to later tests.
    qputenv("PATH", path);
    ASSERT_TRUE(WaitFor([&] { return QFile::exists(folder_record); }, 5000));
    // Exactly one line, so the file manager got the folder as its single argument.
    EXPECT_EQ(QString::fromUtf8(ZovTest::ReadFile(folder_record.toStdString()).c_str()),
              Canonical(m_caps) + "\n");

    // The launcher is looked for beside the host's executable.
    const QString launcher = QCoreApplication::applicationDirPath() + QStringLiteral("/ZovVigilo");
    const QString launcher_record = QString::fromStdString(m_temp / "launcher.txt");
    WriteRecordingProgram(launcher, launcher_record);
    m_presenter->runZovVigilo();
    const bool started = WaitFor([&] { return QFile::exists(launcher_record); }, 5000);
    QFile::remove(launcher);
    ASSERT_TRUE(started);
    EXPECT_EQ(ZovTest::ReadFile(launcher_record.toStdString()), "\n"); // no arguments
}

TEST_F(OpenFilePresenterTest, ShowingAFolderWithoutASelectedCaptureStartsNothing)
{
    Configure(Folder("empty", {}));
    Initialize(&m_engine);
    // An empty folder offers nothing to select, which is the state this test needs.
    ASSERT_EQ(List().selectedFile(), nullptr);
    const QString bin = QString::fromStdString(m_temp / "bin");
    QDir().mkpath(bin);
    const QString record = QString::fromStdString(m_temp / "xdg-open.txt");
    WriteRecordingProgram(bin + QStringLiteral("/xdg-open"), record);
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", bin.toUtf8() + ":" + path);
    m_presenter->openFileFolder();
    qputenv("PATH", path);
    // That nothing starts can only be shown by giving a wrongly started program time to write its
    // record.
    Spin(300);
    EXPECT_FALSE(QFile::exists(record));
}

// There is nothing to compare here: the test fails by hanging or crashing when a destructor does
// not end its threads.
TEST_F(OpenFilePresenterTest, DestroyingRightAfterConstructionEndsBothLoops)
{
    for (int i = 0; i < 5; ++i)
    {
        ZOV::OpenFilePresenter presenter;
        // Rounds 1 and 3 wait, rounds 0, 2 and 4 destroy at once, so both stages of the start are
        // met.
        if (i % 2 == 1)
            QThread::msleep(20); // let the storage loop start the update loop first
    }
}

TEST_F(OpenFilePresenterTest, ShutsDownCleanlyWhileStorageWorkRuns)
{
    std::vector<std::string> names;
    for (int i = 0; i < 200; ++i)
        names.push_back("frame" + std::to_string(i) + ".zov_frame");
    const std::string caps = Folder("many", names);
    const std::string remote = Folder("remote", {"r1.zov_frame", "r2.zov_frame"});
    Configure(caps);
    // The even rounds are interrupted while 200 local captures are being listed, the odd ones
    // after switching to a remote folder.
    for (int round = 0; round < 4; ++round)
    {
        Initialize(&m_engine);
        if (round % 2 == 1)
            m_presenter->SetTransport(std::make_shared<LoopbackTransport>(remote));
        // Gives 15, 30, 45 and 60 ms, so that each round is stopped at a different stage of the
        // work.
        Spin(15 * (round + 1));
        // Clears the pointer too, so the next Initialize makes a new presenter.
        m_presenter.reset();
        // Delivers the deletions posted during the shutdown now, so that they do not pile up
        // across rounds.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// The end events of an import, as its requester sees them.
class ImportEnds : public gear_box::SelfTarget<ImportEnds, CaptureFilesStorage::IProgressListener>,
                   public CaptureFilesStorage::IProgressListener
{
public:
    void OnCaptureFileProgressCanceled() override { ++cancelled; }
    void OnCaptureFileProgressError(uint32_t) override { ++errors; }
    void OnCaptureFileProgressCompleted() override { ++completed; }

    // Counters instead of flags, so that an end reported twice becomes visible.
    int cancelled = 0;
    int errors = 0;
    int completed = 0;
};

// The storage loop copies many chunks a pass now; a cancel that arrives in the middle still ends the import
// with exactly one cancellation and removes what was copied.
TEST_F(OpenFilePresenterTest, ACancelDuringAFastImportRemovesThePartialCaptureAndReportsOnce)
{
    StartListed(&m_engine);
    DxFrame large = SampleDx11Frame();
    // 96 << 20 is 100663296 bytes, or 96 MiB, enough to keep the copy running until the cancel
    // arrives.
    large.chunks.push_back(DxChunk{0x0100, 0, Bytes(96 << 20, 0x5A)});
    // Written to a folder of its own, so that the import is what changes the content of the
    // capture folder.
    const std::string capture = WriteDxFrame(Folder("source", {}), "large.zov_frame", large);
    // The copy is written under a temporary name beside the capture until it is complete.
    const QDir caps(QString::fromStdString(m_caps));
    // Hidden and system entries are included so that a temporary file shows up whatever its name
    // looks like.
    const QStringList before =
        caps.entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System);
    // True as long as the folder differs from the snapshot, be it through a partial copy or a
    // finished one.
    const auto copying = [&caps, &before]
    {
        return caps.entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System) != before;
    };
    const std::shared_ptr<ZOV::DirectoryPresenter> sp_caps = List().GetCurrentDirectory();
    ASSERT_TRUE(sp_caps);

    ImportEnds ends;
    CaptureFilesStorage::IProgress* p_import =
        sp_caps->GetStorageManager()->GetManager()->ImportCapture(capture.c_str());
    ASSERT_NE(p_import, nullptr);
    p_import->Connect(&ends);
    // Also stops on completion, so an import that was too fast is reported by the next check
    // instead of passing for a running copy.
    ASSERT_TRUE(WaitFor([&] { return copying() || ends.completed > 0; }));
    ASSERT_EQ(ends.completed, 0) << "the import ended before it could be cancelled";
    p_import->Cancel();

    // Accepts any kind of end, so a wrong one fails in the counts below and not by a timeout.
    ASSERT_TRUE(WaitFor([&] { return ends.cancelled + ends.errors + ends.completed > 0; }));
    // Keeps delivering for a while, since a second end event might arrive late and the counts
    // would miss it.
    Spin(100);
    EXPECT_EQ(ends.cancelled, 1);
    EXPECT_EQ(ends.errors, 0);
    EXPECT_EQ(ends.completed, 0);
    // The folder matches the snapshot again: neither the temporary file nor a finished capture is
    // left.
    EXPECT_FALSE(copying());
}
} // namespace
