/*
 * Builds frame files made of a short header followed by a run of chunks. Small factories each wrap
 * a payload with its tag and leave the size unset, the sample frame lines them up with the end
 * chunk last, and the serializer writes them in list order.
 */
#include "GlesFrames.h"

#include "CaptureFiles.h"
#include "CaptureImages.h"

namespace ZovTest
{
GlesChunk GlesResolutionChunk(uint32_t width, uint32_t height)
{
    ByteWriter payload;
    payload.U32(width).U32(height);
    return {kGlesResolutionTag, payload.Data(), std::nullopt};
}

GlesChunk GlesSystemInfoChunk(const std::string& text)
{
    return {kGlesSystemInfoTag, text, std::nullopt};
}

GlesChunk GlesThumbnailChunk(const Bytes& tga)
{
    return {kGlesThumbnailTag, tga, std::nullopt};
}

GlesChunk GlesEndChunk()
{
    return {kGlesEndTag, Bytes(), std::nullopt};
}

std::string SampleGlesSystemInfo()
{
    const std::u16string report = SampleSystemInfo();
    // Each UTF-16 unit is narrowed to one char, which keeps the text intact only while the report
    // stays ASCII.
    return std::string(report.begin(), report.end()); // plain ASCII
}

GlesFrame SampleGlesFrame()
{
    GlesFrame frame;
    frame.chunks = {GlesResolutionChunk(1280, 720), GlesSystemInfoChunk(SampleGlesSystemInfo()),
                    GlesThumbnailChunk(TgaImage(64, 36, 24, CoordinateRows(64, 36, 3))), GlesEndChunk()};
    return frame;
}

Bytes GlesFrameBytes(const GlesFrame& frame)
{
    ByteWriter file;
    file.U32(frame.signature).U32(0);
    for (const GlesChunk& chunk : frame.chunks)
    {
        // The size field counts the payload without the 8 bytes of size and tag, so the resolution
        // chunk stores 8 but occupies 16. An explicit size replaces just this field; the payload
        // is still written whole.
        file.U32(chunk.size.value_or(static_cast<uint32_t>(chunk.payload.size())))
            .U32(chunk.tag)
            .Raw(chunk.payload);
    }
    return file.Data();
}

std::string WriteGlesFrame(const std::string& folder, const std::string& name, const GlesFrame& frame)
{
    return WriteBytes(folder, name, GlesFrameBytes(frame));
}
} // namespace ZovTest
