/*
 * Holds CaptureFileStream to the behaviour of std::ifstream while limiting how often it reads the
 * file. Random operations are applied to both streams in step and the visible state is compared
 * after each one; separate tests cover block buffering, the refusal of anything but regular files,
 * and the difference between a failed read and the end of the file. The stream is opened on a
 * plain system layer, on test layers that count or fail reads, and through a CaptureProbe.
 */
#include "Utils/CaptureFileManager/src/CaptureFileStream.h"
#include "Utils/CaptureFileManager/src/CaptureProbe.h"

#include "CountingOsLayer.h"
#include "FailingReader.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <random>

#include <sys/stat.h>

using CaptureFilesStorage::CaptureFileStream;

namespace
{
// The state a parser sees after one stream operation.
struct Seen
{
    // Holds only the bytes that were delivered, cut to count, so a short read compares equal
    // without looking at the unused rest of the buffer.
    std::string bytes;
    std::streamsize count = 0;
    bool good = false;
    bool eof = false;
    bool fail = false;
    std::streamoff position = 0;

    bool operator==(const Seen& other) const
    {
        return bytes == other.bytes && count == other.count && good == other.good && eof == other.eof &&
               fail == other.fail && position == other.position;
    }
};

// One random operation of the kinds the parsers and the thumbnail builders use.
class Operation
{
public:
    explicit Operation(std::mt19937& random, std::streamoff length)
    {
        // The sizes include 0 and the values on both sides of 4096, the block size that the
        // buffering test below counts.
        static const std::streamsize kSizes[] = {0, 1, 3, 8, 16, 24, 296, 4095, 4096, 4097, 9000};
        // Kinds 0 and 1 are both reads, so about a third of the operations read and each other
        // kind gets a sixth.
        m_kind = random() % 6;
        m_size = kSizes[random() % std::size(kSizes)];
        // Offsets run from -100 to length + 99, so for a file of 20000 bytes up to 20099. That
        // includes seeks before the start and past the end.
        m_offset = static_cast<std::streamoff>(random() % static_cast<uint32_t>(length + 200)) - 100;
    }

    Seen Apply(std::istream& stream) const
    {
        Seen seen;
        switch (m_kind)
        {
        case 0:
        case 1:
            seen.bytes.resize(static_cast<size_t>(m_size));
            stream.read(seen.bytes.data(), m_size);
            seen.count = stream.gcount();
            seen.bytes.resize(static_cast<size_t>(seen.count));
            break;
        case 2:
            stream.seekg(m_offset, std::ios::beg);
            break;
        case 3:
            // Dividing by 8 keeps relative seeks short, from -12 to 2512 for 20000 bytes, so that
            // many of them stay near the buffered block.
            stream.seekg(m_offset / 8, std::ios::cur);
            break;
        case 4:
            stream.seekg(-m_size, std::ios::end);
            break;
        default:
            // A stream that has failed refuses further reads and seeks. Clearing it now and then
            // lets the rest of the round do real work again.
            stream.clear();
            break;
        }
        seen.good = stream.good();
        seen.eof = stream.eof();
        seen.fail = stream.fail();
        // The position is taken after the flags because tellg can itself set failbit on a stream
        // that is not good. On a failed stream it gives -1.
        seen.position = static_cast<std::streamoff>(stream.tellg());
        return seen;
    }

private:
    unsigned m_kind = 0;
    std::streamsize m_size = 0;
    std::streamoff m_offset = 0;
};
} // namespace

// The parsers were written against file streams: the capture stream must behave as one does, read for
// read and seek for seek, also through a probe whose buffered head it shares.
TEST(CaptureFileStreamTest, BehavesAsAFileStreamOnRandomReadsAndSeeks)
{
    ZovTest::TempDir dir;
    const std::string bytes = ZovTest::PatternBytes(20000);
    const std::string path = dir.WriteFile("f.zov_frame", bytes);
    // The fixed seed makes each run draw the same operations, so a reported round and step can be
    // reproduced.
    std::mt19937 random(7);
    for (int round = 0; round < 200; ++round)
    {
        ZovTest::CountingOsLayer counting;
        const CaptureFilesStorage::CaptureProbe probe(counting, path);
        const bool throughProbe = round % 2 == 0;
        CaptureFileStream stream;
        ASSERT_TRUE(stream.Open(path, throughProbe ? static_cast<const gear_box::IOSLayer&>(probe)
                                                   : *gear_box::GetOSLayer()));
        EXPECT_EQ(stream.Length(), bytes.size());
        std::ifstream reference(path, std::ios::binary);
        for (int i = 0; i < 40; ++i)
        {
            // Drawn once and applied to both streams, since drawing separately would give them
            // different operations.
            const Operation operation(random, static_cast<std::streamoff>(bytes.size()));
            const Seen expected = operation.Apply(reference);
            const Seen actual = operation.Apply(stream);
            // The first difference ends the test, because both streams carry their state on and
            // later steps would differ as a consequence.
            ASSERT_TRUE(actual == expected)
                << "round " << round << " step " << i << ": position " << actual.position << " vs "
                << expected.position << ", count " << actual.count << " vs " << expected.count << ", fail "
                << actual.fail << " vs " << expected.fail;
        }
    }
}

TEST(CaptureFileStreamTest, ComingBackToBufferedBytesReadsNothingAgain)
{
    ZovTest::TempDir dir;
    const std::string bytes = ZovTest::PatternBytes(50000);
    const std::string path = dir.WriteFile("f.zov_frame", bytes);
    ZovTest::CountingOsLayer counting;
    CaptureFileStream stream;
    ASSERT_TRUE(stream.Open(path, counting));
    char small[24];
    // Asks for 24 bytes but fetches a block of 4096, which is the first counted read. Bytes 100 to
    // 123 asked for below lie inside that block, and the seek to the end costs no read.
    stream.read(small, sizeof(small));
    stream.seekg(0, std::ios::end); // measuring the length, as the thumbnail builders do
    stream.seekg(100);
    stream.read(small, sizeof(small));
    EXPECT_EQ(std::string(small, sizeof(small)), bytes.substr(100, sizeof(small)));
    EXPECT_EQ(counting.Seen().reads, 1u);
    // A read of a whole block or more goes straight to its destination.
    std::string large(30000, '\0');
    stream.seekg(10000);
    stream.read(large.data(), static_cast<std::streamsize>(large.size()));
    EXPECT_EQ(large, bytes.substr(10000, 30000));
    EXPECT_EQ(counting.Seen().reads, 2u);
    // One block plus the large read, 34096 bytes in all: nothing was fetched twice or in advance.
    EXPECT_EQ(counting.Seen().bytesRead, 4096u + 30000u);
}

TEST(CaptureFileStreamTest, OpensRegularFilesOnly)
{
    ZovTest::TempDir dir;
    const std::string fifo = dir / "pipe.zov_frame";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    for (const std::string& path : {fifo, dir.MakeDir("d.zov_frame"), dir / "missing.zov_frame"})
    {
        ZovTest::CountingOsLayer counting;
        CaptureFileStream stream;
        EXPECT_FALSE(stream.Open(path, counting)) << path;
        EXPECT_TRUE(stream.fail()) << path;
        // The refusal has to come before the open, as opening a FIFO for reading normally blocks
        // until a writer appears.
        EXPECT_EQ(counting.Seen().opens, 0u) << path;
        char byte = 0;
        EXPECT_FALSE(stream.read(&byte, 1)) << path;
    }
}

// A read the system fails sets badbit, as a file stream's does, where the end of the file sets eofbit:
// through the block, past it, and through a probe.
TEST(CaptureFileStreamTest, AFailedReadSetsBadbitUnlikeTheEndOfTheFile)
{
    ZovTest::TempDir dir;
    const std::string path = dir.WriteFile("f.zov_frame", ZovTest::PatternBytes(20000));
    // Reads that touch bytes from 10000 on fail, although the file has 20000. The failure is thus
    // well away from the end of the file.
    const ZovTest::FailingReadsOsLayer failing(10000);
    // The second row spans 9950 to 10050 and the third 8000 to 13000, so both start in readable
    // bytes and run into the failure. The first stays below 10000, and the last starts beyond it.
    const struct
    {
        const char* name;
        std::streamoff offset;
        std::streamsize count;
        bool bad;
        bool eof;
    } cases[] = {
        {"inside what reads", 0, 5000, false, false},
        {"a small read reaching the failure", 9950, 100, true, false},
        {"a large read reaching it", 8000, 5000, true, false},
        {"past it", 12000, 10, true, false},
    };
    for (const auto& c : cases)
    {
        for (const bool throughProbe : {false, true})
        {
            SCOPED_TRACE(::testing::Message() << c.name << (throughProbe ? ", through a probe" : ""));
            const CaptureFilesStorage::CaptureProbe probe(failing, path);
            CaptureFileStream stream;
            ASSERT_TRUE(
                stream.Open(path, throughProbe ? static_cast<const gear_box::IOSLayer&>(probe) : failing));
            std::string out(static_cast<size_t>(c.count), '\0');
            stream.seekg(c.offset);
            stream.read(out.data(), c.count);
            EXPECT_EQ(stream.bad(), c.bad);
            EXPECT_EQ(stream.eof(), c.eof);
        }
    }
    // The end of the file is no failure.
    CaptureFileStream stream;
    ASSERT_TRUE(stream.Open(path, *gear_box::GetOSLayer()));
    char out[100];
    // Only 50 of the 100 bytes asked for exist after 19950, so the read is cut short with eofbit
    // and without badbit.
    stream.seekg(19950);
    stream.read(out, sizeof(out));
    EXPECT_EQ(stream.gcount(), 50);
    EXPECT_TRUE(stream.eof());
    EXPECT_FALSE(stream.bad());
}
