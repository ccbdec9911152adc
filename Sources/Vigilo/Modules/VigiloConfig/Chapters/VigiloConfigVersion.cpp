/*
 * Reads the format version from the top-level object, accepting whole numbers and truncated
 * fractions, and writes the current version whatever was read. A failed read keeps the version
 * held before.
 */
#include "Vigilo/Modules/VigiloConfig/Chapters/VigiloConfigVersion.h"

#include "Utils/Logging/Log.h"
#include "Vigilo/Modules/VigiloConfig/ConfigKeys.h"
#include "Vigilo/Modules/VigiloConfig/JsonAccess.h"

#include <cmath>
#include <limits>
#include <optional>

namespace ZOV
{
namespace Vigilo
{
namespace
{
// Integers as they are; a fraction or exponent form truncated when it lies in the signed 32-bit range.
std::optional<int32_t> ToVersion(const JsonView& number)
{
    if (number.IsInt())
        return number.GetInt();
    if (!number.IsDouble())
        return std::nullopt; // an integer beyond the signed 32-bit range
    // Truncation comes before the range test, so 1.9 gives 1 and 2147483647.9 still fits.
    const double value = std::trunc(number.GetDouble());
    // The cast below is undefined outside this range; the negated form also rejects NaN, for which
    // both comparisons are false.
    if (!(value >= std::numeric_limits<int32_t>::min() && value <= std::numeric_limits<int32_t>::max()))
        return std::nullopt;
    return static_cast<int32_t>(value);
}
} // namespace

bool VigiloConfigVersion::Read(const rapidjson::Value& value, const rapidjson::Value*)
{
    const JsonView jval(value);
    if (!ZOV_CHECK(jval.IsObject()))
        return false;
    if (!jval.HasMember(g_config_version))
    {
        m_version = 0;
        return true;
    }
    if (!ZOV_CHECK(jval[g_config_version].IsNumber()))
        return false;
    const std::optional<int32_t> version = ToVersion(jval[g_config_version]);
    if (!ZOV_CHECK(version.has_value()))
        return false;
    m_version = *version;
    return true;
}

bool VigiloConfigVersion::Write(rapidjson::Value& jparent, rapidjson::Document& jdoc)
{
    if (!ZOV_CHECK(jparent.IsObject()))
        return false;
    // The held version is not updated: after reading a file without one, GetVersion still returns
    // 0 once this has written 1.
    jparent.AddMember(KeyRef(g_config_version), rapidjson::Value(kCurrentVersion), jdoc.GetAllocator());
    return true;
}
} // namespace Vigilo
} // namespace ZOV
