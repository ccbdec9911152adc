// The folder operations that trace and stream captures share, through the trace parser.
#include "Utils/CaptureFileManager/src/OSLayer.h"
#include "Utils/CaptureFileManager/src/ZOVTraceStatParser.h"

#include "CaptureFiles.h"
#include "ParserTestSupport.h"
#include "TempDir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

using ::testing::UnorderedElementsAre;
using ZovTest::Os;

namespace
{
namespace fs = std::filesystem;

const FileStatParser& Parser()
{
    return ZOVTraceStatParser::Instance();
}

// A trace holding a nested folder, a read-only file, and links to a file and to a folder outside it.
class FolderCaptureTest : public ::testing::Test
{
protected:
    // The link targets are 100000 and 70000 bytes while the trace's own files add up to 5005, so
    // following a link by mistake shows at once in a size. The trace writer adds data/flush.txt
    // and data/info.json to the files listed here.
    FolderCaptureTest()
    {
        ZovTest::TraceFolder trace;
        trace.files = {
            {"data/a.txt", "aaa"}, {"data/deep/er/b.bin", std::string(5000, 'b')}, {"ro.txt", "r"}};
        m_trace = ZovTest::WriteTraceFolder(m_dir.Path(), "t.zov_trace", trace);
        fs::permissions(m_trace + "/ro.txt", fs::perms::owner_read);
        m_outsideFile = m_outside.WriteFile("secret.bin", std::string(100000, 's'));
        m_outsideFolder = m_outside.MakeDir("folder");
        m_outside.WriteFile("folder/inner.bin", std::string(70000, 'i'));
        fs::create_symlink(m_outsideFile, m_trace + "/data/file-link");
        fs::create_directory_symlink(m_outsideFolder, m_trace + "/data/folder-link");
        // The target is never created, so this link is broken from the start.
        fs::create_symlink(m_dir / "nowhere", m_trace + "/dangling");
    }

    ZovTest::TempDir m_dir;
    // A separate folder, so the link targets are not inside anything the tests delete through
    // m_dir.
    ZovTest::TempDir m_outside;
    std::string m_trace;
    std::string m_outsideFile;
    std::string m_outsideFolder;
};
} // namespace

TEST_F(FolderCaptureTest, SizeCountsEveryFileAndNoLink)
{
    // flush.txt, info.json (empty), a.txt, b.bin, ro.txt.
    EXPECT_EQ(Parser().Size(m_trace, Os()), 1u + 3u + 5000u + 1u);
    // A missing folder counts as 0 bytes and is not reported as an error.
    EXPECT_EQ(Parser().Size(m_dir / "missing.zov_trace", Os()), 0u);
}

TEST_F(FolderCaptureTest, FileListHasRelativeNamesAndNoLink)
{
    std::vector<std::string> names{"before"};
    uint64_t size = 0;
    EXPECT_EQ(Parser().ListCaptureFiles(m_dir.Path(), "t.zov_trace", Os(), names, size), 0u);
    // Names start with the capture folder and use forward slashes. The order of enumeration is not
    // fixed, so it is left open; "before" shows that the list is appended to.
    EXPECT_THAT(names, UnorderedElementsAre("before", "t.zov_trace/data/flush.txt",
                                            "t.zov_trace/data/info.json", "t.zov_trace/data/a.txt",
                                            "t.zov_trace/data/deep/er/b.bin", "t.zov_trace/ro.txt"));
    EXPECT_EQ(size, 5005u);
}

TEST_F(FolderCaptureTest, DeleteRemovesReadOnlyFilesAndLinksButNotTheirTargets)
{
    EXPECT_TRUE(Parser().Remove(m_trace, "", Os()));
    // symlink_status looks at the path itself and does not follow a link.
    EXPECT_FALSE(fs::exists(fs::symlink_status(m_trace)));
    EXPECT_EQ(ZovTest::ReadFile(m_outsideFile), std::string(100000, 's'));
    EXPECT_EQ(ZovTest::ReadFile(m_outsideFolder + "/inner.bin"), std::string(70000, 'i'));
}

TEST_F(FolderCaptureTest, DeleteOfAFolderThatCannotBeEnumeratedTouchesNothing)
{
    EXPECT_FALSE(Parser().Remove(m_dir / "missing.zov_trace", "", Os()));
}

TEST_F(FolderCaptureTest, ALinkNamedLikeACaptureIsNeverWalked)
{
    const std::string link = m_dir / "link.zov_trace";
    fs::create_directory_symlink(m_trace, link);
    // The target is a full trace of 5005 bytes, so 0 shows that the link was not entered.
    EXPECT_EQ(Parser().Size(link, Os()), 0u);
    std::vector<std::string> names;
    uint64_t size = 0;
    Parser().ListCaptureFiles(m_dir.Path(), "link.zov_trace", Os(), names, size);
    EXPECT_TRUE(names.empty());
    // Deleting it removes the link alone.
    EXPECT_TRUE(Parser().Remove(link, "", Os()));
    EXPECT_FALSE(fs::exists(fs::symlink_status(link)));
    // The target's nested file must survive, which it would not if the delete had gone through the
    // link.
    EXPECT_EQ(ZovTest::ReadFile(m_trace + "/data/deep/er/b.bin"), std::string(5000, 'b'));
}

TEST_F(FolderCaptureTest, CompanionFollowsTheRenamedFolderInsideIt)
{
    m_dir.WriteFile("t.zov_trace/t.zov_settings", "settings");
    m_dir.WriteFile("t.zov_settings", "beside, not ours");
    // The companion lives inside the folder and goes when the folder is deleted, so this call
    // succeeds without removing anything.
    EXPECT_TRUE(Parser().RemoveCompanion(m_trace, "", Os()));
    EXPECT_TRUE(fs::exists(m_trace + "/t.zov_settings"));

    ASSERT_TRUE(Parser().Move(m_trace, "t2.zov_trace", Os()));
    // After the folder's rename the companion still has its old name, at
    // t2.zov_trace/t.zov_settings. This second step renames it to match, so it has to run after
    // Move.
    EXPECT_TRUE(Parser().MoveCompanion(m_trace, "t2.zov_trace", Os()));
    EXPECT_EQ(ZovTest::ReadFile(m_dir / "t2.zov_trace/t2.zov_settings"), "settings");
    EXPECT_FALSE(fs::exists(m_dir / "t2.zov_trace/t.zov_settings"));
    // A settings file next to the folder belongs to single-file captures; here neither the removal
    // nor the rename may touch it.
    EXPECT_EQ(ZovTest::ReadFile(m_dir / "t.zov_settings"), "beside, not ours");

    // Without a companion the rename still succeeds.
    const std::string renamed = m_dir / "t2.zov_trace";
    ASSERT_TRUE(Parser().Move(renamed, "t3.zov_trace", Os()));
    fs::remove(m_dir / "t3.zov_trace/t2.zov_settings");
    EXPECT_TRUE(Parser().MoveCompanion(renamed, "t3.zov_trace", Os()));
    // A rename onto an existing folder is refused.
    ZovTest::WriteTraceFolder(m_dir.Path(), "other.zov_trace");
    EXPECT_FALSE(Parser().Move(m_dir / "t3.zov_trace", "other.zov_trace", Os()));
}
