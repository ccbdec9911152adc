/*
 * Runs the OS layer on real files and checks how it splits paths, lists folders, tells kinds of
 * entries apart, and reads, renames, creates, locks and removes them. The file tests share a
 * fixture with a temporary folder, prepare it with helpers or direct POSIX calls and then go
 * through Os(). Failures are expected as plain results such as false, null, zero or an empty name,
 * and later checks confirm that a refused operation left the entries as they were. Handles from
 * FindFirst go back through FindClose, write records through CloseFile or ReleaseFile.
 */
#include "Utils/CaptureFileManager/src/OSLayer.h"

#include "TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fcntl.h>
#include <memory>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
gear_box::IOSLayer& Os()
{
    return *gear_box::GetOSLayer();
}

struct PathCase
{
    const char* input;
    const char* directory;
    const char* fileName;
};

TEST(OsLayerPaths, DirectoryAndFileNameParts)
{
    // The split is at the last separator of either kind, and the separator belongs to neither
    // part. Without a separator both parts are the whole input, so a bare name is returned as its
    // own directory.
    const PathCase cases[] = {
        {"C:\\dir\\x.bin", "C:\\dir", "x.bin"},
        {"C:\\x.bin", "C:", "x.bin"},
        {"\\x", "", "x"},
        {"/home/u/a.zov_frame", "/home/u", "a.zov_frame"},
        {"/x", "", "x"},
        {"mixed\\dir/name", "mixed\\dir", "name"},
        {"mixed/dir\\name", "mixed/dir", "name"},
        {"bare.zov_frame", "bare.zov_frame", "bare.zov_frame"},
        {"folder/", "folder", ""},
        {"", "", ""},
    };
    for (const PathCase& c : cases)
    {
        EXPECT_EQ(Os().DirectoryPart(c.input), c.directory) << c.input;
        EXPECT_EQ(Os().FileNamePart(c.input), c.fileName) << c.input;
    }
}

TEST(OsLayerPaths, JoinPathInsertsOneSlash)
{
    // A slash is added only when the left part is not empty and does not already end in a
    // separator of either kind. An empty name still gets one: /dir becomes /dir/.
    const char* cases[][3] = {
        {"/dir", "x", "/dir/x"},       {"/dir/", "x", "/dir/x"}, {"C:\\dir\\", "x", "C:\\dir\\x"},
        {"C:\\dir", "x", "C:\\dir/x"}, {"", "x", "x"},           {"/", "x", "/x"},
        {"/dir", "", "/dir/"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Os().JoinPath(c[0], c[1]), c[2]) << c[0] << " + " << c[1];
}

class OsLayerFiles : public ::testing::Test
{
protected:
    std::set<std::string> List(const std::string& dir)
    {
        std::set<std::string> names;
        gear_box::IOSLayer::FindRecord* handle = Os().FindFirst(dir.c_str());
        // EXPECT rather than ASSERT, because ASSERT needs a function returning void. After a
        // failure the loop ends at once, as FindNext gives an empty name for null.
        EXPECT_NE(handle, nullptr) << dir;
        // An empty name marks the end. A name that comes twice fails the insert and so the test.
        for (std::string name = Os().FindNext(handle); !name.empty(); name = Os().FindNext(handle))
            EXPECT_TRUE(names.insert(name).second) << name;
        // Asking again after the end must give the end again.
        EXPECT_EQ(Os().FindNext(handle), "");
        Os().FindClose(handle);
        return names;
    }

    static void SetTime(const std::string& path, int64_t seconds)
    {
        // The first entry is the access time and the second the modification time; both are set
        // alike.
        const timespec times[2] = {{static_cast<time_t>(seconds), 0}, {static_cast<time_t>(seconds), 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
    }

    ZovTest::TempDir dir;
};

TEST_F(OsLayerFiles, EnumerationListsFilesAndFoldersWithoutDotEntries)
{
    dir.WriteFile("a.zov_frame", "x");
    dir.WriteFile("b.txt", "");
    dir.MakeDir("c.zov_trace");
    dir.WriteFile("c.zov_trace/inner", "y");
    // The file inside c.zov_trace is absent: a listing covers one level.
    EXPECT_EQ(List(dir.Path()), (std::set<std::string>{"a.zov_frame", "b.txt", "c.zov_trace"}));
    EXPECT_EQ(List(dir.Path() + "/"), List(dir.Path()));
    EXPECT_EQ(List(dir / "c.zov_trace"), (std::set<std::string>{"inner"}));
}

TEST_F(OsLayerFiles, EnumerationOfEmptyMissingOrNullFolders)
{
    dir.MakeDir("empty");
    gear_box::IOSLayer::FindRecord* handle = Os().FindFirst((dir / "empty").c_str());
    // An empty folder gives a handle and a missing one gives null, so a caller can tell them
    // apart.
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(Os().FindNext(handle), "");
    Os().FindClose(handle);

    EXPECT_EQ(Os().FindFirst((dir / "missing").c_str()), nullptr);
    EXPECT_EQ(Os().FindFirst(dir.WriteFile("file", "x").c_str()), nullptr);
    EXPECT_EQ(Os().FindNext(nullptr), "");
    Os().FindClose(nullptr);
}

TEST_F(OsLayerFiles, WindowsSeparatorsReachTheSameEntries)
{
    dir.WriteFile("sub/x.bin", "12345");
    // On POSIX a backslash is an ordinary character in a name, so these paths are found only if
    // the layer translates them.
    const std::string windows = dir.Path() + "\\sub\\x.bin";
    EXPECT_TRUE(Os().IsFile(windows.c_str()));
    EXPECT_EQ(Os().FileSize(windows.c_str()), 5u);
    EXPECT_EQ(List(dir.Path() + "\\sub"), (std::set<std::string>{"x.bin"}));
}

TEST_F(OsLayerFiles, OnlyRegularFilesAreFilesAndOnlyRealFoldersAreDirectories)
{
    const auto [file, folder, fifo, folderLink, fileLink] = ZovTest::MakeEntryKinds(dir);

    using Type = gear_box::IOSLayer::EntryInfo::Type;
    struct Case
    {
        std::string path;
        bool isFile;
        bool isDirectory;
        Type type; // the look follows links, as IsFile does
    };
    // The two looks part at the link to a folder: Inspect follows it and reports Directory, while
    // IsDirectory says no. IsFile does accept a link to a file.
    const Case cases[] = {
        {file, true, false, Type::File},          {folder, false, true, Type::Directory},
        {fifo, false, false, Type::Other},        {folderLink, false, false, Type::Directory},
        {fileLink, true, false, Type::File},      {dir / "missing", false, false, Type::Missing},
        {"/dev/null", false, false, Type::Other},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(Os().IsFile(c.path.c_str()), c.isFile) << c.path;
        EXPECT_EQ(Os().IsDirectory(c.path.c_str()), c.isDirectory) << c.path;
        EXPECT_EQ(Os().Inspect(c.path.c_str()).type, c.type) << c.path;
    }
    SetTime(file, 1600000000);
    // The time was set on the file and is read through the link, which shows that the target's
    // data is reported. The creation time equals the last write time here.
    const gear_box::IOSLayer::EntryInfo info = Os().Inspect(fileLink.c_str());
    EXPECT_EQ(info.size, 4u);
    EXPECT_EQ(info.lastWriteTime, 1600000000);
    EXPECT_EQ(info.creationTime, 1600000000);
}

TEST_F(OsLayerFiles, ReadingAtOffsets)
{
    std::string bytes(10000, '\0');
    // i * 7 alone repeats every 256 bytes. Adding i / 256 shifts each block, so byte 0 is 0 and
    // byte 256 is 1, and a read from the wrong block shows.
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>(i * 7 + i / 256);
    const std::string file = dir.WriteFile("f.zov_frame", bytes);
    const std::unique_ptr<gear_box::IFileReader> reader = Os().OpenForReading(file.c_str());
    ASSERT_NE(reader, nullptr);
    struct Case
    {
        uint64_t offset;
        size_t count;
        size_t expected;
    };
    // A read across the end is cut short: 100 bytes at 9998 give 2. The offset three below 2^64
    // plus 8 wraps around to 5, so an end check that simply adds the two would take it for a valid
    // range.
    const Case cases[] = {
        {0, 4, 4},         {0, 10000, 10000},        {9990, 4, 4}, {9998, 100, 2}, {10000, 10, 0},
        {1u << 20, 10, 0}, {~uint64_t(0) - 2, 8, 0}, {500, 0, 0},
    };
    for (const Case& c : cases)
    {
        std::string out(c.count, '\x55');
        ASSERT_EQ(reader->ReadAt(c.offset, out.data(), c.count), c.expected) << c.offset << "+" << c.count;
        // substr throws when it starts beyond the end, so the start is held at the size, where it
        // gives an empty string.
        EXPECT_EQ(out.substr(0, c.expected),
                  bytes.substr(std::min<uint64_t>(c.offset, bytes.size()), c.expected));
    }
    // Reads do not depend on one another's positions.
    char first = 0;
    ASSERT_EQ(reader->ReadAt(0, &first, 1), 1u);
    EXPECT_EQ(first, bytes[0]);

    EXPECT_EQ(Os().OpenForReading((dir / "missing").c_str()), nullptr);
    EXPECT_EQ(Os().OpenForReading(nullptr), nullptr);
    // A FIFO without a writer would block a plain open for reading; this one returns at once.
    const std::string fifo = dir / "pipe.zov_frame";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::unique_ptr<gear_box::IFileReader> pipe = Os().OpenForReading(fifo.c_str());
    ASSERT_NE(pipe, nullptr);
    // The pipe opens but has nothing to give at an offset, and that comes back as zero bytes.
    EXPECT_EQ(pipe->ReadAt(0, &first, 1), 0u);
}

TEST_F(OsLayerFiles, EntriesAreTakenAsThemselvesWithoutFollowingLinks)
{
    using Entry = gear_box::IOSLayer::EntryInfo;
    const std::string file = dir.WriteFile("f.bin", "12345");
    const std::string folder = dir.MakeDir("d");
    const std::string fifo = dir / "pipe";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string fileLink = dir / "file-link";
    ASSERT_EQ(::symlink(file.c_str(), fileLink.c_str()), 0);
    const std::string folderLink = dir / "folder-link";
    ASSERT_EQ(::symlink(folder.c_str(), folderLink.c_str()), 0);
    const std::string dangling = dir / "dangling";
    ASSERT_EQ(::symlink((dir / "missing").c_str(), dangling.c_str()), 0);
    // Links are reported as Link whatever they lead to, even when that is missing. Only regular
    // files carry a size here.
    const struct
    {
        std::string path;
        Entry::Type type;
        uint64_t size;
    } cases[] = {
        {file, Entry::File, 5},
        {dir.Path() + "\\f.bin", Entry::File, 5},
        {folder, Entry::Directory, 0},
        {fifo, Entry::Other, 0},
        {"/dev/null", Entry::Other, 0},
        {fileLink, Entry::Link, 0},
        {folderLink, Entry::Link, 0},
        {dangling, Entry::Link, 0},
        {dir / "missing", Entry::Missing, 0},
    };
    for (const auto& c : cases)
    {
        const Entry entry = Os().GetEntry(c.path.c_str());
        EXPECT_EQ(entry.type, c.type) << c.path;
        EXPECT_EQ(entry.size, c.size) << c.path;
    }
    EXPECT_EQ(Os().GetEntry(nullptr).type, Entry::Missing);
}

TEST_F(OsLayerFiles, RemovingFiles)
{
    const std::string readOnly = dir.WriteFile("ro.zov_frame", "x");
    // On POSIX, removing a file takes write permission on its folder, not on the file.
    ASSERT_EQ(::chmod(readOnly.c_str(), 0444), 0);
    EXPECT_TRUE(Os().RemoveFile(readOnly.c_str()));
    EXPECT_FALSE(Os().IsFile(readOnly.c_str()));
    // Nothing is there any more, so a second removal reports false.
    EXPECT_FALSE(Os().RemoveFile(readOnly.c_str()));

    // A link goes as a link: what it points at stays.
    const std::string target = dir.WriteFile("kept", "x");
    const std::string link = dir / "link";
    ASSERT_EQ(::symlink(target.c_str(), link.c_str()), 0);
    EXPECT_TRUE(Os().RemoveFile(link.c_str()));
    EXPECT_TRUE(Os().IsFile(target.c_str()));

    const std::string folder = dir.MakeDir("folder");
    EXPECT_FALSE(Os().RemoveFile(folder.c_str()));
    EXPECT_TRUE(Os().IsDirectory(folder.c_str()));
}

TEST_F(OsLayerFiles, RenameStaysInTheFolderAndNeverReplaces)
{
    const std::string a = dir.WriteFile("a.zov_frame", "first");
    dir.WriteFile("b.zov_frame", "second");
    dir.MakeDir("taken");

    // A plain POSIX rename would silently replace b.zov_frame, so the refusal has to come from the
    // layer. The new name is a bare name within the file's own folder, not a path.
    EXPECT_FALSE(Os().RenameFile(a.c_str(), "b.zov_frame"));
    EXPECT_FALSE(Os().RenameFile(a.c_str(), "taken"));
    EXPECT_EQ(ZovTest::ReadFile(a), "first");
    EXPECT_EQ(ZovTest::ReadFile(dir / "b.zov_frame"), "second");
    EXPECT_TRUE(Os().IsDirectory((dir / "taken").c_str()));

    EXPECT_TRUE(Os().RenameFile(a.c_str(), "c.zov_frame"));
    EXPECT_FALSE(Os().IsFile(a.c_str()));
    EXPECT_EQ(ZovTest::ReadFile(dir / "c.zov_frame"), "first");

    EXPECT_FALSE(Os().RenameFile((dir / "missing").c_str(), "d.zov_frame"));
}

// New names come from users and remote peers: one that would lead out of the folder is refused.
TEST_F(OsLayerFiles, RenameRefusesNamesThatLeaveTheFolder)
{
    const std::string folder = dir.MakeDir("captures");
    // This folder exists so that the names leading into it would work if they were not refused.
    dir.MakeDir("captures/sub");
    const std::string file = dir.WriteFile("captures/a.zov_frame", "a");
    const std::string trace = dir.MakeDir("captures/t.zov_trace");
    // Covers both separators, the parent, the folder itself and an empty name, for files and for
    // folders alike.
    for (const char* name : {"../escaped", "sub/a.zov_frame", "sub\\a.zov_frame", "..", ".", ""})
    {
        EXPECT_FALSE(Os().RenameFile(file.c_str(), name)) << name;
        EXPECT_FALSE(Os().RenameDirectory(trace.c_str(), name)) << name;
    }
    EXPECT_EQ(ZovTest::ReadFile(file), "a");
    EXPECT_TRUE(Os().IsDirectory(trace.c_str()));
    EXPECT_FALSE(Os().IsFile((dir / "escaped").c_str()));
    EXPECT_FALSE(Os().IsFile((folder + "/sub/a.zov_frame").c_str()));
}

TEST_F(OsLayerFiles, RenameDirectory)
{
    const std::string trace = dir.MakeDir("t.zov_trace");
    dir.WriteFile("t.zov_trace/data.txt", "d");
    dir.MakeDir("occupied");
    dir.WriteFile("occupied/x", "x");
    dir.MakeDir("empty");

    EXPECT_FALSE(Os().RenameDirectory(trace.c_str(), "occupied"));
    // POSIX lets a folder replace an empty one, so this case needs a check of its own; the
    // occupied folder would fail anyway.
    EXPECT_FALSE(Os().RenameDirectory(trace.c_str(), "empty"));
    EXPECT_TRUE(Os().IsDirectory((dir / "empty").c_str()));
    EXPECT_TRUE(Os().RenameDirectory(trace.c_str(), "u.zov_trace"));
    EXPECT_EQ(ZovTest::ReadFile(dir / "u.zov_trace/data.txt"), "d");
    EXPECT_FALSE(Os().IsDirectory(trace.c_str()));
}

TEST_F(OsLayerFiles, TimesAreSignedSecondsOfTheLastWrite)
{
    const std::string file = dir.WriteFile("f", "x");
    const std::string folder = dir.MakeDir("d");
    // The last value is -315360000, about ten years before 1970. It has to come back negative and
    // not as an error.
    const int64_t cases[] = {1700000000, 0, -86400 * 365 * 10};
    for (const int64_t seconds : cases)
    {
        for (const std::string& path : {file, folder})
        {
            SetTime(path, seconds);
            EXPECT_EQ(Os().LastWriteTime(path.c_str()), seconds) << path;
            EXPECT_EQ(Os().CreationTime(path.c_str()), seconds) << path;
        }
    }
    // Zero is also the valid time of 1970, so it does not prove that the entry is missing.
    EXPECT_EQ(Os().LastWriteTime((dir / "missing").c_str()), 0);
    EXPECT_EQ(Os().CreationTime((dir / "missing").c_str()), 0);
}

TEST_F(OsLayerFiles, SizesOfFilesFoldersAndMissingEntries)
{
    EXPECT_EQ(Os().FileSize(dir.WriteFile("f", std::string(70000, 'z')).c_str()), 70000u);
    EXPECT_EQ(Os().FileSize(dir.WriteFile("empty", "").c_str()), 0u);
    const std::string folder = dir.MakeDir("d");
    dir.WriteFile("d/inner", std::string(100, 'q'));
    // Neither the folder's own size on disk nor the 100 bytes inside it are reported.
    EXPECT_EQ(Os().FileSize(folder.c_str()), 0u);
    EXPECT_EQ(Os().FileSize((dir / "missing").c_str()), 0u);
}

TEST_F(OsLayerFiles, MakeDirectoryCreatesMissingParents)
{
    const std::string deep = dir / "a/b/c";
    EXPECT_TRUE(Os().MakeDirectory(deep.c_str()));
    EXPECT_TRUE(Os().IsDirectory((dir / "a/b").c_str()));
    EXPECT_TRUE(Os().IsDirectory(deep.c_str()));
    // True means that a folder was created, so an existing one gives false.
    EXPECT_FALSE(Os().MakeDirectory(deep.c_str()));

    // A parent reached through a link is fine.
    const std::string link = dir / "via";
    ASSERT_EQ(::symlink((dir / "a").c_str(), link.c_str()), 0);
    EXPECT_TRUE(Os().MakeDirectory((link + "/x/y").c_str()));
    EXPECT_TRUE(Os().IsDirectory((dir / "a/x/y").c_str()));

    // A file in the way stops the walk.
    dir.WriteFile("plain", "x");
    EXPECT_FALSE(Os().MakeDirectory((dir / "plain/sub").c_str()));
    EXPECT_FALSE(Os().MakeDirectory("/"));
}

TEST_F(OsLayerFiles, MakeDirectoryOfASingleComponentCreatesNothing)
{
    const std::string name = "gear-os-layer-single-component";
    // A relative name is resolved against the working directory, so the test moves into its own
    // folder first. The change applies to the whole process.
    ASSERT_EQ(::chdir(dir.Path().c_str()), 0);
    EXPECT_FALSE(Os().MakeDirectory(name.c_str()));
    EXPECT_FALSE(Os().IsDirectory((dir / name).c_str()));
}

TEST_F(OsLayerFiles, RemoveDirectoryRemovesEmptyFoldersOnly)
{
    const std::string empty = dir.MakeDir("empty");
    const std::string full = dir.MakeDir("full");
    dir.WriteFile("full/x", "x");
    Os().RemoveDirectory(empty.c_str());
    Os().RemoveDirectory(full.c_str());
    // Nothing to check afterwards: the call just has to cope with a missing folder.
    Os().RemoveDirectory((dir / "missing").c_str());
    EXPECT_FALSE(Os().IsDirectory(empty.c_str()));
    EXPECT_TRUE(Os().IsDirectory(full.c_str()));
}
TEST_F(OsLayerFiles, ExclusiveCreationFollowsAndReplacesNothing)
{
    const std::string taken = dir.WriteFile("taken", "mine");
    const std::string target = dir.WriteFile("target", "theirs");
    ASSERT_EQ(::symlink(target.c_str(), (dir / "link").c_str()), 0);
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
    // Exclusive creation has to fail on any existing entry. For the link this also means that its
    // target is not opened.
    for (const char* name : {"taken", "link", "fifo"})
        EXPECT_EQ(Os().CreateFileForWriting((dir / name).c_str(), true), nullptr) << name;
    // Truncating creation refuses links and FIFOs too, without waiting for a reader.
    EXPECT_EQ(Os().CreateFileForWriting((dir / "link").c_str(), false), nullptr);
    EXPECT_EQ(Os().CreateFileForWriting((dir / "fifo").c_str(), false), nullptr);
    EXPECT_EQ(ZovTest::ReadFile(taken), "mine");
    EXPECT_EQ(ZovTest::ReadFile(target), "theirs");
    // An existing entry is refused whether it is a file or a folder, so a returned record stands
    // for a folder made by this call.
    EXPECT_EQ(Os().CreateLockedDirectory(taken.c_str()), nullptr);
    EXPECT_EQ(Os().CreateLockedDirectory(dir.Path().c_str()), nullptr);

    gear_box::IOSLayer::WriteRecord* file = Os().CreateFileForWriting((dir / "new").c_str(), true);
    ASSERT_NE(file, nullptr);
    EXPECT_TRUE(Os().WriteToFile(file, "abc", 3));
    EXPECT_TRUE(Os().CloseFile(file));
    EXPECT_EQ(ZovTest::ReadFile(dir / "new"), "abc");
    // Without the exclusive flag an existing regular file is accepted and emptied, even if nothing
    // is written.
    file = Os().CreateFileForWriting((dir / "new").c_str(), false);
    ASSERT_NE(file, nullptr);
    EXPECT_TRUE(Os().CloseFile(file));
    EXPECT_EQ(ZovTest::ReadFile(dir / "new"), "") << "truncated";
}

TEST_F(OsLayerFiles, AWritersFileOrFolderCannotBeLockedUntilItLetsGo)
{
    gear_box::IOSLayer::WriteRecord* file = Os().CreateFileForWriting((dir / "file").c_str(), true);
    gear_box::IOSLayer::WriteRecord* folder = Os().CreateLockedDirectory((dir / "folder").c_str());
    ASSERT_NE(file, nullptr);
    ASSERT_NE(folder, nullptr);
    EXPECT_TRUE(Os().IsDirectory((dir / "folder").c_str()));
    // As long as the writer holds its record, LockUnused gives null for the file and for the
    // folder.
    for (const char* name : {"file", "folder"})
        EXPECT_EQ(Os().LockUnused((dir / name).c_str()), nullptr) << name;
    Os().ReleaseFile(file);
    Os().ReleaseFile(folder);
    for (const char* name : {"file", "folder"})
    {
        gear_box::IOSLayer::WriteRecord* lock = Os().LockUnused((dir / name).c_str());
        EXPECT_NE(lock, nullptr) << name;
        Os().ReleaseFile(lock);
    }
    // The link is tried after the file was released, so null can only come from the link and not
    // from a lock still held.
    ASSERT_EQ(::symlink((dir / "file").c_str(), (dir / "link").c_str()), 0);
    EXPECT_EQ(Os().LockUnused((dir / "link").c_str()), nullptr) << "a link is never followed";
    EXPECT_EQ(Os().LockUnused((dir / "missing").c_str()), nullptr);
}
} // namespace
