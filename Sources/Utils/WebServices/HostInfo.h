#pragma once

// Who the client is: the product version and release flag for the software-update request, a short OS
// identifier and the display devices' ids and driver versions.

#include "Utils/WebServices/MachineInfo.h"

#include <cstdint>
#include <string>
#include <vector>

struct IHostInfo
{
    struct Version
    {
        int major;
        int minor;
        int build;
    };

    virtual bool IsReleaseBuild() = 0;
    virtual int GetMajorVersion() = 0;
    virtual int GetMinorVersion() = 0;
    virtual int GetBuildNumber() = 0;
    virtual int64_t GetExtraInfo() = 0;
    virtual void SetVersion(bool isRelease, int major, int minor, int build) = 0;
    virtual void SetDefaultVersion() = 0;
    // Valid while the object lives.
    virtual const char* GetOsId() = 0;
    // The vendor id in the low 32 bits, the device id in the high ones. The index operations do not
    // check their index: callers pass one below GetDisplayDeviceCount.
    virtual uint64_t GetDisplayDeviceId(int index) = 0;
    virtual const Version* GetVersion() = 0;
    virtual const std::string* GetDisplayDriverVersion(int index) = 0;
    virtual size_t GetDisplayDeviceCount() = 0;
    virtual ~IHostInfo() = default;
};

class DefaultHostInfo : public IHostInfo
{
public:
    DefaultHostInfo();
    // From a record already made (tests).
    explicit DefaultHostInfo(const MachineInfo& machine);

    bool IsReleaseBuild() override { return m_release; }
    int GetMajorVersion() override { return m_version.major; }
    int GetMinorVersion() override { return m_version.minor; }
    int GetBuildNumber() override { return m_version.build; }
    int64_t GetExtraInfo() override { return 0; }
    void SetVersion(bool isRelease, int major, int minor, int build) override;
    void SetDefaultVersion() override;
    const char* GetOsId() override { return m_os_id.c_str(); }
    uint64_t GetDisplayDeviceId(int index) override;
    const Version* GetVersion() override { return &m_version; }
    const std::string* GetDisplayDriverVersion(int index) override;
    size_t GetDisplayDeviceCount() override { return m_display_devices.size(); }

private:
    bool m_release = true;
    Version m_version{20, 1, 1585397060};
    std::string m_os_id;
    std::vector<DisplayDeviceInfo> m_display_devices;
};

// "Windows10_", "Windows8.1_", "Windows8_" or "Windows7_" followed by the word size; empty for any other OS.
std::string MakeOsId(const std::string& osName, int processorArchitecture);

using HostInfoFactoryFunction = IHostInfo* (*)();
IHostInfo* CreateDefaultHostInfo();
// Makes every host-information object of the library; the caller owns the result.
extern HostInfoFactoryFunction HostInfoFactory;
