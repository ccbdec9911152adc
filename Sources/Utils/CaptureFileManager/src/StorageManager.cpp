/*
 * Keeps a set of File objects in step with a storage's listings and matches the storage's events
 * to pending requests. Requests go down through m_request_source under an id from NewRequest;
 * events that come back with that id are passed on to the listeners of the file or of the
 * Progress. A listing runs through MergeEntries, which updates and adds files, and then
 * DropUnlisted, which removes the others and rebuilds the vector behind GetFiles. Broadcasts run
 * foreign code that may change the request list, so iterators are not reused after them.
 */
#include "Utils/CaptureFileManager/src/StorageManager.h"

#include <functional>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

using CaptureFilesStorage::FileStats;
using CaptureFilesStorage::IFileListener;
using CaptureFilesStorage::IProgress;
using CaptureFilesStorage::IProgressListener;
using CaptureFilesStorage::IStorage;
using CaptureFilesStorage::IStorageManagerListener;
using CaptureFilesStorage::StorageFile;

namespace
{
// Mixes the shifted seed in so that order counts: name "a" with path "b" normally hashes
// differently from the swapped pair.
size_t Combine(size_t seed, size_t value)
{
    return seed ^ (value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2));
}

// A file is identified by its name and path together.
struct EntryKey
{
    // The views own nothing, so a key is usable only while the strings of the entry it was made
    // from live.
    std::string_view name;
    std::string_view path;
    bool operator==(const EntryKey& other) const { return name == other.name && path == other.path; }
};

struct EntryKeyHash
{
    size_t operator()(const EntryKey& key) const
    {
        return Combine(std::hash<std::string_view>()(key.name), std::hash<std::string_view>()(key.path));
    }
};

// Whole-entry identity, for telling which files a listing still holds unchanged.
struct EntryHash
{
    // Creation time and kind are left out of the hash. That is allowed because equal entries still
    // hash equally, and EntryEqual compares the remaining fields.
    size_t operator()(const StorageFile* entry) const
    {
        size_t seed = EntryKeyHash()(EntryKey{entry->name, entry->path});
        seed = Combine(seed, std::hash<int64_t>()(entry->lastWriteTime));
        return Combine(seed, std::hash<uint64_t>()(entry->size));
    }
};

struct EntryEqual
{
    bool operator()(const StorageFile* left, const StorageFile* right) const { return *left == *right; }
};
} // namespace

StorageManager::~StorageManager()
{
    // Listeners are told while the files still exist; if a disconnect has already reported the
    // end, this does nothing.
    if (m_source != nullptr)
        ReportDestroyed();
    // The vector is emptied first so that no listener can reach a destroyed file through GetFiles.
    m_fileVector.clear();
    while (!m_files.empty())
        m_files.pop_front();
    m_requests.clear();
    if (m_source != nullptr)
        m_source->Disconnect(this);
}

IProgress* StorageManager::ImportCapture(const char* path)
{
    // Registered before it is sent, so that an answer can be matched by id. A null path goes out
    // as an empty string, because std::string must not be built from null.
    Progress* request = NewRequest(nullptr);
    m_request_source.Broadcast(&IStorage::ImportCapture, request->Id(),
                               std::string(path != nullptr ? path : ""));
    return request;
}

void StorageManager::RefreshFiles()
{
    m_request_source.Broadcast(&IStorage::ListFiles);
}

Progress* StorageManager::NewRequest(File* file)
{
    // The first id handed out is 1. The list holds pointers, so the returned address stays the
    // same while other requests come and go, until this one ends.
    ++m_lastRequestId;
    m_requests.push_back(std::make_unique<Progress>(file, m_lastRequestId, this));
    return m_requests.back().get();
}

StorageManager::Requests::iterator StorageManager::FindRequest(uint64_t id)
{
    // An unknown id yields end(), which is how the callers ignore events for requests that have
    // already ended.
    auto request = m_requests.begin();
    while (request != m_requests.end() && (*request)->Id() != id)
        ++request;
    return request;
}

void StorageManager::EndRequest(uint64_t id)
{
    // Looked up again: a listener's callback may already have ended the request.
    const auto request = FindRequest(id);
    if (request != m_requests.end())
        m_requests.erase(request);
}

void StorageManager::OnError(uint32_t code)
{
    Broadcast(&IStorageManagerListener::OnError, code);
}

void StorageManager::OnRequestError(uint64_t id, uint32_t code)
{
    const auto request = FindRequest(id);
    if (request == m_requests.end())
        return;
    // An error of a request made for a file goes to the file's listeners; only a request without a
    // file reports it through its own Progress.
    if (File* file = (*request)->GetFile())
        file->Broadcast(&IFileListener::OnError, code);
    else
        (*request)->Broadcast(&IProgressListener::OnCaptureFileProgressError, code);
    EndRequest(id);
}

void StorageManager::OnRequestProgress(uint64_t id, float fraction)
{
    const auto request = FindRequest(id);
    if (request != m_requests.end())
        (*request)->Broadcast(&IProgressListener::OnCaptureFileProgress, fraction);
}

void StorageManager::OnRequestCancelled(uint64_t id)
{
    const auto request = FindRequest(id);
    if (request == m_requests.end())
        return;
    (*request)->Broadcast(&IProgressListener::OnCaptureFileProgressCanceled);
    EndRequest(id);
}

void StorageManager::OnRequestCompleted(uint64_t id)
{
    const auto request = FindRequest(id);
    if (request == m_requests.end())
        return;
    (*request)->Broadcast(&IProgressListener::OnCaptureFileProgressCompleted);
    EndRequest(id);
}

// Does not end the request; that is left to the completed, cancelled or error event.
void StorageManager::OnStatsLoaded(uint64_t id, const FileStats& stats)
{
    const auto request = FindRequest(id);
    if (request == m_requests.end())
        return;
    if (File* file = (*request)->GetFile())
        file->Broadcast(&IFileListener::OnStatsLoaded, stats);
}

void StorageManager::OnCaptureRenamed(uint32_t kind, const std::string& oldName, const std::string& newName)
{
    if (!CaptureFilesStorage::CaptureKind::IsSelected(kind, m_kindMask))
        return;
    for (const std::unique_ptr<File>& file : m_files)
    {
        // Only the name is compared, so files that share it under different paths are all renamed.
        if (file->Entry().name == oldName)
            file->SetName(newName);
    }
}

void StorageManager::OnFileList(const std::vector<StorageFile>& files)
{
    // Starts out true for the first listing, so even an empty one is reported as a change.
    bool changed = m_firstListing;
    MergeEntries(files, changed);
    DropUnlisted(files, changed);
    Broadcast(&IStorageManagerListener::OnFilesListed, changed);
    m_firstListing = false;
}

void StorageManager::MergeEntries(const std::vector<StorageFile>& listing, bool& changed)
{
    // The first file of each name and path, in list order (renames may have made duplicates).
    std::unordered_map<EntryKey, File*, EntryKeyHash> index;
    index.reserve(m_files.size() + listing.size());
    for (const std::unique_ptr<File>& file : m_files)
        index.emplace(EntryKey{file->Entry().name, file->Entry().path}, file.get());

    for (const StorageFile& entry : listing)
    {
        if (!CaptureFilesStorage::CaptureKind::IsSelected(entry.kind, m_kindMask))
            continue;
        const auto found = index.find(EntryKey{entry.name, entry.path});
        if (found != index.end())
        {
            found->second->Update(entry);
            continue;
        }
        // New files go to the front: if A and then B are new in one listing, GetFiles later gives
        // B before A.
        m_files.push_front(std::make_unique<File>(this, entry));
        File* file = m_files.front().get();
        // A repeat of this name and path in the same listing now updates the file instead of
        // creating a second one. The key views the file's own strings, not those of the listing,
        // which may go away first.
        index.emplace(EntryKey{file->Entry().name, file->Entry().path}, file);
        changed = true;
        // GetFiles does not hold the new file yet; DropUnlisted adds it before OnFilesListed is
        // sent.
        Broadcast(&IStorageManagerListener::OnNewFile, static_cast<CaptureFilesStorage::IFile*>(file));
    }
}

void StorageManager::DropUnlisted(const std::vector<StorageFile>& listing, bool& changed)
{
    // Holds pointers into the listing but compares what they point to. A file stays only if its
    // whole entry matches: of two files renamed to the same name, one left at size 10 is dropped
    // when the listing has only size 20.
    std::unordered_set<const StorageFile*, EntryHash, EntryEqual> listed;
    listed.reserve(listing.size());
    for (const StorageFile& entry : listing)
        listed.insert(&entry);

    m_fileVector.clear();
    auto file = m_files.begin();
    while (file != m_files.end())
    {
        if (listed.count(&(*file)->Entry()) != 0)
        {
            m_fileVector.push_back(file->get());
            ++file;
            continue;
        }
        // Done while the file still exists, because its requests refer to it.
        CancelRequestsOf(file->get());
        // Unlinked before it is destroyed: its OnRemoved listeners see a consistent list.
        std::unique_ptr<File> removed = std::move(*file);
        file = m_files.erase(file);
        removed.reset();
        changed = true;
    }
}

void StorageManager::CancelRequestsOf(const File* file)
{
    auto request = m_requests.begin();
    while (request != m_requests.end())
    {
        if ((*request)->GetFile() != file)
        {
            ++request;
            continue;
        }
        // Taken off the list before the broadcast, so a listener no longer finds it there. No
        // CancelRequest is sent to the storage here; later events with this id find no request and
        // are ignored.
        std::unique_ptr<Progress> cancelled = std::move(*request);
        request = m_requests.erase(request);
        cancelled->Broadcast(&IProgressListener::OnCaptureFileProgressCanceled);
    }
}

void StorageManager::OnDisconnected(gear_box::Source<CaptureFilesStorage::IStorageListener>* /*source*/)
{
    // Only the report is sent; files and requests stay until the manager itself is destroyed.
    ReportDestroyed();
}

void StorageManager::ReportDestroyed()
{
    if (m_destroyedReported)
        return;
    // Set before the broadcast, so a listener that triggers another report meanwhile does not
    // cause a second event.
    m_destroyedReported = true;
    Broadcast(&IStorageManagerListener::OnManagerDestroyed);
}
