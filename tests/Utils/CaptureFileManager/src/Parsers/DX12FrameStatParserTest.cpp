/*
 * Writes Direct3D 12 frame files to a temporary folder, parses them and checks the statistics or
 * the error code that comes back. Test data starts as a sample frame struct, is altered by a
 * callback where a case needs it, and is then turned into file bytes. Parse stores those bytes on
 * disk and hands the path to the parser singleton, which fills the caller's FileStats. The cases
 * cover a good file, overlong texts, misplaced or cut thumbnails, and headers that announce no
 * thumbnail.
 */
#include "Utils/CaptureFileManager/src/DX12FrameStatParser.h"
#include "Utils/CaptureFileManager/src/FileStats.h"
#include "Utils/CaptureFileManager/src/OSLayer.h"
#include "Utils/CaptureFileManager/src/StorageError.h"

#include "CaptureFiles.h"
#include "ParserTestSupport.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <functional>

using namespace CaptureFilesStorage;
using ZovTest::Bytes;
using ZovTest::Dx12Frame;

namespace
{
uint32_t Parse(const Bytes& bytes, FileStats& stats)
{
    ZovTest::TempDir dir;
    const std::string path = dir.WriteFile("f.zov_frame", bytes);
    return DX12FrameStatParser::Instance().ParseStats(stats, path, "", *gear_box::GetOSLayer());
}

// The change runs on the struct before it becomes bytes, so a case names just the fields it cares
// about and the rest keeps the sample's values.
Bytes Frame(const std::function<void(Dx12Frame&)>& change)
{
    Dx12Frame frame = ZovTest::SampleDx12Frame();
    change(frame);
    return ZovTest::Dx12FrameBytes(frame);
}
} // namespace

TEST(Dx12FrameStatsTest, ReadsTheHeaderAndTheTgaThumbnail)
{
    const Bytes bytes = ZovTest::Dx12FrameBytes(ZovTest::SampleDx12Frame());
    FileStats stats;
    ASSERT_EQ(Parse(bytes, stats), StorageError::Ok);
    EXPECT_EQ(stats.device, "Sample PC");
    EXPECT_EQ(stats.gpu, "Adapter 12");
    EXPECT_EQ(stats.api, "DirectX 12");
    EXPECT_EQ(stats.application, "Sample12.exe");
    EXPECT_EQ(stats.width, 2560);
    EXPECT_EQ(stats.height, 1440);
    EXPECT_EQ(stats.size, bytes.size());
    EXPECT_EQ(stats.systemInfo, "");
    // 48 x 27 scaled: the header's 48 x 27 is replaced by the thumbnail's size.
    EXPECT_EQ(stats.thumbnailWidth, 400);
    // Both sides grow by the same factor: 48 becomes 400, so 27 becomes 27 * 400 / 48 = 225.
    EXPECT_EQ(stats.thumbnailHeight, 225);
    EXPECT_EQ(ZovTest::ThumbnailPixel(stats, 0, 0), 0xFF5A1A00u); // stored row 26 on top
}

TEST(Dx12FrameStatsTest, TextsEndAtTheirSlot)
{
    FileStats stats;
    ASSERT_EQ(Parse(Frame(
                        [](Dx12Frame& f)
                        {
                            f.device = std::string(200, 'd');
                            f.gpu = "";
                        }),
                    stats),
              StorageError::Ok);
    // With 200 characters there is no terminating zero inside the slot, so the text must stop
    // after 128 and not run on into the next field.
    EXPECT_EQ(stats.device, std::string(128, 'd'));
    EXPECT_EQ(stats.gpu, "");
    EXPECT_EQ(stats.api, "DirectX 12");
}

TEST(Dx12FrameStatsTest, ThumbnailPositionAndSizeErrors)
{
    const size_t tgaSize = ZovTest::SampleDx12Frame().thumbnail.size();
    const struct
    {
        const char* name;
        Bytes bytes;
        // BadHeader stands for an offset or a fixed-size header that the file cannot supply: the
        // frame header needs 704 bytes and the TGA header 18. Truncated stands for pixel data that
        // falls short: a 4000 x 4000 image at 32 bits needs 64,000,000 bytes, and none are stored.
        uint32_t expected;
    } cases[] = {
        {"header of 703 bytes", ZovTest::Dx12FrameBytes(ZovTest::SampleDx12Frame()).substr(0, 703),
         StorageError::BadHeader},
        {"thumbnail size 10", Frame([](Dx12Frame& f) { f.thumbnailSize = 10; }), StorageError::Truncated},
        {"offset beyond the file", Frame([&](Dx12Frame& f) { f.thumbnailOffset = 704 + tgaSize + 1; }),
         StorageError::BadHeader},
        {"offset beyond any stream", Frame([](Dx12Frame& f) { f.thumbnailOffset = ~uint64_t(0); }),
         StorageError::BadHeader},
        {"offset at the end of the file", Frame([&](Dx12Frame& f) { f.thumbnailOffset = 704 + tgaSize; }),
         StorageError::BadHeader},
        {"TGA header cut short", ZovTest::Dx12FrameBytes(ZovTest::SampleDx12Frame()).substr(0, 704 + 10),
         StorageError::BadHeader},
        {"TGA larger than the file",
         Frame([](Dx12Frame& f) { f.thumbnail = ZovTest::TgaImage(4000, 4000, 32, Bytes()); }),
         StorageError::Truncated},
        {"TGA rows cut short", ZovTest::Dx12FrameBytes(ZovTest::SampleDx12Frame()).substr(0, 704 + 18 + 100),
         StorageError::Truncated},
    };
    for (const auto& c : cases)
    {
        FileStats stats;
        EXPECT_EQ(Parse(c.bytes, stats), c.expected) << c.name;
    }
    FileStats stats;
    ZovTest::TempDir dir;
    // Called directly because Parse would create the file first.
    EXPECT_EQ(DX12FrameStatParser::Instance().ParseStats(stats, dir / "missing.zov_frame", "",
                                                         *gear_box::GetOSLayer()),
              StorageError::OpenFailed);
}

TEST(Dx12FrameStatsTest, NoThumbnailKeepsTheHeaderSizes)
{
    // A zero offset or a zero size is enough on its own to mean "no thumbnail". That is a success,
    // whereas a size of 10 is an error in the test above.
    const Bytes cases[] = {
        Frame(
            [](Dx12Frame& f)
            {
                f.thumbnailOffset = 0;
                f.thumbnailWidth = 160;
                f.thumbnailHeight = 90;
            }),
        Frame(
            [](Dx12Frame& f)
            {
                f.thumbnailSize = 0;
                f.thumbnailWidth = 160;
                f.thumbnailHeight = 90;
            }),
    };
    for (const Bytes& bytes : cases)
    {
        FileStats stats;
        ASSERT_EQ(Parse(bytes, stats), StorageError::Ok);
        EXPECT_EQ(stats.thumbnailWidth, 160);
        EXPECT_EQ(stats.thumbnailHeight, 90);
        EXPECT_FALSE(stats.thumbnail);
        EXPECT_EQ(stats.size, bytes.size());
    }
}
