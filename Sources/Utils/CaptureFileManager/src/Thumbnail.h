#pragma once

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

#include "Utils/CaptureFileManager/src/FileStats.h"

namespace CaptureFilesStorage
{
// The suffix of a capture's companion settings file.
constexpr char kCompanionSuffix[] = "zov_settings";

// The companion settings file of the capture at path: the last component's extension (from its last
// dot) replaced by ".zov_settings", or the suffix appended when the last component has no dot. A dot in
// a folder name never counts, so the companion of a folder capture stays inside its parent.
std::string CompanionPath(const std::string& path);

// How a source pixel value becomes one output channel: ((value AND mask) x multiplier / divisor).
struct ThumbnailChannel
{
    uint32_t mask;
    uint32_t divisor;
    uint32_t multiplier;
};

// Blue, green, red, alpha, in that order.
struct ThumbnailChannels
{
    ThumbnailChannel blue;
    ThumbnailChannel green;
    ThumbnailChannel red;
    ThumbnailChannel alpha;
};

// 24- and 32-bit BMP and TGA pixels: bytes blue, green, red (, unused).
constexpr ThumbnailChannels kEightBitChannels{{0xFF, 1, 1}, {0xFF00, 1, 1}, {0xFF0000, 1, 1}, {0, 1, 1}};
// 16-bit pixels, 5 bits each of blue, green, red.
constexpr ThumbnailChannels kSixteenBitChannels{{0x001F, 1, 8}, {0x03E0, 1, 64}, {0x7C00, 1, 512}, {0, 1, 1}};
// Decoded PNG pixels: bytes red, green, blue, alpha.
constexpr ThumbnailChannels kPngChannels{
    {0xFF0000, 0x10000, 1}, {0xFF00, 1, 1}, {0xFF, 1, 0x10000}, {0, 1, 1}};

// The builders fill the thumbnail fields of stats (ARGB pixels, top row first, longer side scaled to 400)
// and answer a StorageError code. The stream builders read from the stream's position; the stream
// belongs to the caller. ReadRawThumbnail bounds the image by stats.size, so callers set size first.
uint32_t LoadBmpThumbnail(FileStats& stats, std::istream& stream);
uint32_t LoadTgaThumbnail(FileStats& stats, std::istream& stream);
uint32_t LoadPngThumbnail(FileStats& stats, const std::vector<unsigned char>& bytes);
uint32_t ReadRawThumbnail(FileStats& stats, std::istream& stream, uint32_t bitsPerPixel, int64_t width,
                          int64_t height);
// Scales and converts a block of pixels already in memory (pixelBytes bytes at pixels).
uint32_t MakeThumbnail(FileStats& stats, const ThumbnailChannels& channels, const unsigned char* pixels,
                       size_t pixelBytes, uint32_t bitsPerPixel, int64_t width, int64_t height,
                       bool bottomUp);
} // namespace CaptureFilesStorage
