#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace ZovTest
{
// Capture fixtures are byte strings: they go straight into TempDir::WriteFile and compare with ReadFile.
using Bytes = std::string;

// Appends little-endian numbers and fixed-room texts; patches numbers in place once offsets are known.
class ByteWriter
{
public:
    ByteWriter& U8(uint8_t value);
    ByteWriter& U16(uint16_t value);
    ByteWriter& U32(uint32_t value);
    ByteWriter& U64(uint64_t value);
    ByteWriter& I32(int32_t value) { return U32(static_cast<uint32_t>(value)); }
    ByteWriter& Raw(const Bytes& bytes);
    ByteWriter& Zeros(size_t count);
    // The text's bytes, cut to `room`, then zero bytes up to `room` (no terminator when it fills the room).
    ByteWriter& Text(const std::string& text, size_t room);
    // Two bytes per UTF-16 code unit, no terminator.
    ByteWriter& Utf16(const std::u16string& text);

    void PutU16At(size_t offset, uint16_t value);
    void PutU32At(size_t offset, uint32_t value);
    void PutU64At(size_t offset, uint64_t value);

    size_t Size() const { return m_bytes.size(); }
    const Bytes& Data() const { return m_bytes; }

private:
    void PutAt(size_t offset, uint64_t value, size_t width);

    Bytes m_bytes;
};

// Little-endian reads for checks on written fixtures.
uint32_t ReadU32(const Bytes& bytes, size_t offset);
} // namespace ZovTest
