/*
 * Converts between UTF encodings one code point at a time, with a single template behind the four
 * public functions. The length comes from the string's size, so embedded NULs are converted like
 * other characters.
 */
#include "Utils/Utils/Utf.h"

#include <boost/nowide/utf/utf.hpp>

namespace OS_UTILS
{
namespace
{
template<class To, class From> std::basic_string<To> Convert(const std::basic_string<From>& text)
{
    using namespace boost::nowide::utf;
    std::basic_string<To> out;
    // Only a first guess: one UTF-16 unit can need three UTF-8 bytes, and the string then grows.
    out.reserve(text.size());
    const From* it = text.data();
    const From* const end = it + text.size();
    while (it != end)
    {
        const From* const start = it;
        const code_point c = utf_traits<From>::decode(it, end);
        // For the bytes C3 41, decode consumes both before rejecting them; resuming at 41 keeps
        // the "A".
        if (c == illegal || c == incomplete)
        {
            // Only the first unit is dropped: decode may have consumed a valid unit that follows.
            it = start + 1;
            continue;
        }
        utf_traits<To>::encode(c, std::back_inserter(out));
    }
    return out;
}
} // namespace

std::wstring Utf8ToWide(const std::string& text)
{
    return Convert<wchar_t>(text);
}

std::string WideToUtf8(const std::wstring& text)
{
    return Convert<char>(text);
}

std::u16string Utf8ToUtf16(const std::string& text)
{
    return Convert<char16_t>(text);
}

std::string Utf16ToUtf8(const std::u16string& text)
{
    return Convert<char>(text);
}
} // namespace OS_UTILS
