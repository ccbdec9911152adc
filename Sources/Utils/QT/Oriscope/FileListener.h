#pragma once

#include "Utils/CaptureFileManager/src/StorageInterfaces.h"

namespace ZOV
{
// Receives a storage file's calls directly; its destructor leaves the file.
class FileListener : public CaptureFilesStorage::IFileListener,
                     public gear_box::SelfTarget<FileListener, CaptureFilesStorage::IFileListener>
{
public:
    using FileSource = gear_box::Source<CaptureFilesStorage::IFileListener>;

protected:
    // The connected file went away (destroyed, or disconnected by anyone). Only its source part may be
    // left: the file itself can be under destruction.
    virtual void OnFileDisconnected(FileSource* /*source*/) {}

private:
    void OnDisconnected(gear_box::Source<CaptureFilesStorage::IFileListener>* source) override;
};
} // namespace ZOV
