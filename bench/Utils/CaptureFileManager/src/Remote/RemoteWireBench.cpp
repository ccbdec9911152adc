// Targets: a 4 KB chunk encodes in under 50 us; a listing of 10,000 entries decodes in under 5 ms.
#include "Utils/CaptureFileManager/src/LittleEndian.h"
#include "Utils/CaptureFileManager/src/StorageCoder.h"
#include "Utils/CaptureFileManager/src/StorageListenerDecoder.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

using namespace CaptureFilesStorage;

namespace
{

// An outgoing gate as a host would write it: one buffer that grows amortised and is reused.
class BufferGate : public gear_box::IGate
{
public:
    // The space is added at the end of what is already there, so several reservations before a
    // Commit lie one after another. Growing can move the buffer, so a pointer from an earlier call
    // must not be used after the next one.
    char* Reserve(std::size_t n) override
    {
        const size_t size = m_bytes.size();
        m_bytes.resize(size + n);
        return m_bytes.data() + size;
    }
    // Clearing drops the bytes but keeps the capacity, so once the first message has grown the
    // buffer, later ones of the same size need no allocation here.
    bool Commit() override
    {
        benchmark::DoNotOptimize(m_bytes.data());
        m_bytes.clear();
        return true;
    }
    bool Reset() override
    {
        m_bytes.clear();
        return false;
    }

private:
    std::vector<char> m_bytes;
};

class CountingListener : public gear_box::SelfTarget<CountingListener, IStorageListener>,
                         public IStorageListener
{
public:
    void OnFileList(const std::vector<StorageFile>& files) override { listed += files.size(); }
    void OnError(uint32_t) override {}
    void OnRequestError(uint64_t, uint32_t) override {}
    void OnRequestProgress(uint64_t, float) override {}
    void OnRequestCancelled(uint64_t) override {}
    void OnRequestCompleted(uint64_t) override {}
    void OnStatsLoaded(uint64_t, const FileStats&) override {}
    void OnDataChunk(uint64_t, const std::string&, bool, const std::vector<char>&) override {}
    void OnCaptureDeleted(uint32_t, const std::string&, const std::string&) override {}
    void OnCaptureRenamed(uint32_t, const std::string&, const std::string&) override {}
    // Adds up over every iteration and is never reset.
    size_t listed = 0;
};

void BM_EncodeChunk4K(benchmark::State& state)
{
    BufferGate gate;
    StorageCoder coder(&gate);
    const std::vector<char> chunk(4096, 'c');
    const std::string name = "/captures/local/frame.zov_frame";
    for (auto _ : state)
        coder.WriteChunk(7, name, true, chunk);
}
BENCHMARK(BM_EncodeChunk4K)->Unit(benchmark::kMicrosecond);

// The type of the value passed on sets how many bytes are written, so width has to be 4 or 8. Any
// other width would add a different number of bytes than the 64-bit branch writes.
void Append(std::vector<char>& message, uint64_t value, size_t width)
{
    const size_t at = message.size();
    message.resize(at + width);
    if (width == 4)
        WriteLittleEndian(reinterpret_cast<uint8_t*>(message.data() + at), static_cast<uint32_t>(value));
    else
        WriteLittleEndian(reinterpret_cast<uint8_t*>(message.data() + at), value);
}

// Builds a 12-byte head (a 4-byte 1 and the 8-byte count), then the entries. An entry is its name
// length, the name, three 8-byte values and a 4-byte 1. Entry 0 has the 19-byte name
// capture_0.zov_frame and so takes 8 + 19 + 24 + 4 = 55 bytes.
std::vector<char> Listing(size_t entries)
{
    std::vector<char> message;
    Append(message, 1, 4);
    Append(message, entries, 8);
    for (size_t i = 0; i < entries; ++i)
    {
        const std::string name = "capture_" + std::to_string(i) + ".zov_frame";
        Append(message, name.size(), 8);
        message.insert(message.end(), name.begin(), name.end());
        Append(message, 1700000000 + i, 8);
        Append(message, 1700000100 + i, 8);
        Append(message, 1000000 + i, 8);
        Append(message, 1, 4);
    }
    return message;
}

void BM_DecodeListing10k(benchmark::State& state)
{
    gear_box::Source<IStorageListener> events;
    CountingListener listener;
    events.Connect(&listener);
    StorageListenerDecoder decoder(&events);
    const std::vector<char> message = Listing(10000);
    for (auto _ : state)
    {
        // The message is built once before the loop, but this copy of it into the decoder's memory
        // is part of the measured time.
        std::memcpy(decoder.Reserve(message.size()), message.data(), message.size());
        if (!decoder.Commit())
            state.SkipWithError("listing did not decode");
    }
    benchmark::DoNotOptimize(listener.listed);
}
BENCHMARK(BM_DecodeListing10k)->Unit(benchmark::kMillisecond);

} // namespace
