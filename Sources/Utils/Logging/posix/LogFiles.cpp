/*
 * Implements the log file operations on POSIX calls. CreateLogFile takes a shared flock on the
 * file it opens, and DeleteUnusedFile asks for an exclusive one without waiting, so an open log
 * refuses deletion. ListFiles reports paths with sizes and times, and SystemFileOperations hands
 * out one process-wide object for writing, truncating and replacing files.
 */
#include "Utils/Logging/LogFiles.h"
#include "Utils/Utils/PlatformDetail.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

namespace LogFiles
{
namespace
{
constexpr const char kLastSuffix[] = ".last.tsv";

bool Exists(const std::string& path)
{
    struct stat info = {};
    // lstat looks at the link itself, so a dangling symbolic link still counts as existing.
    return lstat(path.c_str(), &info) == 0;
}

// The candidate name for attempt n: the name itself, then "<stem>-<n>.last.tsv".
std::string Candidate(const std::string& name, int attempt)
{
    if (attempt == 0)
        return name;
    // For "a.last.tsv" and attempt 2 the stem is "a" and the result "a-2.last.tsv". A name without
    // the suffix is its own stem and gains the suffix.
    const size_t suffix = name.rfind(kLastSuffix);
    const std::string stem = suffix == std::string::npos ? name : name.substr(0, suffix);
    return stem + "-" + std::to_string(attempt) + kLastSuffix;
}

// Drops ".last": "a.last.tsv" gives "a.tsv". A name without the suffix comes back unchanged.
std::string ClosedName(const std::string& name)
{
    const size_t suffix = name.rfind(kLastSuffix);
    return suffix == std::string::npos ? name : name.substr(0, suffix) + ".tsv";
}
} // namespace

std::string FileNameForNow()
{
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    // The remainder leaves 0 to 999, the part of the second that a time_t cannot hold.
    const int milliseconds = static_cast<int>(
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000);
    std::tm local = {};
    // localtime_r fills the caller's structure, so threads do not overwrite each other's result in
    // a shared buffer.
    localtime_r(&seconds, &local);
    return FormatFileName(local, milliseconds);
}

int CreateLogFile(const std::string& folder, std::string& name)
{
    // Attempt 0 tries the plain name and attempts 1 to 999 the numbered ones; when all are taken
    // the result is -1 and name is unchanged.
    constexpr int kAttempts = 1000;
    for (int attempt = 0; attempt < kAttempts; ++attempt)
    {
        const std::string candidate = Candidate(name, attempt);
        if (Exists(folder + ClosedName(candidate)))
            continue;
        // O_EXCL joins the existence check and the creation into one step, so two processes cannot
        // both get the same name. The read-only mode applies to later opens; this descriptor can
        // still write.
        const int descriptor = open((folder + candidate).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                                    S_IRUSR | S_IRGRP | S_IROTH);
        if (descriptor < 0)
        {
            // Only a taken name is worth another attempt; other errors end the search at once.
            if (errno == EEXIST)
                continue;
            return -1;
        }
        flock(descriptor, LOCK_SH);
        name = candidate;
        return descriptor;
    }
    return -1;
}

void CloseLogFile(int descriptor)
{
    // The flock belongs to the open file, so closing it needs no separate unlock.
    close(descriptor);
}

namespace
{
class SystemOperations final : public IFileOperations
{
public:
    size_t WriteAt(int descriptor, const char* bytes, size_t count, uint64_t offset) override
    {
        return OS_UTILS::Platform::WriteAllAt(descriptor, bytes, count, offset);
    }

    bool Truncate(int descriptor, uint64_t length) override
    {
        return ftruncate(descriptor, static_cast<off_t>(length)) == 0;
    }

    int CreateSideFile(const std::string& path) override
    {
        // A leftover would make the O_EXCL open below fail. unlink removes a symbolic link itself,
        // not its target, and its failure on a missing path does not matter.
        unlink(path.c_str());
        return open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
    }

    bool Close(int descriptor) override { return OS_UTILS::Platform::SyncAndClose(descriptor); }

    bool Replace(const std::string& from, const std::string& to) override
    {
        // rename works within one file system; across two it fails and the result is false.
        return rename(from.c_str(), to.c_str()) == 0;
    }

    void Remove(const std::string& path) override { unlink(path.c_str()); }
};
} // namespace

IFileOperations& SystemFileOperations()
{
    // Never destroyed: a shared logger may still write while the process exits.
    static IFileOperations* const s_operations = new SystemOperations();
    return *s_operations;
}

bool RenameNoReplace(const std::string& from, const std::string& to)
{
    return OS_UTILS::Platform::RenameNoReplace(from, to);
}

std::vector<FileInfo> ListFiles(const std::string& folder, const std::string& suffix)
{
    std::vector<FileInfo> files;
    for (const OS_UTILS::Platform::FolderEntry& entry : OS_UTILS::Platform::ListFolder(folder))
    {
        const std::string& name = entry.name;
        // The length is checked first because the subtraction on a shorter name would wrap around.
        if (name.size() < suffix.size() ||
            name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
            continue;
        const std::string path = folder + name;
        struct stat info = {};
        // A file deleted since the listing fails here and is skipped, as are folders and symbolic
        // links.
        if (lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
            continue;
        // Widened to 64 bits before multiplying: 2 s and 5 ns give 2000000005.
        const int64_t time = static_cast<int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
        files.push_back({path, static_cast<uint64_t>(info.st_size), time});
    }
    return files;
}

bool IsRegularFile(const std::string& path, bool missingIsFine)
{
    struct stat info = {};
    // stat follows links, unlike the lstat in ListFiles, so a link to a regular file passes and a
    // dangling one counts as missing.
    if (stat(path.c_str(), &info) != 0)
        return missingIsFine && errno == ENOENT;
    return S_ISREG(info.st_mode);
}

bool DeleteUnusedFile(const std::string& path)
{
    // O_NOFOLLOW makes the open fail on a symbolic link, so its target is neither locked nor
    // deleted.
    const int descriptor = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (descriptor < 0)
        return false;
    // A writer's shared lock refuses this one: its file is still being written.
    const bool unused = flock(descriptor, LOCK_EX | LOCK_NB) == 0;
    bool deleted = false;
    if (unused)
    {
        chmod(path.c_str(), S_IRUSR | S_IWUSR | S_IRGRP | S_IROTH);
        deleted = unlink(path.c_str()) == 0;
    }
    // Closing also gives up the exclusive lock, whether or not the file was deleted.
    close(descriptor);
    return deleted;
}
} // namespace LogFiles
