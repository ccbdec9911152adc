// Writes the seed corpus of one parser fuzzer (chosen by ZOV_SEED_SET) into the folder argv[1].
#include "CaptureFiles.h"
#include "GlesFrames.h"

#include <cstdio>
#include <string>
#include <vector>

using namespace ZovTest;

namespace
{
// Image sets, tried after the names that Seeds knows. An unknown name gives an empty list, which
// main turns into exit code 1.
std::vector<Bytes> Images(const std::string& set)
{
    if (set == "bmp")
    {
        // The odd width matters because BMP rows take a multiple of 4 bytes: 5 pixels of 3 bytes
        // make 15, which the format pads to 16. The 108-byte info header also moves the pixels
        // further into the file.
        BmpLayout longHeader;
        longHeader.width = 5;
        longHeader.height = 3;
        longHeader.bitsPerPixel = 24;
        longHeader.infoHeaderSize = 108;
        longHeader.rows = CoordinateRows(5, 3, 3);
        return {BmpImage(8, 4, 32, CoordinateRows(8, 4, 4)), BmpImage(7, 5, 16, CoordinateRows(7, 5, 2)),
                BmpImage(longHeader), BmpImage(4, 4, 8, Bytes(16, '\x01'))};
    }
    if (set == "tga")
    {
        return {TgaImage(8, 4, 32, CoordinateRows(8, 4, 4)), TgaImage(6, 6, 24, CoordinateRows(6, 6, 3)),
                TgaImage(3, 9, 8, CoordinateRows(3, 9, 1))};
    }
    if (set == "png")
    {
        // The second image is a single pixel, given as its 4 bytes.
        return {PngImage(8, 4, CoordinateRows(8, 4, 4)), PngImage(1, 1, Bytes("\x10\x20\x30\x40", 4))};
    }
    return {};
}

std::vector<Bytes> Seeds(const std::string& set)
{
    if (set == "systeminfo")
    {
        const std::u16string report = SampleSystemInfo();
        Bytes utf8;
        for (char16_t unit : report)
        {
            // Keeps the low byte of each unit, which gives valid UTF-8 only while the report is
            // ASCII: 0x0041 becomes 'A', but 0x00E9 would become a lone 0xE9.
            utf8.push_back(static_cast<char>(unit));
        }
        return {utf8,
                "GPU Information\n\tRenderer: R\n\tOGL version: 4.6.0 V 1.2\n\tContext version: 3.2 Core\n"};
    }
    if (set == "dxframe")
    {
        DxFrame noThumbnail = SampleDx11Frame();
        noThumbnail.thumbnail.clear();
        return {DxFrameBytes(SampleDx11Frame()), DxFrameBytes(SampleLegacyDxFrame()),
                DxFrameBytes(noThumbnail)};
    }
    if (set == "stream")
    {
        StreamCapture looping = SampleStream();
        // The offset is counted from the start of the records, not from this record, so the link
        // can lead back into the chain.
        looping.records = StreamMarkRecord() + StreamLinkedRecord(5, kStreamRecordsOffset + 24);
        StreamCapture old = SampleStream();
        old.formatVersion = 1;
        return {StreamMetadataBytes(SampleStream()), StreamMetadataBytes(looping), StreamMetadataBytes(old)};
    }
    if (set == "tracedata")
    {
        // The last seed is written by hand for the odd cases: leading blanks, a resolution with
        // one number, the same key twice, and signed numbers.
        return {TraceDataTxt("System View"), TraceDataTxt("Sample.exe", "\n"),
                "  api=X\nresolution=800\ngpu=a,b\nresolution= -12 x +7\n"};
    }
    if (set == "dx12frame")
    {
        Dx12Frame noThumbnail = SampleDx12Frame();
        noThumbnail.thumbnail.clear();
        return {Dx12FrameBytes(SampleDx12Frame()), Dx12FrameBytes(noThumbnail)};
    }
    if (set == "glesframe")
    {
        GlesFrame later = SampleGlesFrame();
        std::swap(later.chunks.front(), later.chunks.back()); // end tag first, the rest after it
        GlesFrame sixteen;
        // Only two chunks: a 5 x 3 picture at 2 bytes per pixel, then the end chunk.
        sixteen.chunks = {GlesThumbnailChunk(TgaImage(5, 3, 16, CoordinateRows(5, 3, 2))), GlesEndChunk()};
        return {GlesFrameBytes(SampleGlesFrame()), GlesFrameBytes(later), GlesFrameBytes(sixteen)};
    }
    return Images(set);
}
} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
    {
        std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
        return 2;
    }
    const std::vector<Bytes> seeds = Seeds(ZOV_SEED_SET);
    for (size_t i = 0; i < seeds.size(); ++i)
    {
        // The index keeps the names apart: the four BMP images become bmp-0 to bmp-3.
        WriteBytes(argv[1], std::string(ZOV_SEED_SET) + "-" + std::to_string(i), seeds[i]);
    }
    // An empty list fails the run, so a misspelled set name does not pass as an empty corpus.
    return seeds.empty() ? 1 : 0;
}
