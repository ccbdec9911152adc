#include "Utils/CaptureFileManager/src/Thumbnail.h"

#include "Utils/CaptureFileManager/src/FileStatParserIO.h"
#include "Utils/CaptureFileManager/src/StorageError.h"

#include <stb/stb_image.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <istream>
#include <limits>
#include <memory>

namespace CaptureFilesStorage
{
namespace
{
constexpr size_t kBmpFileHeaderSize = 14;
constexpr size_t kBmpInfoHeaderSize = 40;
constexpr size_t kTgaHeaderSize = 18;
constexpr float kThumbnailSide = 400.0f;
constexpr uint32_t kOpaque = 0xFF000000u;
// Deflate expands at most 1032-fold and a PNG pixel may take a single bit of the 32 it decodes to.
constexpr uint64_t kMaxDecodedBytesPerByte = 1032 * 32;

// width x bytesPerPixel x height, false when a dimension is negative or the product does not fit.
bool BlockBytes(int64_t width, int64_t height, uint64_t bytesPerPixel, uint64_t& bytes)
{
    if (width < 0 || height < 0)
    {
        return false;
    }
    const auto w = static_cast<uint64_t>(width);
    const auto h = static_cast<uint64_t>(height);
    constexpr uint64_t kMax = std::numeric_limits<uint64_t>::max();
    if (w != 0 && bytesPerPixel > kMax / w)
    {
        return false;
    }
    const uint64_t row = w * bytesPerPixel;
    if (row != 0 && h > kMax / row)
    {
        return false;
    }
    bytes = row * h;
    return true;
}

bool IsEightBitChannels(const ThumbnailChannels& channels)
{
    return channels.blue.mask == 0xFF && channels.green.mask == 0xFF00 && channels.red.mask == 0xFF0000 &&
           (channels.alpha.mask == 0 || channels.alpha.mask == kOpaque);
}

bool SameChannel(const ThumbnailChannel& a, const ThumbnailChannel& b)
{
    return a.mask == b.mask && a.divisor == b.divisor && a.multiplier == b.multiplier;
}

bool SameChannels(const ThumbnailChannels& a, const ThumbnailChannels& b)
{
    return SameChannel(a.blue, b.blue) && SameChannel(a.green, b.green) && SameChannel(a.red, b.red) &&
           SameChannel(a.alpha, b.alpha);
}

// One channel's conversion by any table, prepared once per thumbnail: the tables divide by powers of
// two, which become shifts (a division per channel and pixel would cost more than all the sampling).
class ChannelConversion
{
public:
    ChannelConversion(const ThumbnailChannel& channel, uint32_t keep)
        : m_mask(channel.mask), m_multiplier(channel.multiplier), m_divisor(channel.divisor), m_keep(keep)
    {
        if (m_divisor != 0 && (m_divisor & (m_divisor - 1)) == 0)
        {
            while ((m_divisor >> m_shift) != 1)
            {
                ++m_shift;
            }
            m_divisor = 0;
        }
    }

    uint32_t operator()(uint32_t value) const
    {
        const uint32_t scaled = (value & m_mask) * m_multiplier;
        return (m_divisor == 0 ? scaled >> m_shift : scaled / m_divisor) & m_keep;
    }

private:
    uint32_t m_mask;
    uint32_t m_multiplier;
    uint32_t m_divisor; // 0: divide by shifting
    uint32_t m_keep;
    uint32_t m_shift = 0;
};

// The conversions of the sampled value P (which already carries 0xFF000000). The general one follows
// any table; the others give what it gives for their own table, in a few operations.
class TableConversion
{
public:
    explicit TableConversion(const ThumbnailChannels& channels)
        : m_blue(channels.blue, 0xFF), m_green(channels.green, 0xFF00), m_red(channels.red, 0xFF0000),
          m_alpha(channels.alpha, kOpaque), m_hasAlpha(channels.alpha.mask != 0)
    {
    }

    uint32_t operator()(uint32_t value) const
    {
        return m_blue(value) | m_green(value) | m_red(value) | (m_hasAlpha ? m_alpha(value) : kOpaque);
    }

private:
    ChannelConversion m_blue;
    ChannelConversion m_green;
    ChannelConversion m_red;
    ChannelConversion m_alpha;
    bool m_hasAlpha;
};

// The 8-bit-channel table: P itself.
struct PassThrough
{
    uint32_t operator()(uint32_t value) const { return value; }
};

// The 16-bit table: 5 bits each of blue, green and red, scaled to 8.
struct FiveFiveFive
{
    uint32_t operator()(uint32_t value) const
    {
        return ((value & 0x001Fu) << 3) | ((value & 0x03E0u) << 6) | ((value & 0x7C00u) << 9) | kOpaque;
    }
};

// The PNG table: bytes red, green, blue (, alpha dropped) to blue, green, red.
struct RgbaToArgb
{
    uint32_t operator()(uint32_t value) const
    {
        return ((value >> 16) & 0xFFu) | (value & 0xFF00u) | ((value & 0xFFu) << 16) | kOpaque;
    }
};

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__,
              "source and thumbnail pixels are read and stored as little-endian numbers in one move");

uint32_t LoadU32(const unsigned char* bytes)
{
    uint32_t value = 0;
    std::memcpy(&value, bytes, sizeof(value));
    return value;
}

void StoreU32(unsigned char* out, uint32_t value)
{
    std::memcpy(out, &value, sizeof(value));
}

// The four bytes at offset as a little-endian number; bytes past the block count as 0.
uint32_t SourceValue(const unsigned char* pixels, size_t pixelBytes, uint64_t offset)
{
    if (offset < pixelBytes && pixelBytes - offset >= 4)
    {
        return LoadU32(pixels + offset);
    }
    uint32_t value = 0;
    for (uint64_t i = 0; offset + i < pixelBytes && i < 4; ++i)
    {
        value |= static_cast<uint32_t>(pixels[offset + i]) << (8 * i);
    }
    return value;
}

// How many sampled rows ahead SampleRows asks for, and the unit it asks in.
constexpr int32_t kPrefetchRows = 4;
constexpr uint64_t kCacheLine = 64;

// Where the output pixels are sampled from, worked out once per thumbnail.
struct SampleGrid
{
    const unsigned char* pixels;
    size_t pixelBytes;
    uint64_t rowBytes;             // width x bytes a pixel of the source
    std::vector<uint64_t> columns; // byte offset in a source row of each output column
    float step;                    // source rows per output row (and columns per column)
    int32_t width;                 // of the thumbnail
    int32_t height;
    bool bottomUp;
};

// Fills the thumbnail row by row. The bounds are checked once per row: a row whose last sampled pixel
// lies wholly inside the block is read without any further check. The sampled rows are visited from the
// source's last to its first (sampledRow counts them from the source's top), since the decoder or reader
// wrote the last ones most recently and they are the ones still in the cache; they lie apart, so the
// lines of a row a few samples ahead are asked for early and their misses overlap this row's work.
template<class Convert> void SampleRows(const SampleGrid& grid, unsigned char* out, Convert convert)
{
    const uint64_t lastColumn = grid.columns.back();
    const auto rowStartOf = [&grid](int32_t sampledRow)
    {
        return static_cast<uint64_t>(static_cast<float>(sampledRow) * grid.step) * grid.rowBytes;
    };
    const auto fits = [&grid, lastColumn](uint64_t rowStart)
    {
        return rowStart <= grid.pixelBytes && grid.pixelBytes - rowStart >= lastColumn + 4;
    };
    const size_t outputRowBytes = static_cast<size_t>(grid.width) * 4;
    for (int32_t sampledRow = grid.height - 1; sampledRow >= 0; --sampledRow)
    {
        const int32_t outputRow = grid.bottomUp ? grid.height - 1 - sampledRow : sampledRow;
        unsigned char* rowOut = out + static_cast<size_t>(outputRow) * outputRowBytes;
        const uint64_t rowStart = rowStartOf(sampledRow);
        if (!fits(rowStart))
        {
            for (int32_t j = 0; j < grid.width; ++j, rowOut += 4)
            {
                StoreU32(
                    rowOut,
                    convert(SourceValue(grid.pixels, grid.pixelBytes, rowStart + grid.columns[j]) | kOpaque));
            }
            continue;
        }
        if (sampledRow >= kPrefetchRows && fits(rowStartOf(sampledRow - kPrefetchRows)))
        {
            const unsigned char* ahead = grid.pixels + rowStartOf(sampledRow - kPrefetchRows);
            for (uint64_t offset = 0; offset <= lastColumn; offset += kCacheLine)
                __builtin_prefetch(ahead + offset);
        }
        const unsigned char* row = grid.pixels + rowStart;
        for (int32_t j = 0; j < grid.width; ++j, rowOut += 4)
        {
            StoreU32(rowOut, convert(LoadU32(row + grid.columns[j]) | kOpaque));
        }
    }
}

// Scales and converts an image whose sides are checked; pixels past pixelBytes count as 0 (black).
uint32_t SampleThumbnail(FileStats& stats, const ThumbnailChannels& channels, const unsigned char* pixels,
                         size_t pixelBytes, uint64_t bytesPerPixel, int64_t width, int64_t height,
                         bool bottomUp)
{
    if (width == 0 || height == 0)
    {
        return StorageError::Ok;
    }
    // Single precision on purpose: 1920 wide gives 399, as thumbnails always have.
    const float longer = static_cast<float>(width > height ? width : height);
    const float scale = longer / kThumbnailSide;
    const float step = (longer - 1.0f) / kThumbnailSide;
    const auto thumbnailWidth = static_cast<int32_t>(static_cast<float>(width) / scale);
    const auto thumbnailHeight = static_cast<int32_t>(static_cast<float>(height) / scale);
    stats.thumbnailWidth = thumbnailWidth;
    stats.thumbnailHeight = thumbnailHeight;
    stats.thumbnail.reset();
    stats.thumbnailBegin = nullptr;
    stats.thumbnailEnd = nullptr;
    const auto outputPixels = static_cast<uint32_t>(thumbnailWidth) * static_cast<uint32_t>(thumbnailHeight);
    if (outputPixels == 0)
    {
        return StorageError::Ok;
    }
    auto buffer = std::make_shared<std::vector<unsigned char>>(static_cast<size_t>(outputPixels) * 4);
    stats.thumbnail = buffer;
    stats.thumbnailBegin = buffer->data();
    stats.thumbnailEnd = buffer->data() + buffer->size();
    if (bytesPerPixel == 0)
    {
        return StorageError::Ok; // nothing to convert below 8 bits a pixel
    }

    SampleGrid grid{
        pixels,          pixelBytes, static_cast<uint64_t>(width) * bytesPerPixel, {}, step, thumbnailWidth,
        thumbnailHeight, bottomUp};
    grid.columns.resize(static_cast<size_t>(thumbnailWidth));
    for (int32_t j = 0; j < thumbnailWidth; ++j)
    {
        grid.columns[j] = static_cast<uint64_t>(static_cast<float>(j) * step) * bytesPerPixel;
    }
    unsigned char* out = buffer->data();
    if (IsEightBitChannels(channels))
    {
        SampleRows(grid, out, PassThrough());
    }
    else if (SameChannels(channels, kSixteenBitChannels))
    {
        SampleRows(grid, out, FiveFiveFive());
    }
    else if (SameChannels(channels, kPngChannels))
    {
        SampleRows(grid, out, RgbaToArgb());
    }
    else
    {
        SampleRows(grid, out, TableConversion(channels));
    }
    return StorageError::Ok;
}

uint32_t ReadBigEndianU32(const unsigned char* bytes)
{
    return (static_cast<uint32_t>(bytes[0]) << 24) | (static_cast<uint32_t>(bytes[1]) << 16) |
           (static_cast<uint32_t>(bytes[2]) << 8) | static_cast<uint32_t>(bytes[3]);
}

constexpr unsigned char kPngSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

// The decoder also reads JPEG, GIF, PSD, HDR and other formats, whose readers have a longer record of
// memory faults on crafted input; a thumbnail meant to be a PNG never reaches them.
bool HasPngSignature(const std::vector<unsigned char>& bytes)
{
    return bytes.size() >= sizeof(kPngSignature) &&
           std::equal(kPngSignature, kPngSignature + sizeof(kPngSignature), bytes.begin());
}

// Whether the data of every chunk of a PNG lies inside the bytes. The decoder reserves memory for a
// chunk's stated length before it reads the chunk, so a lying length must not reach it.
bool PngChunksFit(const std::vector<unsigned char>& bytes)
{
    constexpr size_t kChunkHead = 8; // length and type
    constexpr size_t kChunkCrc = 4;
    size_t offset = sizeof(kPngSignature);
    while (bytes.size() - offset >= kChunkHead)
    {
        const uint32_t length = ReadBigEndianU32(bytes.data() + offset);
        if (length > bytes.size() - offset - kChunkHead)
        {
            return false;
        }
        if (std::equal(bytes.begin() + offset + 4, bytes.begin() + offset + 8, "IEND"))
        {
            return true;
        }
        offset += kChunkHead + length + std::min(kChunkCrc, bytes.size() - offset - kChunkHead - length);
    }
    return true;
}

struct StbImageDeleter
{
    void operator()(stbi_uc* image) const { stbi_image_free(image); }
};
} // namespace

std::string CompanionPath(const std::string& path)
{
    const size_t separator = path.find_last_of("\\/");
    const size_t nameStart = separator == std::string::npos ? 0 : separator + 1;
    const size_t dot = path.rfind('.');
    const size_t stem = dot != std::string::npos && dot >= nameStart ? dot : path.size();
    return path.substr(0, stem) + "." + kCompanionSuffix;
}

uint32_t LoadBmpThumbnail(FileStats& stats, std::istream& stream)
{
    if (stream.fail())
    {
        return StorageError::OpenFailed;
    }
    unsigned char fileHeader[kBmpFileHeaderSize];
    if (!ReadExactly(stream, fileHeader, sizeof(fileHeader)) || fileHeader[0] != 'B' || fileHeader[1] != 'M')
    {
        return StorageError::BadHeader;
    }
    unsigned char info[kBmpInfoHeaderSize];
    if (!ReadExactly(stream, info, sizeof(info)))
    {
        return StorageError::BadHeader;
    }
    const uint32_t infoSize = ReadU32(info);
    const auto width = static_cast<int32_t>(ReadU32(info + 4));
    const auto height = static_cast<int32_t>(ReadU32(info + 8));
    const uint16_t bitsPerPixel = ReadU16(info + 14);
    if (infoSize < kBmpInfoHeaderSize)
    {
        return StorageError::BadHeader;
    }
    if (bitsPerPixel < 16)
    {
        return StorageError::Ok; // palette images give no thumbnail
    }
    if (bitsPerPixel != 16 && bitsPerPixel != 24 && bitsPerPixel != 32)
    {
        return StorageError::BadHeader;
    }
    stream.seekg(static_cast<std::streamoff>(infoSize - kBmpInfoHeaderSize), std::ios::cur);
    if (stream.fail())
    {
        return StorageError::BadHeader;
    }
    return ReadRawThumbnail(stats, stream, bitsPerPixel, width, height);
}

uint32_t LoadTgaThumbnail(FileStats& stats, std::istream& stream)
{
    if (stream.fail())
    {
        return StorageError::OpenFailed;
    }
    unsigned char header[kTgaHeaderSize];
    if (!ReadExactly(stream, header, sizeof(header)))
    {
        return StorageError::BadHeader;
    }
    return ReadRawThumbnail(stats, stream, header[16], ReadU16(header + 12), ReadU16(header + 14));
}

uint32_t ReadRawThumbnail(FileStats& stats, std::istream& stream, uint32_t bitsPerPixel, int64_t width,
                          int64_t height)
{
    uint64_t bytes = 0;
    if (!BlockBytes(width, height, bitsPerPixel / 8, bytes) || stats.size < bytes)
    {
        return StorageError::Truncated; // the image cannot fit into the capture
    }
    // Rows that end early leave the missing pixels black; a header that claims more than the stream
    // holds costs no more memory than the stream has.
    const int64_t length = StreamLength(stream);
    const std::istream::pos_type position = stream.tellg();
    if (length >= 0 && position != std::istream::pos_type(-1) && static_cast<int64_t>(position) <= length)
    {
        bytes = std::min<uint64_t>(bytes, static_cast<uint64_t>(length - static_cast<int64_t>(position)));
    }
    std::vector<unsigned char> pixels(static_cast<size_t>(bytes));
    stream.read(reinterpret_cast<char*>(pixels.data()), static_cast<std::streamsize>(pixels.size()));
    pixels.resize(static_cast<size_t>(stream.gcount()));
    const ThumbnailChannels& channels = bitsPerPixel == 16 ? kSixteenBitChannels : kEightBitChannels;
    return SampleThumbnail(stats, channels, pixels.data(), pixels.size(), bitsPerPixel / 8, width, height,
                           true);
}

uint32_t LoadPngThumbnail(FileStats& stats, const std::vector<unsigned char>& bytes)
{
    if (bytes.size() > static_cast<size_t>(INT_MAX) || !HasPngSignature(bytes) || !PngChunksFit(bytes))
    {
        return StorageError::BadHeader;
    }
    int width = 0;
    int height = 0;
    int channelsInFile = 0;
    // The decoder reserves memory for the sides the header names before it looks at the pixel data:
    // sides that these bytes cannot fill are refused first.
    if (!stbi_info_from_memory(bytes.data(), static_cast<int>(bytes.size()), &width, &height,
                               &channelsInFile) ||
        static_cast<uint64_t>(width) * static_cast<uint64_t>(height) * 4 >
            bytes.size() * kMaxDecodedBytesPerByte)
    {
        return StorageError::BadHeader;
    }
    const std::unique_ptr<stbi_uc, StbImageDeleter> image(stbi_load_from_memory(
        bytes.data(), static_cast<int>(bytes.size()), &width, &height, &channelsInFile, 4));
    if (!image)
    {
        return StorageError::BadHeader;
    }
    // Sampled straight from the decoder's rows: the thumbnail gets a buffer of its own anyway.
    const size_t decodedBytes = static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
    return MakeThumbnail(stats, kPngChannels, image.get(), decodedBytes, 32, width, height, false);
}

uint32_t MakeThumbnail(FileStats& stats, const ThumbnailChannels& channels, const unsigned char* pixels,
                       size_t pixelBytes, uint32_t bitsPerPixel, int64_t width, int64_t height, bool bottomUp)
{
    const uint64_t bytesPerPixel = bitsPerPixel / 8;
    uint64_t blockBytes = 0;
    if (!BlockBytes(width, height, bytesPerPixel, blockBytes) || pixelBytes < blockBytes)
    {
        return StorageError::Truncated;
    }
    return SampleThumbnail(stats, channels, pixels, pixelBytes, bytesPerPixel, width, height, bottomUp);
}

} // namespace CaptureFilesStorage
