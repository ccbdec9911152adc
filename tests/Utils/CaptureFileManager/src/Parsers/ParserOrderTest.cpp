#include "Utils/CaptureFileManager/src/DX12FrameStatParser.h"
#include "Utils/CaptureFileManager/src/DXFrameStatParser.h"
#include "Utils/CaptureFileManager/src/FileStatParserList.h"
#include "Utils/CaptureFileManager/src/LegacyDXFrameStatParser.h"

#include <gtest/gtest.h>

// Nothing in this process touches a parser before this test: the first accessor called is the
// Direct3D 12 one, whose parser registers third all the same.
TEST(ParserOrderTest, FirstAccessorCalledDoesNotJumpTheQueue)
{
    const FileStatParser* dx12 = &DX12FrameStatParser::Instance();
    const FileStatParser* legacy = dx12->Next();
    ASSERT_NE(legacy, nullptr);
    EXPECT_EQ(legacy, &LegacyDXFrameStatParser::Instance());
    EXPECT_EQ(legacy->Next(), &DXFrameStatParser::Instance());
    EXPECT_EQ(DXFrameStatParser::Instance().Next(), nullptr);
}
