/*
 * Reads a Direct3D 12 frame file into a FileStats: the whole header is loaded in one read, texts
 * and numbers are taken from fixed offsets in it, and the thumbnail is loaded from the place the
 * header points to. The header's fields are stored before the thumbnail is looked at, so an error
 * in the thumbnail part comes back with them already set. The registration hands the parser list a
 * function that returns the same object as Instance.
 */
#include "Utils/CaptureFileManager/src/DX12FrameStatParser.h"

#include "Utils/CaptureFileManager/src/CaptureFileStream.h"
#include "Utils/CaptureFileManager/src/FileStatParserIO.h"
#include "Utils/CaptureFileManager/src/FileStats.h"
#include "Utils/CaptureFileManager/src/OSLayer.h"
#include "Utils/CaptureFileManager/src/StorageError.h"
#include "Utils/CaptureFileManager/src/Thumbnail.h"

using namespace CaptureFilesStorage;

namespace
{
// The four texts have 128 bytes each and follow one another without a gap: 16, 144, 272, 400. The
// numbers start right behind the last one, at 400 + 128 = 528.
constexpr size_t kTextRoom = 128;
constexpr size_t kDeviceText = 16;
constexpr size_t kGpuText = 144;
constexpr size_t kApiText = 272;
constexpr size_t kApplicationText = 400;
constexpr size_t kWidthField = 528;
constexpr size_t kHeightField = 532;
constexpr size_t kThumbnailWidthField = 536;
constexpr size_t kThumbnailHeightField = 540;
constexpr size_t kThumbnailOffsetField = 544;
constexpr size_t kThumbnailSizeField = 552;
constexpr uint64_t kTgaHeaderSize = 18;

const FileStatParserList::LoadTimeRegistration s_registration(FileStatParserList::Dx12FrameSlot,
                                                              []() -> const FileStatParser&
                                                              { return DX12FrameStatParser::Instance(); });

int32_t ReadI32(const unsigned char* bytes)
{
    return static_cast<int32_t>(ReadU32(bytes));
}
} // namespace

const DX12FrameStatParser& DX12FrameStatParser::Instance()
{
    return ProcessWideParser<DX12FrameStatParser>();
}

uint32_t DX12FrameStatParser::ParseStats(FileStats& stats, const std::string& path, const std::string&,
                                         const gear_box::IOSLayer& os) const
{
    CaptureFileStream stream;
    if (!stream.Open(path, os))
    {
        return StorageError::OpenFailed;
    }
    unsigned char header[kDx12FrameHeaderSize];
    if (!ReadExactly(stream, header, sizeof(header)))
    {
        return StorageError::BadHeader;
    }
    stats.device = FixedText(header + kDeviceText, kTextRoom);
    stats.gpu = FixedText(header + kGpuText, kTextRoom);
    stats.api = FixedText(header + kApiText, kTextRoom);
    stats.application = FixedText(header + kApplicationText, kTextRoom);
    stats.width = ReadI32(header + kWidthField);
    stats.height = ReadI32(header + kHeightField);
    stats.thumbnailWidth = ReadI32(header + kThumbnailWidthField);
    stats.thumbnailHeight = ReadI32(header + kThumbnailHeightField);
    stats.size = stream.Length();

    const uint64_t thumbnailOffset = ReadU64(header + kThumbnailOffsetField);
    const uint64_t thumbnailSize = ReadU64(header + kThumbnailSizeField);
    // A zero offset or a zero size means that there is no thumbnail, which counts as success.
    if (thumbnailOffset == 0 || thumbnailSize == 0)
    {
        return StorageError::Ok;
    }
    // The size serves only this test against the TGA header's 18 bytes; the loader is not given
    // it.
    if (thumbnailSize < kTgaHeaderSize)
    {
        return StorageError::Truncated;
    }
    // The position is read back after the seek, so that loading starts only with the stream
    // exactly at the offset.
    if (!SeekInsideFile(stream, thumbnailOffset, stats.size) ||
        static_cast<uint64_t>(stream.tellg()) != thumbnailOffset)
    {
        return StorageError::BadHeader;
    }
    return LoadTgaThumbnail(stats, stream);
}
