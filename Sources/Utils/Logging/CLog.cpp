#include "Utils/Logging/CLog.h"

#include "Utils/Threads/ThreadName.h"

#include <exception>

namespace
{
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
} // namespace

CLog::CLog() : m_startTime(MonotonicNanoseconds())
{
    Start();
}

CLog::~CLog()
{
    m_stop.store(true, std::memory_order_release);
    if (IsRunning())
    {
        SignalWakeUp();
        Join();
    }
    try
    {
        // Drains what the writer could not: it never started, or it ended early.
        Flush();
        Flush();
    }
    catch (const std::exception&)
    {
    }
}

CLogInterface& CLog::SetFolder(const std::string& folder)
{
    CScopedLock lock(m_lock);
    m_folder = folder;
    return *this;
}

CLogInterface& CLog::SetMaxSize(uint64_t megabytes)
{
    m_maxSize.store(megabytes, std::memory_order_relaxed);
    return *this;
}

LogRecord* CLog::AllocRecord(CallSiteFlag* flag)
{
    if (flag != nullptr &&
        flag->load(std::memory_order_relaxed) == m_suppressionToken.load(std::memory_order_relaxed))
        return nullptr;
    bool wakeWriter = false;
    LogRecord* record = m_rings.Reserve(wakeWriter);
    if (wakeWriter)
        SignalWakeUp();
    return record;
}

bool CLog::RegisterSource(const char* component, const char* kind, const char* function, const char* file)
{
    CScopedLock lock(m_lock);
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
        record.m_p_flag = flag;
    }
    catch (...)
    {
        // Left as it is, the slot would stay reserved and the writer would wait for it for ever.
        LogRecordRings::ReleaseRecord(record);
        throw;
    }
    LogRecordRings::CompleteRecord(record, line);
}

void CLog::Flush()
{
    std::lock_guard<std::mutex> flushing(m_flushMutex);
    m_rings.Drain([this](LogRecord& record) {
        if (IsDisabled(record))
        {
            if (record.m_p_flag != nullptr)
                record.m_p_flag->store(m_suppressionToken.load(std::memory_order_relaxed),
                                       std::memory_order_relaxed);
            return;
        }
        WriteRecord(record);
    });
}

void CLog::SetSourceValue(SourceTable table, const std::string& text, int32_t value)
{
    CScopedLock lock(m_lock);
    int32_t& stored = m_sourceTables[table][text];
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

std::optional<int32_t> CLog::GetSourceValue(SourceTable table, const std::string& text)
{
    CScopedLock lock(m_lock);
    const auto found = m_sourceTables[table].find(text);
    if (found == m_sourceTables[table].end())
        return std::nullopt;
    return found->second;
}

void CLog::Run()
{
    SetThreadName("Logger");
    try
    {
        while (!m_stop.load(std::memory_order_acquire))
        {
            WaitForWakeUp();
            Flush();
        }
        // The first drains the ring producers used last, the second the one late producers may have used.
        Flush();
        Flush();
    }
    catch (const std::exception&)
    {
        m_stop.store(true, std::memory_order_release);
    }
}

bool CLog::WaitForWakeUp()
{
    std::unique_lock<std::mutex> lock(m_wakeUpMutex);
    m_wakeUp.wait_for(lock, kWakeUpPeriod, [this] { return m_wakeUpSignalled; });
    const bool woken = m_wakeUpSignalled;
    m_wakeUpSignalled = false; // auto-reset
    return woken;
}

void CLog::SignalWakeUp()
{
    {
        std::lock_guard<std::mutex> lock(m_wakeUpMutex);
        m_wakeUpSignalled = true;
    }
    m_wakeUp.notify_one();
}

bool CLog::IsDisabled(const LogRecord& record)
{
    CScopedLock lock(m_lock);
    // Every source is looked up, so that each one the writer meets is in its table.
    const int32_t values[] = {m_sourceTables[Kinds][record.m_kind], m_sourceTables[Files][record.m_file],
                              m_sourceTables[Functions][record.m_function],
                              m_sourceTables[Components][record.m_component]};
    for (int32_t value : values)
    {
        if (value == 2)
            return true;
    }
    return false;
}

bool CLog::WriteRecord(const LogRecord&)
{
    // Without a log folder the line is discarded and counts as written.
    return true;
}
