/*
 * Runs the DX12 frame parser over each input through both file layers, aborting on any difference.
 */
#include "Utils/CaptureFileManager/src/DX12FrameStatParser.h"

#include "FrameFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ZovTest::WalkBothWays(ZovTest::WriteFrameFile(data, size), {&DX12FrameStatParser::Instance()});
    return 0;
}
