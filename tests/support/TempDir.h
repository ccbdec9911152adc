#pragma once

#include <cstddef>
#include <string>

namespace ZovTest
{
// A fresh folder below the test's HOME, removed with everything in it when the object goes.
class TempDir
{
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    // Always ends without "/".
    const std::string& Path() const { return m_path; }
    std::string operator/(const std::string& name) const { return m_path + "/" + name; }

    // Writes bytes to a file below the folder (creating parent folders); returns its path.
    std::string WriteFile(const std::string& relative, const std::string& bytes) const;
    std::string MakeDir(const std::string& relative) const;

private:
    std::string m_path;
};

std::string ReadFile(const std::string& path);
// size bytes in which no two stretches of a few hundred are alike: a byte lost, repeated or read from
// the wrong offset shows.
std::string PatternBytes(size_t size);

// One entry of each kind the file-system layer tells apart, made in a folder: a regular file of four
// bytes, a folder, a FIFO, and a symbolic link to the folder and one to the file.
struct EntryKinds
{
    std::string file;
    std::string folder;
    std::string fifo;
    std::string folderLink;
    std::string fileLink;
};
EntryKinds MakeEntryKinds(const TempDir& dir);
} // namespace ZovTest
