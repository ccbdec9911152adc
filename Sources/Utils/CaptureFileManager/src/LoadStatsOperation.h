#pragma once

#include "Utils/CaptureFileManager/src/ProgressOperation.h"

#include <string>

namespace gear_box
{
class IOSLayer;
}
class Storage;

// Reads one capture's metadata in a single step and ends the request.
class LoadStatsOperation final : public ProgressOperation
{
public:
    LoadStatsOperation(uint64_t id, std::string localPath, std::string requestPath,
                       const gear_box::IOSLayer& os, Storage& storage);

    bool Run(double now) override;

private:
    std::string m_localPath;
    std::string m_requestPath;
    const gear_box::IOSLayer& m_os;
    Storage& m_storage;
};
