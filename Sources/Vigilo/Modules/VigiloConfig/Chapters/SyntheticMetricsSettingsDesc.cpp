/*
 * Reads and writes a list of name and expression pairs, kept in file order with repeated names
 * left in. Read empties the list and refills it element by element; Write adds the array even when
 * it is empty, so that a later Read finds the member it checks for.
 */
#include "Vigilo/Modules/VigiloConfig/Chapters/SyntheticMetricsSettingsDesc.h"

#include "Utils/Logging/Log.h"
#include "Vigilo/Modules/VigiloConfig/JsonAccess.h"

namespace ZOV
{
namespace Vigilo
{
// A synthetic metric's members, read into the element named metric.
#define ZOV_READ_SYNTHETIC_METRIC_FIELD(object, type, member, key, kind, default_value)                      \
    ZOV_FIELD_READ_REQUIRED(object, type, metric.member, key, kind, default_value)
// Every member is prefixed with metric, so the loop variable in Write must keep that name.
#define ZOV_WRITE_SYNTHETIC_METRIC_FIELD(object, type, member, key, kind, default_value)                     \
    ZOV_FIELD_WRITE(object, type, metric.member, key, kind, default_value)
#define ZOV_FIELD_TAKE_Name(object, member, key) ZOV_FIELD_TAKE_AS(object, member, key, name, String)
#define ZOV_FIELD_TAKE_Expression(object, member, key)                                                       \
    ZOV_FIELD_TAKE_AS(object, member, key, expression, String)

bool SyntheticMetricsSettingsDesc::IsDefault() const
{
    static const std::vector<SyntheticMetricDesc> s_empty;
    return m_metrics == s_empty;
}

bool SyntheticMetricsSettingsDesc::Read(const rapidjson::Value& value, const rapidjson::Value*)
{
    const JsonView jval(value);
    if (!ZOV_CHECK(jval.IsObject()))
        return false;
    m_metrics.clear();
    // A missing chapter goes through ZOV_CHECK but still succeeds, with the list emptied above.
    if (!ZOV_CHECK(jval.HasMember(g_synthetic_metrics_settings)))
        return true;
    const JsonView settings_array_object = jval[g_synthetic_metrics_settings];
    if (!ZOV_CHECK(settings_array_object.IsArray()))
        return false;
    for (const rapidjson::Value& element : settings_array_object.Elements())
    {
        const JsonView synthetic_metric_obj(element);
        // The metric joins the list only after its two field reads, so the elements before a
        // failing one stay in the list.
        SyntheticMetricDesc metric;
        ZOV_SYNTHETIC_METRIC_FIELDS(ZOV_READ_SYNTHETIC_METRIC_FIELD, synthetic_metric_obj)
        m_metrics.push_back(metric);
    }
    return true;
}

bool SyntheticMetricsSettingsDesc::Write(rapidjson::Value& jparent, rapidjson::Document& jdoc)
{
    if (!ZOV_CHECK(jparent.IsObject()))
        return false;
    auto& allocator = jdoc.GetAllocator();
    rapidjson::Value metrics(rapidjson::kArrayType);
    for (const SyntheticMetricDesc& metric : m_metrics)
    {
        // PushBack takes the value over and leaves its argument null, so each metric needs an
        // object of its own.
        rapidjson::Value object(rapidjson::kObjectType);
        ZOV_SYNTHETIC_METRIC_FIELDS(ZOV_WRITE_SYNTHETIC_METRIC_FIELD, object)
        metrics.PushBack(object, allocator);
    }
    jparent.AddMember(KeyRef(g_synthetic_metrics_settings), metrics, allocator);
    return true;
}
} // namespace Vigilo
} // namespace ZOV
