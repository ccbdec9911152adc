/*
 * Starts real programs with RunProgram and judges them by the files that touch leaves in a
 * temporary folder. Since the caller doesn't wait for the program, Eventually polls for that
 * trace, and HasNoChildren then checks that no process is left to collect.
 */
#include "TempDir.h"

#include "Utils/Utils/OsUtils.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <thread>

#include <dirent.h>
#include <sys/wait.h>

using namespace OS_UTILS;

namespace
{
std::vector<std::string> Entries(const std::string& folder)
{
    std::vector<std::string> names;
    if (DIR* directory = opendir(folder.c_str()))
    {
        while (const dirent* entry = readdir(directory))
            if (std::string(entry->d_name) != "." && std::string(entry->d_name) != "..")
                names.push_back(entry->d_name);
        closedir(directory);
    }
    return names;
}

// The started program is not waited for: give it a few seconds to leave its trace.
bool Eventually(const std::function<bool()>& condition)
{
    // 500 rounds of 10 ms give about five seconds, and the condition is tried once more after the
    // last sleep.
    for (int i = 0; i < 500; ++i)
    {
        if (condition())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return condition();
}

bool HasNoChildren()
{
    // With children still running waitpid would return 0, and for a finished one its id. ECHILD
    // means that there are neither.
    return waitpid(-1, nullptr, WNOHANG) == -1 && errno == ECHILD;
}
} // namespace

TEST(OsProcess, JoinProgramArguments)
{
    const struct
    {
        std::vector<std::string> arguments;
        std::string text;
    } cases[] = {
        {{}, ""},
        {{"/select,", "C:\\My Captures\\a.zov_frame"}, "/select, \"C:\\My Captures\\a.zov_frame\""},
        {{"a", "b"}, "a b"},
        {{"", "x"}, " x"},
        {{"say\"no"}, "say\"no"},
    };
    // An argument with a space gets quotes. An empty one leaves just its separator, and a quote
    // inside an argument is not escaped.
    for (const auto& c : cases)
        EXPECT_EQ(JoinProgramArguments(c.arguments), c.text);
}

TEST(OsProcess, ArgumentsReachTheProgramAsTheyAre)
{
    ZovTest::TempDir dir;
    // Through a shell this would run a second command and expand $HOME.
    const std::string name = "cap \"1\" $HOME;touch injected";
    ASSERT_TRUE(RunProgram("touch", {dir / name}, false));
    ASSERT_TRUE(Eventually([&] { return !Entries(dir.Path()).empty(); }));
    // Leaves time for further files to turn up before the exact comparison.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(Entries(dir.Path()), std::vector<std::string>{name});
}

TEST(OsProcess, StartedProgramsLeaveNoZombie)
{
    ZovTest::TempDir dir;
    ASSERT_TRUE(RunProgram("touch", {dir / "done"}, true));
    ASSERT_TRUE(Eventually([&] { return !Entries(dir.Path()).empty(); }));
    // touch may still be running when its file appears, so the program must not be a direct child
    // of the test at all.
    EXPECT_TRUE(HasNoChildren());
}

TEST(OsProcess, ProgramThatCannotStartIsAFailure)
{
    EXPECT_FALSE(RunProgram("zov-no-such-program", {}, false));
    EXPECT_FALSE(RunProgram("/nonexistent/folder/program", {"x"}, false));
    EXPECT_FALSE(RunProgram("", {}, false));
    // The failed starts must leave no child behind either.
    EXPECT_TRUE(HasNoChildren());
}
