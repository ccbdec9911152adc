#pragma once

// The check-and-log step: a failed check is handed to the host's console sinks, stored as one record
// in the process-wide logger and registered as four sources (component, kind, function, file).

#include <atomic>
#include <cstdint>
#include <string>
#include <unordered_map>

// Per call site: the site is suppressed while its flag equals the logger's suppression token.
using CallSiteFlag = std::atomic<int32_t>;

// One log entry, reused in place. Empty m_file: the slot is free. The line is stored last.
struct LogRecord
{
    std::string m_file;
    std::atomic<int32_t> m_line{0};
    std::string m_function;
    std::string m_kind;
    std::string m_component;
    uint32_t m_threadId = 0;
    int64_t m_timestamp = 0;
    std::string m_message;
    CallSiteFlag* m_p_flag = nullptr;
    // The producer count of the ring the record belongs to, released when the record is complete.
    std::atomic<int32_t>* m_p_producers = nullptr;
};

// A console sink shared by the host; the list is linked through m_p_next.
class IConsoleLogger
{
public:
    IConsoleLogger* m_p_next = nullptr;

    virtual ~IConsoleLogger() = default;
    virtual void Log(const char* component, const char* kind, const char* function, const char* file,
                     int32_t line, const std::string& message) = 0;
};

// Head of the host's sink list, or null. Sinks the host adds later are seen.
IConsoleLogger* ConsoleLoggers();

class CLogInterface
{
public:
    // Source values: 0 enabled, 1 marked ("$" in the filter file), 2 disabled.
    enum SourceTable
    {
        Kinds,
        Files,
        Functions,
        Components,
        SourceTableCount
    };

    virtual CLogInterface& SetFolder(const std::string& folder) = 0;
    virtual CLogInterface& SetMaxSize(uint64_t megabytes) = 0;
    // A reserved record for the call site, or null (suppressed site, full ring, or no logger). A record
    // handed out must be filled with CLog::FillRecord, which completes it: the writer waits for it.
    virtual LogRecord* AllocRecord(CallSiteFlag* flag) = 0;
    // True when all four sources are enabled; texts seen for the first time are added as enabled.
    virtual bool RegisterSource(const char* component, const char* kind, const char* function,
                                const char* file) = 0;

    // The process-wide logger: the host's shared one, or a logger that drops everything.
    static CLogInterface& GetInstance();

protected:
    ~CLogInterface() = default;

    std::unordered_map<std::string, int32_t> m_sourceTables[SourceTableCount];
};

class CDummyLog final : public CLogInterface
{
public:
    CLogInterface& SetFolder(const std::string&) override { return *this; }
    CLogInterface& SetMaxSize(uint64_t) override { return *this; }
    LogRecord* AllocRecord(CallSiteFlag*) override { return nullptr; }
    bool RegisterSource(const char*, const char*, const char*, const char*) override { return false; }
};

std::string MakeCheckMessage(const char* text);

namespace LogDetail
{
// "bool MemMap::SetPos(size_t)" gives "MemMap::SetPos"; text without a parameter list is kept as it is.
std::string QualifiedFunctionName(const char* prettyFunction);
// The qualified name, kept for the rest of the process (call sites parse once and hold the pointer).
const char* InternFunctionName(const char* prettyFunction);

// Steps 2 and 3 of the check-and-log step: console sinks, then one record.
void Emit(CallSiteFlag* flag, const char* component, const char* kind, const char* function, const char* file,
          int32_t line, const std::string& message);

// The whole step for a failed check of the expression text.
void ReportFailedCheck(CallSiteFlag* flag, const char* function, const char* file, int32_t line,
                       const char* expression);

template<class OnFailure> inline bool Check(bool ok, OnFailure onFailure, const char* prettyFunction)
{
    if (__builtin_expect(!ok, 0))
        onFailure(prettyFunction);
    return ok;
}

// Shared by every WriteLog call of one source file.
static inline CallSiteFlag& WriteLogFlag()
{
    static CallSiteFlag flag{0};
    return flag;
}
} // namespace LogDetail

// Evaluates the condition; when it fails, logs "<expression>: " with kind "ERROR". Yields the condition.
#define ZOV_CHECK(...)                                                                                       \
    LogDetail::Check(                                                                                        \
        static_cast<bool>(__VA_ARGS__),                                                                      \
        [](const char* prettyFunction)                                                                       \
        {                                                                                                    \
            static CallSiteFlag s_flag{0};                                                                   \
            static const char* const s_function = LogDetail::InternFunctionName(prettyFunction);             \
            LogDetail::ReportFailedCheck(&s_flag, s_function, __FILE__, __LINE__, #__VA_ARGS__);             \
        },                                                                                                   \
        __PRETTY_FUNCTION__)

// Steps 2 and 3 with the given values; callers register the sources themselves.
static inline void WriteLog(const char* component, const char* kind, const std::string& message,
                            const char* file, int32_t line, const char* function)
{
    LogDetail::Emit(&LogDetail::WriteLogFlag(), component, kind, function, file, line, message);
}
