#pragma once

#include "ByteWriter.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ZovTest
{
// Chunk tags of a GL / GL ES frame file.
constexpr uint32_t kGlesThumbnailTag = 0x30001001;
constexpr uint32_t kGlesResolutionTag = 0x30001002;
constexpr uint32_t kGlesSystemInfoTag = 0x30001003;
constexpr uint32_t kGlesEndTag = 0xF0000000;

// One chunk: {payload size, tag} then the payload. `size` replaces the payload's real size in the header.
struct GlesChunk
{
    uint32_t tag = kGlesEndTag;
    Bytes payload;
    std::optional<uint32_t> size;
};

GlesChunk GlesResolutionChunk(uint32_t width, uint32_t height);
GlesChunk GlesSystemInfoChunk(const std::string& text);
GlesChunk GlesThumbnailChunk(const Bytes& tga);
GlesChunk GlesEndChunk();

// A GL / GL ES frame file: signature DD CC BB AA, four bytes not read, then the chunks.
struct GlesFrame
{
    uint32_t signature = 0xAABBCCDD;
    std::vector<GlesChunk> chunks;
};

// The system-information report of the sample frames, as UTF-8 (device "Sample PC", gpu
// "Adapter B (0x1B2C)").
std::string SampleGlesSystemInfo();

// Resolution 1280 x 720, the sample system information, a 64 x 36 TGA thumbnail of 24 bits a pixel
// (CoordinateRows), the end tag. Its stats (without the playback library): device and gpu from the
// report, api empty, 1280 x 720, thumbnail 400 x 225.
GlesFrame SampleGlesFrame();
Bytes GlesFrameBytes(const GlesFrame& frame);
std::string WriteGlesFrame(const std::string& folder, const std::string& name,
                           const GlesFrame& frame = SampleGlesFrame());
} // namespace ZovTest
