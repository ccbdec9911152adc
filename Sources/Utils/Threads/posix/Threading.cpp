#include "Utils/Threads/ThreadName.h"
#include "Utils/Threads/ThreadObject.h"

#include <pthread.h>
#include <unistd.h>

#include <cstring>

void SetThreadName(const char* name)
{
    if (name == nullptr)
        return;
    // The kernel keeps 15 bytes and the terminator; longer names are refused, so cut them.
    char cut[16] = {};
    std::strncpy(cut, name, sizeof(cut) - 1);
    pthread_setname_np(pthread_self(), cut);
}

uint32_t CurrentThreadId()
{
    static thread_local const uint32_t s_id = static_cast<uint32_t>(gettid());
    return s_id;
}
