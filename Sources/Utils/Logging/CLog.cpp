#include "Utils/Logging/CLog.h"

#include <chrono>
#include <new>

CLog::CLog() = default;
CLog::~CLog() = default;

CLogInterface& CLog::SetFolder(const std::string&)
{
    return *this;
}

CLogInterface& CLog::SetMaxSize(uint64_t)
{
    return *this;
}

LogRecord* CLog::AllocRecord(CallSiteFlag* flag)
{
    if (flag != nullptr && flag->load(std::memory_order_relaxed) == m_suppressionToken.load(std::memory_order_relaxed))
        return nullptr;
    LogRecordRing& ring = m_rings[m_activeRing.load(std::memory_order_acquire)];
    size_t used = ring.m_cursor.load(std::memory_order_relaxed);
    while (true)
    {
        if (used >= LogRecordRing::kSize)
            return nullptr;
        if (ring.m_cursor.compare_exchange_weak(used, used + 1, std::memory_order_acq_rel))
            return &ring.m_records[used];
    }
}

bool CLog::RegisterSource(const char*, const char*, const char*, const char*)
{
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
    record.m_file = file;
    record.m_timestamp = std::chrono::duration_cast<std::chrono::nanoseconds>(
                             std::chrono::steady_clock::now().time_since_epoch())
                             .count();
    record.m_kind = kind;
    record.m_function = function;
    record.m_component = component;
    record.m_message = message;
    record.m_p_flag = flag;
    record.m_line.store(line, std::memory_order_release);
}
