#include "Utils/CaptureFileManager/src/CopyFilesOperation.h"

#include "Utils/CaptureFileManager/src/FileStatParserList.h"
#include "Utils/CaptureFileManager/src/OSLayer.h"
#include "Utils/CaptureFileManager/src/Storage.h"
#include "Utils/CaptureFileManager/src/StorageError.h"

#include <algorithm>
#include <utility>

using CaptureFilesStorage::IStorageListener;
namespace StorageError = CaptureFilesStorage::StorageError;

void DataChunkCall::Invoke(IStorageListener* target) const
{
    target->OnDataChunk(id, name, append, bytes);
}

std::unique_ptr<gear_box::CallBase<IStorageListener>> DataChunkCall::Clone() const
{
    return std::make_unique<
        gear_box::Call4<IStorageListener, uint64_t, std::string, bool, std::vector<char>>>(
        &IStorageListener::OnDataChunk, id, name, append, bytes);
}

CopyFilesOperation::CopyFilesOperation(uint64_t id, std::string sourceFolder, std::string destinationFolder,
                                       std::string name, bool writeThrough, const gear_box::IOSLayer& os,
                                       Storage& storage)
    : ProgressOperation(id), m_sourceFolder(std::move(sourceFolder)),
      m_destinationFolder(std::move(destinationFolder)), m_name(std::move(name)),
      m_writeThrough(writeThrough), m_os(os), m_storage(storage)
{
    m_chunk.id = id;
    m_chunk.bytes.reserve(ChunkSize);
}

CopyFilesOperation::~CopyFilesOperation()
{
    if (m_state == Done || m_p_parser == nullptr || !m_wroteChunk)
        return;
    m_source.reset();
    const uint32_t kind = m_p_parser->Kind();
    if (m_writeThrough)
    {
        m_storage.RemovePartialImport(m_id, kind, m_name, m_endedByPeer);
        return;
    }
    const std::string destination = m_os.JoinPath(m_destinationFolder.c_str(), m_name.c_str());
    const gear_box::Call3<IStorageListener, uint32_t, std::string, std::string> deleted(
        &IStorageListener::OnCaptureDeleted, kind, destination, std::string());
    m_storage.Relay(deleted);
}

bool CopyFilesOperation::Run(double now)
{
    switch (m_state)
    {
    case Plan:
        return RunPlan(now);
    case NextFile:
        return RunNextFile();
    case FirstChunk:
    case FurtherChunk:
        return RunChunk(now);
    case Done:
        return RunDone();
    }
    return false;
}

bool CopyFilesOperation::RunPlan(double now)
{
    if (Storage::HasDoubleDot(m_sourceFolder) || Storage::HasDoubleDot(m_name))
        return Fail(StorageError::OpenFailed);
    const std::string capture = m_os.JoinPath(m_sourceFolder.c_str(), m_name.c_str());
    m_p_parser = m_storage.FindMatchingParser(capture);
    if (m_p_parser == nullptr)
        return Fail(StorageError::UnknownKind);
    m_folderCapture = m_os.IsDirectory(capture.c_str());
    const uint32_t code = m_p_parser->ListCaptureFiles(m_sourceFolder, m_name, m_os, m_files, m_totalBytes);
    if (code != StorageError::Ok)
        return Fail(code);
    m_lastProgressTime = now;
    m_current = 0;
    m_state = NextFile;
    return true;
}

bool CopyFilesOperation::RunNextFile()
{
    m_source.reset();
    if (m_current >= m_files.size())
    {
        m_state = Done;
        return true;
    }
    const std::string& file = m_files[m_current];
    m_chunk.name = m_writeThrough ? file : m_os.JoinPath(m_destinationFolder.c_str(), file.c_str());
    // Only a regular file is opened: opening a FIFO would block the storage thread.
    const std::string sourcePath = m_os.JoinPath(m_sourceFolder.c_str(), file.c_str());
    if (m_os.IsFile(sourcePath.c_str()))
        m_source = m_os.OpenForReading(sourcePath.c_str());
    if (!m_source)
        return Fail(StorageError::OpenFailed);
    m_source_offset = 0;
    ++m_current;
    m_state = FirstChunk;
    return true;
}

bool CopyFilesOperation::RunChunk(double now)
{
    // Within the reserved capacity: resizing allocates nothing.
    m_chunk.bytes.resize(ChunkSize);
    const size_t count = m_source->ReadAt(m_source_offset, m_chunk.bytes.data(), ChunkSize);
    m_chunk.bytes.resize(count);
    // A chunk that comes back short ends the file, unless the system failed the read.
    if (m_source->Failed())
        return Fail(StorageError::BadHeader);
    m_source_offset += count;
    // An empty file of a folder capture (an empty data/info.json of a trace) is part of what makes it
    // one; a single-file capture is never empty.
    if (count > 0 || (m_state == FirstChunk && m_folderCapture))
    {
        m_chunk.append = m_state == FurtherChunk;
        m_wroteChunk = true;
        if (m_writeThrough)
            m_storage.WriteChunk(m_id, m_chunk.name, m_chunk.append, m_chunk.bytes);
        else
            m_storage.Relay(m_chunk);
        // A failed write cancelled the request: a cancelled operation sends nothing more.
        if (m_cancelled)
            return false;
        m_copiedBytes += count;
        ReportProgress(now);
    }
    m_state = count < ChunkSize ? NextFile : FurtherChunk;
    return true;
}

void CopyFilesOperation::ReportProgress(double now)
{
    if (now - m_lastProgressTime < 1.0)
        return;
    m_lastProgressTime = now;
    // A capture of 0 bytes (or one that grew since it was planned) must not divide by zero or pass 1.
    const float fraction =
        m_totalBytes == 0
            ? 1.0f
            : std::clamp(static_cast<float>(m_copiedBytes) / static_cast<float>(m_totalBytes), 0.0f, 1.0f);
    m_storage.m_event_source.Broadcast(&IStorageListener::OnRequestProgress, m_id, fraction);
}

bool CopyFilesOperation::RunDone()
{
    m_source.reset();
    const gear_box::Call1<IStorageListener, uint64_t> completed(&IStorageListener::OnRequestCompleted, m_id);
    m_storage.Relay(completed);
    // A capture that could not be put in place failed the request instead.
    if (!m_cancelled)
        m_storage.CompletedHere(m_id);
    return false;
}

bool CopyFilesOperation::Fail(uint32_t code)
{
    m_source.reset();
    m_storage.FailRequest(m_id, code);
    return false;
}
