/*
 * Puts a fuzz input on disk and checks that parsers see the same file through the plain OS layer
 * and through a probe. The input goes to one path that is reused for the whole process, so a path
 * stays usable but its contents last only until the next write. The walk lists with all parsers
 * first, then matches and parses with each one, and any difference ends the process so that the
 * fuzzer records the input.
 */
#include "FrameFile.h"

#include "Utils/CaptureFileManager/src/CaptureProbe.h"
#include "Utils/CaptureFileManager/src/FileStats.h"
#include "Utils/CaptureFileManager/src/StorageFile.h"

#include <cstdlib>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>

namespace ZovTest
{
namespace
{
// A folder of this process's own, removed when the fuzzer exits.
struct ScratchFolder
{
    ScratchFolder()
    {
        std::random_device random;
        // The random number keeps fuzzers running side by side from overwriting each other's
        // input.
        folder = std::filesystem::temp_directory_path() / ("zov-fuzz-" + std::to_string(random()));
        std::filesystem::create_directories(folder);
        file = (folder / "input.zov_frame").string();
    }
    ~ScratchFolder()
    {
        // The overload with an error code does not throw on a failed removal, which in a
        // destructor would end the process.
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }

    std::filesystem::path folder;
    std::string file;
};
} // namespace

const std::string& WriteFrameFile(const uint8_t* data, size_t size)
{
    // Made on the first call and kept until exit, so the returned reference stays valid between
    // inputs.
    static const ScratchFolder scratch;
    // Truncation drops the tail of a longer earlier input. The stream closes as the function
    // returns, so the bytes are written out before a parser opens the file.
    std::ofstream out(scratch.file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    return scratch.file;
}

namespace
{
bool SameStats(const CaptureFilesStorage::FileStats& a, const CaptureFilesStorage::FileStats& b)
{
    // Compares the pixels, not the pointers, as each parse has its own stats. One missing
    // thumbnail against one present counts as a difference.
    const bool sameThumbnail = a.thumbnail == nullptr
                                   ? b.thumbnail == nullptr
                                   : b.thumbnail != nullptr && *a.thumbnail == *b.thumbnail;
    return a.device == b.device && a.gpu == b.gpu && a.api == b.api && a.application == b.application &&
           a.systemInfo == b.systemInfo && a.width == b.width && a.height == b.height && a.size == b.size &&
           a.thumbnailWidth == b.thumbnailWidth && a.thumbnailHeight == b.thumbnailHeight && sameThumbnail;
}

bool SameEntries(const std::vector<CaptureFilesStorage::StorageFile>& a,
                 const std::vector<CaptureFilesStorage::StorageFile>& b)
{
    // With both end iterators given, lists of different length are unequal; order matters too.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](const CaptureFilesStorage::StorageFile& x, const CaptureFilesStorage::StorageFile& y)
                      {
                          return x.name == y.name && x.kind == y.kind && x.size == y.size &&
                                 x.creationTime == y.creationTime && x.lastWriteTime == y.lastWriteTime;
                      });
}
} // namespace

void WalkBothWays(const std::string& path, const std::vector<const FileStatParser*>& parsers)
{
    const gear_box::IOSLayer& os = *gear_box::GetOSLayer();
    std::vector<CaptureFilesStorage::StorageFile> plainEntries;
    std::vector<CaptureFilesStorage::StorageFile> probedEntries;
    const CaptureFilesStorage::CaptureProbe listing(os, path);
    for (const FileStatParser* parser : parsers)
    {
        parser->Collect(plainEntries, path, os);
        parser->Collect(probedEntries, path, listing);
    }
    if (!SameEntries(plainEntries, probedEntries))
        std::abort();
    for (const FileStatParser* parser : parsers)
    {
        // A new probe for each parser, shared by its match and its parse, so nothing carries over
        // from the listing or from another parser.
        const CaptureFilesStorage::CaptureProbe load(os, path);
        if (parser->Matches(path, os) != parser->Matches(path, load))
            std::abort();
        CaptureFilesStorage::FileStats plain;
        CaptureFilesStorage::FileStats probed;
        // The parse runs even when the match said no. Stats are compared after equal failure codes
        // as well, so whatever a failed parse filled in must also agree.
        if (parser->ParseStats(plain, path, path, os) != parser->ParseStats(probed, path, path, load) ||
            !SameStats(plain, probed))
            std::abort();
    }
}
} // namespace ZovTest
