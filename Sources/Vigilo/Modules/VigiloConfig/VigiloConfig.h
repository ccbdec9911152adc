#pragma once

#include "Utils/Utils/Emitter.h"
#include "Utils/Utils/FileLock.h"
#include "Vigilo/Modules/VigiloConfig/Chapters/AppRecordsDesc.h"
#include "Vigilo/Modules/VigiloConfig/Chapters/FrameCaptureSettingsDesc.h"
#include "Vigilo/Modules/VigiloConfig/Chapters/KeyboardShortcutsDesc.h"
#include "Vigilo/Modules/VigiloConfig/Chapters/MetricSettingsDesc.h"
#include "Vigilo/Modules/VigiloConfig/Chapters/ServerSettingsDesc.h"
#include "Vigilo/Modules/VigiloConfig/Chapters/StreamCaptureSettingsDesc.h"
#include "Vigilo/Modules/VigiloConfig/Chapters/SyntheticMetricsSettingsDesc.h"
#include "Vigilo/Modules/VigiloConfig/Chapters/TracingSettingsDesc.h"
#include "Vigilo/Modules/VigiloConfig/Chapters/TriggersSettingsDesc.h"
#include "Vigilo/Modules/VigiloConfig/Chapters/VigiloConfigVersion.h"
#include "Vigilo/Modules/VigiloConfig/Chapters/WhitelistDesc.h"
#include "Vigilo/Modules/VigiloConfig/ConfigChangeFlags.h"

#include <cstdint>
#include <memory>
#include <string>

namespace ZOV
{
namespace Vigilo
{
// Receives the chapters that one Read changed, as ConfigChangeFlags bits.
class IConfigCallback
{
public:
    virtual ~IConfigCallback() = default;
    // The flag is always true.
    virtual void OnConfigChanged(unsigned change_flags, bool) = 0;
};

// The file lock, tried every 100 ms until the timeout (in milliseconds) has passed; empty when it never
// came.
std::unique_ptr<OS_UTILS::IFileLock> LockWithRetry(const std::string& path, bool read, bool write,
                                                   uint32_t timeout);

// The launcher configuration file mirrored in memory, one chapter per top-level member. Read re-parses
// the file only when its last-write time changed and reports the chapters that changed to the receivers.
// No lock of its own: the owner serialises Read with every access to the chapters.
class Config : public Emitter<IConfigCallback>
{
public:
    static constexpr uint32_t kLockTimeout = 10000;

    // The file name is taken in the suite folder under Documents.
    explicit Config(std::string file_name);

    // Brings the chapters up to date with the file, waiting up to 10 s for the file lock.
    bool Read();
    // The same with the given lock timeout in milliseconds, for callers that must not stall for long.
    bool Read(uint32_t lock_timeout);

    void NotifyConfigChanged(unsigned flags, bool);

    const std::string& GetPath() const { return m_path; }

    bool m_reading_enabled = true;
    std::string m_path;
    ServerSettingsDesc m_server_settings;
    WhitelistDesc m_ip_whitelist;
    AppRecordsDesc m_desktop_app_records{AppRecordDesc::kDesktop};
    AppRecordsDesc m_uwp_app_records{AppRecordDesc::kUwp};
    KeyboardShortcutsDesc m_keyboard_shortcuts{false};
    MetricSettingsDesc m_metric_settings;
    TracingSettingsDesc m_tracing_settings;
    TriggersSettingsDesc m_triggers_settings;
    StreamCaptureSettingsDesc m_stream_capture_settings;
    FrameCaptureSettingsDesc m_frame_capture_settings;
    SyntheticMetricsSettingsDesc m_synthetic_metrics_settings;
    // FILETIME units of the file read last; 0 when none is held.
    uint64_t m_last_write_time = 0;
    VigiloConfigVersion m_config_version;

private:
    // The file is gone: every chapter back to its defaults. Answers the bits of those that changed.
    ConfigChangeFlags ResetChapters();
};
} // namespace Vigilo
} // namespace ZOV
