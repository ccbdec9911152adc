/*
 * Checks that a CaptureProbe gives the same answers about one capture as the system layer below
 * it, but with far fewer calls. The probe is built on a CountingOsLayer and a path, then handed to
 * parsers or asked directly, and the counted looks, opens, reads and bytes are compared with the
 * expected cost. The results are also compared with those obtained through the plain layer. The
 * last test covers the limits of what the probe may remember: other paths, changes made through
 * it, and a look supplied by the caller.
 */
#include "Utils/CaptureFileManager/src/CaptureProbe.h"
#include "Utils/CaptureFileManager/src/DX12FrameStatParser.h"
#include "Utils/CaptureFileManager/src/DXFrameStatParser.h"
#include "Utils/CaptureFileManager/src/FileStatParserList.h"
#include "Utils/CaptureFileManager/src/FileStats.h"
#include "Utils/CaptureFileManager/src/LegacyDXFrameStatParser.h"
#include "Utils/CaptureFileManager/src/StorageError.h"
#include "Utils/CaptureFileManager/src/StorageFile.h"

#include "CaptureFiles.h"
#include "CountingOsLayer.h"
#include "TempDir.h"

#include <gtest/gtest.h>

using namespace CaptureFilesStorage;
using ZovTest::CountingOsLayer;

namespace
{
const gear_box::IOSLayer& Os()
{
    return *gear_box::GetOSLayer();
}

// The listing's walk over one entry: every registered parser's Collect.
std::vector<StorageFile> CollectAll(const std::string& path, const gear_box::IOSLayer& os)
{
    // The three parsers are obtained before the walk starts, since the walk reaches only those
    // linked into the list. The returned instances themselves are not needed here.
    static_cast<void>(DXFrameStatParser::Instance());
    static_cast<void>(LegacyDXFrameStatParser::Instance());
    static_cast<void>(DX12FrameStatParser::Instance());
    std::vector<StorageFile> files;
    // All parsers append to the same vector, so a capture claimed by two of them would show up as
    // two entries.
    for (const FileStatParser* parser = FileStatParserList::First(); parser != nullptr;
         parser = parser->Next())
        parser->Collect(files, path, os);
    return files;
}

// Returns the first parser in list order that accepts the path, or null if none does. Passing a
// probe as the layer lets the later parse reuse what the match has read.
const FileStatParser* FirstMatching(const std::string& path, const gear_box::IOSLayer& os)
{
    for (const FileStatParser* parser = FileStatParserList::First(); parser != nullptr;
         parser = parser->Next())
    {
        if (parser->Matches(path, os))
            return parser;
    }
    return nullptr;
}

// The i / 251 term keeps the pattern from repeating every 256 bytes: byte 0 is 0, while byte 256
// is 3328 + 1, which gives 1. Data taken from an offset wrong by 256 is therefore noticed.
std::string Counting(size_t size)
{
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>(i * 13 + i / 251);
    return bytes;
}

// Returns only the bytes ReadAt reports as read, so a read across the end of the file gives a
// shorter string instead of trailing zeros.
std::string ReadThrough(gear_box::IFileReader& reader, uint64_t offset, size_t count)
{
    std::string out(count, '\0');
    out.resize(reader.ReadAt(offset, out.data(), count));
    return out;
}
} // namespace

TEST(CaptureProbeTest, AnswersWhatTheLayerAnswers)
{
    ZovTest::TempDir dir;
    const ZovTest::EntryKinds kinds = ZovTest::MakeEntryKinds(dir);
    for (const std::string& path :
         {kinds.file, kinds.folder, kinds.fifo, kinds.folderLink, kinds.fileLink, dir / "missing"})
    {
        // A new counter and a new probe for each path let the totals below be read as the cost of
        // that path alone.
        CountingOsLayer counting;
        const CaptureProbe probe(counting, path);
        const char* p = path.c_str();
        EXPECT_EQ(probe.IsFile(p), Os().IsFile(p)) << path;
        EXPECT_EQ(probe.IsDirectory(p), Os().IsDirectory(p)) << path;
        EXPECT_EQ(probe.FileSize(p), Os().FileSize(p)) << path;
        EXPECT_EQ(probe.CreationTime(p), Os().CreationTime(p)) << path;
        EXPECT_EQ(probe.LastWriteTime(p), Os().LastWriteTime(p)) << path;
        EXPECT_EQ(probe.Inspect(p).type, Os().Inspect(p).type) << path;
        EXPECT_EQ(probe.GetEntry(p).type, Os().GetEntry(p).type) << path;
        EXPECT_EQ(probe.GetEntry(p).size, Os().GetEntry(p).size) << path;
        EXPECT_EQ(probe.IsDirectory(p), Os().IsDirectory(p)) << path;
        // Only a regular file is opened: a FIFO or folder never reaches the layer's open.
        EXPECT_EQ(probe.OpenForReading(p) != nullptr, Os().IsFile(p)) << path;
        // All the questions above share this one open, and entries that are not regular files cost
        // none.
        EXPECT_EQ(counting.Seen().opens, Os().IsFile(p) ? 1u : 0u) << path;
        // One look, and a second one only to follow a link.
        EXPECT_EQ(counting.Seen().looks,
                  Os().GetEntry(p).type == gear_box::IOSLayer::EntryInfo::Link ? 2u : 1u)
            << path;
    }
}

// Measures a whole walk against its exact cost. The parsers look at the same entry one after
// another, so without the shared probe each of them would add calls of its own.
TEST(CaptureProbeTest, AWalkOfEveryParserLooksOnceOpensOnceAndReadsEachByteOnce)
{
    ZovTest::TempDir dir;
    // For the first two rows the 296 bytes arrive as a signature of 4 and a rest of 292. The file
    // "QZ" ends after 2 bytes, which still takes one read. The last row holds a valid frame, but
    // its file name keeps it from being opened at all.
    const struct
    {
        const char* name;
        ZovTest::Bytes bytes;
        uint32_t kind;
        uint64_t bytesRead; // the signature, and the rest of the header for the two parsers that read it
        uint64_t reads;
    } cases[] = {
        {"a.zov_frame", ZovTest::DxFrameBytes(ZovTest::SampleDx11Frame()), CaptureKind::DxFrame, 296, 2},
        {"b.zov_frame", ZovTest::DxFrameBytes(ZovTest::SampleLegacyDxFrame()), CaptureKind::LegacyDxFrame,
         296, 2},
        {"c.zov_frame", ZovTest::Dx12FrameBytes(ZovTest::SampleDx12Frame()), CaptureKind::Dx12Frame, 4, 1},
        {"d.zov_frame", ZovTest::Bytes("QZ"), 0, 2, 1},
        {"e.zov_other", ZovTest::DxFrameBytes(ZovTest::SampleDx11Frame()), 0, 0, 0},
    };
    for (const auto& c : cases)
    {
        const std::string path = dir.WriteFile(c.name, c.bytes);
        CountingOsLayer counting;
        std::vector<StorageFile> files;
        {
            // The inner scope ends the probe's life before the counts are compared; the close
            // belongs to its destruction and would otherwise be missing from them.
            const CaptureProbe probe(counting, path);
            files = CollectAll(path, probe);
        }
        const CountingOsLayer::Counts& seen = counting.Seen();
        EXPECT_EQ(seen.looks, 1u) << c.name; // the folder parsers look at every entry
        EXPECT_EQ(seen.opens, c.reads > 0 ? 1u : 0u) << c.name;
        EXPECT_EQ(seen.closes, seen.opens) << c.name;
        EXPECT_EQ(seen.reads, c.reads) << c.name;
        EXPECT_EQ(seen.bytesRead, c.bytesRead) << c.name;
        // The same entries as a walk through the plain layer.
        const std::vector<StorageFile> plain = CollectAll(path, Os());
        // Kind 0 marks the rows that no parser may accept. The size is asserted before files[0] is
        // used, as indexing an empty vector is undefined.
        ASSERT_EQ(files.size(), c.kind == 0 ? 0u : 1u) << c.name;
        ASSERT_EQ(plain.size(), files.size()) << c.name;
        if (c.kind != 0)
        {
            EXPECT_EQ(files[0].kind, c.kind) << c.name;
            EXPECT_EQ(files[0].name, plain[0].name);
            EXPECT_EQ(files[0].size, c.bytes.size());
            EXPECT_EQ(files[0].creationTime, plain[0].creationTime);
            EXPECT_EQ(files[0].lastWriteTime, plain[0].lastWriteTime);
        }
    }
}

// Goes one step beyond the walk: a match followed by a full parse must still need a single look
// and a single open, and every compared field must equal that of a parse without a probe.
TEST(CaptureProbeTest, MatchAndParseShareOneOpenAndGiveThePlainResult)
{
    ZovTest::TempDir dir;
    for (const ZovTest::Bytes& bytes : {ZovTest::DxFrameBytes(ZovTest::SampleDx11Frame()),
                                        ZovTest::Dx12FrameBytes(ZovTest::SampleDx12Frame())})
    {
        const std::string path = dir.WriteFile("f.zov_frame", bytes);
        CountingOsLayer counting;
        FileStats stats;
        {
            // The probe has to outlive both the match and the parse, since the bytes and the open
            // file they share belong to it.
            const CaptureProbe probe(counting, path);
            const FileStatParser* parser = FirstMatching(path, probe);
            ASSERT_NE(parser, nullptr);
            ASSERT_EQ(parser->ParseStats(stats, path, "", probe), StorageError::Ok);
        }
        EXPECT_EQ(counting.Seen().looks, 1u);
        EXPECT_EQ(counting.Seen().opens, 1u);
        EXPECT_EQ(counting.Seen().closes, 1u);
        // The header the match read is not read again.
        EXPECT_LE(counting.Seen().bytesRead, bytes.size());

        FileStats plain;
        ASSERT_EQ(FirstMatching(path, Os())->ParseStats(plain, path, "", Os()), StorageError::Ok);
        EXPECT_EQ(stats.device, plain.device);
        EXPECT_EQ(stats.gpu, plain.gpu);
        EXPECT_EQ(stats.api, plain.api);
        EXPECT_EQ(stats.application, plain.application);
        EXPECT_EQ(stats.systemInfo, plain.systemInfo);
        EXPECT_EQ(stats.width, plain.width);
        EXPECT_EQ(stats.size, bytes.size());
        EXPECT_EQ(stats.thumbnailWidth, plain.thumbnailWidth);
        EXPECT_EQ(stats.thumbnailHeight, plain.thumbnailHeight);
        // Both pointers are asserted before they are dereferenced in the comparison that follows.
        ASSERT_TRUE(stats.thumbnail && plain.thumbnail);
        EXPECT_EQ(*stats.thumbnail, *plain.thumbnail);
    }
}

TEST(CaptureProbeTest, ReadsAskOnlyForTheBytesNotReadYet)
{
    ZovTest::TempDir dir;
    const std::string bytes = Counting(10000);
    const std::string path = dir.WriteFile("f.bin", bytes);
    CountingOsLayer counting;
    const CaptureProbe probe(counting, path);
    const std::unique_ptr<gear_box::IFileReader> reader = probe.OpenForReading(path.c_str());
    ASSERT_NE(reader, nullptr);
    // The second step needs 296 bytes but has 4, so it fetches 292. The bytes at 1000 are fetched
    // twice because they do not join the buffered ones; after 296 + 3800 has filled the buffer up
    // to 4096, they cost nothing. The step at 4000 ends at 4200 and fetches all its 200 bytes, not
    // just the 104 beyond the buffer. The last one gets the 10 bytes that exist.
    const struct
    {
        uint64_t offset;
        size_t count;
        uint64_t newReads;
        uint64_t newBytes;
    } steps[] = {
        {0, 4, 1, 4},         {0, 296, 1, 292},
        {100, 150, 0, 0},     {1000, 10, 1, 10},   // not next to the buffered bytes: read, not kept
        {1000, 10, 1, 10},                         //
        {296, 3800, 1, 3800},                      // continues them: kept
        {1000, 10, 0, 0},     {4000, 200, 1, 200}, // beyond the buffer's room
        {9990, 100, 1, 10},
    };
    for (const auto& step : steps)
    {
        // A copy of the totals, so that each step is judged by its own difference and not by the
        // sum of those before it.
        const CountingOsLayer::Counts before = counting.Seen();
        // substr stops at the end of the string just as the read stops at the end of the file, so
        // the step at 9990 needs no special case.
        EXPECT_EQ(ReadThrough(*reader, step.offset, step.count), bytes.substr(step.offset, step.count))
            << step.offset;
        EXPECT_EQ(counting.Seen().reads - before.reads, step.newReads) << step.offset;
        EXPECT_EQ(counting.Seen().bytesRead - before.bytesRead, step.newBytes) << step.offset;
    }
    // A second reader is a view of the same descriptor.
    EXPECT_EQ(ReadThrough(*probe.OpenForReading(path.c_str()), 10, 20), bytes.substr(10, 20));
    EXPECT_EQ(counting.Seen().opens, 1u);

    // A file that ends inside the asked header is not asked again.
    const std::string shortPath = dir.WriteFile("s.bin", bytes.substr(0, 100));
    const CaptureProbe shortProbe(counting, shortPath);
    // The reply of 100 bytes to a request for 296 tells the probe where the file ends. The next
    // request, from 50 on, reaches past that end as well and is answered from the buffer without a
    // read.
    EXPECT_EQ(ReadThrough(*shortProbe.OpenForReading(shortPath.c_str()), 0, 296), bytes.substr(0, 100));
    const uint64_t reads = counting.Seen().reads;
    EXPECT_EQ(ReadThrough(*shortProbe.OpenForReading(shortPath.c_str()), 50, 296), bytes.substr(50, 50));
    EXPECT_EQ(counting.Seen().reads, reads);
}

TEST(CaptureProbeTest, OtherPathsPassThroughAndChangesAreNotAnsweredFromWhatWasKnown)
{
    ZovTest::TempDir dir;
    const std::string path = dir.WriteFile("a.zov_frame", "QZOV and more");
    const std::string other = dir.WriteFile("b.zov_frame", "other");
    CountingOsLayer counting;
    const CaptureProbe probe(counting, path);
    EXPECT_TRUE(probe.IsFile(path.c_str()));
    EXPECT_EQ(probe.FileSize(path.c_str()), 13u);
    EXPECT_TRUE(probe.IsFile(other.c_str()));
    EXPECT_TRUE(probe.IsFile(other.c_str()));
    // One look answers both questions about the probe's own path, and the other path costs one for
    // each of its two.
    EXPECT_EQ(counting.Seen().looks, 3u);
    EXPECT_EQ(ReadThrough(*probe.OpenForReading(other.c_str()), 0, 5), "other");
    EXPECT_EQ(ReadThrough(*probe.OpenForReading(other.c_str()), 0, 5), "other");
    // Nothing is kept for another path either: both opens are for it, as the probe's own file has
    // not been opened yet.
    EXPECT_EQ(counting.Seen().opens, 2u);

    ASSERT_TRUE(probe.RenameFile(path.c_str(), "c.zov_frame"));
    // The look remembered from before the rename said that this is a file, so the answer shows
    // that changes made through the probe discard it.
    EXPECT_FALSE(probe.IsFile(path.c_str()));
    EXPECT_EQ(probe.OpenForReading(path.c_str()), nullptr);
    // Written directly to the folder, not through the probe, which must then still be able to
    // remove it and report it as gone.
    dir.WriteFile("a.zov_frame", "new");
    ASSERT_TRUE(probe.RemoveFile(path.c_str()));
    EXPECT_FALSE(probe.IsFile(path.c_str()));

    // Nothing lies inside a capture that is no folder: asking costs no call. Inside a folder it does.
    counting.Reset();
    const CaptureProbe file(counting, other);
    const std::string inFile = other + "/metadata";
    EXPECT_FALSE(file.IsFile(inFile.c_str()));
    EXPECT_EQ(file.GetEntry(inFile.c_str()).type, gear_box::IOSLayer::EntryInfo::Missing);
    EXPECT_EQ(file.OpenForReading(inFile.c_str()), nullptr);
    EXPECT_EQ(file.FindFirst(other.c_str()), nullptr);
    // The single look found that the path is a file, and that settles all four questions.
    EXPECT_EQ(counting.Seen().looks, 1u);
    const std::string folder = dir.MakeDir("s");
    const std::string inFolder = dir.WriteFile("s/metadata", "m");
    const CaptureProbe folderProbe(counting, folder);
    EXPECT_TRUE(folderProbe.IsFile(inFolder.c_str()));
    // A backslash is accepted as the separator between the folder and the entry too.
    EXPECT_TRUE(folderProbe.IsFile((folder + "\\metadata").c_str()));
    // The file probe accounts for one look. The folder adds one for itself and one for each of the
    // two questions about the entry inside it.
    EXPECT_EQ(counting.Seen().looks, 4u);

    // A walk that looked already (GetEntry) hands its look over: no look of the probe's own.
    gear_box::IOSLayer::EntryInfo known;
    // The values differ from the real file on purpose: it holds 5 bytes, not 77. An answer of 77
    // can only come from the entry handed over.
    known.type = gear_box::IOSLayer::EntryInfo::File;
    known.size = 77;
    known.lastWriteTime = 12345;
    counting.Reset();
    const CaptureProbe told(counting, other, known);
    EXPECT_TRUE(told.IsFile(other.c_str()));
    EXPECT_EQ(told.FileSize(other.c_str()), 77u);
    EXPECT_EQ(told.LastWriteTime(other.c_str()), 12345);
    EXPECT_EQ(counting.Seen().looks, 0u);
}
