/*
 * Builds file names and display texts by plain string work, leaving the clock and the creation of
 * folders to the platform layer and to the wide overload. The file-name builder edits its argument
 * in place and may stop halfway, so a caller sees a partly built name rather than an error.
 */
#include "Utils/Utils/OsUtils.h"

#include "Utils/Utils/PlatformDetail.h"
#include "Utils/Utils/Utf.h"

#include <algorithm>

namespace OS_UTILS
{
std::wstring GetFileNameFromPath(const std::wstring& path)
{
    // For "a/b\c.txt" this gives "c.txt"; a path that ends in a separator gives an empty name.
    const size_t separator = path.find_last_of(L"\\/");
    return separator == std::wstring::npos ? path : path.substr(separator + 1);
}

void ToBackslashes(std::string& path)
{
    std::replace(path.begin(), path.end(), '/', '\\');
}

bool CreateDirectoryTree(const std::string& path)
{
    return CreateDirectoryTree(Utf8ToWide(path));
}

void MakeSafeFileName(std::wstring& name, bool addTimeStamp, const std::wstring& extension,
                      const std::wstring& folder)
{
    std::replace_if(
        name.begin(), name.end(),
        [](wchar_t c) { return std::wstring_view(L"<>:\"/|?*").find(c) != std::wstring_view::npos; }, L'_');
    std::wstring prefix = folder;
    if (!prefix.empty())
    {
        if (prefix.back() != L'/' && prefix.back() != L'\\')
            prefix += L'/';
        if (!PathExists(prefix) && !CreateDirectoryTree(prefix))
            return;
    }
    if (addTimeStamp)
        name += Platform::LocalTimeText(L"_%Y_%m_%d__%H_%M_%S");
    // Folder "out", name "a:b" and extension ".log" give "out/a_b.log"; the extension must bring
    // its own dot.
    name = prefix + name + extension;
}

std::string JoinProgramArguments(const std::vector<std::string>& arguments)
{
    std::string text;
    for (size_t i = 0; i < arguments.size(); ++i)
    {
        if (i != 0)
            text += ' ';
        const std::string& argument = arguments[i];
        // The arguments -o and my file become -o "my file".
        text += argument.find(' ') == std::string::npos ? argument : '"' + argument + '"';
    }
    return text;
}
} // namespace OS_UTILS
