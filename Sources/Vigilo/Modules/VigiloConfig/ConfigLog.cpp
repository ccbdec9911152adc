/*
 * Writes one error to the log under a fixed component and kind, then registers where it came from
 * with the log interface.
 */
#include "Vigilo/Modules/VigiloConfig/ConfigLog.h"

#include "Utils/Logging/Log.h"

namespace ZOV
{
namespace Vigilo
{
void ReportError(const char* function, const char* file, int line, const std::string& message)
{
    static const char* const kComponent = "ZOV";
    static const char* const kKind = "ERROR";
    WriteLog(kComponent, kKind, message, file, line, function);
    CLogInterface::GetInstance().RegisterSource(kComponent, kKind, function, file);
}
} // namespace Vigilo
} // namespace ZOV
