/*
 * Times the reading of capture files at three levels: listing a folder through every registered
 * parser, parsing the stats of one file, and making thumbnails from raw pixels, BMP and PNG. The
 * inputs are generated: FrameFolder writes frame files to a temporary folder and removes them at
 * the end, and the image helpers compute full HD pixels. Where two kinds of work are compared,
 * both run in every iteration in alternating order, and the counters carry the separate results,
 * since the benchmark's own time covers the two together.
 */
#include "Utils/CaptureFileManager/src/CaptureProbe.h"
#include "Utils/CaptureFileManager/src/DX12FrameStatParser.h"
#include "Utils/CaptureFileManager/src/DXFrameStatParser.h"
#include "Utils/CaptureFileManager/src/FileStatParserList.h"
#include "Utils/CaptureFileManager/src/FileStats.h"
#include "Utils/CaptureFileManager/src/GLESFrameStatParser.h"
#include "Utils/CaptureFileManager/src/LegacyDXFrameStatParser.h"
#include "Utils/CaptureFileManager/src/OSLayer.h"
#include "Utils/CaptureFileManager/src/StorageFile.h"
#include "Utils/CaptureFileManager/src/Thumbnail.h"

#include "CaptureFiles.h"
#include "CountingOsLayer.h"
#include "GlesFrames.h"

#include <benchmark/benchmark.h>
#include <stb/stb_image.h>
#include <stb/stb_image_write.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <sstream>

using namespace CaptureFilesStorage;

namespace
{
// A folder of 1,000 frame files, the given files in turn (by default Direct3D 11, other-version and
// Direct3D 12).
class FrameFolder
{
public:
    FrameFolder()
        : FrameFolder({ZovTest::DxFrameBytes(ZovTest::SampleDx11Frame()),
                       ZovTest::DxFrameBytes(ZovTest::SampleLegacyDxFrame()),
                       ZovTest::Dx12FrameBytes(ZovTest::SampleDx12Frame())})
    {
    }
    // The list must not be empty, because its size is the divisor that picks the content of each
    // file.
    explicit FrameFolder(const std::vector<ZovTest::Bytes>& files)
    {
        std::random_device random;
        // The random number keeps runs at the same time, and folders that live side by side in one
        // benchmark, apart from each other.
        m_path = std::filesystem::temp_directory_path() / ("zov-bench-frames-" + std::to_string(random()));
        std::filesystem::create_directories(m_path);
        for (size_t i = 0; i < 1000; ++i)
        {
            // With the three default files, frame0, frame3 and so on get the first one: 334 files
            // of the first kind and 333 of each other. frame0 holds the first given file, which
            // the single-file benchmarks rely on.
            ZovTest::WriteBytes(m_path.string(), "frame" + std::to_string(i) + ".zov_frame",
                                files[i % files.size()]);
        }
    }
    ~FrameFolder() { std::filesystem::remove_all(m_path); }

    std::string Path() const { return m_path.string(); }

private:
    std::filesystem::path m_path;
};

// What a listing does: every parser's Collect for every folder entry, through one probe an entry.
size_t ListFolder(const std::string& folder, const gear_box::IOSLayer& os)
{
    std::vector<StorageFile> files;
    gear_box::IOSLayer::FindRecord* handle = os.FindFirst(folder.c_str());
    // An empty name marks the end of the folder.
    for (std::string name = os.FindNext(handle); !name.empty(); name = os.FindNext(handle))
    {
        // The probe is made once per entry and passed to every parser, so that they can share what
        // has been read of the file instead of each reading it again.
        const CaptureProbe probe(os, os.JoinPath(folder.c_str(), name.c_str()));
        // The list holds the parsers that have registered, which is why the benchmarks call the
        // Instance accessors before they list a folder.
        for (const FileStatParser* parser = FileStatParserList::First(); parser != nullptr;
             parser = parser->Next())
        {
            parser->Collect(files, probe.Path(), probe);
        }
    }
    os.FindClose(handle);
    return files.size();
}

void BM_ListThousandFrameFiles(benchmark::State& state)
{
    // The local storage calls every accessor; so does the benchmark, to link and register each parser.
    DXFrameStatParser::Instance();
    LegacyDXFrameStatParser::Instance();
    DX12FrameStatParser::Instance();
    const FrameFolder folder;
    const gear_box::IOSLayer& os = *gear_box::GetOSLayer();
    ListFolder(folder.Path(), os); // warm
    // On Linux rchar counts the bytes that the process asked for through read calls, including
    // those served from the page cache, so a warm cache does not hide reads. It is taken after the
    // warming pass to leave that pass out.
    const uint64_t readBefore = ZovTest::ProcessIoCount("rchar:");
    size_t listed = 0;
    for (auto _ : state)
    {
        listed = ListFolder(folder.Path(), os);
        benchmark::DoNotOptimize(listed);
    }
    // With the sizes given below, one listing reads 667 x 296 + 333 x 4 = 198,764 bytes, about 199
    // for each of the 1,000 files.
    const uint64_t read = ZovTest::ProcessIoCount("rchar:") - readBefore;
    state.counters["listed"] = static_cast<double>(listed);
    // Direct3D 11 / other-version files: their 296-byte header once, whichever parsers read it; Direct3D
    // 12 files: 4 bytes (12 KB a file would mean whole buffers were read).
    state.counters["bytes_read_per_file"] =
        static_cast<double>(read) / (static_cast<double>(state.iterations()) * 1000.0);
}
BENCHMARK(BM_ListThousandFrameFiles)->Unit(benchmark::kMillisecond);

std::vector<unsigned char> FullHdPixels()
{
    std::vector<unsigned char> pixels(1920 * 1080 * 4);
    for (size_t i = 0; i < pixels.size(); ++i)
    {
        // The cast keeps the low eight bits, so the bytes run 0, 7, 14, 21 and so on, and repeat
        // after 256. A row of 7,680 bytes is exactly 30 such cycles, so all rows are alike.
        pixels[i] = static_cast<unsigned char>(i * 7);
    }
    return pixels;
}

void BM_MakeThumbnailFullHd32(benchmark::State& state)
{
    const std::vector<unsigned char> pixels = FullHdPixels();
    for (auto _ : state)
    {
        // New stats in each iteration, so no thumbnail of an earlier one is at hand.
        FileStats stats;
        MakeThumbnail(stats, kEightBitChannels, pixels.data(), pixels.size(), 32, 1920, 1080, true);
        benchmark::DoNotOptimize(stats.thumbnail);
    }
}
BENCHMARK(BM_MakeThumbnailFullHd32)->Unit(benchmark::kMillisecond);

// The whole BMP road of a frame file: headers, the read of 8 MB of rows, scaling.
void BM_BmpThumbnailFullHd32(benchmark::State& state)
{
    const std::vector<unsigned char> pixels = FullHdPixels();
    const std::string bmp = ZovTest::BmpImage(1920, 1080, 32, ZovTest::Bytes(pixels.begin(), pixels.end()));
    for (auto _ : state)
    {
        // Loading moves the stream's read position, so each iteration needs a new stream. Its
        // constructor copies the BMP, and the measured time includes that copy of about 8 MB.
        std::istringstream stream(bmp);
        FileStats stats;
        // The loader gets only the stats and the stream, so the file size has to be set here
        // before the call.
        stats.size = bmp.size();
        LoadBmpThumbnail(stats, stream);
        benchmark::DoNotOptimize(stats.thumbnail);
    }
}
BENCHMARK(BM_BmpThumbnailFullHd32)->Unit(benchmark::kMillisecond);

// Two PNGs of one 1920 x 1080 image: with stored deflate blocks (the decoder only copies, so the
// thumbnail's share is largest) and compressed by stb's writer (as PNGs are found in captures).
std::vector<unsigned char> FullHdPng(bool compressed)
{
    std::vector<unsigned char> pixels(1920 * 1080 * 4);
    for (size_t i = 0; i < pixels.size(); ++i)
    {
        const size_t x = (i / 4) % 1920;
        const size_t y = i / (4 * 1920);
        // Alpha is opaque. The colours are a gradient that differs by channel, XORed with a
        // multiplicative hash of the byte's index, so the image is neither flat nor strictly
        // regular. The product is shifted before the XOR, and the cast keeps the low eight bits.
        // With a 64-bit size_t the first pixel is 0, 4, 9, 255.
        pixels[i] = static_cast<unsigned char>(
            (i % 4 == 3) ? 255 : (x * (i % 4 + 1) + y * 3) ^ (i * 2654435761u >> 29));
    }
    if (!compressed)
    {
        const std::string png = ZovTest::PngImage(1920, 1080, ZovTest::Bytes(pixels.begin(), pixels.end()));
        return std::vector<unsigned char>(png.begin(), png.end());
    }
    std::vector<unsigned char> png;
    // stb hands the encoded bytes to the callback, which appends them to the vector passed as its
    // context. The last argument is the length of a row in bytes, not in pixels.
    stbi_write_png_to_func(
        [](void* context, void* data, int size)
        {
            auto* out = static_cast<std::vector<unsigned char>*>(context);
            out->insert(out->end(), static_cast<unsigned char*>(data),
                        static_cast<unsigned char*>(data) + size);
        },
        &png, 1920, 1080, 4, pixels.data(), 1920 * 4);
    return png;
}

// The decode alone and the whole thumbnail, timed in turn in every iteration (the order alternating),
// so that both see the same machine; the counters give each one's mean and their ratio.
void BM_PngThumbnailBesideDecodeFullHd(benchmark::State& state)
{
    // The argument is 0 for stored blocks and 1 for the compressed PNG. Encoding happens here,
    // outside the timed loop.
    const std::vector<unsigned char> png = FullHdPng(state.range(0) != 0);
    const auto decode = [&png]()
    {
        int width = 0;
        int height = 0;
        int channels = 0;
        // The final 4 asks for four channels per pixel whatever the file holds; the file's own
        // count goes to channels.
        stbi_uc* image =
            stbi_load_from_memory(png.data(), static_cast<int>(png.size()), &width, &height, &channels, 4);
        benchmark::DoNotOptimize(image);
        // stb allocates the image, about 8 MB, so it has to be released in every pass. The release
        // is part of the decode time.
        stbi_image_free(image);
    };
    const auto thumbnail = [&png]()
    {
        FileStats stats;
        LoadPngThumbnail(stats, png);
        benchmark::DoNotOptimize(stats.thumbnail);
    };
    const auto timed = [](const auto& work)
    {
        // steady_clock never runs backwards, so a change of the system time cannot distort a
        // measurement.
        const auto start = std::chrono::steady_clock::now();
        work();
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    double decodeSeconds = 0;
    double thumbnailSeconds = 0;
    bool decodeFirst = true;
    for (auto _ : state)
    {
        // Whichever work runs second finds caches and allocator as the first left them. Swapping
        // the order spreads that effect over both; with an odd number of iterations the decode
        // goes first once more than the thumbnail.
        if (decodeFirst)
        {
            decodeSeconds += timed(decode);
            thumbnailSeconds += timed(thumbnail);
        }
        else
        {
            thumbnailSeconds += timed(thumbnail);
            decodeSeconds += timed(decode);
        }
        decodeFirst = !decodeFirst;
    }
    const auto iterations = static_cast<double>(state.iterations());
    state.counters["decode_ms"] = decodeSeconds * 1000.0 / iterations;
    state.counters["thumbnail_ms"] = thumbnailSeconds * 1000.0 / iterations;
    // Target for the stored-block PNG: at most 1.1.
    state.counters["thumbnail/decode"] = thumbnailSeconds / decodeSeconds;
}
BENCHMARK(BM_PngThumbnailBesideDecodeFullHd)
    ->ArgName("compressed")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond);

void BM_DxFrameParseStats(benchmark::State& state)
{
    const FrameFolder folder;
    // frame0 holds the first of the default files, the Direct3D 11 sample, which is the kind this
    // parser is asked for.
    const std::string path = folder.Path() + "/frame0.zov_frame";
    for (auto _ : state)
    {
        FileStats stats;
        benchmark::DoNotOptimize(
            DXFrameStatParser::Instance().ParseStats(stats, path, "", *gear_box::GetOSLayer()));
    }
}
BENCHMARK(BM_DxFrameParseStats)->Unit(benchmark::kMicrosecond);

double ListingMilliseconds(const std::string& folder, const gear_box::IOSLayer& os)
{
    const auto start = std::chrono::steady_clock::now();
    // The count is handed to DoNotOptimize so that the compiler cannot drop the listing as unused
    // work.
    benchmark::DoNotOptimize(ListFolder(folder, os));
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// 1,000 GL ES frames against 1,000 Direct3D 11 frames, listed in turn (the order alternates) through
// every parser; the target is a ratio of at most 1.5.
void BM_ListThousandGlesFramesAgainstDx11(benchmark::State& state)
{
    // All four parsers are registered before either folder is listed, so both kinds of file pass
    // through the same list and the ratio compares the files, not the number of parsers.
    DXFrameStatParser::Instance();
    LegacyDXFrameStatParser::Instance();
    DX12FrameStatParser::Instance();
    GLESFrameStatParser::Instance();
    const FrameFolder gles({ZovTest::GlesFrameBytes(ZovTest::SampleGlesFrame())});
    const FrameFolder dx11({ZovTest::DxFrameBytes(ZovTest::SampleDx11Frame())});
    const gear_box::IOSLayer& os = *gear_box::GetOSLayer();
    // Both folders are listed once untimed; otherwise the first timed listing would also pay for a
    // cold cache.
    ListFolder(gles.Path(), os); // warm
    ListFolder(dx11.Path(), os);
    double glesTotal = 0;
    double dxTotal = 0;
    bool glesFirst = true;
    for (auto _ : state)
    {
        if (glesFirst)
        {
            glesTotal += ListingMilliseconds(gles.Path(), os);
            dxTotal += ListingMilliseconds(dx11.Path(), os);
        }
        else
        {
            dxTotal += ListingMilliseconds(dx11.Path(), os);
            glesTotal += ListingMilliseconds(gles.Path(), os);
        }
        glesFirst = !glesFirst;
    }
    const auto iterations = static_cast<double>(state.iterations());
    state.counters["gles_ms"] = glesTotal / iterations;
    state.counters["dx11_ms"] = dxTotal / iterations;
    // Above 1 the GL ES folder is the slower one. The totals are divided rather than the ratios of
    // single iterations averaged, so one disturbed iteration weighs less.
    state.counters["gles_to_dx11"] = glesTotal / dxTotal;
}
BENCHMARK(BM_ListThousandGlesFramesAgainstDx11)->Unit(benchmark::kMillisecond);

void BM_GlesFrameParseStats(benchmark::State& state)
{
    // One given file fills the whole folder, so frame0 is a GL ES frame here.
    const FrameFolder folder({ZovTest::GlesFrameBytes(ZovTest::SampleGlesFrame())});
    const std::string path = folder.Path() + "/frame0.zov_frame";
    for (auto _ : state)
    {
        FileStats stats;
        benchmark::DoNotOptimize(
            GLESFrameStatParser::Instance().ParseStats(stats, path, "", *gear_box::GetOSLayer()));
    }
}
BENCHMARK(BM_GlesFrameParseStats)->Unit(benchmark::kMicrosecond);
} // namespace
