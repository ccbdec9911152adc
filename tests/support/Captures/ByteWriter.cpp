/*
 * Builds byte strings by appending to one growing buffer. Each wider number is split into two
 * calls of the next narrower writer, low half first, down to single bytes, so the output is
 * little-endian whatever the host's byte order. Appenders return the writer so that calls chain,
 * while the patch methods overwrite bytes already written and do not grow the buffer.
 */
#include "ByteWriter.h"

#include <algorithm>
#include <stdexcept>

namespace ZovTest
{
ByteWriter& ByteWriter::U8(uint8_t value)
{
    m_bytes.push_back(static_cast<char>(value));
    return *this;
}

ByteWriter& ByteWriter::U16(uint16_t value)
{
    return U8(static_cast<uint8_t>(value)).U8(static_cast<uint8_t>(value >> 8));
}

ByteWriter& ByteWriter::U32(uint32_t value)
{
    return U16(static_cast<uint16_t>(value)).U16(static_cast<uint16_t>(value >> 16));
}

ByteWriter& ByteWriter::U64(uint64_t value)
{
    return U32(static_cast<uint32_t>(value)).U32(static_cast<uint32_t>(value >> 32));
}

ByteWriter& ByteWriter::Raw(const Bytes& bytes)
{
    m_bytes += bytes;
    return *this;
}

ByteWriter& ByteWriter::Zeros(size_t count)
{
    m_bytes.append(count, '\0');
    return *this;
}

ByteWriter& ByteWriter::Text(const std::string& text, size_t room)
{
    const size_t used = std::min(text.size(), room);
    m_bytes.append(text, 0, used);
    return Zeros(room - used);
}

ByteWriter& ByteWriter::Utf16(const std::u16string& text)
{
    for (char16_t unit : text)
    {
        U16(static_cast<uint16_t>(unit));
    }
    return *this;
}

void ByteWriter::PutU16At(size_t offset, uint16_t value)
{
    PutAt(offset, value, 2);
}

void ByteWriter::PutU32At(size_t offset, uint32_t value)
{
    PutAt(offset, value, 4);
}

void ByteWriter::PutU64At(size_t offset, uint64_t value)
{
    PutAt(offset, value, 8);
}

void ByteWriter::PutAt(size_t offset, uint64_t value, size_t width)
{
    // A patch has to lie wholly inside what was written: with 10 bytes present, a 4-byte patch
    // fits at offset 6 and throws at 7.
    if (offset + width > m_bytes.size())
    {
        throw std::out_of_range("ByteWriter: patch beyond the written bytes");
    }
    for (size_t i = 0; i < width; ++i)
    {
        m_bytes[offset + i] = static_cast<char>(value >> (8 * i));
    }
}

uint32_t ReadU32(const Bytes& bytes, size_t offset)
{
    uint32_t value = 0;
    for (size_t i = 0; i < 4; ++i)
    {
        // Going through unsigned char keeps a byte such as 0x80 from sign-extending over the
        // higher bytes; at() throws std::out_of_range when fewer than four bytes remain.
        value |= static_cast<uint32_t>(static_cast<unsigned char>(bytes.at(offset + i))) << (8 * i);
    }
    return value;
}
} // namespace ZovTest
