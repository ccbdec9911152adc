#pragma once

#include <cstdint>

namespace CaptureFilesStorage
{
// Error codes of storage events and parser results. The numbers travel on the wire: never renumber.
namespace StorageError
{
enum Code : uint32_t
{
    Ok = 0,
    UnknownKind = 1,
    Truncated = 2,
    OpenFailed = 3,
    CreateFailed = 4,
    BadHeader = 5,
    WriteFailed = 6,
    AlreadyExists = 7,
    Mismatch = 8,
    OutdatedFormat = 11,
};
} // namespace StorageError
} // namespace CaptureFilesStorage
