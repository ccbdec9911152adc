/*
 * Checks the linked list in which the capture parsers register themselves, and the lookup of a
 * parser by its capture kind. The list is walked from its newest entry to its oldest, so the first
 * parser registered comes last. Lookup ignores the bits above the low sixteen, which lets a kind
 * carry extra flags and still lead to the same parser.
 */
#include "Utils/CaptureFileManager/src/FileStatParserList.h"
#include "Utils/CaptureFileManager/src/CaptureKind.h"
#include "Utils/CaptureFileManager/src/DX12FrameStatParser.h"
#include "Utils/CaptureFileManager/src/DXFrameStatParser.h"
#include "Utils/CaptureFileManager/src/LegacyDXFrameStatParser.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using namespace CaptureFilesStorage;

namespace
{
std::vector<const FileStatParser*> Walk()
{
    std::vector<const FileStatParser*> parsers;
    for (const FileStatParser* parser = FileStatParserList::First(); parser != nullptr;
         parser = parser->Next())
    {
        parsers.push_back(parser);
    }
    return parsers;
}
} // namespace

TEST(FileStatParserListTest, WalksFromTheNewestRegistration)
{
    const std::vector<const FileStatParser*> parsers = Walk();
    const auto at = [&](const FileStatParser& parser)
    {
        // A parser that is not in the list gets the position parsers.size(), one past the last
        // entry, so the comparisons below also fail if one of the three is absent.
        return std::find(parsers.begin(), parsers.end(), &parser) - parsers.begin();
    };
    // Direct3D 11 registered first, so it is at the end; each parser is in the list once.
    ASSERT_FALSE(parsers.empty());
    EXPECT_EQ(parsers.back(), &DXFrameStatParser::Instance());
    EXPECT_LT(at(DX12FrameStatParser::Instance()), at(LegacyDXFrameStatParser::Instance()));
    EXPECT_LT(at(LegacyDXFrameStatParser::Instance()), at(DXFrameStatParser::Instance()));
    for (const FileStatParser* parser : parsers)
    {
        EXPECT_EQ(std::count(parsers.begin(), parsers.end(), parser), 1);
    }
    // Accessors return the one process-wide object.
    EXPECT_EQ(&DXFrameStatParser::Instance(), &DXFrameStatParser::Instance());
    // A second walk gives the same sequence, so neither walking nor calling the accessors
    // registers anything again.
    EXPECT_EQ(Walk(), parsers);
}

TEST(FileStatParserListTest, FindsParsersByTheLowSixteenBitsOfTheKind)
{
    EXPECT_EQ(FindParserByKind(CaptureKind::DxFrame), &DXFrameStatParser::Instance());
    EXPECT_EQ(FindParserByKind(CaptureKind::LegacyDxFrame), &LegacyDXFrameStatParser::Instance());
    EXPECT_EQ(FindParserByKind(CaptureKind::Dx12Frame), &DX12FrameStatParser::Instance());
    EXPECT_EQ(FindParserByKind(CaptureKind::DxFrame | CaptureKind::SystemTrace),
              &DXFrameStatParser::Instance());
    EXPECT_EQ(FindParserByKind(CaptureKind::Trace | CaptureKind::SystemTrace),
              FindParserByKind(CaptureKind::Trace));
    EXPECT_EQ(FindParserByKind(8), nullptr);
    EXPECT_EQ(FindParserByKind(0), nullptr);
    // The low sixteen bits of 0x10000 are 0, so this is the same lookup as kind 0 and finds
    // nothing.
    EXPECT_EQ(FindParserByKind(0x10000), nullptr);
}

TEST(FileStatParserListTest, KindsAndExtensions)
{
    // Written as plain numbers so that renumbering the kinds fails here. Each is a single bit.
    EXPECT_EQ(DXFrameStatParser::Instance().Kind(), 1u);
    EXPECT_EQ(LegacyDXFrameStatParser::Instance().Kind(), 256u);
    EXPECT_EQ(DX12FrameStatParser::Instance().Kind(), 32u);
    // All three share one extension, so it cannot tell which parser a file belongs to.
    EXPECT_EQ(DXFrameStatParser::Instance().Extension(), ".zov_frame");
    EXPECT_EQ(LegacyDXFrameStatParser::Instance().Extension(), ".zov_frame");
    EXPECT_EQ(DX12FrameStatParser::Instance().Extension(), ".zov_frame");
}
