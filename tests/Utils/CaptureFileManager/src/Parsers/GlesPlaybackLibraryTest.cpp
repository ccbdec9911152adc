// The GL / GL ES frame parser with the stand-in playback library on the library path: what the library
// answers reaches the stats only when it succeeds and its blob decodes whole, locally and over the wire.
#include "Utils/CaptureFileManager/src/FileStats.h"
#include "Utils/CaptureFileManager/src/GLESFrameStatParser.h"
#include "Utils/CaptureFileManager/src/GLFrameFeatures.h"
#include "Utils/CaptureFileManager/src/OSLayer.h"
#include "Utils/CaptureFileManager/src/RemoteStorageServer.h"
#include "Utils/CaptureFileManager/src/StorageError.h"
#include "Utils/CaptureFileManager/src/StorageFactory.h"

#include "GlesFrames.h"
#include "LoopbackTransport.h"
#include "StorageEventRecorder.h"
#include "TempDir.h"

#include <gtest/gtest.h>

using namespace CaptureFilesStorage;

namespace
{
const GLESFrameStatParser& Parser()
{
    return GLESFrameStatParser::Instance();
}

// The values mirror what SampleBlob in TestReplexa.cpp writes, so the two must change together. A
// failed ASSERT leaves only this helper; the calling test goes on.
void ExpectSampleFeatures(const FileStats& stats)
{
    ASSERT_NE(stats.features, nullptr);
    const auto* gl = dynamic_cast<const GLFrameSpecificFeatures*>(stats.features.get());
    ASSERT_NE(gl, nullptr);
    const GLFeatureSet& set = gl->GetFeatureSet();
    EXPECT_TRUE(set.m_hasData);
    EXPECT_EQ(set.m_features.m_apiMajor, 3);
    EXPECT_EQ(set.m_features.m_apiMinor, 1);
    EXPECT_EQ(set.m_features.m_apiKind, 1);
    EXPECT_EQ(set.m_features.m_textureUnits, 16u);
    EXPECT_EQ(set.m_features.m_texture2DSize, 4096);
    EXPECT_EQ(set.m_features.m_textureFormats, (std::set<uint32_t>{0x1908, 0x8058}));
    EXPECT_EQ(set.m_features.m_extensions, std::set<std::string>{"GL_OES_texture_3D"});
}

// The end of the client chain: requests are broadcast from its m_request_source, and the answers
// land in the recorder that it hands out as listener.
class TopClient : public IStorageClient
{
public:
    gear_box::TargetBase<IStorageListener>* GetListenerTarget() override { return &listener; }
    ZovTest::StorageEventRecorder listener;
};
} // namespace

TEST(GlesPlaybackLibraryTest, AnswersOfTheLibrary)
{
    // Stops here if the library was not found, since no later check would then say anything about
    // its answers.
    ASSERT_TRUE(Parser().HasPlaybackLibrary());
    ZovTest::TempDir dir;
    FileStats good;
    ASSERT_EQ(Parser().ParseStats(good, ZovTest::WriteGlesFrame(dir.Path(), "good.zov_frame"), "",
                                  *gear_box::GetOSLayer()),
              StorageError::Ok);
    EXPECT_EQ(good.api, "OpenGL ES 3.1");
    ExpectSampleFeatures(good);
    EXPECT_EQ(good.width, 1280); // the rest of the parse is unchanged

    const struct
    {
        const char* file;
        const char* api;
    } refused[] = {
        {"failing.zov_frame", "Failing library"},
        {"short.zov_frame", "OpenGL ES 3.1"},
        {"trailing.zov_frame", "OpenGL ES 3.1"},
        {"silent.zov_frame", "OpenGL ES 3.1"},
    };
    for (const auto& c : refused)
    {
        FileStats stats;
        // A known object is put in first, so the check can tell features that were left alone from
        // features replaced by an empty set.
        auto earlier = std::make_shared<GLFrameSpecificFeatures>();
        stats.features = earlier;
        EXPECT_EQ(Parser().ParseStats(stats, ZovTest::WriteGlesFrame(dir.Path(), c.file), "",
                                      *gear_box::GetOSLayer()),
                  StorageError::Ok)
            << c.file;
        EXPECT_EQ(stats.features, earlier) << c.file; // kept as it was
        // The API text doesn't depend on the blob: "failing" hands over a good blob and returns 7,
        // which costs it the features, yet its text stays.
        EXPECT_EQ(stats.api, c.api) << c.file;
    }
}

TEST(GlesPlaybackLibraryTest, NotAskedForABrokenFrame)
{
    ZovTest::TempDir dir;
    ZovTest::GlesFrame frame = ZovTest::SampleGlesFrame();
    frame.chunks.pop_back(); // no end tag
    FileStats stats;
    EXPECT_EQ(Parser().ParseStats(stats, ZovTest::WriteGlesFrame(dir.Path(), "cut.zov_frame", frame), "",
                                  *gear_box::GetOSLayer()),
              StorageError::Truncated);
    // The name "cut" holds none of the library's special words, so a call would have set "OpenGL
    // ES 3.1". The empty text shows that the frame was refused before the library was asked.
    EXPECT_EQ(stats.api, "");
    EXPECT_EQ(stats.features, nullptr);
}

TEST(GlesPlaybackLibraryTest, FeaturesTravelOverTheWire)
{
    ZovTest::TempDir dir;
    // The capture is written to the remote folder only, so what the listener receives about it has
    // crossed the transport.
    const std::string remote = dir.MakeDir("remote");
    const std::string local = dir.MakeDir("local");
    ZovTest::WriteGlesFrame(remote, "Game_2020_03_30__10_20_30.zov_frame");
    ZovTest::LoopbackTransport transport(remote);
    auto proxy = CreateRemoteStorageServer(transport.GetConnection());
    auto storage = CreateStorage(local.c_str(), proxy, true);
    TopClient top;
    storage->AttachClient(&top);
    // Runs both ends in turn until a pass moves no message and finds no work. DoWork stands first
    // in the condition so that it runs in every pass, also after messages were pumped. The bound
    // turns an endless exchange into a failure, which leaves only the lambda.
    const auto settle = [&]
    {
        for (int pass = 0; pass < 100000; ++pass)
        {
            const bool pumped = transport.PumpAll() > 0;
            if (!storage->DoWork(0.0) && !pumped)
                return;
        }
        FAIL() << "the loopback did not settle";
    };

    // The listing has to settle before the next request, which takes its name and path from the
    // answer.
    top.m_request_source.Broadcast(&IStorage::ListFiles);
    settle();
    ASSERT_EQ(top.listener.lastFiles.size(), 1u);
    EXPECT_EQ(top.listener.lastFiles[0].kind, 2u);
    top.m_request_source.Broadcast(&IStorage::LoadStats, uint64_t(1), top.listener.lastFiles[0].name,
                                   top.listener.lastFiles[0].path);
    settle();
    const FileStats& stats = top.listener.lastStats;
    EXPECT_EQ(stats.application, "Game");
    EXPECT_EQ(stats.api, "OpenGL ES 3.1");
    EXPECT_EQ(stats.thumbnailWidth, 400);
    ExpectSampleFeatures(stats);
    // top is declared after storage and would be destroyed before it. Releasing storage here,
    // ahead of the proxy it was given, ends it while its attached client still exists.
    storage.reset();
    proxy.reset();
}
