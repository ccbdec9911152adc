/*
 * Wraps stream reads, measurements and seeks so that short data, unmeasurable streams and offsets
 * out of range come back as return values. ReadExactly accepts nothing less than the full count,
 * while ReadRemaining takes what it gets.
 */
#include "Utils/CaptureFileManager/src/FileStatParserIO.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace CaptureFilesStorage
{
bool ReadExactly(std::istream& stream, void* out, size_t count)
{
    stream.read(static_cast<char*>(out), static_cast<std::streamsize>(count));
    // Reading up to exactly the last byte leaves the stream good; asking for one more sets eofbit
    // and failbit.
    return stream.good() && static_cast<size_t>(stream.gcount()) == count;
}

std::string FixedText(const unsigned char* bytes, size_t room)
{
    const auto* begin = reinterpret_cast<const char*>(bytes);
    return std::string(begin, std::find(begin, begin + room, '\0'));
}

int64_t StreamLength(std::istream& stream)
{
    const std::istream::pos_type position = stream.tellg();
    if (position == std::istream::pos_type(-1) || !stream.seekg(0, std::ios::end))
    {
        // Drops the error flags, including those set before the call, so the caller can go on
        // using the stream.
        stream.clear();
        return -1;
    }
    const std::istream::pos_type end = stream.tellg();
    stream.seekg(position);
    return end == std::istream::pos_type(-1) ? -1 : static_cast<int64_t>(end);
}

bool ReadRemaining(std::istream& stream, std::vector<unsigned char>& bytes)
{
    bytes.clear();
    const int64_t length = StreamLength(stream);
    // Relies on StreamLength having restored the position: length 100 at position 40 leaves 60
    // bytes to read.
    const std::istream::pos_type position = stream.tellg();
    if (length < 0 || position == std::istream::pos_type(-1) || static_cast<int64_t>(position) > length)
    {
        return false;
    }
    bytes.resize(static_cast<size_t>(length - static_cast<int64_t>(position)));
    stream.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // A file that shrank since it was measured gives what it still holds.
    bytes.resize(static_cast<size_t>(stream.gcount()));
    // A short read sets failbit but not badbit, so it passes here and the stream stays failed
    // until it is cleared.
    return !stream.bad();
}

bool SeekTo(std::istream& stream, uint64_t offset)
{
    // The offset type is signed, so a larger value could turn negative in the cast.
    if (offset > static_cast<uint64_t>(std::numeric_limits<std::streamoff>::max()))
    {
        return false;
    }
    stream.seekg(static_cast<std::streamoff>(offset), std::ios::beg);
    return !stream.fail();
}

bool SeekInsideFile(std::istream& stream, uint64_t offset, uint64_t length)
{
    // An offset equal to length is accepted; the next read there finds no bytes.
    return offset <= length && SeekTo(stream, offset);
}
} // namespace CaptureFilesStorage
