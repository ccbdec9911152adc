/*
 * Loads one capture's stats in a single pass of the storage's pump: finds a parser, lets it fill
 * the stats, then broadcasts the outcome under the request's id. Every path through Run returns
 * false, so the storage drops the operation after one step.
 */
#include "Utils/CaptureFileManager/src/LoadStatsOperation.h"

#include "Utils/CaptureFileManager/src/CaptureProbe.h"
#include "Utils/CaptureFileManager/src/FileStatParserList.h"
#include "Utils/CaptureFileManager/src/FileStats.h"
#include "Utils/CaptureFileManager/src/Storage.h"
#include "Utils/CaptureFileManager/src/StorageError.h"

#include <utility>

using CaptureFilesStorage::IStorageListener;

LoadStatsOperation::LoadStatsOperation(uint64_t id, std::string localPath, std::string requestPath,
                                       const gear_box::IOSLayer& os, Storage& storage)
    : ProgressOperation(id), m_localPath(std::move(localPath)), m_requestPath(std::move(requestPath)),
      m_os(os), m_storage(storage)
{
}

bool LoadStatsOperation::Run(double /*now*/)
{
    // The match and the parse share one open of the capture.
    const CaptureFilesStorage::CaptureProbe probe(m_os, m_localPath);
    // Storage::LoadStats matched a parser before queuing this, but the file may have changed
    // since, so null is still possible.
    const FileStatParser* parser = m_storage.FindMatchingParser(probe);
    if (parser == nullptr)
    {
        m_storage.SendRequestFailure(m_id, CaptureFilesStorage::StorageError::UnknownKind);
        return false;
    }
    CaptureFilesStorage::FileStats stats;
    const uint32_t code = parser->ParseStats(stats, m_localPath, m_requestPath, probe);
    if (code != CaptureFilesStorage::StorageError::Ok)
    {
        m_storage.SendRequestFailure(m_id, code);
        return false;
    }
    // Stats go out before the completion, which ends the request.
    m_storage.m_event_source.Broadcast(&IStorageListener::OnStatsLoaded, m_id, stats);
    m_storage.m_event_source.Broadcast(&IStorageListener::OnRequestCompleted, m_id);
    return false;
}
