#include "Vigilo/Modules/VigiloConfig/Chapters/StreamCaptureSettingsDesc.h"

#include "Utils/Logging/Log.h"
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

// Each member is read by the helper of its kind.
#define ZOV_READ_STREAM_SETTING(object, type, member, key, kind, default_value)                              \
    Read##kind(object, key, member);

bool StreamCaptureSettingsDesc::operator==(const StreamCaptureSettingsDesc& other) const
{
    return true ZOV_STREAM_CAPTURE_FIELDS(ZOV_FIELD_EQUALS, );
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
    ZOV_STREAM_CAPTURE_FIELDS(ZOV_READ_STREAM_SETTING, settings)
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
    ZOV_STREAM_CAPTURE_FIELDS(ZOV_FIELD_WRITE, settings)
    jparent.AddMember(KeyRef(g_stream_capture_settings_member), settings, allocator);
    return true;
}
} // namespace Vigilo
} // namespace ZOV
