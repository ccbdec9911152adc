/*
 * Reads, writes and compares a tree of metric groups. A metric is a leaf handled by its field
 * lists, while a group leaves its name, metrics and sub-groups to the shared nested group macros
 * and handles only its type itself. Those macros work on the function's locals and parameters, so
 * the names used around them matter.
 */
#include "Vigilo/Modules/VigiloConfig/Chapters/MetricsGroupDesc.h"

#include "Utils/Logging/Log.h"
#include "Vigilo/Modules/VigiloConfig/Chapters/NestedGroup.h"
#include "Vigilo/Modules/VigiloConfig/JsonAccess.h"

namespace ZOV
{
namespace Vigilo
{
#define ZOV_FIELD_TAKE_HudOrder(object, member, key) ZOV_FIELD_TAKE(object, member, key, Int)
#define ZOV_FIELD_TAKE_Flags(object, member, key) ZOV_FIELD_TAKE_AS(object, member, key, flags_val, Uint)

#define ZOV_WRITE_METRIC_FIELD(object, type, member, key, kind, default_value)                               \
    if (ZOV_METRIC_WRITES_##kind(member))                                                                    \
    {                                                                                                        \
        ZOV_FIELD_WRITE(object, type, member, key, kind, default_value)                                      \
    }
// Order 0 is written but -1 is not, and a read restores the absent member as -1. Any other
// negative order also comes back as -1.
#define ZOV_METRIC_WRITES_HudOrder(member) member >= 0
#define ZOV_METRIC_WRITES_Flags(member) member != 0

bool MetricDesc::operator==(const MetricDesc& other) const
{
    return true ZOV_METRIC_FIELDS(ZOV_FIELD_EQUALS, );
}

bool MetricDesc::Read(const rapidjson::Value& value, const rapidjson::Value*)
{
    const JsonView jval(value);
    // The first required text that is absent or of another kind ends the read, with the earlier
    // ones already stored. The optional fields follow and fall back to their defaults, so nothing
    // old survives in a reused object.
    ZOV_METRIC_REQUIRED_FIELDS(ZOV_FIELD_READ_REQUIRED, jval)
    ZOV_METRIC_OPTIONAL_FIELDS(ZOV_FIELD_READ_OR_DEFAULT, jval)
    return true;
}

bool MetricDesc::Write(rapidjson::Value& jparent, rapidjson::Document& jdoc)
{
    ZOV_ITEM_WRITE(metric, ZOV_METRIC_REQUIRED_FIELDS(ZOV_FIELD_WRITE, metric)
                               ZOV_METRIC_OPTIONAL_FIELDS(ZOV_WRITE_METRIC_FIELD, metric))
}

// Sub-groups compare recursively through the vector's own equality, and the order of metrics and
// groups counts.
bool MetricsGroupDesc::operator==(const MetricsGroupDesc& other) const
{
    return m_name == other.m_name && m_metrics == other.m_metrics && m_groups == other.m_groups &&
           m_group_type == other.m_group_type;
}

bool MetricsGroupDesc::Read(const rapidjson::Value& value, const rapidjson::Value* jname)
{
    ZOV_NESTED_GROUP_READ_NAME()
    if (jval[g_group_type_member].IsUint())
        m_group_type = jval[g_group_type_member].GetUint();
    ZOV_NESTED_GROUP_READ_MEMBERS(MetricsGroupDesc, metric, metrics, MetricDesc)
}

bool MetricsGroupDesc::Read(const rapidjson::Value& jparent)
{
    ZOV_NESTED_GROUP_READ_FROM(jparent, g_metrics_member, metrics)
}

bool MetricsGroupDesc::Write(rapidjson::Value& jparent, rapidjson::Document& jdoc)
{
    if (!ZOV_CHECK(jparent.IsObject()))
        return false;
    rapidjson::Value group_object(rapidjson::kObjectType);
    // Added before the shared macro runs, so the type comes first in the group's object.
    group_object.AddMember(KeyRef(g_group_type_member), rapidjson::Value(m_group_type), jdoc.GetAllocator());
    ZOV_NESTED_GROUP_WRITE(metric, metrics, CopyString(m_name, jdoc))
}
} // namespace Vigilo
} // namespace ZOV
