// The flush-hook table and the load-time values share this file: the logger always links the table, so
// the values are built in every binary that logs, although nothing reads them.

#include "Utils/Utils/StartupSettings.h"

#include "Utils/Threads/ThreadObject.h"
#include "Utils/Utils/Registry.h"

#include <array>
#include <atomic>

namespace OS_UTILS
{
namespace
{
// Constant-initialised, so it is usable from any other file's load-time code.
std::array<std::atomic<FlushHook>, FlushHookSlots> s_flushHooks{};

bool ReplaceFirst(FlushHook from, FlushHook to)
{
    for (std::atomic<FlushHook>& slot : s_flushHooks)
    {
        FlushHook expected = from;
        if (slot.compare_exchange_strong(expected, to))
            return true;
    }
    return false;
}
} // namespace

bool RegisterFlushHook(FlushHook hook)
{
    return hook != nullptr && ReplaceFirst(nullptr, hook);
}

bool UnregisterFlushHook(FlushHook hook)
{
    return hook != nullptr && ReplaceFirst(hook, nullptr);
}

const uint32_t g_logFlags = ReadRegistryDword(L"ZovLogFlags", 0);
const std::wstring g_productRegistryKey = ProductRegistryKey;
const std::wstring g_crashDumpName = L"CrashDump";
const std::wstring g_machineEnvironmentKey =
    L"SYSTEM\\CurrentControlSet\\Control\\Session Manager\\Environment";
const std::wstring g_userEnvironmentKey = L"Environment";
const std::string g_listSeparator = ",";
const std::string g_listSeparatorAlternative = ";";
const uint32_t g_loadingThreadId = CurrentThreadId();
const DebugHelpFunctions g_debugHelpFunctions;
} // namespace OS_UTILS
