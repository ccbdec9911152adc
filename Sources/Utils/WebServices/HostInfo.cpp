/*
 * Turns a MachineInfo record into the identity that a client reports. The default constructor
 * gathers the record from the running system and delegates to the other one, which keeps only the
 * OS identifier and the display devices. The version and the release flag do not come from the
 * record; they start from defaults and change through the setters.
 */
#include "Utils/WebServices/HostInfo.h"

IHostInfo* CreateDefaultHostInfo()
{
    return new DefaultHostInfo();
}

HostInfoFactoryFunction HostInfoFactory = &CreateDefaultHostInfo;

std::string MakeOsId(const std::string& osName, int processorArchitecture)
{
    // The first match wins, so "Windows 8.1" must come before "Windows 8", which it also contains.
    static const char* const Names[][2] = {{"Windows 10", "Windows10_"},
                                           {"Windows 8.1", "Windows8.1_"},
                                           {"Windows 8", "Windows8_"},
                                           {"Windows 7", "Windows7_"}};
    for (const auto& name : Names)
    {
        if (osName.find(name[0]) != std::string::npos)
            return std::string(name[1]) + (processorArchitecture == ArchitectureX64 ? "64" : "32");
    }
    return {};
}

DefaultHostInfo::DefaultHostInfo() : DefaultHostInfo(MachineInfo()) {}

DefaultHostInfo::DefaultHostInfo(const MachineInfo& machine)
    : m_os_id(MakeOsId(machine.m_os_name, machine.m_processor_architecture)),
      m_display_devices(machine.m_display_devices)
{
}

void DefaultHostInfo::SetVersion(bool isRelease, int major, int minor, int build)
{
    m_release = isRelease;
    m_version = {major, minor, build};
}

void DefaultHostInfo::SetDefaultVersion()
{
    SetVersion(true, 20, 1, 1585397060);
}

uint64_t DefaultHostInfo::GetDisplayDeviceId(int index)
{
    const DisplayDeviceInfo& device = m_display_devices[static_cast<size_t>(index)];
    // Widened before the shift, since a 32-bit value cannot be shifted by 32: device 0x1234 and
    // vendor 0xABCD give 0x000012340000ABCD.
    return (static_cast<uint64_t>(device.m_device_id) << 32) | device.m_vendor_id;
}

const std::string* DefaultHostInfo::GetDisplayDriverVersion(int index)
{
    return &m_display_devices[static_cast<size_t>(index)].m_driver_version;
}
