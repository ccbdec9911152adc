/*
 * Checks how a stream capture, a folder with a metadata file and numbered screenshots, is
 * recognised, parsed and given a thumbnail. Most tests take the sample stream, change one thing
 * and compare the resulting code or fields. Some write the folder to disk and go through the
 * parser and the file layer; others hand the metadata bytes straight to the metadata reader, which
 * leaves disk and screenshots out. The metadata alone decides the result code, and a screenshot
 * only adds a picture. The trace parser takes part where list order and reading through the layer
 * are compared.
 */
#include "Utils/CaptureFileManager/src/StreamStatParser.h"

#include "Utils/CaptureFileManager/src/FileStats.h"
#include "Utils/CaptureFileManager/src/OSLayer.h"
#include "Utils/CaptureFileManager/src/Storage.h"
#include "Utils/CaptureFileManager/src/StorageError.h"
#include "Utils/CaptureFileManager/src/StorageFile.h"
#include "Utils/CaptureFileManager/src/ZOVTraceStatParser.h"

#include "CaptureFiles.h"
#include "FailingReader.h"
#include "ParserTestSupport.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <sstream>

#include <sys/stat.h>

using namespace CaptureFilesStorage;
namespace Kind = CaptureFilesStorage::CaptureKind;
using ZovTest::Bytes;
using ZovTest::Os;
using ZovTest::StreamCapture;

namespace
{
const StreamStatParser& Parser()
{
    return StreamStatParser::Instance();
}

// The change works on a copy of the sample, so whatever a case doesn't mention keeps a valid
// value.
StreamCapture Stream(const std::function<void(StreamCapture&)>& change)
{
    return ZovTest::Changed(ZovTest::SampleStream(), change);
}

// Reads from memory, so a code from here comes from the metadata bytes alone and not from a
// folder, the file layer or a screenshot.
uint32_t ParseMetadata(const Bytes& bytes, FileStats& stats)
{
    std::istringstream stream(bytes);
    return ParseStreamMetadata(stats, stream);
}

// Replaces only the records behind the fixed part, so the code a case gets depends on the record
// walk.
Bytes WithRecords(const Bytes& records)
{
    return ZovTest::StreamMetadataBytes(Stream([&](StreamCapture& s) { s.records = records; }));
}

// The opening mark record takes 24 bytes, so this is where the record after it starts. Links hold
// offsets counted from the start of the metadata, not from the record they stand in.
constexpr uint64_t kFirstLinked = ZovTest::kStreamRecordsOffset + 24;
} // namespace

TEST(StreamStatParserTest, MadeOnFirstUseAndFirstInTheListOnceAStorageExists)
{
    ZovTest::TempDir dir;
    // Has to come before the list is read. The stream parser joins the list only when first used,
    // and up to this point the test has not called Parser() itself.
    const Storage storage(gear_box::GetOSLayer(), dir.Path().c_str(), false);
    const FileStatParser* first = FileStatParserList::First();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, &Parser());
    EXPECT_EQ(Parser().Kind(), Kind::Stream);
    // Empty because a stream is recognised by its metadata and may have any folder name, even one
    // that ends in ".zov_trace".
    EXPECT_EQ(Parser().Extension(), "");
    EXPECT_EQ(FindParserByKind(Kind::Stream), &Parser());
    // A mask of several kinds still finds the trace parser, although only one of its bits is that
    // parser's own kind.
    EXPECT_EQ(FindParserByKind(Kind::Trace | Kind::SystemTrace), &ZOVTraceStatParser::Instance());
    EXPECT_EQ(ZOVTraceStatParser::Instance().Extension(), ".zov_trace");
    // The trace parser is a load-time parser: behind the stream parser.
    bool traceBehind = false;
    // Asks only that the trace parser is somewhere behind, so other load-time parsers may stand
    // between the two.
    for (const FileStatParser* parser = first->Next(); parser != nullptr; parser = parser->Next())
        traceBehind = traceBehind || parser == &ZOVTraceStatParser::Instance();
    EXPECT_TRUE(traceBehind);
}

TEST(StreamStatParserTest, RecognisedByTheMetadataSignatureAndApiCode)
{
    ZovTest::TempDir dir;
    const struct
    {
        const char* name;
        // Run inside the loop, so each case creates its folder just before it is tested. The
        // letters keep the folders apart within the one temporary directory.
        std::function<std::string()> make;
        bool matches;
    } cases[] = {
        {"sample", [&] { return ZovTest::WriteStreamCapture(dir.Path(), "a"); }, true},
        {"any folder name",
         [&]
         { return ZovTest::WriteStreamCapture(dir.Path(), "b.zov_trace", Stream([](StreamCapture&) {})); },
         true},
        {"format version 1 is listed",
         [&]
         {
             // Recognition ignores the format version: this stream is listed, and only ParseStats
             // turns it down, with OutdatedFormat.
             return ZovTest::WriteStreamCapture(dir.Path(), "c",
                                                Stream([](StreamCapture& s) { s.formatVersion = 1; }));
         },
         true},
        {"API code 7",
         [&] {
             // A code without a known name is still accepted; its API text then starts with
             // "Unknown".
             return ZovTest::WriteStreamCapture(dir.Path(), "d",
                                                Stream([](StreamCapture& s) { s.apiCode = 7; }));
         },
         true},
        {"records are not read",
         [&] {
             return ZovTest::WriteStreamCapture(dir.Path(), "e",
                                                Stream([](StreamCapture& s) { s.records = ""; }));
         },
         true},
        {"API code 0",
         [&] {
             // Codes 0 and 0xFF are refused here. The metadata reader doesn't repeat this test:
             // given code 0 directly it returns Ok and a Metal text.
             return ZovTest::WriteStreamCapture(dir.Path(), "f",
                                                Stream([](StreamCapture& s) { s.apiCode = 0; }));
         },
         false},
        {"API code 0xFF",
         [&] {
             return ZovTest::WriteStreamCapture(dir.Path(), "g",
                                                Stream([](StreamCapture& s) { s.apiCode = 0xFF; }));
         },
         false},
        {"another signature",
         [&]
         {
             return ZovTest::WriteStreamCapture(
                 dir.Path(), "h", Stream([](StreamCapture& s) { s.signature = Bytes("ZOV1", 4); }));
         },
         false},
        {"header cut short",
         [&]
         {
             const std::string path = dir.MakeDir("i");
             dir.WriteFile("i/metadata",
                           ZovTest::StreamMetadataBytes(ZovTest::SampleStream()).substr(0, 623));
             return path;
         },
         false},
        {"metadata is a folder",
         [&]
         {
             dir.MakeDir("j/metadata");
             return dir / "j";
         },
         false},
        {"no metadata", [&] { return dir.MakeDir("k"); }, false},
        {"a file", [&] { return dir.WriteFile("l", ZovTest::StreamMetadataBytes(ZovTest::SampleStream())); },
         false},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(Parser().Matches(c.make(), Os()), c.matches) << c.name;
    }
}

TEST(StreamStatParserTest, AFifoNamedMetadataIsNeverOpened)
{
    ZovTest::TempDir dir;
    const std::string path = dir.MakeDir("s");
    // A plain open of a FIFO for reading waits until a writer appears, and none does here. The
    // parser has to look at the file type first; otherwise this test would hang rather than fail.
    ASSERT_EQ(::mkfifo((path + "/metadata").c_str(), 0600), 0);
    EXPECT_FALSE(Parser().Matches(path, Os()));
    FileStats stats;
    EXPECT_EQ(Parser().ParseStats(stats, path, "", Os()), StorageError::UnknownKind);
}

TEST(StreamStatParserTest, ParsesTheSampleStream)
{
    ZovTest::TempDir dir;
    const std::string path = ZovTest::WriteStreamCapture(dir.Path(), "s");
    FileStats stats;
    // The parse has no application name to offer and leaves the field alone, unlike the GL frame
    // parser, which sets it from the file name.
    stats.application = "kept";
    ASSERT_EQ(Parser().ParseStats(stats, path, "", Os()), StorageError::Ok);
    EXPECT_EQ(stats.api, "DirectX 12.0 Stream");
    EXPECT_EQ(stats.width, 1920);
    EXPECT_EQ(stats.height, 1080);
    EXPECT_EQ(stats.device, "Sample PC");
    EXPECT_EQ(stats.gpu, "Sample GPU");
    EXPECT_EQ(stats.application, "kept");
    EXPECT_EQ(stats.size, Parser().Size(path, Os()));
    EXPECT_EQ(stats.thumbnailWidth, 400);
    EXPECT_EQ(stats.thumbnailHeight, 200);
    EXPECT_EQ(ZovTest::ThumbnailPixel(stats, 0, 0), 0xFF142030u); // screen-2.png
}

TEST(StreamStatParserTest, ParseStatsCodes)
{
    ZovTest::TempDir dir;
    FileStats stats;
    // A folder without metadata is UnknownKind, while metadata that exists but ends early is
    // Truncated, as the last case here shows with 100 bytes.
    EXPECT_EQ(Parser().ParseStats(stats, dir.MakeDir("empty"), "", Os()), StorageError::UnknownKind);
    const std::string old = ZovTest::WriteStreamCapture(dir.Path(), "old",
                                                        Stream(
                                                            [](StreamCapture& s)
                                                            {
                                                                s.formatVersion = 1;
                                                                s.records = ""; // the version is tested first
                                                            }));
    // The records are empty as well, which would be a fault of its own, so this code shows that
    // the version is judged before the walk begins.
    EXPECT_EQ(Parser().ParseStats(stats, old, "", Os()), StorageError::OutdatedFormat);
    const std::string cut = dir.MakeDir("cut");
    dir.WriteFile("cut/metadata", ZovTest::StreamMetadataBytes(ZovTest::SampleStream()).substr(0, 100));
    EXPECT_EQ(Parser().ParseStats(stats, cut, "", Os()), StorageError::Truncated);
}

// The walk starts at a record with tag 2, follows each linked record to the offset it names and
// succeeds once it reaches a second mark whose body is complete. Tag 0, the end of the file, an
// offset outside it or a loop ends the walk with Truncated.
TEST(StreamStatParserTest, RecordWalk)
{
    const Bytes mark = ZovTest::StreamMarkRecord();
    const auto link = [](uint64_t tag, uint64_t next)
    {
        return ZovTest::StreamLinkedRecord(tag, next);
    };
    // A linked record takes 40 bytes, so this is the place after the first one. In the backwards
    // chain a 24-byte mark stands here and the other link at second + 24: the walk goes from
    // kFirstLinked to second + 24 and back to second.
    const uint64_t second = kFirstLinked + 40;
    const struct
    {
        const char* name;
        // The loop behind a lead has records at kFirstLinked, second, second + 40, second + 80 and
        // second + 120, and the last points back to second + 40. The ring doesn't include the
        // first two, so comparing each offset with the start of the chain would never notice it.
        Bytes records;
        uint32_t code;
    } cases[] = {
        {"sample: a link over unread bytes", ZovTest::SampleStreamRecords(), StorageError::Ok},
        {"two marks", mark + mark, StorageError::Ok},
        {"a chain in file order", mark + link(5, second) + link(7, second + 40) + mark, StorageError::Ok},
        {"a chain backwards", mark + link(5, second + 24) + mark + link(9, second), StorageError::Ok},
        {"the closing mark's body cut short", mark + mark.substr(0, 20), StorageError::Truncated},
        {"tag 0", mark + link(0, second), StorageError::Truncated},
        {"the end of the file after the first mark", mark, StorageError::Truncated},
        {"the first tag is not 2", link(3, second) + mark, StorageError::Truncated},
        {"the first mark's body cut short", mark.substr(0, 15), StorageError::Truncated},
        {"a linked body cut short", mark + link(5, second).substr(0, 30), StorageError::Truncated},
        {"a link beyond the file", mark + link(5, 1u << 20) + mark, StorageError::Truncated},
        {"a link beyond any offset", mark + link(5, ~uint64_t{0}) + mark, StorageError::Truncated},
        {"a record linking to itself", mark + link(5, kFirstLinked), StorageError::Truncated},
        {"a loop of two", mark + link(5, second) + link(6, kFirstLinked), StorageError::Truncated},
        {"a loop behind a lead",
         mark + link(5, second) + link(6, second + 40) + link(7, second + 80) + link(8, second + 120) +
             link(9, second + 40),
         StorageError::Truncated},
    };
    for (const auto& c : cases)
    {
        FileStats stats;
        EXPECT_EQ(ParseMetadata(WithRecords(c.records), stats), c.code) << c.name;
    }
}

TEST(StreamStatParserTest, LongLoopEnds)
{
    // 2,000 records in a ring: the walk notices the repetition within a few turns.
    const uint64_t count = 2000;
    Bytes records = ZovTest::StreamMarkRecord();
    for (uint64_t i = 0; i < count; ++i)
    {
        // The remainder closes the ring: record 1999 gets (1999 + 1) % 2000 = 0 and points back to
        // kFirstLinked.
        const uint64_t next = kFirstLinked + ((i + 1) % count) * 40;
        records += ZovTest::StreamLinkedRecord(5, next);
    }
    FileStats stats;
    EXPECT_EQ(ParseMetadata(WithRecords(records), stats), StorageError::Truncated);
}

TEST(StreamStatParserTest, ApiText)
{
    const struct
    {
        uint8_t code;
        std::string version;
        // The name for the code, the version and "Stream", joined by single spaces. A version that
        // is empty or zero drops out together with its space.
        const char* api;
    } cases[] = {
        {1, "12.0", "DirectX 12.0 Stream"},
        {1, "", "DirectX Stream"},
        {1, "0.0", "DirectX Stream"},
        {2, "1.1", "Vulkan 1.1 Stream"},
        {0, "2", "Metal 2 Stream"},
        {7, "3", "Unknown 3 Stream"},
        // The last byte of the slot counts as its end.
        {2, "0123456789abcde1", "Vulkan 0123456789 Stream"},
    };
    for (const auto& c : cases)
    {
        FileStats stats;
        const Bytes bytes = ZovTest::StreamMetadataBytes(Stream(
            [&](StreamCapture& s)
            {
                s.apiCode = c.code;
                s.apiVersion = c.version;
            }));
        ASSERT_EQ(ParseMetadata(bytes, stats), StorageError::Ok) << c.api;
        EXPECT_EQ(stats.api, c.api);
    }
}

TEST(StreamStatParserTest, TextSlotsEndAtTheirLastByte)
{
    FileStats stats;
    const Bytes bytes = ZovTest::StreamMetadataBytes(Stream(
        [](StreamCapture& s)
        {
            // 128 characters fill the slot with no room for a closing zero. The reader takes the
            // last byte as the end, so 127 are left, and the longer GPU name ends at the same
            // length.
            s.device = std::string(128, 'd');
            s.gpu = std::string(300, 'g');
            s.width = -1;
        }));
    ASSERT_EQ(ParseMetadata(bytes, stats), StorageError::Ok);
    EXPECT_EQ(stats.device, std::string(127, 'd'));
    EXPECT_EQ(stats.gpu, std::string(127, 'g'));
    // The size is handed on as stored, without a range check, so code that uses it has to expect
    // negative values.
    EXPECT_EQ(stats.width, -1);
}

TEST(StreamStatParserTest, VersionText)
{
    // The first run of digits counts, with at most one dot and the digits after it: "1.2.3" gives
    // "1.2", "12." keeps its dot and ".5" starts at the 5. If that number is zero the result is
    // empty, even with another number further on. The digits are kept as text, so a number too
    // long for any integer type comes through unchanged.
    const struct
    {
        std::string text;
        std::string version;
    } cases[] = {
        {"beta 1.2 build", "1.2"},
        {"12", "12"},
        {"12.", "12."},
        {"12.0", "12.0"},
        {"v0.5", "0.5"},
        {"0.0", ""},
        {"0", ""},
        {"00.000 then 3", ""},
        {"", ""},
        {"none", ""},
        {".5", "5"},
        {"1.2.3", "1.2"},
        {"99999999999999999999999.1", "99999999999999999999999.1"},
        {"0." + std::string(40, '0'), ""},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(StreamVersionText(c.text), c.version) << c.text;
    }
}

// The target lies three quarters of the way from the lowest to the highest number, rounded down,
// and the first screenshot at or above it is taken. With 0, 5 and 9 the target is 27 / 4 = 6, so 9
// is chosen; with 1 and 2 it is 1 + 3 / 4 = 1.
TEST(StreamStatParserTest, ScreenshotThreeQuartersIn)
{
    const struct
    {
        const char* name;
        // Numbers may span the full 64 bits. Multiplying that range by three before dividing by
        // four would overflow, which the case with 18446744073709551615 guards against.
        std::vector<std::string> files;
        const char* chosen; // null: no thumbnail; "*": one of them
    } cases[] = {
        {"0, 10, 20, 100: target 75",
         {"screen-0.png", "screen-10.png", "screen-20.png", "screen-100.png"},
         "screen-100.png"},
        {"1 and 2: target 1", {"screen-2.png", "screen-1.png"}, "screen-1.png"},
        {"a single one", {"screen-42.png"}, "screen-42.png"},
        {"0 to 8: target 6",
         {"screen-0.png", "screen-3.png", "screen-6.png", "screen-7.png", "screen-8.png"},
         "screen-6.png"},
        {"target between two: the next", {"screen-0.png", "screen-5.png", "screen-9.png"}, "screen-9.png"},
        {"any character before png", {"screen-1.png", "screen-5xpng", "screen-9.jpg"}, "screen-5xpng"},
        {"leading zeros are the same number, the later one wins", {"screen-1.png", "screen-01.png"}, "*"},
        {"the 64-bit ends",
         {"screen-0.png", "screen-18446744073709551615.png"},
         "screen-18446744073709551615.png"},
        {"beyond 64 bits",
         {"screen-5.png", "screen-99999999999999999999999.png"},
         "screen-99999999999999999999999.png"},
        {"not screenshots",
         {"screen-.png", "Screen-1.png", "screen-1.png.bak", "xscreen-1.png", "screen-1png"},
         nullptr},
    };
    ZovTest::TempDir dir;
    int n = 0;
    for (const auto& c : cases)
    {
        // One folder for each case, because screenshots left from an earlier case would shift the
        // lowest and highest number.
        const std::string folder = dir.MakeDir(std::to_string(++n));
        // Each file gets its own colour: its position in the case.
        for (size_t i = 0; i < c.files.size(); ++i)
        {
            const Bytes pixel{static_cast<char>(i + 1), 0, 0, 0};
            dir.WriteFile(std::to_string(n) + "/" + c.files[i], ZovTest::PngImage(1, 1, pixel));
        }
        FileStats stats;
        LoadStreamThumbnail(stats, folder, Os());
        if (c.chosen == nullptr)
        {
            EXPECT_EQ(stats.thumbnail, nullptr) << c.name;
            continue;
        }
        ASSERT_NE(stats.thumbnail, nullptr) << c.name;
        // Both names mean number 1, and the test leaves open which of them comes later, so the
        // presence of a picture is all it asks for.
        if (std::string(c.chosen) == "*")
            continue;
        const size_t index = std::find(c.files.begin(), c.files.end(), c.chosen) - c.files.begin();
        // The position sits in the red byte: screen-100.png is fourth in its case, so 0xFF040000
        // is expected. The files are written with alpha 0, yet the thumbnail comes out opaque.
        EXPECT_EQ(ZovTest::ThumbnailPixel(stats, 0, 0), 0xFF000000u | ((index + 1) << 16)) << c.name;
    }
}

TEST(StreamStatParserTest, ThumbnailNeverChangesTheResult)
{
    ZovTest::TempDir dir;
    const struct
    {
        const char* name;
        std::vector<std::pair<std::string, Bytes>> files;
    } cases[] = {
        {"no screenshot", {}},
        {"an undecodable screenshot", {{"screen-1.png", "not a png"}}},
        {"a folder named like a screenshot", {{"screen-1.png/inner", "x"}}},
    };
    int n = 0;
    for (const auto& c : cases)
    {
        // The case's files take the place of the sample's screenshots; otherwise a good picture
        // would still be there to load.
        const std::string path = ZovTest::WriteStreamCapture(
            dir.Path(), std::to_string(++n), Stream([&](StreamCapture& s) { s.files = c.files; }));
        FileStats stats;
        // Looking for a picture may fail in any of these ways without touching the code or the
        // fields read from the metadata.
        EXPECT_EQ(Parser().ParseStats(stats, path, "", Os()), StorageError::Ok) << c.name;
        EXPECT_EQ(stats.thumbnail, nullptr) << c.name;
        EXPECT_EQ(stats.api, "DirectX 12.0 Stream") << c.name;
    }
}

// The folder formats read their files through the layer they are given, never past it: where its reads
// fail, a stream on disk is not recognised and gives no metadata or screenshot, and a trace gives no
// application line, data or preview.
TEST(StreamStatParserTest, FolderFormatsReadOnlyThroughTheLayer)
{
    ZovTest::TempDir dir;
    const std::string stream = ZovTest::WriteStreamCapture(dir.Path(), "s");
    const std::string trace =
        ZovTest::WriteTraceFolder(dir.Path(), "t.zov_trace", ZovTest::SampleSystemViewTrace());
    const ZovTest::FailingReadsOsLayer failing(0);
    const ZOVTraceStatParser& traces = ZOVTraceStatParser::Instance();
    // The cast gives both pointers one type, which a braced list needs for its element type to be
    // deduced.
    for (const gear_box::IOSLayer* os : {&Os(), static_cast<const gear_box::IOSLayer*>(&failing)})
    {
        // The plain layer is the control run: it proves that both captures on disk are good, so
        // what is missing in the second run comes from the failing reads.
        const bool plain = os == &Os();
        SCOPED_TRACE(plain ? "plain layer" : "failing reads");
        EXPECT_EQ(Parser().Matches(stream, *os), plain);
        FileStats streamStats;
        EXPECT_EQ(Parser().ParseStats(streamStats, stream, "", *os),
                  plain ? StorageError::Ok : StorageError::Truncated);
        FileStats screenshot;
        // Called directly, so that the picture is tested even in the run where ParseStats ends
        // with an error.
        LoadStreamThumbnail(screenshot, stream, *os);
        EXPECT_EQ(screenshot.thumbnail != nullptr, plain);

        // The sample trace holds what earns it the additional kind, and that is found by reading
        // its content; with failing reads the answer is 0.
        EXPECT_EQ(traces.ExtraKind(trace, *os), plain ? static_cast<uint32_t>(Kind::SystemTrace) : 0u);
        FileStats traceStats;
        traces.ParseStats(traceStats, trace, "", *os);
        EXPECT_EQ(traceStats.application.empty(), !plain);
        EXPECT_EQ(traceStats.thumbnail != nullptr, plain);
    }
}
