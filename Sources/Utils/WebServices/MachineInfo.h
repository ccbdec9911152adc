#pragma once

// Facts about the machine, gathered in one go when the record is made and read-only afterwards. A fact
// whose source is unavailable keeps its empty, zero or false default; nothing is reported.

#include <cstdint>
#include <string>
#include <vector>

// One display adapter of the system.
struct DisplayDeviceInfo
{
    std::string m_description;
    std::string m_driver_version; // "Unknown" when the driver tells none
    std::string m_driver_date;
    std::string m_provider;
    uint32_t m_vendor_id = 0;
    uint32_t m_device_id = 0;
    uint32_t m_revision_id = 0;
    bool m_primary = false;
    bool m_hardware_adapter = false;
    bool m_windows10 = false;
    bool m_debug_layer = false;
};

enum ProcessorArchitecture : int
{
    ArchitectureUnknown = 0,
    ArchitectureX64 = 1,
    ArchitectureArm = 2,
    ArchitectureIA64 = 3,
    ArchitectureX86 = 4
};

struct MachineInfo
{
    // Gathers from the running system.
    MachineInfo();
    // Gathers the file-based facts below another root folder (tests).
    explicit MachineInfo(const std::string& systemRoot);

    std::string m_os_name;
    uint64_t m_os_major = 0;
    uint64_t m_os_minor = 0;
    std::string m_os_build;
    std::string m_update_build_revision;
    std::string m_release_id;
    std::string m_locale; // such as en-US
    bool m_developer_mode = false;
    bool m_secure_boot = false;
    bool m_debug_layer_forced = false;
    std::vector<DisplayDeviceInfo> m_display_devices;
    uint64_t m_processor_count = 0;
    int m_processor_architecture = ArchitectureUnknown;
    int m_desktop_width = 0;
    int m_desktop_height = 0;
    int m_bits_per_pixel = 0;
    uint64_t m_total_physical_memory = 0;
    uint64_t m_product_version[3] = {20, 1, 1585397060};
};

namespace WebServices
{
// The OS name from the text of an os-release file: PRETTY_NAME, else NAME and VERSION_ID; quotes removed.
std::string ParseOsRelease(const std::string& text);
// Major, minor and the third component of a kernel release such as "6.1.0-18-amd64" (build "0").
void ParseKernelRelease(const std::string& release, uint64_t& major, uint64_t& minor, std::string& build);
// The architecture code of a machine name as the kernel reports it ("x86_64", "aarch64", ...).
int ArchitectureFromMachineName(const std::string& machine);
// "Vendor Device" from the text of a pci.ids file; empty when the vendor is not listed.
std::string PciDeviceName(const std::string& pciIds, uint32_t vendorId, uint32_t deviceId);

// The screen's facts, read from Qt on the GUI thread and kept for the other threads.
struct ScreenFacts
{
    int width = 0;
    int height = 0;
    int bitsPerPixel = 0;
    bool known = false;
};
// Reads the primary screen when called on the GUI thread (a no-op elsewhere or without a GUI application).
void CacheScreenFacts();
ScreenFacts GetScreenFacts();
} // namespace WebServices
