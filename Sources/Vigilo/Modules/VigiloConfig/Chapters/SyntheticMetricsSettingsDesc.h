#pragma once

#include "Vigilo/Modules/VigiloConfig/Chapters/ChapterFields.h"
#include "Vigilo/Modules/VigiloConfig/ConfigKeys.h"
#include "Vigilo/Modules/VigiloConfig/JsonSerializable.h"

#include <string>
#include <vector>

namespace ZOV
{
namespace Vigilo
{
// The members of a synthetic metric, in file order, both required.
#define ZOV_SYNTHETIC_METRIC_FIELDS(FIELD, object)                                                           \
    FIELD(object, std::string, m_name, g_name, Name, std::string())                                          \
    FIELD(object, std::string, m_expression, g_expression, Expression, std::string())

// One metric defined by a name and an expression, never evaluated here.
struct SyntheticMetricDesc
{
    bool operator==(const SyntheticMetricDesc& other) const
    {
        return true ZOV_SYNTHETIC_METRIC_FIELDS(ZOV_FIELD_EQUALS, );
    }
    bool operator!=(const SyntheticMetricDesc& other) const { return !(*this == other); }

    ZOV_SYNTHETIC_METRIC_FIELDS(ZOV_FIELD_DECLARE, )
};

// The synthetic metrics under "synthetic_metrics_settings", in file order; empty by default.
class SyntheticMetricsSettingsDesc : public IJsonSerializable
{
public:
    SyntheticMetricsSettingsDesc() = default;
    SyntheticMetricsSettingsDesc(const SyntheticMetricsSettingsDesc&) = default;
    SyntheticMetricsSettingsDesc& operator=(const SyntheticMetricsSettingsDesc&) = default;

    bool Read(const rapidjson::Value& value, const rapidjson::Value* name) override;
    bool Write(rapidjson::Value& jparent, rapidjson::Document& jdoc) override;

    bool operator==(const SyntheticMetricsSettingsDesc& other) const { return m_metrics == other.m_metrics; }
    bool operator!=(const SyntheticMetricsSettingsDesc& other) const { return !(*this == other); }

    bool IsDefault() const;
    void SetDefaults() { m_metrics.clear(); }

    std::vector<SyntheticMetricDesc> m_metrics;
};
} // namespace Vigilo
} // namespace ZOV
