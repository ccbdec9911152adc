#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace ZovFuzz
{
// Writes the input to this process's own frame file in the temporary folder and returns its path.
const std::string& WriteFrameFile(const uint8_t* data, size_t size);
} // namespace ZovFuzz
