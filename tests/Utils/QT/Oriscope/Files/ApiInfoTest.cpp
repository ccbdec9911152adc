/*
 * Checks how an API text becomes a kind, a version and a stream flag, and how such a record is
 * turned back into a shown name. The parsing table runs each text through ParseApiInfo and then
 * through FormatApiName, so both are tested on the same record. A second table fills records by
 * hand to reach combinations the parsing table lacks. A separate test feeds a very long text.
 */
#include "Utils/QT/Oriscope/ApiInfo.h"

#include <gtest/gtest.h>

namespace
{
using ZOV::ApiInfo;

struct ParseCase
{
    const char* text;
    int kind;
    int major_version;
    int minor_version;
    bool is_stream;
    const char* shown_name; // as a file shows it: the major version for DirectX only
};

class ParseApiInfoTest : public ::testing::TestWithParam<ParseCase>
{
};

TEST_P(ParseApiInfoTest, ParsesKindVersionAndStream)
{
    const ParseCase& c = GetParam();
    ApiInfo info;
    // The assignment stands inside the assertion so that a throw ends the case at once, instead of
    // letting the checks below compare a default record.
    ASSERT_NO_THROW(info = ZOV::ParseApiInfo(c.text));
    EXPECT_EQ(info.kind, c.kind);
    EXPECT_EQ(info.major_version, c.major_version);
    EXPECT_EQ(info.minor_version, c.minor_version);
    EXPECT_EQ(info.is_stream, c.is_stream);
    // The major version is requested for DirectX alone, so "DX11" comes back as "DirectX 11" while
    // "Vulkan 1.1" comes back as "Vulkan".
    EXPECT_EQ(ZOV::FormatApiName(info, info.kind == ApiInfo::DirectX, false), c.shown_name);
}

// A major version without a minor one gets minor 0, as in "DirectX 12", while a text without a
// number leaves both at -1. A number too large for int voids the pair: "DirectX
// 11.99999999999999999999" loses its valid 11 as well. The limit is exact, since 2147483647 is
// kept and 2147483648 is not.
INSTANTIATE_TEST_SUITE_P(
    Texts, ParseApiInfoTest,
    ::testing::Values(
        ParseCase{"DirectX 12", 1, 12, 0, false, "DirectX 12"},
        ParseCase{"DX11", 1, 11, 0, false, "DirectX 11"},
        ParseCase{"OpenGL ES 3.1", 3, 3, 1, false, "OpenGL ES"},
        ParseCase{"GLES", 3, -1, -1, false, "OpenGL ES"}, ParseCase{"OpenGL 4.6", 2, 4, 6, false, "OpenGL"},
        ParseCase{"Vulkan 1.1", 4, 1, 1, false, "Vulkan"}, ParseCase{"Metal 2", 5, 2, 0, false, "Metal"},
        ParseCase{"", 0, -1, -1, false, "Other"}, ParseCase{"N/A", 0, -1, -1, false, "Other"},
        // Comparisons are case-sensitive.
        ParseCase{"dx11", 0, 11, 0, false, "Other"}, ParseCase{"Vulkan 3.", 4, 3, 0, false, "Vulkan"},
        ParseCase{"DirectX 12 Stream", 1, 12, 0, true, "DirectX 12"},
        // Numbers that do not fit an int leave no version instead of throwing.
        ParseCase{"DirectX 99999999999", 1, -1, -1, false, "DirectX"},
        ParseCase{"DirectX 11.99999999999999999999", 1, -1, -1, false, "DirectX"},
        ParseCase{"DirectX 2147483647", 1, 2147483647, 0, false, "DirectX 2147483647"},
        ParseCase{"DirectX 2147483648", 1, -1, -1, false, "DirectX"},
        ParseCase{"GL 3.2.1", 2, 3, 2, false, "OpenGL"},
        ParseCase{"DirectX v9.x", 1, 9, 0, false, "DirectX 9"},
        ParseCase{"DirectX 0012", 1, 12, 0, false, "DirectX 12"}));

// Damaged captures can carry an API text of any length.
TEST(ParseApiInfoLongTextTest, MegabyteOfDigitsGivesNoVersion)
{
    // 1 << 20 gives 1,048,576 digits on either side of the dot, far beyond int, so the kind
    // survives and both versions stay at -1.
    const std::string text = "DirectX " + std::string(1 << 20, '7') + "." + std::string(1 << 20, '1');
    ApiInfo info;
    ASSERT_NO_THROW(info = ZOV::ParseApiInfo(text));
    EXPECT_EQ(info.kind, ApiInfo::DirectX);
    EXPECT_EQ(info.major_version, -1);
    EXPECT_EQ(info.minor_version, -1);
}

struct FormatCase
{
    int kind;
    int major_version;
    int minor_version;
    bool with_major;
    bool with_minor;
    const char* name;
};

class FormatApiNameTest : public ::testing::TestWithParam<FormatCase>
{
};

TEST_P(FormatApiNameTest, FormsTheShownName)
{
    const FormatCase& c = GetParam();
    ApiInfo info;
    info.kind = c.kind;
    info.major_version = c.major_version;
    info.minor_version = c.minor_version;
    EXPECT_EQ(ZOV::FormatApiName(info, c.with_major, c.with_minor), c.name);
}

// A version of -1 is left out, so 9 and -1 give "DirectX 9". The minor version needs the major
// one: 12.3 with the major switched off is plain "DirectX". Kinds -1 and 7 fall back to "Other",
// and kind 6 shares the DirectX name.
INSTANTIATE_TEST_SUITE_P(Records, FormatApiNameTest,
                         ::testing::Values(FormatCase{1, 12, 3, true, true, "DirectX 12.3"},
                                           FormatCase{1, 12, 3, true, false, "DirectX 12"},
                                           FormatCase{1, 12, 3, false, true, "DirectX"},
                                           FormatCase{6, 9, -1, true, true, "DirectX 9"},
                                           FormatCase{2, -1, -1, true, true, "OpenGL"},
                                           FormatCase{3, 3, 2, true, true, "OpenGL ES 3.2"},
                                           FormatCase{0, 1, 1, true, true, "Other 1.1"},
                                           FormatCase{-1, -1, -1, false, false, "Other"},
                                           FormatCase{7, -1, -1, false, false, "Other"}));
} // namespace
