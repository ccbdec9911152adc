#pragma once

#include "Utils/Logging/Log.h"
#include "Utils/Logging/LogRecordRing.h"
#include "Utils/Threads/SyncObject.h"
#include "Utils/Threads/ThreadObject.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

// The shared logger: producers fill records in the active ring; the writer thread "Logger" drains the
// other one every 500 ms, or as soon as the producers' ring is half full.
class CLog final : public CLogInterface, public CThreadObject
{
public:
    // Starts the writer thread.
    CLog();
    // Stops the writer, which drains both rings first.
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

    // Sets a source's value; a change releases every suppressed call site (the token moves on).
    void SetSourceValue(SourceTable table, const std::string& text, int32_t value);
    // The value of a source the logger has met, or none.
    std::optional<int32_t> GetSourceValue(SourceTable table, const std::string& text);
    int32_t GetSuppressionToken() const { return m_suppressionToken.load(std::memory_order_relaxed); }
    std::string GetFolder();
    uint64_t GetMaxSize() const { return m_maxSize.load(std::memory_order_relaxed); }
    // Records waiting in the producers' ring.
    size_t PendingRecords() const { return m_rings.ActiveUsed(); }

    static constexpr std::chrono::milliseconds kWakeUpPeriod{500};

protected:
    void Run() override;

private:
    // True when the wake-up event ended the wait, false on time-out.
    bool WaitForWakeUp();
    void SignalWakeUp();
    bool IsDisabled(const LogRecord& record);
    // Writes one record as a line; true when it was written or discarded for want of a folder.
    bool WriteRecord(const LogRecord& record);

    LogRecordRings m_rings;
    std::mutex m_wakeUpMutex;
    std::condition_variable m_wakeUp;
    bool m_wakeUpSignalled = false;
    std::string m_folder;
    std::atomic<uint64_t> m_maxSize{10};
    CCriticalSection m_lock{1000};
    std::atomic<int32_t> m_suppressionToken{1};
    std::atomic<bool> m_stop{false};
    const int64_t m_startTime;
    std::mutex m_flushMutex;
};
