/*
 * Acts as the remote end of the wire protocol on top of a real local storage. Execute decodes a
 * request and broadcasts it to the storage as the matching IStorage call. The storage reports back
 * through the listener methods, which encode each event as a reply and append it to the queue that
 * the transport delivers from. StepStorage gives the storage its working time, with the clock
 * value supplied by the caller.
 */
#include "RemoteSimulator.h"

#include "Utils/CaptureFileManager/src/StorageFactory.h"

namespace ZovTest
{

using CaptureFilesStorage::IStorage;

RemoteSimulator::RemoteSimulator(const std::string& folder)
    : m_storage(CreateStorage(folder.c_str(), {}, false))
{
    m_storage->AttachClient(this);
}

// The storage goes first: it disconnects from this client.
RemoteSimulator::~RemoteSimulator()
{
    m_storage.reset();
}

bool RemoteSimulator::StepStorage(double now)
{
    return m_storage->DoWork(now);
}

void RemoteSimulator::Execute(const WireMessage& request)
{
    WireReader in(request);
    const uint32_t opcode = in.U32();
    // A rejected request is only counted: it gets no reply and its opcode isn't listed.
    if (!Dispatch(opcode, in))
        ++m_malformed;
}

// Reads the whole request before running it, so a malformed one runs nothing.
bool RemoteSimulator::Dispatch(uint32_t opcode, WireReader& in)
{
    gear_box::Source<IStorage>& storage = m_request_source;
    switch (opcode)
    {
    case 0x80000001:
        if (!in.Complete())
            return false;
        // Recorded only after the completeness check and before the broadcast, here and in the
        // other cases, so the list holds just the accepted requests in the order they ran.
        m_opcodes.push_back(opcode);
        storage.Broadcast(&IStorage::ListFiles);
        return true;
    case 0x80000002:
    case 0x80000009:
    {
        // Both requests have the same layout, a kind and two strings, so they share the decoding
        // and the opcode picks the call: 0x80000002 deletes, 0x80000009 renames.
        const uint32_t kind = in.U32();
        const std::string name = in.String();
        const std::string other = in.String();
        if (!in.Complete())
            return false;
        m_opcodes.push_back(opcode);
        storage.Broadcast(opcode == 0x80000002 ? &IStorage::DeleteCapture : &IStorage::RenameCapture, kind,
                          name, other);
        return true;
    }
    case 0x80000003:
    {
        // Each field is read in its own statement, in wire order. Reading them inside the
        // Broadcast call would leave the order to the compiler, as C++ doesn't fix the order in
        // which arguments are evaluated.
        const uint64_t id = in.U64();
        const std::string name = in.String();
        const std::string path = in.String();
        if (!in.Complete())
            return false;
        m_opcodes.push_back(opcode);
        storage.Broadcast(&IStorage::LoadStats, id, name, path);
        return true;
    }
    case 0x80000004:
    {
        const uint64_t id = in.U64();
        const std::string path = in.String();
        if (!in.Complete())
            return false;
        m_opcodes.push_back(opcode);
        storage.Broadcast(&IStorage::ImportCapture, id, path);
        return true;
    }
    case 0x80000005:
    {
        const uint64_t id = in.U64();
        // The file record sits between the id and the destination; FetchCapture below has the same
        // layout without the destination.
        const CaptureFilesStorage::StorageFile file = in.File();
        const std::string destination = in.String();
        if (!in.Complete())
            return false;
        m_opcodes.push_back(opcode);
        storage.Broadcast(&IStorage::CopyCapture, id, file, destination);
        return true;
    }
    case 0x80000006:
    {
        const uint64_t id = in.U64();
        const CaptureFilesStorage::StorageFile file = in.File();
        if (!in.Complete())
            return false;
        m_opcodes.push_back(opcode);
        storage.Broadcast(&IStorage::FetchCapture, id, file);
        return true;
    }
    case 0x80000007:
    {
        const uint64_t id = in.U64();
        if (!in.Complete())
            return false;
        m_opcodes.push_back(opcode);
        storage.Broadcast(&IStorage::CancelRequest, id);
        return true;
    }
    case 0x80000008:
    {
        const uint64_t id = in.U64();
        const std::string name = in.String();
        // The flag travels as a 32-bit number, and any value but 0 means append.
        const bool append = in.U32() != 0;
        const std::vector<char> bytes = in.Bytes();
        if (!in.Complete())
            return false;
        m_opcodes.push_back(opcode);
        storage.Broadcast(&IStorage::WriteChunk, id, name, append, bytes);
        return true;
    }
    default:
        // An unknown opcode counts as malformed, like a request with a wrong layout.
        return false;
    }
}

void RemoteSimulator::OnFileList(const std::vector<CaptureFilesStorage::StorageFile>& files)
{
    WireWriter reply;
    // A reply starts with its number, 1 to 10, one for each listener method. Here a 64-bit count
    // follows and then that many file records; an empty list is still sent, with a count of 0.
    reply.U32(1).U64(files.size());
    for (const CaptureFilesStorage::StorageFile& file : files)
        reply.File(file);
    m_replies.push_back(reply);
}

void RemoteSimulator::OnError(uint32_t code)
{
    m_replies.push_back(WireWriter().U32(2).U32(code));
}

void RemoteSimulator::OnRequestError(uint64_t id, uint32_t code)
{
    // Replies that belong to a request carry its id right after the number, so the host can match
    // them: error 7 for request 5 is written as 3, 5, 7.
    m_replies.push_back(WireWriter().U32(3).U64(id).U32(code));
}

void RemoteSimulator::OnRequestProgress(uint64_t id, float fraction)
{
    m_replies.push_back(WireWriter().U32(4).U64(id).F32(fraction));
}

void RemoteSimulator::OnRequestCancelled(uint64_t id)
{
    m_replies.push_back(WireWriter().U32(5).U64(id));
}

void RemoteSimulator::OnRequestCompleted(uint64_t id)
{
    m_replies.push_back(WireWriter().U32(6).U64(id));
}

void RemoteSimulator::OnStatsLoaded(uint64_t id, const CaptureFilesStorage::FileStats& stats)
{
    m_replies.push_back(WireWriter().U32(7).U64(id).Stats(stats));
}

void RemoteSimulator::OnDataChunk(uint64_t id, const std::string& name, bool append,
                                  const std::vector<char>& bytes)
{
    // Same field order as the WriteChunk request 0x80000008: id, name, append flag, bytes.
    m_replies.push_back(WireWriter().U32(8).U64(id).String(name).U32(append ? 1 : 0).Bytes(bytes));
}

void RemoteSimulator::OnCaptureDeleted(uint32_t kind, const std::string& name, const std::string& path)
{
    // Deletions and renames carry no request id, only the kind and two strings, the same layout as
    // the requests for them.
    m_replies.push_back(WireWriter().U32(9).U32(kind).String(name).String(path));
}

void RemoteSimulator::OnCaptureRenamed(uint32_t kind, const std::string& oldName, const std::string& newName)
{
    m_replies.push_back(WireWriter().U32(10).U32(kind).String(oldName).String(newName));
}

} // namespace ZovTest
