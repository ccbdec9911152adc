#include "HostServices.h"

#include <cstdio>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace
{
struct Singletons
{
    std::mutex mutex;
    std::map<std::string, void*> instances;
    std::vector<std::pair<void*, void (*)(void*)>> deleters;
};

Singletons& TheSingletons()
{
    static Singletons s_singletons;
    return s_singletons;
}
} // namespace

// The library asks here for its process-wide objects: the logger is made with the library's creator the
// first time and shared from then on; a type without creator (the console sink list) is only looked up.
extern "C" __attribute__((visibility("default"))) void*
StaticSingletonFactory(const char* type_name, void* (*creator)(), void (*deleter)(void*))
{
    Singletons& singletons = TheSingletons();
    std::lock_guard<std::mutex> lock(singletons.mutex);
    const auto found = singletons.instances.find(type_name);
    if (found != singletons.instances.end())
        return found->second;
    if (creator == nullptr)
        return nullptr;
    void* instance = creator();
    singletons.instances[type_name] = instance;
    if (deleter != nullptr)
        singletons.deleters.emplace_back(instance, deleter);
    return instance;
}

namespace OriscopeHost
{
CaptureFilesStorage::IProgress* HostFileOpener::OpenFile(const QString& path, ZOV::IFileInfo*)
{
    std::printf("open\t%s\n", path.toUtf8().constData());
    std::fflush(stdout);
    return nullptr;
}

void HostErrorHandler::OnError(unsigned int code)
{
    std::fprintf(stderr, "oriscope-host: storage error %u\n", code);
}

void DestroySingletons()
{
    Singletons& singletons = TheSingletons();
    std::vector<std::pair<void*, void (*)(void*)>> deleters;
    {
        std::lock_guard<std::mutex> lock(singletons.mutex);
        deleters.swap(singletons.deleters);
        singletons.instances.clear();
    }
    for (auto it = deleters.rbegin(); it != deleters.rend(); ++it)
        it->second(it->first);
}
} // namespace OriscopeHost
