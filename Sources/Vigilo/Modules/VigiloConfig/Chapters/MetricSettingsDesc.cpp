/*
 * Maps the metric switches, the display position and the metric tree to one JSON object, with the
 * position in an object nested inside it. A read keeps the current value of each absent field, so
 * what the caller held before matters. The tree's default is passed in by the caller, while the
 * other defaults come from the field lists.
 */
#include "Vigilo/Modules/VigiloConfig/Chapters/MetricSettingsDesc.h"

#include "Utils/Logging/Log.h"

namespace ZOV
{
namespace Vigilo
{
bool MetricSettingsDesc::operator==(const MetricSettingsDesc& other) const
{
    return m_metrics == other.m_metrics ZOV_METRIC_SETTINGS_FIELDS(ZOV_FIELD_EQUALS, )
                            ZOV_HUD_SETTINGS_FIELDS(ZOV_FIELD_EQUALS, );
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
    // Set after the whole-object assignment, which would otherwise replace it. default_root must
    // not be this object's own tree, as that has just been reset.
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

    ZOV_METRIC_SETTINGS_FIELDS(ZOV_FIELD_READ_OPTIONAL, metric_settings_object)
    if (metric_settings_object.HasMember(g_hud_settings_member))
    {
        if (!ZOV_CHECK(metric_settings_object[g_hud_settings_member].IsObject()))
            return false;
        const JsonView hud_settings_object = metric_settings_object[g_hud_settings_member];
        // A horizontal position of -5 is no Uint and ends the read with false, before the tree is
        // touched; the switches read above keep their new values.
        ZOV_HUD_SETTINGS_FIELDS(ZOV_FIELD_READ_OPTIONAL, hud_settings_object)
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
    ZOV_METRIC_SETTINGS_FIELDS(ZOV_FIELD_WRITE, settings)
    rapidjson::Value hud(rapidjson::kObjectType);
    ZOV_HUD_SETTINGS_FIELDS(ZOV_FIELD_WRITE, hud)
    settings.AddMember(KeyRef(g_hud_settings_member), hud, allocator);
    // The tree goes into settings before settings is added to its parent, because AddMember moves
    // the value and leaves the local null.
    m_metrics.Write(settings, jdoc);
    jparent.AddMember(KeyRef(g_metric_settings_member), settings, allocator);
    return true;
}

} // namespace Vigilo
} // namespace ZOV
