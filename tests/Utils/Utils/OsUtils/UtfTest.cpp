/*
 * Pins the conversions between UTF-8, wide and UTF-16 strings in both directions: broken input is
 * dropped without an error, and the valid text around it is kept.
 */
#include "Utils/Utils/Utf.h"

#include <gtest/gtest.h>

using namespace OS_UTILS;

TEST(Utf, Utf8ToWideAndUtf16SkipInvalidSequences)
{
    const struct
    {
        std::string utf8;
        std::wstring wide;
        std::u16string utf16;
    } cases[] = {
        {"", L"", u""},
        {"plain", L"plain", u"plain"},
        {"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80", L"caf\u00e9 \u20ac \U0001F600",
         u"caf\u00e9 \u20ac \U0001F600"},
        // A broken lead byte is dropped alone: the valid text after it stays.
        {"a\xe2(b", L"a(b", u"a(b"},
        {"a\xf0\x9f\x98", L"a", u"a"},
        {"\xc0\x80x", L"x", u"x"},
        {"\xed\xa0\x80y", L"y", u"y"},
        {"\xffz", L"z", u"z"},
    };
    // The source text is streamed into each check, so a failure names its row.
    for (const auto& c : cases)
    {
        EXPECT_EQ(Utf8ToWide(c.utf8), c.wide) << c.utf8;
        EXPECT_EQ(Utf8ToUtf16(c.utf8), c.utf16) << c.utf8;
    }
}

TEST(Utf, BackToUtf8SkipsInvalidUnits)
{
    EXPECT_EQ(WideToUtf8(L"caf\u00e9 \U0001F600"), "caf\xc3\xa9 \xf0\x9f\x98\x80");
    // 0xD800 is a surrogate and 0x110000 lies one past the last Unicode code point, so neither has
    // a UTF-8 form. The second needs a wchar_t of 32 bits.
    EXPECT_EQ(WideToUtf8(std::wstring{L'a', wchar_t(0xD800), wchar_t(0x110000), L'b'}), "ab");
    EXPECT_EQ(Utf16ToUtf8(u"\U0001F600"), "\xf0\x9f\x98\x80");
    // Lone surrogates go; the units after them stay.
    EXPECT_EQ(Utf16ToUtf8(std::u16string{u'a', char16_t(0xD800), u'b', char16_t(0xDC00), u'c'}), "abc");
}
