#pragma once

// A capture's graphics API as parsed from the API text of its metadata, and the names shown for it.

#include <string>

namespace ZOV
{
struct ApiInfo
{
    enum Kind : int
    {
        None = 0,
        DirectX = 1,
        OpenGL = 2,
        OpenGLES = 3,
        Vulkan = 4,
        Metal = 5,
    };

    int kind = None;
    int major_version = -1; // -1: none
    int minor_version = -1; // -1: none
    bool is_stream = false;
};

// Never throws: a version number too large for an int counts as no version.
ApiInfo ParseApiInfo(const std::string& api_text);

// "DirectX" (kinds 1 and 6), "OpenGL", "OpenGL ES", "Vulkan", "Metal", else "Other"; then, when asked and
// known, " " and the major version, and, when also asked and known, "." and the minor version.
std::string FormatApiName(const ApiInfo& api_info, bool with_major_version, bool with_minor_version);
} // namespace ZOV
