#include "Utils/CaptureFileManager/src/Storage.h"

#include "Utils/CaptureFileManager/src/CopyFilesOperation.h"
#include "Utils/CaptureFileManager/src/DX12FrameStatParser.h"
#include "Utils/CaptureFileManager/src/DXFrameStatParser.h"
#include "Utils/CaptureFileManager/src/FileStatParserList.h"
#include "Utils/CaptureFileManager/src/GLESFrameStatParser.h"
#include "Utils/CaptureFileManager/src/LegacyDXFrameStatParser.h"
#include "Utils/CaptureFileManager/src/LoadStatsOperation.h"
#include "Utils/CaptureFileManager/src/OSLayer.h"
#include "Utils/CaptureFileManager/src/StorageError.h"
#include "Utils/CaptureFileManager/src/StreamStatParser.h"
#include "Utils/CaptureFileManager/src/ZOVTraceStatParser.h"

#include <algorithm>
#include <cctype>

using CaptureFilesStorage::IStorageListener;
using CaptureFilesStorage::StorageFile;
namespace StorageError = CaptureFilesStorage::StorageError;

namespace
{
// The path with both separators read as '/', "." and empty components dropped and ".." folded
// lexically. A relative path that climbs above its start keeps its leading "..".
std::string NormalizePath(const std::string& path)
{
    const bool absolute = !path.empty() && (path.front() == '/' || path.front() == '\\');
    std::vector<std::string> parts;
    size_t begin = 0;
    while (begin <= path.size())
    {
        size_t end = path.find_first_of("/\\", begin);
        if (end == std::string::npos)
            end = path.size();
        const std::string part = path.substr(begin, end - begin);
        if (part == "..")
        {
            if (!parts.empty() && parts.back() != "..")
                parts.pop_back();
            else if (!absolute)
                parts.push_back(part);
        }
        else if (!part.empty() && part != ".")
        {
            parts.push_back(part);
        }
        begin = end + 1;
    }
    std::string result = absolute ? "/" : "";
    for (size_t i = 0; i < parts.size(); ++i)
    {
        if (i > 0)
            result += '/';
        result += parts[i];
    }
    return result;
}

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

// path is base itself or lies below it; both normalised.
bool IsAtOrBelow(const std::string& base, const std::string& path)
{
    if (path.compare(0, base.size(), base) != 0)
        return false;
    return path.size() == base.size() || base == "/" || path[base.size()] == '/';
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
    for (const FileStatParser* parser = FileStatParserList::First(); parser != nullptr;
         parser = parser->Next())
    {
        if (parser->Matches(path, *m_p_os))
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
    if (gear_box::IOSLayer::FindRecord* handle = m_p_os->FindFirst(m_folder.c_str()))
    {
        for (std::string name = m_p_os->FindNext(handle); !name.empty(); name = m_p_os->FindNext(handle))
        {
            const std::string path = InFolder(name);
            for (const FileStatParser* parser = FileStatParserList::First(); parser != nullptr;
                 parser = parser->Next())
                parser->Collect(files, path, *m_p_os);
        }
        m_p_os->FindClose(handle);
    }
    m_event_source.Broadcast(&IStorageListener::OnFileList, files);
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
        m_event_source.Broadcast(&IStorageListener::OnRequestCancelled, id);
    OnRequestCancelled(id);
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
    m_writers.push_back(std::make_unique<ChunkWriter>(id, *m_p_os));
    m_receipts.push_back(Receipt{id, NormalizePath(capturePath)});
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

Storage::Receipt* Storage::FindReceipt(uint64_t id)
{
    for (Receipt& receipt : m_receipts)
    {
        if (receipt.id == id)
            return &receipt;
    }
    return nullptr;
}

void Storage::CopyCapture(uint64_t id, const StorageFile& file, const std::string& destination)
{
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
        m_writers.push_back(std::make_unique<ChunkWriter>(id, *m_p_os));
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
    if (code != StorageError::Ok)
    {
        FailRequest(id, code);
        return;
    }
    if (!append)
    {
        if (Receipt* receipt = FindReceipt(id))
            receipt->created = true;
    }
}

void Storage::RemovePartialImport(uint64_t id, uint32_t kind, const std::string& name, bool endedByPeer)
{
    if (!HasUpstream())
    {
        DeleteCapture(kind, name, std::string());
        return;
    }
    const Receipt* receipt = FindReceipt(id);
    if (receipt != nullptr && receipt->created)
    {
        if (const FileStatParser* parser = FindParserByKind(kind))
            parser->Remove(receipt->capture, std::string(), *m_p_os);
    }
    m_receipts.remove_if([id](const Receipt& r) { return r.id == id; });
    if (!endedByPeer)
        m_request_source.Broadcast(&IStorage::DeleteCapture, kind, name, std::string());
}

void Storage::CloseWriters(uint64_t id)
{
    m_writers.remove_if([id](const std::unique_ptr<ChunkWriter>& writer) { return writer->Id() == id; });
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
    if (m_relayingPeer)
    {
        // The peer names the path: it must be the capture this request receives, or lie inside it.
        const Receipt* receipt = FindReceipt(id);
        if (receipt == nullptr || HasParentComponent(name) ||
            !IsAtOrBelow(receipt->capture, NormalizePath(name)))
        {
            FailRequest(id, StorageError::OpenFailed);
            return;
        }
    }
    WriteWith(*writer, id, name, append, bytes);
}

void Storage::OnCaptureDeleted(uint32_t kind, const std::string& name, const std::string& path)
{
    if (!m_mirror)
        return;
    m_handled = true;
    // Only the clean-up of a capture that a request of this stack created here; nothing else is touched.
    const std::string capture = NormalizePath(name);
    const auto receipt =
        std::find_if(m_receipts.begin(), m_receipts.end(),
                     [&capture](const Receipt& r) { return r.created && r.capture == capture; });
    if (receipt == m_receipts.end())
        return;
    m_receipts.erase(receipt);
    if (const FileStatParser* parser = FindParserByKind(kind))
        parser->Remove(capture, path, *m_p_os);
}

void Storage::OnRequestCancelled(uint64_t id)
{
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
    CloseWriters(id);
    // A receipt that created files stays until the clean-up of the request removes them.
    m_receipts.remove_if([id](const Receipt& receipt) { return receipt.id == id && !receipt.created; });
}

void Storage::OnRequestCompleted(uint64_t id)
{
    CloseWriters(id);
    // The capture is complete: from now on it is the user's, and no clean-up may remove it.
    m_receipts.remove_if([id](const Receipt& receipt) { return receipt.id == id; });
}
