// Starting programs: posix_spawnp with an argument vector, never a shell, so no argument can change what
// runs. The program is started from a short-lived intermediate process, which is reaped at once; the
// program itself then belongs to init, so no zombie is left behind whether or not it is ever waited for.

#include "Utils/Utils/OsUtils.h"
#include "Utils/Utils/PlatformDetail.h"

#include <cerrno>
#include <csignal>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace OS_UTILS
{
namespace
{
// Start attributes: the program begins with no blocked signals and every signal at its default.
class SpawnAttributes
{
public:
    SpawnAttributes()
    {
        posix_spawnattr_init(&m_attributes);
        sigset_t none;
        sigset_t all;
        sigemptyset(&none);
        sigfillset(&all);
        posix_spawnattr_setsigmask(&m_attributes, &none);
        posix_spawnattr_setsigdefault(&m_attributes, &all);
        posix_spawnattr_setflags(&m_attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    }
    ~SpawnAttributes() { posix_spawnattr_destroy(&m_attributes); }
    SpawnAttributes(const SpawnAttributes&) = delete;
    SpawnAttributes& operator=(const SpawnAttributes&) = delete;

    const posix_spawnattr_t* Get() const { return &m_attributes; }

private:
    posix_spawnattr_t m_attributes;
};

// Reads the intermediate's report: the posix_spawnp error, or -1 when it sent none.
int ReadSpawnError(int descriptor)
{
    int error = -1;
    ssize_t got;
    do
        got = read(descriptor, &error, sizeof(error));
    while (got < 0 && errno == EINTR);
    return got == static_cast<ssize_t>(sizeof(error)) ? error : -1;
}

void Reap(pid_t process)
{
    while (waitpid(process, nullptr, 0) < 0 && errno == EINTR)
    {
    }
}
} // namespace

bool RunProgram(const std::string& program, const std::vector<std::string>& arguments, bool /*elevated*/)
{
    if (program.empty())
        return false;
    // Everything the intermediate process uses is prepared here: it only calls posix_spawnp.
    const std::string file = Platform::ToOsPath(program);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(file.c_str()));
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    const SpawnAttributes attributes;

    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0)
        return false;
    const pid_t intermediate = fork();
    if (intermediate == 0)
    {
        close(report[0]);
        pid_t started;
        const int error =
            posix_spawnp(&started, file.c_str(), nullptr, attributes.Get(), argv.data(), environ);
        const ssize_t written = write(report[1], &error, sizeof(error));
        _exit(written == static_cast<ssize_t>(sizeof(error)) ? 0 : 1);
    }
    close(report[1]);
    const int error = intermediate > 0 ? ReadSpawnError(report[0]) : -1;
    close(report[0]);
    if (intermediate > 0)
        Reap(intermediate);
    return error == 0;
}
} // namespace OS_UTILS
