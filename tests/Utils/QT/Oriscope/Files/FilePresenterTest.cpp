/*
 * Tests the presenter of one capture file against a fake storage file, a recording opener and a
 * real file list. Storage events flow in through the fake file and must show up as properties,
 * signals and metadata rows. User actions flow out as rename, delete and open requests, or as pins
 * in the settings. An open runs until its request completes, fails, is cancelled or is destroyed,
 * and meanwhile a progress presenter shows it. The last tests drive that progress presenter alone.
 */
#include "DialogHost.h"
#include "FakeFile.h"
#include "LogRecorder.h"
#include "TempDir.h"
#include "TestSettings.h"

#include "Utils/QT/IconUtils/IconImageProvider.h"
#include "Utils/QT/Oriscope/FileListPresenter.h"
#include "Utils/QT/Oriscope/FilePresenter.h"

#include <QAbstractItemModelTester>
#include <QCoreApplication>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
using ZOV::FileMetadataRecord;
using ZOV::FilePresenter;
using ZovTest::FakeFile;

// Fills the textual fields and the resolution. Pixels are left out, so a capture has no thumbnail
// unless AddThumbnail is called on the result.
CaptureFilesStorage::FileStats Stats(std::string api, std::string device, std::string gpu, int width,
                                     int height)
{
    CaptureFilesStorage::FileStats stats;
    stats.api = std::move(api);
    stats.device = std::move(device);
    stats.gpu = std::move(gpu);
    stats.width = width;
    stats.height = height;
    return stats;
}

// A thumbnail of width x height ARGB pixels.
void AddThumbnail(CaptureFilesStorage::FileStats& stats, int width, int height)
{
    // Four bytes per pixel, so 4 x 2 gives 32 bytes.
    stats.thumbnail =
        std::make_shared<std::vector<unsigned char>>(static_cast<size_t>(width * height * 4), 0x7f);
    stats.thumbnailWidth = width;
    stats.thumbnailHeight = height;
    // The begin and end pointers look into the shared vector. A copy of the stats shares that
    // vector, which keeps its pointers valid too.
    stats.thumbnailBegin = stats.thumbnail->data();
    stats.thumbnailEnd = stats.thumbnail->data() + stats.thumbnail->size();
}

// Keeps the API text of each arrival, which is enough to tell the deliveries apart.
struct StatsReceiver : ZOV::Receiver<ZOV::IFileInfoCallback>
{
    void OnStatsLoaded(const CaptureFilesStorage::FileStats& stats) override { apis.push_back(stats.api); }
    std::vector<std::string> apis;
};

// Flattens a metadata model into label and value pairs for comparison. An item of another type is
// skipped, so it shows up as a missing row.
std::vector<std::pair<QString, QString>> Rows(ZOV::BaseListModel& model)
{
    std::vector<std::pair<QString, QString>> rows;
    for (int i = 0; i < model.count(); ++i)
    {
        auto* record = qobject_cast<FileMetadataRecord*>(model.getItem(i));
        if (record != nullptr)
            rows.emplace_back(record->name(), record->value());
    }
    return rows;
}

// The engine is declared first and so destroyed last. It owns the image provider, which the list
// uses through a plain pointer and which therefore has to outlive the list.
class FilePresenterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        auto provider = std::make_unique<ZOV::IconImageProvider>();
        m_p_provider = provider.get();
        m_p_provider->Register(&m_engine, QStringLiteral("ICN"));
        // Releasing after Register avoids a double delete, and m_p_provider stays usable as a
        // plain observer.
        provider.release(); // the engine owns it now
        m_list.Initialize(m_opener, m_p_provider, &m_handler, &m_settings);
        m_list.SetActive(true);
    }

    // Makes a presenter that knows the list but is not a row of it. The file is passed as a plain
    // pointer and stays owned by the test.
    std::shared_ptr<FilePresenter> Make(FakeFile& file, const std::string& folder = "/caps")
    {
        return std::make_shared<FilePresenter>(&file, folder, &m_list);
    }

    // The presenter becomes a row of the list.
    std::shared_ptr<FilePresenter> MakeListed(FakeFile& file)
    {
        auto sp_file = Make(file);
        // A new file waits as pending and becomes a row with the commit. Tests that open a capture
        // use this, because opening also selects the row.
        m_list.AddPendingFile(sp_file);
        m_list.CommitPendingFiles(true);
        return sp_file;
    }

    QQmlEngine m_engine;
    ZOV::IconImageProvider* m_p_provider = nullptr;
    ZovTest::TempDir m_dir;
    ZovTest::TestSettings m_settings{QString::fromStdString(m_dir.Path())};
    ZovTest::RecordingErrorHandler m_handler;
    std::shared_ptr<ZovTest::RecordingFileOpener> m_opener = std::make_shared<ZovTest::RecordingFileOpener>();
    ZOV::FileListPresenter m_list{nullptr};
};

// The kind is matched as a whole value and not bit by bit: 1 and 2 are both frames, but 1 | 2 is 3
// and unknown. Adding 65536 to 4 turns an application trace into a system trace.
TEST_F(FilePresenterTest, FormatFollowsTheCaptureKind)
{
    struct Case
    {
        uint32_t kind;
        FilePresenter::FileFormat format;
    };
    for (const Case& c : {Case{1, FilePresenter::Frame}, Case{2, FilePresenter::Frame},
                          Case{32, FilePresenter::Frame}, Case{256, FilePresenter::Frame},
                          Case{4, FilePresenter::TraceApp}, Case{4 | 65536, FilePresenter::TraceSystem},
                          Case{128, FilePresenter::Stream}, Case{8, FilePresenter::Unknown},
                          Case{0, FilePresenter::Unknown}, Case{1 | 2, FilePresenter::Unknown}})
    {
        FakeFile file("a.zov_frame", c.kind);
        auto sp_file = Make(file);
        EXPECT_EQ(sp_file->format(), c.format) << c.kind;
        // Constructing the presenter is what asks for the stats, and it does so once.
        EXPECT_EQ(file.load_stats_calls, 1);
    }
}

// Empty texts are shown as "N/A", and a resolution needs both sides, so 0 x 1080 and 1920 x 0 are
// "N/A" as well. GPU names are split at slashes with empty parts kept: "/x//" gives four parts,
// and an empty text gives one empty part.
TEST_F(FilePresenterTest, MetadataTextsAndResolution)
{
    struct Case
    {
        CaptureFilesStorage::FileStats stats;
        const char* api;
        const char* device;
        const char* resolution;
        QStringList gpus;
        const char* formatted_api;
    };
    const std::vector<Case> cases = {
        {Stats("DirectX 12", "PC", "A/B", 1920, 1080),
         "DirectX 12",
         "PC",
         "1920x1080",
         {"A", "B"},
         "DirectX 12"},
        {Stats("", "", "", 0, 1080), "N/A", "N/A", "N/A", {""}, "Other"},
        {Stats("Vulkan 1.1", "PC", "/x//", 1920, 0), "Vulkan 1.1", "PC", "N/A", {"", "x", "", ""}, "Vulkan"},
        {Stats("DX11", "PC", "G", 7, 3), "DX11", "PC", "7x3", {"G"}, "DirectX 11"},
        {Stats("OpenGL ES 3.1", "PC", "G", 1, 1), "OpenGL ES 3.1", "PC", "1x1", {"G"}, "OpenGL ES"},
    };
    for (const Case& c : cases)
    {
        FakeFile file("a.zov_frame");
        auto sp_file = Make(file);
        file.SendStats(c.stats);
        EXPECT_EQ(sp_file->GetApiText(), QString(c.api));
        EXPECT_EQ(sp_file->GetDeviceText(), QString(c.device));
        EXPECT_EQ(sp_file->GetResolution(), QString(c.resolution));
        EXPECT_EQ(sp_file->GetGpuNames(), c.gpus);
        EXPECT_EQ(sp_file->formattedApiName(), QString(c.formatted_api));
    }
}

TEST_F(FilePresenterTest, StatsArrivalUpdatesStateAndTellsTheHost)
{
    FakeFile file("a.zov_frame");
    // The opener's check returns the reason why a file cannot be opened, and an empty string means
    // that it can.
    m_opener->SetCheck(
        [](ZOV::IFileInfo* info)
        { return info->GetStats().api == "DirectX 9" ? QStringLiteral("too old") : QString(); });
    auto sp_file = Make(file);
    StatsReceiver receiver;
    sp_file->AddReceiver(receiver);
    QSignalSpy stats_spy(sp_file.get(), &FilePresenter::fileStatsChanged);
    QSignalSpy incompatibility_spy(sp_file.get(), &FilePresenter::incompatibilityChanged);
    // Before the first stats arrive the presenter exists but does not count as initialised.
    EXPECT_FALSE(sp_file->IsInitialized());

    file.SendStats(Stats("DirectX 9", "PC", "G", 1, 1));
    EXPECT_TRUE(sp_file->IsInitialized());
    EXPECT_EQ(sp_file->GetStats().api, "DirectX 9");
    EXPECT_EQ(sp_file->incompatibility(), QStringLiteral("too old"));
    EXPECT_FALSE(sp_file->isCompatible());
    EXPECT_EQ(receiver.apis, std::vector<std::string>{"DirectX 9"});
    EXPECT_EQ(stats_spy.count(), 1);
    EXPECT_EQ(incompatibility_spy.count(), 1);

    // DirectX 11 passes the check, so the reason goes from "too old" to empty and is signalled a
    // second time. Asking again with the same outcome must not signal.
    file.SendStats(Stats("DirectX 11", "PC", "G", 1, 1));
    EXPECT_TRUE(sp_file->isCompatible());
    EXPECT_EQ(incompatibility_spy.count(), 2);
    sp_file->UpdateCanOpenFile();
    EXPECT_EQ(incompatibility_spy.count(), 2);
}

// Error 3 makes the format unknown but gives no incompatibility, while 11 also sets a text for the
// user.
TEST_F(FilePresenterTest, StorageErrorsMakeTheFormatUnknown)
{
    FakeFile file("a.zov_frame", 1);
    auto sp_file = Make(file);
    QSignalSpy format_spy(sp_file.get(), &FilePresenter::formatChanged);
    file.SendError(3);
    EXPECT_EQ(sp_file->format(), FilePresenter::Unknown);
    EXPECT_TRUE(sp_file->isCompatible());
    file.SendError(11);
    EXPECT_EQ(sp_file->incompatibility(), QStringLiteral("Outdated file format. Recapture the file."));
    // The second error finds the format already unknown, so there is one change to signal.
    EXPECT_EQ(format_spy.count(), 1);
}

// The GPU row shows the first name alone, so "Adapter/Other" gives "Adapter", and "/Adapter" has
// an empty first part and gives "N/A". Both trace kinds omit the resolution and GPU rows even
// though the stats contain them.
TEST_F(FilePresenterTest, MetadataRowsDependOnTheFormat)
{
    struct Case
    {
        uint32_t kind;
        std::string gpu;
        std::vector<std::pair<QString, QString>> rows;
    };
    const std::vector<Case> cases = {
        {1,
         "Adapter/Other",
         {{"Name: ", "a.zov_frame"},
          {"API: ", "DirectX 11"},
          {"Resolution: ", "8x6"},
          {"Device: ", "PC"},
          {"GPU: ", "Adapter"}}},
        {1,
         "/Adapter",
         {{"Name: ", "a.zov_frame"},
          {"API: ", "DirectX 11"},
          {"Resolution: ", "8x6"},
          {"Device: ", "PC"},
          {"GPU: ", "N/A"}}},
        {4, "Adapter", {{"Name: ", "a.zov_frame"}, {"API: ", "DirectX 11"}, {"Device: ", "PC"}}},
        {4 | 65536, "Adapter", {{"Name: ", "a.zov_frame"}, {"API: ", "DirectX 11"}, {"Device: ", "PC"}}},
        {128,
         "",
         {{"Name: ", "a.zov_frame"},
          {"API: ", "DirectX 11"},
          {"Resolution: ", "8x6"},
          {"Device: ", "PC"},
          {"GPU: ", "N/A"}}},
    };
    for (const Case& c : cases)
    {
        FakeFile file("a.zov_frame", c.kind);
        auto sp_file = Make(file);
        file.SendStats(Stats("DirectX 11", "PC", c.gpu, 8, 6));
        std::shared_ptr<ZOV::BaseListModel> model = sp_file->GetMetadata();
        // The tester watches the model's signals and indexes while it is used, and in this mode
        // ends the program on a broken model contract.
        QAbstractItemModelTester tester(model.get(), QAbstractItemModelTester::FailureReportingMode::Fatal);
        EXPECT_EQ(Rows(*model), c.rows) << c.kind;
        auto* name_row = qobject_cast<FileMetadataRecord*>(model->getItem(0));
        ASSERT_NE(name_row, nullptr);
        // The name is the one editable row, because editing it means renaming the file.
        EXPECT_FALSE(name_row->isReadOnly());
        for (int i = 1; i < model->count(); ++i)
            EXPECT_TRUE(qobject_cast<FileMetadataRecord*>(model->getItem(i))->isReadOnly());
    }
}

// The presenter does not keep the model alive. While somebody holds it, further calls return the
// same object and events update it in place; after the last holder lets go, a new one is built
// from the current state.
TEST_F(FilePresenterTest, MetadataModelIsSharedWhileHeldAndRebuiltWhenDropped)
{
    FakeFile file("a.zov_frame");
    auto sp_file = Make(file);
    std::shared_ptr<ZOV::BaseListModel> model = sp_file->GetMetadata();
    QAbstractItemModelTester tester(model.get(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    EXPECT_EQ(sp_file->GetMetadata(), model);

    file.SendStats(Stats("Vulkan 1.1", "PC", "G", 8, 6));
    EXPECT_EQ(Rows(*model)[1].second, QStringLiteral("Vulkan 1.1"));
    file.SendRenamed("b.zov_frame");
    EXPECT_EQ(Rows(*model)[0].second, QStringLiteral("b.zov_frame"));

    std::weak_ptr<ZOV::BaseListModel> weak = model;
    model.reset();
    // Expiry proves that the test held the only strong reference. A presenter owning the model
    // would fail here.
    EXPECT_TRUE(weak.expired());
    std::shared_ptr<ZOV::BaseListModel> rebuilt = sp_file->GetMetadata();
    EXPECT_EQ(Rows(*rebuilt)[0].second, QStringLiteral("b.zov_frame"));
}

// A record does not change its own value but asks for the change. A read-only record logs the
// failed condition instead, and an editable one ignores a request for the value it already has.
TEST_F(FilePresenterTest, RecordAsksForAChangeOnlyWhenEditableAndDifferent)
{
    ZovTest::ScopedLogCapture capture;
    FileMetadataRecord read_only(QStringLiteral("API: "), QStringLiteral("DX11"));
    QSignalSpy read_only_spy(&read_only, &FileMetadataRecord::valueChangeRequested);
    read_only.requestValueChange(QStringLiteral("DX12"));
    EXPECT_EQ(read_only_spy.count(), 0);
    ASSERT_EQ(capture.Entries().size(), 1u);
    EXPECT_EQ(capture.Entries()[0].message, "!m_is_read_only: ");
    EXPECT_EQ(capture.Entries()[0].function, "ZOV::FileMetadataRecord::requestValueChange");

    FakeFile file("a.zov_frame");
    auto sp_file = Make(file);
    auto model = sp_file->GetMetadata();
    auto* name_row = qobject_cast<FileMetadataRecord*>(model->getItem(0));
    QSignalSpy spy(name_row, &FileMetadataRecord::valueChangeRequested);
    name_row->requestValueChange(QStringLiteral("a.zov_frame"));
    EXPECT_EQ(spy.count(), 0);
    name_row->requestValueChange(QStringLiteral("b"));
    EXPECT_EQ(spy.count(), 1);
    // The row keeps the old name although the rename was requested, since the storage has not
    // confirmed it yet.
    EXPECT_EQ(name_row->value(), QStringLiteral("a.zov_frame"));
    EXPECT_EQ(file.renames, std::vector<std::string>{"b.zov_frame"});
}

// There are three outcomes. A usable name goes to the storage, with the old extension added if it
// was not typed: "b" and "b.zov_frame" both give "b.zov_frame". A name with nothing before the
// extension is dropped in silence. Dots alone, slashes, backslashes and a double dot anywhere are
// refused with a log entry, so even "b..c" fails.
TEST_F(FilePresenterTest, RenameKeepsTheExtensionAndRefusesNamesThatLeaveTheFolder)
{
    struct Case
    {
        const char* current;
        const char* typed;
        std::vector<std::string> renames;
        bool refused;
    };
    const std::vector<Case> cases = {
        {"a.zov_frame", "b", {"b.zov_frame"}, false},
        {"a.zov_frame", "b.zov_frame", {"b.zov_frame"}, false},
        {"a.zov_frame", ".zov_frame", {}, false},
        {"a.zov_frame", "", {}, false},
        {"capture", "other", {"other"}, false},
        {"a.zov_frame", ".", {}, true},
        {"a.zov_frame", "..", {}, true},
        {"a.zov_frame", "../b", {}, true},
        {"a.zov_frame", "sub/b", {}, true},
        {"a.zov_frame", "sub\\b", {}, true},
        {"a.zov_frame", "b..c", {}, true},
    };
    for (const Case& c : cases)
    {
        ZovTest::ScopedLogCapture capture;
        FakeFile file(c.current);
        auto sp_file = Make(file);
        sp_file->RenameFile(QString::fromUtf8(c.typed));
        EXPECT_EQ(file.renames, c.renames) << c.typed;
        // Comparing the log as well separates a refused name from an ignored one, since neither
        // reaches the file.
        EXPECT_EQ(capture.Messages(), c.refused ? std::vector<std::string>{"IsSafeFileName(new_name): "}
                                                : std::vector<std::string>{})
            << c.typed;
    }
}

// Deletion takes two steps: without the mark the call logs the failed condition and leaves the
// file alone. The successful call also clears the mark, so another deletion needs a new one.
TEST_F(FilePresenterTest, DeleteNeedsTheMarkAndClearsItFirst)
{
    ZovTest::ScopedLogCapture capture;
    FakeFile file("a.zov_frame");
    auto sp_file = Make(file);
    sp_file->deleteFile();
    EXPECT_EQ(file.delete_calls, 0);
    ASSERT_EQ(capture.Entries().size(), 1u);
    EXPECT_EQ(capture.Entries()[0].message, "m_is_marked_for_delete: ");
    EXPECT_EQ(capture.Entries()[0].function, "ZOV::FilePresenter::deleteFile");

    QSignalSpy spy(sp_file.get(), &FilePresenter::isMarkedForDeleteChanged);
    sp_file->SetMarkedForDelete(true);
    sp_file->SetMarkedForDelete(true);
    sp_file->deleteFile();
    EXPECT_EQ(file.delete_calls, 1);
    EXPECT_FALSE(sp_file->isMarkedForDelete());
    // Setting the mark twice signals once, and the deletion adds the second signal, whose argument
    // is false.
    ASSERT_EQ(spy.count(), 2);
    EXPECT_EQ(spy.at(1).at(0).toBool(), false);
}

// The pin lives in the settings under the file's key, so it outlasts the presenter. Setting the
// value it already has writes nothing and signals nothing.
TEST_F(FilePresenterTest, PinningIsStoredInTheSettingsOnlyOnChange)
{
    FakeFile file("a.zov_frame");
    auto sp_file = Make(file);
    QSignalSpy spy(sp_file.get(), &FilePresenter::isPinnedChanged);
    sp_file->setIsPinned(false);
    EXPECT_EQ(spy.count(), 0);
    EXPECT_TRUE(m_settings.pinnedFiles().isEmpty());

    sp_file->setIsPinned(true);
    EXPECT_EQ(spy.count(), 1);
    EXPECT_TRUE(m_settings.pinnedFiles().contains(sp_file->GetPinnedKey()));
    // The key is the name after a slash. The folder "/caps" is not part of it.
    EXPECT_EQ(sp_file->GetPinnedKey(), QStringLiteral("/a.zov_frame"));

    // A new presenter of the same capture reads the pin back.
    EXPECT_TRUE(Make(file)->isPinned());
    sp_file->SetPinned(false, false);
    EXPECT_TRUE(m_settings.pinnedFiles().isEmpty());
}

// The settings are keyed by name, so a rename has to move the entry or the pin would be lost. The
// second file was not pinned, and its rename must not add a key.
TEST_F(FilePresenterTest, PinFollowsARename)
{
    FakeFile file("a.zov_frame");
    auto sp_file = Make(file);
    FakeFile other("c.zov_frame");
    auto sp_other = Make(other);
    sp_file->setIsPinned(true);
    file.SendRenamed("b.zov_frame");
    other.SendRenamed("d.zov_frame");
    EXPECT_EQ(m_settings.pinnedFiles(), QSet<QString>{QStringLiteral("/b.zov_frame")});
    EXPECT_TRUE(sp_file->isPinned());
    // Unpinning has to use the new key. With the old one, "/b.zov_frame" would stay in the
    // settings.
    sp_file->setIsPinned(false);
    EXPECT_TRUE(m_settings.pinnedFiles().isEmpty());
}

TEST_F(FilePresenterTest, QmlReadsAndWritesTheProperties)
{
    FakeFile file("a.zov_frame", 4);
    auto sp_file = MakeListed(file);
    file.SendStats(Stats("Vulkan 1.1", "PC", "G", 8, 6));
    // The context property has to exist before the component is created, because the summary
    // binding reads it at once.
    m_engine.rootContext()->setContextProperty(QStringLiteral("capture"), sp_file.get());
    QQmlComponent component(&m_engine);
    component.setData("import QtQml 2.0\n"
                      "QtObject {\n"
                      "  property string summary: capture.fileName + '|' + capture.formattedApiName + '|' +\n"
                      "      capture.format + '|' + capture.isInitialized + '|' + capture.isNew + '|' +\n"
                      "      capture.canOpenFile + '|' + capture.progressPresenter.progressName\n"
                      "  function pinAndOpen() { capture.isPinned = true; capture.openFile(); }\n"
                      "}",
                      QUrl());
    std::unique_ptr<QObject> object(component.create());
    ASSERT_NE(object, nullptr) << component.errorString().toStdString();
    // The 2 is the format's number as QML sees it, here TraceApp for kind 4. The text ends with a
    // bar because no progress has a name yet.
    EXPECT_EQ(object->property("summary").toString(), QStringLiteral("a.zov_frame|Vulkan|2|true|true|true|"));
    QMetaObject::invokeMethod(object.get(), "pinAndOpen");
    EXPECT_TRUE(sp_file->isPinned());
    ASSERT_EQ(m_opener->Opens().size(), 1u);
    // Nobody assigns the summary again. Its new ending shows that the progress name notifies QML
    // and the binding is evaluated anew.
    EXPECT_EQ(object->property("summary").toString(),
              QStringLiteral("a.zov_frame|Vulkan|2|true|true|true|Opening"));
}

// Backslashes become slashes on any platform, and a trailing slash is not doubled. An empty folder
// still puts a slash before the name.
TEST_F(FilePresenterTest, LocalPathUsesSlashes)
{
    struct Case
    {
        const char* folder;
        const char* path;
    };
    for (const Case& c : {Case{"C:\\caps\\x", "C:/caps/x/a.zov_frame"}, Case{"/tmp/x/", "/tmp/x/a.zov_frame"},
                          Case{"/tmp/x", "/tmp/x/a.zov_frame"}, Case{"", "/a.zov_frame"}})
    {
        FakeFile file("a.zov_frame");
        EXPECT_EQ(Make(file, c.folder)->GetFilePath(), QString(c.path));
    }
}

// The key contains characters that mean something in a URL. Left raw, # would start a fragment and
// ? a query, so the provider would get a cut key. Encoding turns the slash into %2F, # into %23, ?
// into %3F and % into %25.
TEST_F(FilePresenterTest, ThumbnailIsServedUnderAPercentEncodedKey)
{
    FakeFile file("shot #1?100%.zov_frame");
    auto sp_file = Make(file);
    CaptureFilesStorage::FileStats stats = Stats("DirectX 11", "PC", "G", 8, 6);
    EXPECT_TRUE(sp_file->imageSource().isEmpty());
    // The size differs from the 8 x 6 resolution in the stats, so the final size check cannot pass
    // by taking the wrong pair.
    AddThumbnail(stats, 4, 2);
    file.SendStats(stats);

    const QUrl source = sp_file->imageSource();
    ASSERT_TRUE(source.isValid());
    // URL hosts are case-insensitive; the engine looks providers up in lower case.
    EXPECT_EQ(source.toString(QUrl::FullyEncoded),
              QStringLiteral("image://icn/%2Fshot%20%231%3F100%25.zov_frame_thumb"));
    EXPECT_FALSE(source.hasFragment());
    EXPECT_FALSE(source.hasQuery());

    // QML finds the image by the URL.
    QQmlComponent component(&m_engine);
    component.setData("import QtQuick 2.0\nImage { asynchronous: false }", QUrl());
    std::unique_ptr<QObject> image(component.create());
    ASSERT_NE(image, nullptr) << component.errorString().toStdString();
    image->setProperty("source", source);
    // The image may become ready only after events are processed. The loop stops after 100 rounds,
    // so a failed load ends in a failed expectation and not in a hang.
    for (int i = 0; i < 100 && image->property("status").toInt() != 1; ++i)
        QCoreApplication::processEvents();
    EXPECT_EQ(image->property("status").toInt(), 1); // Image.Ready
    EXPECT_EQ(image->property("sourceSize").toSize(), QSize(4, 2));
}

// Stats that arrive later replace the earlier ones completely, so the source is emptied when the
// new ones carry no pixels.
TEST_F(FilePresenterTest, NoThumbnailWithoutPixels)
{
    FakeFile file("a.zov_frame");
    auto sp_file = Make(file);
    CaptureFilesStorage::FileStats stats = Stats("DirectX 11", "PC", "G", 8, 6);
    AddThumbnail(stats, 4, 2);
    file.SendStats(stats);
    ASSERT_FALSE(sp_file->imageSource().isEmpty());
    file.SendStats(Stats("DirectX 11", "PC", "G", 8, 6));
    EXPECT_TRUE(sp_file->imageSource().isEmpty());
}

// Follows one open from the call to its completion: the opener receives path and file, the row
// becomes selected, and the returned request drives the progress presenter.
TEST_F(FilePresenterTest, OpeningHandsThePathToTheHostAndShowsTheRequest)
{
    FakeFile file("a.zov_frame");
    auto sp_file = MakeListed(file);
    ZOV::OpenFileProgressPresenter& progress = *sp_file->progressPresenter();
    sp_file->openFile();
    ASSERT_EQ(m_opener->Opens().size(), 1u);
    EXPECT_EQ(m_opener->Opens()[0].path, QStringLiteral("/caps/a.zov_frame"));
    // The presenter has several base classes, so its address as IFileInfo can differ from its own.
    // The cast makes the comparison use the right one.
    EXPECT_EQ(m_opener->Opens()[0].file, static_cast<ZOV::IFileInfo*>(sp_file.get()));
    EXPECT_EQ(m_list.GetSelectedOrigIndex(), 0);
    EXPECT_TRUE(progress.isProgressActive());
    EXPECT_EQ(progress.progressName(), QStringLiteral("Opening"));
    EXPECT_TRUE(progress.isMeasurable());
    EXPECT_TRUE(m_list.IsSelectedFileInProgress());

    m_opener->LastRequest()->ReportProgress(0.5f);
    EXPECT_FLOAT_EQ(progress.progress(), 0.5f);
    m_opener->LastRequest()->ReportCompleted();
    EXPECT_FALSE(progress.isProgressActive());
    EXPECT_FALSE(sp_file->IsRequestRunning());
    // Completion must also detach the listeners, or a late event of the finished request would
    // still reach the capture.
    EXPECT_FALSE(m_opener->LastRequest()->HasListeners());
}

// A running request blocks another open, so two calls reach the host once. Completion and
// cancellation both lift the block, which gives two and then three opens.
TEST_F(FilePresenterTest, OpenIsRefusedWhileARequestRunsAndPossibleAgainAfterIt)
{
    FakeFile file("a.zov_frame");
    auto sp_file = MakeListed(file);
    sp_file->openFile();
    sp_file->openFile();
    ASSERT_EQ(m_opener->Opens().size(), 1u);
    ZovTest::FakeRequest* first = m_opener->LastRequest();
    first->ReportCompleted();

    sp_file->openFile();
    ASSERT_EQ(m_opener->Opens().size(), 2u);
    // The first request no longer reaches the capture.
    EXPECT_FALSE(first->HasListeners());
    m_opener->LastRequest()->ReportCanceled();
    EXPECT_FALSE(sp_file->IsRequestRunning());
    sp_file->openFile();
    EXPECT_EQ(m_opener->Opens().size(), 3u);
}

// A failed open ends like a completed one, and its code is passed on to the handler given to the
// list.
TEST_F(FilePresenterTest, OpenErrorsReachTheHostsErrorHandler)
{
    FakeFile file("a.zov_frame");
    auto sp_file = MakeListed(file);
    sp_file->openFile();
    m_opener->LastRequest()->ReportError(42);
    EXPECT_EQ(m_handler.Codes(), std::vector<unsigned int>{42});
    EXPECT_FALSE(sp_file->IsRequestRunning());
    EXPECT_FALSE(sp_file->progressPresenter()->isProgressActive());

    ZovTest::ScopedLogCapture capture;
    // Initialising with a null handler is allowed. The second failure is then logged and 43 goes
    // nowhere, but the capture still leaves the running state.
    m_list.Initialize(m_opener, m_p_provider, nullptr, &m_settings);
    sp_file->openFile();
    m_opener->LastRequest()->ReportError(43);
    EXPECT_EQ(m_handler.Codes(), std::vector<unsigned int>{42});
    ASSERT_EQ(capture.Entries().size(), 1u);
    EXPECT_EQ(capture.Entries()[0].message, "p_error_handler: ");
    EXPECT_FALSE(sp_file->IsRequestRunning());
}

// Cancelling starts at the progress presenter, goes to the request, and comes back as an end event
// that frees the capture as well.
TEST_F(FilePresenterTest, CancellingThroughTheProgressPresenterEndsTheRoad)
{
    FakeFile file("a.zov_frame");
    auto sp_file = MakeListed(file);
    sp_file->openFile();
    // The spy is attached after the open, so it counts no activation signal.
    QSignalSpy active_spy(sp_file->progressPresenter(), &ZOV::BaseProgressPresenter::isProgressActiveChanged);
    sp_file->progressPresenter()->CancelProgress();
    EXPECT_EQ(m_opener->LastRequest()->CancelCalls(), 1);
    EXPECT_FALSE(sp_file->IsRequestRunning());
    EXPECT_FALSE(sp_file->progressPresenter()->isProgressActive());
    EXPECT_GE(active_spy.count(), 1);
    // The request is already let go, so a second cancel must not reach it and its count stays at
    // 1.
    sp_file->progressPresenter()->CancelProgress();
    EXPECT_EQ(m_opener->LastRequest()->CancelCalls(), 1);
}

// An opener may accept a file without returning a request. Nothing is then running, so the second
// call is not blocked and also reaches the host.
TEST_F(FilePresenterTest, OpenerWithoutRequestShowsNothing)
{
    FakeFile file("a.zov_frame");
    auto sp_file = MakeListed(file);
    m_opener->SetAnswersWithRequest(false);
    sp_file->openFile();
    sp_file->openFile();
    EXPECT_EQ(m_opener->Opens().size(), 2u);
    EXPECT_FALSE(sp_file->progressPresenter()->isProgressActive());
    EXPECT_FALSE(sp_file->IsRequestRunning());
}

// A request can disappear together with its opener, without completing, failing or being
// cancelled. The capture must notice this, or it would refuse opens for good.
TEST_F(FilePresenterTest, RequestDestroyedWithoutAnEndEventLeavesTheCaptureOpenable)
{
    FakeFile file("a.zov_frame");
    auto sp_file = MakeListed(file);
    {
        // The opener is shared by this block and the list. The second Initialize drops the list's
        // share and the closing brace drops the last one, which destroys the request while it
        // runs.
        auto opener = std::make_shared<ZovTest::RecordingFileOpener>();
        m_list.Initialize(opener, m_p_provider, &m_handler, &m_settings);
        sp_file->openFile();
        ASSERT_TRUE(sp_file->IsRequestRunning());
        m_list.Initialize(m_opener, m_p_provider, &m_handler, &m_settings);
    }
    // The capture knows at once that nothing is running, before any event has been processed.
    EXPECT_FALSE(sp_file->IsRequestRunning());
    // The presenter's reset is announced from the event loop.
    QCoreApplication::processEvents();
    EXPECT_FALSE(sp_file->progressPresenter()->isProgressActive());
    sp_file->openFile();
    EXPECT_EQ(m_opener->Opens().size(), 1u);
    // A late reset never hides a request started meanwhile.
    m_list.Initialize(std::make_shared<ZovTest::RecordingFileOpener>(), m_p_provider, &m_handler,
                      &m_settings);
    // The list already has another opener, so this destroys the previous one along with its
    // running request and leaves a reset waiting in the event loop. The next open starts before
    // that reset is delivered, and its progress must survive the delivery.
    m_opener.reset();
    sp_file->openFile();
    QCoreApplication::processEvents();
    EXPECT_TRUE(sp_file->progressPresenter()->isProgressActive());
}

// The test keeps a strong reference, as a view might, while the storage removes the file and the
// list drops the row. The presenter must then answer from its own copies and turn actions into
// calls without effect.
TEST_F(FilePresenterTest, EveryCallIsSafeAfterTheFileIsRemoved)
{
    auto file = std::make_unique<FakeFile>("a.zov_frame", 4 | 65536, 77);
    auto sp_file = MakeListed(*file);
    CaptureFilesStorage::FileStats stats = Stats("DirectX 11", "PC", "G", 8, 6);
    AddThumbnail(stats, 4, 2);
    file->SendStats(stats);
    auto model = sp_file->GetMetadata();
    ASSERT_EQ(m_list.count(), 1);

    file->SendRemoved();
    EXPECT_EQ(m_list.count(), 0);
    EXPECT_EQ(sp_file->GetFile(), nullptr);
    // From here the file's memory is gone, so a call that still used the old pointer would read
    // freed memory.
    file.reset();

    EXPECT_EQ(sp_file->fileName(), QStringLiteral("a.zov_frame"));
    EXPECT_EQ(sp_file->GetKind(), 4u | 65536u);
    EXPECT_EQ(sp_file->GetCreationTime(), 77);
    EXPECT_EQ(sp_file->GetFilePath(), QStringLiteral("/caps/a.zov_frame"));
    EXPECT_EQ(sp_file->GetPinnedKey(), QStringLiteral("/a.zov_frame"));
    EXPECT_EQ(sp_file->format(), FilePresenter::TraceSystem);
    // These calls have no result to compare. The test is that they return without touching the
    // file or the opener.
    sp_file->LoadStats();
    sp_file->openFile();
    sp_file->RenameFile(QStringLiteral("b"));
    sp_file->SetMarkedForDelete(true);
    sp_file->deleteFile();
    sp_file->UpdateCanOpenFile();
    sp_file->setIsPinned(true);
    EXPECT_EQ(Rows(*sp_file->GetMetadata())[0].second, QStringLiteral("a.zov_frame"));
    EXPECT_TRUE(m_opener->Opens().empty());
}

// The file dies without a removal event, so the presenter has to learn of it from the end of the
// listener connection and clear its pointer.
TEST_F(FilePresenterTest, FileDestroyedWithoutRemovalIsForgotten)
{
    auto file = std::make_unique<FakeFile>("a.zov_frame");
    auto sp_file = Make(*file);
    file.reset();
    EXPECT_EQ(sp_file->GetFile(), nullptr);
    sp_file->openFile();
    EXPECT_EQ(sp_file->fileName(), QStringLiteral("a.zov_frame"));
}

// The cast goes through QObject and must return the address of the matching base part. The static
// casts compute it, since handing out the object's own address would be wrong for a base placed
// further inside.
TEST_F(FilePresenterTest, QtCastAnswersTheOtherBases)
{
    FakeFile file("a.zov_frame");
    auto sp_file = Make(file);
    QObject* object = sp_file.get();
    EXPECT_EQ(object->qt_metacast("IFileInfo"),
              static_cast<void*>(static_cast<ZOV::IFileInfo*>(sp_file.get())));
    EXPECT_EQ(object->qt_metacast("FileListener"),
              static_cast<void*>(static_cast<ZOV::FileListener*>(sp_file.get())));
    EXPECT_EQ(object->qt_metacast("ProgressListener"),
              static_cast<void*>(static_cast<ZOV::ProgressListener*>(sp_file.get())));
}

// The progress presenter is declared before the two requests, so they are destroyed first and it
// has to cope with that. The second request is made with false and reports itself as not
// measurable.
class OpenFileProgressPresenterTest : public ::testing::Test
{
protected:
    ZOV::OpenFileProgressPresenter m_progress;
    ZovTest::FakeRequest m_first;
    ZovTest::FakeRequest m_second{false};
};

TEST_F(OpenFileProgressPresenterTest, ProgressActivatesOnlyAboveZero)
{
    m_progress.StartProgress(&m_first, QStringLiteral("Copying"));
    // StartProgress activates the presenter, so it is switched off first to see which report
    // switches it on again: 0.0 does not, 0.5 does.
    m_progress.SetProgressActive(false);
    m_first.ReportProgress(0.0f);
    EXPECT_FALSE(m_progress.isProgressActive());
    EXPECT_FLOAT_EQ(m_progress.progress(), 0.0f);
    m_first.ReportProgress(0.5f);
    EXPECT_TRUE(m_progress.isProgressActive());
    EXPECT_FLOAT_EQ(m_progress.progress(), 0.5f);
}

// The presenter follows one request at a time. Starting the second detaches it from the first, and
// starting the same one again is allowed.
TEST_F(OpenFileProgressPresenterTest, SecondRequestTakesTheListenerOver)
{
    QSignalSpy measurable_spy(&m_progress, &ZOV::OpenFileProgressPresenter::isMeasurableChanged);
    m_progress.StartProgress(&m_first, QStringLiteral("Copying"));
    m_progress.StartProgress(&m_second, QStringLiteral("Opening"));
    m_progress.StartProgress(&m_second, QStringLiteral("Opening"));
    // Each start signals, even the third, which repeats the value of the second: true for the
    // first request, then false twice.
    ASSERT_EQ(measurable_spy.count(), 3);
    EXPECT_TRUE(measurable_spy.at(0).at(0).toBool());
    EXPECT_FALSE(measurable_spy.at(2).at(0).toBool());
    EXPECT_FALSE(m_first.HasListeners());

    // An end event of the replaced request must not close the progress of its successor.
    m_first.ReportCompleted();
    EXPECT_TRUE(m_progress.isProgressActive());
    EXPECT_EQ(m_progress.progressName(), QStringLiteral("Opening"));
}

// Completion, error and cancellation have to leave the same idle state: inactive, 0, no name, not
// measurable and no listener. One presenter serves the three rounds, so it must also be able to
// start again after each end.
TEST_F(OpenFileProgressPresenterTest, EveryEndReturnsToIdle)
{
    for (int end = 0; end < 3; ++end)
    {
        ZovTest::FakeRequest request;
        m_progress.StartProgress(&request, QStringLiteral("Opening"));
        request.ReportProgress(0.7f);
        if (end == 0)
            request.ReportCompleted();
        else if (end == 1)
            request.ReportError(5);
        else
            m_progress.CancelProgress();
        EXPECT_FALSE(m_progress.isProgressActive()) << end;
        EXPECT_FLOAT_EQ(m_progress.progress(), 0.0f) << end;
        EXPECT_TRUE(m_progress.progressName().isEmpty()) << end;
        EXPECT_FALSE(m_progress.isMeasurable()) << end;
        EXPECT_FALSE(request.HasListeners()) << end;
    }
}

// Without a request the call changes nothing. A request may also decline to be cancelled: it is
// asked once, and the progress stays active because the work goes on.
TEST_F(OpenFileProgressPresenterTest, CancelWithoutRequestDoesNothing)
{
    m_progress.CancelProgress();
    EXPECT_FALSE(m_progress.isProgressActive());
    m_progress.StartProgress(&m_first, QStringLiteral("Opening"));
    m_first.SetCancelAnswers(false);
    m_progress.CancelProgress();
    EXPECT_EQ(m_first.CancelCalls(), 1);
    EXPECT_TRUE(m_progress.isProgressActive());
}
} // namespace
