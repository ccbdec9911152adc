/*
 * Exercises the parser of .zov_trace folders by building real folders in a temporary directory and
 * running it over them. The tables of cases start from a complete sample trace, change a few parts
 * and state what must come back, so the rules for flush.txt, data.txt, info.json and the preview
 * images can be read off the tables. The tests follow the parser from recognising a folder,
 * through the extra kind bit and the listing, to filling a FileStats. One parser instance serves
 * them, so cases differ only in what is on disk.
 */
#include "Utils/CaptureFileManager/src/ZOVTraceStatParser.h"

#include "Utils/CaptureFileManager/src/FileStats.h"
#include "Utils/CaptureFileManager/src/OSLayer.h"
#include "Utils/CaptureFileManager/src/StorageError.h"
#include "Utils/CaptureFileManager/src/StorageFile.h"

#include "CaptureFiles.h"
#include "ParserTestSupport.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <sstream>

#include <sys/stat.h>

using namespace CaptureFilesStorage;
namespace Kind = CaptureFilesStorage::CaptureKind;
using ZovTest::Bytes;
using ZovTest::Os;
using ZovTest::TraceFolder;

namespace
{
const ZOVTraceStatParser& Parser()
{
    return ZOVTraceStatParser::Instance();
}

// Applies the change to a full sample trace and returns the result, so a case names only its
// deviation and the other parts stay as the sample has them.
TraceFolder Trace(const std::function<void(TraceFolder&)>& change)
{
    return ZovTest::Changed(ZovTest::SampleTrace(), change);
}

// A 1 x 1 image of each preview kind, told apart by the colour of its one pixel.
Bytes BmpPixel(char blue)
{
    // A 24-bit BMP stores blue, green, red, so blue comes first. The braces build a string of
    // exactly three bytes, zeros included.
    return ZovTest::BmpImage(1, 1, 24, Bytes{blue, 0, 0});
}
Bytes TgaPixel(char blue)
{
    return ZovTest::TgaImage(1, 1, 24, Bytes{blue, 0, 0});
}
Bytes PngPixel(char blue)
{
    // PNG samples run red, green, blue, alpha. The preview test expects 0xFF in the top byte for
    // this pixel, so the 0x7F must not reach the thumbnail, nor darken the colour: scaling 3 by it
    // would leave about 1.
    return ZovTest::PngImage(1, 1, Bytes{0, 0, blue, 0x7F});
}
} // namespace

TEST(TraceStatParserTest, RecognisesFoldersWithANonEmptyFlushFile)
{
    ZovTest::TempDir dir;
    const struct
    {
        const char* name;
        // Builds the folder when the case runs and returns its path, so an entry can take extra
        // steps such as adding a directory or a link.
        std::function<std::string()> make;
        bool matches;
    } cases[] = {
        {"sample trace", [&] { return ZovTest::WriteTraceFolder(dir.Path(), "a.zov_trace"); }, true},
        {"only flush.txt",
         [&]
         {
             // Assigning a default TraceFolder drops what the sample had put in. The expected
             // match relies on that default carrying a non-empty flush.txt.
             return ZovTest::WriteTraceFolder(dir.Path(), "b.zov_trace",
                                              Trace([](TraceFolder& t) { t = TraceFolder(); }));
         },
         true},
        {"empty flush.txt",
         [&]
         {
             // flushTxt is an optional: an empty value gives a file of zero bytes, while reset()
             // in the next case leaves the file out. Both must be refused.
             return ZovTest::WriteTraceFolder(dir.Path(), "c.zov_trace",
                                              Trace([](TraceFolder& t) { t.flushTxt = Bytes(); }));
         },
         false},
        {"no flush.txt",
         [&]
         {
             return ZovTest::WriteTraceFolder(dir.Path(), "d.zov_trace",
                                              Trace([](TraceFolder& t) { t.flushTxt.reset(); }));
         },
         false},
        {"flush.txt is a folder",
         [&]
         {
             // flush.txt is left out first so that its name is free for the directory made next. A
             // check for mere existence would accept this folder.
             const std::string path = ZovTest::WriteTraceFolder(
                 dir.Path(), "e.zov_trace", Trace([](TraceFolder& t) { t.flushTxt.reset(); }));
             dir.MakeDir("e.zov_trace/data/flush.txt/x");
             return path;
         },
         false},
        {"a file named like a trace", [&] { return dir.WriteFile("f.zov_trace", "1"); }, false},
        {"the bare extension", [&] { return ZovTest::WriteTraceFolder(dir.Path(), ".zov_trace"); }, false},
        {"another case", [&] { return ZovTest::WriteTraceFolder(dir.Path(), "G.ZOV_TRACE"); }, false},
        {"another extension", [&] { return ZovTest::WriteTraceFolder(dir.Path(), "h.zov_tracex"); }, false},
        {"a link to a trace",
         [&]
         {
             // The target is a sample trace lacking only the extension, which the link supplies.
             // That leaves the link itself as the reason for the refusal.
             const std::string target = ZovTest::WriteTraceFolder(dir.Path(), "target");
             std::filesystem::create_directory_symlink(target, dir / "i.zov_trace");
             return dir / "i.zov_trace";
         },
         false},
        {"missing", [&] { return dir / "none.zov_trace"; }, false},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(Parser().Matches(c.make(), Os()), c.matches) << c.name;
    }
}

// ExtraKind compares the whole value of the first application line. One CR before the LF is
// dropped, so "System View\r\n" matches, but "System View\r\r\n" keeps a CR in the value and does
// not. An empty first value also settles the answer, even when a later line would match.
TEST(TraceStatParserTest, SystemViewBitComesFromTheFirstApplicationLine)
{
    const struct
    {
        const char* name;
        // nullopt leaves data.txt out of the folder, which must simply give no extra bit.
        std::optional<Bytes> dataTxt;
        uint32_t extra;
    } cases[] = {
        {"system view, LF", ZovTest::TraceDataTxt("System View", "\n"), Kind::SystemTrace},
        {"system view, CR LF", ZovTest::TraceDataTxt("System View", "\r\n"), Kind::SystemTrace},
        {"system view, last line without an end", Bytes("api=x\napplication=System View"), Kind::SystemTrace},
        {"a longer name", Bytes("application=System Viewer\n"), 0},
        {"a second CR is text", Bytes("application=System View\r\r\n"), 0},
        {"an application", ZovTest::TraceDataTxt("Sample.exe"), 0},
        {"the first application line decides", Bytes("application=\napplication=System View\n"), 0},
        {"key inside the line", Bytes("xapplication=System View\n"), 0},
        {"no application line", Bytes("api=Vulkan\n"), 0},
        {"no data.txt", std::nullopt, 0},
    };
    ZovTest::TempDir dir;
    int n = 0;
    for (const auto& c : cases)
    {
        // The counter gives each case its own folder, 1.zov_trace, 2.zov_trace and so on, so
        // nothing written for one case can reach the next.
        const std::string path =
            ZovTest::WriteTraceFolder(dir.Path(), std::to_string(++n) + ".zov_trace",
                                      Trace([&](TraceFolder& t) { t.dataTxt = c.dataTxt; }));
        EXPECT_EQ(Parser().ExtraKind(path, Os()), c.extra) << c.name;
    }
}

TEST(TraceStatParserTest, ListedWithTheSystemViewBitAndTheFolderSize)
{
    ZovTest::TempDir dir;
    const std::string app = ZovTest::WriteTraceFolder(dir.Path(), "app.zov_trace");
    const std::string system =
        ZovTest::WriteTraceFolder(dir.Path(), "sys.zov_trace", ZovTest::SampleSystemViewTrace());
    // Collect appends to the vector it is given, so the order of the calls fixes the indices used
    // below. The missing folder comes last and must add nothing.
    std::vector<StorageFile> files;
    Parser().Collect(files, app, Os());
    Parser().Collect(files, system, Os());
    Parser().Collect(files, dir / "nothing.zov_trace", Os());
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(files[0].name, "app.zov_trace");
    EXPECT_EQ(files[0].kind, Kind::Trace);
    EXPECT_EQ(files[1].kind, Kind::Trace | Kind::SystemTrace);
    const ZovTest::TraceFolder sample = ZovTest::SampleTrace();
    // Taken from the sample's own lengths, so a different data.txt or BMP in the sample needs no
    // new number here.
    EXPECT_EQ(files[0].size, 1 + sample.dataTxt->size() + sample.previewBmp.size());
    EXPECT_EQ(files[0].lastWriteTime, Os().LastWriteTime(app.c_str()));
}

// A key is found anywhere in the line, but its value is cut at the key's length counted from the
// start of the line. In "  api=X" the key sits at offset 2, yet the value starts at offset 4 and
// reads "i=X".
TEST(TraceStatParserTest, DataTxtKeysValuesAndStopRule)
{
    struct Expected
    {
        // False means that a resolution could not be read. Values from earlier lines stay and
        // later lines are skipped: after "api=A", a bad resolution and "device=D", api is A and
        // device is empty.
        bool ok;
        std::string api, device, gpu, application;
        int32_t width, height;
    };
    // In "device=api=X" the key api is tried before device, so the line sets api to "ce=api=X" and
    // leaves device empty. Repeated keys overwrite until all five have been seen. The rest is then
    // not read, which is why the late "resolution=bad" causes no failure.
    const struct
    {
        const char* name;
        Bytes text;
        // Leading blanks and one sign are accepted in a resolution, and a number ends at the first
        // non-digit, so "640px480p" gives 640 and 480. Without an x the one number serves for both
        // sides. 2147483648 is one above the 32-bit maximum and fails, as does a part without
        // digits.
        Expected expected;
    } cases[] = {
        {"sample",
         ZovTest::TraceDataTxt("System View"),
         {true, "Vulkan 1.3", "Sample PC", "GPU A/GPU B", "System View", 1920, 1080}},
        {"a key after the start: the value skips the key's length",
         "  api=X\n",
         {true, "i=X", "", "", "", 0, 0}},
        {"keys are tried in order", "device=api=X\n", {true, "ce=api=X", "", "", "", 0, 0}},
        {"a later line replaces", "api=A\napi=B\n", {true, "B", "", "", "", 0, 0}},
        {"reading stops once all five were seen",
         "api=A\nresolution=1x2\ndevice=D\ngpu=G\napplication=P\napi=Late\nresolution=bad\n",
         {true, "A", "D", "G", "P", 1, 2}},
        {"empty and unknown lines", "\n\r\nfoo=bar\ndevice=D\n", {true, "", "D", "", "", 0, 0}},
        {"one CR stripped", "device=D\r\r\n", {true, "", "D\r", "", "", 0, 0}},
        {"resolution without x", "resolution=800\n", {true, "", "", "", "", 800, 800}},
        {"resolution with blanks and signs", "resolution= +1280 x-720\n", {true, "", "", "", "", 1280, -720}},
        {"resolution stops at a non-digit", "resolution=640px480p\n", {true, "", "", "", "", 640, 480}},
        {"resolution at the limits",
         "resolution=2147483647x-2147483648\n",
         {true, "", "", "", "", 2147483647, -2147483648}},
        {"resolution without a number", "api=A\nresolution=x480\ndevice=D\n", {false, "A", "", "", "", 0, 0}},
        {"resolution beyond 32 bits", "resolution=2147483648x1\n", {false, "", "", "", "", 0, 0}},
        {"resolution of a sign alone", "resolution=+x1\n", {false, "", "", "", "", 0, 0}},
        {"resolution of two signs", "resolution=+-1x1\n", {false, "", "", "", "", 0, 0}},
        {"resolution of a huge number",
         "resolution=" + std::string(5000, '9') + "\n",
         {false, "", "", "", "", 0, 0}},
    };
    for (const auto& c : cases)
    {
        // A fresh record for each case, since an empty expected string means that the key was not
        // stored.
        FileStats stats;
        std::istringstream lines(c.text);
        EXPECT_EQ(ParseTraceData(stats, lines), c.expected.ok) << c.name;
        EXPECT_EQ(stats.api, c.expected.api) << c.name;
        EXPECT_EQ(stats.device, c.expected.device) << c.name;
        EXPECT_EQ(stats.gpu, c.expected.gpu) << c.name;
        EXPECT_EQ(stats.application, c.expected.application) << c.name;
        // After a failure the cases make no promise about width and height.
        if (c.expected.ok)
        {
            EXPECT_EQ(stats.width, c.expected.width) << c.name;
            EXPECT_EQ(stats.height, c.expected.height) << c.name;
        }
    }
}

TEST(TraceStatParserTest, DataTxtThatCannotBeOpenedFails)
{
    ZovTest::TempDir dir;
    FileStats stats;
    EXPECT_FALSE(ParseTraceDataTxt(stats, dir / "missing.txt", Os()));
    // Commas in the gpu value come back as slashes. The record of the failed call is reused, so
    // that failure must not hinder this one.
    EXPECT_TRUE(ParseTraceDataTxt(stats, dir.WriteFile("data.txt", "gpu=a,b,c\n"), Os()));
    EXPECT_EQ(stats.gpu, "a/b/c");
}

TEST(TraceStatParserTest, ParsesTheSampleTrace)
{
    ZovTest::TempDir dir;
    const std::string path = ZovTest::WriteTraceFolder(dir.Path(), "t.zov_trace");
    FileStats stats;
    // systemInfo is not filled from a trace and has to survive the call, while an old gpu value
    // must give way to the one from data.txt.
    stats.systemInfo = "kept";
    stats.gpu = "replaced";
    ASSERT_EQ(Parser().ParseStats(stats, path, "", Os()), StorageError::Ok);
    EXPECT_EQ(stats.api, "Vulkan 1.3");
    EXPECT_EQ(stats.application, "Sample.exe");
    EXPECT_EQ(stats.device, "Sample PC");
    EXPECT_EQ(stats.gpu, "GPU A/GPU B");
    EXPECT_EQ(stats.width, 1920);
    EXPECT_EQ(stats.height, 1080);
    EXPECT_EQ(stats.systemInfo, "kept");
    EXPECT_EQ(stats.size, Parser().Size(path, Os()));
    EXPECT_EQ(stats.thumbnailWidth, 400);
    EXPECT_EQ(stats.thumbnailHeight, 200);
    // Bottom-up rows: the top output row is the last stored row (row 31, column 0).
    EXPECT_EQ(ZovTest::ThumbnailPixel(stats, 0, 0), 0xFF5A1F00u);
}

// The device field shows how far ParseStats got. It starts as "old": an empty result means that it
// was cleared but no device was read, and "Sample PC" means that data.txt was read before a later
// step failed.
TEST(TraceStatParserTest, ParseStatsCodesInTheirOrder)
{
    const struct
    {
        const char* name;
        std::function<void(TraceFolder&)> change;
        // A preview is optional, so a trace with none gives Ok. One that is present but broken,
        // here just the two bytes "BM", fails the call with BadHeader, though the fields from
        // data.txt stay filled.
        uint32_t code;
        const char* device = ""; // cleared first, then read from data.txt
    } cases[] = {
        {"no data.txt", [](TraceFolder& t) { t.dataTxt.reset(); }, StorageError::OpenFailed},
        {"no data.txt and no info.json",
         [](TraceFolder& t)
         {
             t.dataTxt.reset();
             t.infoJson.reset();
         },
         StorageError::OpenFailed},
        {"data.txt is a folder",
         [](TraceFolder& t)
         {
             t.dataTxt.reset();
             // A file below data/data.txt turns that name into a directory, which must give the
             // same code as a missing file.
             t.files.emplace_back("data/data.txt/x", "");
         },
         StorageError::OpenFailed},
        {"bad resolution before a missing info.json",
         [](TraceFolder& t)
         {
             // Both parts are faulty and their codes differ, so BadHeader shows that data.txt is
             // parsed before the lack of info.json is reported.
             t.dataTxt = "resolution=x\n";
             t.infoJson.reset();
         },
         StorageError::BadHeader},
        {"no info.json", [](TraceFolder& t) { t.infoJson.reset(); }, StorageError::OpenFailed, "Sample PC"},
        {"a broken preview", [](TraceFolder& t) { t.previewBmp = "BM"; }, StorageError::BadHeader,
         "Sample PC"},
        {"no preview", [](TraceFolder& t) { t.previewBmp.clear(); }, StorageError::Ok, "Sample PC"},
    };
    ZovTest::TempDir dir;
    int n = 0;
    for (const auto& c : cases)
    {
        const std::string path =
            ZovTest::WriteTraceFolder(dir.Path(), std::to_string(++n) + ".zov_trace", Trace(c.change));
        FileStats stats;
        stats.device = "old";
        EXPECT_EQ(Parser().ParseStats(stats, path, "", Os()), c.code) << c.name;
        EXPECT_EQ(stats.device, c.device) << c.name;
    }
}

// The blue value 1, 2 or 3 tells which format was taken when several previews are present.
TEST(TraceStatParserTest, PreviewPriorityBmpTgaPng)
{
    const struct
    {
        const char* name;
        std::function<void(TraceFolder&)> change;
        uint32_t pixel; // 0: no thumbnail
    } cases[] = {
        {"all three",
         [](TraceFolder& t)
         {
             t.previewBmp = BmpPixel(1);
             t.previewTga = TgaPixel(2);
             t.previewPng = PngPixel(3);
         },
         0xFF000001u},
        {"tga and png",
         [](TraceFolder& t)
         {
             t.previewBmp.clear();
             t.previewTga = TgaPixel(2);
             t.previewPng = PngPixel(3);
         },
         0xFF000002u},
        {"png alone",
         [](TraceFolder& t)
         {
             // The TGA is not cleared here, so the case depends on the sample trace having none.
             t.previewBmp.clear();
             t.previewPng = PngPixel(3);
         },
         0xFF000003u},
        {"a folder named preview.bmp is passed over",
         [](TraceFolder& t)
         {
             t.previewBmp.clear();
             // The inner file makes preview.bmp a directory. It must count as an absent BMP, so
             // that the TGA is tried, and not as an error.
             t.files.emplace_back("data/preview.bmp/inner", "x");
             t.previewTga = TgaPixel(2);
         },
         0xFF000002u},
        {"none", [](TraceFolder& t) { t.previewBmp.clear(); }, 0},
    };
    ZovTest::TempDir dir;
    int n = 0;
    for (const auto& c : cases)
    {
        const std::string path =
            ZovTest::WriteTraceFolder(dir.Path(), std::to_string(++n) + ".zov_trace", Trace(c.change));
        FileStats stats;
        ASSERT_EQ(Parser().ParseStats(stats, path, "", Os()), StorageError::Ok) << c.name;
        // Zero cannot be confused with a real result, because the other expected pixels carry 0xFF
        // in the top byte.
        if (c.pixel == 0)
        {
            EXPECT_EQ(stats.thumbnail, nullptr) << c.name;
            EXPECT_EQ(stats.thumbnailWidth, 0) << c.name;
            continue;
        }
        ASSERT_NE(stats.thumbnail, nullptr) << c.name;
        EXPECT_EQ(stats.thumbnailWidth, 400) << c.name;
        // The single pixel is enlarged to fill the thumbnail, so the far corner must have its
        // colour too.
        EXPECT_EQ(ZovTest::ThumbnailPixel(stats, 399, 399), c.pixel) << c.name;
    }
}

// Opening a FIFO for reading normally blocks until a writer appears, and none does here. A parser
// that opened one would hang the test, so it has to look at the file type first.
TEST(TraceStatParserTest, FifosNamedLikeItsFilesAreNeverOpened)
{
    ZovTest::TempDir dir;
    // The BMP has to be absent because mkfifo fails when the name exists. data.txt is removed
    // further down for the same reason.
    const std::string path = ZovTest::WriteTraceFolder(dir.Path(), "t.zov_trace",
                                                       Trace([](TraceFolder& t) { t.previewBmp.clear(); }));
    ASSERT_EQ(::mkfifo((path + "/data/preview.bmp").c_str(), 0600), 0);
    FileStats stats;
    EXPECT_EQ(Parser().ParseStats(stats, path, "", Os()), StorageError::Ok);
    EXPECT_EQ(stats.thumbnail, nullptr);

    std::filesystem::remove(path + "/data/data.txt");
    ASSERT_EQ(::mkfifo((path + "/data/data.txt").c_str(), 0600), 0);
    EXPECT_EQ(Parser().ExtraKind(path, Os()), 0u);
    // Unlike the preview, data.txt is required, so a FIFO in its place gives the code of a missing
    // file.
    EXPECT_EQ(Parser().ParseStats(stats, path, "", Os()), StorageError::OpenFailed);
}
