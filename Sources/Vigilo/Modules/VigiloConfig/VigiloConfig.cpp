#include "Vigilo/Modules/VigiloConfig/VigiloConfig.h"

#include "Utils/Logging/Log.h"
#include "Utils/Utils/OsUtils.h"

#include <rapidjson/filereadstream.h>

#include <chrono>
#include <thread>
#include <utility>
#include <vector>

namespace ZOV
{
namespace Vigilo
{
namespace
{
constexpr uint32_t kLockRetryPeriod = 100;
constexpr size_t kReadBufferSize = 65536;

// Copies a freshly read chapter over the held one when they differ, and notes its bit.
template<class Chapter>
void Replace(Chapter& held, const Chapter& fresh, ConfigChangeFlags flag, ConfigChangeFlags& changes)
{
    if (held != fresh)
    {
        held = fresh;
        changes |= flag;
    }
}

// Skips a leading UTF-8 byte-order mark, as Windows editors write it: exactly the three bytes EF BB BF.
// False when the text starts with part of one, which no JSON text can (its first byte is not ASCII).
bool SkipByteOrderMark(rapidjson::FileReadStream& stream)
{
    constexpr unsigned char kMark[] = {0xEF, 0xBB, 0xBF};
    if (static_cast<unsigned char>(stream.Peek()) != kMark[0])
        return true;
    for (unsigned char byte : kMark)
    {
        if (static_cast<unsigned char>(stream.Peek()) != byte)
            return false;
        stream.Take();
    }
    return true;
}

// The parser takes a NUL byte for the end of the text; the stream stands still only at the real end.
bool AtEnd(rapidjson::FileReadStream& stream)
{
    const size_t position = stream.Tell();
    stream.Take();
    return stream.Tell() == position;
}

// The parse result is not examined: on an error the document stays null, and every chapter then
// reports a root that is not an object. Parsing is iterative, so nesting cannot exhaust the stack.
void ParseConfig(FILE* file, rapidjson::Document& config_doc)
{
    std::vector<char> buffer(kReadBufferSize);
    rapidjson::FileReadStream stream(file, buffer.data(), buffer.size());
    if (!SkipByteOrderMark(stream))
        return;
    config_doc.ParseStream<rapidjson::kParseIterativeFlag>(stream);
    // A root followed by a NUL byte and anything else is no more JSON than one followed by more text.
    if (!config_doc.HasParseError() && !AtEnd(stream))
        config_doc.SetNull();
}
} // namespace

std::unique_ptr<OS_UTILS::IFileLock> LockWithRetry(const std::string& path, bool read, bool write,
                                                   uint32_t timeout)
{
    // Counted wider than the timeout, so that a timeout near the top of its range still ends.
    for (uint64_t elapsed = 0; elapsed <= timeout; elapsed += kLockRetryPeriod)
    {
        if (std::unique_ptr<OS_UTILS::IFileLock> lock = OS_UTILS::OpenFileLock(path, read, write))
            return lock;
        std::this_thread::sleep_for(std::chrono::milliseconds(kLockRetryPeriod));
    }
    return nullptr;
}

Config::Config(std::string file_name) : m_path(OS_UTILS::GetDocumentsFolderUtf8() + std::move(file_name)) {}

bool Config::Read()
{
    return Read(kLockTimeout);
}

bool Config::Read(uint32_t lock_timeout)
{
    if (!m_reading_enabled)
        return true;
    // Any change of the stamp counts, also one backwards (a file restored from a backup, a clock step).
    const uint64_t last_write_time = OS_UTILS::GetFileLastWriteTime(m_path);
    if (last_write_time != 0 && last_write_time == m_last_write_time)
        return true;
    if (!OS_UTILS::FileExists(m_path))
    {
        // A file that comes back must be read whatever its stamp: the chapters no longer mirror it.
        m_last_write_time = 0;
        const ConfigChangeFlags changes = ResetChapters();
        if (changes != ConfigChange::None)
            NotifyConfigChanged(changes, true);
        return true;
    }

    std::unique_ptr<OS_UTILS::IFileLock> sp_config_lock = LockWithRetry(m_path, true, false, lock_timeout);
    if (!ZOV_CHECK(sp_config_lock))
        return false;
    std::unique_ptr<OS_UTILS::IFileLock::IReader> sp_reader = sp_config_lock->GetReader();
    if (!ZOV_CHECK(sp_reader && sp_reader->GetDescriptor()))
        return false;

    bool result = true;
    ConfigChangeFlags changes = ConfigChange::None;
    {
        rapidjson::Document config_doc;
        ParseConfig(sp_reader->GetDescriptor(), config_doc);

        ServerSettingsDesc new_server_settings;
        if (!ZOV_CHECK(new_server_settings.Read(config_doc, nullptr)))
            result = false;
        Replace(m_server_settings, new_server_settings, ConfigChange::ServerSettings, changes);

        WhitelistDesc new_ip_whitelist;
        if (!ZOV_CHECK(new_ip_whitelist.Read(config_doc, nullptr)))
            result = false;
        Replace(m_ip_whitelist, new_ip_whitelist, ConfigChange::IpWhitelist, changes);

        AppRecordsDesc new_desktop_app_records(AppRecordDesc::kDesktop);
        if (!ZOV_CHECK(new_desktop_app_records.Read(config_doc, nullptr)))
            result = false;
        Replace(m_desktop_app_records, new_desktop_app_records, ConfigChange::DesktopApps, changes);

        AppRecordsDesc new_uwp_app_records(AppRecordDesc::kUwp);
        if (!ZOV_CHECK(new_uwp_app_records.Read(config_doc, nullptr)))
            result = false;
        Replace(m_uwp_app_records, new_uwp_app_records, ConfigChange::UwpApps, changes);

        KeyboardShortcutsDesc new_keyboard_shortcuts(false);
        if (!ZOV_CHECK(new_keyboard_shortcuts.Read(config_doc, nullptr)))
            result = false;
        Replace(m_keyboard_shortcuts, new_keyboard_shortcuts, ConfigChange::KeyboardShortcuts, changes);

        MetricSettingsDesc new_metric_settings;
        if (!ZOV_CHECK(new_metric_settings.Read(config_doc, nullptr)))
            result = false;
        Replace(m_metric_settings, new_metric_settings, ConfigChange::MetricSettings, changes);

        TriggersSettingsDesc new_triggers_settings;
        if (!ZOV_CHECK(new_triggers_settings.Read(config_doc, nullptr)))
            result = false;
        Replace(m_triggers_settings, new_triggers_settings, ConfigChange::TriggersSettings, changes);

        TracingSettingsDesc new_tracing_settings;
        if (!ZOV_CHECK(new_tracing_settings.Read(config_doc, nullptr)))
            result = false;
        Replace(m_tracing_settings, new_tracing_settings, ConfigChange::TracingSettings, changes);

        StreamCaptureSettingsDesc new_stream_capture_settings;
        if (!ZOV_CHECK(new_stream_capture_settings.Read(config_doc, nullptr)))
            result = false;
        Replace(m_stream_capture_settings, new_stream_capture_settings, ConfigChange::StreamCaptureSettings,
                changes);

        FrameCaptureSettingsDesc new_frame_capture_settings;
        if (!ZOV_CHECK(new_frame_capture_settings.Read(config_doc, nullptr)))
            result = false;
        Replace(m_frame_capture_settings, new_frame_capture_settings, ConfigChange::FrameCaptureSettings,
                changes);

        SyntheticMetricsSettingsDesc new_synthetic_metrics_settings;
        if (!ZOV_CHECK(new_synthetic_metrics_settings.Read(config_doc, nullptr)))
            result = false;
        Replace(m_synthetic_metrics_settings, new_synthetic_metrics_settings,
                ConfigChange::SyntheticMetricsSettings, changes);

        if (!ZOV_CHECK(m_config_version.Read(config_doc, nullptr)))
            result = false;

        // Files of format version 0 predate the millisecond screenshot pair: it takes its defaults.
        if (static_cast<uint32_t>(m_config_version.GetVersion()) == 0)
        {
            StreamCaptureSettingsDesc defaults;
            m_stream_capture_settings.SelectScreenshotLayerEnabled(1) =
                defaults.SelectScreenshotLayerEnabled(1);
            m_stream_capture_settings.SelectScreenshotRangeStride(1) =
                defaults.SelectScreenshotRangeStride(1);
            changes |= ConfigChange::StreamCaptureSettings;
        }
    }
    sp_reader.reset();
    sp_config_lock.reset();
    // Only now is the file known to be mirrored: a failed lock or reader leaves the stamp for a retry.
    m_last_write_time = last_write_time;

    if (changes != ConfigChange::None)
        NotifyConfigChanged(changes, true);
    return result;
}

ConfigChangeFlags Config::ResetChapters()
{
    ConfigChangeFlags changes = ConfigChange::None;
    if (!m_server_settings.IsDefault())
    {
        m_server_settings.SetDefaults();
        changes |= ConfigChange::ServerSettings;
    }
    if (!m_ip_whitelist.m_addresses.empty())
    {
        m_ip_whitelist.m_addresses.clear();
        changes |= ConfigChange::IpWhitelist;
    }
    if (!m_desktop_app_records.m_records.empty())
    {
        m_desktop_app_records.m_records.clear();
        changes |= ConfigChange::DesktopApps;
    }
    if (!m_uwp_app_records.m_records.empty())
    {
        m_uwp_app_records.m_records.clear();
        changes |= ConfigChange::UwpApps;
    }
    if (!m_keyboard_shortcuts.m_shortcuts.empty())
    {
        m_keyboard_shortcuts.m_shortcuts.clear();
        changes |= ConfigChange::KeyboardShortcuts;
    }
    const MetricsGroupDesc default_root;
    if (!m_metric_settings.IsDefault(default_root))
    {
        m_metric_settings.SetDefaults(default_root);
        changes |= ConfigChange::MetricSettings;
    }
    if (!m_triggers_settings.IsDefault())
    {
        m_triggers_settings.SetDefaults();
        changes |= ConfigChange::TriggersSettings;
    }
    if (!m_tracing_settings.IsDefault())
    {
        m_tracing_settings.SetDefaults();
        changes |= ConfigChange::TracingSettings;
    }
    if (!m_stream_capture_settings.IsDefault())
    {
        m_stream_capture_settings.SetDefaults();
        changes |= ConfigChange::StreamCaptureSettings;
    }
    if (!m_frame_capture_settings.IsDefault())
    {
        m_frame_capture_settings.SetDefaults();
        changes |= ConfigChange::FrameCaptureSettings;
    }
    if (!m_synthetic_metrics_settings.IsDefault())
    {
        m_synthetic_metrics_settings.SetDefaults();
        changes |= ConfigChange::SyntheticMetricsSettings;
    }
    return changes;
}

void Config::NotifyConfigChanged(unsigned flags, bool changed)
{
    Emit(&IConfigCallback::OnConfigChanged, flags, changed);
}
} // namespace Vigilo
} // namespace ZOV
