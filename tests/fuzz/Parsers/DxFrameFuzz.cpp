#include "Utils/CaptureFileManager/src/DXFrameStatParser.h"
#include "Utils/CaptureFileManager/src/FileStats.h"
#include "Utils/CaptureFileManager/src/LegacyDXFrameStatParser.h"
#include "Utils/CaptureFileManager/src/OSLayer.h"
#include "Utils/CaptureFileManager/src/StorageFile.h"

#include "FrameFile.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string& path = ZovFuzz::WriteFrameFile(data, size);
    const gear_box::IOSLayer& os = *gear_box::GetOSLayer();
    std::vector<CaptureFilesStorage::StorageFile> files;
    const FileStatParser* parsers[] = {&DXFrameStatParser::Instance(), &LegacyDXFrameStatParser::Instance()};
    for (const FileStatParser* parser : parsers)
    {
        parser->Collect(files, path, os);
        CaptureFilesStorage::FileStats stats;
        parser->ParseStats(stats, path, path, os);
    }
    return 0;
}
