#include "Utils/Threads/ThreadName.h"

#include <pthread.h>

#include <string>

void SetThreadName(const char* name)
{
    if (name == nullptr)
        return;
    // pthread_setname_np refuses names of 16 bytes or more, so cut to 15.
    const std::string cut = std::string(name).substr(0, 15);
    pthread_setname_np(pthread_self(), cut.c_str());
}
