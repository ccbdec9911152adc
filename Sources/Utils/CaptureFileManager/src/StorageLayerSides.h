#pragma once

#include "Utils/CaptureFileManager/src/StorageInterfaces.h"

namespace CaptureFilesStorage
{
// A layer that is both a client and a server inherits two DoWork slots of one signature, and a single
// DoWork declared in that layer would silently serve both. These bases seal each slot and give it an
// override point of its own name.
class RequestingSide : public IStorageClient
{
public:
    bool DoWork(double now) final { return DoClientWork(now); }

protected:
    ~RequestingSide() = default;
    // The client's own step, run when the server below pumps its client.
    virtual bool DoClientWork(double /*now*/) { return false; }
};

class ExecutingSide : public IStorageServer
{
public:
    bool DoWork(double now) final { return DoServerWork(now); }

protected:
    // The server's step, run by whoever pumps this layer.
    virtual bool DoServerWork(double /*now*/) { return false; }
};
} // namespace CaptureFilesStorage
