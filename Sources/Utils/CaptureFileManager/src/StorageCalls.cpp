// Every source, target and stored call that the storage stacks use, instantiated once here so that a
// shape that stops compiling is caught with the library rather than in one of its users.
#include "Utils/CaptureFileManager/src/QueueTarget.h"
#include "Utils/CaptureFileManager/src/StorageInterfaces.h"

namespace gear_box
{
using CaptureFilesStorage::FileStats;
using CaptureFilesStorage::IFile;
using CaptureFilesStorage::IFileListener;
using CaptureFilesStorage::IProgressListener;
using CaptureFilesStorage::IStorage;
using CaptureFilesStorage::IStorageListener;
using CaptureFilesStorage::IStorageManagerListener;
using CaptureFilesStorage::StorageFile;
using Bytes = std::vector<char>;

// An explicit instantiation compiles all members of a class template, including ones that no
// caller has used yet. An interface added to the stacks therefore needs its own line in each group
// it takes part in.
template class Source<IStorage>;
template class Source<IStorageListener>;
template class Source<IStorageManagerListener>;
template class Source<IFileListener>;
template class Source<IProgressListener>;
template class TargetBase<IStorage>;
template class TargetBase<IStorageListener>;
template class TargetBase<IStorageManagerListener>;
template class TargetBase<IFileListener>;
template class TargetBase<IProgressListener>;
template class Target<IStorage>;
template class Target<IStorageListener>;
template class Target<IStorageManagerListener>;
template class Target<IFileListener>;
template class Target<IProgressListener>;
// Only the request interface and its listener are instantiated as proxies and queues; the other
// three interfaces stop at plain sources and targets.
template class ProxyTarget<IStorage>;
template class ProxyTarget<IStorageListener>;
template class QueueTarget<IStorage>;
template class QueueTarget<IStorageListener>;

// One line per distinct parameter list, written as plain value types without const or reference.
// Instantiating the same list twice is an error, so methods with equal signatures share a line:
// DeleteCapture and RenameCapture both use uint32_t, string, string, which gives eight lines for
// nine requests.
template class StoredCall<IStorage>;
template class StoredCall<IStorage, uint64_t>;
template class StoredCall<IStorage, uint64_t, std::string>;
template class StoredCall<IStorage, uint64_t, StorageFile>;
template class StoredCall<IStorage, uint32_t, std::string, std::string>;
template class StoredCall<IStorage, uint64_t, std::string, std::string>;
template class StoredCall<IStorage, uint64_t, StorageFile, std::string>;
template class StoredCall<IStorage, uint64_t, std::string, bool, Bytes>;

// Ten events fit in eight shapes: OnRequestCancelled and OnRequestCompleted share the lone
// uint64_t, OnCaptureDeleted and OnCaptureRenamed the last but one.
template class StoredCall<IStorageListener, std::vector<StorageFile>>;
template class StoredCall<IStorageListener, uint32_t>;
template class StoredCall<IStorageListener, uint64_t>;
template class StoredCall<IStorageListener, uint64_t, uint32_t>;
template class StoredCall<IStorageListener, uint64_t, float>;
template class StoredCall<IStorageListener, uint64_t, FileStats>;
template class StoredCall<IStorageListener, uint32_t, std::string, std::string>;
template class StoredCall<IStorageListener, uint64_t, std::string, bool, Bytes>;

template class StoredCall<IStorageManagerListener>;
// The argument is a raw pointer, which by itself does not keep the file alive until the call runs.
template class StoredCall<IStorageManagerListener, IFile*>;
template class StoredCall<IStorageManagerListener, bool>;
template class StoredCall<IStorageManagerListener, uint32_t>;

template class StoredCall<IFileListener>;
template class StoredCall<IFileListener, uint32_t>;
template class StoredCall<IFileListener, FileStats>;

template class StoredCall<IProgressListener>;
template class StoredCall<IProgressListener, uint32_t>;
template class StoredCall<IProgressListener, float>;
} // namespace gear_box
