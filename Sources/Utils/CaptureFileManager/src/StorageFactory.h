#pragma once

#include "Utils/CaptureFileManager/src/StorageInterfaces.h"

#include <cstdint>
#include <functional>
#include <memory>

// Storage stacks are built bottom-up, each new layer attached as the single client of the layer below.
// Every factory returns an empty pointer (and creates nothing) when the server below already has a client.

// A local storage on folder (UTF-8) with the process-wide file-system layer, attached as client of
// upstream when one is given.
std::unique_ptr<CaptureFilesStorage::IStorageServer>
CreateStorage(const char* folder, const std::unique_ptr<CaptureFilesStorage::IStorageServer>& upstream,
              bool mirror);

// The thread hop over server: its server half, owned by the caller. Empty for an empty server. on_request
// (may be empty) runs on the requesting thread after each request is queued.
std::unique_ptr<CaptureFilesStorage::IStorageServer>
CreateAsyncStorage(const std::unique_ptr<CaptureFilesStorage::IStorageServer>& server,
                   std::function<void()> on_request = {});

// The topmost client of server, listing only captures whose kind shares a bit with kindMask. Empty for an
// empty server.
std::shared_ptr<CaptureFilesStorage::IStorageManager>
CreateStorageManager(uint32_t kindMask, const std::unique_ptr<CaptureFilesStorage::IStorageServer>& server);
