#pragma once

#include "Utils/Logging/Log.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <map>
#include <string>

// A ring of reusable records; producers reserve slots by advancing the cursor.
struct LogRecordRing
{
    static constexpr size_t kSize = 1000;

    std::array<LogRecord, kSize> m_records;
    std::atomic<size_t> m_cursor{0};
};

// The shared logger: producers fill records in the active ring, the writer thread drains the other.
class CLog final : public CLogInterface
{
public:
    CLog();
    ~CLog();

    CLogInterface& SetFolder(const std::string& folder) override;
    CLogInterface& SetMaxSize(uint64_t megabytes) override;
    LogRecord* AllocRecord(CallSiteFlag* flag) override;
    bool RegisterSource(const char* component, const char* kind, const char* function,
                        const char* file) override;

    // The creator and deleter handed to the host's singleton factory.
    static void* Create();
    static void Destroy(void* log);

    // Fills a reserved record in the order the writer relies on: the line last, with release ordering.
    static void FillRecord(LogRecord& record, CallSiteFlag* flag, const char* component, const char* kind,
                           const char* function, const char* file, int32_t line, const std::string& message);

private:
    LogRecordRing m_rings[2];
    std::atomic<int32_t> m_activeRing{0};
    std::atomic<int32_t> m_suppressionToken{1};
};
