/*
 * Gives the chapters one spelling of each key for both reading and writing, so the two directions
 * cannot drift apart. Lookup matches the exact text: changing a string here makes the value in
 * existing files count as absent. The order of the constants has no effect on the order in the
 * file, which follows the field lists and the writing code. The top-level names are also spelled
 * out as literals in g_config_members, so a change to one has to be made in both places.
 */
#pragma once

// The member names of the launcher configuration file. Constant arrays, so they exist before any code
// runs and every translation unit sees the same text; the documents refer to them without copying.

namespace ZOV
{
namespace Vigilo
{
// Top-level members.
inline constexpr char g_server_settings_member[] = "server_settings";
// Absent reads as an empty set, not as an error.
inline constexpr char g_ip_whitelist_member[] = "ip_whitelist";
// Desktop and UWP applications have separate change bits, 0x4 and 0x8, so a change in one list can
// be reported without the other.
inline constexpr char g_desktop_apps_member[] = "desktop_apps";
inline constexpr char g_uwp_apps_member[] = "uwp_apps";
inline constexpr char g_shortcuts_member[] = "keyboard_shortcuts";
// Honoured just when the singular spelling, g_trigger_settings_singular, is absent; with both
// present the triggers become the defaults.
inline constexpr char g_triggers_settings_member[] = "triggers_settings";
inline constexpr char g_tracing_settings_member[] = "tracing_settings";
inline constexpr char g_metric_settings_member[] = "metric_settings";
inline constexpr char g_stream_capture_settings_member[] = "stream_capture_settings";
inline constexpr char g_frame_capture_settings_member[] = "frame_capture_settings";
inline constexpr char g_synthetic_metrics_settings[] = "synthetic_metrics_settings";
// The one top-level member whose entry in g_config_members has no change bit. Absent reads as
// version 0.
inline constexpr char g_config_version[] = "config_version";

// Shared by several elements.
inline constexpr char g_name_member[] = "name";
// Same text as g_enabled, which the triggers use; they are separate constants, so editing one
// leaves the other as it is.
inline constexpr char g_enabled_member[] = "enabled";

// Server settings.
inline constexpr char g_allow_remote_connections_member[] = "allow_remote_connections";
inline constexpr char g_app_connection_port_member[] = "app_connection_port";
inline constexpr char g_sa_connection_port_member[] = "sa_connection_port";
inline constexpr char g_global_injection_type_member[] = "global_injection_type";
inline constexpr char g_is_tracing_enabled_member[] = "is_tracing_enabled";
inline constexpr char g_capture_files_location[] = "capture_files_location";

// Application records.
inline constexpr char g_command_line_member[] = "command_line";
inline constexpr char g_working_dir_member[] = "working_dir";
inline constexpr char g_environment_member[] = "environment";
inline constexpr char g_package_name_member[] = "package_name";
inline constexpr char g_user_model_id_member[] = "user_model_id";
inline constexpr char g_sid_member[] = "sid";

// Frame capture.
inline constexpr char g_gl_frame_delimiters_member[] = "gl_frame_delimiters";
inline constexpr char g_dx12_frame_delimiters_member[] = "dx12_frame_delimiters";
inline constexpr char g_frame_count_to_capture_member[] = "frame_count_to_capture";
// The spelling differs from that of the frame_delimiters keys above and is part of the file
// format, so it must match letter for letter.
inline constexpr char g_gl_delimeter_value_member[] = "gl_delimeter_value";
inline constexpr char g_dx12_delimeter_value_member[] = "dx12_delimeter_value";

// Stream capture.
inline constexpr char g_screenshot_layer_enabled_by_frames[] = "screenshot_layer_enabled_by_frames";
inline constexpr char g_screenshot_layer_enabled_by_msec[] = "screenshot_layer_enabled_by_msec";
inline constexpr char g_screenshot_range_stride_in_frames[] = "screenshot_range_stride_in_frames";
inline constexpr char g_screenshot_range_stride_in_msec[] = "screenshot_range_stride_in_msec";
inline constexpr char g_deferred_stream_capture[] = "deferred_stream_capture";
inline constexpr char g_key_framing_time[] = "key_framing_time";
inline constexpr char g_key_interval[] = "key_interval";
inline constexpr char g_key_framing_input[] = "key_framing_input";
inline constexpr char g_hud_layer[] = "hud_layer";
inline constexpr char g_metrics_layer[] = "metrics_layer";

// Triggers.
inline constexpr char g_trigger_settings_singular[] = "trigger_settings";
// This key and the four after it are all required in each element of the triggers array.
inline constexpr char g_condition[] = "condition";
// An integer from 0 to 3; another integer reads as 0.
inline constexpr char g_trigger_action[] = "trigger_action";
inline constexpr char g_post_trigger_action[] = "post_trigger_action";
// An integer, 60 in a default trigger; unlike the two actions it is not bounded when read.
inline constexpr char g_retrigger_delay_sec[] = "retrigger_delay_sec";
inline constexpr char g_enabled[] = "enabled";

// Metric settings.
inline constexpr char g_metrics_member[] = "metrics";
inline constexpr char g_group_type_member[] = "group_type";
inline constexpr char g_uri_member[] = "uri";
inline constexpr char g_units_member[] = "units";
inline constexpr char g_desc_member[] = "desc";
inline constexpr char g_show_in_hud_order_member[] = "show_in_hud_order";
inline constexpr char g_flags_member[] = "flags";
inline constexpr char g_view_fine_grained_metrics_member[] = "view_fine_grained_metrics";
inline constexpr char g_enable_application_metrics_member[] = "enable_application_metrics";
inline constexpr char g_enable_hardware_cpu_metrics_member[] = "enable_hardware_cpu_metrics";
inline constexpr char g_hud_settings_member[] = "hud_settings";
inline constexpr char g_custom_position_enabled[] = "custom_position_enabled";
inline constexpr char g_x_custom_position[] = "x_custom_position";
inline constexpr char g_y_custom_position[] = "y_custom_position";
// Same text as g_name_member, which names a custom trace provider.
inline constexpr char g_name[] = "name";
inline constexpr char g_expression[] = "expression";

// Tracing.
inline constexpr char g_capture_application_startup_member[] = "capture_application_startup";
// Required, like the startup switch before it; the default of 5 serves a chapter that has not been
// read.
inline constexpr char g_trace_duration_member[] = "trace_duration";
// On by default, unlike the two capture switches below. It is written after them but read before
// them, which decides what is already updated when a read fails.
inline constexpr char g_trace_system_view[] = "trace_system_view";
inline constexpr char g_capture_gpu_context[] = "capture_gpu_context";
inline constexpr char g_capture_parallel_execution[] = "capture_parallel_execution";
// Also the name a default-constructed root group takes. A group is written under its own name, so
// a root given another name would not be found under this key.
inline constexpr char g_tracing_domains_member[] = "tracing_domains";
// An array in which names are unique: a later provider with a name already held takes over that
// provider's place.
inline constexpr char g_custom_providers[] = "custom_providers";
// Holds a group's own domains. Sub-groups have no constant here, because their member names are
// the group names themselves.
inline constexpr char g_domains_member[] = "domains";
// Absent is not the same as 0: without it all 64 bits are set, which enables every keyword.
inline constexpr char g_mask_member[] = "mask";
// Absent keeps the tasks already held, so it does not clear them. The held list is ascending
// without duplicates, so 3, 1, 3 is held as 1, 3.
inline constexpr char g_task_member[] = "task";
} // namespace Vigilo
} // namespace ZOV
