#pragma once

#include "Vigilo/Modules/VigiloConfig/JsonSerializable.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ZOV
{
namespace Vigilo
{
// One metric of a group.
class MetricDesc : public IJsonSerializable
{
public:
    MetricDesc() = default;
    MetricDesc(const MetricDesc&) = default;
    MetricDesc(MetricDesc&&) = default;
    MetricDesc& operator=(const MetricDesc&) = default;
    MetricDesc& operator=(MetricDesc&&) = default;

    bool Read(const rapidjson::Value& value, const rapidjson::Value* name) override;
    bool Write(rapidjson::Value& jparent, rapidjson::Document& jdoc) override;

    bool operator==(const MetricDesc& other) const;
    bool operator!=(const MetricDesc& other) const { return !(*this == other); }

    std::string m_uri;
    std::string m_name;
    std::string m_units;
    std::string m_desc;
    int32_t m_show_in_hud_order = -1;
    uint32_t m_flags = 0;
};

// A named group of metrics with sub-groups. In the file a group is an object member of its parent,
// named by the group; its object members other than "metrics" are its sub-groups.
class MetricsGroupDesc : public IJsonSerializable
{
public:
    // Deeper groups are refused, so that a file cannot exhaust the stack.
    static constexpr int kMaxGroupDepth = 64;

    MetricsGroupDesc() = default;
    MetricsGroupDesc(const MetricsGroupDesc&) = default;
    MetricsGroupDesc& operator=(const MetricsGroupDesc&) = default;

    // jval is the group's object, jname the member name that names it.
    bool Read(const rapidjson::Value& value, const rapidjson::Value* jname) override;
    // Reads the group from the member "metrics" of jparent.
    bool Read(const rapidjson::Value& jparent);
    bool Write(rapidjson::Value& jparent, rapidjson::Document& jdoc) override;

    bool operator==(const MetricsGroupDesc& other) const;
    bool operator!=(const MetricsGroupDesc& other) const { return !(*this == other); }

    std::string m_name = "metrics";
    std::vector<MetricDesc> m_metrics;
    std::vector<MetricsGroupDesc> m_groups;
    uint32_t m_group_type = 0;
};
} // namespace Vigilo
} // namespace ZOV
