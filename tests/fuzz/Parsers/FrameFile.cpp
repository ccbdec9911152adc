#include "FrameFile.h"

#include <filesystem>
#include <fstream>
#include <random>

namespace ZovFuzz
{
namespace
{
// A folder of this process's own, removed when the fuzzer exits.
struct ScratchFolder
{
    ScratchFolder()
    {
        std::random_device random;
        folder = std::filesystem::temp_directory_path() / ("zov-fuzz-" + std::to_string(random()));
        std::filesystem::create_directories(folder);
        file = (folder / "input.zov_frame").string();
    }
    ~ScratchFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }

    std::filesystem::path folder;
    std::string file;
};
} // namespace

const std::string& WriteFrameFile(const uint8_t* data, size_t size)
{
    static const ScratchFolder scratch;
    std::ofstream out(scratch.file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    return scratch.file;
}
} // namespace ZovFuzz
