/*
 * Loads a small test library through LoadDll and calls its entry points to check name lookup, the
 * search flags and the life of a DllHandle. CallAnswer is the common proof that the right library
 * was found, since its entry point returns 42.
 */
#include "Utils/Utils/OsUtils.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>

using namespace OS_UTILS;

namespace
{
const std::string ModuleFolder = ZOV_TEST_MODULE_DIR;

int CallAnswer(const DllHandle& handle)
{
    const auto answer = reinterpret_cast<int (*)()>(handle.GetProc("ZovTestModuleAnswer"));
    // -1 stands for an entry point that was not found, which no case expects.
    return answer != nullptr ? answer() : -1;
}
} // namespace

TEST(OsLibrary, LoadGetProcAndFree)
{
    DllHandle handle;
    ASSERT_TRUE(LoadDll(handle, ModuleFolder + "/libZovOsUtilsTestModule.so", 0));
    EXPECT_EQ(CallAnswer(handle), 42);
    EXPECT_EQ(handle.GetProc("NoSuchEntryPoint"), nullptr);
    EXPECT_TRUE(handle.Free());
    // The first Free empties the handle, so a second one reports false and lookups give null
    // instead of using the unloaded library.
    EXPECT_FALSE(handle.Free());
    EXPECT_EQ(handle.GetProc("ZovTestModuleAnswer"), nullptr);
}

TEST(OsLibrary, NamesThatFindTheLibrary)
{
    // With AddLibraryFileName the "lib" prefix and ".so" suffix are supplied by the loader; the
    // cases without it spell out the full file name.
    const struct
    {
        std::string name;
        uint32_t flags;
    } cases[] = {
        {ModuleFolder + "/ZovOsUtilsTestModule", AddLibraryFileName},
        // Bare names are looked for beside this library (here: the test executable).
        {"ZovOsUtilsTestModule", AddLibraryFileName | SearchExecutableFolder},
        {"ZovOsUtilsTestModule", AddLibraryFileName},
        {"libZovOsUtilsTestModule.so", LoadFromExecutableFolder},
        {"libZovOsUtilsTestModule.so", LoadFromModuleFolder},
    };
    for (const auto& c : cases)
    {
        DllHandle handle;
        EXPECT_TRUE(LoadDll(handle, c.name, c.flags)) << c.name << " " << c.flags;
        EXPECT_EQ(CallAnswer(handle), 42) << c.name;
    }
}

TEST(OsLibrary, ModuleDirectoryOfALoadedLibrary)
{
    DllHandle handle;
    ASSERT_TRUE(LoadDll(handle, ModuleFolder + "/libZovOsUtilsTestModule.so", 0));
    const auto directory =
        reinterpret_cast<void (*)(char*, size_t)>(handle.GetProc("ZovTestModuleDirectory"));
    ASSERT_NE(directory, nullptr);
    char buffer[4096];
    directory(buffer, sizeof(buffer));
    char resolved[4096];
    // The module reports its folder with links resolved and a closing slash, so the configured
    // folder must be resolved before comparing.
    ASSERT_NE(realpath(ModuleFolder.c_str(), resolved), nullptr);
    EXPECT_EQ(std::string(buffer), std::string(resolved) + "/");
}

TEST(OsLibrary, MissingLibraryLeavesTheHandleEmpty)
{
    DllHandle handle;
    ASSERT_TRUE(LoadDll(handle, ModuleFolder + "/libZovOsUtilsTestModule.so", 0));
    // A failed load into a handle in use also drops the library it held before.
    EXPECT_FALSE(LoadDll(handle, "ZovNoSuchLibrary", AddLibraryFileName));
    EXPECT_FALSE(handle.IsLoaded());
    EXPECT_FALSE(handle.Free());
    EXPECT_FALSE(LoadDll(handle, "", 0));
}
