/*
 * Follows failed checks and WriteLog calls along both of their roads: to the sinks, which
 * ScopedLogCapture records, and to the shared CLog, whose tables and .tsv files are read back.
 * Suppressing a call site stops its lines in the file but not its messages to the sinks. The CLog
 * lives on from test to test, so a test that disables a source sets it back to 0 before it ends.
 */
#include "LogRecorder.h"
#include "TempDir.h"

#include "Utils/Logging/CLog.h"
#include "Utils/Logging/Log.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <type_traits>

namespace
{
// The check has a function to itself, so a test can disable it by the function's name without
// touching other checks.
bool CheckedPositive(int value)
{
    return ZOV_CHECK(value > 0);
}

struct MemMap
{
    size_t m_size = 4;
    int m_lines[2] = {};

    bool SetPos(size_t pos)
    {
        // Stores the number of the line just below, where the check stands. A line inserted
        // between the two breaks the tests that compare it.
        m_lines[0] = __LINE__ + 1;
        if (!ZOV_CHECK(pos <= m_size))
            return false;
        return true;
    }
    void Twice()
    {
        m_lines[0] = __LINE__ + 1;
        ZOV_CHECK(m_size == 0);
        m_lines[1] = __LINE__ + 1;
        // The comma outside the inner angle brackets, like the one within them, splits macro
        // arguments, so the macro has to put the expression together again. The types differ, so
        // the check fails, as does the one above with m_size at 4.
        ZOV_CHECK(std::is_same<std::map<int, int>, int>::value);
    }
};

// The cast to a reference throws std::bad_cast if the instance is of another type, so a host
// without a CLog fails at once.
CLog& SharedLog()
{
    // The test host shares a CLog, as a real host does.
    return dynamic_cast<CLog&>(CLogInterface::GetInstance());
}
} // namespace

TEST(CheckLog, PassingCheckYieldsTrueAndLogsNothing)
{
    ZovTest::ScopedLogCapture capture;
    EXPECT_TRUE(CheckedPositive(1));
    EXPECT_TRUE(capture.Entries().empty());
}

TEST(CheckLog, FailedCheckReachesTheSinkWithEveryField)
{
    ZovTest::ScopedLogCapture capture;
    MemMap map;
    // The size is 4, so position 5 is the first that fails.
    EXPECT_FALSE(map.SetPos(5));
    const auto entries = capture.Entries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].component, "ZOV");
    EXPECT_EQ(entries[0].kind, "ERROR");
    // The name carries its enclosing scopes, with the unnamed namespace written as {anonymous}.
    // The same text is the key in the Functions table.
    EXPECT_EQ(entries[0].function, "{anonymous}::MemMap::SetPos");
    EXPECT_EQ(entries[0].file, __FILE__);
    EXPECT_EQ(entries[0].line, map.m_lines[0]);
    EXPECT_EQ(entries[0].message, "pos <= m_size: ");
}

TEST(CheckLog, MessagesKeepTheExpressionAsWrittenAndTheirOrder)
{
    ZovTest::ScopedLogCapture capture;
    MemMap map;
    map.Twice();
    EXPECT_EQ(capture.Messages(),
              (std::vector<std::string>{"m_size == 0: ", "std::is_same<std::map<int, int>, int>::value: "}));
    const auto entries = capture.Entries();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].line, map.m_lines[0]);
    EXPECT_EQ(entries[1].line, map.m_lines[1]);
}

TEST(CheckLog, ConditionIsEvaluatedOnce)
{
    int evaluations = 0;
    // The increment gives 1, so the check fails. The failing path is the one to test, as it also
    // has to produce the text of the expression without running it again.
    EXPECT_FALSE(ZOV_CHECK(++evaluations == 0));
    EXPECT_EQ(evaluations, 1);
}

TEST(CheckLog, FailedCheckRegistersItsFourSources)
{
    MemMap map;
    map.SetPos(9);
    CLog& log = SharedLog();
    // The comparison with 0 also proves that the text is registered, because an empty optional is
    // not equal to 0.
    EXPECT_EQ(log.GetSourceValue(CLogInterface::Functions, "{anonymous}::MemMap::SetPos"), 0);
    EXPECT_EQ(log.GetSourceValue(CLogInterface::Files, __FILE__), 0);
    EXPECT_EQ(log.GetSourceValue(CLogInterface::Kinds, "ERROR"), 0);
    EXPECT_EQ(log.GetSourceValue(CLogInterface::Components, "ZOV"), 0);
}

TEST(CheckLog, WriteLogReachesTheSinksWithTheGivenValues)
{
    ZovTest::ScopedLogCapture capture;
    WriteLog("ZOV", "WARNING", "Config file is locked", "/src/Config.cpp", 77, "ZOV::Vigilo::Config::Load");
    const auto entries = capture.Entries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].component, "ZOV");
    EXPECT_EQ(entries[0].kind, "WARNING");
    EXPECT_EQ(entries[0].function, "ZOV::Vigilo::Config::Load");
    EXPECT_EQ(entries[0].file, "/src/Config.cpp");
    EXPECT_EQ(entries[0].line, 77);
    EXPECT_EQ(entries[0].message, "Config file is locked");
}

TEST(CheckLog, SuppressedCallSiteStillReachesSinksAndRegisters)
{
    CLog& log = SharedLog();
    log.SetSourceValue(CLogInterface::Functions, "{anonymous}::CheckedPositive", 2);
    ZovTest::ScopedLogCapture capture;
    CheckedPositive(0);
    log.Flush(); // the writer meets the disabled record and suppresses the call site
    log.Flush();
    // By now the call site is suppressed in the CLog, yet the capture must hold two messages.
    CheckedPositive(-1);
    EXPECT_EQ(capture.Messages(), (std::vector<std::string>{"value > 0: ", "value > 0: "}));
    EXPECT_FALSE(log.RegisterSource("ZOV", "ERROR", "{anonymous}::CheckedPositive", __FILE__));
    // The setting would otherwise outlast this test and keep the function disabled for later ones.
    log.SetSourceValue(CLogInterface::Functions, "{anonymous}::CheckedPositive", 0);
}

TEST(MakeCheckMessage, IsTheTextItself)
{
    EXPECT_EQ(MakeCheckMessage(""), "");
    EXPECT_EQ(MakeCheckMessage("extra"), "extra");
    // Null is accepted and gives an empty text; building a std::string straight from a null
    // pointer would be undefined.
    EXPECT_EQ(MakeCheckMessage(nullptr), "");
}

namespace
{
// Kept apart from CheckedPositive, so that the suppression test above leaves this call site and
// its function entry alone.
bool CheckedBelowTen(int value)
{
    return ZOV_CHECK(value < 10);
}

// Messages of every log line written into the folder so far.
std::vector<std::string> LoggedMessages(const std::string& folder)
{
    std::vector<std::string> messages;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
    {
        if (entry.path().extension() != ".tsv")
            continue;
        std::ifstream file(entry.path());
        std::string line;
        std::getline(file, line); // header
        // The message is the last column, so the text after the last tab is taken. A line without
        // a tab would be kept whole, since npos + 1 wraps to 0.
        while (std::getline(file, line))
            messages.push_back(line.substr(line.rfind('\t') + 1));
    }
    return messages;
}

// Points the shared logger at a folder for one test.
struct SharedLogFolder
{
    ZovTest::TempDir dir;
    SharedLogFolder()
    {
        SharedLog().Flush(); // records of earlier tests are discarded, not written here
        SharedLog().Flush();
        SharedLog().SetFolder(dir.Path());
    }
    // The destructor body runs before dir is destroyed, so the logger's folder is replaced while
    // this one still exists.
    ~SharedLogFolder() { SharedLog().SetFolder(""); }
    std::vector<std::string> Messages()
    {
        // Pending records have to be flushed before the files are read, or the newest lines could
        // be missing.
        SharedLog().Flush();
        SharedLog().Flush();
        return LoggedMessages(dir.Path());
    }
};
} // namespace

TEST(CheckLog, SuppressedCallSiteWritesNoLineUntilTheTokenChanges)
{
    SharedLogFolder folder;
    CLog& log = SharedLog();
    CheckedBelowTen(10);
    EXPECT_EQ(folder.Messages(), std::vector<std::string>{"value < 10: "});

    log.SetSourceValue(CLogInterface::Functions, "{anonymous}::CheckedBelowTen", 2);
    CheckedBelowTen(11); // met by the writer: dropped, and the call site suppressed
    // Called for its flushes, not its result: the writer has to meet the record of 11 before the
    // source is enabled again.
    folder.Messages();
    log.SetSourceValue(CLogInterface::Functions, "{anonymous}::CheckedBelowTen", 0);
    CheckedBelowTen(12); // the new token released the call site
    // The two lines come from 10 and 12. All three messages read the same, so only the count shows
    // that 11 was dropped.
    EXPECT_EQ(folder.Messages(), (std::vector<std::string>{"value < 10: ", "value < 10: "}));
}

TEST(CheckLog, AllWriteLogCallsOfOneSourceFileShareTheirSuppression)
{
    SharedLogFolder folder;
    CLog& log = SharedLog();
    log.SetSourceValue(CLogInterface::Functions, "Disabled::Caller", 2);
    WriteLog("ZOV", "WARNING", "first", __FILE__, __LINE__, "Disabled::Caller");
    // The flush has to come before the second call, because it is what sets the flag that both
    // calls share.
    folder.Messages();
    WriteLog("ZOV", "WARNING", "second", __FILE__, __LINE__, "Enabled::Caller");
    // Enabled::Caller is not disabled itself; its line is missing because the first call
    // suppressed the flag for the whole source file.
    EXPECT_TRUE(folder.Messages().empty());
    log.SetSourceValue(CLogInterface::Functions, "Disabled::Caller", 0);
    WriteLog("ZOV", "WARNING", "third", __FILE__, __LINE__, "Enabled::Caller");
    // The changed value moved the token and released the file's calls. The second message is not
    // written later; it is lost.
    EXPECT_EQ(folder.Messages(), std::vector<std::string>{"third"});
}
