#pragma once

#include "ByteWriter.h"

#include <cstdint>

namespace ZovTest
{
// A BMP as frame files embed it: 14-byte file header, information header, pixel rows bottom row first,
// width x bytes-per-pixel bytes a row without padding.
struct BmpLayout
{
    int32_t width = 0;
    int32_t height = 0;
    uint16_t bitsPerPixel = 32;
    uint32_t infoHeaderSize = 40; // larger values add zero bytes after the 40 that are read
    Bytes rows;                   // stored rows, bottom row first
    Bytes signature = "BM";
};
Bytes BmpImage(const BmpLayout& layout);
Bytes BmpImage(int32_t width, int32_t height, uint16_t bitsPerPixel, const Bytes& rows);

// An uncompressed true-colour TGA: 18-byte header, rows bottom row first, tightly packed.
Bytes TgaImage(uint16_t width, uint16_t height, uint8_t bitsPerPixel, const Bytes& rows);

// A valid PNG of 8-bit RGBA pixels (rows top row first, 4 bytes a pixel) with stored deflate blocks.
Bytes PngImage(uint32_t width, uint32_t height, const Bytes& rgbaRows);

// Rows in which every pixel is `pixel`.
Bytes SolidRows(uint32_t width, uint32_t height, const Bytes& pixel);
// Rows of `bytesPerPixel` bytes a pixel where the first byte of a pixel is its column and the second
// its row (both modulo 256) and further bytes are 0x5A: a sampled pixel tells where it came from.
Bytes CoordinateRows(uint32_t width, uint32_t height, uint32_t bytesPerPixel);
} // namespace ZovTest
