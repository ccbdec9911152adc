/*
 * Runs the file-writing logger against temporary folders and checks what reaches the disk: line
 * format, file names, rotation, cleanup, the source filter and the folder lock. The usual path is
 * that a logger gets a folder, Produce reserves and fills ring records, Flush or destruction gets
 * them written, and LoggedMessages reads them back from the .tsv files. Destroying the logger
 * writes what is still pending and gives the open file its closed name, so tests that check final
 * content do that first. A CallSiteFlag carries the suppression state of one call site from one
 * Produce call to the next.
 */
#include "TempDir.h"

#include "Utils/Logging/CLog.h"
#include "Utils/Logging/LogFiles.h"
#include "Utils/Logging/PathLock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <locale>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace
{
// Tests compare whole filter files with this text, so it has to match what the logger writes byte
// for byte, final newline included.
const std::string kFilterHeader =
    "#By default every source is not disabled, to disable it you need to uncomment the entrance\n"
    "#Please don't remove separators between sections\n";

// The defaults reappear in expected log lines and filter content, so changing one means changing
// those expectations too.
struct Site
{
    const char* function = "MemMap::SetPos";
    const char* file = __FILE__;
    const char* kind = "ERROR";
};

// Reserves and fills records, flushing when the ring is full so that none is dropped.
void Produce(CLog& log, CallSiteFlag& flag, int count, const std::string& prefix, const Site& site = Site(),
             size_t length = 0)
{
    for (int i = 0; i < count; ++i)
    {
        LogRecord* record = log.AllocRecord(&flag);
        // A null record means a full ring or a suppressed call site, and flushing cures only the
        // first. After 100 failed tries the site is taken as suppressed and the remaining messages
        // are not produced.
        for (int attempt = 0; record == nullptr && attempt < 100; ++attempt)
        {
            log.Flush();
            record = log.AllocRecord(&flag);
        }
        if (record == nullptr)
            return; // suppressed
        std::string message = prefix + std::to_string(i);
        // Padding only lengthens: with length 1000, message "7" becomes the digit and 999 dots,
        // while a longer message stays whole.
        if (message.size() < length)
            message.resize(length, '.');
        CLog::FillRecord(*record, &flag, "ZOV", site.kind, site.function, site.file, 10, message);
    }
}

// A file that cannot be opened gives an empty result, so a missing file shows up as a wrong line
// count.
std::vector<std::string> Lines(const std::string& path)
{
    std::ifstream file(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(file, line);)
        lines.push_back(line);
    return lines;
}

// The log files of the folder, by name.
std::vector<std::string> LogFileNames(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
    {
        const std::string name = entry.path().filename().string();
        // The size check keeps the start position from wrapping below zero. Names ending in
        // ".last.tsv" match as well, so open files are listed along with closed ones.
        if (name.size() > 4 && name.compare(name.size() - 4, 4, ".tsv") == 0)
            names.push_back(name);
    }
    // Directory iteration has no fixed order; sorting makes index 0 and whole-list comparisons
    // repeatable.
    std::sort(names.begin(), names.end());
    return names;
}

// Messages of the log lines of every file of the folder.
std::vector<std::string> LoggedMessages(const std::string& folder)
{
    std::vector<std::string> messages;
    for (const std::string& name : LogFileNames(folder))
    {
        const std::vector<std::string> lines = Lines(folder + "/" + name);
        // Index 0 is the header. The message is what follows the last tab, so this helper suits
        // only messages without tabs or newlines.
        for (size_t i = 1; i < lines.size(); ++i)
            messages.push_back(lines[i].substr(lines[i].rfind('\t') + 1));
    }
    return messages;
}

void WriteFilter(const std::string& folder, const std::string& content)
{
    PathLock lock(folder, true); // the writer thread rewrites the file under the same lock
    // The temporary stream is flushed and closed at the end of this statement, while the lock is
    // still held.
    std::ofstream(folder + "/" + CLog::kFilterFileName, std::ios::trunc) << content;
}

// Gives the location as the logger prints it, with the source root replaced by a dot:
// "/work/tests/Utils/Logging/X.cpp" becomes "./tests/Utils/Logging/X.cpp". The build has to pass a
// path with a directory before "/tests"; otherwise rfind finds nothing and substr throws.
std::string SourceRootLocation()
{
    const std::string file = __FILE__;
    return "." + file.substr(file.rfind("/tests/Utils/Logging/"));
}

// Makes C++ streams write 1.5 as "1,5" without needing a German locale installed on the machine.
struct CommaDecimal : std::numpunct<char>
{
    char do_decimal_point() const override { return ','; }
};
} // namespace

TEST(LogLine, HasTheExactColumns)
{
    LogRecord record;
    record.m_file = __FILE__;
    record.m_line = 10;
    record.m_function = "MemMap::SetPos";
    record.m_component = "ZOV";
    record.m_kind = "ERROR";
    // 6700 is 0x1A2C, the form expected in the thread column.
    record.m_threadId = 6700;
    // Fractions of a microsecond are cut, not rounded: rounding would print 1.500001 instead of
    // 1.500000.
    record.m_timestamp = 1000 + 1500000999; // 1.5 s and 999 ns after the start
    // The tab and the newline check that a message is written unescaped, even though both also
    // separate columns and lines.
    record.m_message = "pos <= m_size: \tkept\nas it is";
    std::map<std::string, std::string> cache;
    EXPECT_EQ(CLog::FormatRecord(record, cache, 1000),
              SourceRootLocation() +
                  "(10):\tMemMap::SetPos\tZOV\tERROR\t0x1A2C\t1.500000\tpos <= m_size: \tkept\nas it is\n");
    // FormatRecord fills the caller's cache; one record with one source file leaves one entry.
    EXPECT_EQ(cache.size(), 1u);

    record.m_file = "/usr/include/outside.h";
    // This is 2500 ns before the start, or -2.5 microseconds, cut toward zero to -0.000002. The
    // minus sign has to survive although the whole seconds are 0.
    record.m_timestamp = 1000 - 2500;
    // The first 53 characters reach the tab after the kind, just before the thread id. A path
    // outside the source root is printed in full.
    EXPECT_EQ(CLog::FormatRecord(record, cache, 1000).substr(0, 53),
              "/usr/include/outside.h(10):\tMemMap::SetPos\tZOV\tERROR\t");
    EXPECT_NE(CLog::FormatRecord(record, cache, 1000).find("\t-0.000002\t"), std::string::npos);
    EXPECT_EQ(std::string(CLog::kHeader).size(), 58u);
}

TEST(LogLine, SecondsKeepTheDecimalPointUnderAGermanLocale)
{
    // The new locale owns the facet and deletes it, so there is no matching delete here.
    const std::locale previous = std::locale::global(std::locale(std::locale::classic(), new CommaDecimal));
    // Copied into a string because a later setlocale call may overwrite the text behind the
    // returned pointer.
    const std::string previousC = std::setlocale(LC_ALL, nullptr);
    // If the locale is not installed, setlocale changes nothing and only the C++ facet above puts
    // the format to the test; the failure message says so.
    const bool german = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
    LogRecord record;
    record.m_file = "/x.cpp";
    record.m_line = 1;
    record.m_timestamp = 1500000000;
    std::map<std::string, std::string> cache;
    const std::string line = CLog::FormatRecord(record, cache, 0);
    // Both locales are put back before the check, so its output and the tests that follow run
    // under the previous ones.
    std::setlocale(LC_ALL, previousC.c_str());
    std::locale::global(previous);
    EXPECT_NE(line.find("\t1.500000\t"), std::string::npos) << line << (german ? "" : " (no de_DE locale)");
}

TEST(LogFileName, FollowsThePatternWithMilliseconds)
{
    std::tm time = {};
    // tm_year counts from 1900 and tm_mon from 0, so 120 and 2 mean March 2020.
    time.tm_year = 120;
    time.tm_mon = 2;
    time.tm_mday = 30;
    time.tm_hour = 14;
    time.tm_min = 5;
    time.tm_sec = 9;
    // The milliseconds are not padded: 7 stays "7", not "007".
    EXPECT_EQ(LogFiles::FormatFileName(time, 7), "2020-03-30_14.05.09_7.last.tsv");
    EXPECT_EQ(LogFiles::FormatFileName(time, 999), "2020-03-30_14.05.09_999.last.tsv");
}

TEST(LogFileName, ClashTakesTheNextFreeNameWithoutReplacing)
{
    ZovTest::TempDir dir;
    const std::string folder = dir.Path() + "/";
    std::string first = "2020-03-30_14.05.09_7.last.tsv";
    std::string second = first;
    // CreateLogFile takes the name by reference and changes it on a clash, inserting "-1" before
    // ".last.tsv". Both calls start from the same name, so only the second is changed.
    const int a = LogFiles::CreateLogFile(folder, first);
    const int b = LogFiles::CreateLogFile(folder, second);
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);
    EXPECT_EQ(first, "2020-03-30_14.05.09_7.last.tsv");
    EXPECT_EQ(second, "2020-03-30_14.05.09_7-1.last.tsv");
    LogFiles::CloseLogFile(a);
    LogFiles::CloseLogFile(b);

    // Only the closed name is taken here. The open name would be free, but closing such a file
    // would later need the name of this one.
    dir.WriteFile("2020-03-30_14.05.10_1.tsv", "closed earlier");
    std::string third = "2020-03-30_14.05.10_1.last.tsv";
    const int c = LogFiles::CreateLogFile(folder, third);
    EXPECT_EQ(third, "2020-03-30_14.05.10_1-1.last.tsv"); // its closed name would have replaced a file
    LogFiles::CloseLogFile(c);
    // The refused rename has to report false and leave the content of the existing target alone.
    EXPECT_FALSE(LogFiles::RenameNoReplace(folder + first, folder + "2020-03-30_14.05.10_1.tsv"));
    EXPECT_EQ(ZovTest::ReadFile(folder + "2020-03-30_14.05.10_1.tsv"), "closed earlier");
}

TEST(LogFiles, CloseThresholdIsHalfTheBudgetAtMost100MiB)
{
    struct Case
    {
        uint64_t megabytes;
        uint64_t threshold;
    };
    // 10 MiB halves to 5242880 bytes, and 200 is the first budget to reach the cap of 104857600.
    // The largest 64-bit value has to give the cap too, although its size in bytes does not fit 64
    // bits.
    for (const Case& c : {Case{10, 5242880}, Case{300, 104857600}, Case{200, 104857600}, Case{1, 524288},
                          Case{0, 0}, Case{~0ull, 104857600}})
        EXPECT_EQ(CLog::CloseThreshold(c.megabytes), c.threshold) << c.megabytes;
}

TEST(LogFiles, FirstLineOpensAFileWithTheHeaderAndCloseRenamesIt)
{
    ZovTest::TempDir dir;
    CallSiteFlag flag{0};
    auto log = std::make_unique<CLog>();
    log->SetFolder(dir.Path()); // no trailing separator: one is added
    EXPECT_EQ(log->GetFolder(), dir.Path() + "/");
    Produce(*log, flag, 2, "pos <= m_size: ");
    log->Flush();
    log->Flush();
    const std::string open = log->GetFileName();
    ASSERT_FALSE(open.empty());
    EXPECT_NE(open.find(".last.tsv"), std::string::npos);
    log.reset();

    const std::vector<std::string> names = LogFileNames(dir.Path());
    ASSERT_EQ(names.size(), 1u);
    std::string closed = open;
    // Replacing the six characters ".last." with one dot turns "x.last.tsv" into "x.tsv", the name
    // expected after closing.
    closed.replace(closed.find(".last."), 6, ".");
    EXPECT_EQ(names[0], closed);
    const std::vector<std::string> lines = Lines(dir / closed);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0] + "\n", CLog::kHeader);
    // rfind with position 0 can match only at the start, so a result of 0 means that the line
    // begins with this text.
    EXPECT_EQ(lines[1].rfind(SourceRootLocation() + "(10):\tMemMap::SetPos\tZOV\tERROR\t0x", 0), 0u);
    EXPECT_EQ(lines[2].substr(lines[2].rfind('\t')), "\tpos <= m_size: 1");
    // The sections come in a fixed order: kinds, files, functions, components. New sources are
    // added commented out, which leaves them enabled, and the file keeps its full path here,
    // unlike in the log line.
    EXPECT_EQ(ZovTest::ReadFile(dir / CLog::kFilterFileName),
              kFilterHeader + "----------\n#ERROR\n----------\n#" + __FILE__ +
                  "\n----------\n#MemMap::SetPos\n----------\n#ZOV\n");
}

TEST(LogFiles, BudgetZeroClosesEveryLineAndCleansUpBeforeEachFile)
{
    ZovTest::TempDir dir;
    CallSiteFlag flag{0};
    auto log = std::make_unique<CLog>();
    // A budget of 0 gives a close threshold of 0, so each written line already passes it and ends
    // its file.
    log->SetMaxSize(0).SetFolder(dir.Path());
    Produce(*log, flag, 3, "line ");
    log->Flush();
    log->Flush();
    EXPECT_TRUE(log->GetFileName().empty()); // closed right after its line
    const std::vector<std::string> names = LogFileNames(dir.Path());
    ASSERT_EQ(names.size(), 1u);
    EXPECT_EQ(names[0].find(".last."), std::string::npos);
    const std::vector<std::string> lines = Lines(dir / names[0]);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1].substr(lines[1].rfind('\t')), "\tline 2");
}

TEST(LogFiles, FileIsClosedAfterTheWriteThatPassesHalfTheBudget)
{
    ZovTest::TempDir dir;
    CallSiteFlag flag{0};
    auto log = std::make_unique<CLog>();
    log->SetMaxSize(1).SetFolder(dir.Path());
    // 700 messages of 1000 bytes, plus the columns, pass the 524288-byte threshold once but not
    // twice, and stay below the 1 MiB budget. That gives one closed and one open file, with
    // nothing deleted.
    Produce(*log, flag, 700, "", Site(), 1000);
    log->Flush();
    log->Flush();
    const std::vector<std::string> names = LogFileNames(dir.Path());
    ASSERT_EQ(names.size(), 2u);
    // The names differ by time or by a clash number, so the closed file may sort first or second.
    const std::string closed = names[0].find(".last.") == std::string::npos ? names[0] : names[1];
    const uint64_t size = fs::file_size(dir / closed);
    const std::vector<std::string> lines = Lines(dir / closed);
    EXPECT_GT(size, 524288u);
    // Subtracting the last line and its newline, which getline removed, gives the size before the
    // final write. That has to be within the threshold, or the file should have been closed one
    // line earlier.
    EXPECT_LE(size - lines.back().size() - 1, 524288u); // the line before did not pass it
    EXPECT_EQ(LoggedMessages(dir.Path()).size(), 700u);
}

TEST(LogFiles, CleanUpDeletesTheOldestUntilBelowTheBudget)
{
    struct Case
    {
        uint64_t budget;
        std::vector<std::string> left;
    };
    // The three .tsv files hold 600 bytes, from oldest to newest a 100, b 200 and c 300. Budget
    // 350 deletes a (500 left) and b (300 left), then stops. Budget 600 still deletes a because
    // the total has to fall below the budget, while 601 deletes nothing.
    const Case cases[] = {{350, {"c.last.tsv", "d.txt"}},
                          {600, {"b.tsv", "c.last.tsv", "d.txt"}},
                          {601, {"a.tsv", "b.tsv", "c.last.tsv", "d.txt"}},
                          {0, {"d.txt"}}};
    for (const Case& c : cases)
    {
        ZovTest::TempDir dir;
        const auto now = fs::file_time_type::clock::now();
        // The oldest file is not listed first, so deleting in list order would fail. d.txt is the
        // oldest and largest of all, but does not match the pattern and must be neither deleted
        // nor counted.
        const char* names[] = {"b.tsv", "a.tsv", "c.last.tsv", "d.txt"};
        const size_t sizes[] = {200, 100, 300, 5000};
        const int ages[] = {20, 30, 10, 40};
        for (int i = 0; i < 4; ++i)
        {
            const std::string path = dir.WriteFile(names[i], std::string(sizes[i], 'x'));
            fs::last_write_time(path, now - std::chrono::hours(ages[i]));
        }
        auto log = std::make_unique<CLog>();
        log->SetFolder(dir.Path());
        log->DeleteOldFiles(c.budget, "*.tsv");
        std::vector<std::string> left;
        for (const auto& entry : fs::directory_iterator(dir.Path()))
        {
            // The logger keeps its own filter file in the folder, which is not part of the cases.
            if (entry.path().filename() != CLog::kFilterFileName)
                left.push_back(entry.path().filename().string());
        }
        std::sort(left.begin(), left.end());
        EXPECT_EQ(left, c.left) << c.budget;
    }
}

TEST(LogFiles, CleanUpLeavesAFileAnotherWriterHoldsOpen)
{
    ZovTest::TempDir dir;
    CallSiteFlag flag{0};
    auto writer = std::make_unique<CLog>();
    writer->SetFolder(dir.Path());
    Produce(*writer, flag, 1, "open ");
    writer->Flush();
    writer->Flush();
    const std::string open = writer->GetFileName();
    ASSERT_FALSE(open.empty());
    dir.WriteFile("old.tsv", "x");

    auto other = std::make_unique<CLog>();
    other->SetFolder(dir.Path());
    // Budget 0 asks for every .tsv file to go. old.tsv does, but the file the first logger still
    // holds open stays; in the test above, a ".last.tsv" file that nobody held was deleted.
    other->DeleteOldFiles(0, "*.tsv");
    EXPECT_EQ(LogFileNames(dir.Path()), std::vector<std::string>{open});
}

TEST(LogFilter, DisabledSourceIsDroppedAndWrittenAgainOnceEnabled)
{
    ZovTest::TempDir dir;
    auto log = std::make_unique<CLog>();
    log->SetFolder(dir.Path());
    const Site filtered{"Filtered::Function"};
    const int32_t token = log->GetSuppressionToken();
    // The name stands bare in the third section, which disables that function.
    WriteFilter(dir.Path(),
                kFilterHeader + "----------\n----------\n----------\nFiltered::Function\n----------\n");
    log->Flush(); // a flush without lines re-reads the filter
    // The values seen in these tests are 0 for an enabled source, 1 for one marked with "$" and 2
    // for a disabled one.
    EXPECT_EQ(log->GetSourceValue(CLogInterface::Functions, "Filtered::Function"), 2);
    EXPECT_EQ(log->GetSuppressionToken(), token + 1);

    CallSiteFlag flag{0};
    Produce(*log, flag, 1, "dropped ", filtered);
    log->Flush();
    log->Flush();
    // The writer found the source disabled and stored the current token in the flag. While the two
    // are equal, AllocRecord refuses at once and no record is spent on this call site.
    EXPECT_EQ(flag.load(), log->GetSuppressionToken());
    EXPECT_EQ(log->AllocRecord(&flag), nullptr);

    WriteFilter(dir.Path(),
                kFilterHeader + "----------\n----------\n----------\n#Filtered::Function\n----------\n");
    log->Flush();
    log->Flush();
    EXPECT_EQ(log->GetSourceValue(CLogInterface::Functions, "Filtered::Function"), 0);
    // The same flag is used again on purpose: once the filter is re-read, the value left from the
    // disabled period must no longer block the call site.
    Produce(*log, flag, 1, "written ", filtered);
    log.reset();
    EXPECT_EQ(LoggedMessages(dir.Path()), std::vector<std::string>{"written 0"});
}

TEST(LogFilter, ReadingRules)
{
    struct Case
    {
        const char* name;
        std::string content;
        // An empty optional means that the logger does not know the source, as opposed to 0 for
        // known and enabled.
        std::optional<int32_t> kindValue;      // of "ERROR"
        std::optional<int32_t> componentValue; // of "NEW"
        bool tokenMoves;
    };
    // Separators are counted to find the section, so NEW after the fourth is a component. A source
    // before the first separator or after a fifth makes the whole file ignored, not just that
    // line: in both cases ERROR also stands bare among the kinds, yet keeps 0 and the token stays.
    const Case cases[] = {
        {"marked kind",
         kFilterHeader + "----------\n$ERROR\n----------\n----------\n----------\n",
         1,
         {},
         true},
        {"disabled kind, Windows line ends", "----------\r\nERROR\r\n----------\r\n", 2, {}, true},
        {"source before the first separator", "ERROR\n----------\nERROR\n", 0, {}, false},
        {"source after a fifth separator",
         "----------\nERROR\n----------\n----------\n----------\n----------\nX\n",
         0,
         {},
         false},
        {"new source only in the file", "----------\n----------\n----------\n----------\nNEW\n", 0, 2, true},
        {"new source commented out", "----------\n----------\n----------\n----------\n#NEW\n", 0, {}, false},
        {"empty lines are skipped", "\n----------\n\n$ERROR\n", 1, {}, true},
    };
    for (const Case& c : cases)
    {
        ZovTest::TempDir dir;
        auto log = std::make_unique<CLog>();
        // Registered before the folder is set, so that ERROR is already known with value 0 when
        // the filter is read.
        log->RegisterSource("ZOV", "ERROR", "A::B", "/src/A.cpp");
        dir.WriteFile(CLog::kFilterFileName, c.content);
        const int32_t token = log->GetSuppressionToken();
        log->SetFolder(dir.Path()); // reads the filter
        EXPECT_EQ(log->GetSourceValue(CLogInterface::Kinds, "ERROR"), c.kindValue) << c.name;
        EXPECT_EQ(log->GetSourceValue(CLogInterface::Components, "NEW"), c.componentValue) << c.name;
        EXPECT_EQ(log->GetSuppressionToken() != token, c.tokenMoves) << c.name;
    }
}

TEST(LogFilter, MarkedSourceIsWrittenBackTheSameWay)
{
    ZovTest::TempDir dir;
    auto log = std::make_unique<CLog>();
    // The file has to exist before SetFolder, which reads it.
    dir.WriteFile(CLog::kFilterFileName,
                  kFilterHeader + "----------\n$ERROR\n----------\n----------\n----------\n");
    log->SetFolder(dir.Path());
    EXPECT_FALSE(log->RegisterSource("ZOV", "ERROR", "A::B", "/src/A.cpp"));
    log->WriteSourceFilter();
    // The mark survives the rewrite, while the sources registered since then are added commented
    // out in their sections.
    EXPECT_EQ(ZovTest::ReadFile(dir / CLog::kFilterFileName),
              kFilterHeader +
                  "----------\n$ERROR\n----------\n#/src/A.cpp\n----------\n#A::B\n----------\n#ZOV\n");
}

TEST(LogFilter, AFifoInPlaceOfTheFilterFileIsNeitherReadNorWritten)
{
    ZovTest::TempDir dir;
    const std::string fifo = dir / CLog::kFilterFileName;
    ASSERT_EQ(std::system(("mkfifo '" + fifo + "'").c_str()), 0);
    CallSiteFlag flag{0};
    auto log = std::make_unique<CLog>();
    std::promise<void> done;
    // Opening a FIFO can block until someone opens its other end, so the logger runs on its own
    // thread and the test can give up after 10 seconds. The logger is destroyed there too, since
    // its destructor could block just the same.
    std::thread caller(
        [&]
        {
            log->SetFolder(dir.Path());
            log->WriteSourceFilter();
            Produce(*log, flag, 1, "written ");
            log.reset();
            done.set_value();
        });
    if (done.get_future().wait_for(std::chrono::seconds(10)) != std::future_status::ready)
    {
        ADD_FAILURE() << "the logger waits on the FIFO";
        std::_Exit(1); // the blocked thread cannot be joined
    }
    caller.join();
    // A rewrite that renamed a regular file over the FIFO would not block either; this check
    // catches it.
    EXPECT_TRUE(fs::is_fifo(fifo));
    EXPECT_EQ(LoggedMessages(dir.Path()), std::vector<std::string>{"written 0"});
}

TEST(LogFolder, VanishedFolderIsSkippedAndANewFolderRevivesLogging)
{
    ZovTest::TempDir dir;
    CallSiteFlag flag{0};
    auto log = std::make_unique<CLog>();
    log->SetFolder(dir / "logs");
    Produce(*log, flag, 1, "first ");
    log->Flush();
    // The folder goes while the log file in it is still open, so the next line, the filter rewrite
    // and the idle round all meet a missing path.
    fs::remove_all(dir / "logs");
    Produce(*log, flag, 1, "lost ");
    log->Flush();
    log->WriteSourceFilter();
    std::this_thread::sleep_for(CLog::kWakeUpPeriod + std::chrono::milliseconds(100)); // an idle round
    EXPECT_TRUE(log->IsRunning());
    // A lock on a missing path throws, which shows that none of the steps above created the folder
    // again.
    EXPECT_THROW(PathLock(dir / "logs", true), std::runtime_error);

    // The test does not create this folder; SetFolder has to.
    log->SetFolder(dir / "again");
    Produce(*log, flag, 1, "revived ");
    log.reset();
    EXPECT_EQ(LoggedMessages(dir / "again"), std::vector<std::string>{"revived 0"});
}

TEST(LogFolder, DestructionWritesEverythingReservedBeforeIt)
{
    ZovTest::TempDir dir;
    CallSiteFlag flag{0};
    auto log = std::make_unique<CLog>();
    log->SetFolder(dir.Path());
    Produce(*log, flag, 700, "r");
    // No flush comes after the last record, so the destructor has to write whatever is still in
    // the ring.
    log.reset();
    const std::vector<std::string> messages = LoggedMessages(dir.Path());
    ASSERT_EQ(messages.size(), 700u);
    // The count alone would miss one lost line made up for by a duplicate; the set reveals it.
    std::set<std::string> unique(messages.begin(), messages.end());
    EXPECT_EQ(unique.size(), 700u);
}

TEST(LogFolder, ConcurrentProducersReachTheFileWholeAndOnce)
{
    constexpr int kProducers = 8;
    constexpr int kPerProducer = 3000;
    ZovTest::TempDir dir;
    auto log = std::make_unique<CLog>();
    // The 24000 lines are about 100 bytes each, roughly 2.4 MB in total, so they can pass the 2
    // MiB close threshold but stay under the 4 MiB budget.
    log->SetMaxSize(4).SetFolder(dir.Path()); // may rotate at 2 MiB, never deletes
    std::atomic<int> dropped{0};
    std::vector<std::thread> producers;
    CallSiteFlag flags[kProducers] = {};
    for (int p = 0; p < kProducers; ++p)
    {
        producers.emplace_back(
            [&, p]
            {
                const std::string prefix = "p" + std::to_string(p) + ":";
                for (int i = 0; i < kPerProducer; ++i)
                {
                    LogRecord* record = log->AllocRecord(&flags[p]);
                    if (record == nullptr)
                    {
                        // Producers do not flush or retry here. Each refused record is counted
                        // instead, so written plus dropped has to give 8 * 3000 = 24000.
                        ++dropped;
                        continue;
                    }
                    CLog::FillRecord(*record, &flags[p], "ZOV", "ERROR", "Producer::Run", __FILE__, i + 1,
                                     prefix + std::to_string(i));
                }
            });
    }
    for (std::thread& producer : producers)
        producer.join();
    // The producers use the logger through a reference, so it may be destroyed only after all of
    // them have been joined.
    log.reset();
    const std::vector<std::string> messages = LoggedMessages(dir.Path());
    const std::set<std::string> unique(messages.begin(), messages.end());
    EXPECT_EQ(unique.size(), messages.size());
    EXPECT_EQ(static_cast<int>(messages.size()) + dropped.load(), kProducers * kPerProducer);
}

// Run by the test below in a second process: writes into the folder it is given.
TEST(LogFolderChild, WritesIntoTheSharedFolder)
{
    // The variable is set only by the parent test, so an ordinary run of the whole suite skips
    // this one.
    const char* folder = std::getenv("ZOV_LOG_CHILD_FOLDER");
    if (folder == nullptr)
        GTEST_SKIP() << "only run as the second process";
    CallSiteFlag flag{0};
    auto log = std::make_unique<CLog>();
    log->SetFolder(folder);
    for (int round = 0; round < 20; ++round)
    {
        // The round number keeps messages distinct: "child:3:42" occurs once among the 2000 lines.
        Produce(*log, flag, 100, "child:" + std::to_string(round) + ":");
        log->Flush();
        log->WriteSourceFilter();
    }
}

TEST(LogFolder, TwoProcessesShareOneFolder)
{
    ZovTest::TempDir dir;
    const std::string self = fs::read_symlink("/proc/self/exe").string();
    // The test program starts itself again. The filter selects only the child test, so the second
    // process does not start a third.
    const std::string command = "ZOV_LOG_CHILD_FOLDER='" + dir.Path() + "' '" + self +
                                "' --gtest_filter=LogFolderChild.WritesIntoTheSharedFolder >/dev/null 2>&1";
    int childResult = -1;
    // std::system returns only when the child has ended, so it gets its own thread to let both
    // processes write at the same time.
    std::thread child([&] { childResult = std::system(command.c_str()); });
    {
        CallSiteFlag flag{0};
        auto log = std::make_unique<CLog>();
        log->SetFolder(dir.Path());
        for (int round = 0; round < 20; ++round)
        {
            Produce(*log, flag, 100, "parent:" + std::to_string(round) + ":");
            log->Flush();
            // Rewriting the filter after each flush makes the two processes compete for the folder
            // lock and the same filter file.
            log->WriteSourceFilter();
        }
    }
    // The join also makes childResult, written by the other thread, valid to read.
    child.join();
    EXPECT_EQ(childResult, 0);

    const std::vector<std::string> names = LogFileNames(dir.Path());
    // Each process writes a file of its own, even if both should pick the same time for its name.
    EXPECT_EQ(names.size(), 2u);
    const std::vector<std::string> messages = LoggedMessages(dir.Path());
    // Two processes with 20 rounds of 100 lines each give 4000.
    EXPECT_EQ(messages.size(), 4000u);
    EXPECT_EQ(std::set<std::string>(messages.begin(), messages.end()).size(), 4000u);
    const std::vector<std::string> filter = Lines(dir / CLog::kFilterFileName);
    // Two header lines and four separators are the least a complete filter file holds. Exactly
    // four separators show that the competing rewrites left neither a partial nor a doubled file.
    ASSERT_GE(filter.size(), 6u);
    EXPECT_EQ(std::count(filter.begin(), filter.end(), "----------"), 4);
}

TEST(PathLock, ExcludesASecondHolderUntilReleased)
{
    ZovTest::TempDir dir;
    // A folder and a regular file can both be locked, and both have to exclude a second holder.
    const std::string paths[] = {dir.Path(), dir.WriteFile("locked.file", "x")};
    for (const std::string& path : paths)
    {
        auto first = std::make_unique<PathLock>(path, true);
        ASSERT_TRUE(first->IsLocked()) << path;
        std::atomic<bool> entered{false};
        std::thread other(
            [&]
            {
                PathLock second(path, true);
                entered = second.IsLocked();
            });
        // Gives the other thread time to reach the lock. If it starts later than that, the check
        // below still passes, so a slow machine causes no false failure.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_FALSE(entered.load()) << path;
        // The release has to come before the join, as the other thread waits in the PathLock
        // constructor until then.
        first.reset();
        other.join();
        EXPECT_TRUE(entered.load()) << path;
    }
}

TEST(PathLock, MissingPathIsAnInvalidArgument)
{
    ZovTest::TempDir dir;
    try
    {
        PathLock lock(dir / "missing", true);
        FAIL() << "no exception";
    }
    catch (const std::runtime_error& error)
    {
        EXPECT_STREQ(error.what(), "Invalid argument");
    }
    // With false the constructor leaves the path unlocked, and Lock can take it later.
    PathLock unlocked(dir.Path(), false);
    EXPECT_FALSE(unlocked.IsLocked());
    unlocked.Lock();
    unlocked.Lock(); // already held: nothing
    EXPECT_TRUE(unlocked.IsLocked());
    // One Unlock undoes both Lock calls, so holds are not counted.
    unlocked.Unlock();
    EXPECT_FALSE(unlocked.IsLocked());
}

TEST(LogFolder, EmptyFolderUnsetsItAndLinesAreDiscardedAgain)
{
    ZovTest::TempDir dir;
    CallSiteFlag flag{0};
    auto log = std::make_unique<CLog>();
    log->SetFolder(dir.Path());
    Produce(*log, flag, 1, "kept ");
    log->Flush();
    log->SetFolder(""); // closes the open file in its folder
    EXPECT_EQ(log->GetFolder(), "");
    // Without a folder the call site still gets its record; the line is lost later, when the
    // writer has nowhere to put it.
    Produce(*log, flag, 1, "discarded ");
    log->Flush();
    log.reset();
    EXPECT_EQ(LoggedMessages(dir.Path()), std::vector<std::string>{"kept 0"});
    EXPECT_EQ(LogFileNames(dir.Path())[0].find(".last."), std::string::npos);
}

TEST(LogFolder, FailedFileCreationIsRetriedWithTheNextLine)
{
    ZovTest::TempDir dir;
    // A regular file in the place of a parent folder makes creating the log folder fail.
    dir.WriteFile("blocker", "a file where the log folder should be");
    CallSiteFlag flag{0};
    auto log = std::make_unique<CLog>();
    log->SetFolder(dir / "blocker/logs"); // cannot be created
    Produce(*log, flag, 1, "lost ");
    log->Flush();
    EXPECT_TRUE(log->GetFileName().empty());

    fs::remove(dir / "blocker");
    // SetFolder is not called again: the writer has to try the folder it already has when the next
    // line arrives.
    fs::create_directories(dir / "blocker/logs");
    Produce(*log, flag, 1, "written ");
    log.reset();
    // Only the creation of the file is retried; the line that met the failure is not kept.
    EXPECT_EQ(LoggedMessages(dir / "blocker/logs"), std::vector<std::string>{"written 0"});
}
