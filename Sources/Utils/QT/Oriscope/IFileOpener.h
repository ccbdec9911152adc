#pragma once

// The host's side of opening a capture: it decides which captures the dialog shows and which it can open,
// and opens the chosen one. The host implements it and hands it over as a shared pointer.

#include <QString>

namespace CaptureFilesStorage
{
class IProgress;
} // namespace CaptureFilesStorage

namespace ZOV
{
class IFileInfo;
} // namespace ZOV

class IFileOpener
{
public:
    // path is the local capture path with "/" separators. A returned request is shown as "Opening" until it
    // reports an end; it must stay alive until then. Null: nothing is shown.
    virtual CaptureFilesStorage::IProgress* OpenFile(const QString& path, ZOV::IFileInfo* file) = 0;
    virtual bool CanOpenFiles() = 0;
    // False hides the capture.
    virtual bool AcceptFile(ZOV::IFileInfo* file) = 0;
    // Why the capture cannot be opened; empty when it can.
    virtual QString CheckFile(ZOV::IFileInfo* file) = 0;
    virtual ~IFileOpener() = default;
};

namespace ZOV
{
using ::IFileOpener;
} // namespace ZOV
