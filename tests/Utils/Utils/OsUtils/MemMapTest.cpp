/*
 * Exercises MemMap as a read cursor over a mapped file: reading, skipping, moving, reopening and
 * closing. The fixture maps a ten-byte file whose digits equal their offsets, which makes cursor
 * positions easy to check. Refused reads and moves are recognised twice, by their return value and
 * by the message caught in ScopedLogCapture. Counting the process's open descriptors shows whether
 * mappings are released.
 */
#include "LogRecorder.h"
#include "TempDir.h"

#include "Utils/Utils/FileLock.h"
#include "Utils/Utils/MemMap.h"
#include "Utils/Utils/Utf.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include <dirent.h>
#include <sys/stat.h>

namespace
{
// These are the texts logged when a check fails. The tests compare them exactly, so changing the
// condition in either check changes what must stand here.
const std::string ReadCheck = "pEnd > m_Impl.m_pCurPos: ";
const std::string SetPosCheck = "pos <= m_Impl.m_size: ";

std::wstring Wide(const std::string& path)
{
    return OS_UTILS::Utf8ToWide(path);
}

// The count also includes the "." and ".." entries and the descriptor opendir itself uses. That
// surplus is the same on every call, so compare two counts and don't rely on one alone.
size_t OpenDescriptors()
{
    size_t count = 0;
    if (DIR* directory = opendir("/proc/self/fd"))
    {
        while (readdir(directory) != nullptr)
            ++count;
        closedir(directory);
    }
    return count;
}

class MemMapTest : public testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_map.Open(Wide(m_dir.WriteFile("frame.bin", "0123456789")))); }

    size_t Offset() const { return static_cast<size_t>(m_map.GetCurPos() - m_map.GetView()); }

    // Members are destroyed in reverse order, so the mapping goes before the folder that holds its
    // file.
    ZovTest::TempDir m_dir;
    MemMap m_map;
    ZovTest::ScopedLogCapture m_capture;
};
} // namespace

TEST_F(MemMapTest, ReadsCopySkipAndStopAtTheEnd)
{
    char buffer[16] = {};
    EXPECT_EQ(m_map.Read(buffer, 3), 3u);
    EXPECT_EQ(std::string(buffer, 3), "012");
    EXPECT_EQ(m_map.Read(nullptr, 2), 2u) << "a null destination skips";
    EXPECT_EQ(Offset(), 5u);
    EXPECT_EQ(m_map.Read(buffer, 0), 0u);
    EXPECT_EQ(m_map.SetPos(6), true);
    // From offset 6 just four of the ten bytes remain, so the read is shortened to 4 and logs
    // nothing.
    EXPECT_EQ(m_map.Read(buffer, 10), 4u) << "asking for more than is left is no failure";
    EXPECT_EQ(std::string(buffer, 4), "6789");
    EXPECT_TRUE(m_map.IsAtEnd());
    EXPECT_TRUE(m_capture.Messages().empty());

    EXPECT_EQ(m_map.Read(buffer, 1), SIZE_MAX);
    // At the end even a read of zero bytes fails with SIZE_MAX, whereas at offset 5 above it
    // returned 0.
    EXPECT_EQ(m_map.Read(nullptr, 0), SIZE_MAX);
    EXPECT_EQ(Offset(), 10u);
    const auto entries = m_capture.Entries();
    ASSERT_EQ(entries.size(), 2u);
    for (const auto& entry : entries)
    {
        EXPECT_EQ(entry.message, ReadCheck);
        EXPECT_EQ(entry.function, "MemMap::Read");
        EXPECT_EQ(entry.kind, "ERROR");
        EXPECT_EQ(entry.component, "ZOV");
        EXPECT_NE(entry.file.find("Sources/Utils/Utils/MemMap.cpp"), std::string::npos) << entry.file;
    }
}

TEST_F(MemMapTest, SetPosBounds)
{
    EXPECT_TRUE(m_map.SetPos(4));
    EXPECT_FALSE(m_map.IsAtEnd());
    // The position equal to the size is valid and means the end; 11 is the first one refused.
    EXPECT_TRUE(m_map.SetPos(10));
    EXPECT_TRUE(m_map.IsAtEnd());
    EXPECT_TRUE(m_capture.Messages().empty());

    EXPECT_TRUE(m_map.SetPos(7));
    EXPECT_FALSE(m_map.SetPos(11));
    EXPECT_FALSE(m_map.SetPos(SIZE_MAX));
    EXPECT_EQ(Offset(), 7u) << "a refused move leaves the cursor";
    EXPECT_EQ(m_capture.Messages(), (std::vector<std::string>{SetPosCheck, SetPosCheck}));
    EXPECT_EQ(m_capture.Entries().front().function, "MemMap::SetPos");
}

TEST_F(MemMapTest, ReopenReleasesTheEarlierMappingAndCloseIsRepeatable)
{
    const size_t before = OpenDescriptors();
    ASSERT_TRUE(m_map.Open(Wide(m_dir.WriteFile("other.bin", "ab"))));
    // An equal count means that the new mapping took the place of the old one and did not add to
    // it.
    EXPECT_EQ(OpenDescriptors(), before);
    EXPECT_EQ(m_map.GetSize(), 2u);
    char buffer[2];
    EXPECT_EQ(m_map.Read(buffer, 2), 2u);
    EXPECT_EQ(std::string(buffer, 2), "ab");
    m_map.Close();
    // An open map accounts for one descriptor, which Close gives back; the second Close changes
    // nothing.
    EXPECT_EQ(OpenDescriptors(), before - 1);
    m_map.Close();
    EXPECT_EQ(m_map.GetView(), nullptr);
    EXPECT_EQ(m_map.GetSize(), 0u);
}

TEST(MemMap, FilesThatCannotBeMapped)
{
    ZovTest::TempDir dir;
    ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0600), 0);
    const std::string locked = dir.WriteFile("locked.bin", "data");
    const auto writer = OS_UTILS::OpenFileLock(locked, false, true);
    ASSERT_TRUE(writer);
    const std::string cases[] = {dir.WriteFile("empty.bin", ""), dir / "missing.bin", dir.MakeDir("folder"),
                                 dir / "fifo", locked};
    // Taken after the writer lock is open, so its descriptor is part of the baseline.
    const size_t before = OpenDescriptors();
    for (const std::string& path : cases)
    {
        MemMap map;
        EXPECT_FALSE(map.Open(Wide(path))) << path;
        EXPECT_EQ(OpenDescriptors(), before) << "a failed open holds nothing: " << path;
    }
}

TEST(MemMap, NeverOpened)
{
    ZovTest::ScopedLogCapture capture;
    MemMap map;
    // Without a file the size is 0, so position 0 is both valid and the end, while any read fails.
    // IsAtEnd and Close log nothing.
    EXPECT_TRUE(map.IsAtEnd());
    EXPECT_TRUE(map.SetPos(0));
    EXPECT_FALSE(map.SetPos(1));
    EXPECT_EQ(map.Read(nullptr, 1), SIZE_MAX);
    map.Close();
    EXPECT_EQ(capture.Messages(), (std::vector<std::string>{SetPosCheck, ReadCheck}));
}

TEST(MemMap, PathWithBackslashes)
{
    ZovTest::TempDir dir;
    dir.WriteFile("sub/frame.bin", "xyz");
    MemMap map;
    EXPECT_TRUE(map.Open(Wide(dir.Path() + "\\sub\\frame.bin")));
    EXPECT_EQ(map.GetSize(), 3u);
}
