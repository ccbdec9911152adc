#pragma once

// The fixed order in which the API combo lists graphics-API names; names of captures that are not in it
// never reach the combo.

#include <string>
#include <vector>

namespace ZOV
{
// "DirectX", "DirectX 9" ... "DirectX 12", "Vulkan", "Metal", "OpenGL ES", "OpenGL", "Other", formed by
// FormatApiName like the names of the captures.
extern const std::vector<std::string> ApiFilterNames;
} // namespace ZOV
