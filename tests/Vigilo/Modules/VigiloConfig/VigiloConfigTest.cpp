/*
 * Tests Config::Read against real files: when a file is parsed, what each chapter holds afterwards
 * and which change bits reach the receivers. The fixture owns a Config, a Recorder registered with
 * it and a file named after the running test; tests write that file with a chosen last-write time,
 * call Read, then compare members, recorded flags and logged messages. The time matters as much as
 * the content, because Read skips a file whose stamp equals the one it holds. The lock tests fork
 * a second process that holds the file while Read tries to get it.
 */
#include "LogRecorder.h"
#include "TempDir.h"

#include "Utils/Utils/OsUtils.h"
#include "Vigilo/Modules/VigiloConfig/VigiloConfig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sys/file.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace ZOV::Vigilo;
using Messages = std::vector<std::string>;
namespace fs = std::filesystem;

namespace
{
// Records each notification and whether the file lock was free when it came.
class Recorder : public ZOV::Receiver<IConfigCallback>
{
public:
    // The path has to be the config file itself, since the callback probes the lock on it.
    explicit Recorder(std::string path) : m_path(std::move(path)) {}

    void OnConfigChanged(unsigned change_flags, bool changed) override
    {
        // One element is added per notification, so the vector's size also tells how often Read
        // notified, and an empty vector means it stayed silent.
        m_flags.push_back(change_flags);
        m_second.push_back(changed);
        // Opening the lock would create a missing file.
        m_lock_free.push_back(OS_UTILS::FileExists(m_path) && OS_UTILS::OpenFileLock(m_path, true, false));
    }

    std::string m_path;
    std::vector<unsigned> m_flags;
    std::vector<bool> m_second;
    std::vector<bool> m_lock_free;
};

// Gives each of the eleven chapters a value that differs from its default, so a first read reports
// all their bits. Even the empty triggers list counts as a change from the default. The addresses
// are out of order on purpose of the check below, which compares them as a sorted set.
const char* const kFullFile = R"({
    "config_version": 1,
    "server_settings": {"app_connection_port": 4000, "capture_files_location": "/caps"},
    "ip_whitelist": ["10.0.0.2", "10.0.0.1"],
    "desktop_apps": [{"command_line": "a.exe", "working_dir": ""}],
    "uwp_apps": [{"package_name": "p", "user_model_id": "u", "sid": "s"}],
    "keyboard_shortcuts": {"Capture frame": "CTRL+C"},
    "triggers_settings": [],
    "tracing_settings": {"capture_application_startup": true, "trace_duration": 9},
    "metric_settings": {"view_fine_grained_metrics": true},
    "stream_capture_settings": {"hud_layer": false},
    "frame_capture_settings": {"frame_count_to_capture": 3, "gl_delimeter_value": 0, "dx12_delimeter_value": 0},
    "synthetic_metrics_settings": [{"name": "n", "expression": "1"}]
})";

// Eleven chapter bits, 0x1 to 0x400, added together. The config version has no bit of its own.
constexpr unsigned kAllChapters = 0x7FF;

// m_config has to be declared before m_recorder: members are built in declaration order, and the
// recorder takes its path from the config.
class ConfigTest : public ::testing::Test
{
protected:
    ConfigTest() : m_config(FileName()), m_recorder(m_config.GetPath()) { m_config.AddReceiver(m_recorder); }
    ~ConfigTest() override
    {
        // With the error_code overload a failed removal can't throw out of the destructor.
        std::error_code ignored;
        fs::remove(m_config.GetPath(), ignored);
    }

    // Tests that run at the same time in separate processes get separate files, for example
    // VigiloConfig-AbsentFileReadsNothing.json. It works only while a test is running, as
    // current_test_info is null otherwise.
    static std::string FileName()
    {
        return std::string("VigiloConfig-") +
               ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".json";
    }

    // Writes the file and gives it a last-write time, in whole seconds after an arbitrary base.
    void WriteConfig(const std::string& text, int seconds)
    {
        {
            // The inner block closes the stream before the time is set; a flush on a later close
            // would move the stamp again.
            std::ofstream out(m_config.GetPath(), std::ios::binary | std::ios::trunc);
            out << text;
        }
        SetTime(seconds);
    }
    void SetTime(int seconds)
    {
        // The base is a day back and rounded to a whole hour, so calls made within the same hour
        // share it: equal seconds give equal stamps, and 200 lies exactly 100 seconds after 100.
        // It also keeps the stamps in the past.
        const auto base = fs::file_time_type::clock::now() - std::chrono::hours(24);
        fs::last_write_time(m_config.GetPath(), base - base.time_since_epoch() % std::chrono::hours(1) +
                                                    std::chrono::seconds(seconds));
    }

    // Runs Read and returns what it logged.
    Messages ReadLogged(bool expected_result, uint32_t timeout = Config::kLockTimeout)
    {
        // The capture starts just before Read, so messages from preparing the file don't get into
        // the comparison.
        ZovTest::ScopedLogCapture capture;
        EXPECT_EQ(m_config.Read(timeout), expected_result);
        return capture.Messages();
    }

    Config m_config;
    Recorder m_recorder;
};

TEST_F(ConfigTest, PathIsInTheSuiteFolder)
{
    // The folder and the name are joined without a separator, so the folder's text has to end in
    // one.
    EXPECT_EQ(m_config.GetPath(), OS_UTILS::GetDocumentsFolderUtf8() + FileName());
    EXPECT_TRUE(m_config.m_keyboard_shortcuts.m_shortcuts.empty());
    EXPECT_EQ(m_config.m_desktop_app_records.m_type, 0);
    EXPECT_EQ(m_config.m_uwp_app_records.m_type, 1);
    // Zero stands for "no stamp held", which is what the tests below rely on to tell whether a
    // read took one.
    EXPECT_EQ(m_config.m_last_write_time, 0u);
}

TEST_F(ConfigTest, AbsentFileReadsNothing)
{
    // The second pass shows that a file which stays absent isn't reported later either.
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(ReadLogged(true), Messages{});
    EXPECT_TRUE(m_recorder.m_flags.empty());
    EXPECT_FALSE(OS_UTILS::FileExists(m_config.GetPath()));
}

TEST_F(ConfigTest, ReadsEveryChapterAndNotifiesOnceAfterTheLockIsGone)
{
    WriteConfig(kFullFile, 10);
    EXPECT_EQ(ReadLogged(true), Messages{});
    // One notification carries the bits of all chapters together, instead of one call per chapter.
    ASSERT_EQ(m_recorder.m_flags, std::vector<unsigned>{kAllChapters});
    EXPECT_EQ(m_recorder.m_second, std::vector<bool>{true});
    // A receiver may therefore open the config file from within its callback.
    EXPECT_EQ(m_recorder.m_lock_free, std::vector<bool>{true});
    EXPECT_EQ(m_config.m_server_settings.m_app_connection_port, 4000);
    EXPECT_EQ(m_config.m_server_settings.GetCaptureFilesLocation(nullptr), "/caps");
    EXPECT_EQ(m_config.m_ip_whitelist.m_addresses, (std::set<std::string>{"10.0.0.1", "10.0.0.2"}));
    EXPECT_EQ(m_config.m_keyboard_shortcuts.m_shortcuts.size(), 1u);
    EXPECT_TRUE(m_config.m_triggers_settings.m_triggers.empty());
    EXPECT_EQ(m_config.m_tracing_settings.m_trace_duration, 9);
    EXPECT_TRUE(m_config.m_metric_settings.m_view_fine_grained_metrics);
    EXPECT_FALSE(m_config.m_stream_capture_settings.m_hud_layer);
    EXPECT_EQ(m_config.m_frame_capture_settings.m_frame_count_to_capture, 3);
    EXPECT_EQ(m_config.m_synthetic_metrics_settings.m_metrics.size(), 1u);
    EXPECT_EQ(m_config.m_config_version.GetVersion(), 1);
    EXPECT_NE(m_config.m_last_write_time, 0u);

    // The same content again, with a new stamp: parsed, but nothing changed.
    WriteConfig(kFullFile, 20);
    EXPECT_EQ(ReadLogged(true), Messages{});
    EXPECT_EQ(m_recorder.m_flags.size(), 1u);
}

TEST_F(ConfigTest, EachChapterReportsItsOwnBit)
{
    // Each fragment changes one chapter from its default and is paired with the bit that chapter
    // must report.
    const std::pair<const char*, unsigned> changes[] = {
        {R"("server_settings": {"is_tracing_enabled": true})", 0x1},
        {R"("ip_whitelist": ["::1"])", 0x2},
        {R"("desktop_apps": [{"command_line": "a", "working_dir": ""}])", 0x4},
        {R"("uwp_apps": [{"package_name": "p", "user_model_id": "u", "sid": "s"}])", 0x8},
        {R"("keyboard_shortcuts": {"Capture trace": "T"})", 0x10},
        {R"("triggers_settings": [])", 0x20},
        {R"("tracing_settings": {"capture_application_startup": true, "trace_duration": 5})", 0x40},
        {R"("metric_settings": {"hud_settings": {"x_custom_position": 1}})", 0x80},
        {R"("stream_capture_settings": {"key_interval": 1})", 0x100},
        {R"("frame_capture_settings": {"frame_count_to_capture": 1, "gl_delimeter_value": 0,
             "dx12_delimeter_value": 0})",
         0x200},
        {R"("synthetic_metrics_settings": [{"name": "n", "expression": "e"}])", 0x400},
    };
    int seconds = 10;
    for (const auto& [member, bit] : changes)
    {
        SCOPED_TRACE(member);
        m_recorder.m_flags.clear();
        // Two files per chapter: the first sets it, the second leaves it out, which puts it back
        // to its default. The same bit comes both times, so ip_whitelist gives {0x2, 0x2}. Version
        // 1 is needed, since a file without it would add the 0x100 migration bit, and the rising
        // seconds make Read parse each file.
        WriteConfig(std::string(R"({"config_version": 1, )") + member + "}", seconds++);
        EXPECT_TRUE(m_config.Read());
        WriteConfig(R"({"config_version": 1, "synthetic_metrics_settings": []})", seconds++);
        EXPECT_TRUE(m_config.Read());
        EXPECT_EQ(m_recorder.m_flags, (std::vector<unsigned>{bit, bit}));
    }
}

TEST_F(ConfigTest, StampDecidesWhetherTheFileIsParsed)
{
    WriteConfig(R"({"config_version": 1, "server_settings": {"app_connection_port": 1}})", 100);
    ASSERT_TRUE(m_config.Read());
    // Kept to check the distance to the next stamp, as the base time itself is arbitrary.
    const uint64_t stamp = m_config.m_last_write_time;

    // Unchanged stamp: not parsed, even though the bytes changed.
    WriteConfig(R"({"config_version": 1, "server_settings": {"app_connection_port": 2}})", 100);
    EXPECT_TRUE(m_config.Read());
    EXPECT_EQ(m_config.m_server_settings.m_app_connection_port, 1);

    // Newer.
    SetTime(200);
    EXPECT_TRUE(m_config.Read());
    EXPECT_EQ(m_config.m_server_settings.m_app_connection_port, 2);
    // Stamps count units of 100 ns, ten million to a second: moving from second 100 to second 200
    // adds 1,000,000,000.
    EXPECT_EQ(m_config.m_last_write_time, stamp + 100ull * 10000000ull);

    // Older, as a restored backup: read as well.
    WriteConfig(R"({"config_version": 1, "server_settings": {"app_connection_port": 3}})", 50);
    EXPECT_TRUE(m_config.Read());
    EXPECT_EQ(m_config.m_server_settings.m_app_connection_port, 3);

    // Deleted: back to the defaults, notified once.
    fs::remove(m_config.GetPath());
    // Clearing here separates the deletion's notification from those of the reads above. Of the
    // two reads that follow, the first resets the port and reports 0x1; the second finds nothing
    // left to reset.
    m_recorder.m_flags.clear();
    EXPECT_EQ(ReadLogged(true), Messages{});
    EXPECT_EQ(ReadLogged(true), Messages{});
    EXPECT_EQ(m_recorder.m_flags, std::vector<unsigned>{0x1});
    EXPECT_EQ(m_config.m_server_settings.m_app_connection_port, 12721);

    // Re-created with the stamp it had before: the chapters no longer mirror it, so it is read.
    WriteConfig(R"({"config_version": 1, "server_settings": {"app_connection_port": 3}})", 50);
    EXPECT_TRUE(m_config.Read());
    EXPECT_EQ(m_config.m_server_settings.m_app_connection_port, 3);
}

TEST_F(ConfigTest, DeletedFileResetsEveryChapter)
{
    WriteConfig(kFullFile, 10);
    ASSERT_TRUE(m_config.Read());
    fs::remove(m_config.GetPath());
    m_recorder.m_flags.clear();
    EXPECT_TRUE(m_config.Read());
    EXPECT_EQ(m_recorder.m_flags, std::vector<unsigned>{kAllChapters});
    EXPECT_TRUE(m_config.m_server_settings.IsDefault());
    EXPECT_TRUE(m_config.m_triggers_settings.IsDefault());
    EXPECT_TRUE(m_config.m_tracing_settings.IsDefault());
    EXPECT_TRUE(m_config.m_frame_capture_settings.IsDefault());
    EXPECT_TRUE(m_config.m_keyboard_shortcuts.m_shortcuts.empty());
    EXPECT_EQ(m_config.m_config_version.GetVersion(), 1); // the version is left alone
}

TEST_F(ConfigTest, VersionZeroFilesTakeTheMillisecondDefaults)
{
    // The file asks for false and 7 in the two millisecond members. Below version 1 these are
    // overridden with true and 5000, while the stride in frames, 9, is taken as written.
    const std::string stream = R"("stream_capture_settings": {"screenshot_layer_enabled_by_msec": false,
                                   "screenshot_range_stride_in_msec": 7, "screenshot_range_stride_in_frames": 9})";
    // A missing version and an explicit 0 must behave alike.
    for (const char* version : {"", R"("config_version": 0,)"})
    {
        SCOPED_TRACE(version);
        m_recorder.m_flags.clear();
        for (int i = 0; i < 2; ++i)
        {
            // The stamps run 10, 11, then 10, 11 again. Each differs from the one before it, which
            // is enough to be parsed; it needn't be newer.
            WriteConfig(std::string("{") + version + stream + "}", 10 + i);
            EXPECT_TRUE(m_config.Read());
            EXPECT_TRUE(m_config.m_stream_capture_settings.m_screenshot_layer_enabled_by_msec);
            EXPECT_EQ(m_config.m_stream_capture_settings.m_screenshot_range_stride_in_msec, 5000);
            EXPECT_EQ(m_config.m_stream_capture_settings.m_screenshot_range_stride_in_frames, 9);
        }
        ASSERT_EQ(m_recorder.m_flags.size(), 2u);
        EXPECT_EQ(m_recorder.m_flags[1], 0x100u); // reported on every re-read
    }

    m_recorder.m_flags.clear();
    // From version 1 on, the file's own values count. The second write holds the same content, so
    // it is parsed without a further notification.
    WriteConfig(std::string(R"({"config_version": 1,)") + stream + "}", 30);
    EXPECT_TRUE(m_config.Read());
    EXPECT_FALSE(m_config.m_stream_capture_settings.m_screenshot_layer_enabled_by_msec);
    EXPECT_EQ(m_config.m_stream_capture_settings.m_screenshot_range_stride_in_msec, 7);
    WriteConfig(std::string(R"({"config_version": 1,)") + stream + "}", 40);
    EXPECT_TRUE(m_config.Read());
    EXPECT_EQ(m_recorder.m_flags, std::vector<unsigned>{0x100});
}

TEST_F(ConfigTest, MalformedFilesFailEveryChapter)
{
    // The log expected when the root is no JSON object: every chapter tries it, fails its own
    // check and is then reported by Config::Read, giving two messages each. The names stand in
    // reading order, which isn't bit order: metric settings come before triggers. The version is
    // read last, which makes 24 messages in all.
    Messages expected;
    for (const char* chapter :
         {"new_server_settings", "new_ip_whitelist", "new_desktop_app_records", "new_uwp_app_records",
          "new_keyboard_shortcuts", "new_metric_settings", "new_triggers_settings", "new_tracing_settings",
          "new_stream_capture_settings", "new_frame_capture_settings", "new_synthetic_metrics_settings"})
    {
        expected.push_back("jval.IsObject(): ");
        expected.push_back(std::string(chapter) + ".Read(config_doc, nullptr): ");
    }
    expected.push_back("jval.IsObject(): ");
    expected.push_back("m_config_version.Read(config_doc, nullptr): ");

    // Only the whole UTF-8 byte-order mark is skipped, and only once: part of one is not JSON, nor is a NUL
    // byte after the root.
    const std::string full(kFullFile);
    int seconds = 10;
    // The last two texts pass a length, because a string built from a plain literal would end at
    // the NUL byte.
    for (const std::string& text :
         {std::string(), std::string("[]"), std::string("null"),
          std::string(R"({"server_settings": {"app_connection_port": 5)"), std::string("{} {}"),
          "\xEF" + full, "\xEF\xBB" + full, "\xEF\xBF" + full, "\xEF\xBB\xBE" + full,
          "\xEF\xBB\xBF\xEF\xBB\xBF" + full, std::string("\xEF\xBB\xBF"), "\xFF\xFE" + full,
          full + std::string("\0", 1), full + std::string("\0{}", 3)})
    {
        SCOPED_TRACE(testing::PrintToString(text.substr(0, 8)));
        // A good file goes first in each round, so that the chapters hold values whose loss can be
        // seen and the bits come out as the full set.
        WriteConfig(kFullFile, seconds++);
        ASSERT_TRUE(m_config.Read());
        m_recorder.m_flags.clear();
        WriteConfig(text, seconds++);
        // Read returns false here and still notifies: the result tells whether the file was good,
        // the flags tell what changed.
        EXPECT_EQ(ReadLogged(false), expected);
        // Every chapter back at its defaults, the version kept.
        ASSERT_EQ(m_recorder.m_flags.size(), 1u);
        EXPECT_EQ(m_recorder.m_flags[0], kAllChapters);
        EXPECT_TRUE(m_config.m_server_settings.IsDefault());
        EXPECT_TRUE(m_config.m_triggers_settings.IsDefault());
        EXPECT_EQ(m_config.m_config_version.GetVersion(), 1); // kept
    }
}

TEST_F(ConfigTest, ByteOrderMarkIsSkipped)
{
    WriteConfig("\xEF\xBB\xBF" + std::string(kFullFile), 10);
    EXPECT_EQ(ReadLogged(true), Messages{});
    EXPECT_EQ(m_config.m_server_settings.m_app_connection_port, 4000);
}

TEST_F(ConfigTest, MalformedChapterKeepsWhatWasReadBeforeIt)
{
    // The port has the wrong type and stands between two good members, so the check can show where
    // reading the chapter stops.
    WriteConfig(R"({"config_version": "one", "server_settings": {"allow_remote_connections": true,
                    "app_connection_port": "x", "sa_connection_port": 1}})",
                10);
    // The missing synthetic metrics are logged too, but that alone doesn't make Read fail; other
    // tests get true with the same message.
    const Messages expected = {
        "server_settings_object[g_app_connection_port_member].IsInt(): ",
        "new_server_settings.Read(config_doc, nullptr): ", "jval.HasMember(g_synthetic_metrics_settings): ",
        "jval[g_config_version].IsNumber(): ", "m_config_version.Read(config_doc, nullptr): "};
    ZovTest::ScopedLogCapture capture;
    EXPECT_FALSE(m_config.Read());
    EXPECT_EQ(capture.Messages(), expected);
    // Messages that name config_doc come from Read's own checks, so they must carry its qualified
    // name; the others are logged inside the chapters.
    for (const ZovTest::LogEntry& entry : capture.Entries())
    {
        if (entry.message.find("config_doc") != std::string::npos)
        {
            EXPECT_EQ(entry.function, "ZOV::Vigilo::Config::Read");
        }
    }
    // Members are stored one by one as they are read: the one before the bad port is kept, the one
    // after it stays at its default of 27072.
    EXPECT_TRUE(m_config.m_server_settings.m_allow_remote_connections);
    EXPECT_EQ(m_config.m_server_settings.m_sa_connection_port, 27072);
    // The version stays 0, so the migration bit comes with the server bit.
    EXPECT_EQ(m_recorder.m_flags, std::vector<unsigned>{0x101});
}

TEST_F(ConfigTest, DeepNestingIsRefusedWithoutExhaustingTheStack)
{
    // 200,000 nested arrays under a member that no chapter reads. They test the JSON parser
    // itself, while the two chains of 5,000 objects below test the recursive readers of metric
    // groups and tracing domains.
    std::string deepArrays = std::string(200000, '[') + std::string(200000, ']');
    std::string groups = R"({"config_version": 1, "metric_settings": {"metrics": )";
    for (int i = 0; i < 5000; ++i)
        groups += R"({"g": )";
    groups += "{}" + std::string(5000, '}') + R"(}, "tracing_settings": {"capture_application_startup": false,
                 "trace_duration": 1, "tracing_domains": )";
    for (int i = 0; i < 5000; ++i)
        groups += R"({"d": )";
    groups += "{}" + std::string(5000, '}') + "}, \"nested\": " + deepArrays + "}";
    WriteConfig(groups, 10);
    const Messages messages = ReadLogged(false);
    ASSERT_FALSE(messages.empty());
    // Metric settings are read before tracing settings, so the group depth check speaks first.
    EXPECT_EQ(messages.front(), "depth.Value() <= kMaxGroupDepth: ");
    EXPECT_NE(
        std::find(messages.begin(), messages.end(), "m_tracing_domains.Read(tracing_settings_object): "),
        messages.end());
    EXPECT_NE(std::find(messages.begin(), messages.end(), "new_tracing_settings.Read(config_doc, nullptr): "),
              messages.end());
    // The last message belongs to a chapter after tracing, so the parser got through the whole
    // text and reading went on past the failed chapters.
    EXPECT_EQ(messages.back(), "jval.HasMember(g_synthetic_metrics_settings): ");
    // The metric tree keeps the groups within the bound.
    size_t depth = 0;
    // Follows the first sub-group at each level, which is enough because the file nests a single
    // chain.
    for (const MetricsGroupDesc* group = &m_config.m_metric_settings.m_metrics; !group->m_groups.empty();
         group = &group->m_groups[0])
        ++depth;
    EXPECT_EQ(depth, 0u); // the one chain failed as a whole, so every level dropped its sub-group
}

// Holds the file open in another process under a flock of the given kind until told to let go. Under a
// shared lock the stamp can be taken meanwhile and the exclusive file lock cannot; under an exclusive one
// neither can.
class LockHolder
{
public:
    // Two pipes keep the processes in step: the child sends one byte over the first once it has
    // tried the lock, then blocks on the second until the parent closes it. If a pipe can't be
    // made, no child is started and Locked stays false, so tests must assert it before going on.
    explicit LockHolder(const std::string& path, int operation = LOCK_SH)
    {
        int ready[2];
        if (pipe(ready) != 0 || pipe(m_release) != 0)
            return;
        m_child = fork();
        if (m_child == 0)
        {
            close(m_release[1]); // so that the parent's close ends the read below
            const int descriptor = open(path.c_str(), O_RDONLY | O_CLOEXEC);
            // The byte is 1 only if both the open and the flock worked. The lock lives as long as
            // the child's open descriptor, which is never closed by hand: the child's exit ends
            // it.
            const char byte = descriptor >= 0 && flock(descriptor, operation) == 0 ? 1 : 0;
            (void)!write(ready[1], &byte, 1);
            char ignored;
            (void)!read(m_release[0], &ignored, 1);
            // _exit skips the exit handlers and static destructors the child copied from the test
            // process.
            _exit(0);
        }
        char byte = 0;
        // Waits for the child's answer, so once the constructor is done the lock is already in
        // force.
        m_locked = read(ready[0], &byte, 1) == 1 && byte == 1;
        close(ready[0]);
        close(ready[1]);
    }
    ~LockHolder() { Release(); }

    bool Locked() const { return m_locked; }
    void Release()
    {
        // A second call does nothing, so a test may release early and leave the destructor to run
        // as usual.
        if (m_child <= 0)
            return;
        close(m_release[1]);
        close(m_release[0]);
        int status = 0;
        // The lock is gone once the child has exited, so waiting here lets the caller take it
        // right after Release returns.
        waitpid(m_child, &status, 0);
        m_child = -1;
    }

private:
    int m_release[2] = {-1, -1};
    pid_t m_child = -1;
    bool m_locked = false;
};

TEST_F(ConfigTest, LockHeldByAnotherProcess)
{
    WriteConfig(R"({"config_version": 1, "server_settings": {"app_connection_port": 9}})", 10);
    // The default shared lock lets Read take the stamp but not the exclusive file lock, so the
    // read fails between the two steps.
    LockHolder holder(m_config.GetPath());
    ASSERT_TRUE(holder.Locked());

    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(ReadLogged(false, 250), Messages{"sp_config_lock: "});
    const auto waited = std::chrono::steady_clock::now() - start;
    // Attempts at 0, 100 and 200 ms, each followed by a sleep.
    EXPECT_GE(waited, std::chrono::milliseconds(300));
    // A loose upper bound that leaves room for slow machines while still catching a wait that
    // ignores the 250 ms.
    EXPECT_LT(waited, std::chrono::seconds(3));
    EXPECT_EQ(m_config.m_server_settings.m_app_connection_port, 12721);
    EXPECT_TRUE(m_recorder.m_flags.empty());

    // The stamp was taken but the file not read: the change is read once the lock is free, though the
    // stamp did not move.
    holder.Release();
    EXPECT_EQ(ReadLogged(true), Messages{"jval.HasMember(g_synthetic_metrics_settings): "});
    EXPECT_EQ(m_config.m_server_settings.m_app_connection_port, 9);
}

TEST_F(ConfigTest, FileHeldExclusivelyIsReadWhenTheLockComesAndAgainOnceItsStampCanBeTaken)
{
    // Without a version every parse reports the migration bit, so each parse shows in the notifications.
    WriteConfig(R"({"server_settings": {"app_connection_port": 9}})", 10);
    const Messages parsed = {"jval.HasMember(g_synthetic_metrics_settings): "};
    LockHolder holder(m_config.GetPath(), LOCK_EX);
    ASSERT_TRUE(holder.Locked());
    // While the lock is exclusive the stamp comes back as 0, the same value as for "none held".
    ASSERT_EQ(OS_UTILS::GetFileLastWriteTime(m_config.GetPath()), 0u);

    const auto start = std::chrono::steady_clock::now();
    // Releases from a second thread, because the main one is inside Read, retrying. The 5000 ms
    // limit is far above the 300 ms wait, so the lock arrives in time.
    std::thread releaser(
        [&holder]
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            holder.Release();
        });
    EXPECT_EQ(ReadLogged(true, 5000), parsed);
    releaser.join();
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(300));
    EXPECT_EQ(m_config.m_server_settings.m_app_connection_port, 9);
    EXPECT_EQ(m_recorder.m_flags, (std::vector<unsigned>{0x101}));
    // The content was read but no stamp could be taken. The next Read therefore sees a stamp that
    // differs from 0 and parses once more; the third finds it equal and does nothing.
    EXPECT_EQ(m_config.m_last_write_time, 0u);

    EXPECT_EQ(ReadLogged(true), parsed);
    EXPECT_NE(m_config.m_last_write_time, 0u);
    EXPECT_EQ(ReadLogged(true), Messages{});
    EXPECT_EQ(m_recorder.m_flags, (std::vector<unsigned>{0x101, 0x100}));
}

TEST_F(ConfigTest, LockWithRetryGivesUpAfterTheTimeout)
{
    WriteConfig("{}", 10);
    auto held = OS_UTILS::OpenFileLock(m_config.GetPath(), true, false);
    ASSERT_TRUE(held);
    const auto start = std::chrono::steady_clock::now();
    // Even a timeout of 0 makes one attempt and sleeps once, hence at least 100 ms. The lock is
    // held by this same process, so it excludes a second holder here as well.
    EXPECT_FALSE(LockWithRetry(m_config.GetPath(), true, false, 0));
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(100));
    held.reset();
    EXPECT_TRUE(LockWithRetry(m_config.GetPath(), true, false, 0));
}

TEST_F(ConfigTest, DisabledReadingDoesNothing)
{
    WriteConfig(kFullFile, 10);
    m_config.m_reading_enabled = false;
    // Disabled reading counts as success, and the stamp stays 0, so the file isn't marked as read.
    EXPECT_TRUE(m_config.Read());
    EXPECT_TRUE(m_config.m_server_settings.IsDefault());
    EXPECT_EQ(m_config.m_last_write_time, 0u);
}

TEST_F(ConfigTest, ProvidersAloneAreAChange)
{
    const std::string tracing =
        R"({"config_version": 1, "tracing_settings": {"capture_application_startup": false,
        "trace_duration": 5, "custom_providers": [{"name": "p", "enabled": true}]}})";
    WriteConfig(tracing, 10);
    ASSERT_TRUE(m_config.Read());
    EXPECT_EQ(m_recorder.m_flags, std::vector<unsigned>{0x40});
    EXPECT_FALSE(m_config.m_tracing_settings.IsDefault());
    fs::remove(m_config.GetPath());
    EXPECT_TRUE(m_config.Read());
    // Deleting the file must empty the provider list too, and that reset reports the tracing bit a
    // second time.
    EXPECT_TRUE(m_config.m_tracing_settings.m_custom_providers.m_providers.empty());
    EXPECT_EQ(m_recorder.m_flags.back(), 0x40u);
}

// Chapters that compare equal are not copied over: a change the equality leaves out (a desktop record's
// environment, a shortcut's switch) keeps the held value and reports nothing.
TEST_F(ConfigTest, EqualChaptersKeepWhatIsHeld)
{
    // Builds a file in which just the two members that the comparison ignores can vary.
    const auto file = [](const char* environment, const char* keys)
    {
        return std::string(R"({"config_version": 1, "desktop_apps": [{"command_line": "a", "working_dir": "",
            "environment": ")") +
               environment + R"("}], "keyboard_shortcuts": {"Capture frame": ")" + keys + R"("}})";
    };
    WriteConfig(file("X=1", ""), 10);
    ASSERT_TRUE(m_config.Read());
    m_recorder.m_flags.clear();
    WriteConfig(file("X=2", "DISABLED"), 20);
    EXPECT_TRUE(m_config.Read());
    // The second file was parsed, as its stamp is new, but both chapters compare equal: X=1 stays
    // instead of X=2, and the shortcut stays enabled in spite of DISABLED.
    EXPECT_TRUE(m_recorder.m_flags.empty());
    ASSERT_EQ(m_config.m_desktop_app_records.m_records.size(), 1u);
    EXPECT_EQ(m_config.m_desktop_app_records.m_records[0].m_environment, "X=1");
    ASSERT_EQ(m_config.m_keyboard_shortcuts.m_shortcuts.size(), 1u);
    EXPECT_TRUE(m_config.m_keyboard_shortcuts.m_shortcuts[0].m_keys.m_enabled);
}
} // namespace
