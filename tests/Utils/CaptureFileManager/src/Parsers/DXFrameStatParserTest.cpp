/*
 * Checks how Direct3D 11 and other-version frame files are recognized, parsed, renamed and
 * deleted. Listing runs a path through three frame parsers that share one extension, so the file's
 * content has to settle which of them claims it. Parsing covers the header, the chunk table, the
 * system-information report and the thumbnail, and the error tests break one of these at a time
 * and compare the codes. The rename and delete test depends on order: the capture is moved or
 * removed first, then its companion, which is still found through the capture's old path.
 */
#include "Utils/CaptureFileManager/src/DXFrameStatParser.h"
#include "Utils/CaptureFileManager/src/DX12FrameStatParser.h"
#include "Utils/CaptureFileManager/src/FileStats.h"
#include "Utils/CaptureFileManager/src/LegacyDXFrameStatParser.h"
#include "Utils/CaptureFileManager/src/OSLayer.h"
#include "Utils/CaptureFileManager/src/StorageError.h"
#include "Utils/CaptureFileManager/src/StorageFile.h"

#include "CaptureFiles.h"
#include "ParserTestSupport.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <functional>

using namespace CaptureFilesStorage;
using ZovTest::Bytes;
using ZovTest::DxFrame;

namespace
{
const gear_box::IOSLayer& Os()
{
    return *gear_box::GetOSLayer();
}

// The array holds pointers to the parsers' shared instances and owns none of them.
const FileStatParser* const kFrameParsers[] = {
    &DXFrameStatParser::Instance(), &LegacyDXFrameStatParser::Instance(), &DX12FrameStatParser::Instance()};

// Every entry the three frame parsers give for the path.
std::vector<StorageFile> CollectAll(const std::string& path)
{
    // The parsers append to one vector, so a file claimed by two of them shows up as two entries.
    // That is what lets a size of 1 prove that the claims do not overlap.
    std::vector<StorageFile> files;
    for (const FileStatParser* parser : kFrameParsers)
    {
        parser->Collect(files, path, Os());
    }
    return files;
}

// Only the version text changes; the sample's chunks and thumbnail stay, so the device is still
// "Sample PC" for these frames.
DxFrame WithVersion(const std::string& version)
{
    DxFrame frame = ZovTest::SampleDx11Frame();
    frame.version = version;
    return frame;
}

uint32_t Parse(const Bytes& bytes, FileStats& stats,
               const FileStatParser& parser = DXFrameStatParser::Instance())
{
    ZovTest::TempDir dir;
    const std::string path = dir.WriteFile("f.zov_frame", bytes);
    // The bytes are read from path. The third argument deliberately differs from it, and nothing
    // here creates a file under that name.
    return parser.ParseStats(stats, path, "request/f.zov_frame", Os());
}

// Starts from an empty frame, not from the sample, so the given chunk is the only source of the
// device name.
DxFrame WithSystemInfo(const Bytes& chunkData, uint16_t type = ZovTest::kSystemInfoChunkType)
{
    DxFrame frame;
    frame.chunks.push_back({type, ZovTest::kSystemInfoChunkSubtype, chunkData});
    return frame;
}
} // namespace

TEST(FrameListingTest, EachFrameFileIsListedOnceWithItsKind)
{
    ZovTest::TempDir dir;
    const std::string noNul = "DX11" + std::string(200, 'x'); // fills the version room without a zero byte
    const struct
    {
        const char* name;
        Bytes bytes;
        // The name must end in lower-case .zov_frame with at least one character before it, which
        // rules out A.ZOV_FRAME, .zov_frame and a.zov_frame.bak although their content is valid.
        // The version match is case-sensitive as well, so "dx11" goes to the other-version parser.
        uint32_t kind; // 0: listed by no parser
    } cases[] = {
        {"a.zov_frame", ZovTest::DxFrameBytes(ZovTest::SampleDx11Frame()), CaptureKind::DxFrame},
        {"b.zov_frame", ZovTest::DxFrameBytes(WithVersion("DX11_1")), CaptureKind::DxFrame},
        {"c.zov_frame", ZovTest::DxFrameBytes(WithVersion("DX10")), CaptureKind::LegacyDxFrame},
        {"d.zov_frame", ZovTest::Dx12FrameBytes(ZovTest::SampleDx12Frame()), CaptureKind::Dx12Frame},
        {"e.zov_frame", ZovTest::DxFrameBytes(WithVersion(noNul)), CaptureKind::DxFrame},
        // "." stops at a line break, so the pattern does not match the whole text.
        {"f.zov_frame", ZovTest::DxFrameBytes(WithVersion("DX11\nbeta")), CaptureKind::LegacyDxFrame},
        {"g.zov_frame", ZovTest::DxFrameBytes(WithVersion("dx11")), CaptureKind::LegacyDxFrame},
        {"A.ZOV_FRAME", ZovTest::DxFrameBytes(ZovTest::SampleDx11Frame()), 0},
        {".zov_frame", ZovTest::DxFrameBytes(ZovTest::SampleDx11Frame()), 0},
        {"a.zov_frame.bak", ZovTest::DxFrameBytes(ZovTest::SampleDx11Frame()), 0},
        {"h.zov_frame", Bytes("QZO"), 0},
        // The signature without a complete header: listed by neither Direct3D 11 nor other-version parser.
        {"i.zov_frame", ZovTest::DxFrameBytes(ZovTest::SampleDx11Frame()).substr(0, 295), 0},
        {"j.zov_frame", Bytes("\x12\x0D\x00", 3), 0},
        {"k.zov_frame", Bytes("GLES plus some bytes"), 0},
    };
    for (const auto& c : cases)
    {
        const std::string path = dir.WriteFile(c.name, c.bytes);
        const std::vector<StorageFile> files = CollectAll(path);
        if (c.kind == 0)
        {
            EXPECT_TRUE(files.empty()) << c.name;
            // Leaves before the checks below, which index files[0] and need an entry.
            continue;
        }
        ASSERT_EQ(files.size(), 1u) << c.name;
        EXPECT_EQ(files[0].kind, c.kind) << c.name;
        EXPECT_EQ(files[0].name, c.name);
        EXPECT_EQ(files[0].path, "");
        EXPECT_EQ(files[0].size, c.bytes.size()) << c.name;
        EXPECT_EQ(files[0].creationTime, Os().CreationTime(path.c_str()));
        EXPECT_EQ(files[0].lastWriteTime, Os().LastWriteTime(path.c_str()));
        // The comparison above would also hold if the OS layer gave 0 on both sides, so this makes
        // sure a real time was stored.
        EXPECT_NE(files[0].lastWriteTime, 0);
    }
    // A folder with a frame file's name, and a missing file, are nobody's.
    EXPECT_TRUE(CollectAll(dir.MakeDir("folder.zov_frame")).empty());
    EXPECT_TRUE(CollectAll(dir / "missing.zov_frame").empty());
}

TEST(DxFrameStatsTest, ReadsHeaderSystemInformationAndThumbnail)
{
    const Bytes bytes = ZovTest::DxFrameBytes(ZovTest::SampleDx11Frame());
    FileStats stats;
    ASSERT_EQ(Parse(bytes, stats), StorageError::Ok);
    EXPECT_EQ(stats.device, "Sample PC");
    EXPECT_EQ(stats.gpu, "Adapter B (0x1B2C)");
    EXPECT_EQ(stats.api, "DirectX 11");
    EXPECT_EQ(stats.application, "Sample.exe");
    EXPECT_EQ(stats.width, 1920);
    EXPECT_EQ(stats.height, 1080);
    EXPECT_EQ(stats.size, bytes.size());
    // The first line is 14 characters of label, 9 of name and 2 of line ending, 25 in all; the
    // carriage return must survive the conversion.
    EXPECT_EQ(stats.systemInfo.substr(0, 25), "Machine name: Sample PC\r\n");
    EXPECT_EQ(stats.systemInfo.size(), ZovTest::SampleSystemInfo().size());
    // 64 x 32 stored bottom-up: the top output row is stored row 31.
    EXPECT_EQ(stats.thumbnailWidth, 400);
    // The width 64 is scaled to 400, so the height becomes 32 * 400 / 64 = 200.
    EXPECT_EQ(stats.thumbnailHeight, 200);
    EXPECT_EQ(ZovTest::ThumbnailPixel(stats, 0, 0), 0xFF5A1F00u);
    // The arguments are row, then column. Output row 199 is the bottom one and comes from stored
    // row 0, so the 1F byte seen at the top (31) is 00 here.
    EXPECT_EQ(ZovTest::ThumbnailPixel(stats, 199, 0), 0xFF5A0000u);
}

TEST(DxFrameStatsTest, OtherVersionsShareTheProcedure)
{
    FileStats stats;
    ASSERT_EQ(Parse(ZovTest::DxFrameBytes(ZovTest::SampleLegacyDxFrame()), stats,
                    LegacyDXFrameStatParser::Instance()),
              StorageError::Ok);
    EXPECT_EQ(stats.api, "DirectX 10");
    EXPECT_EQ(stats.gpu, "Adapter B (0x1B2C)");
    ASSERT_TRUE(stats.thumbnail);
}

TEST(DxFrameStatsTest, HeaderTextsAndMissingChunks)
{
    const struct
    {
        const char* name;
        DxFrame frame;
        // The API text is "DirectX " plus what follows the first two characters of the version,
        // whatever those two are: "DX11" gives "11", "D3D" gives "D" and "DX" gives nothing.
        std::string api;
        // The room is 32 bytes; a name of 40 characters fills it without a terminating zero and is
        // cut to 32.
        std::string application;
        // Taken from the report's "Machine name" line; "Not available" remains when no chunk
        // counted as system information.
        std::string device;
    } cases[] = {
        {"no chunks but the count",
         []
         {
             DxFrame f;
             f.chunkCount = 1; // the table is at the end of the file: the walk stops
             return f;
         }(),
         "DirectX 11", "Sample.exe", "Not available"},
        {"short version text", WithVersion("DX"), "DirectX ", "Sample.exe", "Sample PC"},
        {"three-character version", WithVersion("D3D"), "DirectX D", "Sample.exe", "Sample PC"},
        {"application fills its room",
         []
         {
             DxFrame f = ZovTest::SampleDx11Frame();
             f.application = std::string(40, 'a');
             return f;
         }(),
         "DirectX 11", std::string(32, 'a'), "Sample PC"},
        {"type 0x0900 is system information",
         WithSystemInfo(ZovTest::SystemInfoChunkData(u"", u"Machine name: M9"), 0x0900), "DirectX 11",
         "Sample.exe", "M9"},
        {"type 0x0A00 is not", WithSystemInfo(ZovTest::SystemInfoChunkData(u"", u"Machine name: M9"), 0x0A00),
         "DirectX 11", "Sample.exe", "Not available"},
        {"only the first system-information chunk counts",
         []
         {
             DxFrame f = WithSystemInfo(ZovTest::SystemInfoChunkData(u"L", u"Machine name: First"));
             // Passing a vector's own element to push_back is allowed, even if the vector has to
             // reallocate.
             f.chunks.push_back(f.chunks[0]);
             // The copy keeps the type and subtype, so both chunks qualify and only their order
             // can decide between them.
             f.chunks[1].data = ZovTest::SystemInfoChunkData(u"L", u"Machine name: Second");
             return f;
         }(),
         "DirectX 11", "Sample.exe", "First"},
        {"non-ASCII text",
         WithSystemInfo(ZovTest::SystemInfoChunkData(u"Étiquette", u"Machine name: M\u00FCller-PC\u20AC")),
         "DirectX 11", "Sample.exe", "M\xC3\xBCller-PC\xE2\x82\xAC"},
        // Odd byte counts: the label's stray byte is skipped, the report's dropped.
        {"odd byte counts",
         []
         {
             ZovTest::ByteWriter data;
             // The layout is label byte count, label, report byte count, report. The label's 3
             // bytes are one UTF-16 unit and a stray byte; without skipping that byte the next
             // count would be read from the wrong place. The report has 17 units, 34 bytes, and
             // the final '!' makes 35. Bytes needs the explicit length 3 because the literal
             // contains a zero.
             data.U32(3).Raw(Bytes("a\0b", 3)).U32(2 * 17 + 1).Utf16(u"Machine name: Odd").U8('!');
             return WithSystemInfo(data.Data());
         }(),
         "DirectX 11", "Sample.exe", "Odd"},
    };
    for (const auto& c : cases)
    {
        FileStats stats;
        const Bytes bytes = ZovTest::DxFrameBytes(c.frame);
        ASSERT_EQ(Parse(bytes, stats), StorageError::Ok) << c.name;
        EXPECT_EQ(stats.api, c.api) << c.name;
        EXPECT_EQ(stats.application, c.application) << c.name;
        // The report is UTF-16 in the file and the result is UTF-8: U+00FC becomes C3 BC and
        // U+20AC becomes E2 82 AC.
        EXPECT_EQ(stats.device, c.device) << c.name;
        EXPECT_EQ(stats.size, bytes.size()) << c.name;
    }
}

TEST(DxFrameStatsTest, ThumbnailIsReadAfterAWalkThatRanIntoTheEndOfTheFile)
{
    // The BMP is stored as chunk data before the table; the table claims one entry more than the file
    // holds, so the walk stops at the end of the file.
    DxFrame frame;
    frame.chunks.push_back({0x0100, 0x0001, ZovTest::BmpImage(8, 4, 24, ZovTest::CoordinateRows(8, 4, 3))});
    frame.chunkCount = 2;
    // 296 is the header's length, so the offset points at the first chunk's data, where the BMP
    // begins.
    frame.thumbnailOffset = 296;
    FileStats stats;
    ASSERT_EQ(Parse(ZovTest::DxFrameBytes(frame), stats), StorageError::Ok);
    // The read that failed at the end of the file must not spoil the later seek back to the
    // thumbnail.
    ASSERT_TRUE(stats.thumbnail);
    EXPECT_EQ(stats.thumbnailWidth, 400);
    EXPECT_EQ(stats.thumbnailHeight, 200);
    EXPECT_EQ(ZovTest::ThumbnailPixel(stats, 199, 0), 0xFF5A0000u);
}

TEST(DxFrameStatsTest, WithoutSystemInformationOrThumbnail)
{
    DxFrame frame;
    frame.chunks.push_back({0x0100, 0x0001, Bytes(8, 'x')});
    FileStats stats;
    // A preset value shows whether the parser writes the field: without a thumbnail it must leave
    // the 5 alone, not reset it to 0.
    stats.thumbnailWidth = 5;
    const Bytes bytes = ZovTest::DxFrameBytes(frame);
    ASSERT_EQ(Parse(bytes, stats), StorageError::Ok);
    EXPECT_EQ(stats.device, "Not available");
    EXPECT_EQ(stats.gpu, "Not available");
    EXPECT_EQ(stats.width, 0);
    EXPECT_EQ(stats.height, 0);
    EXPECT_EQ(stats.size, bytes.size());
    EXPECT_EQ(stats.systemInfo, "");
    EXPECT_EQ(stats.thumbnailWidth, 5);
    EXPECT_FALSE(stats.thumbnail);
}

TEST(DxFrameStatsTest, ErrorsOfHeaderChunksAndThumbnail)
{
    const Bytes sample = ZovTest::DxFrameBytes(ZovTest::SampleDx11Frame());
    // Overwrites one field in a copy of the finished file, so the length and the other offsets
    // stay as they were. A width of 4 writes 32 bits; any other width writes 64.
    const auto patched = [&](size_t offset, uint64_t value, size_t width)
    {
        ZovTest::ByteWriter writer;
        writer.Raw(sample);
        width == 4 ? writer.PutU32At(offset, static_cast<uint32_t>(value)) : writer.PutU64At(offset, value);
        return writer.Data();
    };
    // Rebuilds the whole file from a changed struct, for cases where the content itself is wrong
    // and not just a field that points to it.
    const auto frame = [](const std::function<void(DxFrame&)>& change)
    {
        DxFrame f = ZovTest::SampleDx11Frame();
        change(f);
        return ZovTest::DxFrameBytes(f);
    };
    // The field is 8 bytes wide, but the sample is small enough for its low 32 bits to hold the
    // whole offset.
    const uint64_t tableOffset = ZovTest::ReadU32(sample, 244);
    // Entries are 24 bytes each, and an entry's data offset lies 8 bytes into it, which is why the
    // cases below patch systemInfoEntry + 8.
    const size_t systemInfoEntry = static_cast<size_t>(tableOffset) + 24; // the second entry
    const struct
    {
        const char* name;
        Bytes bytes;
        // A table that ends between entries stops the walk quietly, but an entry that is cut in
        // the middle is an error. For thumbnails, a bad offset or a missing BM gives BadHeader,
        // while an image whose rows cannot be read gives Truncated. A negative height counts among
        // the latter, although its 4 x 4 x 4 = 64 bytes are present.
        uint32_t expected;
    } cases[] = {
        {"shorter than the header", sample.substr(0, 295), StorageError::BadHeader},
        {"header size 295", patched(4, 295, 4), StorageError::BadHeader},
        {"chunk count 0", patched(12, 0, 4), StorageError::BadHeader},
        {"chunk table offset beyond any stream", patched(244, ~uint64_t(0), 8), StorageError::BadHeader},
        // The seek itself succeeds there; the first entry's read would fail and end the walk quietly.
        {"chunk table offset past the end of the file", patched(244, sample.size() + 1, 8),
         StorageError::BadHeader},
        {"entry cut after its first 8 bytes", sample.substr(0, tableOffset + 24 + 8),
         StorageError::BadHeader},
        {"system-information data beyond the file", patched(systemInfoEntry + 8, sample.size() + 100, 8),
         StorageError::BadHeader},
        {"label count cut by the end of the file", patched(systemInfoEntry + 8, sample.size() - 2, 8),
         StorageError::BadHeader},
        {"label length beyond the file",
         frame(
             [](DxFrame& f) {
                 // The label claims 4,294,967,295 bytes and the chunk holds none, so the length
                 // has to be checked against the file before it is used.
                 f.chunks = {{0x0800, 0x0101, ZovTest::ByteWriter().U32(0xFFFFFFFF).Data()}};
             }),
         StorageError::BadHeader},
        {"text length beyond the file",
         frame(
             [](DxFrame& f)
             {
                 // The label is valid here, 2 bytes for one unit, so the failure can only come
                 // from the report's length, which is far larger than the file.
                 f.chunks = {{0x0800, 0x0101,
                              ZovTest::ByteWriter().U32(2).Utf16(u"L").U32(0xFFFFFFF0).Utf16(u"Ma").Data()}};
             }),
         StorageError::BadHeader},
        {"unreadable number in the report",
         frame(
             [](DxFrame& f) {
                 f.chunks = {{0x0800, 0x0101, ZovTest::SystemInfoChunkData(u"", u"Active driver number: ?")}};
             }),
         StorageError::BadHeader},
        {"thumbnail offset beyond the file", patched(276, sample.size() + 1, 8), StorageError::BadHeader},
        {"thumbnail offset beyond any stream", patched(276, ~uint64_t(0), 8), StorageError::BadHeader},
        {"thumbnail without BM", frame([](DxFrame& f) { f.thumbnail = Bytes(60, '\0'); }),
         StorageError::BadHeader},
        {"thumbnail larger than the file",
         frame([](DxFrame& f) { f.thumbnail = ZovTest::BmpImage(4000, 4000, 32, Bytes()); }),
         StorageError::Truncated},
        {"top-down thumbnail",
         frame([](DxFrame& f) { f.thumbnail = ZovTest::BmpImage(4, -4, 32, Bytes(64, 'x')); }),
         StorageError::Truncated},
        {"palette thumbnail",
         frame([](DxFrame& f) { f.thumbnail = ZovTest::BmpImage(4, 4, 8, Bytes(16, 'x')); }),
         StorageError::Ok},
    };
    for (const auto& c : cases)
    {
        FileStats stats;
        EXPECT_EQ(Parse(c.bytes, stats), c.expected) << c.name;
        FileStats legacyStats;
        // The bytes carry a Direct3D 11 version, yet the other-version parser must give the same
        // code: ParseStats does not turn a file away for its version, which is decided when
        // listing. A separate FileStats keeps the first run's results out of the second.
        EXPECT_EQ(Parse(c.bytes, legacyStats, LegacyDXFrameStatParser::Instance()), c.expected) << c.name;
    }
    FileStats stats;
    ZovTest::TempDir dir;
    EXPECT_EQ(DXFrameStatParser::Instance().ParseStats(stats, dir / "missing.zov_frame", "", Os()),
              StorageError::OpenFailed);
    // A folder with a frame's name fails in the same way as a missing file, not as a bad header.
    EXPECT_EQ(DXFrameStatParser::Instance().ParseStats(stats, dir.MakeDir("x.zov_frame"), "", Os()),
              StorageError::OpenFailed);
}

TEST(DxFrameStatsTest, SystemInformationTextIsKeptWhenItsNumbersFail)
{
    DxFrame frame =
        WithSystemInfo(ZovTest::SystemInfoChunkData(u"", u"Machine name: PC\nActive driver number: x\n"));
    FileStats stats;
    ASSERT_EQ(Parse(ZovTest::DxFrameBytes(frame), stats), StorageError::BadHeader);
    // Results are not rolled back on failure: what was read before the bad number, and the full
    // report text, stay in stats next to the error code.
    EXPECT_EQ(stats.device, "PC");
    EXPECT_EQ(stats.systemInfo, "Machine name: PC\nActive driver number: x\n");
}

TEST(SingleFileCaptureTest, RenameDeleteAndListKeepTheCompanionAlongside)
{
    ZovTest::TempDir dir;
    const FileStatParser& parser = DXFrameStatParser::Instance();
    const std::string frame = ZovTest::WriteDxFrame(dir.Path(), "a.zov_frame");
    dir.WriteFile("a.zov_settings", "settings");

    ASSERT_TRUE(parser.Move(frame, "b.zov_frame", Os()));
    // Takes the old path although the frame has already left it; both companion names are worked
    // out from the old path and the new file name.
    ASSERT_TRUE(parser.MoveCompanion(frame, "b.zov_frame", Os()));
    EXPECT_FALSE(Os().IsFile(frame.c_str()));
    EXPECT_FALSE(Os().IsFile((dir / "a.zov_settings").c_str()));
    EXPECT_EQ(ZovTest::ReadFile(dir / "b.zov_settings"), "settings");

    // The existing entry shows that names are appended and the caller's list is not cleared.
    std::vector<std::string> names{"earlier"};
    uint64_t size = 0;
    EXPECT_EQ(parser.ListCaptureFiles(dir.Path(), "b.zov_frame", Os(), names, size), StorageError::Ok);
    // The companion lies in the same folder but is neither listed nor counted in the size.
    EXPECT_EQ(names, (std::vector<std::string>{"earlier", "b.zov_frame"}));
    EXPECT_EQ(size, Os().FileSize((dir / "b.zov_frame").c_str()));
    EXPECT_EQ(parser.Size(dir / "b.zov_frame", Os()), size);
    EXPECT_EQ(parser.ExtraKind(dir / "b.zov_frame", Os()), 0u);

    // Renaming onto a taken name fails and leaves both files.
    const std::string other = ZovTest::WriteDxFrame(dir.Path(), "c.zov_frame");
    EXPECT_FALSE(parser.Move(other, "b.zov_frame", Os()));
    EXPECT_TRUE(Os().IsFile(other.c_str()));

    // Without a companion both companion operations succeed.
    EXPECT_TRUE(parser.MoveCompanion(other, "d.zov_frame", Os()));
    EXPECT_TRUE(parser.RemoveCompanion(other, "", Os()));

    ASSERT_TRUE(parser.Remove(dir / "b.zov_frame", "", Os()));
    // The frame is already gone at this point, so removing the companion must not depend on
    // finding it.
    ASSERT_TRUE(parser.RemoveCompanion(dir / "b.zov_frame", "", Os()));
    EXPECT_FALSE(Os().IsFile((dir / "b.zov_frame").c_str()));
    EXPECT_FALSE(Os().IsFile((dir / "b.zov_settings").c_str()));
    // Removing a missing capture fails, unlike removing a missing companion, which counts as done.
    EXPECT_FALSE(parser.Remove(dir / "b.zov_frame", "", Os()));
}
