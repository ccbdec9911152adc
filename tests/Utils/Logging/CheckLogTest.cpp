#include "LogRecorder.h"

#include "Utils/Logging/Log.h"

#include <gtest/gtest.h>

namespace
{
bool CheckedPositive(int value)
{
    return ZOV_CHECK(value > 0);
}
} // namespace

TEST(CheckLog, FailedCheckReachesTheSinkWithTheExpressionText)
{
    ZovTest::ScopedLogCapture capture;
    EXPECT_TRUE(CheckedPositive(1));
    EXPECT_FALSE(CheckedPositive(0));
    const auto entries = capture.Entries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].component, "ZOV");
    EXPECT_EQ(entries[0].kind, "ERROR");
    EXPECT_EQ(entries[0].function, "{anonymous}::CheckedPositive");
    EXPECT_EQ(entries[0].message, "value > 0: ");
    EXPECT_NE(entries[0].file.find("CheckLogTest.cpp"), std::string::npos);
}
