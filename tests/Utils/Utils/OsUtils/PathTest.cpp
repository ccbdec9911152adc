/*
 * Checks the path, folder, file time and environment helpers of OS_UTILS against a real file
 * system. The text helpers run through tables of input and expected result, while the others build
 * files, links and folders in a TempDir and look at what the call reports or creates. ScopedEnv
 * redirects HOME and sets test variables for one scope. In many of these functions failure is an
 * empty string, zero or false, so the tests tie each such value to a definite cause.
 */
#include "TempDir.h"

#include "Utils/Utils/OsUtils.h"
#include "Utils/Utils/Utf.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cwctype>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace OS_UTILS;

namespace
{
std::string CurrentDirectory()
{
    char buffer[PATH_MAX];
    return getcwd(buffer, sizeof(buffer));
}

void SetModificationTime(const std::string& path, int64_t seconds, long nanoseconds)
{
    // The first entry is the access time and the second the modification time; both get the same
    // value.
    const timespec times[2] = {{static_cast<time_t>(seconds), nanoseconds},
                               {static_cast<time_t>(seconds), nanoseconds}};
    // A failed ASSERT leaves this helper but not the test that called it.
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

// Sets an environment variable for one scope.
class ScopedEnv
{
public:
    ScopedEnv(const char* name, const std::string& value) : m_name(name)
    {
        // The old value is copied before setenv, which may invalidate the string getenv returned.
        // m_had tells a variable that was set to nothing from one that was absent.
        if (const char* old = std::getenv(name))
            m_old = old, m_had = true;
        setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv()
    {
        if (m_had)
            setenv(m_name, m_old.c_str(), 1);
        else
            unsetenv(m_name);
    }

private:
    // The pointer is kept without copying, so the name must outlive the object; the callers pass
    // literals.
    const char* m_name;
    std::string m_old;
    bool m_had = false;
};
} // namespace

TEST(OsPaths, GetFileNameFromPath)
{
    const struct
    {
        std::wstring path, name;
    } cases[] = {
        {L"", L""},
        {L"capture.zov_frame", L"capture.zov_frame"},
        {L"C:\\captures\\frame.zov_frame", L"frame.zov_frame"},
        {L"C:\\captures\\sub/frame.zov_frame", L"frame.zov_frame"},
        {L"/home/user\\frame", L"frame"},
        {L"/home/user/", L""},
    };
    // Both kinds of slash separate and the last one of either kind decides. A path that ends in a
    // slash has an empty name.
    for (const auto& c : cases)
        EXPECT_EQ(GetFileNameFromPath(c.path), c.name) << WideToUtf8(c.path);
}

TEST(OsPaths, ToBackslashes)
{
    std::string path = "a/b\\c/";
    ToBackslashes(path);
    EXPECT_EQ(path, "a\\b\\c\\");
}

TEST(OsPaths, GetFullPath)
{
    const std::string cwd = CurrentDirectory();
    // Dots are resolved in the text, so these folders need not exist. Doubled slashes collapse, a
    // closing slash stays, and ".." at the root stays at the root.
    const struct
    {
        std::string path, full;
    } cases[] = {
        {"", ""},     {"/a/./b/../c", "/a/c"},       {"/a//b/", "/a/b/"},
        {"/..", "/"}, {"\\tmp\\x\\..\\y", "/tmp/y"}, {"rel/file.cpp", cwd + "/rel/file.cpp"},
        {".", cwd},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GetFullPath(c.path), c.full) << c.path;
    // What does not fit the system's 1024-character buffer comes back as given, never empty.
    const std::string longPath = "/" + std::string(1100, 'x');
    // With its leading slash the path has 1101 characters, more than the buffer holds.
    EXPECT_EQ(GetFullPath(longPath), longPath);
}

TEST(OsPaths, ExistenceOfFilesAndFolders)
{
    ZovTest::TempDir dir;
    const std::string file = dir.WriteFile("a.txt", "x");
    const std::string folder = dir.MakeDir("sub");
    const struct
    {
        std::string path;
        bool exists;
    } cases[] = {{file, true}, {folder, true}, {dir / "missing", false}, {"", false}};
    for (const auto& c : cases)
    {
        EXPECT_EQ(FileExists(c.path), c.exists) << c.path;
        EXPECT_EQ(PathExists(Utf8ToWide(c.path)), c.exists) << c.path;
    }
}

TEST(OsPaths, GetFileLastWriteTimeInFileTimeUnits)
{
    ZovTest::TempDir dir;
    const std::string file = dir.WriteFile("a.txt", "x");
    // 2021-01-01 00:00:00 UTC and 123456700 ns.
    SetModificationTime(file, 1609459200, 123456789);
    // The result counts 100 ns steps from 1601, which lies 11644473600 seconds before 1970. The
    // 123456789 ns give 1234567 whole steps and the last 89 ns are dropped.
    EXPECT_EQ(GetFileLastWriteTime(file), (1609459200ull + 11644473600ull) * 10000000ull + 1234567ull);
    // Before 1970 the time stays below the Unix epoch, never wraps.
    SetModificationTime(file, -1, 0);
    EXPECT_EQ(GetFileLastWriteTime(file), (11644473600ull - 1) * 10000000ull);
    EXPECT_EQ(GetFileLastWriteTime(dir / "missing"), 0u);
    // A folder gives 0 just like a missing file, so 0 means that no time could be had.
    EXPECT_EQ(GetFileLastWriteTime(dir.MakeDir("folder")), 0u);
}

TEST(OsPaths, GetFileLastWriteTimeIsRefusedWhileAWriterHoldsTheFile)
{
    ZovTest::TempDir dir;
    const std::string file = dir.WriteFile("a.txt", "x");
    {
        auto lock = OpenFileLock(file, false, true);
        ASSERT_TRUE(lock);
        // The time is refused as long as the write lock lives, and the 0 looks the same as for a
        // missing file. Callers can't tell the two apart.
        EXPECT_EQ(GetFileLastWriteTime(file), 0u);
    }
    EXPECT_NE(GetFileLastWriteTime(file), 0u);
}

TEST(OsPaths, CreateDirectoryTree)
{
    ZovTest::TempDir dir;
    EXPECT_TRUE(CreateDirectoryTree(dir / "a/b/c"));
    EXPECT_TRUE(PathExists(Utf8ToWide(dir / "a/b/c")));
    EXPECT_TRUE(CreateDirectoryTree(dir / "a/b/c")) << "an existing folder";
    // The wide overload takes backslashes as separators too, here adding a folder below an
    // existing one.
    EXPECT_TRUE(CreateDirectoryTree(Utf8ToWide(dir / "a\\wide")));
    const std::string file = dir.WriteFile("file", "x");
    EXPECT_FALSE(CreateDirectoryTree(file)) << "a regular file of that name";
    EXPECT_FALSE(CreateDirectoryTree(file + "/below"));
    EXPECT_FALSE(CreateDirectoryTree(""));
}

TEST(OsPaths, ListDirectoryFilesSkipsFoldersAndLinksToThem)
{
    ZovTest::TempDir dir;
    const std::string folder = dir.MakeDir("stream");
    dir.WriteFile("stream/b.bin", "b");
    dir.WriteFile("stream/a.bin", "a");
    dir.MakeDir("stream/sub");
    dir.WriteFile("stream/sub/inner.bin", "i");
    // A link is judged by its target: the one to a folder is skipped, the one to a file is listed
    // under its own name. The dangling link and the fifo are left out as well.
    ASSERT_EQ(symlink((dir / "stream/sub").c_str(), (dir / "stream/folder-link").c_str()), 0);
    ASSERT_EQ(symlink((dir / "stream/a.bin").c_str(), (dir / "stream/file-link").c_str()), 0);
    ASSERT_EQ(symlink((dir / "nowhere").c_str(), (dir / "stream/dangling").c_str()), 0);
    ASSERT_EQ(mkfifo((dir / "stream/fifo").c_str(), 0600), 0);

    auto files = ListDirectoryFiles(folder);
    // Directory entries come in no fixed order, so they are sorted before comparing.
    std::sort(files.begin(), files.end());
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"a.bin", folder + "/a.bin"}, {"b.bin", folder + "/b.bin"}, {"file-link", folder + "/file-link"}};
    EXPECT_EQ(files, expected);
    EXPECT_TRUE(ListDirectoryFiles(dir / "missing").empty());
}

TEST(OsPaths, ExecutableAndModuleDirectories)
{
    char buffer[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", buffer, sizeof(buffer));
    ASSERT_GT(length, 0);
    // readlink writes no terminating zero, so the string must be built from the returned length.
    const std::string exe(buffer, static_cast<size_t>(length));
    // The +1 keeps the closing slash, which is part of the directory these functions return.
    EXPECT_EQ(GetExecutableDirectory(), exe.substr(0, exe.rfind('/') + 1));
    // This library is linked into the test executable.
    EXPECT_EQ(GetModuleDirectory(), GetExecutableDirectory());
}

TEST(OsPaths, DocumentsFolderIsCreatedBelowHome)
{
    ZovTest::TempDir dir;
    // Declared after dir, so HOME is restored before the temporary folder goes.
    ScopedEnv home("HOME", dir.Path());
    const std::wstring folder = GetDocumentsFolder();
    EXPECT_EQ(folder, Utf8ToWide(dir / "Documents/ZOV/"));
    EXPECT_TRUE(PathExists(folder));
    EXPECT_EQ(GetDocumentsFolderUtf8(), dir / "Documents/ZOV/");
}

TEST(OsPaths, DocumentsFolderThatCannotBeCreatedIsEmpty)
{
    ZovTest::TempDir dir;
    // A regular file named Documents makes it impossible to create the folder below HOME.
    dir.WriteFile("Documents", "a file in the way");
    ScopedEnv home("HOME", dir.Path());
    EXPECT_EQ(GetDocumentsFolder(), L"");
    EXPECT_EQ(GetDocumentsFolderUtf8(), "");
}

TEST(OsPaths, MakeSafeFileName)
{
    ZovTest::TempDir dir;
    const std::wstring base = Utf8ToWide(dir.Path());
    // The parent of this folder is a regular file, so it can't be created.
    const std::wstring blocked = Utf8ToWide(dir.WriteFile("blocked", "x") + "/logs");
    // In the first case < > : " / | ? * each become an underscore while the backslash stays. A
    // slash is put between folder and name just where the folder lacks one.
    const struct
    {
        std::wstring name, extension, folder, result;
    } cases[] = {
        {L"a<b>c:d\"e/f|g?h*i\\j", L".log", L"", L"a_b_c_d_e_f_g_h_i\\j.log"},
        {L"GA_event", L".log", base + L"/new", base + L"/new/GA_event.log"},
        {L"GA_event", L".log", base + L"/", base + L"/GA_event.log"},
        // A folder that can be neither found nor created stops before folder and extension.
        {L"x:y", L".log", blocked, L"x_y"},
    };
    for (const auto& c : cases)
    {
        // The name is changed in place, so the call works on a copy of the constant table entry.
        std::wstring name = c.name;
        MakeSafeFileName(name, false, c.extension, c.folder);
        EXPECT_EQ(name, c.result) << WideToUtf8(c.name);
    }
    EXPECT_TRUE(PathExists(base + L"/new"));
}

TEST(OsPaths, MakeSafeFileNameWithTimeStamp)
{
    std::wstring name = L"dump";
    MakeSafeFileName(name, true, L".txt", L"");
    // "#" stands for a digit.
    const std::wstring pattern = L"dump_####_##_##__##_##_##.txt";
    // The sizes must agree before the loop, which indexes the pattern by positions in the name.
    ASSERT_EQ(name.size(), pattern.size()) << WideToUtf8(name);
    for (size_t i = 0; i < name.size(); ++i)
        EXPECT_TRUE(pattern[i] == L'#' ? std::iswdigit(name[i]) != 0 : name[i] == pattern[i])
            << WideToUtf8(name);
}

TEST(OsEnvironment, GetEnvVariable)
{
    ScopedEnv set("ZOV_TEST_VALUE", "caf\xc3\xa9");
    EXPECT_EQ(GetEnvVariable("ZOV_TEST_VALUE"), "caf\xc3\xa9");
    EXPECT_EQ(GetEnvVariable("ZOV_TEST_ABSENT"), "");
    {
        // 2047 characters and the terminating zero make 2048, the longest value that fits. One
        // more gives an empty string, the same answer as for an absent variable.
        ScopedEnv fits("ZOV_TEST_LONG", std::string(2047, 'x'));
        EXPECT_EQ(GetEnvVariable("ZOV_TEST_LONG"), std::string(2047, 'x'));
    }
    ScopedEnv tooLong("ZOV_TEST_LONG", std::string(2048, 'x'));
    EXPECT_EQ(GetEnvVariable("ZOV_TEST_LONG"), "");
}
