/*
 * Gives the parser tests the process-wide file layer, checked reads of single thumbnail pixels and
 * byte buffers made from strings.
 */
#include "ParserTestSupport.h"

#include "Utils/CaptureFileManager/src/OSLayer.h"

#include <stdexcept>

namespace ZovTest
{
const gear_box::IOSLayer& Os()
{
    return *gear_box::GetOSLayer();
}

uint32_t ThumbnailPixel(const CaptureFilesStorage::FileStats& stats, int32_t row, int32_t column)
{
    // A missing image or a position outside it throws, so a wrong expectation fails the test
    // instead of reading beyond the buffer.
    if (!stats.thumbnail || row < 0 || column < 0 || row >= stats.thumbnailHeight ||
        column >= stats.thumbnailWidth)
    {
        throw std::out_of_range("no such thumbnail pixel");
    }
    const unsigned char* p =
        stats.thumbnailBegin + (static_cast<size_t>(row) * stats.thumbnailWidth + column) * 4;
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

std::vector<unsigned char> ToBuffer(const std::string& bytes)
{
    return std::vector<unsigned char>(bytes.begin(), bytes.end());
}
} // namespace ZovTest
