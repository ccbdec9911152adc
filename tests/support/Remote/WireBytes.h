#pragma once

// Byte-level writer and reader of the remote-storage wire format, written independently of the
// library's coder and decoder so that tests can state the exact bytes of a message.

#include "Utils/CaptureFileManager/src/FileStats.h"
#include "Utils/CaptureFileManager/src/StorageFile.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ZovTest
{

using WireMessage = std::vector<char>;

// Appends little-endian fields to one message.
class WireWriter
{
public:
    WireWriter& U32(uint32_t value) { return Little(value, 4); }
    WireWriter& U64(uint64_t value) { return Little(value, 8); }
    WireWriter& I32(int32_t value) { return Little(static_cast<uint32_t>(value), 4); }
    WireWriter& I64(int64_t value) { return Little(static_cast<uint64_t>(value), 8); }
    WireWriter& F32(float value);
    WireWriter& Raw(const std::string& bytes);
    // uint64 length, then the bytes.
    WireWriter& String(const std::string& text);
    WireWriter& Bytes(const std::vector<char>& bytes);
    // name, creation time, last-write time, size, kind; the path is not carried.
    WireWriter& File(const CaptureFilesStorage::StorageFile& file);
    // In wire order, thumbnail pixels and the features blob (flag 0 when there are none) included.
    WireWriter& Stats(const CaptureFilesStorage::FileStats& stats);

    const WireMessage& Message() const { return m_bytes; }
    operator WireMessage() const { return m_bytes; }

private:
    WireWriter& Little(uint64_t value, int width);

    WireMessage m_bytes;
};

// Reads fields from one message; every read fails (and stays failed) once a field does not fit.
class WireReader
{
public:
    explicit WireReader(const WireMessage& message) : m_message(message) {}

    uint32_t U32() { return static_cast<uint32_t>(Little(4)); }
    uint64_t U64() { return Little(8); }
    int64_t I64() { return static_cast<int64_t>(Little(8)); }
    std::string String();
    std::vector<char> Bytes();
    CaptureFilesStorage::StorageFile File();

    // True when every read fitted and the message ended exactly behind the last one.
    bool Complete() const { return m_ok && m_position == m_message.size(); }

private:
    uint64_t Little(int width);

    const WireMessage& m_message;
    size_t m_position = 0;
    bool m_ok = true;
};

} // namespace ZovTest
