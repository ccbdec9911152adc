/*
 * Joins two neighbouring layers in both directions, requests going down and events coming up, and
 * answers later whether the client joined last is still connected.
 */
#include "Utils/CaptureFileManager/src/StorageInterfaces.h"

namespace CaptureFilesStorage
{
void IStorageServer::AttachClient(IStorageClient* client)
{
    if (!ZOV_CHECK(client != nullptr))
        return;
    // Requests travel from client to server.
    client->m_request_source.Connect(GetStorageTarget());
    gear_box::TargetBase<IStorageListener>* listener = client->GetListenerTarget();
    m_event_source.Connect(listener);
    m_p_client = client;
    m_p_client_target = listener;
}

IStorageClient* IStorageServer::GetClient() const
{
    return m_event_source.IsConnected(m_p_client_target) ? m_p_client : nullptr;
}
} // namespace CaptureFilesStorage
