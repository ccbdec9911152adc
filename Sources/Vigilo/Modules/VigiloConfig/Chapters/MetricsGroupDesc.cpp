#include "Vigilo/Modules/VigiloConfig/Chapters/MetricsGroupDesc.h"

#include "Utils/Logging/Log.h"
#include "Vigilo/Modules/VigiloConfig/Chapters/NestedGroup.h"
#include "Vigilo/Modules/VigiloConfig/ConfigKeys.h"
#include "Vigilo/Modules/VigiloConfig/JsonAccess.h"

namespace ZOV
{
namespace Vigilo
{
bool MetricDesc::operator==(const MetricDesc& other) const
{
    return m_uri == other.m_uri && m_name == other.m_name && m_units == other.m_units &&
           m_desc == other.m_desc && m_show_in_hud_order == other.m_show_in_hud_order &&
           m_flags == other.m_flags;
}

bool MetricDesc::Read(const rapidjson::Value& value, const rapidjson::Value*)
{
    const JsonView jval(value);
    if (!ZOV_CHECK(jval.HasMember(g_uri_member)))
        return false;
    if (!ZOV_CHECK(jval[g_uri_member].IsString()))
        return false;
    m_uri = jval[g_uri_member].GetString();
    if (!ZOV_CHECK(jval.HasMember(g_name_member)))
        return false;
    if (!ZOV_CHECK(jval[g_name_member].IsString()))
        return false;
    m_name = jval[g_name_member].GetString();
    if (!ZOV_CHECK(jval.HasMember(g_units_member)))
        return false;
    if (!ZOV_CHECK(jval[g_units_member].IsString()))
        return false;
    m_units = jval[g_units_member].GetString();
    if (!ZOV_CHECK(jval.HasMember(g_desc_member)))
        return false;
    if (!ZOV_CHECK(jval[g_desc_member].IsString()))
        return false;
    m_desc = jval[g_desc_member].GetString();

    m_show_in_hud_order = -1;
    if (jval.HasMember(g_show_in_hud_order_member))
    {
        if (!ZOV_CHECK(jval[g_show_in_hud_order_member].IsInt()))
            return false;
        m_show_in_hud_order = jval[g_show_in_hud_order_member].GetInt();
    }
    m_flags = 0;
    if (jval.HasMember(g_flags_member))
    {
        const JsonView flags_val = jval[g_flags_member];
        if (!ZOV_CHECK(flags_val.IsUint()))
            return false;
        m_flags = flags_val.GetUint();
    }
    return true;
}

bool MetricDesc::Write(rapidjson::Value& jparent, rapidjson::Document& jdoc)
{
    if (!ZOV_CHECK(jparent.IsArray()))
        return false;
    auto& allocator = jdoc.GetAllocator();
    rapidjson::Value metric(rapidjson::kObjectType);
    metric.AddMember(KeyRef(g_uri_member), CopyString(m_uri, jdoc), allocator);
    metric.AddMember(KeyRef(g_name_member), CopyString(m_name, jdoc), allocator);
    metric.AddMember(KeyRef(g_units_member), CopyString(m_units, jdoc), allocator);
    metric.AddMember(KeyRef(g_desc_member), CopyString(m_desc, jdoc), allocator);
    if (m_show_in_hud_order >= 0)
        metric.AddMember(KeyRef(g_show_in_hud_order_member), rapidjson::Value(m_show_in_hud_order),
                         allocator);
    if (m_flags != 0)
        metric.AddMember(KeyRef(g_flags_member), rapidjson::Value(m_flags), allocator);
    jparent.PushBack(metric, allocator);
    return true;
}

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
    group_object.AddMember(KeyRef(g_group_type_member), rapidjson::Value(m_group_type), jdoc.GetAllocator());
    ZOV_NESTED_GROUP_WRITE(metric, metrics, CopyString(m_name, jdoc))
}
} // namespace Vigilo
} // namespace ZOV
