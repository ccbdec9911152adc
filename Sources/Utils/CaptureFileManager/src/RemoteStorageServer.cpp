/*
 * Ties a proxy's lifetime to its connection: the factory registers it as receiver, the destructor
 * unregisters it, and a request that cannot be encoded is ended locally with an error followed by
 * a cancellation.
 */
#include "Utils/CaptureFileManager/src/RemoteStorageServer.h"

#include "Utils/CaptureFileManager/src/StorageError.h"
#include "Utils/Logging/Log.h"

namespace CaptureFilesStorage
{

RemoteStorageServer::RemoteStorageServer(IStorageConnection* connection)
    : StorageCoder(connection), StorageListenerDecoder(&m_event_source), m_connection(connection)
{
}

RemoteStorageServer::~RemoteStorageServer()
{
    // Otherwise the connection would keep a pointer to a destroyed receiver.
    m_connection->SetReceiver(nullptr);
}

bool RemoteStorageServer::Reset()
{
    m_connection->OnReceiverReset();
    return StorageListenerDecoder::Reset();
}

// A request with an id must end: it fails as if the far side could not be reached.
void RemoteStorageServer::OnEncodeError()
{
    if (!m_failedRequest)
        return;
    // Copied and cleared before broadcasting, since a listener may send another request that fails
    // and re-enters here.
    const uint64_t id = *m_failedRequest;
    m_failedRequest.reset();
    // False means a listener destroyed the event source, so the second broadcast must not touch
    // it.
    if (m_event_source.Broadcast(&IStorageListener::OnRequestError, id,
                                 static_cast<uint32_t>(StorageError::OpenFailed)))
        m_event_source.Broadcast(&IStorageListener::OnRequestCancelled, id);
}

std::unique_ptr<IStorageServer> CreateRemoteStorageServer(IStorageConnection* connection)
{
    if (!ZOV_CHECK(connection != nullptr))
        return {};
    auto server = std::make_unique<RemoteStorageServer>(connection);
    connection->SetReceiver(static_cast<StorageListenerDecoder*>(server.get()));
    return server;
}

} // namespace CaptureFilesStorage
