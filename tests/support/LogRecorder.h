#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace ZovTest
{
// One call of the host's console sink.
struct LogEntry
{
    std::string component;
    std::string kind;
    std::string function;
    std::string file;
    int32_t line = 0;
    std::string message;
};

// The test host's console sink: keeps every record that reaches it, in order.
class LogRecorder
{
public:
    static LogRecorder& Instance();

    void Add(LogEntry entry);
    std::vector<LogEntry> Entries() const;
    // Just the messages, which is what most tests assert.
    std::vector<std::string> Messages() const;
    void Clear();

private:
    mutable std::mutex m_mutex;
    std::vector<LogEntry> m_entries;
};

// Clears the recorder on construction, so each test sees only its own records.
struct ScopedLogCapture
{
    ScopedLogCapture() { LogRecorder::Instance().Clear(); }
    std::vector<std::string> Messages() const { return LogRecorder::Instance().Messages(); }
    std::vector<LogEntry> Entries() const { return LogRecorder::Instance().Entries(); }
};
} // namespace ZovTest
