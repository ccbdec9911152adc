/*
 * Stands in for a stored capture by answering queries from a name and a single time, used for both
 * creation and last write, with fixed values for the rest. Deleting, renaming, copying and
 * fetching have no effect.
 */
#pragma once

#include "Utils/CaptureFileManager/src/StorageInterfaces.h"

#include <cstdint>
#include <string>
#include <utility>

namespace ZovBench
{
// A listed capture that needs no storage behind it.
class BenchFile : public CaptureFilesStorage::IFile
{
public:
    BenchFile(std::string name, int64_t time) : m_name(std::move(name)), m_time(time) {}

    const char* GetName() const override { return m_name.c_str(); }
    const char* GetPath() const override { return ""; }
    int64_t GetCreationTime() const override { return m_time; }
    int64_t GetLastWriteTime() const override { return m_time; }
    uint64_t GetSize() const override { return 1000; }
    uint32_t GetKind() const override { return 1; }
    bool LoadStats() override { return true; }
    bool Delete() override { return false; }
    void Rename(const char*) override {}
    CaptureFilesStorage::IProgress* Copy(const char*) override { return nullptr; }
    CaptureFilesStorage::IProgress* Fetch() override { return nullptr; }

    // LoadStats answers true without delivering anything, so code that needs OnStatsLoaded raised
    // on the listeners must call this itself.
    void SendStats(const CaptureFilesStorage::FileStats& stats)
    {
        Broadcast(&CaptureFilesStorage::IFileListener::OnStatsLoaded, stats);
    }

private:
    const std::string m_name;
    const int64_t m_time;
};
} // namespace ZovBench
