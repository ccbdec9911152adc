#pragma once

#include "Vigilo/Modules/VigiloConfig/Chapters/ChapterFields.h"
#include "Vigilo/Modules/VigiloConfig/Chapters/MetricsGroupDesc.h"
#include "Vigilo/Modules/VigiloConfig/ConfigKeys.h"
#include "Vigilo/Modules/VigiloConfig/JsonSerializable.h"

#include <cstdint>

namespace ZOV
{
namespace Vigilo
{
// The metric switches, in file order.
#define ZOV_METRIC_SETTINGS_FIELDS(FIELD, object)                                                            \
    FIELD(object, bool, m_view_fine_grained_metrics, g_view_fine_grained_metrics_member, Bool, false)        \
    FIELD(object, bool, m_enable_application_metrics, g_enable_application_metrics_member, Bool, true)       \
    FIELD(object, bool, m_enable_hardware_cpu_metrics, g_enable_hardware_cpu_metrics_member, Bool, false)

// The head-up display position under "hud_settings", in file order. The vertical position is signed, so
// that a negative position reads back as it was.
#define ZOV_HUD_SETTINGS_FIELDS(FIELD, object)                                                               \
    FIELD(object, bool, m_custom_position_enabled, g_custom_position_enabled, Bool, false)                   \
    FIELD(object, uint32_t, m_x_custom_position, g_x_custom_position, Uint, 50)                              \
    FIELD(object, int32_t, m_y_custom_position, g_y_custom_position, Int, 50)

// The metric switches, the head-up display position and the metric tree under "metric_settings".
class MetricSettingsDesc : public IJsonSerializable
{
public:
    MetricSettingsDesc() = default;
    MetricSettingsDesc(const MetricSettingsDesc&) = default;
    MetricSettingsDesc& operator=(const MetricSettingsDesc&) = default;

    // The result does not depend on the metric tree, whose failures are reported where they happen.
    bool Read(const rapidjson::Value& value, const rapidjson::Value* name) override;
    bool Write(rapidjson::Value& jparent, rapidjson::Document& jdoc) override;

    bool operator==(const MetricSettingsDesc& other) const;
    bool operator!=(const MetricSettingsDesc& other) const { return !(*this == other); }

    bool IsDefault(const MetricsGroupDesc& default_root) const;
    void SetDefaults(const MetricsGroupDesc& default_root);

    MetricsGroupDesc m_metrics;
    ZOV_METRIC_SETTINGS_FIELDS(ZOV_FIELD_DECLARE, )
    ZOV_HUD_SETTINGS_FIELDS(ZOV_FIELD_DECLARE, )
};

} // namespace Vigilo
} // namespace ZOV
