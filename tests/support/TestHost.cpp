// The host side that a test executable plays: it exports StaticSingletonFactory and shares a console
// sink list whose head records every record.

#include "LogRecorder.h"

#include "Utils/Logging/Log.h"

#include <map>
#include <mutex>
#include <string>
#include <typeinfo>

namespace
{
class RecordingSink final : public IConsoleLogger
{
public:
    void Log(const char* component, const char* kind, const char* function, const char* file, int32_t line,
             const std::string& message) override
    {
        ZovTest::LogRecorder::Instance().Add({component, kind, function, file, line, message});
    }
};

struct Singletons
{
    std::mutex mutex;
    std::map<std::string, void*> instances;
};

Singletons& TheSingletons()
{
    static Singletons* s_singletons = []
    {
        auto* singletons = new Singletons(); // lives as long as the process, like a host's
        static RecordingSink s_sink;
        static IConsoleLogger* s_head = &s_sink;
        singletons->instances[typeid(IConsoleLogger*).name()] = &s_head;
        return singletons;
    }();
    return *s_singletons;
}
} // namespace

extern "C" __attribute__((visibility("default"))) void*
StaticSingletonFactory(const char* typeName, void* (*creator)(), void (*)(void*))
{
    Singletons& singletons = TheSingletons();
    std::lock_guard<std::mutex> lock(singletons.mutex);
    auto found = singletons.instances.find(typeName);
    if (found != singletons.instances.end())
        return found->second;
    if (creator == nullptr)
        return nullptr;
    void* instance = creator();
    singletons.instances[typeName] = instance;
    return instance;
}
