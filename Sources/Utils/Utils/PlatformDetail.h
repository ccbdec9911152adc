#pragma once

// Helpers that the platform layer (posix/) provides to the portable code of this folder.

#include <string>

namespace OS_UTILS::Platform
{
// The path as the system takes it: every "\" becomes "/".
std::string ToOsPath(std::string path);
std::string ToOsPath(const std::wstring& path);

// The local time now, formatted by wcsftime.
std::wstring LocalTimeText(const wchar_t* format);
} // namespace OS_UTILS::Platform
