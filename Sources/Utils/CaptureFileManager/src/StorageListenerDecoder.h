#pragma once

#include "Utils/CaptureFileManager/src/Gate.h"
#include "Utils/CaptureFileManager/src/StorageInterfaces.h"

namespace CaptureFilesStorage
{

// Reply types of the remote-storage wire format, one per IStorageListener operation.
enum StorageReplyType : uint32_t
{
    kReplyFileList = 1,
    kReplyError = 2,
    kReplyRequestError = 3,
    kReplyRequestProgress = 4,
    kReplyRequestCancelled = 5,
    kReplyRequestCompleted = 6,
    kReplyStatsLoaded = 7,
    kReplyDataChunk = 8,
    kReplyCaptureDeleted = 9,
    kReplyCaptureRenamed = 10,
};

// The receiving gate: buffers one incoming message and, on Commit, decodes it into one event broadcast
// through the event source. A malformed message is dropped whole.
class StorageListenerDecoder : public gear_box::IGate
{
public:
    explicit StorageListenerDecoder(gear_box::Source<IStorageListener>* events) : m_events(events) {}

    char* Reserve(std::size_t n) override;
    bool Commit() override;
    ~StorageListenerDecoder() override = default;
    bool Reset() override;

private:
    gear_box::Source<IStorageListener>* m_events;
    std::vector<char> m_buffer;
};

} // namespace CaptureFilesStorage
