// The log writer on a full disk: every line in a log file is whole, every log file starts with its
// header, lines the disk refused are counted as dropped, logging resumes once space returns, and the
// filter file keeps what the user wrote.
#include "SmallDisk.h"
#include "TempDir.h"

#include "Utils/Logging/CLog.h"
#include "Utils/Logging/LogFiles.h"
#include "Utils/Logging/PathLock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace
{
constexpr int64_t kUnlimited = std::numeric_limits<int64_t>::max();

// The system's operations on a disk that holds only so many more bytes: log lines and the filter
// file's side file each have their own room. Closing and replacing the side file can be failed too.
class FullDisk final : public LogFiles::IFileOperations
{
public:
    std::atomic<int64_t> logRoom{kUnlimited};
    std::atomic<int64_t> sideRoom{kUnlimited};
    std::atomic<bool> failClose{false};
    std::atomic<bool> failReplace{false};
    std::atomic<int> logWrites{0};

    size_t WriteAt(int descriptor, const char* bytes, size_t count, uint64_t offset) override
    {
        const bool side = IsSide(descriptor);
        logWrites += side ? 0 : 1;
        std::atomic<int64_t>& room = side ? sideRoom : logRoom;
        const size_t fits = static_cast<size_t>(std::max<int64_t>(0, std::min<int64_t>(room, count)));
        room -= static_cast<int64_t>(fits);
        return System().WriteAt(descriptor, bytes, fits, offset);
    }
    bool Truncate(int descriptor, uint64_t length) override { return System().Truncate(descriptor, length); }
    int CreateSideFile(const std::string& path) override
    {
        const int descriptor = System().CreateSideFile(path);
        std::lock_guard<std::mutex> lock(m_mutex);
        m_sides.insert(descriptor);
        return descriptor;
    }
    bool Close(int descriptor) override
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_sides.erase(descriptor);
        }
        return System().Close(descriptor) && !failClose;
    }
    bool Replace(const std::string& from, const std::string& to) override
    {
        return !failReplace && System().Replace(from, to);
    }
    void Remove(const std::string& path) override { System().Remove(path); }

private:
    static LogFiles::IFileOperations& System() { return LogFiles::SystemFileOperations(); }
    bool IsSide(int descriptor)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_sides.count(descriptor) != 0;
    }

    std::mutex m_mutex;
    std::set<int> m_sides;
};

// Reserves and fills count records (flushing when the ring is full, so that none is lost there), each
// message prefix + its number, padded to length.
void Produce(CLog& log, int count, const std::string& prefix, size_t length = 0)
{
    static CallSiteFlag s_flag{0};
    for (int i = 0; i < count; ++i)
    {
        LogRecord* record = log.AllocRecord(&s_flag);
        while (record == nullptr)
        {
            log.Flush();
            record = log.AllocRecord(&s_flag);
        }
        std::string message = prefix + std::to_string(i);
        message.resize(std::max(message.size(), length), '.');
        CLog::FillRecord(*record, &s_flag, "ZOV", "ERROR", "Disk::Fill", __FILE__, 10, message);
    }
}

std::vector<std::string> LogFiles(const std::string& folder)
{
    std::vector<std::string> files;
    for (const auto& entry : fs::directory_iterator(folder))
    {
        if (entry.path().extension() == ".tsv")
            files.push_back(entry.path().string());
    }
    return files;
}

// The messages of every log file of the folder, after checking that each file is empty or starts with
// the header and holds whole lines only.
std::vector<std::string> WholeLines(const std::string& folder)
{
    std::vector<std::string> messages;
    for (const std::string& path : LogFiles(folder))
    {
        SCOPED_TRACE(path);
        const std::string text = ZovTest::ReadFile(path);
        if (text.empty())
            continue;
        EXPECT_EQ(text.rfind(CLog::kHeader, 0), 0u) << text.substr(0, 100);
        EXPECT_EQ(text.back(), '\n') << "a torn last line";
        std::istringstream lines(text.substr(std::string(CLog::kHeader).size()));
        for (std::string line; std::getline(lines, line);)
        {
            EXPECT_EQ(line.rfind("./", 0), 0u) << line;
            EXPECT_EQ(std::count(line.begin(), line.end(), '\t'), 6) << line;
            messages.push_back(line.substr(line.rfind('\t') + 1));
        }
    }
    return messages;
}

// Each message once, and every message produced either written or counted as dropped.
void ExpectEveryLineWrittenOrDropped(const std::vector<std::string>& messages, uint64_t dropped,
                                     size_t produced)
{
    EXPECT_EQ(std::set<std::string>(messages.begin(), messages.end()).size(), messages.size());
    EXPECT_EQ(messages.size() + dropped, produced);
}

TEST(LogFullDisk, AWriteTheDiskCutsShortIsCutBackToItsLastWholeLine)
{
    struct Case
    {
        const char* what;
        int64_t room; // bytes the disk takes before it is full
    };
    const size_t header = std::string(CLog::kHeader).size();
    const Case cases[] = {
        {"not even the header fits", 10},
        {"nothing fits", 0},
        {"the header and a line and a half fit", static_cast<int64_t>(header) + 300},
        {"three lines and a half fit", static_cast<int64_t>(header) + 700},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ZovTest::TempDir dir;
        FullDisk disk;
        disk.logRoom = c.room;
        auto log = std::make_unique<CLog>();
        log->SetFileOperations(disk);
        log->SetFolder(dir.Path());
        Produce(*log, 6, "full ", 150); // lines of about 200 bytes
        log->Flush();
        log->Flush();
        const uint64_t dropped = log->DroppedLines();
        EXPECT_GT(dropped, 0u);
        const std::vector<std::string> before = WholeLines(dir.Path());
        EXPECT_EQ(before.size() + dropped, 6u);

        disk.logRoom = kUnlimited; // space returns
        Produce(*log, 6, "resumed ", 150);
        log.reset();
        const std::vector<std::string> messages = WholeLines(dir.Path());
        ExpectEveryLineWrittenOrDropped(messages, dropped, 12);
        EXPECT_EQ(LogFiles(dir.Path()).size(), 1u);
    }
}

// The lines of one flush reach the file in one write call when they fit the batch, in a few otherwise.
// The writer thread, woken when the ring is half full, may drain the lines in two or three flushes on a
// busy machine, each ending with a write of its own: the bounds allow that, while a write a line would be
// 900.
TEST(LogFullDisk, AFlushWritesItsLinesInFewCalls)
{
    ZovTest::TempDir dir;
    FullDisk disk;
    auto log = std::make_unique<CLog>();
    log->SetFileOperations(disk);
    log->SetFolder(dir.Path());
    Produce(*log, 900, "batched ", 150); // about 180 KiB
    log->Flush();
    log->Flush();
    EXPECT_LE(disk.logWrites.load(), 3);
    const int first = disk.logWrites.load();
    Produce(*log, 900, "larger ", 600); // about 580 KiB
    log->Flush();
    log->Flush();
    EXPECT_LE(disk.logWrites.load() - first, 6);
    log.reset();
    EXPECT_EQ(WholeLines(dir.Path()).size(), 1800u);
}

TEST(LogFullDisk, TheFilterFileKeepsWhatTheUserWroteWhenItsRewriteFails)
{
    struct Case
    {
        const char* what;
        int64_t sideRoom;
        bool failClose;
        bool failReplace;
    };
    const Case cases[] = {
        {"the side file does not fit", 100, false, false},
        {"nothing fits", 0, false, false},
        {"its close fails", kUnlimited, true, false},
        {"its rename fails", kUnlimited, false, true},
    };
    // More than a page: a rewrite cut at 4096 bytes would lose the disabled component at the end.
    std::string userFilter =
        "#By default every source is not disabled, to disable it you need to uncomment the "
        "entrance\n#Please don't remove separators between sections\n----------\n#ERROR\n"
        "----------\n";
    for (int i = 0; i < 200; ++i)
        userFilter += "#/some/source/file" + std::to_string(i) + ".cpp\n";
    userFilter += "----------\n----------\nMyComponent\n";
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ZovTest::TempDir dir;
        const std::string filter = dir.WriteFile(CLog::kFilterFileName, userFilter);
        FullDisk disk;
        auto log = std::make_unique<CLog>();
        log->SetFileOperations(disk);
        log->SetFolder(dir.Path());
        EXPECT_EQ(log->GetSourceValue(CLog::Components, "MyComponent"), 2);
        std::string kept;
        {
            // The writer's idle rounds rewrite the file under the same lock.
            PathLock lock(dir.Path(), true);
            disk.sideRoom = c.sideRoom;
            disk.failClose = c.failClose;
            disk.failReplace = c.failReplace;
            kept = ZovTest::ReadFile(filter);
        }
        EXPECT_NE(kept.find("\n----------\nMyComponent\n"), std::string::npos);
        log->WriteSourceFilter();
        EXPECT_EQ(ZovTest::ReadFile(filter), kept);
        EXPECT_FALSE(fs::exists(dir / CLog::kFilterSideFileName));
        EXPECT_EQ(log->GetSourceValue(CLog::Components, "MyComponent"), 2);

        disk.sideRoom = kUnlimited;
        disk.failClose = disk.failReplace = false;
        log->WriteSourceFilter();
        const std::string rewritten = ZovTest::ReadFile(filter);
        EXPECT_NE(rewritten.find("\n----------\nMyComponent\n"), std::string::npos);
        EXPECT_NE(rewritten, kept) << "rewritten once there is room";
        log.reset();
        EXPECT_FALSE(fs::exists(dir / CLog::kFilterSideFileName));
    }
}

// The same on a real file system that runs out of space (needs root to mount it): producers never wait
// for the disk, lines are whole, files start with their header and the filter file stays as it was.
TEST(LogFullDisk, OnASmallDiskLinesStayWholeAndLoggingResumesOnceSpaceReturns)
{
    ZovTest::SmallDisk disk(256 * 1024);
    if (!disk.Mounted())
        GTEST_SKIP() << disk.Refusal();
    const std::string folder = disk / "logs";
    std::string userFilter =
        "#By default every source is not disabled, to disable it you need to uncomment the "
        "entrance\n#Please don't remove separators between sections\n----------\n----------\n";
    for (int i = 0; i < 200; ++i)
        userFilter += "#/some/source/file" + std::to_string(i) + ".cpp\n";
    userFilter += "----------\n----------\nMyComponent\n";
    fs::create_directories(folder);
    std::ofstream(folder + "/" + CLog::kFilterFileName) << userFilter;

    auto log = std::make_unique<CLog>();
    log->SetFolder(folder);
    struct Space
    {
        const char* what;
        size_t free;
    };
    size_t produced = 0;
    for (const Space space : {Space{"one page free", 4096}, Space{"nothing free", 0}})
    {
        SCOPED_TRACE(space.what);
        std::string kept;
        {
            PathLock lock(folder, true);
            disk.LeaveFree(space.free);
            kept = ZovTest::ReadFile(folder + "/" + CLog::kFilterFileName);
        }
        EXPECT_NE(kept.find("\n----------\nMyComponent\n"), std::string::npos);
        // A producer that never helps the writer: it drops what the ring cannot hold, and never waits.
        std::atomic<int> given{0};
        std::thread producer(
            [&]
            {
                static CallSiteFlag s_flag{0};
                for (int i = 0; i < 5000; ++i)
                {
                    if (LogRecord* record = log->AllocRecord(&s_flag))
                    {
                        CLog::FillRecord(*record, &s_flag, "ZOV", "ERROR", "Disk::Fill", __FILE__, 10,
                                         std::string(space.what) + " " + std::to_string(i) +
                                             std::string(300, '.'));
                        ++given;
                    }
                }
            });
        producer.join();
        produced += static_cast<size_t>(given.load());
        log->Flush();
        log->Flush();
        log->WriteSourceFilter();
        EXPECT_EQ(ZovTest::ReadFile(folder + "/" + CLog::kFilterFileName), kept);
        EXPECT_GT(log->DroppedLines(), 0u);
        WholeLines(folder);
        disk.FreeAll();
    }
    Produce(*log, 100, "resumed ", 300);
    produced += 100;
    const uint64_t dropped = log->DroppedLines();
    log.reset();
    const std::vector<std::string> messages = WholeLines(folder);
    ExpectEveryLineWrittenOrDropped(messages, dropped, produced);
    EXPECT_EQ(messages.back(), "resumed 99" + std::string(300 - 10, '.'));
    EXPECT_NE(ZovTest::ReadFile(folder + "/" + CLog::kFilterFileName).find("\nMyComponent\n"),
              std::string::npos);
}
} // namespace
