// The GL / GL ES frame parser without the playback library (none is on this test's library path).
#include "Utils/CaptureFileManager/src/GLESFrameStatParser.h"
#include "Utils/CaptureFileManager/src/CaptureKind.h"
#include "Utils/CaptureFileManager/src/FileStats.h"
#include "Utils/CaptureFileManager/src/OSLayer.h"
#include "Utils/CaptureFileManager/src/StorageError.h"
#include "Utils/CaptureFileManager/src/StorageFile.h"

#include "CaptureImages.h"
#include "GlesFrames.h"
#include "LogRecorder.h"
#include "ParserTestSupport.h"
#include "TempDir.h"

#include <gtest/gtest.h>

using namespace CaptureFilesStorage;
using namespace ZovTest;

namespace
{
const GLESFrameStatParser& Parser()
{
    return GLESFrameStatParser::Instance();
}

// Writes the bytes to a file in a folder of its own, parses that file and returns the code. The
// name matters only where the application text is checked, since that text is taken from the file
// name.
uint32_t Parse(const Bytes& bytes, FileStats& stats, const std::string& name = "f.zov_frame")
{
    TempDir dir;
    return Parser().ParseStats(stats, dir.WriteFile(name, bytes), "", *gear_box::GetOSLayer());
}

// Only the chunks are set; the signature is the one GlesFrame starts with. No end tag is added, so
// a list without GlesEndChunk ends in Truncated.
Bytes Frame(std::vector<GlesChunk> chunks)
{
    GlesFrame frame;
    frame.chunks = std::move(chunks);
    return GlesFrameBytes(frame);
}

// A size given here goes into the chunk header in place of the payload's own length, so a case can
// promise more bytes than follow, such as 4 for "abc".
GlesChunk Chunk(uint32_t tag, const Bytes& payload, std::optional<uint32_t> size = std::nullopt)
{
    return {tag, payload, size};
}
} // namespace

TEST(GlesFrameStatsTest, ReadsTheSampleFrame)
{
    TempDir dir;
    const std::string path = WriteGlesFrame(dir.Path(), "MyGame_2020_03_30__10_20_30.zov_frame");
    const gear_box::IOSLayer& os = *gear_box::GetOSLayer();
    EXPECT_FALSE(Parser().HasPlaybackLibrary());
    EXPECT_EQ(Parser().Kind(), CaptureKind::GlesFrame);
    EXPECT_TRUE(Parser().Matches(path, os));
    std::vector<StorageFile> files;
    Parser().Collect(files, path, os);
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].kind, CaptureKind::GlesFrame);

    FileStats stats;
    // Preset so that the checks below prove a reset: without the library nothing writes the API
    // text again, so it can only be empty if ParseStats cleared it.
    stats.device = "stale";
    stats.api = "stale";
    ASSERT_EQ(Parser().ParseStats(stats, path, "", os), StorageError::Ok);
    EXPECT_EQ(stats.application, "MyGame");
    EXPECT_EQ(stats.api, "");
    EXPECT_EQ(stats.device, "Sample PC"); // cleared, then filled from the report
    EXPECT_EQ(stats.gpu, "Adapter B (0x1B2C)");
    EXPECT_EQ(stats.systemInfo, SampleGlesSystemInfo());
    EXPECT_EQ(stats.width, 1280); // the chunk, not the report's 1920 x 1080
    EXPECT_EQ(stats.height, 720);
    EXPECT_EQ(stats.size, ReadFile(path).size());
    EXPECT_EQ(stats.thumbnailWidth, 400);
    EXPECT_EQ(stats.thumbnailHeight, 225);
    // Output row 0 holds stored row 35 (bottom-up rows): bytes column 0, row 35, 0x5A.
    EXPECT_EQ(ThumbnailPixel(stats, 0, 0), 0xFF5A2300u);
    // Features come only from the playback library, so a process without it leaves the pointer
    // null even for a good frame.
    EXPECT_EQ(stats.features, nullptr);
}

TEST(GlesFrameStatsTest, MatchesOnlyItsSignatureAndExtension)
{
    TempDir dir;
    const gear_box::IOSLayer& os = *gear_box::GetOSLayer();
    GlesFrame other = SampleGlesFrame();
    // The signature is stored low byte first as DD CC BB AA, which is 0xAABBCCDD; this one is
    // higher by one, with the rest of the frame left as it was.
    other.signature = 0xAABBCCDE;
    EXPECT_FALSE(Parser().Matches(WriteGlesFrame(dir.Path(), "a.zov_frame", other), os));
    EXPECT_FALSE(Parser().Matches(WriteGlesFrame(dir.Path(), "a.zov_frame.bak"), os));
    // A name that is nothing but the extension is refused too, although the content is a good
    // frame.
    EXPECT_FALSE(Parser().Matches(WriteGlesFrame(dir.Path(), ".zov_frame"), os));
    EXPECT_FALSE(Parser().Matches(dir.WriteFile("b.zov_frame", "\xDD\xCC\xBB"), os));
    // Four signature bytes are enough to match. A match therefore doesn't promise a frame that
    // parses: the same four bytes give BadHeader in SizesAndCodes.
    EXPECT_TRUE(Parser().Matches(dir.WriteFile("c.zov_frame", "\xDD\xCC\xBB\xAA"), os));
}

TEST(GlesFrameStatsTest, SizesAndCodes)
{
    // The length is passed because the text holds zero bytes, at which a plain literal would end.
    const Bytes header("\xDD\xCC\xBB\xAA\0\0\0\0", 8);
    const Bytes good = GlesFrameBytes(SampleGlesFrame());
    const Bytes end = Frame({GlesEndChunk()});
    // The code tells how far the parser got. A file below 8 bytes is BadHeader; one that ends
    // where a chunk header or an ordinary payload should follow is Truncated. System information
    // that promises more than the file holds, or a thumbnail whose 18-byte TGA header runs off the
    // end of the file, is BadHeader again. Whatever follows the end tag doesn't change the result.
    const struct
    {
        const char* name;
        Bytes bytes;
        uint32_t expected;
    } cases[] = {
        {"empty file", Bytes(), StorageError::OpenFailed},
        {"4 bytes", header.substr(0, 4), StorageError::BadHeader},
        {"7 bytes", header.substr(0, 7), StorageError::BadHeader},
        {"exactly the header", header, StorageError::Truncated},
        {"half a chunk header", header + Bytes(4, '\0'), StorageError::Truncated},
        {"only an end tag", end, StorageError::Ok},
        {"no end tag", Frame({GlesResolutionChunk(8, 8), Chunk(0x1234, "abc")}), StorageError::Truncated},
        {"system information past the end",
         Frame({Chunk(kGlesSystemInfoTag, "Machine name: X", 0x7FFFFFF0u)}), StorageError::BadHeader},
        {"system information of 4 GiB", Frame({Chunk(kGlesSystemInfoTag, "x", 0xFFFFFFFFu)}),
         StorageError::BadHeader},
        {"thumbnail header past the end", Frame({Chunk(kGlesThumbnailTag, Bytes(10, '\0'))}),
         StorageError::BadHeader},
        // The payload bytes must not be read as the next chunk header: that would find this end tag.
        {"payload past the end", Frame({Chunk(0x1234, Frame({GlesEndChunk()}).substr(8), 100)}),
         StorageError::Truncated},
        {"resolution payload past the end", Frame({Chunk(kGlesResolutionTag, Bytes(4, '\x01'), 8)}),
         StorageError::Truncated},
        {"stray bytes after the end tag", good + "xyz", StorageError::Ok},
        {"stray chunk data after the end tag", end + Bytes("\x40\0\0\0\x34\x12\0\0", 8), StorageError::Ok},
    };
    for (const auto& c : cases)
    {
        FileStats stats;
        EXPECT_EQ(Parse(c.bytes, stats), c.expected) << c.name;
    }
    FileStats stats;
    TempDir dir;
    // A missing file and a folder with a fitting name share the code of the empty file, so
    // OpenFailed alone doesn't tell these three apart.
    EXPECT_EQ(Parser().ParseStats(stats, dir / "missing.zov_frame", "", *gear_box::GetOSLayer()),
              StorageError::OpenFailed);
    EXPECT_EQ(Parser().ParseStats(stats, dir.MakeDir("folder.zov_frame"), "", *gear_box::GetOSLayer()),
              StorageError::OpenFailed);
}

TEST(GlesFrameStatsTest, LogsTheRefusedPositions)
{
    // A refused position is logged twice, first by the position check and then by the parser. For
    // "abc" with a stated size of 4 the file has 8 + 8 + 3 = 19 bytes, while the chunk would end
    // at 20.
    const struct
    {
        const char* name;
        Bytes bytes;
        // Compared whole and in order, so an additional message fails the case as well; an empty
        // list means that nothing may be logged.
        std::vector<std::string> messages;
    } cases[] = {
        {"5 bytes", Bytes("\xDD\xCC\xBB\xAA\0", 5), {"pos <= m_Impl.m_size: ", "bSetPos: "}},
        {"half a chunk header",
         Bytes("\xDD\xCC\xBB\xAA\0\0\0\0\0\0\0\0", 12),
         {"pos <= m_Impl.m_size: ", "bSetPos: "}},
        {"system information past the end",
         Frame({Chunk(kGlesSystemInfoTag, "abc", 4)}),
         {"bytesread == header[0]: "}},
        // The system-information walk ends quietly; only the chunk walk reports.
        {"payload past the end", Frame({Chunk(0x1234, "abc", 4)}), {"pos <= m_Impl.m_size: ", "bSetPos: "}},
        {"stray bytes after the end tag", Frame({GlesEndChunk()}) + "xyz", {}},
    };
    for (const auto& c : cases)
    {
        // Made anew for each case and before the parse, so that it holds the messages of this case
        // alone.
        ScopedLogCapture capture;
        FileStats stats;
        Parse(c.bytes, stats);
        EXPECT_EQ(capture.Messages(), c.messages) << c.name;
    }
    ScopedLogCapture capture;
    FileStats stats;
    Parse(Bytes("\xDD\xCC\xBB\xAA\0", 5), stats);
    const std::vector<LogEntry> entries = capture.Entries();
    // Must stop the test on a mismatch, because the next lines index the second entry.
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[1].function, "GLESFrameStatParser::ParseStats");
    EXPECT_EQ(entries[1].kind, "ERROR");
}

TEST(GlesFrameStatsTest, ChunkOrder)
{
    const Bytes tga = TgaImage(4, 4, 24, SolidRows(4, 4, "\x10\x20\x30"));
    FileStats stats;
    // The chunk walk stops at the end tag, so a thumbnail stored behind it is not picked up.
    ASSERT_EQ(Parse(Frame({GlesResolutionChunk(640, 480), GlesEndChunk(), GlesThumbnailChunk(tga)}), stats),
              StorageError::Ok);
    EXPECT_EQ(stats.width, 640);
    EXPECT_EQ(stats.height, 480);
    EXPECT_EQ(stats.thumbnail, nullptr);
    EXPECT_EQ(stats.thumbnailWidth, 0);

    FileStats second;
    ASSERT_EQ(
        Parse(Frame({GlesResolutionChunk(640, 480), GlesResolutionChunk(800, 600), GlesEndChunk()}), second),
        StorageError::Ok);
    // When a resolution chunk is repeated, the later one overwrites the earlier.
    EXPECT_EQ(second.width, 800);
    EXPECT_EQ(second.height, 600);

    // After the end tag, and only the first of two.
    FileStats late;
    // System information is looked for in a walk of its own, which goes on past the end tag and
    // stops at the first hit. The chunk walk does the opposite on both counts: it ends at the tag
    // and lets a later chunk win.
    ASSERT_EQ(Parse(Frame({GlesEndChunk(), GlesSystemInfoChunk("Machine name: Late PC\n"),
                           GlesSystemInfoChunk("Machine name: Other PC\n")}),
                    late),
              StorageError::Ok);
    EXPECT_EQ(late.systemInfo, "Machine name: Late PC\n");
    EXPECT_EQ(late.device, "Late PC");

    // A chunk list without end tag fails after every chunk was read.
    FileStats truncated;
    EXPECT_EQ(Parse(Frame({GlesResolutionChunk(320, 200), GlesThumbnailChunk(tga)}), truncated),
              StorageError::Truncated);
    // Fields read before the failure stay filled, so a caller must go by the code and not by
    // whether the stats look complete.
    EXPECT_EQ(truncated.width, 320);
    EXPECT_EQ(truncated.thumbnailWidth, 400);
}

TEST(GlesFrameStatsTest, ApplicationNameFromTheFileName)
{
    // One rule gives every row: cut at the last double underscore if there is one, then cut at the
    // last single underscore up to three times. Game_a_b__c__d.zov_frame becomes Game_a_b__c, then
    // Game_a_b_, Game_a_b and Game_a. Without a double underscore the cuts start in the extension:
    // Plain_name.zov_frame becomes Plain_name.zov and then Plain.
    const struct
    {
        const char* file;
        const char* application;
    } cases[] = {
        {"MyGame_2020_03_30__10_20_30.zov_frame", "MyGame"},
        {"MyGame.zov_frame", "MyGame.zov"},
        {"My_Game_2020_03_30__10_20_30.zov_frame", "My_Game"},
        {"Game_a_b__c__d.zov_frame", "Game_a"},
        {"x__1.zov_frame", "x"},
        {"_a_b_c__.zov_frame", ""},
        {"Plain_name.zov_frame", "Plain"},
    };
    for (const auto& c : cases)
    {
        FileStats stats;
        ASSERT_EQ(Parse(Frame({GlesEndChunk()}), stats, c.file), StorageError::Ok) << c.file;
        EXPECT_EQ(stats.application, c.application) << c.file;
    }
}

TEST(GlesFrameStatsTest, ThumbnailSizes)
{
    // One factor brings the width to 400, enlarging small images too, and both sides are cut to
    // whole numbers: 200 * 400 / 300 = 266.67 gives 266. For 1920 x 1080 exact arithmetic would
    // give 400 and 225; the expected 399 and 224 come from rounding in the factor, so reordering
    // that calculation can change the result.
    const struct
    {
        uint16_t width;
        uint16_t height;
        int32_t thumbnailWidth;
        int32_t thumbnailHeight;
    } cases[] = {{1920, 1080, 399, 224}, {1280, 720, 400, 225}, {300, 200, 400, 266}, {1, 1, 400, 400}};
    for (const auto& c : cases)
    {
        FileStats stats;
        const Bytes tga = TgaImage(c.width, c.height, 16, Bytes(size_t(c.width) * c.height * 2, '\0'));
        ASSERT_EQ(Parse(Frame({GlesThumbnailChunk(tga), GlesEndChunk()}), stats), StorageError::Ok);
        EXPECT_EQ(stats.thumbnailWidth, c.thumbnailWidth) << c.width;
        EXPECT_EQ(stats.thumbnailHeight, c.thumbnailHeight) << c.width;
        ASSERT_NE(stats.thumbnail, nullptr);
        // The range holds four bytes a pixel with no padding between rows, for example 400 * 225 *
        // 4 = 360000 bytes.
        EXPECT_EQ(stats.thumbnailEnd - stats.thumbnailBegin,
                  ptrdiff_t(c.thumbnailWidth) * c.thumbnailHeight * 4);
    }
}

TEST(GlesFrameStatsTest, PixelConversion)
{
    // Two pixels a row, so a pixel narrower than four bytes has a neighbour that must not leak into it.
    const struct
    {
        // Only whole bytes count: 12 bits are read as one byte and 4 bits as none.
        uint8_t bitsPerPixel;
        Bytes pixel;
        // Written as 0xAARRGGBB, while the stored bytes run blue, green, red. At 16 bits each
        // colour has five bits, moved up by three: 31 becomes 0xF8. A single byte fills blue
        // alone, and bytes after the third are ignored, so the stored alpha 0x40 still comes out
        // as 0xFF.
        uint32_t expected;
    } cases[] = {
        {16, Bytes("\xFF\x7F", 2), 0xFFF8F8F8u},
        {16, Bytes("\x1F\x00", 2), 0xFF0000F8u},
        {24, Bytes("\x10\x20\x30", 3), 0xFF302010u},
        {32, Bytes("\x10\x20\x30\x40", 4), 0xFF302010u},
        {8, Bytes("\x10", 1), 0xFF000010u},
        {12, Bytes("\x10", 1), 0xFF000010u},
        {40, Bytes("\x10\x20\x30\x40\x50", 5), 0xFF302010u},
        {4, Bytes(), 0x00000000u}, // no whole byte a pixel: the buffer stays as made
    };
    for (const auto& c : cases)
    {
        // The neighbour is filled with 0xEE, so reading too many bytes for the first pixel would
        // show up as 0xEE in green or red.
        const Bytes rows = c.pixel + Bytes(c.pixel.size(), '\xEE');
        FileStats stats;
        ASSERT_EQ(
            Parse(Frame({GlesThumbnailChunk(TgaImage(2, 1, c.bitsPerPixel, rows)), GlesEndChunk()}), stats),
            StorageError::Ok)
            << int(c.bitsPerPixel);
        EXPECT_EQ(ThumbnailPixel(stats, 0, 0), c.expected) << int(c.bitsPerPixel);
    }
}

TEST(GlesFrameStatsTest, ThumbnailsThatDoNotFitTheirChunk)
{
    // 18 header bytes and 8 * 8 * 4 = 256 pixel bytes. The first two cases cut this image short
    // but leave more file behind it, so a check against the file size alone would let the read run
    // into the next chunk.
    const Bytes tga = TgaImage(8, 8, 32, SolidRows(8, 8, "\x01\x02\x03\x04"));
    const struct
    {
        const char* name;
        Bytes bytes;
    } cases[] = {
        // The pixels would run into the end tag's chunk.
        {"pixels past the chunk",
         Frame({Chunk(kGlesThumbnailTag, tga.substr(0, tga.size() - 1)), GlesEndChunk()})},
        {"header past the chunk", Frame({Chunk(kGlesThumbnailTag, tga.substr(0, 17)), GlesEndChunk(),
                                         Chunk(0x1234, Bytes(64, '\x05'))})},
        {"zero width", Frame({GlesThumbnailChunk(TgaImage(0, 8, 32, Bytes())), GlesEndChunk()})},
        {"sides larger than the file",
         Frame({GlesThumbnailChunk(TgaImage(65535, 65535, 32, Bytes(64, '\0'))), GlesEndChunk()})},
    };
    for (const auto& c : cases)
    {
        FileStats stats;
        // A thumbnail that can't be used is dropped without an error, and the walk still reaches
        // the end tag. Sides of 65535 at four bytes a pixel need 17179344900 bytes, more than 32
        // bits can hold.
        EXPECT_EQ(Parse(c.bytes, stats), StorageError::Ok) << c.name;
        EXPECT_EQ(stats.thumbnail, nullptr) << c.name;
        EXPECT_EQ(stats.thumbnailWidth, 0) << c.name;
    }
    FileStats stats;
    // The chunk states 4 bytes, half of what width and height need. More file follows, so the
    // stated size is what keeps 16 from being taken as the width.
    EXPECT_EQ(Parse(Frame({Chunk(kGlesResolutionTag, Bytes("\x10\0\0\0", 4)), GlesEndChunk()}), stats),
              StorageError::Ok);
    EXPECT_EQ(stats.width, 0);
}
