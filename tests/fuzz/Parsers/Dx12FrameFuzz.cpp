#include "Utils/CaptureFileManager/src/DX12FrameStatParser.h"
#include "Utils/CaptureFileManager/src/FileStats.h"
#include "Utils/CaptureFileManager/src/OSLayer.h"
#include "Utils/CaptureFileManager/src/StorageFile.h"

#include "FrameFile.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string& path = ZovFuzz::WriteFrameFile(data, size);
    const gear_box::IOSLayer& os = *gear_box::GetOSLayer();
    const DX12FrameStatParser& parser = DX12FrameStatParser::Instance();
    std::vector<CaptureFilesStorage::StorageFile> files;
    parser.Collect(files, path, os);
    CaptureFilesStorage::FileStats stats;
    parser.ParseStats(stats, path, path, os);
    return 0;
}
