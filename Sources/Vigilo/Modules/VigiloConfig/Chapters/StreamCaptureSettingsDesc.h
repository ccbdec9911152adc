#pragma once

#include "Vigilo/Modules/VigiloConfig/Chapters/ChapterFields.h"
#include "Vigilo/Modules/VigiloConfig/ConfigKeys.h"
#include "Vigilo/Modules/VigiloConfig/JsonSerializable.h"

#include <cstdint>

namespace ZOV
{
namespace Vigilo
{
// The members of the chapter, in file order. A switch is a boolean, a stride a signed 64-bit integer and
// the key interval any number.
#define ZOV_STREAM_CAPTURE_FIELDS(FIELD, object)                                                             \
    FIELD(object, bool, m_screenshot_layer_enabled_by_frames, g_screenshot_layer_enabled_by_frames, Switch,  \
          false)                                                                                             \
    FIELD(object, bool, m_screenshot_layer_enabled_by_msec, g_screenshot_layer_enabled_by_msec, Switch,      \
          true)                                                                                              \
    FIELD(object, int64_t, m_screenshot_range_stride_in_frames, g_screenshot_range_stride_in_frames, Stride, \
          100)                                                                                               \
    FIELD(object, int64_t, m_screenshot_range_stride_in_msec, g_screenshot_range_stride_in_msec, Stride,     \
          5000)                                                                                              \
    FIELD(object, bool, m_deferred_stream_capture, g_deferred_stream_capture, Switch, false)                 \
    FIELD(object, bool, m_key_framing_time, g_key_framing_time, Switch, false)                               \
    FIELD(object, float, m_key_interval, g_key_interval, Interval, 4.0f)                                     \
    FIELD(object, bool, m_key_framing_input, g_key_framing_input, Switch, false)                             \
    FIELD(object, bool, m_hud_layer, g_hud_layer, Switch, true)                                              \
    FIELD(object, bool, m_metrics_layer, g_metrics_layer, Switch, true)

// The stream-capture settings under "stream_capture_settings". The screenshot settings come as one pair
// per mode: 0 counts frames, 1 milliseconds.
class StreamCaptureSettingsDesc : public IJsonSerializable
{
public:
    StreamCaptureSettingsDesc() = default;
    StreamCaptureSettingsDesc(const StreamCaptureSettingsDesc&) = default;
    StreamCaptureSettingsDesc& operator=(const StreamCaptureSettingsDesc&) = default;

    // Reports only a root or chapter of the wrong kind; a member of the wrong kind keeps its field.
    bool Read(const rapidjson::Value& value, const rapidjson::Value* name) override;
    // Writes all ten members, defaults included.
    bool Write(rapidjson::Value& jparent, rapidjson::Document& jdoc) override;

    bool operator==(const StreamCaptureSettingsDesc& other) const;
    bool operator!=(const StreamCaptureSettingsDesc& other) const { return !(*this == other); }

    bool IsDefault() const;
    void SetDefaults();

    // The pair of a screenshot mode: mode 1 the milliseconds pair, any other the frames pair.
    bool& SelectScreenshotLayerEnabled(uint32_t mode);
    int64_t& SelectScreenshotRangeStride(uint32_t mode);

    ZOV_STREAM_CAPTURE_FIELDS(ZOV_FIELD_DECLARE, )
};
} // namespace Vigilo
} // namespace ZOV
