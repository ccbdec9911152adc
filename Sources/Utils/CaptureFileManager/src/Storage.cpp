#include "Utils/CaptureFileManager/src/Storage.h"

#include "Utils/CaptureFileManager/src/CaptureProbe.h"
#include "Utils/CaptureFileManager/src/CopyFilesOperation.h"
#include "Utils/CaptureFileManager/src/DX12FrameStatParser.h"
#include "Utils/CaptureFileManager/src/DXFrameStatParser.h"
#include "Utils/CaptureFileManager/src/FileStatParserList.h"
#include "Utils/CaptureFileManager/src/GLESFrameStatParser.h"
#include "Utils/CaptureFileManager/src/LegacyDXFrameStatParser.h"
#include "Utils/CaptureFileManager/src/LoadStatsOperation.h"
#include "Utils/CaptureFileManager/src/OSLayer.h"
#include "Utils/CaptureFileManager/src/StorageError.h"
#include "Utils/CaptureFileManager/src/StoragePaths.h"
#include "Utils/CaptureFileManager/src/StreamStatParser.h"
#include "Utils/CaptureFileManager/src/ZOVTraceStatParser.h"

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <iterator>

using CaptureFilesStorage::IStorageListener;
using CaptureFilesStorage::StorageFile;
namespace StorageError = CaptureFilesStorage::StorageError;
using CaptureFilesStorage::NormalizePath;

namespace
{
// A ".." component, with either separator. Folded away lexically it could still lead through a link
// out of the capture, so a peer's name that holds one is refused whole.
bool HasParentComponent(const std::string& path)
{
    std::string text = "/" + path + "/";
    std::replace(text.begin(), text.end(), '\\', '/');
    return text.find("/../") != std::string::npos;
}

// A name that does not stay below the folder it is joined to: rooted, or with a drive letter.
bool IsAbsoluteName(const std::string& name)
{
    const bool drive =
        name.size() >= 2 && name[1] == ':' && std::isalpha(static_cast<unsigned char>(name[0])) != 0;
    return drive || (!name.empty() && (name.front() == '/' || name.front() == '\\'));
}
} // namespace

Storage::Storage(gear_box::IOSLayer* os, const char* folder, bool mirror)
    : m_p_os(os), m_folder(folder != nullptr ? folder : ""), m_mirror(mirror)
{
    // Asking the built-in parsers for their kinds keeps their modules in the program and registers
    // every parser before the first listing.
    static_cast<void>(DXFrameStatParser::Instance().Kind());
    static_cast<void>(LegacyDXFrameStatParser::Instance().Kind());
    static_cast<void>(DX12FrameStatParser::Instance().Kind());
    static_cast<void>(ZOVTraceStatParser::Instance().Kind());
    static_cast<void>(GLESFrameStatParser::Instance().Kind());
    // The one parser made here rather than at load: it goes to the front of the list.
    static_cast<void>(StreamStatParser::Instance().Kind());
    for (const FileStatParser* parser = FileStatParserList::First(); parser != nullptr;
         parser = parser->Next())
        static_cast<void>(parser->Kind());
}

Storage::~Storage()
{
    // Writers close their files before unfinished operations remove what they wrote.
    m_writers.clear();
    while (!m_operations.empty())
        m_operations.pop_front();
}

bool Storage::HasDoubleDot(const std::string& name)
{
    return name.find("..") != std::string::npos;
}

bool Storage::IsBareName(const std::string& name)
{
    return !name.empty() && name != "." && !HasDoubleDot(name) &&
           name.find_first_of("/\\") == std::string::npos;
}

const FileStatParser* Storage::FindMatchingParser(const std::string& path) const
{
    return FindMatchingParser(CaptureFilesStorage::CaptureProbe(*m_p_os, path));
}

const FileStatParser* Storage::FindMatchingParser(const CaptureFilesStorage::CaptureProbe& probe) const
{
    for (const FileStatParser* parser = FileStatParserList::First(); parser != nullptr;
         parser = parser->Next())
    {
        if (parser->Matches(probe.Path(), probe))
            return parser;
    }
    return nullptr;
}

bool Storage::Exists(const std::string& path) const
{
    return m_p_os->IsFile(path.c_str()) || m_p_os->IsDirectory(path.c_str());
}

std::string Storage::InFolder(const std::string& name) const
{
    return m_p_os->JoinPath(m_folder.c_str(), name.c_str());
}

void Storage::SendError(uint32_t code)
{
    m_event_source.Broadcast(&IStorageListener::OnError, code);
}

void Storage::SendRequestFailure(uint64_t id, uint32_t code)
{
    m_event_source.Broadcast(&IStorageListener::OnRequestError, id, code);
    m_event_source.Broadcast(&IStorageListener::OnRequestCancelled, id);
}

void Storage::FailRequest(uint64_t id, uint32_t code)
{
    EndedHere(id);
    m_event_source.Broadcast(&IStorageListener::OnRequestError, id, code);
    const bool operationRunning = std::any_of(m_operations.begin(), m_operations.end(),
                                              [id](const std::unique_ptr<ProgressOperation>& op)
                                              { return op->Id() == id && !op->IsCancelled(); });
    CancelRequest(id);
    // Without a running operation the cancel sends no event of its own, yet the request must end.
    if (!operationRunning)
        m_event_source.Broadcast(&IStorageListener::OnRequestCancelled, id);
}

void Storage::ListFiles()
{
    if (HasUpstream())
    {
        m_request_source.Broadcast(&IStorage::ListFiles);
        return;
    }
    std::vector<StorageFile> files;
    std::vector<std::string> temporaries;
    ++m_listing;
    if (gear_box::IOSLayer::FindRecord* handle = m_p_os->FindFirst(m_folder.c_str()))
    {
        for (std::string name = m_p_os->FindNext(handle); !name.empty(); name = m_p_os->FindNext(handle))
        {
            // An unfinished incoming capture is no capture yet; one whose writer died is removed.
            if (ChunkWriter::IsTemporaryName(name))
            {
                temporaries.push_back(InFolder(name));
                continue;
            }
            ListEntry(name, files);
        }
        m_p_os->FindClose(handle);
    }
    for (const std::string& path : temporaries)
        ChunkWriter::RemoveIfStale(*m_p_os, path);
    // Names this listing did not see are gone.
    for (auto listed = m_listed.begin(); listed != m_listed.end();)
        listed = listed->second.listing == m_listing ? std::next(listed) : m_listed.erase(listed);
    m_event_source.Broadcast(&IStorageListener::OnFileList, files);
}

namespace
{
// A regular file whose every compared field is as the last listing saw it.
bool IsUnchangedFile(const gear_box::IOSLayer::EntryInfo& now, const gear_box::IOSLayer::EntryInfo& then)
{
    return now.type == gear_box::IOSLayer::EntryInfo::File && then.type == now.type &&
           now.size == then.size && now.lastWriteNs == then.lastWriteNs && now.changeNs == then.changeNs &&
           now.deviceId == then.deviceId && now.fileId == then.fileId;
}
} // namespace

void Storage::ListEntry(const std::string& name, std::vector<StorageFile>& files)
{
    const std::string path = InFolder(name);
    // Looked at before the parsers read: a change made while they read shows in the next listing's look.
    const gear_box::IOSLayer::EntryInfo entry = m_p_os->GetEntry(path.c_str());
    const auto listed = m_listed.find(name);
    if (listed != m_listed.end() && IsUnchangedFile(entry, listed->second.entry))
    {
        listed->second.listing = m_listing;
        files.insert(files.end(), listed->second.files.begin(), listed->second.files.end());
        return;
    }
    const size_t first = files.size();
    // The same look and one open of the entry serve every parser.
    const CaptureFilesStorage::CaptureProbe probe(*m_p_os, path, entry);
    for (const FileStatParser* parser = FileStatParserList::First(); parser != nullptr;
         parser = parser->Next())
        parser->Collect(files, probe.Path(), probe);
    // Only a regular file is described by its look alone (a folder's captures change inside it, a link's
    // target may change), and only where the layer tells its change time.
    if (entry.type != gear_box::IOSLayer::EntryInfo::File || entry.changeNs == 0)
    {
        if (listed != m_listed.end())
            m_listed.erase(listed);
        return;
    }
    ListedEntry& record = m_listed[name];
    record.entry = entry;
    record.files.assign(files.begin() + static_cast<std::ptrdiff_t>(first), files.end());
    record.listing = m_listing;
}

void Storage::DeleteCapture(uint32_t kind, const std::string& name, const std::string& path)
{
    // An empty name or "." would name the folder itself.
    if (!IsBareName(name))
    {
        SendError(StorageError::OpenFailed);
        return;
    }
    if (HasUpstream())
    {
        m_request_source.Broadcast(&IStorage::DeleteCapture, kind, name, path);
        return;
    }
    const FileStatParser* parser = FindParserByKind(kind);
    if (parser == nullptr)
    {
        SendError(StorageError::UnknownKind);
        return;
    }
    const std::string local = InFolder(name);
    if (!parser->Remove(local, path, *m_p_os))
    {
        SendError(StorageError::OpenFailed);
        return;
    }
    // The capture is gone even when its companion stays behind: the listing must show that.
    parser->RemoveCompanion(local, path, *m_p_os);
    ListFiles();
}

void Storage::RenameCapture(uint32_t kind, const std::string& name, const std::string& newName)
{
    // The new name is checked too: a separator or ".." would move the capture out of the folder.
    if (!IsBareName(name) || !IsBareName(newName))
    {
        SendError(StorageError::OpenFailed);
        return;
    }
    if (Exists(InFolder(newName)))
    {
        SendError(StorageError::AlreadyExists);
        return;
    }
    if (HasUpstream())
    {
        m_request_source.Broadcast(&IStorage::RenameCapture, kind, name, newName);
        return;
    }
    const FileStatParser* parser = FindParserByKind(kind);
    if (parser == nullptr)
    {
        SendError(StorageError::UnknownKind);
        return;
    }
    const std::string local = InFolder(name);
    if (!parser->Move(local, newName, *m_p_os))
    {
        SendError(StorageError::OpenFailed);
        return;
    }
    // The capture has its new name even when its companion kept the old one.
    parser->MoveCompanion(local, newName, *m_p_os);
    m_event_source.Broadcast(&IStorageListener::OnCaptureRenamed, kind, name, newName);
}

void Storage::LoadStats(uint64_t id, const std::string& name, const std::string& path)
{
    m_endedHere.erase(id); // a new request of that identifier
    if (HasDoubleDot(name))
    {
        SendRequestFailure(id, StorageError::OpenFailed);
        return;
    }
    const std::string local = InFolder(name);
    if (FindMatchingParser(local) != nullptr)
    {
        m_operations.push_back(std::make_unique<LoadStatsOperation>(id, local, path, *m_p_os, *this));
        return;
    }
    if (HasUpstream())
        m_request_source.Broadcast(&IStorage::LoadStats, id, name, path);
    else
        SendRequestFailure(id, StorageError::UnknownKind);
}

void Storage::CancelRequest(uint64_t id)
{
    bool marked = false;
    for (const std::unique_ptr<ProgressOperation>& operation : m_operations)
    {
        // An operation cancelled before is not reported again.
        if (operation->Id() == id && !operation->IsCancelled())
        {
            operation->MarkCancelled();
            marked = true;
        }
    }
    if (marked)
    {
        EndedHere(id);
        m_event_source.Broadcast(&IStorageListener::OnRequestCancelled, id);
    }
    // The mirror's handler, as this storage's own cancel even when a relayed event led here.
    const bool relayingPeer = m_relayingPeer;
    m_relayingPeer = false;
    OnRequestCancelled(id);
    m_relayingPeer = relayingPeer;
    if (HasUpstream())
        m_request_source.Broadcast(&IStorage::CancelRequest, id);
}

bool Storage::DoServerWork(double now)
{
    auto operation = m_operations.begin();
    while (operation != m_operations.end())
    {
        if (!(*operation)->IsCancelled() && (*operation)->Run(now))
        {
            ++operation;
            continue;
        }
        // Unlinked first: its destructor may send events that reach this storage again.
        std::unique_ptr<ProgressOperation> finished = std::move(*operation);
        operation = m_operations.erase(operation);
        finished.reset();
    }
    bool clientWork = false;
    if (CaptureFilesStorage::IStorageClient* client = GetClient())
        clientWork = client->DoWork(now);
    return clientWork || !m_operations.empty();
}

void Storage::Push(const gear_box::CallBase<IStorageListener>& call)
{
    Relay(call, true);
}

void Storage::Relay(const gear_box::CallBase<IStorageListener>& call)
{
    Relay(call, false);
}

void Storage::Relay(const gear_box::CallBase<IStorageListener>& call, bool fromPeer)
{
    const bool outerHandled = m_handled;
    const bool outerPeer = m_relayingPeer;
    m_handled = false;
    m_relayingPeer = fromPeer;
    call.Invoke(static_cast<IStorageListener*>(this));
    const bool handled = m_handled;
    m_handled = outerHandled;
    m_relayingPeer = outerPeer;
    if (!handled)
        m_event_source.Broadcast(call);
}

// ---- copy, import, fetch and chunk writing ----

void Storage::StartReceiving(uint64_t id, const std::string& capturePath)
{
    m_writers.push_back(std::make_unique<ChunkWriter>(id, *m_p_os, capturePath));
}

ChunkWriter* Storage::FindWriter(uint64_t id)
{
    for (const std::unique_ptr<ChunkWriter>& writer : m_writers)
    {
        if (writer->Id() == id)
            return writer.get();
    }
    return nullptr;
}

void Storage::EndedHere(uint64_t id)
{
    if (HasUpstream())
        m_endedHere.insert(id);
}

bool Storage::IsLateEvent(uint64_t id)
{
    return m_relayingPeer && m_endedHere.count(id) != 0;
}

void Storage::CompletedHere(uint64_t id)
{
    if (!HasUpstream())
        return;
    EndedHere(id);
    m_request_source.Broadcast(&IStorage::CancelRequest, id);
}

void Storage::CopyCapture(uint64_t id, const StorageFile& file, const std::string& destination)
{
    m_endedHere.erase(id); // a new request of that identifier
    if (!IsBareName(file.name))
    {
        SendRequestFailure(id, StorageError::OpenFailed);
        return;
    }
    const std::string local = InFolder(file.name);
    const FileStatParser* parser = FindMatchingParser(local);
    bool present = false;
    if (parser != nullptr)
    {
        std::vector<StorageFile> entries;
        parser->Collect(entries, local, *m_p_os);
        present = !entries.empty() && entries.front().size == file.size;
    }
    if (present && m_mirror && destination == m_folder)
    {
        m_event_source.Broadcast(&IStorageListener::OnRequestCompleted, id);
        return;
    }
    if (parser != nullptr && !present)
    {
        SendRequestFailure(id, StorageError::Mismatch);
        return;
    }
    if (m_mirror)
    {
        // Never write over, nor clean up, a capture that was there before.
        const std::string target = m_p_os->JoinPath(destination.c_str(), file.name.c_str());
        if (Exists(target))
        {
            SendRequestFailure(id, StorageError::AlreadyExists);
            return;
        }
        StartReceiving(id, target);
    }
    if (parser == nullptr && HasUpstream())
    {
        m_request_source.Broadcast(&IStorage::CopyCapture, id, file, destination);
        return;
    }
    m_operations.push_back(
        std::make_unique<CopyFilesOperation>(id, m_folder, destination, file.name, false, *m_p_os, *this));
}

void Storage::FetchCapture(uint64_t id, const StorageFile& file)
{
    m_endedHere.erase(id); // a new request of that identifier
    if (HasDoubleDot(file.name))
    {
        SendRequestFailure(id, StorageError::OpenFailed);
        return;
    }
    if (!HasUpstream())
    {
        m_event_source.Broadcast(&IStorageListener::OnRequestCompleted, id);
        return;
    }
    CopyCapture(id, file, m_folder);
}

void Storage::ImportCapture(uint64_t id, const std::string& path)
{
    m_endedHere.erase(id); // a new request of that identifier
    const std::string name = m_p_os->FileNamePart(path.c_str());
    const std::string target = InFolder(name);
    const bool inFolder = m_mirror && NormalizePath(target) == NormalizePath(path);
    // A capture of that name here is never written over; refused before the remote side starts too.
    if (!inFolder && Exists(target))
    {
        SendRequestFailure(id, StorageError::AlreadyExists);
        return;
    }
    if (HasUpstream())
        m_request_source.Broadcast(&IStorage::ImportCapture, id, path);
    if (inFolder)
    {
        // The capture already lies in the folder. Only a remote side still needs its files; a local
        // copy (or its clean-up) would work on the user's original.
        if (HasUpstream())
            m_operations.push_back(std::make_unique<CopyFilesOperation>(
                id, m_p_os->DirectoryPart(path.c_str()), m_folder, name, true, *m_p_os, *this));
        else
            m_event_source.Broadcast(&IStorageListener::OnRequestCompleted, id);
        return;
    }
    if (!m_mirror)
    {
        // The receiving side of a remote import: the requester streams the files as WriteChunk requests.
        StartReceiving(id, target);
        return;
    }
    StartReceiving(id, target);
    m_operations.push_back(std::make_unique<CopyFilesOperation>(id, m_p_os->DirectoryPart(path.c_str()),
                                                                m_folder, name, true, *m_p_os, *this));
}

void Storage::WriteChunk(uint64_t id, const std::string& name, bool append, const std::vector<char>& bytes)
{
    // The name comes from the requester and is relative to this folder (with either separator).
    if (HasDoubleDot(name) || IsAbsoluteName(name))
    {
        FailRequest(id, StorageError::OpenFailed);
        return;
    }
    if (HasUpstream())
        m_request_source.Broadcast(&IStorage::WriteChunk, id, name, append, bytes);
    // An empty chunk that starts a file creates it empty (an empty file of a folder capture).
    if (ChunkWriter* writer = FindWriter(id))
        WriteWith(*writer, id, InFolder(name), append, bytes);
}

void Storage::WriteWith(ChunkWriter& writer, uint64_t id, const std::string& path, bool append,
                        const std::vector<char>& bytes)
{
    const uint32_t code = writer.Write(path, append, bytes);
    if (code == StorageError::Ok)
        return;
    EndWriters(id, false);
    FailRequest(id, code);
}

void Storage::RemovePartialImport(uint64_t id, uint32_t kind, const std::string& name, bool endedByPeer)
{
    EndWriters(id, false);
    if (HasUpstream() && !endedByPeer)
        m_request_source.Broadcast(&IStorage::DeleteCapture, kind, name, std::string());
}

uint32_t Storage::EndWriters(uint64_t id, bool completed)
{
    uint32_t code = StorageError::Ok;
    for (auto writer = m_writers.begin(); writer != m_writers.end();)
    {
        if ((*writer)->Id() != id)
        {
            ++writer;
            continue;
        }
        const uint32_t result = completed ? (*writer)->Complete() : StorageError::Ok;
        if (code == StorageError::Ok)
            code = result;
        writer = m_writers.erase(writer); // a writer that did not complete removes what it wrote
    }
    return code;
}

// ---- the mirror ----

void Storage::OnDataChunk(uint64_t id, const std::string& name, bool append, const std::vector<char>& bytes)
{
    if (!m_mirror)
        return;
    m_handled = true;
    ChunkWriter* writer = FindWriter(id);
    if (writer == nullptr)
        return;
    // Folded away lexically, a peer's ".." could still lead through a link out of the capture.
    if (m_relayingPeer && HasParentComponent(name))
    {
        FailRequest(id, StorageError::OpenFailed);
        return;
    }
    // The writer refuses a path outside the capture its request receives, whoever names it.
    WriteWith(*writer, id, name, append, bytes);
}

void Storage::OnCaptureDeleted(uint32_t, const std::string& name, const std::string&)
{
    if (!m_mirror)
        return;
    m_handled = true;
    // This storage's own clean-ups are done by then: a request's writer removes what it wrote when the
    // request ends. Never is anything else touched, a finished capture least of all.
    if (!m_relayingPeer)
        return;
    // A remote side that deletes a capture this stack is still receiving gives that request up.
    const std::string capture = NormalizePath(name);
    std::vector<uint64_t> abandoned;
    for (const std::unique_ptr<ChunkWriter>& writer : m_writers)
    {
        if (writer->Capture() == capture)
            abandoned.push_back(writer->Id());
    }
    for (uint64_t id : abandoned)
    {
        EndWriters(id, false);
        FailRequest(id, StorageError::WriteFailed);
    }
}

void Storage::OnRequestError(uint64_t id, uint32_t)
{
    m_handled = IsLateEvent(id);
}

void Storage::OnRequestProgress(uint64_t id, float)
{
    m_handled = IsLateEvent(id);
}

void Storage::OnStatsLoaded(uint64_t id, const CaptureFilesStorage::FileStats&)
{
    m_handled = IsLateEvent(id);
}

void Storage::OnRequestCancelled(uint64_t id)
{
    if (IsLateEvent(id))
    {
        m_handled = true; // the remote side's own end of a request that ended here
        return;
    }
    // The remote side gave up a request whose files this storage is still sending (an import it
    // refused, or could not write): the local copy stops and cleans up, and the peer's cancellation is
    // the request's one end.
    if (m_relayingPeer)
    {
        for (const std::unique_ptr<ProgressOperation>& operation : m_operations)
        {
            if (operation->Id() == id && !operation->IsCancelled())
                operation->MarkEndedByPeer();
        }
    }
    // Without mirroring this storage is the far side of a remote import, which its requester ends with
    // a cancel whether it finished or not: the files land, and a failed import is deleted by the
    // requester's delete that follows. Anywhere else a cancel throws the request's files away.
    const bool lands = !m_mirror && !m_relayingPeer;
    const uint32_t code = EndWriters(id, lands);
    if (code != StorageError::Ok)
        SendRequestFailure(id, code);
}

void Storage::OnRequestCompleted(uint64_t id)
{
    if (IsLateEvent(id))
    {
        m_handled = true;
        return;
    }
    // The capture lands under its name only now; when that fails the request ends with the failure
    // instead of the completion.
    const uint32_t code = EndWriters(id, true);
    if (code == StorageError::Ok)
        return;
    m_handled = true;
    FailRequest(id, code);
}
