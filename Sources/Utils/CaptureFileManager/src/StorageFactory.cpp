/*
 * Builds the layers of a storage stack and returns each one through the interface its caller works
 * with. The factories share one order: refuse a server that already has a client, create the
 * layer, then attach it, so a refused call leaves the server below untouched. A server only
 * remembers its client by raw pointer; the caller owns each returned layer.
 */
#include "Utils/CaptureFileManager/src/StorageFactory.h"

#include "Utils/CaptureFileManager/src/AsyncStorage.h"
#include "Utils/CaptureFileManager/src/OSLayer.h"
#include "Utils/CaptureFileManager/src/Storage.h"
#include "Utils/CaptureFileManager/src/StorageManager.h"

using CaptureFilesStorage::IStorageServer;

namespace
{
bool HasClient(const IStorageServer& server)
{
    return server.m_event_source.HasTargets();
}
} // namespace

std::unique_ptr<IStorageServer> CreateStorage(const char* folder,
                                              const std::unique_ptr<IStorageServer>& upstream, bool mirror)
{
    if (upstream && HasClient(*upstream))
        return nullptr;
    auto storage = std::make_unique<Storage>(gear_box::GetOSLayer(), folder, mirror);
    if (upstream)
        upstream->AttachClient(storage.get());
    // The cast selects the server base because a Storage is client and server at once; release()
    // passes the ownership on to the returned pointer.
    return std::unique_ptr<IStorageServer>(
        static_cast<CaptureFilesStorage::ExecutingSide*>(storage.release()));
}

std::unique_ptr<IStorageServer> CreateAsyncStorage(const std::unique_ptr<IStorageServer>& server,
                                                   std::function<void()> on_request)
{
    if (!server || HasClient(*server))
        return nullptr;
    auto async = std::make_unique<AsyncStorage>();
    async->SetRequestNotifier(std::move(on_request));
    server->AttachClient(static_cast<AsyncStorageClient*>(async.get()));
    return std::unique_ptr<IStorageServer>(static_cast<AsyncStorageServer*>(async.release()));
}

std::shared_ptr<CaptureFilesStorage::IStorageManager>
CreateStorageManager(uint32_t kindMask, const std::unique_ptr<IStorageServer>& server)
{
    if (!server || HasClient(*server))
        return nullptr;
    auto manager = std::make_shared<StorageManager>();
    manager->SetKindMask(kindMask);
    server->AttachClient(manager.get());
    return manager;
}
