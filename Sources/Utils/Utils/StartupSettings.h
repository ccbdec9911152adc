#pragma once

// Values the library reads or builds once while it loads and keeps unchanged until it is unloaded.

#include "Utils/Utils/OsUtils.h"

#include <cstdint>
#include <string>

namespace OS_UTILS
{
// "ZovLogFlags" of the product's registry key, 0 when absent.
extern const uint32_t g_logFlags;
extern const std::wstring g_productRegistryKey;
extern const std::wstring g_crashDumpName;
extern const std::wstring g_machineEnvironmentKey;
extern const std::wstring g_userEnvironmentKey;
extern const std::string g_listSeparator;
extern const std::string g_listSeparatorAlternative;
// The id of the thread that ran the load-time initialisers.
extern const uint32_t g_loadingThreadId;
extern const DebugHelpFunctions g_debugHelpFunctions;
} // namespace OS_UTILS
