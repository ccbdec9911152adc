#pragma once

#include "Utils/Logging/Log.h"
#include "Utils/Logging/LogFiles.h"
#include "Utils/Logging/LogRecordRing.h"
#include "Utils/Threads/SyncObject.h"
#include "Utils/Threads/ThreadObject.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

// The shared logger: producers fill records in the active ring; the writer thread "Logger" drains the
// other one every 500 ms, or as soon as the producers' ring is half full, into tab-separated log files
// in the log folder, and keeps the filter file "disabled.lgs" there in step with the source tables.
class CLog final : public CLogInterface, public CThreadObject
{
public:
    // Becomes the logger the flush hook flushes and starts the writer thread.
    CLog();
    // Stops the writer, which drains both rings first, then closes the log file.
    ~CLog() override;

    CLogInterface& SetFolder(const std::string& folder) override;
    CLogInterface& SetMaxSize(uint64_t megabytes) override;
    LogRecord* AllocRecord(CallSiteFlag* flag) override;
    bool RegisterSource(const char* component, const char* kind, const char* function,
                        const char* file) override;

    // The creator and deleter handed to the host's singleton factory.
    static void* Create();
    static void Destroy(void* log);

    // Fills a record from AllocRecord in the order the writer relies on, the line last. A record whose
    // filling throws is released before the exception goes on.
    static void FillRecord(LogRecord& record, CallSiteFlag* flag, const char* component, const char* kind,
                           const char* function, const char* file, int32_t line, const std::string& message);

    // Drains the ring that was active: writes its records, except those of a disabled source, whose
    // call sites are suppressed until the token changes. Calls are serialised with the writer's.
    void Flush();

    // One log line: location, "(line):", function, component, kind, thread id, seconds since start,
    // message, each followed by a tab but the message, which ends the line.
    static std::string FormatRecord(const LogRecord& record,
                                    std::map<std::string, std::string>& locationCache, int64_t startTime);
    // The same line appended to text.
    static void AppendRecord(std::string& text, const LogRecord& record,
                             std::map<std::string, std::string>& locationCache, int64_t startTime);
    // The record's source path made full, with the source root's full path replaced by ".".
    static std::string Location(const std::string& file);
    // Size of the current file above which it is closed: half the budget, at most 100 MiB.
    static uint64_t CloseThreshold(uint64_t megabytes);
    // Deletes the oldest files of the folder whose names end like the pattern ("*.tsv") while they
    // total at least the budget; a file another writer holds open is skipped.
    void DeleteOldFiles(uint64_t budgetBytes, const std::string& pattern);
    // Merges the filter file into the source tables, then rewrites it.
    void WriteSourceFilter();
    // The name of the open log file (without folder); empty when none is open.
    std::string GetFileName();

    // Sets a source's value; a change releases every suppressed call site (the token moves on).
    void SetSourceValue(SourceTable table, const std::string& text, int32_t value);
    // The value of a source the logger has met, or none.
    std::optional<int32_t> GetSourceValue(SourceTable table, const std::string& text);
    int32_t GetSuppressionToken() const { return m_suppressionToken.load(std::memory_order_relaxed); }
    std::string GetFolder();
    uint64_t GetMaxSize() const { return m_maxSize.load(std::memory_order_relaxed); }
    // Records waiting in the producers' ring.
    size_t PendingRecords() const { return m_rings.ActiveUsed(); }
    // Lines lost because the disk did not take them.
    uint64_t DroppedLines() const { return m_droppedLines.load(std::memory_order_relaxed); }
    // The file operations to use from now on (tests fail them on purpose); they must outlive the logger.
    void SetFileOperations(LogFiles::IFileOperations& operations);

    static constexpr std::chrono::milliseconds kWakeUpPeriod{500};
    static constexpr const char* kHeader =
        "location\tfunction\tcomponent\tkind\tthread\ttimestamp\tmessage\n";
    static constexpr const char* kFilterFileName = "disabled.lgs";
    // The filter file is written here first and renamed over the old one once it is whole.
    static constexpr const char* kFilterSideFileName = "disabled.lgs.new";
    // Lines of one flush are written in batches of about this size.
    static constexpr size_t kBatchBytes = 256 * 1024;

protected:
    void Run() override;

private:
    // True when the wake-up event ended the wait, false on time-out.
    bool WaitForWakeUp();
    void SignalWakeUp();
    bool IsDisabled(const LogRecord& record);
    // Adds the record's line to the batch of the current file, opening one first; true when taken or
    // discarded for want of a folder. The batch is written once it is full, with the line that passes
    // the rotation threshold (the file is closed then), and at the end of every flush.
    bool WriteLine(const LogRecord& record);
    // The following run with the logger's lock held.
    // Writes the batch with one call. A write the disk cut short is cut back to its last whole line and
    // the lines after it are dropped; a file left without its header gets it with its next line.
    void WriteBatch();
    void OpenLogFile();
    void CloseLogFile();
    // Writes the filter file's text to the side file and renames it over the filter file when whole.
    void ReplaceFilterFile(const std::string& text);
    // Reads "disabled.lgs" into the source tables; a change moves the suppression token on.
    void ReadSourceFilter();
    // Runs the step under the folder's lock; false when the folder vanished (the step is skipped).
    template<class Step> bool UnderFolderLock(Step&& step);

    static void FlushCurrentLogger();

    LogRecordRings m_rings;
    std::mutex m_wakeUpMutex;
    std::condition_variable m_wakeUp;
    bool m_wakeUpSignalled = false;
    std::string m_folder;
    std::atomic<uint64_t> m_maxSize{10};
    // Guards the folder, the file state and every use of the filter file, which is disk I/O.
    CCriticalSection m_lock{1000};
    // Guards the four source tables, and is never held across I/O: producers registering sources
    // never wait for the disk. Taken after m_lock when both are needed.
    std::mutex m_tablesMutex;
    std::atomic<int32_t> m_suppressionToken{1};
    std::atomic<bool> m_stop{false};
    int m_descriptor = -1;       // none open
    uint64_t m_bytesWritten = 0; // in the current file, the batch not counted
    std::string m_batch;
    std::vector<size_t> m_lineEnds; // in the batch, the header's first when it is there
    bool m_batchHasHeader = false;
    std::atomic<uint64_t> m_droppedLines{0};
    LogFiles::IFileOperations* m_p_files = &LogFiles::SystemFileOperations();
    std::string m_fileName;
    std::map<std::string, std::string> m_locationCache; // writer only
    const int64_t m_startTime;
    std::mutex m_flushMutex;
};
