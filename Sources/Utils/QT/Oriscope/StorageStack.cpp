/*
 * Builds three layers bottom up, each created over the one before: remote proxy, folder storage,
 * then queues. Pump drives the transport and the storage, while PumpEvents touches the queues
 * alone and so takes no transport lock. Stacks with a transport exclude each other for a whole
 * Pump, even when their transports differ.
 */
#include "Utils/QT/Oriscope/StorageStack.h"

#include "Utils/CaptureFileManager/src/RemoteStorageServer.h"
#include "Utils/CaptureFileManager/src/StorageFactory.h"

#include <mutex>

namespace ZOV
{
namespace
{
// Held for every use of a transport: a stack without one never takes it.
std::unique_lock<std::mutex> LockTransport(const IStorageTransport* p_transport)
{
    static std::mutex s_transport_mutex;
    // The default-constructed lock owns no mutex, so stacks without a transport run in parallel.
    return p_transport != nullptr ? std::unique_lock<std::mutex>(s_transport_mutex)
                                  : std::unique_lock<std::mutex>();
}
} // namespace

StorageStack::StorageStack(const std::string& folder_path, IStorageTransport* p_transport,
                           std::function<void()> on_request)
    : m_p_transport(p_transport)
{
    const std::unique_lock<std::mutex> transport_lock = LockTransport(m_p_transport);
    // The first call only tests for a connection; both calls give the same object.
    if (m_p_transport != nullptr && m_p_transport->GetConnection() != nullptr)
        m_up_remote_storage = CaptureFilesStorage::CreateRemoteStorageServer(m_p_transport->GetConnection());
    m_up_storage = CreateStorage(folder_path.c_str(), m_up_remote_storage, true);
    m_up_async_storage = CreateAsyncStorage(m_up_storage, std::move(on_request));
}

StorageStack::~StorageStack()
{
    const std::unique_lock<std::mutex> transport_lock = LockTransport(m_p_transport);
    // Reset by hand, top layer first, because members left to their own destructors would go only
    // after transport_lock had been released.
    m_up_async_storage.reset();
    m_up_storage.reset();
    m_up_remote_storage.reset();
}

bool StorageStack::Pump()
{
    const std::unique_lock<std::mutex> transport_lock = LockTransport(m_p_transport);
    while (m_p_transport != nullptr && m_p_transport->Pump())
    {
    }
    return m_up_storage != nullptr && m_up_storage->DoWork(0);
}

bool StorageStack::PumpEvents()
{
    return m_up_async_storage != nullptr && m_up_async_storage->DoWork(0);
}
} // namespace ZOV
