/*
 * Mounts a tmpfs of limited size over a temporary folder and controls how much of it is free
 * through one filler file. A refused mount is recorded, not thrown, so callers check Mounted()
 * before using the disk.
 */
#include "SmallDisk.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <sys/mount.h>
#include <unistd.h>
#include <vector>

namespace ZovTest
{
namespace
{
constexpr char kFiller[] = "/.filler";
constexpr size_t kPage = 4096;
} // namespace

SmallDisk::SmallDisk(size_t bytes)
{
    const std::string options = "size=" + std::to_string(bytes) + ",mode=0755";
    if (::mount("tmpfs", Path().c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) == 0)
        m_mounted = true;
    else
        m_refusal = "a size-limited tmpfs cannot be mounted here (" + std::string(std::strerror(errno)) +
                    "); full-disk tests need root";
}

SmallDisk::~SmallDisk()
{
    // Runs before m_folder is destroyed, so the folder is no longer a mount point when it is
    // removed.
    if (m_mounted)
        ::umount2(Path().c_str(), MNT_DETACH);
}

// Needs a mounted disk: otherwise Path() is a plain folder and the loop fills the disk that holds
// it.
void SmallDisk::LeaveFree(size_t free)
{
    const std::string filler = Path() + kFiller;
    const int descriptor = ::open(filler.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (descriptor < 0)
        throw std::runtime_error("cannot create the filler on the small disk");
    const std::vector<char> block(kPage, 'f');
    off_t size = 0;
    for (;;)
    {
        const ssize_t written = ::write(descriptor, block.data(), block.size());
        if (written <= 0)
            break;
        size += written;
    }
    // Rounds free up to whole pages: 5000 gives back 8192 bytes, 4096 gives back 4096.
    const off_t keep = size - static_cast<off_t>((free + kPage - 1) / kPage * kPage);
    const bool cut = keep >= 0 && ::ftruncate(descriptor, keep) == 0;
    ::close(descriptor);
    if (!cut)
        throw std::runtime_error("the small disk is too small to leave that much free");
}

void SmallDisk::FreeAll()
{
    ::unlink((Path() + kFiller).c_str());
}
} // namespace ZovTest
