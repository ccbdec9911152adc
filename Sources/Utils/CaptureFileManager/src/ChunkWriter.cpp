#include "Utils/CaptureFileManager/src/ChunkWriter.h"

#include "Utils/CaptureFileManager/src/OSLayer.h"
#include "Utils/CaptureFileManager/src/StorageError.h"

#include <algorithm>

using CaptureFilesStorage::StorageError::CreateFailed;
using CaptureFilesStorage::StorageError::Ok;
using CaptureFilesStorage::StorageError::WriteFailed;

uint32_t ChunkWriter::Write(const std::string& path, bool append, const std::vector<char>& bytes)
{
    if (!append)
    {
        if (m_stream.is_open())
            m_stream.close();
        m_stream.clear();
        m_os.MakeDirectory(m_os.DirectoryPart(path.c_str()).c_str());
        std::string osPath = path;
        std::replace(osPath.begin(), osPath.end(), '\\', '/');
        m_stream.open(osPath, std::ios::out | std::ios::binary | std::ios::trunc);
        if (!m_stream.is_open())
            return CreateFailed;
    }
    if (!bytes.empty())
    {
        if (!m_stream.is_open())
            return WriteFailed;
        m_stream.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    return m_stream.fail() ? WriteFailed : Ok;
}
