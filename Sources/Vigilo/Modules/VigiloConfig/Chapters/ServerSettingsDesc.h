#pragma once

#include "Vigilo/Modules/VigiloConfig/Chapters/ChapterFields.h"
#include "Vigilo/Modules/VigiloConfig/ConfigKeys.h"
#include "Vigilo/Modules/VigiloConfig/JsonSerializable.h"

#include <cstdint>
#include <string>

namespace ZOV
{
namespace Vigilo
{
// The capture APIs; the values between Undefined and Count name one API each.
enum class ApiType : uint32_t
{
    Undefined = 0,
    Count = 7
};

// The six settings of the server chapter, in file order. The injection type is an integer naming one
// capture API; the capture folder's default is looked up at run time (see DefaultLauncherSettings).
#define ZOV_SERVER_SETTINGS_FIELDS(FIELD, object)                                                            \
    FIELD(object, bool, m_allow_remote_connections, g_allow_remote_connections_member, Bool, false)          \
    FIELD(object, int32_t, m_app_connection_port, g_app_connection_port_member, Int, 12721)                  \
    FIELD(object, int32_t, m_sa_connection_port, g_sa_connection_port_member, Int, 27072)                    \
    FIELD(object, int32_t, m_global_injection_type, g_global_injection_type_member, ApiType,                 \
          static_cast<int32_t>(ApiType::Undefined))                                                          \
    FIELD(object, bool, m_is_tracing_enabled, g_is_tracing_enabled_member, Bool, false)                      \
    FIELD(object, std::string, m_capture_files_location, g_capture_files_location, String, std::string())

// The launcher's own settings record; this library uses the six settings of the server chapter.
struct LauncherSettings
{
    ZOV_SERVER_SETTINGS_FIELDS(ZOV_FIELD_DECLARE, )
};

// The process-wide default record; its capture folder is the suite folder under Documents ("" when that
// folder can be neither found nor created).
const LauncherSettings& DefaultLauncherSettings();

class ServerSettingsDesc : public IJsonSerializable
{
public:
    ServerSettingsDesc();
    ServerSettingsDesc(const ServerSettingsDesc&) = default;
    ServerSettingsDesc& operator=(const ServerSettingsDesc&) = default;

    // jval is the root object of the file.
    bool Read(const rapidjson::Value& value, const rapidjson::Value* name) override;
    // Writes only the members that differ from their defaults, and nothing at all at the defaults.
    bool Write(rapidjson::Value& jparent, rapidjson::Document& jdoc) override;

    bool operator==(const ServerSettingsDesc& other) const;
    bool operator!=(const ServerSettingsDesc& other) const { return !(*this == other); }

    bool IsDefault() const;
    void SetDefaults();

    // The override's folder when one is given and it differs from the default record's, else ours.
    std::string GetCaptureFilesLocation(const LauncherSettings* override_settings) const;

    ZOV_SERVER_SETTINGS_FIELDS(ZOV_FIELD_DECLARE, )
};
} // namespace Vigilo
} // namespace ZOV
