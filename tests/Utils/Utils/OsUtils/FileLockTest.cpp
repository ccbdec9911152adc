/*
 * Checks the contract of OpenFileLock on real files in a temporary folder: which requests are
 * refused, when a lock ends and what becomes of the bytes. A lock hands out readers and writers
 * that share its hold on the file, so the tests drop lock and accessors in a chosen order and
 * probe with another OpenFileLock call. Exclusion between processes is tested with fork, where
 * exit codes and pipes carry the answers back to the parent.
 */
#include "TempDir.h"

#include "Utils/Utils/FileLock.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using OS_UTILS::OpenFileLock;

namespace
{
std::string ReadAll(FILE* file)
{
    std::string text;
    char buffer[256];
    size_t got;
    while ((got = fread(buffer, 1, sizeof(buffer), file)) > 0)
        text.append(buffer, got);
    return text;
}

// Runs the probe in a child process and answers its exit code.
template<class Probe> int InChild(Probe probe)
{
    const pid_t child = fork();
    // _exit keeps the child from returning into the test runner and from running exit handlers or
    // the destructors of objects copied from the parent.
    if (child == 0)
        _exit(probe());
    int status = 0;
    waitpid(child, &status, 0);
    // Exit codes lie between 0 and 255, so -1 unmistakably means that the child was ended by a
    // signal.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

struct Modes
{
    bool firstRead, firstWrite, secondRead, secondWrite;
};

class FileLockModes : public testing::TestWithParam<Modes>
{
};
} // namespace

TEST_P(FileLockModes, SecondLockOfTheProcessIsRefusedUntilTheFirstGoes)
{
    ZovTest::TempDir dir;
    const std::string path = dir.WriteFile("config.json", "{}");
    const Modes modes = GetParam();
    auto first = OpenFileLock(path, modes.firstRead, modes.firstWrite);
    ASSERT_TRUE(first);
    EXPECT_FALSE(OpenFileLock(path, modes.secondRead, modes.secondWrite));
    // The refused attempt above must have left no hold of its own, or the open after this reset
    // would fail too.
    first.reset();
    EXPECT_TRUE(OpenFileLock(path, modes.secondRead, modes.secondWrite));
}

// No combination may share the file: even two plain readers, the first entry, exclude each other.
INSTANTIATE_TEST_SUITE_P(AllModes, FileLockModes,
                         testing::Values(Modes{true, false, true, false}, Modes{true, false, false, true},
                                         Modes{false, true, true, false}, Modes{true, true, true, true}));

TEST(FileLock, ReaderKeepsTheExclusionAfterTheLockGoes)
{
    ZovTest::TempDir dir;
    const std::string path = dir.WriteFile("config.json", "{\"a\":1}");
    auto lock = OpenFileLock(path, true, false);
    ASSERT_TRUE(lock);
    auto reader = lock->GetReader();
    ASSERT_TRUE(reader && reader->GetDescriptor());
    // The reader now keeps the file held by itself. The next open is refused until the reader goes
    // as well, and its stream stays readable meanwhile.
    lock.reset();
    EXPECT_FALSE(OpenFileLock(path, true, false));
    EXPECT_EQ(ReadAll(reader->GetFile()), "{\"a\":1}");
    reader.reset();
    EXPECT_TRUE(OpenFileLock(path, true, false));
}

TEST(FileLock, OnlyTheFirstAccessorGetsTheStream)
{
    ZovTest::TempDir dir;
    const std::string path = dir.WriteFile("config.json", "x");
    auto lock = OpenFileLock(path, true, false);
    ASSERT_TRUE(lock);
    // The lock has one stream to give and the first accessor takes it. Later accessors are still
    // valid objects, but their FILE is null whether they read or write.
    auto reader = lock->MakeReader();
    auto second = lock->MakeReader();
    auto writer = lock->MakeWriter();
    EXPECT_NE(reader->GetFile(), nullptr);
    EXPECT_EQ(second->GetFile(), nullptr);
    EXPECT_EQ(writer->GetFile(), nullptr);
}

TEST(FileLock, ReadLockCreatesAMissingFileEmpty)
{
    ZovTest::TempDir dir;
    const std::string path = dir / "missing.json";
    auto lock = OpenFileLock(path, true, false);
    ASSERT_TRUE(lock);
    EXPECT_EQ(ZovTest::ReadFile(path), "");
}

TEST(FileLock, OnlyRegularFilesAreLocked)
{
    ZovTest::TempDir dir;
    // Opening a fifo for reading normally blocks until a writer appears. None ever does here, so a
    // blocking open would hang the test.
    ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0600), 0);
    EXPECT_FALSE(OpenFileLock(dir / "fifo", true, false)) << "refused at once, without waiting for a writer";
    EXPECT_FALSE(OpenFileLock(dir.MakeDir("folder"), true, false));
    EXPECT_FALSE(OpenFileLock(dir / "missing/config.json", true, false));
}

TEST(FileLock, WriterReplacesTheContents)
{
    ZovTest::TempDir dir;
    const std::string path = dir.WriteFile("config.json", "old and longer contents");
    {
        auto lock = OpenFileLock(path, false, true);
        ASSERT_TRUE(lock);
        // The file is emptied by taking the lock, before a writer exists.
        EXPECT_EQ(ZovTest::ReadFile(path), "");
        auto writer = lock->MakeWriter();
        ASSERT_NE(writer->GetFile(), nullptr);
        fputs("new", writer->GetFile());
    }
    // Writer and lock must be gone first, since fputs may leave its text in the stream's buffer
    // until the stream is closed.
    EXPECT_EQ(ZovTest::ReadFile(path), "new");
}

TEST(FileLock, RefusedWriteLockLeavesTheBytes)
{
    ZovTest::TempDir dir;
    const std::string path = dir.WriteFile("config.json", "keep me");
    auto holder = OpenFileLock(path, true, false);
    ASSERT_TRUE(holder);
    // Emptying the file must come after the lock is won: a refused write request, from this
    // process or another, may not cost the holder its bytes.
    EXPECT_FALSE(OpenFileLock(path, false, true));
    EXPECT_EQ(InChild([&] { return OpenFileLock(path, true, true) ? 1 : 0; }), 0);
    EXPECT_EQ(ZovTest::ReadFile(path), "keep me");
}

TEST(FileLock, StreamThatCannotBeMadeReleasesTheLock)
{
    ZovTest::TempDir dir;
    const std::string path = dir.WriteFile("config.json", "x");
    auto lock = OpenFileLock(path, true, false);
    ASSERT_TRUE(lock);
    // A read-only descriptor cannot carry a writing stream.
    auto writer = lock->MakeWriter();
    EXPECT_EQ(writer->GetFile(), nullptr);
    // Both lock and writer are still alive here, so the failed stream itself must have given up
    // the hold.
    EXPECT_TRUE(OpenFileLock(path, true, false));
}

TEST(FileLock, ExcludesOtherProcesses)
{
    ZovTest::TempDir dir;
    const std::string path = dir.WriteFile("config.json", "x");
    const auto tryLock = [&]
    {
        return OpenFileLock(path, true, false) ? 1 : 0;
    };
    {
        auto lock = OpenFileLock(path, true, false);
        ASSERT_TRUE(lock);
        EXPECT_EQ(InChild(tryLock), 0);
        auto reader = lock->MakeReader();
        lock.reset();
        EXPECT_EQ(InChild(tryLock), 0);
    }
    EXPECT_EQ(InChild(tryLock), 1);

    // And the other way round: a child holds the lock until the parent closes the pipe.
    int hold[2];
    // Through held the child reports that it has tried the lock; hold keeps it waiting.
    int held[2];
    ASSERT_EQ(pipe(hold), 0);
    ASSERT_EQ(pipe(held), 0);
    const pid_t child = fork();
    if (child == 0)
    {
        // If the child kept its copy of hold[1], its own read from hold[0] would never see end of
        // file.
        close(hold[1]);
        close(held[0]);
        auto lock = OpenFileLock(path, false, true);
        const char ok = lock ? 1 : 0;
        (void)!write(held[1], &ok, 1);
        char byte;
        (void)!read(hold[0], &byte, 1);
        _exit(0);
    }
    close(hold[0]);
    close(held[1]);
    char ok = 0;
    // Waiting for this byte ensures that the child has tried the lock before the parent probes it.
    ASSERT_EQ(read(held[0], &ok, 1), 1);
    EXPECT_EQ(ok, 1);
    EXPECT_FALSE(OpenFileLock(path, true, false));
    close(hold[1]);
    // The child's lock lasts until its process ends, so the final probe must come after this wait.
    waitpid(child, nullptr, 0);
    close(held[0]);
    EXPECT_TRUE(OpenFileLock(path, true, false));
}
