/*
 * Lists and parses each input as a GLES frame through the plain OS layer only. Besides crashes, it
 * checks that a thumbnail's range has the length its width and height call for.
 */
#include "Utils/CaptureFileManager/src/FileStats.h"
#include "Utils/CaptureFileManager/src/GLESFrameStatParser.h"
#include "Utils/CaptureFileManager/src/OSLayer.h"
#include "Utils/CaptureFileManager/src/StorageFile.h"

#include "FrameFile.h"

#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string& path = ZovTest::WriteFrameFile(data, size);
    const gear_box::IOSLayer& os = *gear_box::GetOSLayer();
    const GLESFrameStatParser& parser = GLESFrameStatParser::Instance();
    std::vector<CaptureFilesStorage::StorageFile> files;
    parser.Collect(files, path, os);
    CaptureFilesStorage::FileStats stats;
    // The return code is ignored because a thumbnail left by a failed parse must pass the check
    // too: 5 x 3 pixels need 60 bytes.
    parser.ParseStats(stats, path, path, os);
    // A thumbnail's buffer always holds exactly its pixels.
    if (stats.thumbnail && stats.thumbnailEnd - stats.thumbnailBegin !=
                               ptrdiff_t(stats.thumbnailWidth) * stats.thumbnailHeight * 4)
        std::abort();
    return 0;
}
