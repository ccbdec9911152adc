#pragma once

#include "Utils/CaptureFileManager/src/StorageInterfaces.h"

#include <string>
#include <vector>

namespace ZovTest
{

// A direct listener target that writes every storage event as one line of text, in order, and keeps the
// last listing, stats, chunk and progress fraction. The remote tests read the lines as calls, for instance
// "OnRequestError(7,3)" or "OnDataChunk(1,dir/a.bin,append,4096)"; the storage tests read them short, for
// instance "Error(7,3)" or "List[a.tcap:4096]", with the listed names and the stats' device in the line.
class StorageEventRecorder
    : public gear_box::SelfTarget<StorageEventRecorder, CaptureFilesStorage::IStorageListener>,
      public CaptureFilesStorage::IStorageListener
{
public:
    enum class Lines
    {
        Calls,
        Short
    };

    explicit StorageEventRecorder(Lines lines = Lines::Calls) : m_lines(lines) {}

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

    std::vector<std::string> events;
    std::vector<CaptureFilesStorage::StorageFile> lastFiles;
    CaptureFilesStorage::FileStats lastStats;
    std::vector<char> lastChunk;
    float lastFraction = -1;

private:
    bool Short() const { return m_lines == Lines::Short; }

    Lines m_lines;
};

} // namespace ZovTest
