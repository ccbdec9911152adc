// Folder enumeration through the file-system layer: a listing reads the folder once and stats only the
// entries it asks about.
#include "Utils/CaptureFileManager/src/OSLayer.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <string>

namespace
{
// A folder of `count` small files below the system's temporary folder, removed at exit.
class Folder
{
public:
    explicit Folder(int count)
    {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base != nullptr ? base : "/tmp") + "/gear-os-bench-XXXXXX";
        m_path = ::mkdtemp(pattern.data()) != nullptr ? pattern : std::string();
        gear_box::IOSLayer& os = *gear_box::GetOSLayer();
        for (int i = 0; i < count; ++i)
            std::ofstream(
                os.JoinPath(m_path.c_str(), ("capture-" + std::to_string(i) + ".zov_frame").c_str()))
                << i;
    }
    ~Folder()
    {
        gear_box::IOSLayer& os = *gear_box::GetOSLayer();
        gear_box::IOSLayer::FindRecord* handle = os.FindFirst(m_path.c_str());
        for (std::string name = os.FindNext(handle); !name.empty(); name = os.FindNext(handle))
            os.RemoveFile(os.JoinPath(m_path.c_str(), name.c_str()).c_str());
        os.FindClose(handle);
        os.RemoveDirectory(m_path.c_str());
    }
    const std::string& Path() const { return m_path; }

private:
    std::string m_path;
};

void BM_EnumerateFolder(benchmark::State& state)
{
    const Folder folder(static_cast<int>(state.range(0)));
    gear_box::IOSLayer& os = *gear_box::GetOSLayer();
    for (auto _ : state)
    {
        std::size_t names = 0;
        gear_box::IOSLayer::FindRecord* handle = os.FindFirst(folder.Path().c_str());
        for (std::string name = os.FindNext(handle); !name.empty(); name = os.FindNext(handle))
            ++names;
        os.FindClose(handle);
        benchmark::DoNotOptimize(names);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_EnumerateFolder)->Arg(10000)->Unit(benchmark::kMillisecond);

// What a listing does per entry: join the path, ask whether it is a file and read its times and size.
void BM_EnumerateFolderAndStatEveryEntry(benchmark::State& state)
{
    const Folder folder(static_cast<int>(state.range(0)));
    gear_box::IOSLayer& os = *gear_box::GetOSLayer();
    for (auto _ : state)
    {
        uint64_t bytes = 0;
        gear_box::IOSLayer::FindRecord* handle = os.FindFirst(folder.Path().c_str());
        for (std::string name = os.FindNext(handle); !name.empty(); name = os.FindNext(handle))
        {
            const std::string path = os.JoinPath(folder.Path().c_str(), name.c_str());
            if (os.IsFile(path.c_str()))
                bytes += os.FileSize(path.c_str()) + static_cast<uint64_t>(os.LastWriteTime(path.c_str()));
        }
        os.FindClose(handle);
        benchmark::DoNotOptimize(bytes);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_EnumerateFolderAndStatEveryEntry)->Arg(10000)->Unit(benchmark::kMillisecond);
} // namespace
