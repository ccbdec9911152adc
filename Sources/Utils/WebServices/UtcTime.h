#pragma once

#include <ctime>

namespace UsageStatsGA
{
// Seconds since 1970 as UTC calendar time; false when the time cannot be represented.
bool ToUtc(std::time_t seconds, std::tm& out);
} // namespace UsageStatsGA
