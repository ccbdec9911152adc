// A small library for the library-loading tests.

#include "Utils/Utils/OsUtils.h"

#include <cstring>

extern "C" __attribute__((visibility("default"))) int ZovTestModuleAnswer()
{
    return 42;
}

// The folder this library finds itself in, copied into the caller's buffer.
extern "C" __attribute__((visibility("default"))) void ZovTestModuleDirectory(char* buffer, size_t size)
{
    std::strncpy(buffer, OS_UTILS::GetModuleDirectory().c_str(), size - 1);
    buffer[size - 1] = '\0';
}
