#pragma once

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

// The launcher's own settings record; this library uses the six settings of the server chapter.
struct LauncherSettings
{
    bool m_allow_remote_connections = false;
    int32_t m_app_connection_port = 12721;
    int32_t m_sa_connection_port = 27072;
    int32_t m_global_injection_type = static_cast<int32_t>(ApiType::Undefined);
    bool m_is_tracing_enabled = false;
    std::string m_capture_files_location;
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

    bool m_allow_remote_connections = false;
    int32_t m_app_connection_port = 0;
    int32_t m_sa_connection_port = 0;
    int32_t m_global_injection_type = 0;
    bool m_is_tracing_enabled = false;
    std::string m_capture_files_location;
};
} // namespace Vigilo
} // namespace ZOV
