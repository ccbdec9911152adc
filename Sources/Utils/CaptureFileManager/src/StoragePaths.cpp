/*
 * Folds paths purely as text, without asking the file system, and tests containment on the result.
 * IsAtOrBelow compares characters, so both of its arguments must have gone through NormalizePath
 * first.
 */
#include "Utils/CaptureFileManager/src/StoragePaths.h"

#include <vector>

namespace CaptureFilesStorage
{
std::string NormalizePath(const std::string& path)
{
    const bool absolute = !path.empty() && (path.front() == '/' || path.front() == '\\');
    std::vector<std::string> parts;
    size_t begin = 0;
    while (begin <= path.size())
    {
        size_t end = path.find_first_of("/\\", begin);
        if (end == std::string::npos)
            end = path.size();
        const std::string part = path.substr(begin, end - begin);
        if (part == "..")
        {
            // A ".." removes the last kept name but not an earlier "..": "a/../../b" gives "../b",
            // while "/../b" gives "/b".
            if (!parts.empty() && parts.back() != "..")
                parts.pop_back();
            else if (!absolute)
                parts.push_back(part);
        }
        else if (!part.empty() && part != ".")
        {
            parts.push_back(part);
        }
        begin = end + 1;
    }
    std::string result = absolute ? "/" : "";
    for (size_t i = 0; i < parts.size(); ++i)
    {
        if (i > 0)
            result += '/';
        result += parts[i];
    }
    return result;
}

bool IsAtOrBelow(const std::string& base, const std::string& path)
{
    if (path.compare(0, base.size(), base) != 0)
        return false;
    // A separator must follow the base, so "/a/bc" is not below "/a/b".
    return path.size() == base.size() || base == "/" || path[base.size()] == '/';
}
} // namespace CaptureFilesStorage
