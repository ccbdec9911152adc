// Paths, folders, files and the environment over POSIX calls.

#include "Utils/Utils/OsUtils.h"
#include "Utils/Utils/PlatformDetail.h"
#include "Utils/Utils/Utf.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <ctime>
#include <cwchar>
#include <memory>

#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <link.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace OS_UTILS
{
namespace
{
// Seconds from 1601-01-01 to 1970-01-01, and FILETIME ticks per second.
constexpr int64_t FileTimeEpochOffset = 11644473600;
constexpr int64_t FileTimeTicksPerSecond = 10000000;
// The buffer sizes of the system calls these functions stand in for.
constexpr size_t FullPathLimit = 1024;
constexpr size_t EnvironmentValueLimit = 2048;

bool IsDirectory(const std::string& osPath)
{
    struct stat info;
    return stat(osPath.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// The entry's type when the folder reports it; stat (which follows links, so a link to a folder counts
// as a folder) only for links and unknown types.
bool IsRegularFile(const Platform::FolderEntry& entry, const std::string& fullPath)
{
    if (entry.type == Platform::FolderEntry::File)
        return true;
    if (entry.type != Platform::FolderEntry::Link && entry.type != Platform::FolderEntry::Unknown)
        return false;
    struct stat info;
    return stat(fullPath.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// An address that is always this module's own: a symbol with external linkage may be bound to another
// module's copy.
void ModuleAnchor() {}

// The text up to and including the last "/"; empty without one.
std::string FolderOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string CurrentDirectory()
{
    char buffer[PATH_MAX];
    return getcwd(buffer, sizeof(buffer)) != nullptr ? std::string(buffer) : std::string();
}

// "." and empty components dropped, ".." taking back the one before (never above the root).
std::string Normalise(const std::string& absolute)
{
    std::vector<std::string> components;
    size_t start = 0;
    while (start <= absolute.size())
    {
        size_t end = absolute.find('/', start);
        if (end == std::string::npos)
            end = absolute.size();
        const std::string component = absolute.substr(start, end - start);
        if (component == "..")
        {
            if (!components.empty())
                components.pop_back();
        }
        else if (!component.empty() && component != ".")
            components.push_back(component);
        start = end + 1;
    }
    std::string result;
    for (const std::string& component : components)
        result += "/" + component;
    if (result.empty() || absolute.back() == '/')
        result += "/";
    return result;
}
} // namespace

namespace Platform
{
std::string ToOsPath(std::string path)
{
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

std::string ToOsPath(const std::wstring& path)
{
    return ToOsPath(WideToUtf8(path));
}

bool RenameNoReplace(const std::string& from, const std::string& to)
{
    return renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0;
}

struct FolderWalk
{
    DIR* dir;
};

void FolderWalkClose::operator()(FolderWalk* walk) const
{
    closedir(walk->dir);
    delete walk;
}

FolderWalkPtr OpenFolder(const std::string& folder)
{
    DIR* const dir = opendir(folder.c_str());
    return dir != nullptr ? FolderWalkPtr(new FolderWalk{dir}) : FolderWalkPtr();
}

bool NextEntry(FolderWalk& walk, FolderEntry& entry)
{
    while (const dirent* found = readdir(walk.dir))
    {
        const std::string name = found->d_name;
        if (name == "." || name == "..")
            continue;
        entry.name = name;
        entry.type = found->d_type == DT_REG       ? FolderEntry::File
                     : found->d_type == DT_DIR     ? FolderEntry::Directory
                     : found->d_type == DT_LNK     ? FolderEntry::Link
                     : found->d_type == DT_UNKNOWN ? FolderEntry::Unknown
                                                   : FolderEntry::Other;
        return true;
    }
    return false;
}

std::vector<FolderEntry> ListFolder(const std::string& folder)
{
    std::vector<FolderEntry> entries;
    const FolderWalkPtr walk = OpenFolder(folder);
    FolderEntry entry;
    while (walk && NextEntry(*walk, entry))
        entries.push_back(entry);
    return entries;
}

std::wstring LocalTimeText(const wchar_t* format)
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    wchar_t buffer[128];
    const size_t length = std::wcsftime(buffer, sizeof(buffer) / sizeof(buffer[0]), format, &local);
    return std::wstring(buffer, length);
}
} // namespace Platform

bool FileExists(const std::string& path)
{
    struct stat info;
    return !path.empty() && stat(Platform::ToOsPath(path).c_str(), &info) == 0;
}

bool PathExists(const std::wstring& path)
{
    return FileExists(WideToUtf8(path));
}

uint64_t GetFileLastWriteTime(const std::string& path)
{
    // Non-blocking, so that a FIFO never stalls the query; it is refused below like a folder.
    const int descriptor = open(Platform::ToOsPath(path).c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (descriptor < 0)
        return 0;
    uint64_t result = 0;
    struct stat info;
    // A shared lock stands for read sharing: an exclusive holder (a writer mid-write) refuses the query.
    if (flock(descriptor, LOCK_SH | LOCK_NB) == 0 && fstat(descriptor, &info) == 0 && S_ISREG(info.st_mode) &&
        info.st_mtim.tv_sec >= -FileTimeEpochOffset)
    {
        result = static_cast<uint64_t>(info.st_mtim.tv_sec + FileTimeEpochOffset) *
                     static_cast<uint64_t>(FileTimeTicksPerSecond) +
                 static_cast<uint64_t>(info.st_mtim.tv_nsec / 100);
    }
    close(descriptor);
    return result;
}

std::string GetFullPath(const std::string& path)
{
    if (path.empty())
        return path;
    std::string absolute = Platform::ToOsPath(path);
    if (absolute.front() != '/')
    {
        const std::string current = CurrentDirectory();
        if (current.empty())
            return path;
        absolute = current + "/" + absolute;
    }
    std::string full = Normalise(absolute);
    return full.size() < FullPathLimit ? full : path;
}

bool CreateDirectoryTree(const std::wstring& path)
{
    const std::string full = GetFullPath(Platform::ToOsPath(path));
    if (full.empty() || full.front() != '/')
        return false;
    // Every folder of the chain in turn; an existing one fails mkdir harmlessly.
    for (size_t slash = full.find('/', 1); slash != std::string::npos; slash = full.find('/', slash + 1))
        mkdir(full.substr(0, slash).c_str(), 0777);
    mkdir(full.c_str(), 0777);
    // Success is what exists now, never what mkdir said: a file of that name is a failure.
    return IsDirectory(full);
}

std::vector<std::pair<std::string, std::string>> ListDirectoryFiles(const std::string& folder)
{
    std::vector<std::pair<std::string, std::string>> files;
    const std::string osFolder = Platform::ToOsPath(folder);
    for (const Platform::FolderEntry& entry : Platform::ListFolder(osFolder))
    {
        std::string fullPath = osFolder + "/" + entry.name;
        if (!IsRegularFile(entry, fullPath))
            continue;
        files.emplace_back(entry.name, std::move(fullPath));
    }
    return files;
}

std::string GetExecutableDirectory()
{
    char buffer[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", buffer, sizeof(buffer));
    if (length <= 0 || static_cast<size_t>(length) >= sizeof(buffer))
        return std::string();
    return FolderOf(std::string(buffer, static_cast<size_t>(length)));
}

std::string GetModuleDirectory()
{
    Dl_info info{};
    link_map* module = nullptr;
    if (dladdr1(reinterpret_cast<void*>(&ModuleAnchor), &info, reinterpret_cast<void**>(&module),
                RTLD_DL_LINKMAP) == 0 ||
        module == nullptr)
        return std::string();
    // Linked into the executable itself (which has no name of its own here), the module is the executable.
    if (module->l_name == nullptr || module->l_name[0] == '\0')
        return GetExecutableDirectory();
    char resolved[PATH_MAX];
    if (realpath(module->l_name, resolved) == nullptr)
        return std::string();
    return FolderOf(resolved);
}

std::string GetEnvVariable(const std::string& name)
{
    const char* value = std::getenv(name.c_str());
    if (value == nullptr)
        return std::string();
    const std::wstring wide = Utf8ToWide(value);
    return wide.size() < EnvironmentValueLimit ? WideToUtf8(wide) : std::string();
}
} // namespace OS_UTILS
