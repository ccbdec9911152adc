#pragma once

#include <cstdint>
#include <string>

namespace OS_UTILS
{
// The product's key under the current user.
constexpr wchar_t ProductRegistryKey[] = L"Software\\Quorvel\\ZOV\\20.1";

// One value of the product's key, read as a little-endian 32-bit number (a shorter value fills the low
// bytes); the default when the key or the value is missing, unreadable or longer than 4 bytes.
//
// The store is $XDG_CONFIG_HOME/Quorvel/registry-HKCU.ini (XDG_CONFIG_HOME defaults to ~/.config), read
// on every call with plain C++, so it works while the library loads. Sections are key paths with "/"
// separators, lines are name=value; names compare without case. Values are a number (decimal or 0x hex:
// 4 bytes, or 8 when it needs more than 32 bits), "hex:" and comma-separated bytes, or a double-quoted
// text (stored as UTF-16 with its terminating NUL).
uint32_t ReadRegistryDword(const std::wstring& name, uint32_t defaultValue);
} // namespace OS_UTILS
