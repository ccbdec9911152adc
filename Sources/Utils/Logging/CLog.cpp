/*
 * Logger that takes records from any thread into rings and lets one writer thread turn them into
 * lines of a .tsv file. Producers call AllocRecord and then FillRecord; Run wakes up and calls
 * Flush, which drains a ring, drops disabled sources and passes the rest through WriteLine and
 * WriteBatch. A filter file in the log folder mirrors the source tables and is merged in both
 * directions. m_lock guards folder, file and batch and is taken again by nested calls, so it must
 * be recursive. Locks are taken in the order m_flushMutex, m_lock, folder lock, m_tablesMutex.
 */
#include "Utils/Logging/CLog.h"

#include "Utils/Logging/LogFiles.h"
#include "Utils/Logging/PathLock.h"
#include "Utils/Threads/ThreadName.h"
#include "Utils/Utils/OsUtils.h"
#include "Utils/Utils/PlatformDetail.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <fstream>
#include <limits>
#include <stdexcept>
#include <unordered_map>

namespace
{
constexpr uint64_t kMegabyte = 1048576;
constexpr uint64_t kFileCap = 104857600; // 100 MiB, whatever the budget
constexpr const char kSeparator[] = "----------";

// The logger the flush hook flushes.
std::atomic<CLog*> g_currentLogger{nullptr};
// Cleared the first time a line is discarded for want of a folder.
std::atomic<bool> g_noticePending{true};

// The steady clock does not jump when the system time is set, so differences to m_startTime stay
// meaningful.
int64_t MonotonicNanoseconds()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

const char* OrEmpty(const char* text)
{
    return text != nullptr ? text : "";
}

// Replaces every occurrence of a non-empty text, scanning on after each inserted replacement.
void ReplaceAll(std::string& text, const std::string& what, const std::string& with)
{
    // An empty text is found at every position, so the loop below would never end.
    if (what.empty())
        return;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
        text.replace(at, what.size(), with);
}

uint64_t Megabytes(uint64_t megabytes)
{
    // The product would wrap for huge settings, so it is held at the largest value instead; 2
    // gives 2097152.
    return megabytes > std::numeric_limits<uint64_t>::max() / kMegabyte ? std::numeric_limits<uint64_t>::max()
                                                                        : megabytes * kMegabyte;
}

const std::string& SourceRoot()
{
    // Never destroyed: a shared logger's writer may still format lines while the process exits.
    static const std::string* const s_root = new std::string(OS_UTILS::GetFullPath(ZOV_SOURCE_ROOT));
    return *s_root;
}
} // namespace

// g_currentLogger is set before the hook is registered, so the hook finds a logger at once. Start
// comes last, because the writer thread uses the members straight away. With several loggers the
// one constructed last is the one the hook flushes.
CLog::CLog() : m_startTime(MonotonicNanoseconds())
{
    m_batch.reserve(kBatchBytes);
    g_currentLogger.store(this);
    OS_UTILS::RegisterFlushHook(&CLog::FlushCurrentLogger);
    Start();
}

CLog::~CLog()
{
    OS_UTILS::UnregisterFlushHook(&CLog::FlushCurrentLogger);
    CLog* self = this;
    // Clears the pointer only while it still names this logger; a newer one stays in place. On a
    // mismatch the exchange writes the found value into its first argument, hence the local copy.
    g_currentLogger.compare_exchange_strong(self, nullptr);
    // Set before the wake-up signal, so that the writer sees it when it wakes and does not wait
    // another period.
    m_stop.store(true, std::memory_order_release);
    if (IsRunning())
    {
        SignalWakeUp();
        Join();
    }
    // An exception leaving a destructor would end the process, so failures of the last writes stop
    // here. Flush runs twice because each call drains one of two rings.
    try
    {
        // Drains what the writer could not: it never started.
        Flush();
        Flush();
        CScopedLock lock(m_lock);
        CloseLogFile();
    }
    catch (const std::exception&)
    {
    }
}

CLogInterface& CLog::SetFolder(const std::string& folder)
{
    CScopedLock lock(m_lock);
    std::string normalised = OS_UTILS::Platform::ToOsPath(folder);
    // File names are appended directly to m_folder, so it must end in a slash: "logs" becomes
    // "logs/".
    if (!normalised.empty() && normalised.back() != '/')
        normalised += '/';
    // Setting the same folder again keeps the open file. For a new folder the old file must be
    // closed before m_folder changes, because closing renames the file and writes the filter file
    // through m_folder.
    if (normalised != m_folder)
        CloseLogFile(); // closed and renamed in its own folder
    m_folder = normalised;
    if (m_folder.empty())
        return *this; // no folder: lines are discarded again
    // The folder has to exist before it is locked; UnderFolderLock skips its step when the lock
    // cannot be had.
    OS_UTILS::CreateDirectoryTree(m_folder);
    UnderFolderLock([this] { ReadSourceFilter(); });
    return *this;
}

CLogInterface& CLog::SetMaxSize(uint64_t megabytes)
{
    // WriteLine reads this for each line, so a smaller limit can close the current file at the
    // next line. Old files are only deleted when the next file is opened.
    m_maxSize.store(megabytes, std::memory_order_relaxed);
    return *this;
}

LogRecord* CLog::AllocRecord(CallSiteFlag* flag)
{
    // Flush stores the current token in the flag of a call site whose record was disabled, so
    // equal values mean the site is still disabled and no slot is needed. Any filter change raises
    // the token: a flag holding 3 no longer matches 4, and the site is looked at afresh.
    if (flag != nullptr &&
        flag->load(std::memory_order_relaxed) == m_suppressionToken.load(std::memory_order_relaxed))
        return nullptr;
    bool wakeWriter = false;
    LogRecord* record = m_rings.Reserve(wakeWriter);
    if (wakeWriter)
        SignalWakeUp();
    // A reserved record has to go on to FillRecord, because the writer waits for reserved slots.
    return record;
}

// True when none of the four names has a value other than 0. The lookups insert unknown names with
// 0, which is how they get into the filter file later. Unlike in IsDisabled, a value of 1 is
// enough for false.
bool CLog::RegisterSource(const char* component, const char* kind, const char* function, const char* file)
{
    std::lock_guard<std::mutex> tables(m_tablesMutex);
    const int32_t values[] = {m_sourceTables[Kinds][OrEmpty(kind)], m_sourceTables[Files][OrEmpty(file)],
                              m_sourceTables[Functions][OrEmpty(function)],
                              m_sourceTables[Components][OrEmpty(component)]};
    for (int32_t value : values)
    {
        if (value != 0)
            return false;
    }
    return true;
}

void* CLog::Create()
{
    return new CLog();
}

void CLog::Destroy(void* log)
{
    // The pointer must come from Create, since the cast back is not checked.
    delete static_cast<CLog*>(log);
}

void CLog::FillRecord(LogRecord& record, CallSiteFlag* flag, const char* component, const char* kind,
                      const char* function, const char* file, int32_t line, const std::string& message)
{
    try
    {
        record.m_file = OrEmpty(file);
        record.m_timestamp = MonotonicNanoseconds();
        record.m_threadId = CurrentThreadId();
        record.m_kind = OrEmpty(kind);
        record.m_function = OrEmpty(function);
        record.m_component = OrEmpty(component);
        record.m_message = message;
        // Only the pointer is kept, and Flush may write through it later, so the flag must outlive
        // the record.
        record.m_p_flag = flag;
    }
    catch (...)
    {
        // Left as it is, the slot would stay reserved and the writer would wait for it for ever.
        LogRecordRings::ReleaseRecord(record);
        throw;
    }
    // Has to be the last step: it hands the record to the writer, which may read all fields from
    // then on.
    LogRecordRings::CompleteRecord(record, line);
}

void CLog::Flush()
{
    // Flush is called by the writer thread, the flush hook and the destructor; this lets one of
    // them drain at a time.
    std::lock_guard<std::mutex> flushing(m_flushMutex);
    size_t lines = 0;
    m_rings.Drain(
        [&](LogRecord& record)
        {
            if (IsDisabled(record))
            {
                // Marks the call site so that AllocRecord can turn it away until the token
                // changes. Records without a flag are looked up each time.
                if (record.m_p_flag != nullptr)
                    record.m_p_flag->store(m_suppressionToken.load(std::memory_order_relaxed),
                                           std::memory_order_relaxed);
                return;
            }
            if (WriteLine(record))
                ++lines;
        });
    CScopedLock lock(m_lock);
    // Whatever WriteLine has collected goes out at the end of each round, so no line waits in
    // memory for a full batch.
    WriteBatch();
    // lines also counts those discarded for want of a folder, but neither disabled records nor
    // lines for which no file could be opened.
    if (lines != 0)
        return;
    // Idle: pick up edits of the filter file.
    if (!m_folder.empty())
        UnderFolderLock([this] { ReadSourceFilter(); });
}

std::string CLog::FormatRecord(const LogRecord& record, std::map<std::string, std::string>& locationCache,
                               int64_t startTime)
{
    std::string line;
    AppendRecord(line, record, locationCache, startTime);
    return line;
}

// Appends one line of tab-separated columns. The time is relative to startTime and cut to
// microseconds: 1234567890 ns becomes 1234567, printed as 1.234567.
void CLog::AppendRecord(std::string& text, const LogRecord& record,
                        std::map<std::string, std::string>& locationCache, int64_t startTime)
{
    // The cache is keyed by the file name as recorded, so the full path is worked out once per
    // source file and not for each line.
    auto location = locationCache.find(record.m_file);
    if (location == locationCache.end())
        location = locationCache.emplace(record.m_file, Location(record.m_file)).first;
    // Microseconds in integer arithmetic first, as the column always had it.
    const double seconds = static_cast<double>((record.m_timestamp - startTime) / 1000) / 1000000.0;
    // {fmt} formats without the C locale, so the seconds always have a decimal point.
    fmt::format_to(std::back_inserter(text), "{}({}):\t{}\t{}\t{}\t0x{:X}\t{:.6f}\t{}\n", location->second,
                   record.m_line.load(std::memory_order_acquire), record.m_function, record.m_component,
                   record.m_kind, record.m_threadId, seconds, record.m_message);
}

std::string CLog::Location(const std::string& file)
{
    // With a source root of /src, the file /src/a/b.cpp is shown as ./a/b.cpp. A file outside the
    // root keeps its full path.
    std::string location = OS_UTILS::GetFullPath(file);
    ReplaceAll(location, SourceRoot(), ".");
    return location;
}

uint64_t CLog::CloseThreshold(uint64_t megabytes)
{
    // A file is closed at half the budget, but at 100 MiB at the latest: a setting of 100 gives
    // 52428800 bytes, a setting of 1000 gives the cap. With 0 each line closes its file.
    return std::min(Megabytes(megabytes) / 2, kFileCap);
}

// Puts one record into the batch, opening a file when there is none. False only when no file could
// be opened, in which case the line is lost; a line discarded for want of a folder counts as
// handled.
bool CLog::WriteLine(const LogRecord& record)
{
    CScopedLock lock(m_lock);
    if (m_folder.empty())
    {
        if (g_noticePending.exchange(false))
            std::fputs(
                "...Logger is not initialized (call CLogInterface::GetInstance().SetFolder(...)). Dumping "
                "logs to output...\n",
                stderr);
        return true;
    }
    if (m_descriptor < 0)
    {
        // All three steps run under one folder lock. Old files go first, so the budget is applied
        // before the new file exists.
        UnderFolderLock(
            [this]
            {
                DeleteOldFiles(Megabytes(m_maxSize.load(std::memory_order_relaxed)), "*.tsv");
                ReadSourceFilter();
                OpenLogFile();
            });
        if (m_descriptor < 0)
            return false; // tried again with the next line
    }
    // Every file starts with the header, also one whose first write the disk refused.
    if (m_bytesWritten == 0 && m_batch.empty())
    {
        m_batch = kHeader;
        // m_lineEnds holds the end offset of each line in the batch, the header included;
        // WriteBatch needs them to find the last whole line.
        m_lineEnds.push_back(m_batch.size());
        m_batchHasHeader = true;
    }
    AppendRecord(m_batch, record, m_locationCache, m_startTime);
    m_lineEnds.push_back(m_batch.size());
    // Counts the bytes in the file plus those still in the batch. The line that crosses the limit
    // still goes into this file, and the next line opens a new one.
    if (m_bytesWritten + m_batch.size() > CloseThreshold(m_maxSize.load(std::memory_order_relaxed)))
    {
        WriteBatch();
        CloseLogFile();
    }
    else if (m_batch.size() >= kBatchBytes)
    {
        WriteBatch();
    }
    return true;
}

// Writes the batch behind what the file already holds and keeps only whole lines. With line ends
// 10, 25 and 40 and 30 bytes written, the file is cut back to 25 bytes of this batch and one line
// counts as dropped.
void CLog::WriteBatch()
{
    if (m_batch.empty())
        return;
    const size_t written =
        m_descriptor >= 0 ? m_p_files->WriteAt(m_descriptor, m_batch.data(), m_batch.size(), m_bytesWritten)
                          : 0;
    // The whole lines that reached the file stay; a torn one is cut off.
    const auto firstLost = std::upper_bound(m_lineEnds.begin(), m_lineEnds.end(), written);
    const size_t kept = firstLost == m_lineEnds.begin() ? 0 : *(firstLost - 1);
    // Equal when everything was written, when the write stopped exactly at a line end, and when no
    // file is open, so Truncate is never called without a file.
    if (kept != written)
        m_p_files->Truncate(m_descriptor, m_bytesWritten + kept);
    // When not even the first line arrived and that line is the header, it is taken out of the
    // count of lost records.
    size_t lost = static_cast<size_t>(m_lineEnds.end() - firstLost);
    if (lost != 0 && m_batchHasHeader && firstLost == m_lineEnds.begin())
        --lost; // the header is no record
    m_droppedLines.fetch_add(lost, std::memory_order_relaxed);
    m_bytesWritten += kept;
    // The batch is emptied whatever the outcome; lost lines are counted but not tried again.
    m_batch.clear();
    m_lineEnds.clear();
    m_batchHasHeader = false;
}

void CLog::OpenLogFile()
{
    std::string name = LogFiles::FileNameForNow();
    m_descriptor = LogFiles::CreateLogFile(m_folder, name);
    // The name is kept only for a file that is open, so GetFileName answers the empty text
    // otherwise.
    m_fileName = m_descriptor >= 0 ? name : std::string();
}

// Writes what is left, closes the file and drops the mark from its name, so "x.last.tsv" becomes
// "x.tsv". m_folder must still be the folder the file was created in.
void CLog::CloseLogFile()
{
    if (m_descriptor < 0)
        return;
    // Needs the open descriptor; after closing, the rest of the batch would count as dropped.
    WriteBatch();
    LogFiles::CloseLogFile(m_descriptor);
    std::string closed = m_fileName;
    ReplaceAll(closed, ".last.", ".");
    LogFiles::RenameNoReplace(m_folder + m_fileName, m_folder + closed); // on failure the name stays
    m_descriptor = -1;
    m_bytesWritten = 0;
    m_fileName.clear();
    WriteSourceFilter();
}

std::string CLog::GetFileName()
{
    CScopedLock lock(m_lock);
    return m_fileName;
}

void CLog::DeleteOldFiles(uint64_t budgetBytes, const std::string& pattern)
{
    CScopedLock lock(m_lock);
    // Only a leading star is understood: "*.tsv" selects names ending in ".tsv", and a pattern
    // without a star is itself the suffix.
    const std::string suffix = pattern.size() > 0 && pattern[0] == '*' ? pattern.substr(1) : pattern;
    std::vector<LogFiles::FileInfo> files = LogFiles::ListFiles(m_folder, suffix);
    uint64_t total = 0;
    for (const LogFiles::FileInfo& file : files)
        total += file.size;
    // Oldest first, so the newest logs survive; files of the same time keep the order in which
    // they were listed.
    std::stable_sort(files.begin(), files.end(),
                     [](const LogFiles::FileInfo& left, const LogFiles::FileInfo& right)
                     { return left.time < right.time; });
    for (const LogFiles::FileInfo& file : files)
    {
        // Deletes until the total is below the budget: with a budget of 100 and files of 60, 50
        // and 40, removing the first leaves 90 and the loop stops. A file that could not be
        // deleted still counts, and the next one is tried.
        if (total < budgetBytes)
            break;
        if (LogFiles::DeleteUnusedFile(file.path))
            total -= file.size;
    }
}

// Merges the filter file into the tables; callers hold the folder lock. A line starting with a
// dash opens the next section, in the order of the tables. "$name" means 1, a bare name means 2,
// and "#name" is skipped like a comment, which leaves that source at 0.
void CLog::ReadSourceFilter()
{
    const std::string path = m_folder + kFilterFileName;
    if (!LogFiles::IsRegularFile(path, false))
        return;
    std::ifstream file(path);
    if (!file)
        return;
    // Everything is collected here first, so a file that turns out to be malformed changes none of
    // the live tables.
    std::unordered_map<std::string, int32_t> read[SourceTableCount];
    int section = -1;
    std::string line;
    while (std::getline(file, line))
    {
        if (!line.empty() && line.back() == '\r')
            line.pop_back(); // written on Windows
        if (line.empty() || line[0] == '#')
            continue;
        if (line[0] == '-')
        {
            ++section;
            continue;
        }
        if (section < 0 || section >= SourceTableCount)
            return; // a source outside the sections: the whole file is ignored
        if (line[0] == '$')
            read[section][line.substr(1)] = 1;
        else
            read[section][line] = 2;
    }
    std::lock_guard<std::mutex> tables(m_tablesMutex);
    bool changed = false;
    for (int table = 0; table < SourceTableCount; ++table)
    {
        for (auto& [name, value] : m_sourceTables[table])
        {
            const auto found = read[table].find(name);
            // A known name that the file lacks, or has behind a #, goes back to 0, so the file
            // wins over values set in memory.
            const int32_t fileValue = found != read[table].end() ? found->second : 0;
            changed = changed || value != fileValue;
            value = fileValue;
        }
        for (const auto& [name, value] : read[table])
            changed = m_sourceTables[table].emplace(name, value).second || changed;
    }
    // Raising the token makes the flags of all call sites stale, so it happens only for a real
    // change.
    if (changed)
        m_suppressionToken.fetch_add(1, std::memory_order_relaxed);
}

void CLog::WriteSourceFilter()
{
    CScopedLock lock(m_lock);
    if (m_folder.empty())
        return;
    UnderFolderLock(
        [this]
        {
            ReadSourceFilter(); // keeps edits made since the last read
            // Copying under the mutex keeps it held for a short time; the text is built and
            // written to disk without blocking RegisterSource or IsDisabled.
            std::unordered_map<std::string, int32_t> snapshot[SourceTableCount];
            {
                std::lock_guard<std::mutex> tables(m_tablesMutex);
                std::copy(std::begin(m_sourceTables), std::end(m_sourceTables), std::begin(snapshot));
            }
            if (!LogFiles::IsRegularFile(m_folder + kFilterFileName, true))
                return;
            std::string text =
                "#By default every source is not disabled, to disable it you need to uncomment "
                "the entrance\n"
                "#Please don't remove separators between sections\n";
            for (const auto& table : snapshot)
            {
                // One separator stands before each section, also before an empty one, because
                // ReadSourceFilter finds the table by counting them.
                text += kSeparator;
                text += '\n';
                for (const auto& [name, value] : table)
                {
                    // The inverse of the reader: 0 becomes "#name", 1 becomes "$name" and 2 the
                    // bare name.
                    text += value == 0 ? "#" : value == 1 ? "$" : "";
                    text += name;
                    text += '\n';
                }
            }
            ReplaceFilterFile(text);
        });
}

// Writes the whole text to a side file and then puts that in the place of the filter file. If any
// step fails, the side file is removed and the old filter file stays as it was.
void CLog::ReplaceFilterFile(const std::string& text)
{
    // Written in place, a filter file the disk cut short would lose the sources the user disabled.
    const std::string side = m_folder + kFilterSideFileName;
    const int descriptor = m_p_files->CreateSideFile(side);
    if (descriptor < 0)
        return;
    const bool whole = m_p_files->WriteAt(descriptor, text.data(), text.size(), 0) == text.size();
    // Called before the results are tested, so the descriptor is closed even after a short write.
    const bool closed = m_p_files->Close(descriptor);
    if (!whole || !closed || !m_p_files->Replace(side, m_folder + kFilterFileName))
        m_p_files->Remove(side);
}

void CLog::SetFileOperations(LogFiles::IFileOperations& operations)
{
    CScopedLock lock(m_lock);
    // Only the address is kept, so the object must live as long as the logger uses it.
    m_p_files = &operations;
}

// Runs step while holding the lock on m_folder, which callers have checked to be non-empty. A
// runtime_error thrown by the step itself ends here too, possibly with the step half done; other
// exceptions, such as bad_alloc, go on to the caller.
template<class Step> bool CLog::UnderFolderLock(Step&& step)
{
    try
    {
        PathLock folderLock(m_folder, true);
        step();
        return true;
    }
    catch (const std::runtime_error&)
    {
        // The folder is gone: skip the step; the next round tries again.
        return false;
    }
}

void CLog::FlushCurrentLogger()
{
    if (CLog* log = g_currentLogger.load())
    {
        // Two calls, because each drains one ring and records may be waiting in both.
        log->Flush();
        log->Flush();
    }
}

void CLog::SetSourceValue(SourceTable table, const std::string& text, int32_t value)
{
    std::lock_guard<std::mutex> tables(m_tablesMutex);
    int32_t& stored = m_sourceTables[table][text];
    // An unchanged value leaves the token alone, so disabled call sites stay cheap. An unknown
    // name is inserted with 0 first, so setting it to 0 only makes it known.
    if (stored == value)
        return;
    stored = value;
    m_suppressionToken.fetch_add(1, std::memory_order_relaxed);
}

std::string CLog::GetFolder()
{
    CScopedLock lock(m_lock);
    return m_folder;
}

// Tells an unknown name (no value) from a known one at 0. It uses find, so that asking does not
// add the name.
std::optional<int32_t> CLog::GetSourceValue(SourceTable table, const std::string& text)
{
    std::lock_guard<std::mutex> tables(m_tablesMutex);
    const auto found = m_sourceTables[table].find(text);
    if (found == m_sourceTables[table].end())
        return std::nullopt;
    return found->second;
}

void CLog::Run()
{
    SetThreadName("Logger");
    while (!m_stop.load(std::memory_order_acquire))
    {
        try
        {
            // A period that passes without a signal is used to write the filter file, which brings
            // newly met sources into it. The flush follows in both cases.
            if (!WaitForWakeUp())
                WriteSourceFilter();
            Flush();
        }
        catch (const std::exception&)
        {
            // Out of memory while writing: this round's records are dropped; the next round goes on.
        }
    }
    // The first drains the ring producers used last, the second the one late producers may have used.
    for (int i = 0; i < 2; ++i)
    {
        // Each round has its own try, so a failure in the first does not keep the second from
        // running.
        try
        {
            Flush();
        }
        catch (const std::exception&)
        {
        }
    }
}

bool CLog::WaitForWakeUp()
{
    std::unique_lock<std::mutex> lock(m_wakeUpMutex);
    // The condition is the flag and not the notification, so a signal sent before the wait began
    // is not lost and a spurious wake-up is ignored. Several signals before a wake-up lead to one
    // round.
    m_wakeUp.wait_for(lock, kWakeUpPeriod, [this] { return m_wakeUpSignalled; });
    const bool woken = m_wakeUpSignalled;
    m_wakeUpSignalled = false; // auto-reset
    return woken;
}

void CLog::SignalWakeUp()
{
    {
        // Setting the flag under the mutex keeps it from slipping in between the waiter's test and
        // its sleep. The notification comes after the unlock, so the woken thread does not run
        // into a held mutex.
        std::lock_guard<std::mutex> lock(m_wakeUpMutex);
        m_wakeUpSignalled = true;
    }
    m_wakeUp.notify_one();
}

bool CLog::IsDisabled(const LogRecord& record)
{
    std::lock_guard<std::mutex> tables(m_tablesMutex);
    // Every source is looked up, so that each one the writer meets is in its table.
    const int32_t values[] = {m_sourceTables[Kinds][record.m_kind], m_sourceTables[Files][record.m_file],
                              m_sourceTables[Functions][record.m_function],
                              m_sourceTables[Components][record.m_component]};
    for (int32_t value : values)
    {
        // One value of 2 among kind, file, function and component is enough to drop the record; 1
        // does not disable.
        if (value == 2)
            return true;
    }
    return false;
}
