#pragma once

// The platform steps, written once in this folder's platform layer (posix/): the portable code of this
// folder and the platform folders of the libraries above it call these instead of the system, so a
// second platform needs one new folder here.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace OS_UTILS::Platform
{
// The path as the system takes it: every "\" becomes "/".
std::string ToOsPath(std::string path);
std::string ToOsPath(const std::wstring& path);

// The local time now, formatted by wcsftime.
std::wstring LocalTimeText(const wchar_t* format);

// Renames without replacing an entry already at `to`; false (errno set) when the system refuses.
bool RenameNoReplace(const std::string& from, const std::string& to);

// One entry of a folder, with its type as the listing tells it (Unknown where it does not).
struct FolderEntry
{
    enum Type
    {
        Unknown,
        File,
        Directory,
        Link,
        Other
    };
    std::string name;
    Type type = Unknown;
};

// An open folder, read one entry at a time; closed when the pointer goes.
struct FolderWalk;
struct FolderWalkClose
{
    void operator()(FolderWalk* walk) const;
};
using FolderWalkPtr = std::unique_ptr<FolderWalk, FolderWalkClose>;

// Opens a folder (a path as the system takes it) for reading; null when it cannot be opened.
FolderWalkPtr OpenFolder(const std::string& folder);
// The folder's next entry, skipping "." and ".."; false once there is none.
bool NextEntry(FolderWalk& walk, FolderEntry& entry);

// The entries of a folder (a path as the system takes it), without "." and ".."; none when it cannot
// be opened.
std::vector<FolderEntry> ListFolder(const std::string& folder);

// Reading, writing and closing a file that a library above opened as this platform's descriptor. Each
// call is repeated after a signal interrupted it, so only the end of the file or a refusal of the system
// (a full disk, a failing device) stops it short.

// Writes count bytes at the file's position; the bytes that reached the file, fewer than count only when
// the system refused the rest.
size_t WriteAll(int descriptor, const char* bytes, size_t count);
// The same at offset, leaving the file's position where it was.
size_t WriteAllAt(int descriptor, const char* bytes, size_t count, uint64_t offset);
// Reads up to count bytes from offset; fewer at the end of the file, or when the system failed, which
// failed tells.
size_t ReadAllAt(int descriptor, void* out, size_t count, uint64_t offset, bool& failed);
// Flushes the file to the device, then closes it; false when either failed. An interrupted close counts
// as closed: the descriptor is gone either way.
bool SyncAndClose(int descriptor);
} // namespace OS_UTILS::Platform
