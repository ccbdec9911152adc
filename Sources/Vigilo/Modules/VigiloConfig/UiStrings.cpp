/*
 * Holds the UI texts and gives the plain ones a number. The constructor fills the named members
 * and then walks them in a set order, storing their addresses in an index; Text looks a number up
 * there, and GetUiStrings hands out the shared table. The numbers come from that order alone, so
 * inserting, removing or moving a text shifts those behind it, including the numbers by which the
 * shortcut code finds its action captions. The maps and the wide text use up numbers but have no
 * address in the index.
 */
#include "Vigilo/Modules/VigiloConfig/UiStrings.h"

namespace ZOV
{
namespace Vigilo
{
// Texts with %s or %u are templates, so the number, kind and order of their placeholders must
// match what is filled in. m_api_names holds two maps with the same keys, long names first and
// short names second: key 1 is "DirectX 12" in one and "DX12" in the other. The index built in the
// body points into this object's own members, so its pointers hold only while the table stays
// where it was constructed.
UiStringTable::UiStringTable()
    : m_folder_not_writable("Selected folder is not writable"),
      m_path_not_acceptable("Path to file is not acceptable"), m_path_invalid("Selected path is invalid"),
      m_relative_path("Relative path is not acceptable"), m_product_name("Vigilo"), m_product_year("2020"),
      m_ok("OK"), m_force_close("Force Close"),
      m_closing(
          "Closing Vigilo. It can take some time.\nTo exit immediately, click Force Close. Data collected "
          "during the session may be lost."),
      m_unknown_client(
          "An unknown client %s (%s) is attempting to connect. Do you want to accept the connection?"),
      m_expression_no_metric("Expression must contain at least one metric"),
      m_expression_error_at("Expression error at position %u"),
      m_expression_incorrect("Incorrect expression"),
      m_expression_not_boolean("Result of the trigger expression must be boolean"),
      m_unknown_metric("Unknown metric: \"%s\""),
      m_metric_invalid(
          "Metric \"%s\" is invalid for %s trigger when System-wide Time-based GPU Metrics are %s"),
      m_metric_disabled(
          "Metric \"%s\" is disabled for %s trigger when System-wide Time-based GPU Metrics are %s"),
      m_metric_name_quotes("Metric name should be in quotes: \"%s\""), m_accept{"Accept always",
                                                                                "Accept once", "Reject"},
      m_app_kinds{"Desktop Applications", "Universal Windows Applications"},
      m_api_names{{{0, "DirectX 11"}, {1, "DirectX 12"}, {2, "Metal"}, {3, "OpenGL"}, {4, "Vulkan"}},
                  {{0, "DX11"}, {1, "DX12"}, {2, "MTL"}, {3, "OGL"}, {4, "VK"}}},
      m_view_names{
          {{0, "Metrics"}, {1, "Shortcuts"}, {2, "Triggers"}, {3, "Trace"}, {4, "Stream"}, {5, "Frame"}},
          {{0, "Frame"},
           {1, "Trace"},
           {2, "Stream"},
           {3, "Trace"},
           {4, "Live Analysis"},
           {5, "Live Analysis [Apps with Launchers]"}}},
      m_accessibility(
          "To enable keyboard shortcuts in started applications, open \"Security & Privacy\" -> "
          "\"Privacy\" preference pane,\nselect \"Accessibility\" from the left list and allow access "
          "for \"Quorvel\u00ae Vigilo\"."),
      m_ok_cancel{"OK", "Cancel"}, m_shortcut_sections{"HUD Keyboard Shortcuts", "Capture Keyboard Shortcuts",
                                                       "Overrides Keyboard Shortcuts"},
      m_shortcut_actions{"Change HUD display mode",
                         "Change HUD location",
                         "Change profiled device",
                         "Change metric group",
                         "Capture frame",
                         "Capture trace",
                         "Toggle play/pause",
                         "Next frame",
                         "Disable all overrides",
                         "Null Hardware",
                         "Disable Draw Calls",
                         "1x1 Scissor Rect",
                         "Show Wireframe",
                         "Texture 2x2",
                         "Simple Pixel Shader",
                         "Disable Alpha Blending",
                         "Disable Alpha Test",
                         "Disable Texture Filtering",
                         "Disable Z-Test",
                         "Disable Z-Write",
                         "Cull None",
                         "Cull Clockwise",
                         "Cull Counter-Clockwise",
                         "Overdraw Visualization",
                         "FPS Limit",
                         "Rasterization Discard",
                         "Start/Stop stream capture",
                         "Create keyframe in stream",
                         ""},
      m_exit("Exit"), m_ip_address("IP Address : "), m_app_types("App Types"),
      m_recent_applications("Recent Applications"), m_views("Views"), m_pages{"Launcher", "Options"},
      m_app_start("App Start"), m_start_states{"Start", "Running"}, m_message("Message"),
      m_initialization_failed("Initialization failed"), m_capture_in_progress("Capture in progress"),
      m_capture_completed("Capture completed"), m_capture_failed("Capture failed"),
      m_trace_init_failed("Trace initialization failed"), m_trace_completed("Trace capture completed"),
      m_trace_failed("Trace capture failed"),
      m_tracing_not_active("Tracing is not active for the application. Restart the application."),
      m_trace_in_progress("Trace capture is already in progress for another application."),
      m_trace_mode_only("Trace capturing is only available if the application is launched in Trace mode."),
      m_tracing_last_app("Tracing is only available for the last started application "),
      m_hud_affects_metrics(
          L"Metrics can be affected by HUD overlay.  \nTo get accurate metrics, hide HUD and use "
          L"Tessary."),
      m_tessary_attached("Tessary is attached"), m_tessary_detached("Tessary is detached"),
      m_null_hw_unsupported("Null Hardware override is not supported"),
      m_null_hw_unavailable(
          "Null Hardware override is not available if System-wide Time-based GPU Metrics option "
          "is enabled"),
      m_press_keyframe("Press \"%s\" to create a keyframe."),
      m_press_trace("Press \"%s\" to capture a trace file."),
      m_press_stream("Press \"%s\" to start/stop stream capture."),
      m_comparisons{"==", "!=", "<", ">", "<=", ">="}, m_capture_kinds{"Frame Capture", "Trace Capture",
                                                                       "Stream Capture", "System Trace"},
      m_post_actions{"Nothing", "Pause", "Terminate"}, m_zov_domains("ZOV Domains"),
      m_user_domains("User Tavro Domains"), m_gl_delimiters{"SwapBuffers",       "SetCurrentContext",
                                                            "glBlitFramebuffer", "glClear",
                                                            "glFinish",          "glFlush"},
      m_dx12_delimiters{"Present", "ExecuteCommandLists"},
      m_startup_errors{
          "Unknown startup error",
          "Cannot find application %s",
          "Application %s has failed to start",
          "Incorrect working directory %s",
          "Cannot find Trellan files",
          "Unknown launcher failure",
          "Application should be executed without root permissions",
          "Application startup requires root permissions",
          "Cannot inject into the application because System Integrity Protection is enabled and "
          "\"restricted\" flag is set. Turn off SIP by calling \"csrutil disable\" from OS X Recovery "
          "mode, or remove the \"restricted\" flag.",
          "You have System Integrity Protection enabled. If any issues occur, turn off SIP by calling "
          "\"csrutil disable\" from OS X Recovery mode."},
      m_prefixes{"", "Info: ", "Warning: ", "Error: "},
      m_auto_detect_blocked("\"Auto-detect launched applications\" cannot be enabled due to the following "
                            "reason(s):"),
      m_auto_detect_hips(
          "\n - McAfee* Host Intrusion Prevention is enabled. Disable it in the McAfee settings."),
      m_auto_detect_secure_boot("\n - Secure Boot/Trusted Boot are enabled. Disable it in the system BIOS "
                                "settings."),
      m_server_restarted(
          "Vigilo Server crashed and was successfully restarted. No additional actions required."),
      m_tracing_data_for("Tracing data for"),
      m_tracing_incomplete("will be incomplete. Tracing was not enabled at startup."),
      m_restart_app("To get complete data, restart application."),
      m_restart_apps("To get complete data, restart applications."),
      m_tracing_changed("Tracing data for %s may be incomplete because tracing configuration was changed."),
      m_restart_app_setting("Restart the application to apply changed setting."),
      m_restart_apps_setting("Restart running applications to apply changed setting."),
      m_etw_modified("ETW session was disabled or modified. Trace file can be incomplete."),
      m_disk_space("Insufficient disk space for trace data recording."),
      m_parallel_execution(
          "GPU metrics are not available in HUD and Tessary when Parallel Event Execution is "
          "enabled."),
      m_cpu_metrics_warning(
          "Enabled hardware CPU metrics may affect other profiling tools, such as Quorvel\u00ae "
          "Sarvek\u2122, Microsoft Visual Studio*, etc. To disable hardware CPU metrics, reboot "
          "your system."),
      m_gpu_metrics_error(
          "Due to an error, hardware GPU metrics will not be available.\n\nPlease try checking your "
          "permissions and/or file locks for the folder specified above.")
{
    // Every single text and every element of an array run, by number; the other entries stay null.
    const std::string* singles_0_17[] = {&m_folder_not_writable,
                                         &m_path_not_acceptable,
                                         &m_path_invalid,
                                         &m_relative_path,
                                         &m_product_name,
                                         &m_product_year,
                                         &m_ok,
                                         &m_force_close,
                                         &m_closing,
                                         &m_unknown_client,
                                         &m_expression_no_metric,
                                         &m_expression_error_at,
                                         &m_expression_incorrect,
                                         &m_expression_not_boolean,
                                         &m_unknown_metric,
                                         &m_metric_invalid,
                                         &m_metric_disabled,
                                         &m_metric_name_quotes};
    // The running entry number. It moves on by one per text and by the size of the gap where
    // entries hold no plain text, so the statements below must stay in numbering order.
    size_t number = 0;
    // The list order is the numbering: m_folder_not_writable is 0, m_product_name is 4 and
    // m_metric_name_quotes is 17, which leaves number at 18.
    for (const std::string* text : singles_0_17)
        m_index[number++] = text;
    // Captures number by reference, so successive runs continue one count. The length of the array
    // decides how many numbers a run takes; adding an element moves the entries behind it.
    auto addRun = [this, &number](const auto& run)
    {
        // Bound by reference, because the stored address must be that of the member's own element;
        // a copy would be gone after its pass through the loop.
        for (const std::string& text : run)
            m_index[number++] = &text;
    };
    // Takes 18 to 20; the application kinds follow at 21 and 22.
    addRun(m_accept);
    addRun(m_app_kinds);
    // Without this step the later texts would move down by two, and entry 31, the caption of
    // action 1, would read "Change profiled device" instead of "Change HUD display mode".
    number += 2; // 23 and 24 hold maps
    // Entry 25. The two button texts follow at 26 and 27, and the section headings at 28 to 30.
    m_index[number++] = &m_accessibility;
    addRun(m_ok_cancel);
    addRun(m_shortcut_sections);
    // These 29 texts take 31 to 59. kActionCaptionEntries in KeyboardShortcut.cpp points into this
    // stretch, not in sequence: action 17 uses 48 and action 20 uses 46. Entry 38, "Next frame",
    // belongs to no action id. The empty last text still uses up 59, which puts m_exit at 60.
    addRun(m_shortcut_actions);
    // Entries 60 to 64. The list holds addresses because a braced list of the strings themselves
    // would hold temporary copies, whose addresses must not be stored.
    for (const std::string* text : {&m_exit, &m_ip_address, &m_app_types, &m_recent_applications, &m_views})
        m_index[number++] = text;
    // The pages take 65 and 66, m_app_start takes 67 and the start states 68 and 69.
    addRun(m_pages);
    m_index[number++] = &m_app_start;
    addRun(m_start_states);
    // Runs from m_message at 70 to m_tracing_last_app at 81.
    for (const std::string* text :
         {&m_message, &m_initialization_failed, &m_capture_in_progress, &m_capture_completed,
          &m_capture_failed, &m_trace_init_failed, &m_trace_completed, &m_trace_failed, &m_tracing_not_active,
          &m_trace_in_progress, &m_trace_mode_only, &m_tracing_last_app})
        m_index[number++] = text;
    // m_hud_affects_metrics is a wide string, which an index of std::string pointers cannot refer
    // to. Its number is kept free, so Text(82) answers null and the next text is 83.
    number += 1; // 82 is the wide text
    // Entries 83 to 89, with the three "Press" templates at 87, 88 and 89.
    for (const std::string* text :
         {&m_tessary_attached, &m_tessary_detached, &m_null_hw_unsupported, &m_null_hw_unavailable,
          &m_press_keyframe, &m_press_trace, &m_press_stream})
        m_index[number++] = text;
    // The comparison signs take 90 to 95, so "==" is 90 and ">=" is 95.
    addRun(m_comparisons);
    // Takes 96 to 99; the post actions follow at 100 to 102 and the two domain captions at 103 and
    // 104.
    addRun(m_capture_kinds);
    addRun(m_post_actions);
    m_index[number++] = &m_zov_domains;
    m_index[number++] = &m_user_domains;
    // Takes 105 to 110, and the two names of the next run take 111 and 112.
    addRun(m_gl_delimiters);
    addRun(m_dx12_delimiters);
    // Ten texts at 113 to 122. An error's number is 113 plus its place in the array, so "Cannot
    // find Trellan files", at place 4, is 117.
    addRun(m_startup_errors);
    // The first prefix is empty yet takes 123, so "Info: " is 124 and "Error: " is 126. Text(123)
    // points to an empty string, unlike a gap, which answers null.
    addRun(m_prefixes);
    // The closing entries, 127 to 142. The index must therefore hold at least 143 entries, and one
    // more for each text added.
    for (const std::string* text :
         {&m_auto_detect_blocked, &m_auto_detect_hips, &m_auto_detect_secure_boot, &m_server_restarted,
          &m_tracing_data_for, &m_tracing_incomplete, &m_restart_app, &m_restart_apps, &m_tracing_changed,
          &m_restart_app_setting, &m_restart_apps_setting, &m_etw_modified, &m_disk_space,
          &m_parallel_execution, &m_cpu_metrics_warning, &m_gpu_metrics_error})
        m_index[number++] = text;
}

// Null has two causes: a number at or past kEntryCount, or one of the gaps 23, 24 and 82.
// GetActionNameTable can dereference the result directly because its numbers lie within 31 to 58.
// The pointer refers to the table's own string, so the caller must not free it.
const std::string* UiStringTable::Text(size_t number) const
{
    return number < kEntryCount ? m_index[number] : nullptr;
}

const UiStringTable& GetUiStrings()
{
    // Built on the first call; C++ makes other threads that arrive meanwhile wait until the
    // constructor is done. The table then stays in place until static objects are destroyed at
    // exit, so pointers from Text can be kept until then. Being a function-local static, it is
    // also ready when another static, such as the action-name table, asks for it while being built
    // itself.
    static const UiStringTable s_table;
    return s_table;
}
} // namespace Vigilo
} // namespace ZOV
