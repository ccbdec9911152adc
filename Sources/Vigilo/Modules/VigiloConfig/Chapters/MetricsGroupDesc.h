#pragma once

#include "Vigilo/Modules/VigiloConfig/Chapters/ChapterFields.h"
#include "Vigilo/Modules/VigiloConfig/ConfigKeys.h"
#include "Vigilo/Modules/VigiloConfig/JsonSerializable.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ZOV
{
namespace Vigilo
{
// The members of a metric, in file order: the four texts are required, the order in the head-up display
// is written only when it is not negative and the flags only when any is set.
#define ZOV_METRIC_REQUIRED_FIELDS(FIELD, object)                                                            \
    FIELD(object, std::string, m_uri, g_uri_member, String, std::string())                                   \
    FIELD(object, std::string, m_name, g_name_member, String, std::string())                                 \
    FIELD(object, std::string, m_units, g_units_member, String, std::string())                               \
    FIELD(object, std::string, m_desc, g_desc_member, String, std::string())
#define ZOV_METRIC_OPTIONAL_FIELDS(FIELD, object)                                                            \
    FIELD(object, int32_t, m_show_in_hud_order, g_show_in_hud_order_member, HudOrder, -1)                    \
    FIELD(object, uint32_t, m_flags, g_flags_member, Flags, 0)
#define ZOV_METRIC_FIELDS(FIELD, object)                                                                     \
    ZOV_METRIC_REQUIRED_FIELDS(FIELD, object)                                                                \
    ZOV_METRIC_OPTIONAL_FIELDS(FIELD, object)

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

    ZOV_METRIC_FIELDS(ZOV_FIELD_DECLARE, )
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
