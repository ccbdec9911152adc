#include "Utils/QT/Oriscope/ApiInfo.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <regex>

namespace ZOV
{
namespace
{
// The decimal value of digits, or -1 when it does not fit an int.
int ToVersion(const std::string& digits)
{
    errno = 0;
    const long long value = std::strtoll(digits.c_str(), nullptr, 10);
    if (errno == ERANGE || value > INT_MAX)
        return -1;
    return static_cast<int>(value);
}

bool Contains(const std::string& text, const char* part)
{
    return text.find(part) != std::string::npos;
}

int ParseKind(const std::string& text)
{
    if (Contains(text, "DirectX") || text.rfind("DX", 0) == 0)
        return ApiInfo::DirectX;
    if (Contains(text, "ES"))
        return ApiInfo::OpenGLES;
    if (Contains(text, "GL"))
        return ApiInfo::OpenGL;
    if (Contains(text, "Vulkan"))
        return ApiInfo::Vulkan;
    if (Contains(text, "Metal"))
        return ApiInfo::Metal;
    return ApiInfo::None;
}
} // namespace

ApiInfo ParseApiInfo(const std::string& api_text)
{
    static const std::regex s_version(R"((\d+)\.?(\d*))", std::regex::ECMAScript);

    ApiInfo info;
    info.kind = ParseKind(api_text);
    std::smatch match;
    if (std::regex_search(api_text, match, s_version))
    {
        info.major_version = ToVersion(match[1].str());
        // A major version that does not fit leaves no version at all.
        if (info.major_version >= 0)
            info.minor_version = match[2].length() == 0 ? 0 : ToVersion(match[2].str());
        if (info.minor_version < 0)
            info.major_version = -1;
    }
    info.is_stream = Contains(api_text, "Stream");
    return info;
}

std::string FormatApiName(const ApiInfo& api_info, bool with_major_version, bool with_minor_version)
{
    std::string name;
    switch (api_info.kind)
    {
    case ApiInfo::DirectX:
    case 6:
        name = "DirectX";
        break;
    case ApiInfo::OpenGL:
        name = "OpenGL";
        break;
    case ApiInfo::OpenGLES:
        name = "OpenGL ES";
        break;
    case ApiInfo::Vulkan:
        name = "Vulkan";
        break;
    case ApiInfo::Metal:
        name = "Metal";
        break;
    default:
        name = "Other";
        break;
    }
    if (with_major_version && api_info.major_version != -1)
    {
        name += " " + std::to_string(api_info.major_version);
        if (with_minor_version && api_info.minor_version != -1)
            name += "." + std::to_string(api_info.minor_version);
    }
    return name;
}
} // namespace ZOV
