/*
 * Checks how a block of pixels becomes a thumbnail whose longer side is about 400 pixels, and how
 * BMP, TGA and PNG data reach that step. MakeThumbnail is tested directly for scaling, sampling,
 * colour conversion and refused sizes. The loader tests build small images in memory and compare
 * the resulting pixels or error codes, in two cases against a second thumbnail that must be equal.
 * Many inputs encode the source row and column in the colour, so that an output pixel tells where
 * it was sampled. BMP and TGA loading depends on stats.size being set beforehand, as it limits the
 * image size that is accepted.
 */
#include "Utils/CaptureFileManager/src/Thumbnail.h"
#include "Utils/CaptureFileManager/src/StorageError.h"

#include "CaptureImages.h"
#include "ParserTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <sstream>

using namespace CaptureFilesStorage;
using ZovTest::Bytes;
using ZovTest::ThumbnailPixel;

namespace
{
// Stats whose size bound admits any image that the stream holds.
FileStats StatsBoundBy(uint64_t size)
{
    FileStats stats;
    // The BMP and TGA loaders hold this against the bytes that the rows should take: a 4 x 4 image
    // at 32 bits needs 64, so 64 passes and 63 gives Truncated.
    stats.size = size;
    return stats;
}

// Wraps the bytes in a new stream for each call, so that reading starts at the file header.
uint32_t LoadBmp(FileStats& stats, const Bytes& bytes)
{
    std::istringstream stream(bytes);
    return LoadBmpThumbnail(stats, stream);
}

uint32_t LoadTga(FileStats& stats, const Bytes& bytes)
{
    std::istringstream stream(bytes);
    return LoadTgaThumbnail(stats, stream);
}

// Lists the pixels row by row from the top. A thumbnail of height 0 gives an empty list, over
// which a checking loop passes without testing anything, and the list doesn't show the shape, so
// callers that care check the sides separately.
std::vector<uint32_t> AllPixels(const FileStats& stats)
{
    std::vector<uint32_t> pixels;
    for (int32_t row = 0; row < stats.thumbnailHeight; ++row)
    {
        for (int32_t column = 0; column < stats.thumbnailWidth; ++column)
        {
            pixels.push_back(ThumbnailPixel(stats, row, column));
        }
    }
    return pixels;
}
} // namespace

TEST(CompanionPathTest, ReplacesTheExtensionOfTheLastComponentOnly)
{
    // The rows cover both kinds of separator. Only the last dot of the last component starts the
    // extension: a.b.zov_trace keeps a.b, and a name without a dot gets the new extension
    // appended.
    const struct
    {
        const char* path;
        const char* companion;
    } cases[] = {
        {"C:\\caps\\game.zov_frame", "C:\\caps\\game.zov_settings"},
        {"C:\\caps\\data", "C:\\caps\\data.zov_settings"},
        // A dot in a folder name never counts: the companion stays beside the capture.
        {"C:\\caps.old\\capture", "C:\\caps.old\\capture.zov_settings"},
        {"/home/john.doe/caps/s1", "/home/john.doe/caps/s1.zov_settings"},
        {"/caps/a.b.zov_trace", "/caps/a.b.zov_settings"},
        {"game.zov_frame", "game.zov_settings"},
        {"capture", "capture.zov_settings"},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(CompanionPath(c.path), c.companion) << c.path;
    }
}

TEST(MakeThumbnailTest, ScalesTheLongerSideToFourHundredInSinglePrecision)
{
    // Sides are cut, not rounded: 300 x 200 gives 266 from 266.67. Exact arithmetic would turn
    // 1920 x 1080 into 400 x 225, but in single precision both results land just below the whole
    // number and become 399 and 224. A change to double or to another order of operations can
    // therefore alter these sizes. Images smaller than 400 are enlarged, as 1 x 1 shows.
    const struct
    {
        int64_t width, height;
        int32_t thumbnailWidth, thumbnailHeight;
    } cases[] = {
        {1920, 1080, 399, 224}, {1280, 720, 400, 225}, {1080, 1920, 224, 399},
        {300, 200, 400, 266},   {1, 1, 400, 400},      {800, 800, 400, 400},
    };
    for (const auto& c : cases)
    {
        // One byte value throughout makes the expected colour independent of which source pixel is
        // sampled.
        const std::vector<unsigned char> pixels(static_cast<size_t>(c.width * c.height * 4), 0x40);
        FileStats stats;
        ASSERT_EQ(MakeThumbnail(stats, kEightBitChannels, pixels.data(), pixels.size(), 32, c.width, c.height,
                                true),
                  StorageError::Ok);
        EXPECT_EQ(stats.thumbnailWidth, c.thumbnailWidth) << c.width << "x" << c.height;
        EXPECT_EQ(stats.thumbnailHeight, c.thumbnailHeight) << c.width << "x" << c.height;
        ASSERT_TRUE(stats.thumbnail);
        EXPECT_EQ(stats.thumbnail->size(), static_cast<size_t>(c.thumbnailWidth) * c.thumbnailHeight * 4);
        // Begin and end point into the shared buffer, so they must be set anew whenever the buffer
        // is replaced.
        EXPECT_EQ(stats.thumbnailBegin, stats.thumbnail->data());
        EXPECT_EQ(stats.thumbnailEnd, stats.thumbnail->data() + stats.thumbnail->size());
        // The last pixel shows that the conversion reached the end of the buffer, and its alpha is
        // FF although the source holds 40.
        EXPECT_EQ(ThumbnailPixel(stats, c.thumbnailHeight - 1, c.thumbnailWidth - 1), 0xFF404040u);
    }
}

TEST(MakeThumbnailTest, ConvertsEachPixelFormatToOpaqueArgb)
{
    const struct
    {
        const char* name;
        const ThumbnailChannels& channels;
        uint32_t bitsPerPixel;
        // Bytes in stored order, built with an explicit length because a pixel may contain zero
        // bytes. For 16 bits, FF 7F is the value 0x7FFF: three channels of 31, each scaled by 8 to
        // 248, or F8. There is no widening to FF.
        Bytes pixel;
        uint32_t expected;
    } cases[] = {
        {"16-bit 5-5-5", kSixteenBitChannels, 16, Bytes("\xFF\x7F", 2), 0xFFF8F8F8u},
        {"16-bit blue only", kSixteenBitChannels, 16, Bytes("\x01\x00", 2), 0xFF000008u},
        {"24-bit", kEightBitChannels, 24, Bytes("\x10\x20\x30", 3), 0xFF302010u},
        {"32-bit alpha forced", kEightBitChannels, 32, Bytes("\x10\x20\x30\x00", 4), 0xFF302010u},
        {"PNG red green blue alpha", kPngChannels, 32, Bytes("\x10\x20\x30\x40", 4), 0xFF102030u},
        // One byte a pixel: the byte is blue, and the bytes read beyond a 1 x 1 block count as 0.
        {"8-bit", kEightBitChannels, 8, Bytes("\x77", 1), 0xFF000077u},
    };
    for (const auto& c : cases)
    {
        const std::vector<unsigned char> pixels(c.pixel.begin(), c.pixel.end());
        FileStats stats;
        ASSERT_EQ(MakeThumbnail(stats, c.channels, pixels.data(), pixels.size(), c.bitsPerPixel, 1, 1, false),
                  StorageError::Ok)
            << c.name;
        const std::vector<uint32_t> all = AllPixels(stats);
        // Checked first, since the loop below would accept an empty thumbnail.
        ASSERT_EQ(all.size(), 400u * 400u) << c.name;
        for (uint32_t value : all)
        {
            ASSERT_EQ(value, c.expected) << c.name;
        }
    }
}

TEST(MakeThumbnailTest, SamplesNearestPixelsAndNeverTheLastRowOrColumn)
{
    // 800 x 800 gives the step 799/400: the last source row and column are never sampled.
    const int64_t side = 800;
    // The coordinate pixels hold 5A in red, the row in green and the column in blue, the latter
    // two modulo 256.
    const Bytes rows = ZovTest::CoordinateRows(side, side, 4);
    std::vector<unsigned char> pixels(rows.begin(), rows.end());
    for (int64_t i = 0; i < side; ++i)
    {
        // Offset 2 within a pixel is red, as the bytes run blue, green, red. EE differs from the
        // usual 5A, so a single sample from the last row or column would show up below.
        pixels[static_cast<size_t>(((side - 1) * side + i) * 4 + 2)] = 0xEE; // red of the last row
        pixels[static_cast<size_t>((i * side + side - 1) * 4 + 2)] = 0xEE;   // red of the last column
    }
    FileStats stats;
    ASSERT_EQ(MakeThumbnail(stats, kEightBitChannels, pixels.data(), pixels.size(), 32, side, side, false),
              StorageError::Ok);
    for (uint32_t value : AllPixels(stats))
    {
        // Only alpha and red are compared; green and blue change with the position.
        ASSERT_EQ(value & 0xFFFF0000u, 0xFF5A0000u);
    }
    // Top-down: output (i, j) comes from source (trunc(i * 1.9975), trunc(j * 1.9975)), modulo 256.
    EXPECT_EQ(ThumbnailPixel(stats, 0, 0), 0xFF5A0000u);
    EXPECT_EQ(ThumbnailPixel(stats, 1, 3), 0xFF5A0105u);          // row 1.9975 -> 1, column 5.99 -> 5
    EXPECT_EQ(ThumbnailPixel(stats, 399, 399) & 0xFFFF, 0x1D1Du); // 797 modulo 256 = 29
}

TEST(MakeThumbnailTest, BottomUpRowsPutTheLastStoredRowOnTop)
{
    // The expected pixels fit one step for both axes, taken from the longer side: 3/400 = 0.0075.
    // Row 199 then comes from trunc(199 x 0.0075) = trunc(1.49) = 1, whereas a step of 1/200 for
    // the rows would give trunc(0.995) = 0. So the last row can be sampled when the image is wider
    // than high.
    const Bytes rows = ZovTest::CoordinateRows(4, 2, 4); // stored row 0 first
    const std::vector<unsigned char> pixels(rows.begin(), rows.end());
    FileStats bottomUp;
    FileStats topDown;
    ASSERT_EQ(MakeThumbnail(bottomUp, kEightBitChannels, pixels.data(), pixels.size(), 32, 4, 2, true),
              StorageError::Ok);
    ASSERT_EQ(MakeThumbnail(topDown, kEightBitChannels, pixels.data(), pixels.size(), 32, 4, 2, false),
              StorageError::Ok);
    ASSERT_EQ(bottomUp.thumbnailHeight, 200);
    EXPECT_EQ(ThumbnailPixel(bottomUp, 0, 0), 0xFF5A0100u);   // stored row 1
    EXPECT_EQ(ThumbnailPixel(bottomUp, 199, 0), 0xFF5A0000u); // stored row 0
    EXPECT_EQ(ThumbnailPixel(topDown, 0, 0), 0xFF5A0000u);
    EXPECT_EQ(ThumbnailPixel(topDown, 199, 399), 0xFF5A0102u); // column trunc(399 x 3/400)
}

// Each table in use has a conversion loop of its own; a table of other numbers that convert alike goes
// through the general one. Both must give the same pixels, for every 16-bit value and for random ones.
TEST(MakeThumbnailTest, EachFormatsOwnLoopGivesWhatTheGeneralTableGives)
{
    // A fixed seed repeats the same bytes on each run, so a failure can be reproduced.
    std::mt19937 random(5);
    // Read as mask, divisor and factor, the numbers of a channel fit the expected colours: 16-bit
    // blue of 31 gives 31 x 16 / 2 = 248. The factor has to be applied first. With 0xFF0000,
    // 0x20000 and 2, a full channel gives 255 that way, but dividing first would leave 127 x 2 =
    // 254.
    const ThumbnailChannels generalEightBit{{0x1FF, 1, 1}, {0xFF00, 1, 1}, {0xFF0000, 1, 1}, {0, 1, 1}};
    const ThumbnailChannels generalSixteenBit{{0x1F, 2, 16}, {0x3E0, 1, 64}, {0x7C00, 4, 2048}, {0, 1, 1}};
    const ThumbnailChannels generalPng{{0xFF0000, 0x20000, 2}, {0xFF00, 2, 2}, {0xFF, 1, 0x10000}, {0, 1, 1}};
    const struct
    {
        const char* name;
        const ThumbnailChannels& own;
        const ThumbnailChannels& general;
        uint32_t bitsPerPixel;
        int64_t width;
        int64_t height;
    } cases[] = {
        {"16-bit, every value", kSixteenBitChannels, generalSixteenBit, 16, 256, 256},
        {"PNG, enlarged", kPngChannels, generalPng, 32, 300, 200},
        {"PNG, reduced", kPngChannels, generalPng, 32, 1280, 720},
        {"8-bit channels, 32 bits", kEightBitChannels, generalEightBit, 32, 640, 480},
        {"8-bit channels, 24 bits", kEightBitChannels, generalEightBit, 24, 643, 401},
        {"8-bit channels, 8 bits", kEightBitChannels, generalEightBit, 8, 97, 41},
    };
    for (const auto& c : cases)
    {
        // Rows are packed without padding: 643 pixels of 3 bytes take 1929 bytes, which is not
        // rounded up to a multiple of 4.
        std::vector<unsigned char> pixels(static_cast<size_t>(c.width * c.height * (c.bitsPerPixel / 8)));
        for (size_t i = 0; i < pixels.size(); ++i)
        {
            // In the 16-bit block pixel p holds the value p, low byte first. For p = 4660
            // (0x1234), byte 9320 is 4660 modulo 256 = 0x34 and byte 9321 is 9321 / 512 = 0x12.
            // The 256 x 256 pixels thus run through 0 to 65535.
            pixels[i] = c.bitsPerPixel == 16 ? static_cast<unsigned char>(i % 2 == 0 ? i / 2 : i / 512)
                                             : static_cast<unsigned char>(random());
        }
        for (bool bottomUp : {false, true})
        {
            FileStats own;
            FileStats general;
            ASSERT_EQ(MakeThumbnail(own, c.own, pixels.data(), pixels.size(), c.bitsPerPixel, c.width,
                                    c.height, bottomUp),
                      StorageError::Ok);
            ASSERT_EQ(MakeThumbnail(general, c.general, pixels.data(), pixels.size(), c.bitsPerPixel, c.width,
                                    c.height, bottomUp),
                      StorageError::Ok);
            // Ok alone doesn't promise a buffer, as an image that scales to height 0 has none, so
            // both pointers are checked before they are dereferenced.
            ASSERT_TRUE(own.thumbnail && general.thumbnail) << c.name;
            EXPECT_EQ(*own.thumbnail, *general.thumbnail) << c.name << (bottomUp ? ", bottom-up" : "");
        }
    }
}

TEST(MakeThumbnailTest, EmptyAndShortBlocks)
{
    const std::vector<unsigned char> pixels(16, 0x10);
    FileStats stats;
    // Arbitrary marks that show whether a call wrote to the stats.
    stats.thumbnailWidth = 7;
    stats.thumbnailHeight = 9;
    // A zero side leaves everything as it was.
    EXPECT_EQ(MakeThumbnail(stats, kEightBitChannels, pixels.data(), pixels.size(), 32, 0, 5, true),
              StorageError::Ok);
    EXPECT_EQ(MakeThumbnail(stats, kEightBitChannels, pixels.data(), pixels.size(), 32, 5, 0, true),
              StorageError::Ok);
    EXPECT_EQ(stats.thumbnailWidth, 7);
    EXPECT_EQ(stats.thumbnailHeight, 9);
    EXPECT_FALSE(stats.thumbnail);
    // A block smaller than the image, negative sides and sizes that overflow 64 bits.
    EXPECT_EQ(MakeThumbnail(stats, kEightBitChannels, pixels.data(), pixels.size(), 32, 3, 2, true),
              StorageError::Truncated);
    // The product of the two negative sides is positive, and 4 pixels of 4 bytes are exactly the
    // 16 bytes of the block. A check of the total size alone would let this through, so the signs
    // have to be tested too.
    EXPECT_EQ(MakeThumbnail(stats, kEightBitChannels, pixels.data(), pixels.size(), 32, -2, -2, true),
              StorageError::Truncated);
    // 65535 bytes a pixel times 2^62 pixels doesn't fit in 64 bits; the result must be Truncated
    // and not depend on a wrapped product.
    EXPECT_EQ(MakeThumbnail(stats, kEightBitChannels, pixels.data(), pixels.size(), 65535 * 8,
                            int64_t(1) << 31, int64_t(1) << 31, true),
              StorageError::Truncated);
    EXPECT_FALSE(stats.thumbnail);
}

TEST(MakeThumbnailTest, BelowEightBitsGivesABlackThumbnailAndAThinImageNoBuffer)
{
    const std::vector<unsigned char> pixels(8, 0xFF);
    FileStats stats;
    // Four bits are less than one whole byte a pixel, so no pixel is converted. The buffer is
    // still made at full size and stays zero, alpha included, unlike missing bytes of a
    // convertible format, which give opaque black (0xFF000000).
    ASSERT_EQ(MakeThumbnail(stats, kEightBitChannels, pixels.data(), pixels.size(), 4, 2, 1, true),
              StorageError::Ok);
    EXPECT_EQ(stats.thumbnailWidth, 400);
    EXPECT_EQ(stats.thumbnailHeight, 200);
    for (uint32_t value : AllPixels(stats))
    {
        ASSERT_EQ(value, 0u);
    }
    // 1000 x 1 scales the height to 0: no buffer, an empty range, and the old buffer is released.
    const std::weak_ptr<std::vector<unsigned char>> previous = stats.thumbnail;
    // The height is 1 x 400 / 1000 = 0.4, cut to 0. This still counts as success, so a caller has
    // to cope with Ok and no buffer.
    const std::vector<unsigned char> wide(1000 * 4, 0x20);
    ASSERT_EQ(MakeThumbnail(stats, kEightBitChannels, wide.data(), wide.size(), 32, 1000, 1, true),
              StorageError::Ok);
    EXPECT_EQ(stats.thumbnailWidth, 400);
    EXPECT_EQ(stats.thumbnailHeight, 0);
    EXPECT_FALSE(stats.thumbnail);
    EXPECT_EQ(stats.thumbnailBegin, stats.thumbnailEnd);
    // The weak pointer doesn't keep the old buffer alive, so its expiry shows that the stats were
    // the last owner and let go of it.
    EXPECT_TRUE(previous.expired());
}

TEST(BmpTgaThumbnailTest, SameBottomUpRowsGiveTheSameThumbnail)
{
    for (uint32_t bits : {16u, 24u, 32u})
    {
        // At width 40 the rows take 80, 120 or 160 bytes, multiples of 4, so the packed rows suit
        // both formats without padding.
        const Bytes rows = ZovTest::CoordinateRows(40, 30, bits / 8);
        FileStats fromBmp = StatsBoundBy(1 << 20);
        FileStats fromTga = StatsBoundBy(1 << 20);
        ASSERT_EQ(LoadBmp(fromBmp, ZovTest::BmpImage(40, 30, static_cast<uint16_t>(bits), rows)),
                  StorageError::Ok);
        ASSERT_EQ(LoadTga(fromTga, ZovTest::TgaImage(40, 30, static_cast<uint8_t>(bits), rows)),
                  StorageError::Ok);
        EXPECT_EQ(fromBmp.thumbnailWidth, 400);
        EXPECT_EQ(fromBmp.thumbnailHeight, 300);
        EXPECT_EQ(AllPixels(fromBmp), AllPixels(fromTga)) << bits;
    }
    // The top output row comes from the last stored row (row 29).
    FileStats stats = StatsBoundBy(1 << 20);
    ASSERT_EQ(LoadBmp(stats, ZovTest::BmpImage(40, 30, 32, ZovTest::CoordinateRows(40, 30, 4))),
              StorageError::Ok);
    // Green is 1D, or 29: the step is 39/400 = 0.0975, and the row farthest from the bottom, 299,
    // gives trunc(29.15) = 29.
    EXPECT_EQ(ThumbnailPixel(stats, 0, 0), 0xFF5A1D00u);
}

// Rows that end early are read as black: the same thumbnail as the whole block with zero bytes in place
// of the missing ones, wherever the rows end (inside the last pixel of a row, or inside a sampled one).
TEST(BmpTgaThumbnailTest, RowsEndingAnywhereGiveTheZeroFilledBlocksThumbnail)
{
    std::mt19937 random(11);
    for (uint8_t bits : {uint8_t(8), uint8_t(16), uint8_t(24), uint8_t(32)})
    {
        const uint16_t width = 97;
        const uint16_t height = 61;
        Bytes rows(size_t(width) * height * (bits / 8), '\0');
        for (char& byte : rows)
        {
            byte = static_cast<char>(random());
        }
        for (int i = 0; i < 20; ++i)
        {
            // The added 1 makes both ends possible: no row bytes at all, and the complete block.
            const size_t kept = random() % (rows.size() + 1);
            FileStats fromStream = StatsBoundBy(1 << 20);
            ASSERT_EQ(LoadTga(fromStream, ZovTest::TgaImage(width, height, bits, rows.substr(0, kept))),
                      StorageError::Ok);
            // The reference block is filled up to full size by hand, since MakeThumbnail refuses a
            // block that is too small; filling in missing rows is the work of the stream loaders.
            std::vector<unsigned char> padded(rows.begin(), rows.begin() + static_cast<std::ptrdiff_t>(kept));
            padded.resize(rows.size(), 0);
            FileStats fromBlock;
            // The direct call has to repeat the loader's choices, the 16-bit table for 16 bits,
            // the 8-bit-channel table otherwise, and bottom-up rows, or the two thumbnails would
            // differ for that reason alone.
            ASSERT_EQ(MakeThumbnail(fromBlock, bits == 16 ? kSixteenBitChannels : kEightBitChannels,
                                    padded.data(), padded.size(), bits, width, height, true),
                      StorageError::Ok);
            ASSERT_EQ(*fromStream.thumbnail, *fromBlock.thumbnail)
                << int(bits) << " bits, " << kept << " bytes";
        }
    }
}

TEST(BmpTgaThumbnailTest, LongInformationHeaderIsSkippedAndShortRowsAreBlack)
{
    // 3 x 3 at 24 bits; the rows end after the first pixel of the middle row.
    ZovTest::BmpLayout layout;
    layout.width = 3;
    layout.height = 3;
    layout.bitsPerPixel = 24;
    // Larger than the 40 bytes of the basic header, so the loader must use the stated size to find
    // where the rows begin.
    layout.infoHeaderSize = 124;
    // A row takes 9 bytes and the next follows directly: 01 to 09 are stored row 0, and 0A to 0C
    // are the first pixel of row 1.
    layout.rows = Bytes("\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0A\x0B\x0C", 12);
    FileStats stats = StatsBoundBy(1000);
    ASSERT_EQ(LoadBmp(stats, ZovTest::BmpImage(layout)), StorageError::Ok);
    EXPECT_EQ(ThumbnailPixel(stats, 399, 0), 0xFF030201u); // stored row 0, pixel 0
    EXPECT_EQ(ThumbnailPixel(stats, 0, 0), 0xFF0C0B0Au);   // stored row 1, pixel 0 (row 2 is never sampled)
    EXPECT_EQ(ThumbnailPixel(stats, 0, 399), 0xFF000000u); // stored row 1, pixel 1: missing, black
}

TEST(BmpTgaThumbnailTest, BmpHeadersAndBounds)
{
    const Bytes rows = ZovTest::SolidRows(4, 4, Bytes("\x10\x20\x30\x40", 4));
    // The row bytes stay the same whatever the header claims, so a result depends on the header
    // fields and the size bound.
    const auto bmp = [&](int32_t width, int32_t height, uint16_t bits)
    {
        return ZovTest::BmpImage(width, height, bits, rows);
    };
    ZovTest::BmpLayout zeroSignature;
    zeroSignature.width = 4;
    zeroSignature.height = 4;
    zeroSignature.rows = rows;
    zeroSignature.signature = Bytes(2, '\0');
    // Starts as a copy and gets its signature back, which leaves the header size of 39 as the one
    // reason to refuse it.
    ZovTest::BmpLayout shortInfo = zeroSignature;
    shortInfo.signature = "BM";
    shortInfo.infoHeaderSize = 39;
    const struct
    {
        const char* name;
        Bytes image;
        // Decides between Truncated and Ok once the header itself is accepted. The 100000 x 100000
        // image claims 40 GB, which is below 2^40, so it passes the bound and its missing rows
        // turn black.
        uint64_t sizeBound;
        uint32_t expected;
    } cases[] = {
        {"file header cut short", Bytes("BM\0\0", 4), 1000, StorageError::BadHeader},
        {"no BM signature", ZovTest::BmpImage(zeroSignature), 1000, StorageError::BadHeader},
        {"information header cut short", bmp(4, 4, 32).substr(0, 14 + 30), 1000, StorageError::BadHeader},
        {"information header size below 40", ZovTest::BmpImage(shortInfo), 1000, StorageError::BadHeader},
        {"48 bits a pixel", bmp(4, 4, 48), 1000, StorageError::BadHeader},
        {"65535 bits a pixel", bmp(4, 4, 65535), 1000, StorageError::BadHeader},
        {"negative width", bmp(-4, 4, 32), 1000, StorageError::Truncated},
        {"negative height (top-down)", bmp(4, -4, 32), 1000, StorageError::Truncated},
        {"both negative", bmp(-4, -4, 32), 1000, StorageError::Truncated},
        {"largest sides", bmp(0x7FFFFFFF, 0x7FFFFFFF, 32), uint64_t(1) << 40, StorageError::Truncated},
        {"image larger than the capture", bmp(4, 4, 32), 63, StorageError::Truncated},
        {"image exactly the capture's size", bmp(4, 4, 32), 64, StorageError::Ok},
        // A huge capture whose thumbnail header claims 40 GB of rows that are not there: black pixels, and
        // no more memory than the stream holds.
        {"rows claimed beyond the stream", bmp(100000, 100000, 32), uint64_t(1) << 40, StorageError::Ok},
    };
    for (const auto& c : cases)
    {
        FileStats stats = StatsBoundBy(c.sizeBound);
        EXPECT_EQ(LoadBmp(stats, c.image), c.expected) << c.name;
    }
}

TEST(BmpTgaThumbnailTest, PaletteBmpGivesNoThumbnail)
{
    FileStats stats = StatsBoundBy(1000);
    // A mark that must survive: an 8-bit BMP is accepted with Ok, but leaves the stats as they
    // were. An 8-bit TGA, in contrast, is converted.
    stats.thumbnailWidth = 12;
    ASSERT_EQ(LoadBmp(stats, ZovTest::BmpImage(4, 4, 8, Bytes(16, '\x01'))), StorageError::Ok);
    EXPECT_FALSE(stats.thumbnail);
    EXPECT_EQ(stats.thumbnailWidth, 12);
}

TEST(BmpTgaThumbnailTest, FailedStreamsAndShortTgaHeaders)
{
    FileStats stats = StatsBoundBy(1000);
    std::istringstream failed("BM");
    // The state is set before the call. OpenFailed instead of BadHeader for these two bytes shows
    // that the stream is tested before any header is read.
    failed.setstate(std::ios::failbit);
    EXPECT_EQ(LoadBmpThumbnail(stats, failed), StorageError::OpenFailed);
    std::istringstream failedTga(Bytes(40, '\0'));
    failedTga.setstate(std::ios::badbit);
    EXPECT_EQ(LoadTgaThumbnail(stats, failedTga), StorageError::OpenFailed);

    const Bytes tga = ZovTest::TgaImage(4, 4, 32, ZovTest::SolidRows(4, 4, Bytes("\x01\x02\x03\x04", 4)));
    // A TGA header has 18 bytes, so 17 are one too few.
    EXPECT_EQ(LoadTga(stats, tga.substr(0, 17)), StorageError::BadHeader);
    FileStats small = StatsBoundBy(63);
    EXPECT_EQ(LoadTga(small, tga), StorageError::Truncated);
    EXPECT_FALSE(small.thumbnail);
}

TEST(BmpTgaThumbnailTest, TgaOfFewBitsAPixel)
{
    // 8 bits: one byte a pixel through the 8-bit-channel table (the following bytes become green and red).
    FileStats eight = StatsBoundBy(1000);
    // The pixels start one byte apart, yet three bytes are read for each: pixel 0 takes 11, 22 and
    // 33, and pixel 1 takes 22, 33 and a zero from beyond the block.
    ASSERT_EQ(LoadTga(eight, ZovTest::TgaImage(3, 1, 8, Bytes("\x11\x22\x33", 3))), StorageError::Ok);
    EXPECT_EQ(eight.thumbnailWidth, 400);
    EXPECT_EQ(eight.thumbnailHeight, 133);
    EXPECT_EQ(ThumbnailPixel(eight, 0, 0), 0xFF332211u);
    EXPECT_EQ(ThumbnailPixel(eight, 0, 399), 0xFF003322u); // column 1; bytes past the block count as 0
    // Below 8 bits nothing is converted.
    FileStats four = StatsBoundBy(1000);
    // No row bytes are supplied, and the result is still Ok with a zeroed thumbnail.
    ASSERT_EQ(LoadTga(four, ZovTest::TgaImage(3, 3, 4, Bytes())), StorageError::Ok);
    EXPECT_EQ(four.thumbnailWidth, 400);
    for (uint32_t value : AllPixels(four))
    {
        ASSERT_EQ(value, 0u);
    }
}

TEST(PngThumbnailTest, DecodesTopRowFirst)
{
    Bytes rgba = ZovTest::SolidRows(3, 2, Bytes("\x10\x20\x30\x40", 4));
    // The offset skips the first row of 3 pixels at 4 bytes, so the marked pixel reveals whether
    // rows are taken from the top down.
    rgba.replace(3 * 4, 4, Bytes("\xA0\xB0\xC0\xD0", 4)); // first pixel of the second (lower) row
    // No size bound is set, unlike in the BMP and TGA tests.
    FileStats stats;
    ASSERT_EQ(LoadPngThumbnail(stats, ZovTest::ToBuffer(ZovTest::PngImage(3, 2, rgba))), StorageError::Ok);
    EXPECT_EQ(stats.thumbnailWidth, 400);
    EXPECT_EQ(stats.thumbnailHeight, 266);
    EXPECT_EQ(ThumbnailPixel(stats, 0, 0), 0xFF102030u);
    EXPECT_EQ(ThumbnailPixel(stats, 265, 0), 0xFFA0B0C0u);
    // Column 399 comes from trunc(399 x 2/400) = 1, the unmarked neighbour in the lower row.
    EXPECT_EQ(ThumbnailPixel(stats, 265, 399), 0xFF102030u);
}

TEST(PngThumbnailTest, UndecodableBytesAreABadHeader)
{
    const Bytes png = ZovTest::PngImage(8, 8, ZovTest::SolidRows(8, 8, Bytes("\x01\x02\x03\x04", 4)));
    // A header that names 16000 x 16000 pixels (1 GB decoded) for a few bytes of data.
    Bytes huge = png;
    // Width and height start at byte 16, after the 8-byte signature and the length and type of the
    // first chunk. They are stored high byte first: 00 00 3E 80 is 16000.
    huge.replace(16, 8, Bytes("\x00\x00\x3E\x80\x00\x00\x3E\x80", 8));
    // A second IDAT chunk whose length claims 1 GB.
    const Bytes lyingChunk = png.substr(0, png.size() - 12) + Bytes("\x3F\xFF\xFF\xFFIDAT\x78\x01", 10);
    // Images of other formats that the decoder would read as well: only PNG bytes reach it.
    const Bytes pixels = ZovTest::SolidRows(8, 8, Bytes("\x01\x02\x03\x04", 4));
    // The cases include a PNG that is intact but starts 8 bytes late: the signature has to be at
    // the very beginning.
    const Bytes cases[] = {Bytes(),
                           Bytes("not an image"),
                           png.substr(0, png.size() / 2),
                           Bytes(8, '\0') + png,
                           huge,
                           lyingChunk,
                           ZovTest::BmpImage(8, 8, 32, pixels),
                           ZovTest::TgaImage(8, 8, 32, pixels)};
    for (const Bytes& bytes : cases)
    {
        FileStats stats;
        // The length serves as the label of a failed case, because the bytes themselves would not
        // be readable.
        EXPECT_EQ(LoadPngThumbnail(stats, ZovTest::ToBuffer(bytes)), StorageError::BadHeader) << bytes.size();
        EXPECT_FALSE(stats.thumbnail);
    }
}
