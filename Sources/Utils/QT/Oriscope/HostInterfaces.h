#pragma once

// Everything a host implements or receives: the file opener, the error handler, the transport to a remote
// target with its connection, the view of one capture, and the storage's progress and file interfaces
// (a host's IProgress is a gear_box source of IProgressListener calls).

#include "Utils/CaptureFileManager/src/Source.h"
#include "Utils/CaptureFileManager/src/StorageConnection.h"
#include "Utils/CaptureFileManager/src/StorageError.h"
#include "Utils/CaptureFileManager/src/StorageInterfaces.h"
#include "Utils/CaptureFileManager/src/StorageTransport.h"
#include "Utils/QT/Oriscope/IFileErrorHandler.h"
#include "Utils/QT/Oriscope/IFileInfo.h"
#include "Utils/QT/Oriscope/IFileOpener.h"

namespace ZOV
{
using ::IStorageConnection;
using ::IStorageTransport;
} // namespace ZOV
