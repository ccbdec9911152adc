#pragma once

#include "Vigilo/Modules/VigiloConfig/Chapters/ChapterFields.h"
#include "Vigilo/Modules/VigiloConfig/Chapters/OptionDesc.h"
#include "Vigilo/Modules/VigiloConfig/ConfigKeys.h"
#include "Vigilo/Modules/VigiloConfig/JsonAccess.h"
#include "Vigilo/Modules/VigiloConfig/JsonSerializable.h"

#include <cstdint>

namespace ZOV
{
namespace Vigilo
{
// The built-in frame delimiters, the first of each list enabled.
OptionDescList DefaultGlFrameDelimiters();
OptionDescList DefaultDx12FrameDelimiters();

// The members of the chapter, in file order: a delimiter list is written only when it holds any, a
// delimiter value or the frame count always.
#define ZOV_FRAME_CAPTURE_FIELDS(FIELD, object)                                                              \
    FIELD(object, OptionDescList, m_gl_frame_delimiters, g_gl_frame_delimiters_member, Delimiters,           \
          DefaultGlFrameDelimiters())                                                                        \
    FIELD(object, int32_t, m_gl_delimeter_value, g_gl_delimeter_value_member, Int, 0)                        \
    FIELD(object, OptionDescList, m_dx12_frame_delimiters, g_dx12_frame_delimiters_member, Delimiters,       \
          DefaultDx12FrameDelimiters())                                                                      \
    FIELD(object, int32_t, m_frame_count_to_capture, g_frame_count_to_capture_member, Int, 1)                \
    FIELD(object, int32_t, m_dx12_delimeter_value, g_dx12_delimeter_value_member, Int, 0)

// The frame delimiters of OpenGL and Direct3D 12, their delimiter values and the frame count, under
// "frame_capture_settings".
class FrameCaptureSettingsDesc : public IJsonSerializable
{
public:
    FrameCaptureSettingsDesc() = default;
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

    ZOV_FRAME_CAPTURE_FIELDS(ZOV_FIELD_DECLARE, )
};
} // namespace Vigilo
} // namespace ZOV
