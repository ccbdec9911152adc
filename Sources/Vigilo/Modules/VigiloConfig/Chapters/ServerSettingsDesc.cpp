/*
 * Reads and writes the server chapter against one shared default record. That record is built
 * once, with the capture folder filled in at run time; SetDefaults copies it into a chapter, Read
 * starts from it, and Write leaves out whatever equals it. A file saved with the default folder
 * therefore names no folder, and takes the one of the host that loads it.
 */
#include "Vigilo/Modules/VigiloConfig/Chapters/ServerSettingsDesc.h"

#include "Utils/Logging/Log.h"
#include "Utils/Utils/OsUtils.h"

namespace ZOV
{
namespace Vigilo
{
namespace
{
LauncherSettings MakeDefaultLauncherSettings()
{
    LauncherSettings settings;
    // The field list can only give an empty string as the folder's default, so the real one is put
    // in here.
    settings.m_capture_files_location = OS_UTILS::GetDocumentsFolderUtf8();
    return settings;
}

} // namespace

// An injection type outside the API range fails the read.
#define ZOV_FIELD_TAKE_ApiType(object, member, key)                                                          \
    if (!ZOV_CHECK(object[key].IsInt()))                                                                     \
        return false;                                                                                        \
    const uint32_t global_injection_type = static_cast<uint32_t>(object[key].GetInt());                      \
    if (!ZOV_CHECK(static_cast<uint32_t>(ApiType::Undefined) < global_injection_type &&                      \
                   global_injection_type < static_cast<uint32_t>(ApiType::Count)))                           \
        return false;                                                                                        \
    member = static_cast<int32_t>(global_injection_type);

// Only a member that differs from its default is written.
#define ZOV_WRITE_IF_CHANGED(object, type, member, key, kind, default_value)                                 \
    if (member != defaults.member)                                                                           \
    {                                                                                                        \
        ZOV_FIELD_WRITE(object, type, member, key, kind, default_value)                                      \
    }

// Made on first use rather than while the library loads, so that the Documents folder is looked up
// in the environment the host has set up, and safely for chapters made by other initialisers.
const LauncherSettings& DefaultLauncherSettings()
{
    // The folder is looked up once per process; a Documents folder that moves later is not
    // noticed.
    static const LauncherSettings s_defaults = MakeDefaultLauncherSettings();
    return s_defaults;
}

ServerSettingsDesc::ServerSettingsDesc()
{
    SetDefaults();
}

void ServerSettingsDesc::SetDefaults()
{
    const LauncherSettings& defaults = DefaultLauncherSettings();
    ZOV_SERVER_SETTINGS_FIELDS(ZOV_FIELD_COPY, defaults)
}

bool ServerSettingsDesc::operator==(const ServerSettingsDesc& other) const
{
    return true ZOV_SERVER_SETTINGS_FIELDS(ZOV_FIELD_EQUALS, );
}

bool ServerSettingsDesc::IsDefault() const
{
    // The temporary is filled from the shared record, so the comparison is with the run-time
    // folder and not with the empty string of the field list.
    return *this == ServerSettingsDesc();
}

std::string ServerSettingsDesc::GetCaptureFilesLocation(const LauncherSettings* override_settings) const
{
    // An override still at the default folder counts as not set, so that it does not hide a folder
    // read from the file.
    if (override_settings != nullptr &&
        override_settings->m_capture_files_location != DefaultLauncherSettings().m_capture_files_location)
        return override_settings->m_capture_files_location;
    return m_capture_files_location;
}

bool ServerSettingsDesc::Read(const rapidjson::Value& value, const rapidjson::Value*)
{
    const JsonView jval(value);
    if (!ZOV_CHECK(jval.IsObject()))
        return false;
    // Resetting before the chapter is looked for keeps values of an earlier read from surviving a
    // file without it.
    SetDefaults();
    if (!jval.HasMember(g_server_settings_member))
        return true;
    if (!ZOV_CHECK(jval[g_server_settings_member].IsObject()))
        return false;
    const JsonView server_settings_object = jval[g_server_settings_member];

    // An injection type must be from 1 to 6. The default 0 would fail here, so Write has to go on
    // leaving it out; -1 becomes 4294967295 in the cast and fails the upper bound.
    ZOV_SERVER_SETTINGS_FIELDS(ZOV_FIELD_READ_OPTIONAL, server_settings_object)
    return true;
}

bool ServerSettingsDesc::Write(rapidjson::Value& jparent, rapidjson::Document& jdoc)
{
    // Tested before jparent, so a chapter at its defaults succeeds whatever kind of value jparent
    // is.
    if (IsDefault())
        return true;
    if (!ZOV_CHECK(jparent.IsObject()))
        return false;
    // ZOV_WRITE_IF_CHANGED looks for a local of this name. With only m_app_connection_port
    // changed, from 12721 to 13000, settings ends up with that single member.
    const ServerSettingsDesc defaults;
    auto& allocator = jdoc.GetAllocator();
    rapidjson::Value settings(rapidjson::kObjectType);
    ZOV_SERVER_SETTINGS_FIELDS(ZOV_WRITE_IF_CHANGED, settings)
    jparent.AddMember(KeyRef(g_server_settings_member), settings, allocator);
    return true;
}
} // namespace Vigilo
} // namespace ZOV
