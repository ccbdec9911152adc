#pragma once

#include <string>

// An exclusive lock on a folder or a file, shared by every process (and every other PathLock in this
// one) that uses the same path. Lock blocks until the lock is granted.
class PathLock
{
public:
    // Throws std::runtime_error "Invalid argument" when the path is neither an existing folder nor an
    // existing file that can be opened for reading and writing.
    PathLock(const std::string& path, bool lockNow);
    ~PathLock();
    PathLock(const PathLock&) = delete;
    PathLock& operator=(const PathLock&) = delete;

    // A folder that cannot be opened leaves the lock not taken: the caller goes on without it.
    void Lock();
    void Unlock();
    bool IsLocked() const { return m_locked; }

private:
    int m_handle = -1;
    std::string m_directory; // empty when the lock is on a file
    bool m_ownsHandle = true;
    bool m_locked = false;
};
