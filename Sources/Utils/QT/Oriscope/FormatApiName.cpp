/*
 * Builds the fixed name list once, at static initialization, by passing one sample ApiInfo per
 * entry to FormatApiName; push order is list order.
 */
#include "Utils/QT/Oriscope/FormatApiName.h"

#include "Utils/QT/Oriscope/ApiInfo.h"

namespace ZOV
{
namespace
{
std::string Name(int kind, int major_version = -1)
{
    ApiInfo info;
    info.kind = kind;
    info.major_version = major_version;
    // The default -1 leaves the version out; 9 gives "DirectX 9".
    return FormatApiName(info, major_version != -1, false);
}

std::vector<std::string> BuildApiFilterNames()
{
    std::vector<std::string> names{Name(ApiInfo::DirectX)};
    for (int major_version = 9; major_version <= 12; ++major_version)
        names.push_back(Name(ApiInfo::DirectX, major_version));
    for (int kind : {ApiInfo::Vulkan, ApiInfo::Metal, ApiInfo::OpenGLES, ApiInfo::OpenGL, ApiInfo::None})
        names.push_back(Name(kind));
    return names;
}
} // namespace

// Static initializers in other source files must not read this, as it may still be empty then.
const std::vector<std::string> ApiFilterNames = BuildApiFilterNames();
} // namespace ZOV
