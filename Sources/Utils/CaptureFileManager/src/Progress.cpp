/*
 * Cancels by broadcasting the request's id through the manager's request source.
 */
#include "Utils/CaptureFileManager/src/Progress.h"

#include "Utils/CaptureFileManager/src/StorageManager.h"

void Progress::Cancel()
{
    m_p_manager->m_request_source.Broadcast(&CaptureFilesStorage::IStorage::CancelRequest, m_id);
}
