// Reads, writes and the closing flush over POSIX descriptors, for the platform folders of the libraries
// above (the log files, the storage's capture files).

#include "Utils/Utils/PlatformDetail.h"

#include <algorithm>
#include <cerrno>
#include <limits>

#include <sys/types.h>
#include <unistd.h>

namespace OS_UTILS::Platform
{
namespace
{
// Calls write until every byte is out; a call that writes nothing or fails (other than by a signal)
// ends it.
template<class Write> size_t WriteLoop(size_t count, Write write)
{
    size_t written = 0;
    while (written < count)
    {
        const ssize_t result = write(written);
        if (result < 0 && errno == EINTR)
            continue;
        if (result <= 0)
            break;
        written += static_cast<size_t>(result);
    }
    return written;
}
} // namespace

size_t WriteAll(int descriptor, const char* bytes, size_t count)
{
    return WriteLoop(count,
                     [&](size_t written) { return ::write(descriptor, bytes + written, count - written); });
}

size_t WriteAllAt(int descriptor, const char* bytes, size_t count, uint64_t offset)
{
    return WriteLoop(count,
                     [&](size_t written) {
                         return ::pwrite(descriptor, bytes + written, count - written,
                                         static_cast<off_t>(offset + written));
                     });
}

size_t ReadAllAt(int descriptor, void* out, size_t count, uint64_t offset, bool& failed)
{
    // Each call asks for at most this much, so that a shorter answer means the end of the file: a
    // regular file reads short nowhere else, and asking again there would cost a call for nothing.
    constexpr size_t kLargestRead = size_t(1) << 30;
    constexpr auto kLastOffset = static_cast<uint64_t>(std::numeric_limits<off_t>::max());
    failed = false;
    size_t done = 0;
    while (done < count && offset <= kLastOffset - done)
    {
        const size_t wanted = std::min(count - done, kLargestRead);
        const ssize_t got =
            ::pread(descriptor, static_cast<char*>(out) + done, wanted, static_cast<off_t>(offset + done));
        if (got < 0 && errno == EINTR)
            continue;
        failed = got < 0;
        if (got <= 0)
            break;
        done += static_cast<size_t>(got);
        if (static_cast<size_t>(got) < wanted)
            break;
    }
    return done;
}

bool SyncAndClose(int descriptor)
{
    // Space that the file system only claims when it writes back shows up here as a failure.
    const bool synced = ::fsync(descriptor) == 0;
    const bool closed = ::close(descriptor) == 0 || errno == EINTR;
    return synced && closed;
}
} // namespace OS_UTILS::Platform
