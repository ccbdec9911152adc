#pragma once

#include "Utils/CaptureFileManager/src/Calls.h"
#include "Utils/CaptureFileManager/src/ProgressOperation.h"
#include "Utils/CaptureFileManager/src/StorageInterfaces.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class FileStatParser;
class Storage;
namespace gear_box
{
class IFileReader;
class IOSLayer;
} // namespace gear_box

// The OnDataChunk event of a copy, built once and refilled for every chunk, so that a chunk that the
// mirror writes costs no allocation. Only a queue that keeps the event clones it.
class DataChunkCall final : public gear_box::CallBase<CaptureFilesStorage::IStorageListener>
{
public:
    void Invoke(CaptureFilesStorage::IStorageListener* target) const override;
    std::unique_ptr<gear_box::CallBase<CaptureFilesStorage::IStorageListener>> Clone() const override;

    uint64_t id = 0;
    std::string name;
    bool append = false;
    std::vector<char> bytes;
};

// Moves one capture's files in chunks of ChunkSize bytes, one chunk per step. Copy mode sends the chunks
// as OnDataChunk events with full destination paths through the storage's relay; write-through mode
// writes them with the storage's own WriteChunk under their names relative to the source folder.
class CopyFilesOperation final : public ProgressOperation
{
public:
    static constexpr size_t ChunkSize = 4096;

    enum State
    {
        Plan,
        NextFile,
        FirstChunk,
        FurtherChunk,
        Done
    };

    CopyFilesOperation(uint64_t id, std::string sourceFolder, std::string destinationFolder, std::string name,
                       bool writeThrough, const gear_box::IOSLayer& os, Storage& storage);
    // An operation that found its capture but did not finish removes what it wrote.
    ~CopyFilesOperation() override;

    bool Run(double now) override;

private:
    bool RunPlan(double now);
    bool RunNextFile();
    bool RunChunk(double now);
    bool RunDone();
    // Reports the error, cancels the request; the step's result.
    bool Fail(uint32_t code);
    void ReportProgress(double now);

    std::string m_sourceFolder;
    std::string m_destinationFolder;
    std::string m_name;
    bool m_writeThrough;
    const gear_box::IOSLayer& m_os;
    Storage& m_storage;
    State m_state = Plan;
    const FileStatParser* m_p_parser = nullptr;
    std::vector<std::string> m_files;
    size_t m_current = 0;
    uint64_t m_totalBytes = 0;
    uint64_t m_copiedBytes = 0;
    // The file being copied, and where its next chunk starts.
    std::unique_ptr<gear_box::IFileReader> m_source;
    uint64_t m_source_offset = 0;
    DataChunkCall m_chunk;
    double m_lastProgressTime = 0.0;
    // Set once a chunk went out: before that nothing was written that a clean-up could remove.
    bool m_wroteChunk = false;
    // A folder capture sends an empty file as one empty first chunk, so that the copy has it too.
    bool m_folderCapture = false;
};
