/*
 * Keeps log entries in one process-wide list, with a mutex around each access so that several
 * threads may log while a test reads or clears it.
 */
#include "LogRecorder.h"

namespace ZovTest
{
LogRecorder& LogRecorder::Instance()
{
    static LogRecorder s_recorder;
    return s_recorder;
}

void LogRecorder::Add(LogEntry entry)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_entries.push_back(std::move(entry));
}

std::vector<LogEntry> LogRecorder::Entries() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // A copy made under the lock, so the caller can walk it while others add entries.
    return m_entries;
}

std::vector<std::string> LogRecorder::Messages() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    std::vector<std::string> messages;
    for (const LogEntry& entry : m_entries)
        messages.push_back(entry.message);
    return messages;
}

void LogRecorder::Clear()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_entries.clear();
}
} // namespace ZovTest
