#pragma once

#include "Vigilo/Modules/VigiloConfig/JsonSerializable.h"

#include <string>
#include <vector>

namespace ZOV
{
namespace Vigilo
{
// One metric defined by a name and an expression, never evaluated here.
struct SyntheticMetricDesc
{
    bool operator==(const SyntheticMetricDesc& other) const
    {
        return m_name == other.m_name && m_expression == other.m_expression;
    }
    bool operator!=(const SyntheticMetricDesc& other) const { return !(*this == other); }

    std::string m_name;
    std::string m_expression;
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
