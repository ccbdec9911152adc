#pragma once

#include "Utils/CaptureFileManager/src/Gate.h"
#include "Utils/CaptureFileManager/src/StorageInterfaces.h"

#include <optional>

namespace CaptureFilesStorage
{

// Request opcodes of the remote-storage wire format.
enum StorageOpcode : uint32_t
{
    kOpListFiles = 0x80000001,
    kOpDeleteCapture = 0x80000002,
    kOpLoadStats = 0x80000003,
    kOpImportCapture = 0x80000004,
    kOpCopyCapture = 0x80000005,
    kOpFetchCapture = 0x80000006,
    kOpCancelRequest = 0x80000007,
    kOpWriteChunk = 0x80000008,
    kOpRenameCapture = 0x80000009,
};

// Encodes every request into one message of the output gate, field by field, straight into the gate's
// memory.
class StorageCoder : public IStorage
{
public:
    explicit StorageCoder(gear_box::IGate* output) : m_output(output) {}

    void ListFiles() override;
    void DeleteCapture(uint32_t kind, const std::string& name, const std::string& path) override;
    void RenameCapture(uint32_t kind, const std::string& name, const std::string& newName) override;
    void LoadStats(uint64_t id, const std::string& name, const std::string& path) override;
    void ImportCapture(uint64_t id, const std::string& path) override;
    void CopyCapture(uint64_t id, const StorageFile& file, const std::string& destination) override;
    void FetchCapture(uint64_t id, const StorageFile& file) override;
    void CancelRequest(uint64_t id) override;
    void WriteChunk(uint64_t id, const std::string& name, bool append,
                    const std::vector<char>& bytes) override;
    virtual ~StorageCoder() = default;

protected:
    // The gate refused a reservation or did not accept the message; the request was dropped and the
    // gate reset. The id of the dropped request, when it had one, is in m_failedRequest.
    virtual void OnEncodeError() {}

    std::optional<uint64_t> m_failedRequest;

private:
    bool PutOpcode(StorageOpcode opcode) { return Put32(opcode); }
    bool Put32(uint32_t value);
    bool Put64(uint64_t value);
    bool PutString(const std::string& text);
    bool PutBytes(const std::vector<char>& bytes);
    bool PutFile(const StorageFile& file);
    // Sends a completely written message, or drops a partial one and reports it.
    void Finish(bool written, std::optional<uint64_t> id);

    gear_box::IGate* m_output;
};

} // namespace CaptureFilesStorage
