#pragma once

#include "TempDir.h"

#include <cstddef>
#include <string>

namespace ZovTest
{
// A size-limited tmpfs mounted on a fresh temporary folder, for tests of what a full disk does. Mounting
// needs root; where it is refused, Mounted() is false and Refusal() says why (the test skips). The disk
// is unmounted (lazily, so an open file cannot keep it) when the object goes, whatever ended the test.
class SmallDisk
{
public:
    explicit SmallDisk(size_t bytes);
    ~SmallDisk();
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool Mounted() const { return m_mounted; }
    const std::string& Refusal() const { return m_refusal; }
    // The mount point; ends without "/".
    const std::string& Path() const { return m_folder.Path(); }
    std::string operator/(const std::string& name) const { return m_folder / name; }

    // Fills the disk with a filler file at the mount point so that exactly free bytes stay free
    // (tmpfs counts whole pages, so free is best a multiple of 4096).
    void LeaveFree(size_t free);
    // Removes the filler: the space returns.
    void FreeAll();

private:
    TempDir m_folder;
    bool m_mounted = false;
    std::string m_refusal;
};
} // namespace ZovTest
