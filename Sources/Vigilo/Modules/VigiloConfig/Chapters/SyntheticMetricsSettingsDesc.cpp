#include "Vigilo/Modules/VigiloConfig/Chapters/SyntheticMetricsSettingsDesc.h"

#include "Utils/Logging/Log.h"
#include "Vigilo/Modules/VigiloConfig/ConfigKeys.h"
#include "Vigilo/Modules/VigiloConfig/JsonAccess.h"

namespace ZOV
{
namespace Vigilo
{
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
    if (!ZOV_CHECK(jval.HasMember(g_synthetic_metrics_settings)))
        return true;
    const JsonView settings_array_object = jval[g_synthetic_metrics_settings];
    if (!ZOV_CHECK(settings_array_object.IsArray()))
        return false;
    for (const rapidjson::Value& element : settings_array_object.Elements())
    {
        const JsonView synthetic_metric_obj(element);
        SyntheticMetricDesc metric;
        if (!ZOV_CHECK(synthetic_metric_obj.HasMember(g_name)))
            return false;
        const JsonView name = synthetic_metric_obj[g_name];
        if (!ZOV_CHECK(name.IsString()))
            return false;
        metric.m_name = name.GetString();
        if (!ZOV_CHECK(synthetic_metric_obj.HasMember(g_expression)))
            return false;
        const JsonView expression = synthetic_metric_obj[g_expression];
        if (!ZOV_CHECK(expression.IsString()))
            return false;
        metric.m_expression = expression.GetString();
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
        rapidjson::Value object(rapidjson::kObjectType);
        object.AddMember(KeyRef(g_name), CopyString(metric.m_name, jdoc), allocator);
        object.AddMember(KeyRef(g_expression), CopyString(metric.m_expression, jdoc), allocator);
        metrics.PushBack(object, allocator);
    }
    jparent.AddMember(KeyRef(g_synthetic_metrics_settings), metrics, allocator);
    return true;
}
} // namespace Vigilo
} // namespace ZOV
