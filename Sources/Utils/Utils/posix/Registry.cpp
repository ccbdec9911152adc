// The registry stand-in: one INI-style file per hive under the XDG config home. Nothing here may depend
// on another source file's initialisers: it runs while the library loads.

#include "Utils/Utils/Registry.h"
#include "Utils/Utils/Utf.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <vector>

namespace OS_UTILS
{
namespace
{
using Bytes = std::vector<uint8_t>;

// An absolute XDG_CONFIG_HOME wins; a relative one is ignored in favour of HOME. With neither
// usable the result is empty, which makes ReadRegistryDword return its default.
std::string HiveFile()
{
    const char* configHome = std::getenv("XDG_CONFIG_HOME");
    std::string folder;
    if (configHome != nullptr && configHome[0] == '/')
        folder = configHome;
    else if (const char* home = std::getenv("HOME"); home != nullptr && home[0] != '\0')
        folder = std::string(home) + "/.config";
    else
        return std::string();
    return folder + "/Quorvel/registry-HKCU.ini";
}

std::string Trim(const std::string& text)
{
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return std::string();
    // The early return leaves at least one non-blank character here, so the last-character search
    // cannot fail.
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// ASCII only and independent of the locale: the bytes of other UTF-8 characters pass unchanged, so
// those letters must match exactly.
char Lower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool EqualNoCase(const std::string& left, const std::string& right)
{
    // Sizes are compared first because this form of std::equal reads as many characters from the
    // right as the left has.
    return left.size() == right.size() && std::equal(left.begin(), left.end(), right.begin(),
                                                     [](char a, char b) { return Lower(a) == Lower(b); });
}

// Applied to both the wanted key and each section header, so either kind of slash matches the
// other.
std::string KeySection(std::string key)
{
    std::replace(key.begin(), key.end(), '\\', '/');
    return key;
}

template<class T> std::optional<T> ParseNumber(const std::string& text, int base)
{
    T value = 0;
    const char* const end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value, base);
    // The whole text must be the number: "12x" stops early and fails, as does a value too large
    // for T.
    if (text.empty() || error != std::errc() || stop != end)
        return std::nullopt;
    return value;
}

void AppendLittleEndian(Bytes& bytes, uint64_t value, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// "01,ff" gives the bytes 01 FF. An empty list gives no bytes and one trailing comma is accepted,
// but an empty item between commas rejects the whole list.
std::optional<Bytes> ParseHexBytes(const std::string& list)
{
    Bytes bytes;
    size_t start = 0;
    while (start < list.size())
    {
        size_t end = list.find(',', start);
        if (end == std::string::npos)
            end = list.size();
        const std::optional<uint8_t> byte = ParseNumber<uint8_t>(Trim(list.substr(start, end - start)), 16);
        if (!byte)
            return std::nullopt;
        bytes.push_back(*byte);
        start = end + 1;
    }
    return bytes;
}

// The value's bytes as the registry would hold them; none when the text is no value of a known form.
std::optional<Bytes> ParseValue(const std::string& text)
{
    if (text.rfind("hex:", 0) == 0)
        return ParseHexBytes(text.substr(4));
    // The length check keeps a lone quote from serving as both the opening and the closing one.
    if (text.size() >= 2 && text.front() == '"' && text.back() == '"')
    {
        Bytes bytes;
        for (const char16_t unit : Utf8ToUtf16(text.substr(1, text.size() - 2)))
            AppendLittleEndian(bytes, unit, 2);
        // The terminating zero counts towards the size: "A" becomes 41 00 00 00.
        AppendLittleEndian(bytes, 0, 2);
        return bytes;
    }
    // A bare "0x" is not taken as hex; it goes to the decimal parse, which fails at the x.
    const bool hex = text.size() > 2 && text[0] == '0' && Lower(text[1]) == 'x';
    const std::optional<uint64_t> number = ParseNumber<uint64_t>(hex ? text.substr(2) : text, hex ? 16 : 10);
    if (!number)
        return std::nullopt;
    Bytes bytes;
    // 4294967295 still fits 4 bytes; 4294967296 takes 8, which ReadRegistryDword refuses.
    AppendLittleEndian(bytes, *number, *number > 0xFFFFFFFFu ? 8 : 4);
    return bytes;
}

// The raw text of the named value in the section; none when the section or the value is missing.
std::optional<std::string> FindValue(const std::string& file, const std::string& section,
                                     const std::string& name)
{
    // A file that cannot be opened makes the first getline fail, so it reads as a missing value.
    std::ifstream in(file);
    std::string line;
    bool inSection = false;
    while (std::getline(in, line))
    {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        line = Trim(line);
        if (line.empty() || line[0] == ';' || line[0] == '#')
            continue;
        if (line.front() == '[' && line.back() == ']')
        {
            // Each header sets the flag anew, so a section that appears twice is searched in both
            // places.
            inSection = EqualNoCase(KeySection(Trim(line.substr(1, line.size() - 2))), section);
            continue;
        }
        // Only the first "=" splits the line, so the value may contain more. The first matching
        // name wins.
        const size_t equals = line.find('=');
        if (inSection && equals != std::string::npos && EqualNoCase(Trim(line.substr(0, equals)), name))
            return Trim(line.substr(equals + 1));
    }
    return std::nullopt;
}
} // namespace

uint32_t ReadRegistryDword(const std::wstring& name, uint32_t defaultValue)
{
    const std::string file = HiveFile();
    if (file.empty())
        return defaultValue;
    const std::optional<std::string> text =
        FindValue(file, KeySection(WideToUtf8(ProductRegistryKey)), WideToUtf8(name));
    const std::optional<Bytes> bytes = text ? ParseValue(*text) : std::nullopt;
    // Any form is accepted if it fits 4 bytes, not just numbers.
    if (!bytes || bytes->size() > 4)
        return defaultValue;
    uint32_t value = 0;
    // Missing high bytes count as zero: hex:01,02 gives 0x0201, or 513, and an empty hex: gives 0
    // rather than the default.
    for (size_t i = 0; i < bytes->size(); ++i)
        value |= static_cast<uint32_t>((*bytes)[i]) << (8 * i);
    return value;
}
} // namespace OS_UTILS
