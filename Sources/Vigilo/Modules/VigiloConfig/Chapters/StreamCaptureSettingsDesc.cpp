#include "Vigilo/Modules/VigiloConfig/Chapters/StreamCaptureSettingsDesc.h"

#include "Utils/Logging/Log.h"
#include "Vigilo/Modules/VigiloConfig/ConfigKeys.h"
#include "Vigilo/Modules/VigiloConfig/JsonAccess.h"

#include <cmath>
#include <limits>

namespace ZOV
{
namespace Vigilo
{
namespace
{
// Nothing here is reported: a switch of another kind keeps the field, as a stride or an interval does.
void ReadSwitch(const JsonView& settings, const char* member, bool& field)
{
    if (settings[member].IsBool())
        field = settings[member].GetBool();
}

// A stride of another kind, or beyond the signed 64-bit range, keeps the field.
void ReadStride(const JsonView& settings, const char* member, int64_t& field)
{
    if (settings[member].IsInt64())
        field = settings[member].GetInt64();
}

// Any number that single precision holds, rounded to it. One beyond the float range (JSON has no
// infinity) is a value of another kind and keeps the field too: converted, it would be infinity, which no
// JSON writer can put back. Numbers within half a unit of the largest float round to it.
void ReadInterval(const JsonView& settings, const char* member, float& field)
{
    using Limits = std::numeric_limits<float>;
    static const double s_rounds_to_max =
        static_cast<double>(Limits::max()) + std::ldexp(1.0, Limits::max_exponent - Limits::digits - 1);
    if (!settings[member].IsNumber())
        return;
    const double value = settings[member].GetDouble();
    const double magnitude = std::fabs(value);
    if (!(magnitude < s_rounds_to_max))
        return;
    field = magnitude <= Limits::max()
                ? static_cast<float>(value)
                : static_cast<float>(std::copysign(static_cast<double>(Limits::max()), value));
}
} // namespace

bool StreamCaptureSettingsDesc::operator==(const StreamCaptureSettingsDesc& other) const
{
    return m_screenshot_layer_enabled_by_frames == other.m_screenshot_layer_enabled_by_frames &&
           m_screenshot_layer_enabled_by_msec == other.m_screenshot_layer_enabled_by_msec &&
           m_screenshot_range_stride_in_frames == other.m_screenshot_range_stride_in_frames &&
           m_screenshot_range_stride_in_msec == other.m_screenshot_range_stride_in_msec &&
           m_deferred_stream_capture == other.m_deferred_stream_capture &&
           m_key_framing_time == other.m_key_framing_time && m_key_interval == other.m_key_interval &&
           m_key_framing_input == other.m_key_framing_input && m_hud_layer == other.m_hud_layer &&
           m_metrics_layer == other.m_metrics_layer;
}

bool StreamCaptureSettingsDesc::IsDefault() const
{
    return *this == StreamCaptureSettingsDesc();
}

void StreamCaptureSettingsDesc::SetDefaults()
{
    *this = StreamCaptureSettingsDesc();
}

bool& StreamCaptureSettingsDesc::SelectScreenshotLayerEnabled(uint32_t mode)
{
    return mode == 1 ? m_screenshot_layer_enabled_by_msec : m_screenshot_layer_enabled_by_frames;
}

int64_t& StreamCaptureSettingsDesc::SelectScreenshotRangeStride(uint32_t mode)
{
    return mode == 1 ? m_screenshot_range_stride_in_msec : m_screenshot_range_stride_in_frames;
}

bool StreamCaptureSettingsDesc::Read(const rapidjson::Value& value, const rapidjson::Value*)
{
    const JsonView jval(value);
    if (!ZOV_CHECK(jval.IsObject()))
        return false;
    if (!jval.HasMember(g_stream_capture_settings_member))
        return true;
    if (!ZOV_CHECK(jval[g_stream_capture_settings_member].IsObject()))
        return false;
    const JsonView settings = jval[g_stream_capture_settings_member];
    ReadSwitch(settings, g_screenshot_layer_enabled_by_frames, m_screenshot_layer_enabled_by_frames);
    ReadSwitch(settings, g_screenshot_layer_enabled_by_msec, m_screenshot_layer_enabled_by_msec);
    ReadStride(settings, g_screenshot_range_stride_in_frames, m_screenshot_range_stride_in_frames);
    ReadStride(settings, g_screenshot_range_stride_in_msec, m_screenshot_range_stride_in_msec);
    ReadSwitch(settings, g_deferred_stream_capture, m_deferred_stream_capture);
    ReadSwitch(settings, g_key_framing_time, m_key_framing_time);
    ReadInterval(settings, g_key_interval, m_key_interval);
    ReadSwitch(settings, g_key_framing_input, m_key_framing_input);
    ReadSwitch(settings, g_hud_layer, m_hud_layer);
    ReadSwitch(settings, g_metrics_layer, m_metrics_layer);
    return true;
}

bool StreamCaptureSettingsDesc::Write(rapidjson::Value& jparent, rapidjson::Document& jdoc)
{
    if (!ZOV_CHECK(jparent.IsObject()))
        return false;
    // JSON has no number for it: the document would be cut short where it stands.
    if (!ZOV_CHECK(std::isfinite(m_key_interval)))
        return false;
    auto& allocator = jdoc.GetAllocator();
    rapidjson::Value settings(rapidjson::kObjectType);
    const auto add = [&](const char* member, rapidjson::Value value)
    {
        settings.AddMember(KeyRef(member), value, allocator);
    };
    add(g_screenshot_layer_enabled_by_frames, rapidjson::Value(m_screenshot_layer_enabled_by_frames));
    add(g_screenshot_layer_enabled_by_msec, rapidjson::Value(m_screenshot_layer_enabled_by_msec));
    add(g_screenshot_range_stride_in_frames, rapidjson::Value(m_screenshot_range_stride_in_frames));
    add(g_screenshot_range_stride_in_msec, rapidjson::Value(m_screenshot_range_stride_in_msec));
    add(g_deferred_stream_capture, rapidjson::Value(m_deferred_stream_capture));
    add(g_key_framing_time, rapidjson::Value(m_key_framing_time));
    add(g_key_interval, rapidjson::Value(static_cast<double>(m_key_interval)));
    add(g_key_framing_input, rapidjson::Value(m_key_framing_input));
    add(g_hud_layer, rapidjson::Value(m_hud_layer));
    add(g_metrics_layer, rapidjson::Value(m_metrics_layer));
    jparent.AddMember(KeyRef(g_stream_capture_settings_member), settings, allocator);
    return true;
}
} // namespace Vigilo
} // namespace ZOV
