#pragma once

#include "Vigilo/Modules/VigiloConfig/Chapters/MetricsGroupDesc.h"
#include "Vigilo/Modules/VigiloConfig/JsonSerializable.h"

#include <cstdint>

namespace ZOV
{
namespace Vigilo
{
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
    bool m_view_fine_grained_metrics = false;
    bool m_enable_application_metrics = true;
    bool m_enable_hardware_cpu_metrics = false;
    bool m_custom_position_enabled = false;
    uint32_t m_x_custom_position = 50;
    int32_t m_y_custom_position = 50;
};

} // namespace Vigilo
} // namespace ZOV
