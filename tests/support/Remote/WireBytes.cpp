/*
 * Turns values into the bytes of one message and back, integers lowest byte first, texts and byte
 * blocks behind a 64-bit length. The writer's methods return the writer, so a message is built as
 * a chain of calls in wire order. The reader moves a position over a message it only refers to, so
 * that message must outlive it. The first read that does not fit sets a lasting failure, after
 * which reads give zeros or empty values.
 */
#include "WireBytes.h"

#include "Utils/CaptureFileManager/src/FramefileFeatures.h"

#include <cstring>

namespace ZovTest
{

WireWriter& WireWriter::Little(uint64_t value, int width)
{
    // U32(0x01020304) appends 04 03 02 01.
    for (int i = 0; i < width; ++i)
        m_bytes.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
    return *this;
}

WireWriter& WireWriter::F32(float value)
{
    uint32_t bits = 0;
    std::memcpy(&bits, &value, 4);
    return U32(bits);
}

WireWriter& WireWriter::Raw(const std::string& bytes)
{
    m_bytes.insert(m_bytes.end(), bytes.begin(), bytes.end());
    return *this;
}

WireWriter& WireWriter::String(const std::string& text)
{
    U64(text.size());
    return Raw(text);
}

WireWriter& WireWriter::Bytes(const std::vector<char>& bytes)
{
    U64(bytes.size());
    m_bytes.insert(m_bytes.end(), bytes.begin(), bytes.end());
    return *this;
}

WireWriter& WireWriter::File(const CaptureFilesStorage::StorageFile& file)
{
    return String(file.name).I64(file.creationTime).I64(file.lastWriteTime).U64(file.size).U32(file.kind);
}

WireWriter& WireWriter::Stats(const CaptureFilesStorage::FileStats& stats)
{
    String(stats.api)
        .String(stats.application)
        .String(stats.device)
        .String(stats.gpu)
        .String(stats.systemInfo);
    I32(stats.height).I32(stats.width).I32(stats.thumbnailHeight).I32(stats.thumbnailWidth).U64(stats.size);
    // Absent pixels are written as length 0, just as an empty block would be.
    if (stats.thumbnail)
        Bytes(std::vector<char>(stats.thumbnailBegin, stats.thumbnailEnd));
    else
        U64(0);
    if (!stats.features)
        return U32(0);
    U32(1);
    // Unlike the pixels, the blob gets no length in front of it.
    std::vector<uint8_t> blob(stats.features->GetSerializedSize());
    stats.features->Serialize(blob.data());
    m_bytes.insert(m_bytes.end(), blob.begin(), blob.end());
    return *this;
}

uint64_t WireReader::Little(int width)
{
    // The position never passes the end of the message, so the subtraction cannot wrap.
    if (!m_ok || m_message.size() - m_position < static_cast<size_t>(width))
    {
        m_ok = false;
        return 0;
    }
    uint64_t value = 0;
    for (int i = 0; i < width; ++i)
        value |= static_cast<uint64_t>(static_cast<unsigned char>(m_message[m_position + i])) << (8 * i);
    m_position += width;
    return value;
}

std::string WireReader::String()
{
    const uint64_t length = U64();
    // Comparing with the bytes left, instead of adding the length to the position, keeps a huge
    // length from overflowing the sum.
    if (!m_ok || length > m_message.size() - m_position)
    {
        m_ok = false;
        return {};
    }
    std::string text(m_message.data() + m_position, length);
    m_position += length;
    return text;
}

std::vector<char> WireReader::Bytes()
{
    const std::string text = String();
    return std::vector<char>(text.begin(), text.end());
}

CaptureFilesStorage::StorageFile WireReader::File()
{
    CaptureFilesStorage::StorageFile file;
    file.name = String();
    file.creationTime = I64();
    file.lastWriteTime = I64();
    file.size = U64();
    file.kind = U32();
    return file;
}

} // namespace ZovTest
