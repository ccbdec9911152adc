// Any compiler text must give a name without crashing or hanging.

#include "Utils/Logging/Log.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::string name = LogDetail::QualifiedFunctionName(text.c_str());
    if (name.size() > text.size())
        __builtin_trap(); // the name is always a part of the text
    return 0;
}
