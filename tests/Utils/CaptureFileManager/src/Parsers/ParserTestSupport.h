#pragma once

#include "Utils/CaptureFileManager/src/FileStats.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ZovTest
{
// The thumbnail pixel at (row, column) as 0xAARRGGBB, read from the bytes blue, green, red, alpha.
uint32_t ThumbnailPixel(const CaptureFilesStorage::FileStats& stats, int32_t row, int32_t column);
std::vector<unsigned char> ToBuffer(const std::string& bytes);
} // namespace ZovTest
