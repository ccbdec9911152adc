#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace gear_box
{
// A regular file open for reading at explicit offsets; closed when destroyed.
class IFileReader
{
public:
    virtual ~IFileReader() = default;
    // Reads up to count bytes from offset; fewer only at the end of the file or when the system fails.
    virtual size_t ReadAt(uint64_t offset, void* out, size_t count) = 0;
    // Whether the last read came back short because the system failed it, not at the end of the file.
    virtual bool Failed() const = 0;
};

// The storage library's path to the file system: folders, entries, renames, removals, locks, every
// write and all reads but one go through it, so a test can stand in for it. The parsers read a file's
// first bytes with ReadFileStart and the rest through a CaptureFileStream (metadata, text lines, previews
// and screenshots included); a copy reads its source through an IFileReader. The one read past it is the
// GL ES frame parse's, which maps its file (MemMap). Paths are UTF-8; both '\' and '/' separate when a
// path is split, '/' is inserted when one is built. Failures show only as results.
class IOSLayer
{
public:
    // State of one directory enumeration, owned by the caller from FindFirst until FindClose.
    struct FindRecord;

    // What one query about a path tells (GetEntry, Inspect).
    struct EntryInfo
    {
        enum Type
        {
            Missing, // or unreadable
            File,    // a regular file
            Directory,
            Link, // GetEntry only: Inspect follows links
            Other // FIFO, socket, device
        };
        Type type = Missing;
        uint64_t size = 0; // of a regular file; 0 otherwise
        // Unix seconds of the last write, as CreationTime and LastWriteTime give them.
        int64_t creationTime = 0;
        int64_t lastWriteTime = 0;
        // What a listing compares to tell a file unchanged since it was last read (0 where the layer cannot
        // tell): the last write to the nanosecond, the last change (content, a rename onto the name,
        // attributes), and which file the name leads to.
        int64_t lastWriteNs = 0;
        int64_t changeNs = 0;
        uint64_t deviceId = 0;
        uint64_t fileId = 0;
    };

    virtual std::string JoinPath(const char* dir, const char* name) const = 0;
    virtual std::string DirectoryPart(const char* path) const = 0;
    virtual std::string FileNamePart(const char* path) const = 0;
    // Null when the directory cannot be enumerated.
    virtual FindRecord* FindFirst(const char* dir) const = 0;
    // The next entry's name without "." and ".."; empty at the end and for a null handle.
    virtual std::string FindNext(FindRecord* handle) const = 0;
    virtual void FindClose(FindRecord* handle) const = 0;
    // A regular file (never a FIFO, socket or device).
    virtual bool IsFile(const char* path) const = 0;
    virtual bool RemoveFile(const char* path) const = 0;
    // Renames inside the entry's directory; never replaces an existing entry.
    virtual bool RenameFile(const char* path, const char* newName) const = 0;
    // Unix seconds, negative before 1970; 0 when the entry cannot be read.
    virtual int64_t CreationTime(const char* path) const = 0;
    virtual int64_t LastWriteTime(const char* path) const = 0;
    // 0 for directories and unreadable entries.
    virtual uint64_t FileSize(const char* path) const = 0;
    // A real directory (a symbolic link to one is not).
    virtual bool IsDirectory(const char* path) const = 0;
    // Creates the directory with every missing parent; false when it already existed.
    virtual bool MakeDirectory(const char* path) const = 0;
    // Removes an empty directory.
    virtual void RemoveDirectory(const char* path) const = 0;
    virtual bool RenameDirectory(const char* path, const char* newName) const = 0;
    // What the path names, a symbolic link taken as itself, with one query: walks over a capture folder
    // never follow a link (one inside an imported or remote capture could lead anywhere).
    virtual EntryInfo GetEntry(const char* path) const = 0;

    // Reading captures. A caller looks at an entry once, following links as IsFile does, and asks its
    // questions of the answer: IsFile, FileSize, CreationTime and LastWriteTime are read off it.
    virtual EntryInfo Inspect(const char* path) const = 0;
    // Null when the file cannot be opened. Look first (IsFile or Inspect): a FIFO or device must never be
    // opened. The open itself never blocks, so an entry that turned into a FIFO since cannot hang.
    virtual std::unique_ptr<IFileReader> OpenForReading(const char* path) const = 0;

    virtual ~IOSLayer() = default;

    // Writing the files of an incoming capture. A handle is the caller's until CloseFile or ReleaseFile.
    struct WriteRecord;
    // Opens a file for writing and locks it against LockUnused while it is open. Exclusive: the path
    // must not exist (nothing is followed or replaced); otherwise a regular file there is truncated.
    // Null on failure.
    virtual WriteRecord* CreateFileForWriting(const char* path, bool exclusive) const = 0;
    // Creates a new directory (null when anything is there) and holds it locked against LockUnused.
    virtual WriteRecord* CreateLockedDirectory(const char* path) const = 0;
    // Locks an existing file or directory without waiting; null when a writer holds it (or it cannot be
    // opened). A symbolic link is never followed.
    virtual WriteRecord* LockUnused(const char* path) const = 0;
    // Writes every byte; false when not all of them reached the file (a full disk).
    virtual bool WriteToFile(WriteRecord* handle, const char* bytes, size_t count) const = 0;
    // Flushes the file to the device and closes it; false when either failed. The handle is gone.
    virtual bool CloseFile(WriteRecord* handle) const = 0;
    // Closes without flushing: what was written is thrown away, or the handle only held a lock.
    virtual void ReleaseFile(WriteRecord* handle) const = 0;
};

// The process-wide file-system layer of this platform.
IOSLayer* GetOSLayer();
} // namespace gear_box
