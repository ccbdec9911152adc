/*
 * Implements the IOSLayer file operations with POSIX calls. Paths may use either separator and are
 * converted with ToOsPath before they reach the system. Queries come in two kinds: Inspect and
 * what is built on it follow symbolic links, while GetEntry and IsDirectory look at the link
 * itself. Enumeration and writing work through heap records that the caller holds as raw pointers,
 * so each FindFirst needs a FindClose and each write or lock record needs one CloseFile or
 * ReleaseFile. A single instance, reached through GetOSLayer, serves the whole process.
 */
#include "Utils/CaptureFileManager/src/OSLayer.h"
#include "Utils/Utils/PlatformDetail.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace gear_box
{
struct IOSLayer::FindRecord
{
    OS_UTILS::Platform::FolderWalkPtr walk; // null once the enumeration is exhausted and closed
};

// Stands for an open descriptor that also holds an exclusive flock. The lock ends when the
// descriptor is closed, so there is no separate unlock step.
struct IOSLayer::WriteRecord
{
    int descriptor = -1;
};

namespace
{
bool IsSeparator(char c)
{
    return c == '/' || c == '\\';
}

// Building a std::string from a null pointer is undefined, so null becomes the empty text here.
std::string Text(const char* text)
{
    return text != nullptr ? std::string(text) : std::string();
}

// Peers and settings may carry Windows separators; the OS only understands '/'.
using OS_UTILS::Platform::ToOsPath;

std::string::size_type LastSeparator(const std::string& path)
{
    return path.find_last_of("/\\");
}

bool Stat(const char* path, struct stat& info)
{
    return path != nullptr && ::stat(ToOsPath(path).c_str(), &info) == 0;
}

// Looks at the link itself, so a link whose target is gone still counts as an existing entry.
bool LinkStat(const std::string& path, struct stat& info)
{
    return ::lstat(ToOsPath(path).c_str(), &info) == 0;
}

// Follows links: a parent reached through a symbolic link is a usable directory.
bool IsReachableDirectory(const std::string& path)
{
    struct stat info = {};
    return ::stat(ToOsPath(path).c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// For file systems that refuse RENAME_NOREPLACE: a hard link fails atomically when the target exists.
// Where there are no hard links (folders, some file systems) the target is checked right before the
// rename instead.
bool RenameWithoutFlag(const std::string& from, const std::string& to)
{
    struct stat info = {};
    if (!LinkStat(from, info))
        return false;
    if (!S_ISDIR(info.st_mode))
    {
        // link and unlink together act as a rename that cannot overwrite: the file has both names
        // for a moment, then only the new one.
        if (::link(from.c_str(), to.c_str()) == 0)
        {
            // If the old name cannot be removed, the new one is taken back, so a failed rename
            // leaves the file under its old name only.
            if (::unlink(from.c_str()) == 0)
                return true;
            ::unlink(to.c_str());
            return false;
        }
        // EEXIST means the target name is taken, which is final. Any other error means that hard
        // links do not work here, and the check below takes over.
        if (errno == EEXIST)
            return false;
    }
    // Only ENOENT proves that the target is free. Another lstat error, such as a denied folder,
    // leaves that unknown, so the rename is refused.
    if (LinkStat(to, info) || errno != ENOENT)
        return false;
    return ::rename(from.c_str(), to.c_str()) == 0;
}

// The lock tells a writer's files from the leftovers of a process that was killed; it is never waited for.
IOSLayer::WriteRecord* Locked(int descriptor)
{
    // Lets callers pass the result of open straight in, failed or not.
    if (descriptor < 0)
        return nullptr;
    // LOCK_NB makes this fail at once when another open descriptor holds the lock. The descriptor
    // is then closed, and the caller sees the same null as for a failed open.
    if (::flock(descriptor, LOCK_EX | LOCK_NB) != 0)
    {
        ::close(descriptor);
        return nullptr;
    }
    auto record = std::make_unique<IOSLayer::WriteRecord>();
    record->descriptor = descriptor;
    return record.release();
}

// Link can only come out of data from lstat, since stat has already resolved the link. The size is
// set for regular files alone.
IOSLayer::EntryInfo EntryOf(const struct stat& info)
{
    IOSLayer::EntryInfo entry;
    if (S_ISREG(info.st_mode))
    {
        entry.type = IOSLayer::EntryInfo::File;
        entry.size = static_cast<uint64_t>(info.st_size);
    }
    else
    {
        entry.type = S_ISDIR(info.st_mode)   ? IOSLayer::EntryInfo::Directory
                     : S_ISLNK(info.st_mode) ? IOSLayer::EntryInfo::Link
                                             : IOSLayer::EntryInfo::Other;
    }
    entry.lastWriteTime = static_cast<int64_t>(info.st_mtim.tv_sec);
    // The stat data has no creation time, so the last write time stands in for it, as in
    // CreationTime.
    entry.creationTime = entry.lastWriteTime;
    // Seconds and nanoseconds are joined into one number: 5 s and 7 ns give 5000000007. The change
    // time below also moves when only metadata, such as permissions or the name count, is altered.
    entry.lastWriteNs = static_cast<int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
    entry.changeNs = static_cast<int64_t>(info.st_ctim.tv_sec) * 1000000000 + info.st_ctim.tv_nsec;
    // Device and inode number together identify a file; an inode number alone is unique only
    // within its file system.
    entry.deviceId = static_cast<uint64_t>(info.st_dev);
    entry.fileId = static_cast<uint64_t>(info.st_ino);
    return entry;
}

// Owns the descriptor from construction on and closes it in the destructor. Copying is deleted
// because two owners would close the same number twice, possibly hitting a file opened in between.
class PosixFileReader final : public IFileReader
{
public:
    explicit PosixFileReader(int descriptor) : m_descriptor(descriptor) {}
    PosixFileReader(const PosixFileReader&) = delete;
    PosixFileReader& operator=(const PosixFileReader&) = delete;
    ~PosixFileReader() override { ::close(m_descriptor); }

    // Each call brings its own offset, so the reader keeps no position and calls need no
    // particular order.
    size_t ReadAt(uint64_t offset, void* out, size_t count) override
    {
        return OS_UTILS::Platform::ReadAllAt(m_descriptor, out, count, offset, m_failed);
    }

    bool Failed() const override { return m_failed; }

private:
    int m_descriptor;
    bool m_failed = false;
};

// A rename keeps the entry in its folder: the new name must not lead anywhere else.
bool IsBareName(const char* name)
{
    // The name must not be null; RenameFile tests that first.
    const std::string text = name;
    return !text.empty() && text != "." && text != ".." && text.find_first_of("/\\") == std::string::npos;
}

class PosixOsLayer final : public IOSLayer
{
public:
    constexpr PosixOsLayer() = default;

    std::string JoinPath(const char* dir, const char* name) const override
    {
        // "a" and "b" give "a/b", and "a/" and "b" give the same. An empty folder adds no
        // separator, otherwise a relative name would turn into one under the root.
        std::string result = Text(dir);
        if (!result.empty() && !IsSeparator(result.back()))
            result += '/';
        return result + Text(name);
    }

    std::string DirectoryPart(const char* path) const override
    {
        const std::string text = Text(path);
        const auto separator = LastSeparator(text);
        // "a/b" gives "a" and "/a" gives the empty text, but a name without a separator comes back
        // whole. MakeDirectory depends on both cases.
        return separator == std::string::npos ? text : text.substr(0, separator);
    }

    std::string FileNamePart(const char* path) const override
    {
        const std::string text = Text(path);
        const auto separator = LastSeparator(text);
        // A path that ends in a separator has an empty name part.
        return separator == std::string::npos ? text : text.substr(separator + 1);
    }

    // Only opens the folder; the first name also comes from FindNext. Null means there was no path
    // or the folder could not be opened.
    FindRecord* FindFirst(const char* dir) const override
    {
        if (dir == nullptr)
            return nullptr;
        auto record = std::make_unique<FindRecord>();
        record->walk = OS_UTILS::Platform::OpenFolder(ToOsPath(dir));
        return record->walk != nullptr ? record.release() : nullptr;
    }

    std::string FindNext(FindRecord* handle) const override
    {
        if (handle == nullptr || handle->walk == nullptr)
            return {};
        OS_UTILS::Platform::FolderEntry entry;
        if (OS_UTILS::Platform::NextEntry(*handle->walk, entry))
            return entry.name;
        // The walk is closed as soon as it is exhausted, so further calls keep answering the empty
        // text that marks the end. The record itself lives until FindClose.
        handle->walk.reset();
        return {};
    }

    void FindClose(FindRecord* handle) const override { const std::unique_ptr<FindRecord> record(handle); }

    // A link to a regular file counts as a file, since Inspect follows it.
    bool IsFile(const char* path) const override { return Inspect(path).type == EntryInfo::File; }

    // Unlinking needs no write permission on the file itself, so a read-only file goes too; a
    // symbolic link is removed as a link.
    bool RemoveFile(const char* path) const override
    {
        return path != nullptr && ::unlink(ToOsPath(path).c_str()) == 0;
    }

    bool RenameFile(const char* path, const char* newName) const override
    {
        if (path == nullptr || newName == nullptr || !IsBareName(newName))
            return false;
        const std::string from = ToOsPath(path);
        const std::string to = ToOsPath(JoinPath(DirectoryPart(path).c_str(), newName));
        if (OS_UTILS::Platform::RenameNoReplace(from, to))
            return true;
        // EINVAL and ENOSYS say that the kernel or file system lacks the no-replace rename, so
        // only they lead to the fallback. Other errors, an existing target among them, are final.
        // errno has to be read before any other system call can change it.
        return (errno == EINVAL || errno == ENOSYS) && RenameWithoutFlag(from, to);
    }

    int64_t CreationTime(const char* path) const override { return LastWriteTime(path); }

    int64_t LastWriteTime(const char* path) const override { return Inspect(path).lastWriteTime; }

    uint64_t FileSize(const char* path) const override { return Inspect(path).size; }

    // A symbolic link to a folder is not a folder here, unlike in IsReachableDirectory.
    bool IsDirectory(const char* path) const override
    {
        struct stat info = {};
        return path != nullptr && LinkStat(path, info) && S_ISDIR(info.st_mode);
    }

    // Creates missing parents first by calling itself: for "/a/b/c" with only "/a" present it
    // makes "/a/b", then "/a/b/c". A folder that already exists gives false, because mkdir fails
    // on it.
    bool MakeDirectory(const char* path) const override
    {
        if (path == nullptr)
            return false;
        const std::string text = path;
        std::string parent = DirectoryPart(path);
        // The parent of "/a" comes out empty and has to be read as the root.
        if (parent.empty() && !text.empty() && IsSeparator(text.front()))
            parent = "/";
        // This ends the recursion. The parent equals the text for the root, for an empty path and
        // for a single name without a separator, and going on would call the method with the same
        // argument for ever.
        if (parent == text)
            return false;
        if (!IsReachableDirectory(parent) && !MakeDirectory(parent.c_str()))
            return false;
        return ::mkdir(ToOsPath(text).c_str(), 0777) == 0;
    }

    void RemoveDirectory(const char* path) const override
    {
        // rmdir removes only an empty folder, and a failure is not reported.
        if (path != nullptr)
            ::rmdir(ToOsPath(path).c_str());
    }

    bool RenameDirectory(const char* path, const char* newName) const override
    {
        // The system renames folders and files with the same call; RenameWithoutFlag leaves out
        // the hard link for folders.
        return RenameFile(path, newName);
    }

    EntryInfo GetEntry(const char* path) const override
    {
        struct stat info = {};
        return path != nullptr && LinkStat(path, info) ? EntryOf(info) : EntryInfo();
    }

    EntryInfo Inspect(const char* path) const override
    {
        struct stat info = {};
        return Stat(path, info) ? EntryOf(info) : EntryInfo();
    }

    std::unique_ptr<IFileReader> OpenForReading(const char* path) const override
    {
        if (path == nullptr)
            return nullptr;
        // O_NONBLOCK keeps the open of a FIFO without a writer from waiting, O_NOCTTY keeps a
        // terminal from becoming the controlling one, and O_CLOEXEC keeps the descriptor out of
        // programs started later.
        const int descriptor = ::open(ToOsPath(path).c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
        if (descriptor < 0)
            return nullptr;
        return std::make_unique<PosixFileReader>(descriptor);
    }

    // With exclusive set, an existing file makes the call fail; otherwise its content is
    // discarded. O_NOFOLLOW refuses a symbolic link as the last path component in both cases.
    WriteRecord* CreateFileForWriting(const char* path, bool exclusive) const override
    {
        if (path == nullptr)
            return nullptr;
        // Non-blocking, so that a FIFO in the way fails instead of waiting for a reader.
        const int flags =
            O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | (exclusive ? O_EXCL : O_TRUNC);
        const int descriptor = ::open(ToOsPath(path).c_str(), flags, 0666);
        struct stat info = {};
        // The type is checked on the open descriptor rather than the path, so it describes exactly
        // what was opened. Devices and FIFOs are turned away here.
        if (descriptor >= 0 && (::fstat(descriptor, &info) != 0 || !S_ISREG(info.st_mode)))
        {
            ::close(descriptor);
            return nullptr;
        }
        return Locked(descriptor);
    }

    WriteRecord* CreateLockedDirectory(const char* path) const override
    {
        // mkdir fails on an existing name, so a record is only handed out for a folder this call
        // has created.
        if (path == nullptr || ::mkdir(ToOsPath(path).c_str(), 0777) != 0)
            return nullptr;
        // A folder cannot be opened for writing, but flock does not need write access.
        return Locked(::open(ToOsPath(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW));
    }

    // A record means that nobody else held the lock at that moment, so the entry has no active
    // writer, and it stays locked until the record is released. Null covers a missing entry, a
    // symbolic link and a lock in use.
    WriteRecord* LockUnused(const char* path) const override
    {
        if (path == nullptr)
            return nullptr;
        return Locked(::open(ToOsPath(path).c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
    }

    bool WriteToFile(WriteRecord* handle, const char* bytes, size_t count) const override
    {
        return handle != nullptr && OS_UTILS::Platform::WriteAll(handle->descriptor, bytes, count) == count;
    }

    // Ends a successful write: the data is synced before closing, and false means it may not have
    // reached the disk. The record is freed either way and must not be used again.
    bool CloseFile(WriteRecord* handle) const override
    {
        const std::unique_ptr<WriteRecord> record(handle);
        return record != nullptr && OS_UTILS::Platform::SyncAndClose(record->descriptor);
    }

    // Closes without syncing and reports nothing, which fits a record held for its lock or a file
    // that is being given up.
    void ReleaseFile(WriteRecord* handle) const override
    {
        const std::unique_ptr<WriteRecord> record(handle);
        if (record != nullptr)
            ::close(record->descriptor);
    }
};

// Constant-initialised and never destroyed, so code that runs while globals are torn down at exit can
// still use the layer.
union OsLayerStorage
{
    // A union does not destroy its member by itself, so the empty destructor below leaves the
    // layer intact at exit.
    constexpr OsLayerStorage() : layer() {}
    ~OsLayerStorage() {}
    PosixOsLayer layer;
};
OsLayerStorage g_osLayer;
} // namespace

IOSLayer* GetOSLayer()
{
    // The object is static, so callers must not delete it.
    return &g_osLayer.layer;
}
} // namespace gear_box
