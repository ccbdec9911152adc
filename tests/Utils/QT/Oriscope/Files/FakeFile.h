/*
 * Plays the storage's side of a capture file: requests from the dialog are counted or recorded and
 * change nothing, and the test decides when the matching event is broadcast. A rename, for
 * example, is only noted until the test sends the renamed event with a name of its choice. That
 * split lets a test look at the dialog between a request and its answer.
 */
#pragma once

// A storage file whose events the test broadcasts, counting the requests the dialog makes of it.

#include "DialogHost.h"

#include "Utils/CaptureFileManager/src/StorageInterfaces.h"

#include <memory>
#include <string>
#include <vector>

namespace ZovTest
{
class FakeFile : public CaptureFilesStorage::IFile
{
public:
    explicit FakeFile(std::string name, uint32_t kind = 1, int64_t creation_time = 100)
        : m_name(std::move(name)), m_kind(kind), m_creation_time(creation_time)
    {
    }

    const char* GetName() const override { return m_name.c_str(); }
    const char* GetPath() const override { return m_name.c_str(); }
    int64_t GetCreationTime() const override { return m_creation_time; }
    int64_t GetLastWriteTime() const override { return m_creation_time; }
    uint64_t GetSize() const override { return 1; }
    uint32_t GetKind() const override { return m_kind; }
    bool LoadStats() override
    {
        // Only the request is counted; no stats exist until the test calls SendStats.
        ++load_stats_calls;
        return true;
    }
    bool Delete() override
    {
        ++delete_calls;
        return true;
    }
    void Rename(const char* new_name) override { renames.emplace_back(new_name); }
    CaptureFilesStorage::IProgress* Copy(const char*) override { return nullptr; }
    CaptureFilesStorage::IProgress* Fetch() override
    {
        // The file owns the request and the caller gets a plain pointer, valid as long as this
        // object lives.
        fetches.push_back(std::make_unique<FakeRequest>());
        return fetches.back().get();
    }

    void SendStats(const CaptureFilesStorage::FileStats& stats)
    {
        Broadcast(&CaptureFilesStorage::IFileListener::OnStatsLoaded, stats);
    }
    void SendError(uint32_t code) { Broadcast(&CaptureFilesStorage::IFileListener::OnError, code); }
    void SendRenamed(const std::string& new_name)
    {
        // The name changes before the broadcast, so a listener that calls GetName from OnRenamed
        // reads the new one.
        m_name = new_name;
        Broadcast(&CaptureFilesStorage::IFileListener::OnRenamed);
    }
    void SendChanged() { Broadcast(&CaptureFilesStorage::IFileListener::OnChanged); }
    // Announces the removal without destroying the object; the test ends its life separately.
    void SendRemoved() { Broadcast(&CaptureFilesStorage::IFileListener::OnRemoved); }

    int load_stats_calls = 0;
    int delete_calls = 0;
    std::vector<std::string> renames;
    std::vector<std::unique_ptr<FakeRequest>> fetches;

private:
    std::string m_name;
    uint32_t m_kind;
    int64_t m_creation_time;
};
} // namespace ZovTest
