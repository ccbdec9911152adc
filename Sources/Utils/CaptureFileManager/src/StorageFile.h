#pragma once

#include <cstdint>
#include <string>

namespace CaptureFilesStorage
{
// One capture entry of a storage's folder.
struct StorageFile
{
    std::string name;          // file or folder name inside the storage's folder
    std::string path;          // as the listing storage gives it; empty locally and after the wire
    int64_t creationTime = 0;  // seconds since 1970-01-01 00:00 UTC
    int64_t lastWriteTime = 0; // same unit
    uint64_t size = 0;         // bytes, as the capture's parser measures it
    uint32_t kind = 0;         // CaptureKind bits

    bool operator==(const StorageFile& other) const
    {
        return name == other.name && path == other.path && creationTime == other.creationTime &&
               lastWriteTime == other.lastWriteTime && size == other.size && kind == other.kind;
    }
    bool operator!=(const StorageFile& other) const { return !(*this == other); }
};
} // namespace CaptureFilesStorage
