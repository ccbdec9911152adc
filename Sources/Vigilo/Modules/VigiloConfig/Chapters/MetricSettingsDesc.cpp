#include "Vigilo/Modules/VigiloConfig/Chapters/MetricSettingsDesc.h"

#include "Utils/Logging/Log.h"
#include "Vigilo/Modules/VigiloConfig/ConfigKeys.h"
#include "Vigilo/Modules/VigiloConfig/JsonAccess.h"

namespace ZOV
{
namespace Vigilo
{
bool MetricSettingsDesc::operator==(const MetricSettingsDesc& other) const
{
    return m_metrics == other.m_metrics && m_view_fine_grained_metrics == other.m_view_fine_grained_metrics &&
           m_enable_application_metrics == other.m_enable_application_metrics &&
           m_enable_hardware_cpu_metrics == other.m_enable_hardware_cpu_metrics &&
           m_custom_position_enabled == other.m_custom_position_enabled &&
           m_x_custom_position == other.m_x_custom_position &&
           m_y_custom_position == other.m_y_custom_position;
}

bool MetricSettingsDesc::IsDefault(const MetricsGroupDesc& default_root) const
{
    MetricSettingsDesc defaults;
    defaults.m_metrics = default_root;
    return *this == defaults;
}

void MetricSettingsDesc::SetDefaults(const MetricsGroupDesc& default_root)
{
    *this = MetricSettingsDesc();
    m_metrics = default_root;
}

bool MetricSettingsDesc::Read(const rapidjson::Value& value, const rapidjson::Value*)
{
    const JsonView jval(value);
    if (!ZOV_CHECK(jval.IsObject()))
        return false;
    if (!jval.HasMember(g_metric_settings_member))
        return true;
    if (!ZOV_CHECK(jval[g_metric_settings_member].IsObject()))
        return false;
    const JsonView metric_settings_object = jval[g_metric_settings_member];

    if (metric_settings_object.HasMember(g_view_fine_grained_metrics_member))
    {
        if (!ZOV_CHECK(metric_settings_object[g_view_fine_grained_metrics_member].IsBool()))
            return false;
        m_view_fine_grained_metrics = metric_settings_object[g_view_fine_grained_metrics_member].GetBool();
    }
    if (metric_settings_object.HasMember(g_enable_application_metrics_member))
    {
        if (!ZOV_CHECK(metric_settings_object[g_enable_application_metrics_member].IsBool()))
            return false;
        m_enable_application_metrics = metric_settings_object[g_enable_application_metrics_member].GetBool();
    }
    if (metric_settings_object.HasMember(g_enable_hardware_cpu_metrics_member))
    {
        if (!ZOV_CHECK(metric_settings_object[g_enable_hardware_cpu_metrics_member].IsBool()))
            return false;
        m_enable_hardware_cpu_metrics =
            metric_settings_object[g_enable_hardware_cpu_metrics_member].GetBool();
    }
    if (metric_settings_object.HasMember(g_hud_settings_member))
    {
        if (!ZOV_CHECK(metric_settings_object[g_hud_settings_member].IsObject()))
            return false;
        const JsonView hud_settings_object = metric_settings_object[g_hud_settings_member];
        if (hud_settings_object.HasMember(g_custom_position_enabled))
        {
            if (!ZOV_CHECK(hud_settings_object[g_custom_position_enabled].IsBool()))
                return false;
            m_custom_position_enabled = hud_settings_object[g_custom_position_enabled].GetBool();
        }
        if (hud_settings_object.HasMember(g_x_custom_position))
        {
            if (!ZOV_CHECK(hud_settings_object[g_x_custom_position].IsUint()))
                return false;
            m_x_custom_position = hud_settings_object[g_x_custom_position].GetUint();
        }
        if (hud_settings_object.HasMember(g_y_custom_position))
        {
            if (!ZOV_CHECK(hud_settings_object[g_y_custom_position].IsInt()))
                return false;
            m_y_custom_position = hud_settings_object[g_y_custom_position].GetInt();
        }
    }
    m_metrics.Read(metric_settings_object);
    return true;
}

bool MetricSettingsDesc::Write(rapidjson::Value& jparent, rapidjson::Document& jdoc)
{
    if (!ZOV_CHECK(jparent.IsObject()))
        return false;
    auto& allocator = jdoc.GetAllocator();
    rapidjson::Value settings(rapidjson::kObjectType);
    settings.AddMember(KeyRef(g_view_fine_grained_metrics_member),
                       rapidjson::Value(m_view_fine_grained_metrics), allocator);
    settings.AddMember(KeyRef(g_enable_application_metrics_member),
                       rapidjson::Value(m_enable_application_metrics), allocator);
    settings.AddMember(KeyRef(g_enable_hardware_cpu_metrics_member),
                       rapidjson::Value(m_enable_hardware_cpu_metrics), allocator);
    rapidjson::Value hud(rapidjson::kObjectType);
    hud.AddMember(KeyRef(g_custom_position_enabled), rapidjson::Value(m_custom_position_enabled), allocator);
    hud.AddMember(KeyRef(g_x_custom_position), rapidjson::Value(m_x_custom_position), allocator);
    // Signed, so that a negative position reads back as it was.
    hud.AddMember(KeyRef(g_y_custom_position), rapidjson::Value(m_y_custom_position), allocator);
    settings.AddMember(KeyRef(g_hud_settings_member), hud, allocator);
    m_metrics.Write(settings, jdoc);
    jparent.AddMember(KeyRef(g_metric_settings_member), settings, allocator);
    return true;
}

} // namespace Vigilo
} // namespace ZOV
