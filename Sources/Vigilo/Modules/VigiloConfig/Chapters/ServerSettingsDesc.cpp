#include "Vigilo/Modules/VigiloConfig/Chapters/ServerSettingsDesc.h"

#include "Utils/Logging/Log.h"
#include "Utils/Utils/OsUtils.h"
#include "Vigilo/Modules/VigiloConfig/ConfigKeys.h"
#include "Vigilo/Modules/VigiloConfig/JsonAccess.h"

namespace ZOV
{
namespace Vigilo
{
namespace
{
LauncherSettings MakeDefaultLauncherSettings()
{
    LauncherSettings settings;
    settings.m_capture_files_location = OS_UTILS::GetDocumentsFolderUtf8();
    return settings;
}

} // namespace

// Made on first use rather than while the library loads, so that the Documents folder is looked up
// in the environment the host has set up, and safely for chapters made by other initialisers.
const LauncherSettings& DefaultLauncherSettings()
{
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
    m_allow_remote_connections = defaults.m_allow_remote_connections;
    m_app_connection_port = defaults.m_app_connection_port;
    m_sa_connection_port = defaults.m_sa_connection_port;
    m_global_injection_type = defaults.m_global_injection_type;
    m_is_tracing_enabled = defaults.m_is_tracing_enabled;
    m_capture_files_location = defaults.m_capture_files_location;
}

bool ServerSettingsDesc::operator==(const ServerSettingsDesc& other) const
{
    return m_allow_remote_connections == other.m_allow_remote_connections &&
           m_app_connection_port == other.m_app_connection_port &&
           m_sa_connection_port == other.m_sa_connection_port &&
           m_global_injection_type == other.m_global_injection_type &&
           m_is_tracing_enabled == other.m_is_tracing_enabled &&
           m_capture_files_location == other.m_capture_files_location;
}

bool ServerSettingsDesc::IsDefault() const
{
    return *this == ServerSettingsDesc();
}

std::string ServerSettingsDesc::GetCaptureFilesLocation(const LauncherSettings* override_settings) const
{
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
    SetDefaults();
    if (!jval.HasMember(g_server_settings_member))
        return true;
    if (!ZOV_CHECK(jval[g_server_settings_member].IsObject()))
        return false;
    const JsonView server_settings_object = jval[g_server_settings_member];

    if (server_settings_object.HasMember(g_allow_remote_connections_member))
    {
        if (!ZOV_CHECK(server_settings_object[g_allow_remote_connections_member].IsBool()))
            return false;
        m_allow_remote_connections = server_settings_object[g_allow_remote_connections_member].GetBool();
    }
    if (server_settings_object.HasMember(g_app_connection_port_member))
    {
        if (!ZOV_CHECK(server_settings_object[g_app_connection_port_member].IsInt()))
            return false;
        m_app_connection_port = server_settings_object[g_app_connection_port_member].GetInt();
    }
    if (server_settings_object.HasMember(g_sa_connection_port_member))
    {
        if (!ZOV_CHECK(server_settings_object[g_sa_connection_port_member].IsInt()))
            return false;
        m_sa_connection_port = server_settings_object[g_sa_connection_port_member].GetInt();
    }
    if (server_settings_object.HasMember(g_global_injection_type_member))
    {
        if (!ZOV_CHECK(server_settings_object[g_global_injection_type_member].IsInt()))
            return false;
        const uint32_t global_injection_type =
            static_cast<uint32_t>(server_settings_object[g_global_injection_type_member].GetInt());
        if (!ZOV_CHECK(static_cast<uint32_t>(ApiType::Undefined) < global_injection_type &&
                       global_injection_type < static_cast<uint32_t>(ApiType::Count)))
            return false;
        m_global_injection_type = static_cast<int32_t>(global_injection_type);
    }
    if (server_settings_object.HasMember(g_is_tracing_enabled_member))
    {
        if (!ZOV_CHECK(server_settings_object[g_is_tracing_enabled_member].IsBool()))
            return false;
        m_is_tracing_enabled = server_settings_object[g_is_tracing_enabled_member].GetBool();
    }
    if (server_settings_object.HasMember(g_capture_files_location))
    {
        if (!ZOV_CHECK(server_settings_object[g_capture_files_location].IsString()))
            return false;
        m_capture_files_location = server_settings_object[g_capture_files_location].GetString();
    }
    return true;
}

bool ServerSettingsDesc::Write(rapidjson::Value& jparent, rapidjson::Document& jdoc)
{
    if (IsDefault())
        return true;
    if (!ZOV_CHECK(jparent.IsObject()))
        return false;
    const ServerSettingsDesc defaults;
    auto& allocator = jdoc.GetAllocator();
    rapidjson::Value settings(rapidjson::kObjectType);
    if (m_allow_remote_connections != defaults.m_allow_remote_connections)
        settings.AddMember(KeyRef(g_allow_remote_connections_member),
                           rapidjson::Value(m_allow_remote_connections), allocator);
    if (m_app_connection_port != defaults.m_app_connection_port)
        settings.AddMember(KeyRef(g_app_connection_port_member), rapidjson::Value(m_app_connection_port),
                           allocator);
    if (m_sa_connection_port != defaults.m_sa_connection_port)
        settings.AddMember(KeyRef(g_sa_connection_port_member), rapidjson::Value(m_sa_connection_port),
                           allocator);
    if (m_global_injection_type != defaults.m_global_injection_type)
        settings.AddMember(KeyRef(g_global_injection_type_member), rapidjson::Value(m_global_injection_type),
                           allocator);
    if (m_is_tracing_enabled != defaults.m_is_tracing_enabled)
        settings.AddMember(KeyRef(g_is_tracing_enabled_member), rapidjson::Value(m_is_tracing_enabled),
                           allocator);
    if (m_capture_files_location != defaults.m_capture_files_location)
        settings.AddMember(KeyRef(g_capture_files_location), CopyString(m_capture_files_location, jdoc),
                           allocator);
    jparent.AddMember(KeyRef(g_server_settings_member), settings, allocator);
    return true;
}
} // namespace Vigilo
} // namespace ZOV
