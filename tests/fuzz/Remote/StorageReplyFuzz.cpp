// Input: one byte that picks the size of the delivered pieces, then one reply message.
#include "Utils/CaptureFileManager/src/FramefileFeatures.h"
#include "Utils/CaptureFileManager/src/StorageListenerDecoder.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

using namespace CaptureFilesStorage;

namespace
{

// Reads everything an event carries, so that the sanitizers see every byte handed out.
class TouchingListener : public gear_box::SelfTarget<TouchingListener, IStorageListener>,
                         public IStorageListener
{
public:
    void OnFileList(const std::vector<StorageFile>& files) override
    {
        for (const StorageFile& file : files)
            Touch(file.name.data(), file.name.size());
    }
    // These events carry only numbers, so there is no buffer to read.
    void OnError(uint32_t) override {}
    void OnRequestError(uint64_t, uint32_t) override {}
    void OnRequestProgress(uint64_t, float) override {}
    void OnRequestCancelled(uint64_t) override {}
    void OnRequestCompleted(uint64_t) override {}
    void OnStatsLoaded(uint64_t, const FileStats& stats) override
    {
        // Worked out even without a thumbnail. Both pointers must then be equal, as two null
        // pointers are, so that Touch reads nothing.
        const size_t pixels = static_cast<size_t>(stats.thumbnailEnd - stats.thumbnailBegin);
        // The sides are widened before they are multiplied, so the product is not limited to the
        // range of their own type.
        if (stats.thumbnail && pixels != static_cast<size_t>(stats.thumbnailWidth) *
                                             static_cast<size_t>(stats.thumbnailHeight) * 4)
            std::abort();
        Touch(stats.thumbnailBegin, pixels);
        if (stats.features)
        {
            // Serializing and building the features reads the decoded values, which the listener
            // cannot reach as plain bytes.
            std::vector<uint8_t> blob(stats.features->GetSerializedSize());
            stats.features->Serialize(blob.data());
            stats.features->CreateFeatures();
        }
    }
    void OnDataChunk(uint64_t, const std::string& name, bool, const std::vector<char>& bytes) override
    {
        Touch(name.data(), name.size());
        Touch(bytes.data(), bytes.size());
    }
    void OnCaptureDeleted(uint32_t, const std::string& name, const std::string& path) override
    {
        Touch(name.data(), name.size());
        Touch(path.data(), path.size());
    }
    void OnCaptureRenamed(uint32_t, const std::string& oldName, const std::string& newName) override
    {
        Touch(oldName.data(), oldName.size());
        Touch(newName.data(), newName.size());
    }

    unsigned sum = 0;

private:
    // A null pointer is fine when n is 0, since the loop does not run. The sum is unsigned, so it
    // wraps without undefined behaviour on long data.
    void Touch(const void* bytes, size_t n)
    {
        const auto* p = static_cast<const unsigned char*>(bytes);
        for (size_t i = 0; i < n; ++i)
            sum += p[i];
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    // Gives 1 to 16: a first byte of 15 means pieces of 16, and 16 starts again at 1.
    const size_t piece = data[0] % 16 + 1;
    gear_box::Source<IStorageListener> events;
    TouchingListener listener;
    events.Connect(&listener);
    // Declared after the source it points to, so it is destroyed first.
    StorageListenerDecoder decoder(&events);
    // Starts at 1 to skip the piece byte. An input of one byte reserves nothing and commits an
    // empty message.
    for (size_t at = 1; at < size; at += piece)
    {
        // The last piece is cut to what is left: 20 message bytes in pieces of 8 arrive as 8, 8
        // and 4.
        const size_t n = std::min(piece, size - at);
        char* out = decoder.Reserve(n);
        if (out == nullptr)
            std::abort();
        std::memcpy(out, data + at, n);
    }
    // The result is ignored because the input may or may not be a valid message. A rejected one
    // must still leave the decoder usable, which the next message checks.
    decoder.Commit();
    // The gate is ready for the next message.
    const char error[] = {2, 0, 0, 0, 1, 0, 0, 0};
    // A complete error message in little-endian order: type 2, then code 1, 4 bytes each.
    std::memcpy(decoder.Reserve(sizeof(error)), error, sizeof(error));
    if (!decoder.Commit())
        std::abort();
    return 0;
}
