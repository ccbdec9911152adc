#pragma once

#include "Utils/CaptureFileManager/src/FileStats.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace gear_box
{
class IOSLayer;
}

namespace ZovTest
{
// The process-wide file-system layer, as the parsers are called with it.
const gear_box::IOSLayer& Os();

// A copy of value with change applied: a fixture that differs from a sample in one way.
template<class T> T Changed(T value, const std::function<void(T&)>& change)
{
    change(value);
    return value;
}

// The thumbnail pixel at (row, column) as 0xAARRGGBB, read from the bytes blue, green, red, alpha.
uint32_t ThumbnailPixel(const CaptureFilesStorage::FileStats& stats, int32_t row, int32_t column);
std::vector<unsigned char> ToBuffer(const std::string& bytes);
} // namespace ZovTest
