/*
 * Moves the frame capture chapter between its members and JSON by expanding one field list with a
 * different macro for each task, so reset, comparison, read and write stay in step. The kind
 * column picks a read and a write macro by token pasting: Delimiters goes through the list
 * helpers, Int through the integer ones. A delimiter entry that fails turns the result false but
 * does not stop the pass, so a false result can come with changed fields.
 */
#include "Vigilo/Modules/VigiloConfig/Chapters/FrameCaptureSettingsDesc.h"

#include "Utils/Logging/Log.h"

namespace ZOV
{
namespace Vigilo
{
// Every member is read whatever the earlier ones gave; only the lists decide the result.
#define ZOV_READ_FRAME_SETTING(object, type, member, key, kind, default_value)                               \
    ZOV_READ_FRAME_##kind(object, member, key)
// The list is emptied before the key is looked up, since ReadDelimeters only appends. A key absent
// from the chapter object therefore gives an empty list, which matches the writer leaving empty
// lists out. The expansion needs a local named result.
#define ZOV_READ_FRAME_Delimiters(object, member, key)                                                       \
    member.clear();                                                                                          \
    if (!ReadDelimeters(object, member, key))                                                                \
        result = false;
#define ZOV_READ_FRAME_Int(object, member, key) member = ReadIntValue(object, key);

#define ZOV_WRITE_FRAME_SETTING(object, type, member, key, kind, default_value)                              \
    ZOV_WRITE_FRAME_##kind(object, type, member, key, kind, default_value)
#define ZOV_WRITE_FRAME_Delimiters(object, type, member, key, kind, default_value)                           \
    if (!WriteDelimeters(object, jdoc, member, key))                                                         \
        result = false;
// Defined without parameters, so the arguments after the pasted name go straight to the shared
// write macro, which needs locals named jdoc and allocator.
#define ZOV_WRITE_FRAME_Int ZOV_FIELD_WRITE

OptionDescList DefaultGlFrameDelimiters()
{
    return {{"SwapBuffers", true}, {"SetCurrentContext", false}, {"glBlitFramebuffer", false},
            {"glClear", false},    {"glFinish", false},          {"glFlush", false}};
}

OptionDescList DefaultDx12FrameDelimiters()
{
    return {{"Present", true}, {"ExecuteCommandList", false}};
}

void FrameCaptureSettingsDesc::SetDefaults()
{
    ZOV_FRAME_CAPTURE_FIELDS(ZOV_FIELD_RESET, )
}

bool FrameCaptureSettingsDesc::operator==(const FrameCaptureSettingsDesc& other) const
{
    return true ZOV_FRAME_CAPTURE_FIELDS(ZOV_FIELD_EQUALS, );
}

bool FrameCaptureSettingsDesc::IsDefault() const
{
    // Built on the first call and kept. Its values come from the same default column that
    // SetDefaults uses, so a reset object compares equal to it.
    static const FrameCaptureSettingsDesc s_defaults;
    return *this == s_defaults;
}

bool FrameCaptureSettingsDesc::Read(const rapidjson::Value& value, const rapidjson::Value*)
{
    const JsonView jval(value);
    if (!ZOV_CHECK(jval.IsObject()))
        return false;
    // A file without the chapter is a success and leaves every field as it was, unlike a chapter
    // that is present but lacks a key.
    if (!jval.HasMember(g_frame_capture_settings_member))
        return true;
    if (!ZOV_CHECK(jval[g_frame_capture_settings_member].IsObject()))
        return false;
    const JsonView settings_object = jval[g_frame_capture_settings_member];
    bool result = true;
    ZOV_FRAME_CAPTURE_FIELDS(ZOV_READ_FRAME_SETTING, settings_object)
    return result;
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
            // A bad entry is dropped and the rest are still read: of three entries with the second
            // one bad, two are appended and the result is false.
            continue;
        }
        list.push_back(frame_delimiter);
    }
    return result;
}

// Gives 0 both for an absent member and for one that is not an int, so a caller cannot tell either
// from a stored 0.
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
    bool result = true;
    ZOV_FRAME_CAPTURE_FIELDS(ZOV_WRITE_FRAME_SETTING, settings_object)
    jparent.AddMember(KeyRef(g_frame_capture_settings_member), settings_object, allocator);
    return result;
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
    // The array is attached even when an entry failed, with whatever the other entries added to
    // it.
    settings_object.AddMember(KeyRef(value_member), frame_delimiters_array, jdoc.GetAllocator());
    return result;
}
} // namespace Vigilo
} // namespace ZOV
