/*
 * Reads the frame format that Direct3D 11 and other-version files share. The fixed header gives
 * the texts and the places of a chunk table and a thumbnail; the table is walked for one
 * system-information chunk, whose UTF-16 report is converted and passed to SystemInfoText. One
 * stream serves all steps, so each part seeks to its own offset first. Offsets and byte counts
 * from the file are checked against the file's length before data is read through them.
 */
#include "Utils/CaptureFileManager/src/DXFrameStatParser.h"

#include "Utils/CaptureFileManager/src/CaptureFileStream.h"
#include "Utils/CaptureFileManager/src/FileStatParserIO.h"
#include "Utils/CaptureFileManager/src/FileStats.h"
#include "Utils/CaptureFileManager/src/OSLayer.h"
#include "Utils/CaptureFileManager/src/StorageError.h"
#include "Utils/CaptureFileManager/src/SystemInfoText.h"
#include "Utils/CaptureFileManager/src/Thumbnail.h"
#include "Utils/Utils/Utf.h"

using namespace CaptureFilesStorage;

namespace
{
constexpr size_t kHeaderSizeField = 4;
constexpr size_t kChunkCountField = 12;
// A text's room ends where the next field used here begins: 212 - 68 = 144 bytes for the version,
// 244 - 212 = 32 for the application.
constexpr size_t kVersionText = 68;
constexpr size_t kApplicationText = 212;
constexpr size_t kChunkTableOffsetField = 244;
constexpr size_t kThumbnailOffsetField = 276;
constexpr size_t kChunkEntrySize = 24;
constexpr size_t kChunkEntryHead = 8;
// The mask drops the low nine bits, so types 0x0800 to 0x09FF match: 0x0923 & 0xFE00 is 0x0800,
// while 0x0A00 stays 0x0A00 and fails. The subtype must match exactly.
constexpr uint16_t kSystemInfoTypeMask = 0xFE00;
constexpr uint16_t kSystemInfoType = 0x0800;
constexpr uint16_t kSystemInfoSubtype = 0x0101;

const FileStatParserList::LoadTimeRegistration s_registration(FileStatParserList::DxFrameSlot,
                                                              []() -> const FileStatParser&
                                                              { return DXFrameStatParser::Instance(); });

uint64_t BytesLeft(std::istream& stream, uint64_t length)
{
    // A failed stream reports position -1. That case and a position behind the end both give 0,
    // since the unsigned subtraction would otherwise wrap to a huge number.
    const std::istream::pos_type position = stream.tellg();
    if (position == std::istream::pos_type(-1) || static_cast<uint64_t>(position) > length)
    {
        return 0;
    }
    return length - static_cast<uint64_t>(position);
}

// A byte count followed by that many bytes; the count must fit into what is left of the file.
bool ReadCountedBytes(std::istream& stream, uint64_t length, std::string* bytes)
{
    unsigned char count[4];
    if (!ReadExactly(stream, count, sizeof(count)))
    {
        return false;
    }
    const uint32_t size = ReadU32(count);
    // Tested before the resize, so a damaged count cannot ask for a huge buffer: with 100 bytes
    // left, a count of 200 fails here.
    if (size > BytesLeft(stream, length))
    {
        return false;
    }
    // A null target skips the bytes but still applies the length test.
    if (bytes == nullptr)
    {
        return static_cast<bool>(stream.seekg(size, std::ios::cur));
    }
    bytes->resize(size);
    return size == 0 || ReadExactly(stream, bytes->data(), size);
}

// UTF-16LE bytes to UTF-8; a stray last byte of an odd count is dropped.
std::string Utf16LeToUtf8(const std::string& bytes)
{
    std::u16string units(bytes.size() / 2, u'\0');
    for (size_t i = 0; i < units.size(); ++i)
    {
        // The low byte comes first: 0x41 0x04 gives 0x0441. The casts to unsigned char keep bytes
        // from 0x80 up from being sign-extended into the other half.
        units[i] = static_cast<char16_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                         (static_cast<unsigned char>(bytes[2 * i + 1]) << 8));
    }
    return OS_UTILS::Utf16ToUtf8(units);
}

// The chunk's data: a label (skipped) and the report, each behind its byte count.
uint32_t ReadSystemInfoChunk(FileStats& stats, std::istream& stream, uint64_t dataOffset, uint64_t length)
{
    std::string report;
    if (!SeekInsideFile(stream, dataOffset, length) || !ReadCountedBytes(stream, length, nullptr) ||
        !ReadCountedBytes(stream, length, &report))
    {
        return StorageError::BadHeader;
    }
    stats.systemInfo = Utf16LeToUtf8(report);
    return SystemInfoText(stats, stats.systemInfo) ? StorageError::Ok : StorageError::BadHeader;
}

// Walks the chunk table up to the first system-information chunk; a table cut off at an entry's start
// just ends the walk.
uint32_t WalkChunkTable(FileStats& stats, std::istream& stream, uint32_t count, uint64_t length)
{
    for (uint32_t i = 0; i < count; ++i)
    {
        // The entry is read in two parts to tell two endings apart: if the first 8 bytes are
        // incomplete the table counts as finished, but if the other 16 are missing the file is
        // damaged.
        unsigned char entry[kChunkEntrySize];
        if (!ReadExactly(stream, entry, kChunkEntryHead))
        {
            return StorageError::Ok;
        }
        if (!ReadExactly(stream, entry + kChunkEntryHead, kChunkEntrySize - kChunkEntryHead))
        {
            return StorageError::BadHeader;
        }
        const uint16_t type = ReadU16(entry + 20);
        const uint16_t subtype = ReadU16(entry + 22);
        if ((type & kSystemInfoTypeMask) == kSystemInfoType && subtype == kSystemInfoSubtype)
        {
            // Reading the chunk moves the stream out of the table, so the walk cannot go on after
            // it; the chunk's result is the walk's result.
            return ReadSystemInfoChunk(stats, stream, ReadU64(entry + 8), length);
        }
    }
    return StorageError::Ok;
}
} // namespace

const DXFrameStatParser& DXFrameStatParser::Instance()
{
    return ProcessWideParser<DXFrameStatParser>();
}

bool ReadDxFrameVersion(const std::string& path, const gear_box::IOSLayer& os, std::string& version)
{
    unsigned char header[kDxFrameHeaderSize];
    // The version is assigned only after a complete header was read; on failure the caller's
    // string is left as it was.
    if (!ReadFileStart(path, os, header, sizeof(header)))
    {
        return false;
    }
    version = FixedText(header + kVersionText, kApplicationText - kVersionText);
    return true;
}

uint32_t ParseDxFrameStats(FileStats& stats, const std::string& path, const gear_box::IOSLayer& os)
{
    CaptureFileStream stream;
    if (!stream.Open(path, os))
    {
        return StorageError::OpenFailed;
    }
    unsigned char header[kDxFrameHeaderSize];
    // The order matters: the fields are looked at only once the header is complete. A stated
    // header size above 296 is accepted, a smaller one or an empty chunk table is not.
    if (!ReadExactly(stream, header, sizeof(header)) ||
        ReadU32(header + kHeaderSizeField) < kDxFrameHeaderSize || ReadU32(header + kChunkCountField) == 0)
    {
        return StorageError::BadHeader;
    }
    // These defaults go in before the walk, which passes stats on to SystemInfoText; set
    // afterwards, they would overwrite whatever it stored in these fields.
    stats.device = "Not available";
    stats.gpu = "Not available";
    stats.application = FixedText(header + kApplicationText, kChunkTableOffsetField - kApplicationText);
    const std::string version = FixedText(header + kVersionText, kApplicationText - kVersionText);
    // Drops the first two characters: "DX11.0" becomes "DirectX 11.0". A version shorter than
    // three characters leaves just "DirectX ".
    stats.api = "DirectX " + (version.size() >= 3 ? version.substr(2) : std::string());
    stats.width = 0;
    stats.height = 0;

    const uint64_t fileLength = stream.Length();
    // The walk reads entries from the current position onwards, so the stream must stand at the
    // table's first entry.
    if (!SeekInsideFile(stream, ReadU64(header + kChunkTableOffsetField), fileLength))
    {
        return StorageError::BadHeader;
    }
    const uint32_t walk = WalkChunkTable(stats, stream, ReadU32(header + kChunkCountField), fileLength);
    if (walk != StorageError::Ok)
    {
        return walk;
    }
    stats.size = fileLength;

    const uint64_t thumbnailOffset = ReadU64(header + kThumbnailOffsetField);
    // Offset 0 means that the file has no thumbnail; the stats read so far are complete.
    if (thumbnailOffset == 0)
    {
        return StorageError::Ok;
    }
    // The walk may have stopped at the end of the file.
    stream.clear();
    if (!SeekInsideFile(stream, thumbnailOffset, fileLength))
    {
        return StorageError::BadHeader;
    }
    return LoadBmpThumbnail(stats, stream);
}
