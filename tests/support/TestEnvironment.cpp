/*
 * Sets the environment variables that decide where a test process keeps its files and how Qt runs.
 * It has to run before code that reads them.
 */
#include "TestEnvironment.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace ZovTest
{
void PrepareTestEnvironment()
{
    // A value already set means the home variables were prepared outside, so they stay as they
    // are.
    if (std::getenv("ZOV_TEST_HOME") == nullptr)
    {
        std::string pattern = std::filesystem::temp_directory_path().string() + "/zov-home-XXXXXX";
        if (mkdtemp(pattern.data()) != nullptr)
        {
            setenv("ZOV_TEST_HOME", pattern.c_str(), 1);
            setenv("HOME", pattern.c_str(), 1);
            setenv("XDG_CONFIG_HOME", (pattern + "/.config").c_str(), 1);
            setenv("XDG_DATA_HOME", (pattern + "/.local/share").c_str(), 1);
            setenv("XDG_CACHE_HOME", (pattern + "/.cache").c_str(), 1);
        }
    }
    std::error_code ignored;
    for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
    {
        if (const char* value = std::getenv(name))
            std::filesystem::create_directories(value, ignored);
    }
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // Seed 0 makes QHash order repeatable; the last argument keeps a seed that is already set.
    setenv("QT_HASH_SEED", "0", 0);
}
} // namespace ZovTest
