/*
 * Drives CLog from the call site to the .tsv files and checks how sources are switched off. A
 * producer reserves a record with AllocRecord and fills it with FillRecord; a flush, by the test
 * or by the writer thread, takes it from there. When a flush meets a record of a disabled source,
 * it stores the current token in the call site's flag, and AllocRecord gives that site nothing
 * until the token changes. Tests therefore flush before they look at a flag or a file. The last
 * test runs all of this at once and compares the files with what the producers were given.
 */
#include "TempDir.h"

#include "Utils/Logging/CLog.h"
#include "Utils/Threads/ThreadObject.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace
{
// The four texts that identify a call site. Tests fill it by position, so the order of the fields
// matters: component, kind, function, file.
struct Sources
{
    const char* component = "ZOV";
    const char* kind = "ERROR";
    const char* function = "MemMap::SetPos";
    const char* file = "/src/Sources/Utils/Utils/MemMap.cpp";
};

// Reserves and fills one record for the call site; false when AllocRecord gave none.
bool Record(CLog& log, CallSiteFlag& flag, const Sources& sources = Sources())
{
    // Null comes from a suppressed call site but also from a full ring, so a false result does not
    // prove suppression by itself.
    LogRecord* record = log.AllocRecord(&flag);
    if (record == nullptr)
        return false;
    CLog::FillRecord(*record, &flag, sources.component, sources.kind, sources.function, sources.file, 10,
                     "pos <= m_size: ");
    return true;
}

// Picks the text that belongs to the table, which lets one loop disable the same call site through
// each of the four tables in turn.
const char* SourceText(const Sources& sources, CLogInterface::SourceTable table)
{
    switch (table)
    {
    case CLogInterface::Kinds:
        return sources.kind;
    case CLogInterface::Files:
        return sources.file;
    case CLogInterface::Functions:
        return sources.function;
    default:
        return sources.component;
    }
}

const CLogInterface::SourceTable kTables[] = {CLogInterface::Kinds, CLogInterface::Files,
                                              CLogInterface::Functions, CLogInterface::Components};
} // namespace

TEST(CLog, DisabledSourceOfAnyTableSuppressesTheCallSiteUntilTheTokenChanges)
{
    for (CLogInterface::SourceTable table : kTables)
    {
        // A new log for each table, so that a value set in an earlier pass cannot cause the
        // suppression seen in this one.
        auto log = std::make_unique<CLog>();
        const Sources sources;
        log->SetSourceValue(table, SourceText(sources, table), 2);
        // Read after SetSourceValue, because a changed value moves the token.
        const int32_t token = log->GetSuppressionToken();
        CallSiteFlag site{0};
        // The first record is still given although the source is already disabled: the flag is set
        // by a flush that meets the record, not by SetSourceValue.
        ASSERT_TRUE(Record(*log, site));
        log->Flush();
        log->Flush();
        EXPECT_EQ(site.load(), token) << table;
        EXPECT_FALSE(Record(*log, site)) << table; // suppressed: no record

        // This site may share the disabled component or kind, yet it gets a record because its own
        // flag is still 0. Suppression is held per call site.
        CallSiteFlag other{0};
        EXPECT_TRUE(Record(*log, other, Sources{"ZOV", "ERROR", "Other::Function", "/src/Other.cpp"}));

        log->SetSourceValue(table, SourceText(sources, table), 0);
        // Going from 2 back to 0 is a change, so the token moves on by one and the value stored in
        // the site's flag no longer matches.
        EXPECT_EQ(log->GetSuppressionToken(), token + 1);
        EXPECT_TRUE(Record(*log, site)) << table; // released by the new token
    }
}

TEST(CLog, MarkedSourceIsWrittenButNotRegisteredAsEnabled)
{
    auto log = std::make_unique<CLog>();
    const Sources sources;
    log->SetSourceValue(CLogInterface::Functions, sources.function, 1);
    CallSiteFlag site{0};
    ASSERT_TRUE(Record(*log, site));
    log->Flush();
    log->Flush();
    // Value 1 differs from 2 here: the flushes leave the flag at 0, so the call site keeps getting
    // records. RegisterSource returns false for both values.
    EXPECT_EQ(site.load(), 0);
    EXPECT_TRUE(Record(*log, site));
    EXPECT_FALSE(log->RegisterSource(sources.component, sources.kind, sources.function, sources.file));
}

TEST(CLog, RegisterSourceAddsNewTextsAsEnabled)
{
    auto log = std::make_unique<CLog>();
    EXPECT_TRUE(log->RegisterSource("ZOV", "ERROR", "A::B", "/src/A.cpp"));
    EXPECT_EQ(log->GetSourceValue(CLogInterface::Components, "ZOV"), 0);
    EXPECT_EQ(log->GetSourceValue(CLogInterface::Kinds, "ERROR"), 0);
    EXPECT_EQ(log->GetSourceValue(CLogInterface::Functions, "A::B"), 0);
    EXPECT_EQ(log->GetSourceValue(CLogInterface::Files, "/src/A.cpp"), 0);
    // A text that was never registered gives an empty optional, which is distinct from the 0 of a
    // registered, enabled one.
    EXPECT_FALSE(log->GetSourceValue(CLogInterface::Files, "/src/B.cpp").has_value());

    for (CLogInterface::SourceTable table : kTables)
    {
        for (int32_t value : {1, 2})
        {
            const Sources sources;
            log->SetSourceValue(table, SourceText(sources, table), value);
            EXPECT_FALSE(log->RegisterSource(sources.component, sources.kind, sources.function, sources.file))
                << table << " " << value;
            // Without this reset a value left in one table would make RegisterSource return false
            // in the later passes, whatever their own table did.
            log->SetSourceValue(table, SourceText(sources, table), 0);
        }
    }
    EXPECT_TRUE(log->RegisterSource(Sources().component, Sources().kind, Sources().function, Sources().file));
}

TEST(CLog, TokenMovesOnlyWhenAValueChanges)
{
    auto log = std::make_unique<CLog>();
    const int32_t token = log->GetSuppressionToken();
    EXPECT_EQ(token, 1);
    log->SetSourceValue(CLogInterface::Kinds, "ERROR", 0); // new text, default value: no change
    EXPECT_EQ(log->GetSuppressionToken(), token);
    log->SetSourceValue(CLogInterface::Kinds, "ERROR", 2);
    // Repeating a value must not move the token, as that would release suppressed call sites for
    // nothing. The token goes 1, 1, 2, 2 through this test.
    log->SetSourceValue(CLogInterface::Kinds, "ERROR", 2);
    EXPECT_EQ(log->GetSuppressionToken(), token + 1);
}

TEST(CLog, FolderAndBudgetAreKept)
{
    auto log = std::make_unique<CLog>();
    EXPECT_EQ(log->GetMaxSize(), 10u);
    // The setter returns the log itself, which allows the chained call in the last test.
    EXPECT_EQ(&log->SetMaxSize(300), log.get());
    EXPECT_EQ(log->GetMaxSize(), 300u);
}

TEST(CLog, WriterThreadIsNamedLogger)
{
    auto log = std::make_unique<CLog>();
    bool found = false;
    // The thread may take its name some time after the constructor returns, so the test polls: up
    // to 200 rounds with 5 ms of sleep, about one second.
    for (int attempt = 0; attempt < 200 && !found; ++attempt)
    {
        // Linux lists one directory per thread here, and its comm file holds the thread's name. If
        // a thread ends before the file is opened, the name stays empty and does not match.
        for (const auto& task : std::filesystem::directory_iterator("/proc/self/task"))
        {
            std::ifstream comm(task.path() / "comm");
            std::string name;
            std::getline(comm, name);
            found = found || name == "Logger";
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_TRUE(found);
}

TEST(CLog, DestructionDrainsWhatIsReserved)
{
    auto log = std::make_unique<CLog>();
    CallSiteFlag site{0};
    // The test does not flush, so records may still be waiting when the log is destroyed. The
    // result is ignored because a full ring may refuse some.
    for (int i = 0; i < 700; ++i)
        Record(*log, site);
    log.reset(); // stops the writer after its final flushes; must not hang
    SUCCEED();
}

// Producers, the writer thread and a second flushing thread (the flush hook's road) at once. A full ring
// drops records, by design: one producer may fill it before another gets a slot. What the logger promises
// is that every record a producer was given reaches the file once and whole, that no other record does,
// and that a disabled call site is suppressed once the writer has met one of its records.
TEST(CLog, ProducersWriterAndFlushHookTogether)
{
    constexpr int kProducers = 8;
    constexpr int kPerProducer = 5000;
    // Declared before the log, so that on an early exit the log is destroyed first and the folder
    // outlives it.
    ZovTest::TempDir dir;
    auto log = std::make_unique<CLog>();
    log->SetMaxSize(64).SetFolder(dir.Path()); // no file reaches the threshold, none is deleted
    log->SetSourceValue(CLogInterface::Functions, "Busy::Quiet", 2);
    CallSiteFlag written_sites[kProducers] = {};
    CallSiteFlag quiet_sites[kProducers] = {};
    // Each producer touches only its own element, so no lock is needed. The flags below are a
    // plain bool array because vector<bool> packs neighbours together, and writes to them from
    // several threads would race.
    std::vector<std::vector<std::string>> accepted(kProducers);
    bool quiet_accepted[kProducers] = {};
    std::atomic<bool> producing{true};
    std::thread flusher(
        [&]
        {
            while (producing.load())
                log->Flush();
        });
    std::vector<std::thread> producers;
    for (int p = 0; p < kProducers; ++p)
    {
        producers.emplace_back(
            [&, p]
            {
                for (int i = 0; i < kPerProducer; ++i)
                {
                    if (LogRecord* record = log->AllocRecord(&written_sites[p]))
                    {
                        // The text is built between reserving and filling, so a flush can run
                        // while the record is reserved but not yet filled. It is also unique, such
                        // as "p3 #17", which makes each record traceable.
                        const std::string message = "p" + std::to_string(p) + " #" + std::to_string(i);
                        CLog::FillRecord(*record, &written_sites[p], "ZOV", "ERROR", "Busy::Loop",
                                         "/src/Busy.cpp", 10, message);
                        accepted[p].push_back(message);
                    }
                    if (Record(*log, quiet_sites[p], Sources{"ZOV", "ERROR", "Busy::Quiet", "/src/Busy.cpp"}))
                        quiet_accepted[p] = true;
                    log->RegisterSource("ZOV", "ERROR", "Busy::Loop", "/src/Busy.cpp");
                }
            });
    }
    for (std::thread& producer : producers)
        producer.join();
    // The order matters: the flusher runs until the producers are done, and it would never end if
    // it were joined before this flag is cleared.
    producing = false;
    flusher.join();
    log->Flush();
    log->Flush();
    EXPECT_EQ(log->PendingRecords(), 0u);
    for (int p = 0; p < kProducers; ++p)
    {
        // If the full ring refused every record of a quiet site, the writer never met one and the
        // flag need not hold the token.
        if (quiet_accepted[p])
        {
            EXPECT_EQ(quiet_sites[p].load(), log->GetSuppressionToken()) << p;
        }
    }
    log.reset(); // closes the file

    // A multiset, so that a record written twice shows up as a surplus instead of vanishing.
    std::multiset<std::string> expected;
    for (const std::vector<std::string>& messages : accepted)
        expected.insert(messages.begin(), messages.end());
    // Guards against an empty comparison that would pass with nothing logged.
    EXPECT_GT(expected.size(), 0u);
    std::multiset<std::string> written;
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path()))
    {
        if (entry.path().extension() != ".tsv")
            continue;
        std::ifstream file(entry.path());
        std::string line;
        ASSERT_TRUE(std::getline(file, line));
        // getline removes the newline that kHeader ends with, so it is put back.
        EXPECT_EQ(line + "\n", CLog::kHeader);
        while (std::getline(file, line))
        {
            std::vector<std::string> fields;
            std::istringstream columns(line);
            // This split yields no field for an empty last column. The messages here are never
            // empty, so a whole line gives seven fields, and a torn or mixed one is likely to give
            // another count.
            for (std::string field; std::getline(columns, field, '\t');)
                fields.push_back(field);
            ASSERT_EQ(fields.size(), 7u) << line;
            // A line from Busy::Quiet would fail here: that function was disabled before the first
            // record, so none of its accepted records may reach a file.
            EXPECT_EQ(fields[1], "Busy::Loop") << line;
            EXPECT_EQ(fields[2] + " " + fields[3], "ZOV ERROR") << line;
            written.insert(fields[6]);
        }
    }
    // Compared by counts, so that a failure names the few messages at fault.
    std::vector<std::string> lost, extra;
    // set_difference needs sorted input, which a multiset provides, and it respects counts: a
    // message expected once and written twice leaves one entry in extra.
    std::set_difference(expected.begin(), expected.end(), written.begin(), written.end(),
                        std::back_inserter(lost));
    std::set_difference(written.begin(), written.end(), expected.begin(), expected.end(),
                        std::back_inserter(extra));
    EXPECT_EQ(lost.size(), 0u) << (lost.empty() ? "" : lost.front());
    EXPECT_EQ(extra.size(), 0u) << (extra.empty() ? "" : extra.front());
}
