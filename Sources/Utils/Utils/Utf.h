#pragma once

#include <string>

// UTF conversions for texts that cross a platform call. Invalid sequences are skipped, never replaced.
namespace OS_UTILS
{
std::wstring Utf8ToWide(const std::string& text);
std::string WideToUtf8(const std::wstring& text);
std::u16string Utf8ToUtf16(const std::string& text);
std::string Utf16ToUtf8(const std::u16string& text);
} // namespace OS_UTILS
