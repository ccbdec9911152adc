// Without the host's export the library logs into a logger that drops everything.

#include "Utils/Logging/Log.h"

#include <gtest/gtest.h>

// Checks the logger used when no host export exists: a single shared instance that hands out no
// records and registers no source, while its setters still return the logger for chaining and the
// check macro still yields its condition.
TEST(DummyLog, IsTheLoggerWithoutTheHostsExport)
{
    CLogInterface& log = CLogInterface::GetInstance();
    EXPECT_NE(dynamic_cast<CDummyLog*>(&log), nullptr);
    EXPECT_EQ(&CLogInterface::GetInstance(), &log);
    CallSiteFlag flag{0};
    EXPECT_EQ(log.AllocRecord(&flag), nullptr);
    EXPECT_FALSE(log.RegisterSource("ZOV", "ERROR", "A::B", "/src/A.cpp"));
    EXPECT_EQ(&log.SetFolder("/tmp/logs"), &log);
    EXPECT_EQ(&log.SetMaxSize(5), &log);
    EXPECT_EQ(ConsoleLoggers(), nullptr);
}

TEST(DummyLog, ChecksStillYieldTheirCondition)
{
    EXPECT_FALSE(ZOV_CHECK(1 == 2));
    EXPECT_TRUE(ZOV_CHECK(2 == 2));
    WriteLog("ZOV", "WARNING", "dropped", __FILE__, __LINE__, "DummyLog");
}
