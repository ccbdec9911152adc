#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace CaptureFilesStorage
{

// Integers travel little-endian whatever the host's byte order; they are written and read byte by byte.
template<typename T> inline void WriteLittleEndian(uint8_t* out, T value)
{
    static_assert(sizeof(T) <= 8, "integers of up to 64 bits");
    uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof(T));
    for (size_t i = 0; i < sizeof(T); ++i)
        out[i] = static_cast<uint8_t>(bits >> (8 * i));
}

template<typename T> inline T ReadLittleEndian(const uint8_t* in)
{
    static_assert(sizeof(T) <= 8, "integers of up to 64 bits");
    uint64_t bits = 0;
    for (size_t i = 0; i < sizeof(T); ++i)
        bits |= static_cast<uint64_t>(in[i]) << (8 * i);
    T value;
    std::memcpy(&value, &bits, sizeof(T));
    return value;
}

} // namespace CaptureFilesStorage
