/*
 * Holds an exclusive flock on a path in one of two ways, chosen by the constructor. A file is
 * opened once and its descriptor serves Lock and Unlock until destruction. A folder is opened by
 * Lock and closed by Unlock, so its m_handle is -1 while unlocked; a non-empty m_directory marks
 * this case.
 */
#include "Utils/Logging/PathLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

namespace
{
bool IsDirectory(const std::string& path)
{
    struct stat info = {};
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Blocks until granted; a signal does not end the wait.
bool ExclusiveLock(int handle)
{
    int result;
    do
        result = flock(handle, LOCK_EX);
    while (result != 0 && errno == EINTR);
    return result == 0;
}
} // namespace

PathLock::PathLock(const std::string& path, bool lockNow)
{
    if (IsDirectory(path))
    {
        m_directory = path;
    }
    else
    {
        m_handle = open(path.c_str(), O_RDWR | O_CLOEXEC);
        if (m_handle < 0)
            throw std::runtime_error("Invalid argument");
    }
    if (lockNow)
        Lock();
}

PathLock::~PathLock()
{
    Unlock();
    // For a folder Unlock has already left -1 here, so this closes a file's descriptor.
    if (m_handle >= 0 && m_ownsHandle)
        close(m_handle);
}

void PathLock::Lock()
{
    // Locks do not nest: a second Lock does nothing, and one Unlock ends the hold.
    if (m_locked)
        return;
    if (m_directory.empty())
    {
        m_locked = ExclusiveLock(m_handle);
        return;
    }
    // flock excludes every other open of the folder, in this process as well.
    const int handle = open(m_directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (handle < 0)
        return;
    if (!ExclusiveLock(handle))
    {
        // m_handle is not set yet, so nothing else would close this descriptor.
        close(handle);
        return;
    }
    m_handle = handle;
    m_locked = true;
}

void PathLock::Unlock()
{
    if (!m_locked)
        return;
    if (m_directory.empty())
    {
        flock(m_handle, LOCK_UN);
    }
    else
    {
        close(m_handle); // closing releases the lock
        m_handle = -1;
    }
    m_locked = false;
}
