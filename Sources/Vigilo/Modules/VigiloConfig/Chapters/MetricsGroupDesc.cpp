#include "Vigilo/Modules/VigiloConfig/Chapters/MetricsGroupDesc.h"

#include "Utils/Logging/Log.h"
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
    const NestingDepth depth;
    if (!ZOV_CHECK(!!jname))
        return false;
    if (!ZOV_CHECK(jname->IsString()))
        return false;
    m_name = JsonView(*jname).GetString();
    const JsonView jval(value);
    if (jval[g_group_type_member].IsUint())
        m_group_type = jval[g_group_type_member].GetUint();
    if (!ZOV_CHECK(jval.IsObject()))
        return false;
    if (!ZOV_CHECK(depth.Value() <= kMaxGroupDepth))
        return false;

    bool result = true;
    m_groups.clear();
    for (const auto& group_member : jval.Members())
    {
        if (!group_member.value.IsObject())
            continue;
        MetricsGroupDesc metrics_group;
        if (!ZOV_CHECK(metrics_group.Read(group_member.value, &group_member.name)))
        {
            result = false;
            continue;
        }
        m_groups.push_back(std::move(metrics_group));
    }

    m_metrics.clear();
    if (!jval.HasMember(g_metrics_member))
        return result;
    if (!ZOV_CHECK(jval[g_metrics_member].IsArray()))
        return false;
    for (const rapidjson::Value& metric_value : jval[g_metrics_member].Elements())
    {
        MetricDesc metric;
        if (!ZOV_CHECK(metric.Read(metric_value, nullptr)))
        {
            result = false;
            continue;
        }
        m_metrics.push_back(std::move(metric));
    }
    return result;
}

bool MetricsGroupDesc::Read(const rapidjson::Value& jparent)
{
    const JsonView jval(jparent);
    if (!ZOV_CHECK(jval.IsObject()))
        return false;
    const rapidjson::Value::Member* member = jval.FindMember(g_metrics_member);
    if (member == nullptr)
    {
        m_metrics.clear();
        m_groups.clear();
        return true;
    }
    return Read(member->value, &member->name);
}

bool MetricsGroupDesc::Write(rapidjson::Value& jparent, rapidjson::Document& jdoc)
{
    if (!ZOV_CHECK(jparent.IsObject()))
        return false;
    auto& allocator = jdoc.GetAllocator();
    bool result = true;
    rapidjson::Value group_object(rapidjson::kObjectType);
    group_object.AddMember(KeyRef(g_group_type_member), rapidjson::Value(m_group_type), allocator);
    if (!m_metrics.empty())
    {
        rapidjson::Value metrics_array(rapidjson::kArrayType);
        for (MetricDesc& metric : m_metrics)
        {
            if (!ZOV_CHECK(metric.Write(metrics_array, jdoc)))
                result = false;
        }
        group_object.AddMember(KeyRef(g_metrics_member), metrics_array, allocator);
    }
    for (MetricsGroupDesc& metrics_group : m_groups)
    {
        if (!ZOV_CHECK(metrics_group.Write(group_object, jdoc)))
            result = false;
    }
    jparent.AddMember(CopyString(m_name, jdoc), group_object, allocator);
    return result;
}
} // namespace Vigilo
} // namespace ZOV
