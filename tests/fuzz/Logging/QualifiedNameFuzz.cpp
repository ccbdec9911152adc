// Any compiler text must give a name without crashing or hanging.

#include "Utils/Logging/Log.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::string name = LogDetail::QualifiedFunctionName(text.c_str());
    // The name is made of parts of the text, apart from the space it puts after each "operator".
    for (size_t at = name.find("operator "); at != std::string::npos; at = name.find("operator ", at))
        name.erase(at + 8, 1);
    if (name.size() > text.size())
        __builtin_trap();
    return 0;
}
