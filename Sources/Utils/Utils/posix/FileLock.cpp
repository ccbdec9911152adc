// The exclusive open over flock: a lock on an O_CLOEXEC descriptor that also excludes a second open of
// the file in this process.

#include "Utils/Utils/FileLock.h"

#include "Utils/Utils/PlatformDetail.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace OS_UTILS
{
FileLock::FileLock(const std::string& path, bool read, bool write)
{
    const int access = read && write ? O_RDWR : write ? O_WRONLY : O_RDONLY;
    // Non-blocking, so that a FIFO never stalls the open (it is refused below); regular files ignore it.
    const int descriptor =
        open(Platform::ToOsPath(path).c_str(), access | O_CREAT | O_CLOEXEC | O_NONBLOCK, 0666);
    if (descriptor < 0)
        return;
    struct stat info;
    // Truncation waits for the lock, so a file held by someone else keeps its contents.
    if (fstat(descriptor, &info) != 0 || !S_ISREG(info.st_mode) ||
        flock(descriptor, LOCK_EX | LOCK_NB) != 0 || (write && ftruncate(descriptor, 0) != 0))
    {
        close(descriptor);
        return;
    }
    m_descriptor = descriptor;
    m_opened = true;
}

FileLock::~FileLock()
{
    if (m_descriptor != -1)
        close(m_descriptor);
}

FILE* FileLock::ReleaseToStream(const char* mode)
{
    const int descriptor = m_descriptor;
    m_descriptor = -1;
    if (descriptor == -1)
        return nullptr;
    FILE* file = fdopen(descriptor, mode);
    if (file == nullptr)
        close(descriptor); // no stream took it over: closing it ends the exclusion
    return file;
}

std::unique_ptr<IFileLock::IReader> FileLock::MakeReader()
{
    return std::make_unique<Reader>(ReleaseToStream("r"));
}

std::unique_ptr<IFileLock::IWriter> FileLock::MakeWriter()
{
    return std::make_unique<Writer>(ReleaseToStream("w"));
}

FileLock::Reader::~Reader()
{
    if (m_file != nullptr)
        fclose(m_file);
}

FileLock::Writer::~Writer()
{
    if (m_file != nullptr)
        fclose(m_file);
}

std::unique_ptr<IFileLock> OpenFileLock(const std::string& path, bool read, bool write)
{
    auto lock = std::make_unique<FileLock>(path, read, write);
    if (!lock->IsOpened())
        return nullptr;
    return lock;
}
} // namespace OS_UTILS
