#pragma once

// The machine facts that come from the platform.

#include "Utils/WebServices/MachineInfo.h"

#include <string>
#include <vector>

namespace WebServices
{
// The text of a file below the root; empty when it cannot be read. Only regular files are read.
std::string ReadSystemFile(const std::string& root, const std::string& path);
// The running kernel's release and machine names.
std::string KernelRelease();
std::string MachineName();
// Display adapters from <root>/sys/class/drm, named from pci.ids, in card order.
std::vector<DisplayDeviceInfo> ReadDisplayDevices(const std::string& root);
// MemTotal of <root>/proc/meminfo in bytes.
uint64_t ReadTotalPhysicalMemory(const std::string& root);
// The EFI variable SecureBoot below <root>/sys/firmware/efi/efivars is set.
bool ReadSecureBoot(const std::string& root);
} // namespace WebServices
