#pragma once

#include <string>

namespace ZOV
{
namespace Vigilo
{
// An error record with an explicit function name and message, for reports that are not a failed
// check of one expression: every console sink, one logger record, then the source registration.
void ReportError(const char* function, const char* file, int line, const std::string& message);
} // namespace Vigilo
} // namespace ZOV
