#include "Utils/CaptureFileManager/src/FileStats.h"
#include "Utils/CaptureFileManager/src/StreamStatParser.h"

#include <sstream>
#include <string>

// The whole input is a stream's metadata file; the record walk must end on every chain.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    std::istringstream metadata(bytes);
    CaptureFilesStorage::FileStats stats;
    ParseStreamMetadata(stats, metadata);
    StreamVersionText(bytes.substr(0, 64));
    return 0;
}
