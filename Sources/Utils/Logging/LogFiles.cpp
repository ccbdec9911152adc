/*
 * Builds a log file's name from a local time and a millisecond count; a result that strftime
 * cannot fit gives an empty name.
 */
#include "Utils/Logging/LogFiles.h"

namespace LogFiles
{
std::string FormatFileName(const std::tm& localTime, int milliseconds)
{
    char pattern[64] = {};
    if (std::strftime(pattern, sizeof(pattern), "%Y-%m-%d_%H.%M.%S_%%d.last.tsv", &localTime) == 0)
        return std::string();
    std::string name = pattern;
    // The format's "%%d" has come out of strftime as a plain "%d", so 7 milliseconds turn
    // "_%d.last.tsv" into "_7.last.tsv", without padding.
    const size_t slot = name.find("%d");
    if (slot != std::string::npos)
        name.replace(slot, 2, std::to_string(milliseconds));
    return name;
}
} // namespace LogFiles
