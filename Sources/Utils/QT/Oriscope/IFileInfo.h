#pragma once

// The read-only view of one capture that the host's file opener receives.

#include "Utils/CaptureFileManager/src/FileStats.h"
#include "Utils/Utils/Emitter.h"

#include <QString>

#include <cstdint>

namespace ZOV
{
class IFileInfoCallback
{
public:
    // The capture's metadata arrived (again).
    virtual void OnStatsLoaded(const CaptureFilesStorage::FileStats& stats) = 0;
    virtual ~IFileInfoCallback() = default;
};

class IFileInfo : public Emitter<IFileInfoCallback>
{
public:
    // The capture's metadata has arrived.
    virtual bool IsInitialized() const = 0;
    // "<width>x<height>", or "N/A" when either is unknown.
    virtual QString GetResolution() const = 0;
    virtual const CaptureFilesStorage::FileStats& GetStats() const = 0;
    // Capture-kind bits of the storage entry.
    virtual uint32_t GetKind() const = 0;
};
} // namespace ZOV
