// The broken-down UTC time through the re-entrant C library call.

#include "Utils/WebServices/UtcTime.h"

#include <time.h>

namespace UsageStatsGA
{
bool ToUtc(std::time_t seconds, std::tm& out)
{
    return gmtime_r(&seconds, &out) != nullptr;
}
} // namespace UsageStatsGA
