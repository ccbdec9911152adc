#pragma once

#include "Utils/CaptureFileManager/src/StorageInterfaces.h"

namespace ZOV
{
// Receives a request's calls directly; connected to one request at a time, which is the one that calls.
class ProgressListener : public CaptureFilesStorage::IProgressListener,
                         public gear_box::SelfTarget<ProgressListener, CaptureFilesStorage::IProgressListener>
{
public:
    using RequestSource = gear_box::Source<CaptureFilesStorage::IProgressListener>;

protected:
    // The request that calls in, or null when the adapter is not connected; valid during its calls.
    CaptureFilesStorage::IProgress* ConnectedRequest() const;
    void ConnectTo(CaptureFilesStorage::IProgress* request);
    void Disconnect();
    // The connected request went away (destroyed, or disconnected by anyone). Only its source part may be
    // left: the request itself can be under destruction.
    virtual void OnRequestDisconnected(RequestSource* /*source*/) {}

private:
    void OnDisconnected(gear_box::Source<CaptureFilesStorage::IProgressListener>* source) override;
};
} // namespace ZOV
