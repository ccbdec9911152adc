/*
 * Keeps one process-wide settings record behind a mutex; it is copied out and replaced whole under
 * the lock, so a reader keeps a consistent copy while another thread changes it.
 */
#include "Utils/WebServices/ServiceSettings.h"

#include <mutex>

namespace WebServices
{
namespace
{
std::mutex& SettingsMutex()
{
    static std::mutex mutex;
    return mutex;
}

ServiceSettings& Settings()
{
    static ServiceSettings settings;
    return settings;
}
} // namespace

ServiceSettings GetServiceSettings()
{
    std::lock_guard<std::mutex> lock(SettingsMutex());
    return Settings();
}

void SetServiceSettings(ServiceSettings settings)
{
    std::lock_guard<std::mutex> lock(SettingsMutex());
    Settings() = std::move(settings);
}
} // namespace WebServices
