#pragma once

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace gear_box
{
class IOSLayer;
}

// Writes the pieces of the files of one incoming capture; keeps the current file open until the next
// file starts, the request ends or the storage goes away.
class ChunkWriter
{
public:
    ChunkWriter(uint64_t id, const gear_box::IOSLayer& os) : m_id(id), m_os(os) {}

    // append false starts path (created or truncated), true appends to the current file. Returns 0,
    // 4 (the file cannot be created) or 6 (writing failed, or no file was started).
    uint32_t Write(const std::string& path, bool append, const std::vector<char>& bytes);

    uint64_t Id() const { return m_id; }

private:
    uint64_t m_id;
    const gear_box::IOSLayer& m_os;
    std::ofstream m_stream;
};
