/*
 * Exercises a pair of fixed-size log record rings that producers fill and a writer empties. A
 * producer calls Reserve for a slot and CLog::FillRecord to complete it; Drain switches producers
 * to the other ring, passes the records of the ring it left to a callback and resets them for
 * reuse. A reserved slot is finished once its line number is set, and Drain waits for that. The
 * tests also cover a full ring, filling or handling that throws, and concurrent producers.
 */
#include "AllocationCount.h"

#include "Utils/Logging/CLog.h"
#include "Utils/Logging/LogRecordRing.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace
{
// Records keep the address of their flag, so it has to outlive the rings that point to it.
CallSiteFlag g_flag{0};

// The default line is 1 because a line of 0 is how an unfilled slot looks.
void Fill(LogRecord& record, const std::string& message, int32_t line = 1)
{
    CLog::FillRecord(record, &g_flag, "ZOV", "ERROR", "Fn", "/src/File.cpp", line, message);
}

// Copies each message inside the callback, since the slot is reset for reuse afterwards. One call
// empties one ring, not both.
std::vector<std::string> DrainMessages(LogRecordRings& rings)
{
    std::vector<std::string> messages;
    rings.Drain([&](LogRecord& record) { messages.push_back(record.m_message); });
    return messages;
}
} // namespace

TEST(LogRecordRings, HandsOutEveryPositionOnceAndWakesAtHalf)
{
    auto rings = std::make_unique<LogRecordRings>();
    std::set<LogRecord*> records;
    std::vector<size_t> wakePositions;
    for (size_t i = 0; i < LogRecordRing::kSize; ++i)
    {
        // Starts as true so that Reserve has to clear it: if Reserve left the flag alone, each
        // position would land in wakePositions.
        bool wake = true;
        LogRecord* record = rings->Reserve(wake);
        ASSERT_NE(record, nullptr) << i;
        records.insert(record);
        if (wake)
            wakePositions.push_back(i);
        Fill(*record, std::to_string(i));
    }
    EXPECT_EQ(records.size(), LogRecordRing::kSize);
    // Of 1000 slots, index 500 alone asks for a wake. That is the 501st reservation, so 499 slots
    // are still free while the writer starts.
    EXPECT_EQ(wakePositions, std::vector<size_t>{500});
    bool wake = false;
    EXPECT_EQ(rings->Reserve(wake), nullptr); // full: dropped until the writer switches
    // The refused Reserve must not push the used count past 1000.
    EXPECT_EQ(rings->ActiveUsed(), LogRecordRing::kSize);

    const std::vector<std::string> drained = DrainMessages(*rings);
    ASSERT_EQ(drained.size(), LogRecordRing::kSize);
    EXPECT_EQ(drained.front(), "0");
    EXPECT_EQ(drained.back(), "999");
    EXPECT_EQ(rings->ActiveIndex(), 1);
    EXPECT_NE(rings->Reserve(wake), nullptr);
}

TEST(LogRecordRings, DrainFreesTheRingForReuse)
{
    auto rings = std::make_unique<LogRecordRings>();
    bool wake = false;
    Fill(*rings->Reserve(wake), "first");
    EXPECT_EQ(DrainMessages(*rings), std::vector<std::string>{"first"});
    EXPECT_TRUE(DrainMessages(*rings).empty()); // the other ring held nothing

    // The first drain emptied ring 0 and the second ring 1, so producers are on ring 0 again.
    LogRecord* reused = rings->Reserve(wake); // back on the first ring, its first slot
    EXPECT_TRUE(reused->m_file.empty());
    // The line must be back at 0, otherwise a half-filled reused slot would pass for a finished
    // one.
    EXPECT_EQ(reused->m_line.load(), 0);
    Fill(*reused, "second");
    EXPECT_EQ(DrainMessages(*rings), std::vector<std::string>{"second"});
}

TEST(LogRecordRings, DrainWaitsForAReservedRecordToBeCompleted)
{
    auto rings = std::make_unique<LogRecordRings>();
    bool wake = false;
    LogRecord* record = rings->Reserve(wake);
    record->m_file = "/src/File.cpp"; // being filled: source set, line not yet

    std::atomic<bool> drained{false};
    std::vector<std::string> messages;
    std::thread writer(
        [&]
        {
            messages = DrainMessages(*rings);
            drained = true;
        });
    // Gives the writer time to enter Drain. A slow thread start cannot fail the next check; only a
    // Drain that returns too early can.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(drained.load());
    Fill(*record, "late", 12);
    writer.join();
    EXPECT_EQ(messages, std::vector<std::string>{"late"});
}

TEST(LogRecordRings, RecordWhoseFillingThrowsIsReleased)
{
    auto rings = std::make_unique<LogRecordRings>();
    bool wake = false;
    LogRecord* record = rings->Reserve(wake);
    // 200 characters do not fit a string's inline buffer, so copying the message has to allocate.
    const std::string message(200, 'm');
    // The file text is the first allocation, the message the second.
    ZovTest::FailAllocationAfter(1);
    EXPECT_THROW(CLog::FillRecord(*record, &g_flag, "ZOV", "ERROR", "Fn",
                                  "/a/source/path/long/enough/to/need/the/heap.cpp", 3, message),
                 std::bad_alloc);
    ZovTest::FailAllocationAfter(-1);
    // An empty file text marks the slot as given up, so Drain can pass it without waiting for a
    // line.
    EXPECT_TRUE(record->m_file.empty());

    Fill(*rings->Reserve(wake), "after");
    EXPECT_EQ(DrainMessages(*rings), std::vector<std::string>{"after"}); // returns: nothing left reserved
}

TEST(LogRecordRings, DrainEmptiesTheRingEvenWhenHandlingThrows)
{
    auto rings = std::make_unique<LogRecordRings>();
    bool wake = false;
    Fill(*rings->Reserve(wake), "a");
    Fill(*rings->Reserve(wake), "b");
    // The callback throws on "a", so "b" is never handled, yet both must be gone.
    EXPECT_THROW(rings->Drain([](LogRecord&) { throw std::runtime_error("disk"); }), std::runtime_error);
    // Two drains are needed: the first visits the other ring, the second returns to the ring whose
    // handling threw.
    EXPECT_TRUE(DrainMessages(*rings).empty());
    EXPECT_TRUE(DrainMessages(*rings).empty());
}

// Eight producers against a drain loop: every record is handled once, whole, or counted as dropped
// because the ring was full.
TEST(LogRecordRings, ConcurrentProducersLoseDuplicateAndTearNothing)
{
    constexpr int kProducers = 8;
    constexpr int kPerProducer = 20000;
    auto rings = std::make_unique<LogRecordRings>();
    CallSiteFlag flags[kProducers] = {};
    std::atomic<int> dropped{0};
    std::atomic<int> running{kProducers};
    std::atomic<int> torn{0};
    // One mark per message at producer * 20000 + seq; producer 2, seq 5 is entry 40005. Like
    // duplicates and handled, it is touched by the writer thread alone until the join.
    std::vector<char> seen(kProducers * kPerProducer, 0);
    int duplicates = 0;
    int handled = 0;

    auto check = [&](LogRecord& record)
    {
        const size_t colon = record.m_message.find(':');
        // A message reads "3:17:xxx". The second stoi gets "17:xxx" and stops at the colon.
        const int producer = std::stoi(record.m_message.substr(0, colon));
        const int seq = std::stoi(record.m_message.substr(colon + 1));
        const std::string tag = std::to_string(producer);
        if (record.m_file != "/src/producer" + tag + ".cpp" ||
            record.m_function != "Producer" + tag + "::Run" ||
            record.m_line.load(std::memory_order_acquire) != seq + 1 || record.m_p_flag != &flags[producer] ||
            record.m_message.size() != 100)
            ++torn;
        char& mark = seen[producer * kPerProducer + seq];
        duplicates += mark;
        mark = 1;
        ++handled;
    };

    std::thread writer(
        [&]
        {
            while (running.load() > 0)
                rings->Drain(check);
            // A Drain covers one ring, so two more are needed once the producers are done to empty
            // both.
            rings->Drain(check);
            rings->Drain(check);
        });
    std::vector<std::thread> producers;
    for (int p = 0; p < kProducers; ++p)
    {
        producers.emplace_back(
            [&, p]
            {
                const std::string tag = std::to_string(p);
                const std::string file = "/src/producer" + tag + ".cpp";
                const std::string function = "Producer" + tag + "::Run";
                for (int seq = 0; seq < kPerProducer; ++seq)
                {
                    bool wake = false;
                    LogRecord* record = rings->Reserve(wake);
                    if (record == nullptr)
                    {
                        ++dropped;
                        continue;
                    }
                    std::string message = tag + ":" + std::to_string(seq) + ":";
                    message.resize(100, 'x');
                    CLog::FillRecord(*record, &flags[p], "ZOV", "ERROR", function.c_str(), file.c_str(),
                                     seq + 1, message);
                }
                // Counted down after the last FillRecord, so at zero no record is still being
                // filled.
                --running;
            });
    }
    for (std::thread& producer : producers)
        producer.join();
    writer.join();

    EXPECT_EQ(torn.load(), 0);
    EXPECT_EQ(duplicates, 0);
    EXPECT_EQ(handled + dropped.load(), kProducers * kPerProducer);
    EXPECT_GT(handled, 0);
}
