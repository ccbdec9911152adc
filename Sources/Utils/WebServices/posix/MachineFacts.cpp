// Machine facts from Linux sources: the kernel's names, /proc, /sys/class/drm and the PCI id list.

#include "Utils/WebServices/MachineFacts.h"

#include <sys/utsname.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

namespace WebServices
{
namespace
{
const char* const PciIdFiles[] = {"usr/share/misc/pci.ids", "usr/share/hwdata/pci.ids"};

std::string Trimmed(std::string text)
{
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' '))
        text.pop_back();
    return text;
}

bool ReadHex(const std::string& root, const std::string& path, uint32_t& value)
{
    const std::string text = Trimmed(ReadSystemFile(root, path));
    if (text.empty())
        return false;
    char* end = nullptr;
    const unsigned long parsed = std::strtoul(text.c_str(), &end, 16);
    if (end == text.c_str() || parsed > 0xFFFFFFFFul)
        return false;
    value = static_cast<uint32_t>(parsed);
    return true;
}

// "card0", "card1", ... but not the connectors ("card0-HDMI-A-1").
bool IsCardName(const std::string& name)
{
    return name.size() > 4 && name.compare(0, 4, "card") == 0 &&
           std::all_of(name.begin() + 4, name.end(), [](char c) { return c >= '0' && c <= '9'; });
}
} // namespace

std::string ReadSystemFile(const std::string& root, const std::string& path)
{
    const std::filesystem::path full = std::filesystem::path(root) / path;
    std::error_code error;
    if (!std::filesystem::is_regular_file(full, error))
        return {};
    std::ifstream in(full, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::string KernelRelease()
{
    utsname names{};
    return uname(&names) == 0 ? std::string(names.release) : std::string();
}

std::string MachineName()
{
    utsname names{};
    return uname(&names) == 0 ? std::string(names.machine) : std::string();
}

std::vector<DisplayDeviceInfo> ReadDisplayDevices(const std::string& root)
{
    const std::filesystem::path drm = std::filesystem::path(root) / "sys/class/drm";
    std::error_code error;
    std::vector<std::string> cards;
    for (std::filesystem::directory_iterator it(drm, error), end; !error && it != end; it.increment(error))
    {
        const std::string name = it->path().filename().string();
        if (IsCardName(name))
            cards.push_back(name);
    }
    std::sort(cards.begin(), cards.end(),
              [](const std::string& a, const std::string& b)
              { return std::atoi(a.c_str() + 4) < std::atoi(b.c_str() + 4); });

    std::string pciIds;
    for (const char* file : PciIdFiles)
    {
        pciIds = ReadSystemFile(root, file);
        if (!pciIds.empty())
            break;
    }

    std::vector<DisplayDeviceInfo> devices;
    for (const std::string& card : cards)
    {
        const std::string device = "sys/class/drm/" + card + "/device/";
        DisplayDeviceInfo info;
        // Virtual and software adapters have no PCI ids: they are not display hardware.
        if (!ReadHex(root, device + "vendor", info.m_vendor_id) ||
            !ReadHex(root, device + "device", info.m_device_id))
            continue;
        ReadHex(root, device + "revision", info.m_revision_id);
        info.m_description = PciDeviceName(pciIds, info.m_vendor_id, info.m_device_id);
        const std::filesystem::path driverLink = std::filesystem::path(root) / (device + "driver");
        const std::filesystem::path driver = std::filesystem::read_symlink(driverLink, error);
        info.m_provider = error ? std::string() : driver.filename().string();
        info.m_driver_version =
            info.m_provider.empty()
                ? std::string()
                : Trimmed(ReadSystemFile(root, "sys/module/" + info.m_provider + "/version"));
        if (info.m_driver_version.empty())
            info.m_driver_version = "Unknown";
        info.m_primary = Trimmed(ReadSystemFile(root, device + "boot_vga")) == "1";
        info.m_hardware_adapter = true;
        devices.push_back(std::move(info));
    }
    return devices;
}

uint64_t ReadTotalPhysicalMemory(const std::string& root)
{
    std::istringstream lines(ReadSystemFile(root, "proc/meminfo"));
    std::string line;
    while (std::getline(lines, line))
    {
        if (line.compare(0, 9, "MemTotal:") == 0)
            return std::strtoull(line.c_str() + 9, nullptr, 10) * 1024u;
    }
    return 0;
}

bool ReadSecureBoot(const std::string& root)
{
    // Four attribute bytes, then the value byte.
    const std::string value =
        ReadSystemFile(root, "sys/firmware/efi/efivars/SecureBoot-8be4dfc1-93ca-11d2-aa0d-00e098032b8c");
    return value.size() >= 5 && value[4] == 1;
}
} // namespace WebServices
