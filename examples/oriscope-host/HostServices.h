#pragma once

// What the host hands to the dialog besides its settings: the file opener, which reports the chosen capture
// on standard output, and the error handler, which reports codes on standard error. The process-wide
// singletons behind StaticSingletonFactory (the shared logger among them) live in HostServices.cpp.

#include "Utils/QT/Oriscope/IFileErrorHandler.h"
#include "Utils/QT/Oriscope/IFileOpener.h"

#include <QString>

namespace OriscopeHost
{
class HostFileOpener : public IFileOpener
{
public:
    // The host opens nothing itself: it names the capture and shows no progress.
    CaptureFilesStorage::IProgress* OpenFile(const QString& path, ZOV::IFileInfo* file) override;
    bool CanOpenFiles() override { return true; }
    bool AcceptFile(ZOV::IFileInfo*) override { return true; }
    QString CheckFile(ZOV::IFileInfo*) override { return QString(); }
};

class HostErrorHandler : public IFileErrorHandler
{
public:
    void OnError(unsigned int code) override;
};

// Destroys the singletons the library made through the factory, newest first (the logger drains its
// records into the log folder then). Called once the dialog is gone.
void DestroySingletons();
} // namespace OriscopeHost
