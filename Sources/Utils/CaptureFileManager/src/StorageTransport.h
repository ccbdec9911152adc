#pragma once

#include "Utils/CaptureFileManager/src/StorageConnection.h"

#include <string>

// The host's transport to a connected target.
class IStorageTransport
{
public:
    // Null when there is none; the same object on every call.
    virtual IStorageConnection* GetConnection() = 0;
    // One step of the transport's work, on the storage thread; true while more work remains.
    virtual bool Pump() = 0;
    // The target's name (UTF-8).
    virtual const std::string& GetName() const = 0;
    virtual ~IStorageTransport() = default;
};
