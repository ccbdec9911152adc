#pragma once

#include "Utils/CaptureFileManager/src/CaptureKind.h"
#include "Utils/CaptureFileManager/src/File.h"
#include "Utils/CaptureFileManager/src/Progress.h"
#include "Utils/CaptureFileManager/src/StorageInterfaces.h"

#include <cstdint>
#include <list>
#include <memory>
#include <vector>

// The topmost client of a storage stack: one File per listed capture, kept up to date by merging every
// listing, and one Progress per pending request. Lives on the thread that delivers the storage's events.
class StorageManager final
    : public CaptureFilesStorage::IStorageManager,
      public CaptureFilesStorage::IStorageClient,
      public gear_box::SelfTarget<StorageManager, CaptureFilesStorage::IStorageListener>,
      public CaptureFilesStorage::IStorageListener
{
public:
    StorageManager() = default;
    ~StorageManager() override;

    void SetKindMask(uint32_t mask) { m_kindMask = mask; }
    uint32_t KindMask() const { return m_kindMask; }

    // IStorageManager
    CaptureFilesStorage::IProgress* ImportCapture(const char* path) override;
    const std::vector<CaptureFilesStorage::IFile*>& GetFiles() const override { return m_fileVector; }
    void RefreshFiles() override;

    // IStorageClient
    gear_box::TargetBase<CaptureFilesStorage::IStorageListener>* GetListenerTarget() override { return this; }

    // IStorageListener
    void OnFileList(const std::vector<CaptureFilesStorage::StorageFile>& files) override;
    void OnError(uint32_t code) override;
    void OnRequestError(uint64_t id, uint32_t code) override;
    void OnRequestProgress(uint64_t id, float fraction) override;
    void OnRequestCancelled(uint64_t id) override;
    void OnRequestCompleted(uint64_t id) override;
    void OnStatsLoaded(uint64_t id, const CaptureFilesStorage::FileStats& stats) override;
    void OnDataChunk(uint64_t, const std::string&, bool, const std::vector<char>&) override {}
    void OnCaptureDeleted(uint32_t, const std::string&, const std::string&) override {}
    void OnCaptureRenamed(uint32_t kind, const std::string& oldName, const std::string& newName) override;

    // A new pending request, owned by the manager; file is null for requests that do not belong to one.
    Progress* NewRequest(File* file);

protected:
    void OnDisconnected(gear_box::Source<CaptureFilesStorage::IStorageListener>* source) override;

private:
    using Requests = std::list<std::unique_ptr<Progress>>;

    Requests::iterator FindRequest(uint64_t id);
    void EndRequest(uint64_t id);
    void MergeEntries(const std::vector<CaptureFilesStorage::StorageFile>& listing, bool& changed);
    void DropUnlisted(const std::vector<CaptureFilesStorage::StorageFile>& listing, bool& changed);
    void CancelRequestsOf(const File* file);
    // Sends OnManagerDestroyed once in the manager's life.
    void ReportDestroyed();

    uint64_t m_lastRequestId = 0;
    uint32_t m_kindMask = CaptureFilesStorage::CaptureKind::AllKinds;
    std::list<std::unique_ptr<File>> m_files;
    Requests m_requests;
    std::vector<CaptureFilesStorage::IFile*> m_fileVector;
    bool m_firstListing = true;
    bool m_destroyedReported = false;
};
