/*
 * Encodes pixel rows as BMP, TGA and PNG byte strings without an image library, and generates test
 * pixels for them. BMP and TGA are a header followed by the rows exactly as passed, with no check
 * that their length matches the dimensions. PNG puts a filter byte before each row, wraps the
 * result in an uncompressed zlib stream and stores that in checksummed chunks. ByteWriter supplies
 * the little-endian fields, while PNG's numbers and the zlib checksum are big-endian and use a
 * helper of their own.
 */
#include "CaptureImages.h"

#include <algorithm>
#include <array>

namespace ZovTest
{
namespace
{
constexpr uint32_t kFileHeaderSize = 14;

uint32_t Crc32(const Bytes& bytes)
{
    // Built once, on the first call; each entry is the CRC remainder of one byte value, so the
    // loop below handles a whole byte per step instead of eight single bits.
    static const std::array<uint32_t, 256> table = []
    {
        std::array<uint32_t, 256> entries{};
        for (uint32_t n = 0; n < 256; ++n)
        {
            uint32_t c = n;
            for (int k = 0; k < 8; ++k)
            {
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            }
            entries[n] = c;
        }
        return entries;
    }();
    uint32_t crc = 0xFFFFFFFFu;
    for (char byte : bytes)
    {
        crc = table[(crc ^ static_cast<unsigned char>(byte)) & 0xFF] ^ (crc >> 8);
    }
    return crc ^ 0xFFFFFFFFu;
}

uint32_t Adler32(const Bytes& bytes)
{
    uint32_t a = 1;
    uint32_t b = 0;
    for (char byte : bytes)
    {
        a = (a + static_cast<unsigned char>(byte)) % 65521;
        b = (b + a) % 65521;
    }
    return (b << 16) | a;
}

void PutU32BigEndian(Bytes& out, uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
    {
        out.push_back(static_cast<char>(value >> shift));
    }
}

void PngChunk(Bytes& out, const char* type, const Bytes& data)
{
    // The length counts the data alone, whereas the checksum also covers the four type bytes.
    PutU32BigEndian(out, static_cast<uint32_t>(data.size()));
    const Bytes typed = Bytes(type, 4) + data;
    out += typed;
    PutU32BigEndian(out, Crc32(typed));
}

// A zlib stream of stored deflate blocks (at most 65535 bytes each).
Bytes StoredZlib(const Bytes& raw)
{
    ByteWriter zlib;
    zlib.U8(0x78).U8(0x01);
    size_t offset = 0;
    // The body runs at least once, so empty input still gets the final block a deflate stream
    // needs. 70000 bytes become a block of 65535 and a last one of 4465.
    do
    {
        const size_t length = std::min<size_t>(raw.size() - offset, 65535);
        const bool last = offset + length == raw.size();
        // A stored block starts with the last-block flag, then its length and the complement of
        // that length, which decoders compare.
        zlib.U8(last ? 1 : 0).U16(static_cast<uint16_t>(length)).U16(static_cast<uint16_t>(~length));
        zlib.Raw(raw.substr(offset, length));
        offset += length;
    } while (offset < raw.size());
    Bytes out = zlib.Data();
    PutU32BigEndian(out, Adler32(raw));
    return out;
}
} // namespace

Bytes BmpImage(const BmpLayout& layout)
{
    ByteWriter bmp;
    bmp.Text(layout.signature, 2)
        .U32(static_cast<uint32_t>(kFileHeaderSize + layout.infoHeaderSize + layout.rows.size()))
        .U32(0)
        .U32(kFileHeaderSize + layout.infoHeaderSize);
    bmp.U32(layout.infoHeaderSize)
        .I32(layout.width)
        .I32(layout.height)
        .U16(1)
        .U16(layout.bitsPerPixel)
        .U32(0)
        .U32(static_cast<uint32_t>(layout.rows.size()))
        .Zeros(16);
    // A header size below 40 changes only the size and offset fields; the 40 bytes above are
    // written regardless.
    if (layout.infoHeaderSize > 40)
    {
        bmp.Zeros(layout.infoHeaderSize - 40);
    }
    return bmp.Raw(layout.rows).Data();
}

Bytes BmpImage(int32_t width, int32_t height, uint16_t bitsPerPixel, const Bytes& rows)
{
    BmpLayout layout;
    layout.width = width;
    layout.height = height;
    layout.bitsPerPixel = bitsPerPixel;
    layout.rows = rows;
    return BmpImage(layout);
}

Bytes TgaImage(uint16_t width, uint16_t height, uint8_t bitsPerPixel, const Bytes& rows)
{
    ByteWriter tga;
    // These fields add up to 18 bytes. Type 2 is uncompressed true-colour, and the final 0, the
    // descriptor, means that the rows run from the bottom up.
    tga.U8(0).U8(0).U8(2).Zeros(5).U16(0).U16(0).U16(width).U16(height).U8(bitsPerPixel).U8(0);
    return tga.Raw(rows).Data();
}

Bytes PngImage(uint32_t width, uint32_t height, const Bytes& rgbaRows)
{
    Bytes raw;
    const size_t stride = static_cast<size_t>(width) * 4;
    for (uint32_t y = 0; y < height; ++y)
    {
        raw.push_back('\0'); // filter type None
        // The input must hold width x 4 x height bytes: substr shortens a row that is cut off and
        // throws once a row starts past the end.
        raw += rgbaRows.substr(y * stride, stride);
    }
    Bytes png("\x89PNG\r\n\x1a\n", 8);
    Bytes header;
    PutU32BigEndian(header, width);
    PutU32BigEndian(header, height);
    // The explicit length is needed because the literal contains zero bytes, at the first of which
    // a plain conversion would stop.
    header += Bytes("\x08\x06\x00\x00\x00", 5); // 8 bits, RGBA, deflate, no filter variant, no interlace
    PngChunk(png, "IHDR", header);
    PngChunk(png, "IDAT", StoredZlib(raw));
    PngChunk(png, "IEND", Bytes());
    return png;
}

Bytes SolidRows(uint32_t width, uint32_t height, const Bytes& pixel)
{
    Bytes rows;
    rows.reserve(static_cast<size_t>(width) * height * pixel.size());
    for (uint64_t i = 0; i < static_cast<uint64_t>(width) * height; ++i)
    {
        rows += pixel;
    }
    return rows;
}

Bytes CoordinateRows(uint32_t width, uint32_t height, uint32_t bytesPerPixel)
{
    Bytes rows;
    rows.reserve(static_cast<size_t>(width) * height * bytesPerPixel);
    for (uint32_t y = 0; y < height; ++y)
    {
        for (uint32_t x = 0; x < width; ++x)
        {
            for (uint32_t b = 0; b < bytesPerPixel; ++b)
            {
                // With 4 bytes a pixel, column 3 of row 2 gives 03 02 5A 5A.
                rows.push_back(static_cast<char>(b == 0 ? x : b == 1 ? y : 0x5A));
            }
        }
    }
    return rows;
}
} // namespace ZovTest
