/*
 * Holds the user interface texts in one object, where a text is reached either as a named member
 * or, if its entry is a single UTF-8 string, by its number through Text. Texts with neighbouring
 * numbers that belong together share an array, so the first number plus the array position gives
 * the entry. The lookup by number rests on a private array of pointers, which ties the table to
 * the place where it was built. Callers get the table from GetUiStrings as a const reference, and
 * what Text returns points to strings that they may read but not change.
 */
#pragma once

#include <array>
#include <cstddef>
#include <map>
#include <string>

namespace ZOV
{
namespace Vigilo
{
// Two caption maps of one entry, keyed from 0.
struct UiStringMaps
{
    // The table is handed out const, so operator[] does not compile on these maps. Use find, or
    // at, which throws std::out_of_range for a key that is absent.
    std::map<int, std::string> m_first;
    std::map<int, std::string> m_second;
};

// The texts of the launcher's user interface, 143 entries numbered 0 to 142. The members are declared
// in number order, so they are built in that order and destroyed in the reverse one.
struct UiStringTable
{
    // One more than the last entry number, 142. It sizes m_index, so a new entry needs this count
    // raised together with the numbers noted beside the members.
    static constexpr size_t kEntryCount = 143;

    UiStringTable();
    // A copied m_index would still hold the addresses of the source table's strings and dangle
    // once that table is gone. Declaring the copy operations also keeps the compiler from
    // supplying move operations.
    UiStringTable(const UiStringTable&) = delete;
    UiStringTable& operator=(const UiStringTable&) = delete;

    // The text of an entry by number; null for the entries that are no single UTF-8 text (23, 24, 82)
    // and for numbers beyond the table.
    const std::string* Text(size_t number) const;

    std::string m_folder_not_writable;              // 0
    std::string m_path_not_acceptable;              // 1
    std::string m_path_invalid;                     // 2
    std::string m_relative_path;                    // 3
    std::string m_product_name;                     // 4
    std::string m_product_year;                     // 5
    std::string m_ok;                               // 6
    std::string m_force_close;                      // 7
    std::string m_closing;                          // 8
    std::string m_unknown_client;                   // 9
    std::string m_expression_no_metric;             // 10
    std::string m_expression_error_at;              // 11
    std::string m_expression_incorrect;             // 12
    std::string m_expression_not_boolean;           // 13
    std::string m_unknown_metric;                   // 14
    std::string m_metric_invalid;                   // 15
    std::string m_metric_disabled;                  // 16
    std::string m_metric_name_quotes;               // 17
    // In the arrays, position i is the entry with the first number plus i: m_accept[2] is 18 + 2 =
    // 20.
    std::array<std::string, 3> m_accept;            // 18-20
    std::array<std::string, 2> m_app_kinds;         // 21-22
    // Entries 23 and 24 each take one number for a whole pair of maps, so no single string can
    // stand for them and Text answers null.
    UiStringMaps m_api_names;                       // 23
    UiStringMaps m_view_names;                      // 24
    std::string m_accessibility;                    // 25
    std::array<std::string, 2> m_ok_cancel;         // 26-27
    std::array<std::string, 3> m_shortcut_sections; // 28-30
    // 29 texts for the entries 31 to 59, so m_shortcut_actions[5] is entry 36. A change of the
    // array's length shifts the number of every member after it.
    std::array<std::string, 29> m_shortcut_actions; // 31-59
    std::string m_exit;                             // 60
    std::string m_ip_address;                       // 61
    std::string m_app_types;                        // 62
    std::string m_recent_applications;              // 63
    std::string m_views;                            // 64
    std::array<std::string, 2> m_pages;             // 65-66
    std::string m_app_start;                        // 67
    std::array<std::string, 2> m_start_states;      // 68-69
    std::string m_message;                          // 70
    std::string m_initialization_failed;            // 71
    std::string m_capture_in_progress;              // 72
    std::string m_capture_completed;                // 73
    std::string m_capture_failed;                   // 74
    std::string m_trace_init_failed;                // 75
    std::string m_trace_completed;                  // 76
    std::string m_trace_failed;                     // 77
    std::string m_tracing_not_active;               // 78
    std::string m_trace_in_progress;                // 79
    std::string m_trace_mode_only;                  // 80
    std::string m_tracing_last_app;                 // 81
    // The one wide text of the table. A const std::string* cannot point to it, so it is reached
    // through this member and not through Text.
    std::wstring m_hud_affects_metrics;             // 82
    std::string m_tessary_attached;                 // 83
    std::string m_tessary_detached;                 // 84
    std::string m_null_hw_unsupported;              // 85
    std::string m_null_hw_unavailable;              // 86
    std::string m_press_keyframe;                   // 87
    std::string m_press_trace;                      // 88
    std::string m_press_stream;                     // 89
    std::array<std::string, 6> m_comparisons;       // 90-95
    std::array<std::string, 4> m_capture_kinds;     // 96-99
    std::array<std::string, 3> m_post_actions;      // 100-102
    std::string m_zov_domains;                      // 103
    std::string m_user_domains;                     // 104
    std::array<std::string, 6> m_gl_delimiters;     // 105-110
    std::array<std::string, 2> m_dx12_delimiters;   // 111-112
    std::array<std::string, 10> m_startup_errors;   // 113-122
    std::array<std::string, 4> m_prefixes;          // 123-126
    std::string m_auto_detect_blocked;              // 127
    std::string m_auto_detect_hips;                 // 128
    std::string m_auto_detect_secure_boot;          // 129
    std::string m_server_restarted;                 // 130
    std::string m_tracing_data_for;                 // 131
    std::string m_tracing_incomplete;               // 132
    std::string m_restart_app;                      // 133
    std::string m_restart_apps;                     // 134
    std::string m_tracing_changed;                  // 135
    std::string m_restart_app_setting;              // 136
    std::string m_restart_apps_setting;             // 137
    std::string m_etw_modified;                     // 138
    std::string m_disk_space;                       // 139
    std::string m_parallel_execution;               // 140
    std::string m_cpu_metrics_warning;              // 141
    std::string m_gpu_metrics_error;                // 142

private:
    // One slot per entry number, for the lookup by number. The braces set every slot to null
    // first, so an entry without a single UTF-8 string needs no special mark. A number of 143 or
    // more has no slot and must be caught before the array is indexed.
    std::array<const std::string*, kEntryCount> m_index{};
};

// The one table, built on first use (thread-safe) and read-only afterwards.
const UiStringTable& GetUiStrings();
} // namespace Vigilo
} // namespace ZOV
