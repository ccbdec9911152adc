#include "Utils/CaptureFileManager/src/CaptureKind.h"
#include "Utils/CaptureFileManager/src/DX12FrameStatParser.h"
#include "Utils/CaptureFileManager/src/DXFrameStatParser.h"
#include "Utils/CaptureFileManager/src/FileStatParserList.h"
#include "Utils/CaptureFileManager/src/LegacyDXFrameStatParser.h"

#include "Utils/CaptureFileManager/src/FileStats.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace
{
// Stand-ins for parser modules of other formats: one that fills the trace parser's load-time slot the way
// a module does, and one made on first use, as the stream parser is.
template<uint32_t KindValue>
class StandInParser final : public CaptureFilesStorage::FileStatParserBase<KindValue, 0x12345678>
{
public:
    StandInParser() : CaptureFilesStorage::FileStatParserBase<KindValue, 0x12345678>(".stand_in") {}
    uint32_t ParseStats(CaptureFilesStorage::FileStats&, const std::string&, const std::string&,
                        const gear_box::IOSLayer&) const override
    {
        return 0;
    }
};
using SlotParser = StandInParser<CaptureFilesStorage::CaptureKind::Trace>;
using LazyParser = StandInParser<CaptureFilesStorage::CaptureKind::Stream>;

const FileStatParserList::LoadTimeRegistration s_slotRegistration(FileStatParserList::TraceSlot,
                                                                  []() -> const FileStatParser& {
                                                                      return ProcessWideParser<SlotParser>();
                                                                  });
} // namespace

// Nothing in this process touches a parser before this test. Threads race to be the first caller, each
// through another entry point (the Direct3D 12 accessor among them): the list comes out in registration
// order all the same, every parser once.
TEST(ParserOrderTest, FirstCallersDoNotChangeTheOrder)
{
    std::atomic<bool> go{false};
    std::vector<const FileStatParser*> seen(4, nullptr);
    std::vector<std::thread> threads;
    const auto start = [&](size_t slot, const FileStatParser* (*call)())
    {
        threads.emplace_back(
            [&, slot, call]
            {
                while (!go.load())
                {
                    std::this_thread::yield();
                }
                seen[slot] = call();
            });
    };
    start(0, [] { return static_cast<const FileStatParser*>(&DX12FrameStatParser::Instance()); });
    start(1, [] { return static_cast<const FileStatParser*>(&LegacyDXFrameStatParser::Instance()); });
    start(2, [] { return FindParserByKind(CaptureFilesStorage::CaptureKind::DxFrame); });
    start(3, [] { return FileStatParserList::First(); });
    go = true;
    for (std::thread& thread : threads)
    {
        thread.join();
    }

    const FileStatParser* dx12 = &DX12FrameStatParser::Instance();
    const FileStatParser* slotParser = &ProcessWideParser<SlotParser>();
    EXPECT_EQ(seen[0], dx12);
    EXPECT_EQ(seen[2], &DXFrameStatParser::Instance());
    EXPECT_EQ(seen[3], slotParser);
    EXPECT_EQ(slotParser->Next(), dx12);
    ASSERT_EQ(dx12->Next(), &LegacyDXFrameStatParser::Instance());
    EXPECT_EQ(dx12->Next()->Next(), &DXFrameStatParser::Instance());
    EXPECT_EQ(DXFrameStatParser::Instance().Next(), nullptr);
}

TEST(ParserOrderTest, ParsersMadeOnFirstUseGoInFront)
{
    const FileStatParser* lazy = &ProcessWideParser<LazyParser>();
    EXPECT_EQ(FileStatParserList::First(), lazy);
    EXPECT_EQ(lazy->Next(), &ProcessWideParser<SlotParser>());
    EXPECT_EQ(FindParserByKind(CaptureFilesStorage::CaptureKind::Stream), lazy);
    EXPECT_EQ(FindParserByKind(CaptureFilesStorage::CaptureKind::Trace |
                               CaptureFilesStorage::CaptureKind::SystemTrace),
              &ProcessWideParser<SlotParser>());
}
