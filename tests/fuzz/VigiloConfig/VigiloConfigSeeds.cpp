// Writes seed configurations into the folder given as the first argument.

#include <fstream>
#include <string>

// The folder must already exist, since ofstream creates files but not folders.
int main(int argc, char** argv)
{
    if (argc < 2)
        return 1;
    // The first three are well-formed configurations that share out the chapters between them;
    // their line breaks fall between JSON tokens, where white space is allowed. The fourth tests
    // number limits: 1e39 is beyond the range of a float, and 1e3 is a whole number that JSON
    // readers such as RapidJSON take as floating point. The last is not JSON but a key
    // combination, as the fuzz target also hands the raw input to the shortcut parsers.
    const char* const seeds[] = {
        R"({"config_version": 1, "server_settings": {"app_connection_port": 4000, "global_injection_type": 2,
            "capture_files_location": "/caps"}, "ip_whitelist": ["10.0.0.1"],
            "desktop_apps": [{"command_line": "a.exe", "working_dir": "", "environment": "A=1"}],
            "uwp_apps": [{"package_name": "p", "user_model_id": "u", "sid": "s"}],
            "keyboard_shortcuts": {"Capture frame": "CTRL+SHIFT+C", "Toggle play/pause": "DISABLED"}})",
        R"({"triggers_settings": [{"condition": "c", "trigger_action": 1, "post_trigger_action": 0,
            "retrigger_delay_sec": 5, "enabled": true}], "stream_capture_settings": {"hud_layer": false,
            "key_interval": 2.5, "screenshot_range_stride_in_msec": 100},
            "frame_capture_settings": {"gl_frame_delimiters": [{"name": "glClear", "enabled": true}],
            "frame_count_to_capture": 2, "gl_delimeter_value": 0, "dx12_delimeter_value": 1}})",
        R"({"metric_settings": {"hud_settings": {"x_custom_position": 1, "y_custom_position": -2},
            "metrics": {"group_type": 1, "metrics": [{"uri": "u", "name": "n", "units": "s", "desc": "d",
            "flags": 3}], "sub": {"deeper": {}}}}, "synthetic_metrics_settings": [{"name": "a", "expression": "b"}],
            "tracing_settings": {"capture_application_startup": true, "trace_duration": 5,
            "tracing_domains": {"domains": [{"name": "d", "enabled": true}], "g": {}},
            "custom_providers": [{"name": "p", "enabled": true, "mask": 7, "task": [2, 1]}]}})",
        R"({"stream_capture_settings": {"key_interval": 1e39, "screenshot_range_stride_in_frames": 1e3}})",
        "CTRL+ALT+NUMPAD=",
    };
    int index = 0;
    // Each seed has its own temporary stream, closed at the end of the statement, and the files
    // are numbered seed0.json to seed4.json.
    for (const char* seed : seeds)
        std::ofstream(std::string(argv[1]) + "/seed" + std::to_string(index++) + ".json", std::ios::binary)
            << seed;
    return 0;
}
