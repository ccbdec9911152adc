#include "Utils/CaptureFileManager/src/FileStats.h"
#include "Utils/CaptureFileManager/src/Thumbnail.h"

#include <sstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CaptureFilesStorage::FileStats stats;
    stats.size = size; // the image is bounded by the capture, as in a frame file
    std::istringstream stream(std::string(reinterpret_cast<const char*>(data), size));
    CaptureFilesStorage::LoadBmpThumbnail(stats, stream);
    return 0;
}
