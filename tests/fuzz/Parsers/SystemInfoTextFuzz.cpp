/*
 * Parses each input as system information text, embedded zeros included; the stats are dropped, so
 * only crashes count.
 */
#include "Utils/CaptureFileManager/src/FileStats.h"
#include "Utils/CaptureFileManager/src/SystemInfoText.h"

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CaptureFilesStorage::FileStats stats;
    CaptureFilesStorage::SystemInfoText(stats, std::string(reinterpret_cast<const char*>(data), size));
    return 0;
}
