#pragma once

#include "Vigilo/Modules/VigiloConfig/JsonSerializable.h"

#include <cstdint>

namespace ZOV
{
namespace Vigilo
{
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

    bool m_screenshot_layer_enabled_by_frames = false;
    bool m_screenshot_layer_enabled_by_msec = true;
    int64_t m_screenshot_range_stride_in_frames = 100;
    int64_t m_screenshot_range_stride_in_msec = 5000;
    bool m_deferred_stream_capture = false;
    bool m_key_framing_time = false;
    float m_key_interval = 4.0f;
    bool m_key_framing_input = false;
    bool m_hud_layer = true;
    bool m_metrics_layer = true;
};
} // namespace Vigilo
} // namespace ZOV
