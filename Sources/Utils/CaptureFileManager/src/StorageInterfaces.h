#pragma once

#include "Utils/CaptureFileManager/src/FileStats.h"
#include "Utils/CaptureFileManager/src/Source.h"
#include "Utils/CaptureFileManager/src/StorageFile.h"

#include <cstdint>
#include <string>
#include <vector>

namespace CaptureFilesStorage
{
class IFile;
class IProgress;

// Requests to a storage; every outcome arrives as an IStorageListener event.
class IStorage
{
public:
    virtual void ListFiles() = 0;
    virtual void DeleteCapture(uint32_t kind, const std::string& name, const std::string& path) = 0;
    virtual void RenameCapture(uint32_t kind, const std::string& name, const std::string& newName) = 0;
    virtual void LoadStats(uint64_t id, const std::string& name, const std::string& path) = 0;
    virtual void ImportCapture(uint64_t id, const std::string& path) = 0;
    virtual void CopyCapture(uint64_t id, const StorageFile& file, const std::string& destination) = 0;
    virtual void FetchCapture(uint64_t id, const StorageFile& file) = 0;
    virtual void CancelRequest(uint64_t id) = 0;
    virtual void WriteChunk(uint64_t id, const std::string& name, bool append,
                            const std::vector<char>& bytes) = 0;

protected:
    ~IStorage() = default; // nobody deletes a storage through this interface
};

// Events of a storage.
class IStorageListener
{
public:
    virtual void OnFileList(const std::vector<StorageFile>& files) = 0;
    virtual void OnError(uint32_t code) = 0;
    virtual void OnRequestError(uint64_t id, uint32_t code) = 0;
    virtual void OnRequestProgress(uint64_t id, float fraction) = 0;
    virtual void OnRequestCancelled(uint64_t id) = 0;
    virtual void OnRequestCompleted(uint64_t id) = 0;
    virtual void OnStatsLoaded(uint64_t id, const FileStats& stats) = 0;
    virtual void OnDataChunk(uint64_t id, const std::string& name, bool append,
                             const std::vector<char>& bytes) = 0;
    virtual void OnCaptureDeleted(uint32_t kind, const std::string& name, const std::string& path) = 0;
    virtual void OnCaptureRenamed(uint32_t kind, const std::string& oldName, const std::string& newName) = 0;

protected:
    ~IStorageListener() = default; // nobody deletes a listener through this interface
};

// The requesting side of a storage layer.
class IStorageClient
{
public:
    // Receives the events of the layer below.
    virtual gear_box::TargetBase<IStorageListener>* GetListenerTarget() = 0;
    // One step of the client's own work; now is the pump's clock in seconds.
    virtual bool DoWork(double /*now*/) { return false; }

    // Requests to the layer below go out through this source.
    gear_box::Source<IStorage> m_request_source;

protected:
    ~IStorageClient() = default;
};

// Something that can be pumped.
class IFileStorage
{
public:
    // One step of work; true when work remains.
    virtual bool DoWork(double now) = 0;
    virtual ~IFileStorage() = default;
};

// The executing side of a storage layer, with its one attached client.
class IStorageServer : public IFileStorage
{
public:
    bool DoWork(double /*now*/) override { return false; }
    ~IStorageServer() override = default;
    // Receives the requests of the client above.
    virtual gear_box::TargetBase<IStorage>* GetStorageTarget() = 0;

    // Wires client's requests to this server and this server's events to client, and remembers it.
    void AttachClient(IStorageClient* client);
    // The attached client while its listener target is still connected to the event source; null
    // once it went away, so a pump never reaches a destroyed client.
    IStorageClient* GetClient() const;

    // Events to the layer above go out through this source.
    gear_box::Source<IStorageListener> m_event_source;

private:
    IStorageClient* m_p_client = nullptr;
    const gear_box::TargetBase<IStorageListener>* m_p_client_target = nullptr;
};

class IStorageManagerListener
{
public:
    // A new entry was listed; the file is valid until its OnRemoved.
    virtual void OnNewFile(IFile* file) = 0;
    // A listing was merged; changed for the first listing and whenever files came or went.
    virtual void OnFilesListed(bool changed) = 0;
    virtual void OnError(uint32_t code) = 0;
    // The manager lost its storage.
    virtual void OnManagerDestroyed() = 0;
    virtual ~IStorageManagerListener() = default;
};

// The object view of one storage. Listeners connect to the manager's source.
class IStorageManager : public gear_box::Source<IStorageManagerListener>
{
public:
    virtual IProgress* ImportCapture(const char* path) = 0;
    virtual const std::vector<IFile*>& GetFiles() const = 0;
    virtual void RefreshFiles() = 0;
};

class IFileListener
{
public:
    virtual void OnStatsLoaded(const FileStats& /*stats*/) {}
    virtual void OnError(uint32_t /*code*/) {}
    virtual void OnRenamed() {}
    virtual void OnChanged() {}
    // The file is being destroyed and must not be used afterwards.
    virtual void OnRemoved() {}
    virtual ~IFileListener() = default;
};

// One listed capture, owned by its manager. Listeners connect to the file's source. The returned
// strings stay valid until the file is renamed, changed by a listing or removed.
class IFile : public gear_box::Source<IFileListener>
{
public:
    virtual const char* GetName() const = 0;
    virtual const char* GetPath() const = 0;
    virtual int64_t GetCreationTime() const = 0;
    virtual int64_t GetLastWriteTime() const = 0;
    virtual uint64_t GetSize() const = 0;
    virtual uint32_t GetKind() const = 0;
    // The results of the two requests are those of their broadcasts.
    virtual bool LoadStats() = 0;
    virtual bool Delete() = 0;
    virtual void Rename(const char* newName) = 0;
    virtual IProgress* Copy(const char* destination) = 0;
    virtual IProgress* Fetch() = 0;
};

class IProgressListener
{
public:
    virtual void OnCaptureFileProgress(float /*fraction*/) {}
    virtual void OnCaptureFileProgressCanceled() {}
    virtual void OnCaptureFileProgressError(uint32_t /*code*/) {}
    virtual void OnCaptureFileProgressCompleted() {}
    virtual ~IProgressListener() = default;
};

// One pending request handed to a caller, owned by its manager. Listeners connect to its source.
class IProgress : public gear_box::Source<IProgressListener>
{
public:
    virtual bool IsMeasurable() const { return true; }
    virtual void Cancel() = 0;
};
} // namespace CaptureFilesStorage
