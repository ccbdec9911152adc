#include "Vigilo/Modules/VigiloConfig/Chapters/FrameCaptureSettingsDesc.h"

#include "Utils/Logging/Log.h"
#include "Vigilo/Modules/VigiloConfig/ConfigKeys.h"

namespace ZOV
{
namespace Vigilo
{
namespace
{
OptionDescList DefaultGlDelimiters()
{
    return {{"SwapBuffers", true}, {"SetCurrentContext", false}, {"glBlitFramebuffer", false},
            {"glClear", false},    {"glFinish", false},          {"glFlush", false}};
}

OptionDescList DefaultDx12Delimiters()
{
    return {{"Present", true}, {"ExecuteCommandList", false}};
}
} // namespace

FrameCaptureSettingsDesc::FrameCaptureSettingsDesc()
{
    SetDefaults();
}

void FrameCaptureSettingsDesc::SetDefaults()
{
    m_gl_frame_delimiters = DefaultGlDelimiters();
    m_dx12_frame_delimiters = DefaultDx12Delimiters();
    m_frame_count_to_capture = 1;
    m_gl_delimeter_value = 0;
    m_dx12_delimeter_value = 0;
}

bool FrameCaptureSettingsDesc::operator==(const FrameCaptureSettingsDesc& other) const
{
    return m_gl_frame_delimiters == other.m_gl_frame_delimiters &&
           m_dx12_frame_delimiters == other.m_dx12_frame_delimiters &&
           m_frame_count_to_capture == other.m_frame_count_to_capture &&
           m_gl_delimeter_value == other.m_gl_delimeter_value &&
           m_dx12_delimeter_value == other.m_dx12_delimeter_value;
}

bool FrameCaptureSettingsDesc::IsDefault() const
{
    static const FrameCaptureSettingsDesc s_defaults;
    return *this == s_defaults;
}

bool FrameCaptureSettingsDesc::Read(const rapidjson::Value& value, const rapidjson::Value*)
{
    const JsonView jval(value);
    if (!ZOV_CHECK(jval.IsObject()))
        return false;
    if (!jval.HasMember(g_frame_capture_settings_member))
        return true;
    if (!ZOV_CHECK(jval[g_frame_capture_settings_member].IsObject()))
        return false;
    const JsonView settings_object = jval[g_frame_capture_settings_member];
    m_gl_frame_delimiters.clear();
    m_dx12_frame_delimiters.clear();
    // Every member is read whatever the earlier ones gave; only the lists decide the result.
    const bool gl_read = ReadDelimeters(settings_object, m_gl_frame_delimiters, g_gl_frame_delimiters_member);
    m_gl_delimeter_value = ReadIntValue(settings_object, g_gl_delimeter_value_member);
    const bool dx12_read =
        ReadDelimeters(settings_object, m_dx12_frame_delimiters, g_dx12_frame_delimiters_member);
    m_frame_count_to_capture = ReadIntValue(settings_object, g_frame_count_to_capture_member);
    m_dx12_delimeter_value = ReadIntValue(settings_object, g_dx12_delimeter_value_member);
    return gl_read && dx12_read;
}

bool FrameCaptureSettingsDesc::ReadDelimeters(const JsonView& settings_object, OptionDescList& list,
                                              const char* value_member)
{
    if (!settings_object.HasMember(value_member))
        return true;
    if (!ZOV_CHECK(settings_object[value_member].IsArray()))
        return false;
    bool result = true;
    for (const rapidjson::Value& option_value : settings_object[value_member].Elements())
    {
        OptionDesc frame_delimiter(std::string(), false);
        if (!ZOV_CHECK(frame_delimiter.Read(option_value, nullptr)))
        {
            result = false;
            continue;
        }
        list.push_back(frame_delimiter);
    }
    return result;
}

int32_t FrameCaptureSettingsDesc::ReadIntValue(const JsonView& settings_object, const char* value_member)
{
    if (!ZOV_CHECK(settings_object.HasMember(value_member)))
        return 0;
    if (!ZOV_CHECK(settings_object[value_member].IsInt()))
        return 0;
    return settings_object[value_member].GetInt();
}

bool FrameCaptureSettingsDesc::Write(rapidjson::Value& jparent, rapidjson::Document& jdoc)
{
    if (!ZOV_CHECK(jparent.IsObject()))
        return false;
    auto& allocator = jdoc.GetAllocator();
    rapidjson::Value settings_object(rapidjson::kObjectType);
    const bool gl_written =
        WriteDelimeters(settings_object, jdoc, m_gl_frame_delimiters, g_gl_frame_delimiters_member);
    settings_object.AddMember(KeyRef(g_gl_delimeter_value_member), rapidjson::Value(m_gl_delimeter_value),
                              allocator);
    const bool dx12_written =
        WriteDelimeters(settings_object, jdoc, m_dx12_frame_delimiters, g_dx12_frame_delimiters_member);
    settings_object.AddMember(KeyRef(g_frame_count_to_capture_member),
                              rapidjson::Value(m_frame_count_to_capture), allocator);
    settings_object.AddMember(KeyRef(g_dx12_delimeter_value_member), rapidjson::Value(m_dx12_delimeter_value),
                              allocator);
    jparent.AddMember(KeyRef(g_frame_capture_settings_member), settings_object, allocator);
    return gl_written && dx12_written;
}

bool FrameCaptureSettingsDesc::WriteDelimeters(rapidjson::Value& settings_object, rapidjson::Document& jdoc,
                                               OptionDescList& list, const char* value_member)
{
    if (list.empty())
        return true;
    rapidjson::Value frame_delimiters_array(rapidjson::kArrayType);
    bool result = true;
    for (OptionDesc& frame_delimiter : list)
    {
        if (!ZOV_CHECK(frame_delimiter.Write(frame_delimiters_array, jdoc)))
            result = false;
    }
    settings_object.AddMember(KeyRef(value_member), frame_delimiters_array, jdoc.GetAllocator());
    return result;
}
} // namespace Vigilo
} // namespace ZOV
