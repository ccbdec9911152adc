/*
 * Moves at most one queued call per step in either direction, requests downwards and events
 * upwards, and returns false when the queue had nothing to run.
 */
#include "Utils/CaptureFileManager/src/AsyncStorage.h"

bool AsyncStorage::DoClientWork(double /*now*/)
{
    const std::unique_ptr<gear_box::CallBase<CaptureFilesStorage::IStorage>> call = PopStorageCall();
    if (!call)
        return false;
    m_request_source.Broadcast(*call);
    return true;
}

bool AsyncStorage::DoServerWork(double /*now*/)
{
    const std::unique_ptr<gear_box::CallBase<CaptureFilesStorage::IStorageListener>> call = PopListenerCall();
    if (!call)
        return false;
    m_event_source.Broadcast(*call);
    return true;
}
