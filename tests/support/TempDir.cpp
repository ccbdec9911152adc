/*
 * Gives tests a private folder with helpers to fill it, and removes it at the end whatever
 * permissions were changed below it. The free functions read a file back, produce recognisable
 * content and create one entry of each file-system kind.
 */
#include "TempDir.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace ZovTest
{
TempDir::TempDir()
{
    const char* home = std::getenv("HOME");
    std::string base = std::string(home != nullptr ? home : "/tmp") + "/tmp";
    std::filesystem::create_directories(base);
    // mkdtemp replaces the six X's in place, so after success the pattern is the real path.
    std::string pattern = base + "/zov-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("mkdtemp failed for " + pattern);
    m_path = pattern;
}

TempDir::~TempDir()
{
    // The error_code overloads report failures here instead of throwing out of the destructor.
    std::error_code ignored;
    // Restore permissions a test may have taken away, so everything can go.
    for (auto it = std::filesystem::recursive_directory_iterator(
             m_path, std::filesystem::directory_options::skip_permission_denied, ignored);
         it != std::filesystem::recursive_directory_iterator(); it.increment(ignored))
    {
        // Access is restored before the iterator steps into the folder. Links are left out because
        // changing permissions follows them and could alter a folder outside this one.
        if (it->is_directory(ignored) && !it->is_symlink(ignored))
            std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                         std::filesystem::perm_options::add, ignored);
    }
    std::filesystem::remove_all(m_path, ignored);
}

std::string TempDir::WriteFile(const std::string& relative, const std::string& bytes) const
{
    const std::filesystem::path path = std::filesystem::path(m_path) / relative;
    std::filesystem::create_directories(path.parent_path());
    // The stream closes on return, so the caller can read the file at once.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return path.string();
}

std::string TempDir::MakeDir(const std::string& relative) const
{
    const std::filesystem::path path = std::filesystem::path(m_path) / relative;
    std::filesystem::create_directories(path);
    return path.string();
}

std::string ReadFile(const std::string& path)
{
    // A file that cannot be opened reads as an empty string.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string PatternBytes(size_t size)
{
    std::string bytes(size, '\0');
    // i * 31 alone repeats every 256 bytes; i / 509 adds one more per 509 bytes. Byte 512 is
    // therefore 1, while bytes 0 and 256 are both 0.
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>(i * 31 + i / 509);
    return bytes;
}

EntryKinds MakeEntryKinds(const TempDir& dir)
{
    EntryKinds kinds;
    kinds.file = dir.WriteFile("f.zov_frame", "data");
    kinds.folder = dir.MakeDir("d.zov_trace");
    kinds.fifo = dir / "pipe.zov_frame";
    kinds.folderLink = dir / "link.zov_trace";
    kinds.fileLink = dir / "link.zov_frame";
    // Fails if an entry already exists, so this works once per folder.
    if (::mkfifo(kinds.fifo.c_str(), 0600) != 0 ||
        ::symlink(kinds.folder.c_str(), kinds.folderLink.c_str()) != 0 ||
        ::symlink(kinds.file.c_str(), kinds.fileLink.c_str()) != 0)
        throw std::runtime_error("cannot make the entries in " + dir.Path());
    return kinds;
}
} // namespace ZovTest
