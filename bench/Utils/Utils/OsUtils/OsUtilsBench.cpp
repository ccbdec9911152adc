/*
 * Measures file and settings helpers against files the run writes for itself. Each benchmark
 * prepares its input before its timed loop, through WriteFile or the shared 64 MiB chunk file, so
 * the loop holds only the helper calls and the small work around them. The two mapping benchmarks
 * read the same file, one hopping from header to header and the other copying everything, which
 * lets their times be compared.
 */
#include "Utils/Utils/FileLock.h"
#include "Utils/Utils/MemMap.h"
#include "Utils/Utils/OsUtils.h"
#include "Utils/Utils/Registry.h"
#include "Utils/Utils/Utf.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace fs = std::filesystem;

namespace
{
// A scratch folder for the whole run.
const fs::path& Scratch()
{
    static const fs::path folder = []
    {
        // The process id in the name keeps two runs at the same time out of each other's files.
        fs::path path = fs::temp_directory_path() / ("zov-os-bench-" + std::to_string(getpid()));
        fs::create_directories(path);
        std::atexit([] { fs::remove_all(Scratch()); });
        return path;
    }();
    return folder;
}

std::string WriteFile(const std::string& name, const std::string& bytes)
{
    const fs::path path = Scratch() / name;
    // The name may hold subfolders, as "config/Quorvel/registry-HKCU.ini" does, and a stream does
    // not create them.
    fs::create_directories(path.parent_path());
    // The temporary stream is destroyed at the end of this statement, so the bytes are written out
    // before the path is returned.
    std::ofstream(path, std::ios::binary) << bytes;
    return path.string();
}

// A 64 MiB file of 4 KiB chunks, each starting with an 8-byte header (tag, payload size).
const std::string& ChunkedFile()
{
    static const std::string path = []
    {
        constexpr uint32_t chunk = 4096;
        std::string bytes(64u << 20, '\0');
        for (size_t at = 0; at < bytes.size(); at += chunk)
        {
            // The size leaves out the header itself: 8 + 4088 = 4096, so the 64 MiB hold 16384
            // chunks with no remainder.
            const uint32_t header[2] = {0x30001001, chunk - 8};
            bytes.replace(at, sizeof(header), reinterpret_cast<const char*>(header), sizeof(header));
        }
        return WriteFile("chunks.bin", bytes);
    }();
    return path;
}

// The GL parser's walk: read each chunk header at the cursor and skip its payload.
void MemMapChunkWalk(benchmark::State& state)
{
    const std::wstring path = OS_UTILS::Utf8ToWide(ChunkedFile());
    for (auto _ : state)
    {
        MemMap map;
        map.Open(path);
        size_t chunks = 0;
        while (!map.IsAtEnd())
        {
            uint32_t header[2];
            map.Read(header, sizeof(header));
            // The cursor already stands behind the header, so the first jump goes to 8 + 4088 =
            // 4096, the next header. The last jump lands on the end of the file and ends the loop.
            map.SetPos(static_cast<size_t>(map.GetCurPos() - map.GetView()) + header[1]);
            ++chunks;
        }
        benchmark::DoNotOptimize(chunks);
        map.Close();
    }
    // This counts the whole file, although only 16384 * 8 bytes = 128 KiB of headers are copied
    // out; the rate is file covered, not bytes read.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * (64 << 20));
}
BENCHMARK(MemMapChunkWalk)->Unit(benchmark::kMillisecond);

void MemMapCopyRead(benchmark::State& state)
{
    const std::wstring path = OS_UTILS::Utf8ToWide(ChunkedFile());
    std::vector<char> buffer(1 << 20);
    for (auto _ : state)
    {
        MemMap map;
        map.Open(path);
        while (!map.IsAtEnd())
            map.Read(buffer.data(), buffer.size());
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * (64 << 20));
}
BENCHMARK(MemMapCopyRead)->Unit(benchmark::kMillisecond);

void ListDirectoryFilesOfAStream(benchmark::State& state)
{
    const std::string folder = (Scratch() / "stream").string();
    for (int i = 0; i < 1000; ++i)
        WriteFile("stream/frame" + std::to_string(i) + ".bin", "x");
    for (auto _ : state)
        benchmark::DoNotOptimize(OS_UTILS::ListDirectoryFiles(folder));
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * 1000);
}
BENCHMARK(ListDirectoryFilesOfAStream)->Unit(benchmark::kMicrosecond);

void LockAndReadConfiguration(benchmark::State& state)
{
    const std::string path = WriteFile("VigiloConfig.json", std::string(16 << 10, ' '));
    std::vector<char> buffer(16 << 10);
    for (auto _ : state)
    {
        // Lock and reader are made anew in each iteration and destroyed at its end, the reader
        // first, so the time includes releasing them.
        auto lock = OS_UTILS::OpenFileLock(path, true, false);
        auto reader = lock->MakeReader();
        benchmark::DoNotOptimize(fread(buffer.data(), 1, buffer.size(), reader->GetFile()));
    }
}
BENCHMARK(LockAndReadConfiguration)->Unit(benchmark::kMicrosecond);

void ReadRegistryDwordFromAStore(benchmark::State& state)
{
    // The hundred values of another section stand ahead of the section that holds the wanted
    // value.
    std::string hive = "[Software/Quorvel/Other]\n";
    for (int i = 0; i < 100; ++i)
        hive += "Value" + std::to_string(i) + "=" + std::to_string(i) + "\n";
    hive += "[Software/Quorvel/ZOV/20.1]\nZovLogFlags=0x15\n";
    WriteFile("config/Quorvel/registry-HKCU.ini", hive);
    // Must come before the loop, so that the lookup is directed to the scratch store and not to
    // the user's own configuration.
    setenv("XDG_CONFIG_HOME", (Scratch() / "config").c_str(), 1);
    for (auto _ : state)
        benchmark::DoNotOptimize(OS_UTILS::ReadRegistryDword(L"ZovLogFlags", 0));
}
BENCHMARK(ReadRegistryDwordFromAStore)->Unit(benchmark::kMicrosecond);
} // namespace
