#pragma once

#include <array>
#include <cstdint>

namespace ZOV
{
namespace Vigilo
{
// One bit per top-level member of the configuration whose chapter changed in one read.
using ConfigChangeFlags = uint32_t;

namespace ConfigChange
{
inline constexpr ConfigChangeFlags ServerSettings = 0x1;
inline constexpr ConfigChangeFlags IpWhitelist = 0x2;
inline constexpr ConfigChangeFlags DesktopApps = 0x4;
inline constexpr ConfigChangeFlags UwpApps = 0x8;
inline constexpr ConfigChangeFlags KeyboardShortcuts = 0x10;
inline constexpr ConfigChangeFlags TriggersSettings = 0x20;
inline constexpr ConfigChangeFlags TracingSettings = 0x40;
inline constexpr ConfigChangeFlags MetricSettings = 0x80;
inline constexpr ConfigChangeFlags StreamCaptureSettings = 0x100;
inline constexpr ConfigChangeFlags FrameCaptureSettings = 0x200;
inline constexpr ConfigChangeFlags SyntheticMetricsSettings = 0x400;
inline constexpr ConfigChangeFlags None = 0;
} // namespace ConfigChange

// A top-level member of the file with the bit that reports its change (none for the version).
struct ConfigMember
{
    const char* m_name;
    ConfigChangeFlags m_flag;
};

inline constexpr std::array<ConfigMember, 12> g_config_members = {{
    {"server_settings", ConfigChange::ServerSettings},
    {"ip_whitelist", ConfigChange::IpWhitelist},
    {"desktop_apps", ConfigChange::DesktopApps},
    {"uwp_apps", ConfigChange::UwpApps},
    {"keyboard_shortcuts", ConfigChange::KeyboardShortcuts},
    {"triggers_settings", ConfigChange::TriggersSettings},
    {"tracing_settings", ConfigChange::TracingSettings},
    {"metric_settings", ConfigChange::MetricSettings},
    {"stream_capture_settings", ConfigChange::StreamCaptureSettings},
    {"frame_capture_settings", ConfigChange::FrameCaptureSettings},
    {"synthetic_metrics_settings", ConfigChange::SyntheticMetricsSettings},
    {"config_version", ConfigChange::None},
}};
} // namespace Vigilo
} // namespace ZOV
