#pragma once

#include <cstdint>

namespace CaptureFilesStorage
{
// The Khronos registry's name of a GL / GL ES enumerant ("GL_RGBA8" for 0x8058); null for a value the
// registry does not name. One fixed name per value.
const char* GLEnumName(uint32_t value);
} // namespace CaptureFilesStorage
