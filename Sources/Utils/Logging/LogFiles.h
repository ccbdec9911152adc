#pragma once

// The log writer's file operations, one thin layer over the platform.

#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

namespace LogFiles
{
struct FileInfo
{
    std::string path;
    uint64_t size = 0;
    int64_t time = 0; // last write, nanoseconds: what orders files from the oldest
};

// "%Y-%m-%d_%H.%M.%S_%%d.last.tsv" of the local time, in which "%d" takes the milliseconds.
std::string FormatFileName(const std::tm& localTime, int milliseconds);
// The name for a file opened now.
std::string FileNameForNow();

// Creates folder + name write-only and read-only for others, never replacing a file: on a clash (or when
// the closed name of the candidate exists) the next free name is taken and stored into name. The file
// is held with a shared lock while open, so clean-up of another process leaves it alone. -1 on failure.
int CreateLogFile(const std::string& folder, std::string& name);
void CloseLogFile(int descriptor);

// The writer's operations that a full disk can fail. The logger uses the system's unless a test hands
// it others.
class IFileOperations
{
public:
    virtual ~IFileOperations() = default;
    // Writes at offset (repeating for what a short write left over); the bytes that reached the file,
    // fewer than count when it failed.
    virtual size_t WriteAt(int descriptor, const char* bytes, size_t count, uint64_t offset) = 0;
    virtual bool Truncate(int descriptor, uint64_t length) = 0;
    // Creates a fresh side file (whatever was at path goes first); -1 on failure.
    virtual int CreateSideFile(const std::string& path) = 0;
    // Flushes the file to the device and closes it; false when either failed.
    virtual bool Close(int descriptor) = 0;
    // Renames from over to, replacing it in one step.
    virtual bool Replace(const std::string& from, const std::string& to) = 0;
    virtual void Remove(const std::string& path) = 0;
};
IFileOperations& SystemFileOperations();
// Renames without replacing an existing file.
bool RenameNoReplace(const std::string& from, const std::string& to);

// The regular files of the folder whose names end with the suffix, in listing order.
std::vector<FileInfo> ListFiles(const std::string& folder, const std::string& suffix);
// Deletes the file unless a writer holds it open; true when it is gone.
bool DeleteUnusedFile(const std::string& path);
// False for anything but a regular file (or, with missingIsFine, a missing path): opening a FIFO or a
// device named like the filter file would block the writer for good.
bool IsRegularFile(const std::string& path, bool missingIsFine);
} // namespace LogFiles
