#pragma once

#include "WireBytes.h"

#include "Utils/CaptureFileManager/src/StorageInterfaces.h"

#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace ZovTest
{

// The far side of the loopback: decodes each request message, runs it on a stand-alone local Storage
// over its folder, and encodes every event of that storage as one reply message.
class RemoteSimulator : public CaptureFilesStorage::IStorageClient,
                        public gear_box::SelfTarget<RemoteSimulator, CaptureFilesStorage::IStorageListener>,
                        public CaptureFilesStorage::IStorageListener
{
public:
    explicit RemoteSimulator(const std::string& folder);
    ~RemoteSimulator();

    // A malformed request is counted and otherwise ignored.
    void Execute(const WireMessage& request);
    // One pass of the far side's storage (which also pumps its client, this one, whose own DoWork has
    // nothing to do).
    bool StepStorage(double now);

    std::deque<WireMessage>& Replies() { return m_replies; }
    const std::vector<uint32_t>& Opcodes() const { return m_opcodes; }
    int MalformedRequests() const { return m_malformed; }

    // IStorageClient
    gear_box::TargetBase<CaptureFilesStorage::IStorageListener>* GetListenerTarget() override { return this; }

    // IStorageListener: every event becomes one reply.
    void OnFileList(const std::vector<CaptureFilesStorage::StorageFile>& files) override;
    void OnError(uint32_t code) override;
    void OnRequestError(uint64_t id, uint32_t code) override;
    void OnRequestProgress(uint64_t id, float fraction) override;
    void OnRequestCancelled(uint64_t id) override;
    void OnRequestCompleted(uint64_t id) override;
    void OnStatsLoaded(uint64_t id, const CaptureFilesStorage::FileStats& stats) override;
    void OnDataChunk(uint64_t id, const std::string& name, bool append,
                     const std::vector<char>& bytes) override;
    void OnCaptureDeleted(uint32_t kind, const std::string& name, const std::string& path) override;
    void OnCaptureRenamed(uint32_t kind, const std::string& oldName, const std::string& newName) override;

private:
    bool Dispatch(uint32_t opcode, WireReader& in);

    std::unique_ptr<CaptureFilesStorage::IStorageServer> m_storage;
    std::deque<WireMessage> m_replies;
    std::vector<uint32_t> m_opcodes;
    int m_malformed = 0;
};

} // namespace ZovTest
