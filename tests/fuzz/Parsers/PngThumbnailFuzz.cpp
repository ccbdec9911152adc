/*
 * Decodes each input as a whole PNG into fresh stats; the outcome is dropped, so only crashes
 * count.
 */
#include "Utils/CaptureFileManager/src/FileStats.h"
#include "Utils/CaptureFileManager/src/Thumbnail.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CaptureFilesStorage::FileStats stats;
    CaptureFilesStorage::LoadPngThumbnail(stats, std::vector<unsigned char>(data, data + size));
    return 0;
}
