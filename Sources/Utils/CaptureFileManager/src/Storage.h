#pragma once

#include "Utils/CaptureFileManager/src/ChunkWriter.h"
#include "Utils/CaptureFileManager/src/OSLayer.h"
#include "Utils/CaptureFileManager/src/ProgressOperation.h"
#include "Utils/CaptureFileManager/src/StorageInterfaces.h"
#include "Utils/CaptureFileManager/src/StorageLayerSides.h"

#include <cstdint>
#include <list>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

class FileStatParser;
namespace CaptureFilesStorage
{
class CaptureProbe;
}

// The layer of a storage stack that owns one capture folder on the local disk. It executes its client's
// requests with the registered parsers, or forwards them to the remote storage attached below it, and
// relays that storage's events upward through its mirror, which applies incoming data and deletions to
// the local folder. Used by the storage thread only.
class Storage final : public CaptureFilesStorage::RequestingSide,
                      public CaptureFilesStorage::ExecutingSide,
                      public gear_box::ProxyTarget<CaptureFilesStorage::IStorageListener>,
                      public CaptureFilesStorage::IStorageListener,
                      public gear_box::SelfTarget<Storage, CaptureFilesStorage::IStorage>,
                      public CaptureFilesStorage::IStorage
{
public:
    Storage(gear_box::IOSLayer* os, const char* folder, bool mirror);
    ~Storage() override;

    // IStorageClient
    gear_box::TargetBase<CaptureFilesStorage::IStorageListener>* GetListenerTarget() override
    {
        return static_cast<gear_box::ProxyTarget<CaptureFilesStorage::IStorageListener>*>(this);
    }
    // IStorageServer
    gear_box::TargetBase<CaptureFilesStorage::IStorage>* GetStorageTarget() override
    {
        return static_cast<gear_box::Target<CaptureFilesStorage::IStorage>*>(this);
    }
    // ProxyTarget<IStorageListener>: the relay of the remote side's events.
    void Push(const gear_box::CallBase<CaptureFilesStorage::IStorageListener>& call) override;

    // IStorage
    void ListFiles() override;
    void DeleteCapture(uint32_t kind, const std::string& name, const std::string& path) override;
    void RenameCapture(uint32_t kind, const std::string& name, const std::string& newName) override;
    void LoadStats(uint64_t id, const std::string& name, const std::string& path) override;
    void ImportCapture(uint64_t id, const std::string& path) override;
    void CopyCapture(uint64_t id, const CaptureFilesStorage::StorageFile& file,
                     const std::string& destination) override;
    void FetchCapture(uint64_t id, const CaptureFilesStorage::StorageFile& file) override;
    void CancelRequest(uint64_t id) override;
    void WriteChunk(uint64_t id, const std::string& name, bool append,
                    const std::vector<char>& bytes) override;

    // IStorageListener: the mirror.
    void OnFileList(const std::vector<CaptureFilesStorage::StorageFile>&) override {}
    void OnError(uint32_t) override {}
    void OnRequestError(uint64_t id, uint32_t) override;
    void OnRequestProgress(uint64_t id, float) override;
    void OnRequestCancelled(uint64_t id) override;
    void OnRequestCompleted(uint64_t id) override;
    void OnStatsLoaded(uint64_t id, const CaptureFilesStorage::FileStats&) override;
    void OnDataChunk(uint64_t id, const std::string& name, bool append,
                     const std::vector<char>& bytes) override;
    void OnCaptureDeleted(uint32_t kind, const std::string& name, const std::string& path) override;
    void OnCaptureRenamed(uint32_t, const std::string&, const std::string&) override {}

    // For the storage's operations.
    // The relay of an event that one of this storage's own operations addresses to the mirror.
    void Relay(const gear_box::CallBase<CaptureFilesStorage::IStorageListener>& call);
    // OnRequestError then the storage's own cancel, which ends the request with exactly one
    // OnRequestCancelled.
    void FailRequest(uint64_t id, uint32_t code);
    // OnRequestError then OnRequestCancelled, for a request without operation or writer.
    void SendRequestFailure(uint64_t id, uint32_t code);
    // OnError, for a failure that belongs to no request.
    void SendError(uint32_t code);
    // The path of the entry of that name in the storage's folder.
    std::string InFolder(const std::string& name) const;
    // The clean-up of an import that did not finish: what the request wrote here goes (nothing else, so
    // a companion that was there before stays), and a remote side is asked to delete its copy unless it
    // ended the request itself.
    void RemovePartialImport(uint64_t id, uint32_t kind, const std::string& name, bool endedByPeer);
    // A request that completed here and that the remote side was told to end as well.
    void CompletedHere(uint64_t id);
    // The first registered parser that accepts the path.
    const FileStatParser* FindMatchingParser(const std::string& path) const;
    // The same through the probe of a walk that goes on with the capture (its path is the probe's).
    const FileStatParser* FindMatchingParser(const CaptureFilesStorage::CaptureProbe& probe) const;
    bool HasUpstream() const { return m_request_source.HasTargets(); }

    // A name that contains two consecutive dots anywhere.
    static bool HasDoubleDot(const std::string& name);
    // A name of an entry directly inside a folder: not empty, not ".", no "..", no separator.
    static bool IsBareName(const std::string& name);

protected:
    // IStorageServer: the operation pump.
    bool DoServerWork(double now) override;

private:
    // What the last listing made of one regular file of the folder: the look at it then, and the entries
    // the parsers gave for it (none when no parser took it).
    struct ListedEntry
    {
        gear_box::IOSLayer::EntryInfo entry;
        std::vector<CaptureFilesStorage::StorageFile> files;
        uint64_t listing = 0;
    };

    // Appends the entries of one name of the folder; a regular file that looks as it did at the last
    // listing is taken from it without being opened again.
    void ListEntry(const std::string& name, std::vector<CaptureFilesStorage::StorageFile>& files);
    void Relay(const gear_box::CallBase<CaptureFilesStorage::IStorageListener>& call, bool fromPeer);
    // The request receives the files of capture (a path below folder): a peer may write only there,
    // and a clean-up removes only what the request wrote.
    void StartReceiving(uint64_t id, const std::string& capturePath);
    ChunkWriter* FindWriter(uint64_t id);
    // Writes with the request's writer; a failure removes what it wrote and ends the request.
    void WriteWith(ChunkWriter& writer, uint64_t id, const std::string& path, bool append,
                   const std::vector<char>& bytes);
    // Ends the request's writers: completed ones put their capture in place, the others remove what they
    // wrote. The first failure's code, or 0.
    uint32_t EndWriters(uint64_t id, bool completed);
    // This storage sent the end of a request that the remote side also works on: the remote side's own
    // events for it are dropped from then on (until a new request takes the identifier), so that the
    // request ends exactly once.
    void EndedHere(uint64_t id);
    // A remote side's event of a request that this storage already ended; consumed by the relay.
    bool IsLateEvent(uint64_t id);
    bool Exists(const std::string& path) const;

    gear_box::IOSLayer* m_p_os;
    std::string m_folder;
    std::list<std::unique_ptr<ProgressOperation>> m_operations;
    std::list<std::unique_ptr<ChunkWriter>> m_writers;
    bool m_mirror;
    bool m_handled = false;
    // Set while the relay runs an event of the remote side (not one of this storage's operations).
    bool m_relayingPeer = false;
    std::set<uint64_t> m_endedHere;
    // By name: the folder's regular files as the last local listing saw them, and that listing's number.
    std::unordered_map<std::string, ListedEntry> m_listed;
    uint64_t m_listing = 0;
};
