#pragma once

// The platform steps, written once in this folder's platform layer (posix/): the portable code of this
// folder and the platform folders of the libraries above it call these instead of the system, so a
// second platform needs one new folder here.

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
} // namespace OS_UTILS::Platform
