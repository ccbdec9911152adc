#pragma once

#include "Vigilo/Modules/VigiloConfig/Chapters/OptionDesc.h"
#include "Vigilo/Modules/VigiloConfig/JsonAccess.h"
#include "Vigilo/Modules/VigiloConfig/JsonSerializable.h"

#include <cstdint>

namespace ZOV
{
namespace Vigilo
{
// The frame delimiters of OpenGL and Direct3D 12, their delimiter values and the frame count, under
// "frame_capture_settings".
class FrameCaptureSettingsDesc : public IJsonSerializable
{
public:
    FrameCaptureSettingsDesc();
    FrameCaptureSettingsDesc(const FrameCaptureSettingsDesc&) = default;
    FrameCaptureSettingsDesc& operator=(const FrameCaptureSettingsDesc&) = default;

    bool Read(const rapidjson::Value& value, const rapidjson::Value* name) override;
    bool Write(rapidjson::Value& jparent, rapidjson::Document& jdoc) override;

    bool operator==(const FrameCaptureSettingsDesc& other) const;
    bool operator!=(const FrameCaptureSettingsDesc& other) const { return !(*this == other); }

    bool IsDefault() const;
    void SetDefaults();

    bool ReadDelimeters(const JsonView& settings_object, OptionDescList& list, const char* value_member);
    int32_t ReadIntValue(const JsonView& settings_object, const char* value_member);
    bool WriteDelimeters(rapidjson::Value& settings_object, rapidjson::Document& jdoc, OptionDescList& list,
                         const char* value_member);

    OptionDescList m_gl_frame_delimiters;
    OptionDescList m_dx12_frame_delimiters;
    int32_t m_frame_count_to_capture = 1;
    int32_t m_gl_delimeter_value = 0;
    int32_t m_dx12_delimeter_value = 0;
};
} // namespace Vigilo
} // namespace ZOV
