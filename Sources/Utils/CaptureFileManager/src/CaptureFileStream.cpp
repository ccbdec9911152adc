/*
 * Serves an istream from a reader that takes explicit offsets, so the stream position lives wholly
 * in the buffer and a seek only moves pointers. Open hands a reader to Attach and clears the
 * stream state; from then on single characters come through underflow, bulk reads through xsgetn,
 * and both kinds of seek end in seekoff. They share one position, kept as gptr inside the buffered
 * block and as m_position outside it, which is read with Position and changed with MoveTo or
 * gbump.
 */
#include "Utils/CaptureFileManager/src/CaptureFileStream.h"

#include <algorithm>
#include <cstring>
#include <ios>
#include <limits>
#include <utility>

namespace CaptureFilesStorage
{
CaptureFileStream::CaptureFileStream() : std::istream(nullptr)
{
    // m_buffer is constructed after the istream base, so it can only be installed here. rdbuf also
    // resets the stream state, so failbit has to be set after it.
    rdbuf(&m_buffer);
    setstate(std::ios::failbit); // until opened
}

bool CaptureFileStream::Open(const std::string& path, const gear_box::IOSLayer& os)
{
    return Open(path, os.Inspect(path.c_str()), os);
}

bool CaptureFileStream::Open(const std::string& path, const gear_box::IOSLayer::EntryInfo& info,
                             const gear_box::IOSLayer& os)
{
    std::unique_ptr<gear_box::IFileReader> reader;
    if (info.type == gear_box::IOSLayer::EntryInfo::File)
        reader = os.OpenForReading(path.c_str());
    if (!reader)
        return false;
    m_buffer.Attach(std::move(reader), info.size);
    clear();
    return true;
}

void CaptureFileStream::Buffer::Attach(std::unique_ptr<gear_box::IFileReader> reader, uint64_t length)
{
    m_reader = std::move(reader);
    m_length = length;
    m_block_offset = 0;
    m_block_size = 0;
    // The block's offset and size must be zero by now, or position 0 could point at bytes buffered
    // from the previous file.
    MoveTo(0);
}

uint64_t CaptureFileStream::Buffer::Position() const
{
    return m_outside_block ? m_position : m_block_offset + static_cast<uint64_t>(gptr() - eback());
}

void CaptureFileStream::Buffer::MoveTo(uint64_t position)
{
    // The first test keeps the subtraction from wrapping. A position right at the block's end
    // still counts as inside: with 4096 bytes buffered from offset 0, position 4096 gives an empty
    // get area whose gptr still tells the position.
    m_outside_block = position < m_block_offset || position - m_block_offset > m_block_size;
    if (m_outside_block)
    {
        m_position = position;
        setg(m_block.data(), m_block.data(), m_block.data());
        return;
    }
    setg(m_block.data(), m_block.data() + (position - m_block_offset), m_block.data() + m_block_size);
}

void CaptureFileStream::Buffer::ThrowIfFailed() const
{
    // The stream's read catches this and sets badbit; no caller asks for exceptions.
    if (m_reader->Failed())
        throw std::ios_base::failure("reading the file failed");
}

CaptureFileStream::Buffer::int_type CaptureFileStream::Buffer::underflow()
{
    if (gptr() < egptr())
        return traits_type::to_int_type(*gptr());
    if (!m_reader)
        return traits_type::eof();
    const uint64_t position = Position();
    MoveTo(position);
    if (gptr() == egptr())
    {
        // The new block starts at the wanted position, not at a multiple of kBlock: a miss at 5000
        // buffers from 5000 on. Offset and size must both be set before MoveTo, which then puts
        // gptr on the first byte, or leaves the get area empty when nothing was read.
        m_block_offset = position;
        m_block_size = m_reader->ReadAt(position, m_block.data(), m_block.size());
        MoveTo(position);
        // Bytes read before the failure are served first; the read that gets none fails the stream.
        if (m_block_size == 0)
            ThrowIfFailed();
    }
    return gptr() < egptr() ? traits_type::to_int_type(*gptr()) : traits_type::eof();
}

std::streamsize CaptureFileStream::Buffer::xsgetn(char_type* out, std::streamsize count)
{
    std::streamsize done = 0;
    while (done < count)
    {
        const std::streamsize buffered = egptr() - gptr();
        if (buffered > 0)
        {
            // At most one block is taken, so the count fits the int that gbump expects.
            const std::streamsize take = std::min(buffered, count - done);
            std::memcpy(out + done, gptr(), static_cast<size_t>(take));
            gbump(static_cast<int>(take));
            done += take;
            continue;
        }
        // With 10 bytes buffered and 5000 asked, the 10 are copied first and the remaining 4990 go
        // straight to the destination. Had 4000 been asked, the remaining 3990 would be served
        // through underflow and another turn of the loop.
        const auto left = static_cast<size_t>(count - done);
        if (left >= kBlock && m_reader)
        {
            // Large reads skip the block: one read straight into the destination.
            const uint64_t position = Position();
            const size_t got = m_reader->ReadAt(position, out + done, left);
            // The position moves before a failure is thrown, so it counts the bytes that did
            // arrive. The block keeps its contents, and a seek back into it needs no new read.
            MoveTo(position + got);
            ThrowIfFailed();
            done += static_cast<std::streamsize>(got);
            break;
        }
        if (traits_type::eq_int_type(underflow(), traits_type::eof()))
            break;
    }
    return done;
}

CaptureFileStream::Buffer::pos_type CaptureFileStream::Buffer::seekoff(off_type offset,
                                                                       std::ios_base::seekdir direction,
                                                                       std::ios_base::openmode which)
{
    const pos_type failed(off_type(-1));
    if ((which & std::ios_base::in) == 0 || !m_reader)
        return failed;
    uint64_t base = 0;
    if (direction == std::ios_base::cur)
        base = Position();
    else if (direction == std::ios_base::end)
        base = m_length;
    // The base is unsigned and the offset signed, so the base must fit off_type before the cast.
    // The addition is then checked for overflow and for a target before the start; a target past
    // the end is accepted, and reading there finds no bytes.
    constexpr auto kMax = static_cast<uint64_t>(std::numeric_limits<off_type>::max());
    if (base > kMax)
        return failed;
    off_type target = 0;
    if (__builtin_add_overflow(static_cast<off_type>(base), offset, &target) || target < 0)
        return failed;
    MoveTo(static_cast<uint64_t>(target));
    return pos_type(target);
}

CaptureFileStream::Buffer::pos_type CaptureFileStream::Buffer::seekpos(pos_type position,
                                                                       std::ios_base::openmode which)
{
    return seekoff(off_type(position), std::ios_base::beg, which);
}
} // namespace CaptureFilesStorage
