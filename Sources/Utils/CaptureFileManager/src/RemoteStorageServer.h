#pragma once

#include "Utils/CaptureFileManager/src/StorageCoder.h"
#include "Utils/CaptureFileManager/src/StorageConnection.h"
#include "Utils/CaptureFileManager/src/StorageListenerDecoder.h"

#include <memory>

namespace CaptureFilesStorage
{

// The storage of a remote target, seen through the host's connection: requests of the client are
// encoded into the connection during their broadcast, replies delivered into the receiving gate are
// broadcast as events. Everything runs on the storage thread, driven by the transport's Pump.
class RemoteStorageServer : public IStorageServer,
                            public gear_box::Target<IStorage>,
                            public StorageCoder,
                            public StorageListenerDecoder
{
public:
    // The connection must outlive the proxy.
    explicit RemoteStorageServer(IStorageConnection* connection);
    ~RemoteStorageServer() override;

    gear_box::TargetBase<IStorage>* GetStorageTarget() override { return this; }
    IStorage* GetInterface() override { return static_cast<StorageCoder*>(this); }
    // Drops the message being received and tells the connection.
    bool Reset() override;

protected:
    void OnEncodeError() override;

private:
    IStorageConnection* m_connection;
};

// The proxy over `connection`, registered as the connection's receiver; empty when there is no
// connection.
std::unique_ptr<IStorageServer> CreateRemoteStorageServer(IStorageConnection* connection);

} // namespace CaptureFilesStorage
