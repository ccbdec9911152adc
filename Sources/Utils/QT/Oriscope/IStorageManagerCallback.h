#pragma once

// What one folder's storage tells the directory that owns it.

namespace CaptureFilesStorage
{
class IFile;
} // namespace CaptureFilesStorage

namespace ZOV
{
class StorageManager;

class IStorageManagerCallback
{
public:
    // A capture the manager did not list before; valid until the file reports OnRemoved.
    virtual void OnStorageManagerNewFile(CaptureFilesStorage::IFile* file) = 0;
    // A listing finished; changed for the first listing and whenever the list changed.
    virtual void OnStorageManagerListUpdated(bool changed) = 0;
    // A storage error code (CaptureFilesStorage::StorageError).
    virtual void OnStorageManagerError(unsigned int code) = 0;
    // The storage manager is going away.
    virtual void OnStorageManagerDisconnected(const StorageManager& manager) = 0;
    virtual ~IStorageManagerCallback() = default;
};
} // namespace ZOV
