/*
 * Carries a log message from its call site to the console sinks and then into one record of the
 * process-wide logger. Both the sink list and the logger are looked up through the host's
 * singleton factory on first use and kept, with local fallbacks when the host offers none. A
 * failed check takes the same path, then registers its sources.
 */
#include "Utils/Logging/Log.h"

#include "Utils/Logging/CLog.h"
#include "Utils/Logging/HostFactory.h"

#include <typeinfo>

IConsoleLogger* ConsoleLoggers()
{
    static IConsoleLogger** const head = []
    {
        static IConsoleLogger* s_ownHead = nullptr;
        if (StaticSingletonFactoryFn factory = LogDetail::HostSingletonFactory())
        {
            // Null creator and deleter make this a pure lookup, so a missing list is not created
            // here.
            if (void* shared = factory(typeid(IConsoleLogger*).name(), nullptr, nullptr))
                return static_cast<IConsoleLogger**>(shared);
        }
        return &s_ownHead;
    }();
    // Only the head's address is cached; reading through it on each call picks up a changed head.
    return *head;
}

namespace
{
CLogInterface* SetUpLogger()
{
    if (StaticSingletonFactoryFn factory = LogDetail::HostSingletonFactory())
    {
        void* shared = factory(typeid(CLog).name(), &CLog::Create, &CLog::Destroy);
        // The cast goes through CLog because a void pointer cannot be converted straight to a base
        // class.
        if (shared != nullptr)
            return static_cast<CLog*>(shared);
    }
    return new CDummyLog(); // lives until the process ends
}
} // namespace

CLogInterface& CLogInterface::GetInstance()
{
    // A static's initialiser runs again on the next call when it threw, as the set-up must.
    static CLogInterface* const s_instance = SetUpLogger();
    return *s_instance;
}

std::string MakeCheckMessage(const char* text)
{
    // What a fresh text stream makes of it: the text itself, nothing for a null pointer.
    return text != nullptr ? std::string(text) : std::string();
}

namespace LogDetail
{
void Emit(CallSiteFlag* flag, const char* component, const char* kind, const char* function, const char* file,
          int32_t line, const std::string& message)
{
    // Runs before the record is requested, so sinks get the message even when the site is
    // suppressed or the ring is full.
    for (IConsoleLogger* sink = ConsoleLoggers(); sink != nullptr; sink = sink->m_p_next)
        sink->Log(component, kind, function, file, line, message);

    LogRecord* record = CLogInterface::GetInstance().AllocRecord(flag);
    if (record == nullptr)
        return;
    CLog::FillRecord(*record, flag, component, kind, function, file, line, message);
}

void ReportFailedCheck(CallSiteFlag* flag, const char* function, const char* file, int32_t line,
                       const char* expression)
{
    static const char* const kComponent = "ZOV";
    static const char* const kKind = "ERROR";
    const std::string message = std::string(expression) + ": " + MakeCheckMessage("");
    Emit(flag, kComponent, kKind, function, file, line, message);
    CLogInterface::GetInstance().RegisterSource(kComponent, kKind, function, file);
}
} // namespace LogDetail
