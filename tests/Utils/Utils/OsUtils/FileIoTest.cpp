#include "TempDir.h"

#include "Utils/Utils/PlatformDetail.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <string>
#include <thread>

#include <fcntl.h>
#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

using OS_UTILS::Platform::ReadAllAt;
using OS_UTILS::Platform::SyncAndClose;
using OS_UTILS::Platform::WriteAll;
using OS_UTILS::Platform::WriteAllAt;

namespace
{
void Interrupted(int) {}
} // namespace

// A signal that interrupts a write blocked on a full pipe again and again (without SA_RESTART, so the call
// comes back short or with EINTR) loses no byte and repeats none.
TEST(PlatformFileIo, WritesEveryByteThroughInterruptions)
{
    struct sigaction action = {};
    action.sa_handler = Interrupted;
    sigemptyset(&action.sa_mask);
    ASSERT_EQ(::sigaction(SIGUSR1, &action, nullptr), 0); // stays: a late signal finds it
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    const std::string bytes = ZovTest::PatternBytes(4 << 20);
    std::string received;
    std::thread reader(
        [&]
        {
            char buffer[4096];
            for (;;)
            {
                const ssize_t got = ::read(ends[0], buffer, sizeof(buffer));
                if (got <= 0)
                    break;
                received.append(buffer, static_cast<size_t>(got));
            }
        });
    std::atomic<bool> written{false};
    const pthread_t writer = ::pthread_self();
    std::thread interrupter(
        [&]
        {
            while (!written)
            {
                ::pthread_kill(writer, SIGUSR1);
                std::this_thread::sleep_for(std::chrono::microseconds(50));
            }
        });
    EXPECT_EQ(WriteAll(ends[1], bytes.data(), bytes.size()), bytes.size());
    written = true;
    interrupter.join();
    ::close(ends[1]);
    reader.join();
    ::close(ends[0]);
    EXPECT_TRUE(received == bytes);
}

// A write the system refuses in part (the file-size limit standing in for a full disk) gives the bytes
// that reached the file; one at an offset leaves the file's position alone.
TEST(PlatformFileIo, AWriteTheSystemRefusesGivesTheBytesThatReachedTheFile)
{
    ZovTest::TempDir dir;
    const int descriptor = ::open((dir / "f").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(descriptor, 0);
    const std::string bytes = ZovTest::PatternBytes(6000);
    void (*const previous)(int) = std::signal(SIGXFSZ, SIG_IGN);
    rlimit unlimited = {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &unlimited), 0);
    rlimit limited = unlimited;
    limited.rlim_cur = 10000;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
    const size_t first = WriteAll(descriptor, bytes.data(), bytes.size());
    const size_t second = WriteAll(descriptor, bytes.data(), bytes.size());
    const size_t atOffset = WriteAllAt(descriptor, bytes.data(), 3000, 8000);
    const off_t position = ::lseek(descriptor, 0, SEEK_CUR);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &unlimited), 0);
    std::signal(SIGXFSZ, previous);
    EXPECT_EQ(first, 6000u);
    EXPECT_EQ(second, 4000u);
    EXPECT_EQ(atOffset, 2000u);
    EXPECT_EQ(position, 10000);
    EXPECT_TRUE(SyncAndClose(descriptor));
    EXPECT_EQ(ZovTest::ReadFile(dir / "f"), bytes + bytes.substr(0, 2000) + bytes.substr(0, 2000));
}

// A read tells a system that failed it from the end of the file; a close after a refused flush still
// closes.
TEST(PlatformFileIo, ReadsTellAFailureFromTheEndAndACloseAlwaysCloses)
{
    ZovTest::TempDir dir;
    const std::string bytes = ZovTest::PatternBytes(100);
    const int file = ::open(dir.WriteFile("f", bytes).c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(file, 0);
    char out[200];
    bool failed = true;
    EXPECT_EQ(ReadAllAt(file, out, sizeof(out), 50, failed), 50u);
    EXPECT_FALSE(failed);
    EXPECT_EQ(std::string(out, 50), bytes.substr(50));
    failed = true;
    EXPECT_EQ(ReadAllAt(file, out, 10, 500, failed), 0u);
    EXPECT_FALSE(failed);
    ::close(file);

    const int folder = ::open(dir.Path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(folder, 0);
    EXPECT_EQ(ReadAllAt(folder, out, 10, 0, failed), 0u);
    EXPECT_TRUE(failed);
    ::close(folder);

    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    EXPECT_FALSE(SyncAndClose(ends[1])); // a pipe cannot be flushed to a device
    EXPECT_EQ(::fcntl(ends[1], F_GETFD), -1);
    EXPECT_EQ(errno, EBADF);
    ::close(ends[0]);
}
