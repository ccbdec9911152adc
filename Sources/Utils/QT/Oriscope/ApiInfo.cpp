#include "Utils/QT/Oriscope/ApiInfo.h"

#include <algorithm>
#include <climits>

namespace ZOV
{
namespace
{
// The decimal value of the digits text[begin, end), or -1 when it does not fit an int.
int ToVersion(const std::string& text, size_t begin, size_t end)
{
    long long value = 0;
    for (size_t i = begin; i < end; ++i)
    {
        value = value * 10 + (text[i] - '0');
        if (value > INT_MAX)
            return -1;
    }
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

// The first match of "(\d+)\.?(\d*)": the first run of digits, then, after an optional ".", the digits
// that follow. Scanned by hand: a recursive regular-expression engine runs out of stack on the long digit
// runs that a damaged capture can carry.
ApiInfo ParseApiInfo(const std::string& api_text)
{
    ApiInfo info;
    info.kind = ParseKind(api_text);
    const auto is_digit = [](char c)
    {
        return c >= '0' && c <= '9';
    };
    const size_t major_begin = std::find_if(api_text.begin(), api_text.end(), is_digit) - api_text.begin();
    if (major_begin < api_text.size())
    {
        size_t major_end = major_begin;
        while (major_end < api_text.size() && is_digit(api_text[major_end]))
            ++major_end;
        size_t minor_begin = major_end;
        if (minor_begin < api_text.size() && api_text[minor_begin] == '.')
            ++minor_begin;
        size_t minor_end = minor_begin;
        while (minor_end < api_text.size() && is_digit(api_text[minor_end]))
            ++minor_end;
        const int major_version = ToVersion(api_text, major_begin, major_end);
        const int minor_version = ToVersion(api_text, minor_begin, minor_end);
        // A number that does not fit leaves no version at all.
        if (major_version >= 0 && minor_version >= 0)
        {
            info.major_version = major_version;
            info.minor_version = minor_version;
        }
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
