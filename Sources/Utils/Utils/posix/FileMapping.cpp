// Mapping a whole file read-only for MemMap.

#include "Utils/Utils/MemMap.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

bool MemMap::MapFile(const std::string& path)
{
    // Non-blocking, so that a FIFO never stalls the open; it is refused below.
    m_Impl.m_descriptor = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (m_Impl.m_descriptor < 0)
        return false;
    // Read sharing: refused while a writer holds the file's exclusive lock.
    struct stat info;
    if (flock(m_Impl.m_descriptor, LOCK_SH | LOCK_NB) != 0 || fstat(m_Impl.m_descriptor, &info) != 0 ||
        !S_ISREG(info.st_mode) || info.st_size <= 0)
        return false;
    const size_t size = static_cast<size_t>(info.st_size);
    void* const view = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, m_Impl.m_descriptor, 0);
    if (view == MAP_FAILED)
        return false;
    posix_madvise(view, size, POSIX_MADV_SEQUENTIAL);
    m_Impl.m_pView = static_cast<const uint8_t*>(view);
    m_Impl.m_pCurPos = m_Impl.m_pView;
    m_Impl.m_size = size;
    return true;
}

void MemMap::Close()
{
    if (m_Impl.m_pView != nullptr)
        munmap(const_cast<uint8_t*>(m_Impl.m_pView), m_Impl.m_size);
    if (m_Impl.m_descriptor >= 0)
        close(m_Impl.m_descriptor);
    m_Impl = Impl();
}
