#pragma once

#include <cstddef>
#include <cstdint>
#include <istream>
#include <string>
#include <vector>

// Byte-level helpers shared by the capture-format parsers and the thumbnail builders.
namespace CaptureFilesStorage
{
inline uint16_t ReadU16(const unsigned char* bytes)
{
    return static_cast<uint16_t>(bytes[0] | (bytes[1] << 8));
}

inline uint32_t ReadU32(const unsigned char* bytes)
{
    return static_cast<uint32_t>(bytes[0]) | (static_cast<uint32_t>(bytes[1]) << 8) |
           (static_cast<uint32_t>(bytes[2]) << 16) | (static_cast<uint32_t>(bytes[3]) << 24);
}

inline uint64_t ReadU64(const unsigned char* bytes)
{
    return static_cast<uint64_t>(ReadU32(bytes)) | (static_cast<uint64_t>(ReadU32(bytes + 4)) << 32);
}

// True when all `count` bytes arrived and the stream is still good.
bool ReadExactly(std::istream& stream, void* out, size_t count);

// The text in [bytes, bytes + room) up to its first zero byte, or the whole room without one.
std::string FixedText(const unsigned char* bytes, size_t room);

// The stream's length in bytes (its position is restored), or -1 when it cannot be measured.
int64_t StreamLength(std::istream& stream);

// The rest of the stream from its position; false on a read error.
bool ReadRemaining(std::istream& stream, std::vector<unsigned char>& bytes);

// Moves to an absolute offset; false when the offset does not fit the stream's offset type or the move
// fails.
bool SeekTo(std::istream& stream, uint64_t offset);

// Moves to an offset a capture's header names; an offset past the end of the file (length bytes) is
// refused like a failed move, since seeking there succeeds and only the next read would fail.
bool SeekInsideFile(std::istream& stream, uint64_t offset, uint64_t length);
} // namespace CaptureFilesStorage
