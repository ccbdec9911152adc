/*
 * Both DX parsers read the same file and add to the same listing, which is then compared across
 * the two file layers.
 */
#include "Utils/CaptureFileManager/src/DXFrameStatParser.h"
#include "Utils/CaptureFileManager/src/LegacyDXFrameStatParser.h"

#include "FrameFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ZovTest::WalkBothWays(ZovTest::WriteFrameFile(data, size),
                          {&DXFrameStatParser::Instance(), &LegacyDXFrameStatParser::Instance()});
    return 0;
}
