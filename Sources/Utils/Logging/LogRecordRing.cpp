/*
 * Lets producers claim log records without a lock while another thread drains. Reserve raises the
 * ring's m_producers and advances m_cursor; CompleteRecord or ReleaseRecord lowers the count
 * again. Drain switches rings, waits for that count to reach zero, and leaves the clean-up to
 * EmptyOnExit.
 */
#include "Utils/Logging/LogRecordRing.h"

LogRecordRing::LogRecordRing()
{
    for (LogRecord& record : m_records)
        record.m_p_producers = &m_producers;
}

LogRecord* LogRecordRings::Reserve(bool& wakeWriter)
{
    wakeWriter = false;
    while (true)
    {
        const int32_t index = m_activeRing.load(std::memory_order_seq_cst);
        LogRecordRing& ring = m_rings[index];
        // Counted before the second look at m_activeRing: as both sides are sequentially
        // consistent, either that look sees Drain's switch or Drain sees this count and waits.
        ring.m_producers.fetch_add(1, std::memory_order_seq_cst);
        if (m_activeRing.load(std::memory_order_seq_cst) != index)
        {
            // The writer switched in between and may already be draining this ring.
            ring.m_producers.fetch_sub(1, std::memory_order_release);
            continue;
        }
        size_t used = ring.m_cursor.load(std::memory_order_relaxed);
        do
        {
            if (used >= LogRecordRing::kSize)
            {
                // No record is handed out, so the count goes back here; otherwise Drain would wait
                // forever.
                ring.m_producers.fetch_sub(1, std::memory_order_release);
                return nullptr;
            }
        } while (!ring.m_cursor.compare_exchange_weak(used, used + 1, std::memory_order_acq_rel,
                                                      std::memory_order_relaxed));
        // used holds the cursor from before the claim, so one reservation per filling sees 500:
        // the 501st record.
        wakeWriter = used == kWakeUpPosition;
        return &ring.m_records[used];
    }
}

size_t LogRecordRings::ActiveUsed() const
{
    const LogRecordRing& ring = m_rings[m_activeRing.load(std::memory_order_acquire)];
    return std::min(ring.m_cursor.load(std::memory_order_acquire), LogRecordRing::kSize);
}

void LogRecordRings::CompleteRecord(LogRecord& record, int32_t line)
{
    record.m_line.store(line, std::memory_order_release);
    // Lowered last: once Drain reads zero, the record's contents and line are visible to it.
    if (record.m_p_producers != nullptr)
        record.m_p_producers->fetch_sub(1, std::memory_order_release);
}

void LogRecordRings::ReleaseRecord(LogRecord& record)
{
    // Drain passes over records with an empty m_file, so clearing it marks the slot as unfilled.
    record.m_file.clear();
    record.m_line.store(0, std::memory_order_relaxed);
    if (record.m_p_producers != nullptr)
        record.m_p_producers->fetch_sub(1, std::memory_order_release);
}

LogRecordRings::EmptyOnExit::~EmptyOnExit()
{
    for (size_t i = 0; i < used; ++i)
    {
        ring.m_records[i].m_file.clear();
        ring.m_records[i].m_line.store(0, std::memory_order_relaxed);
    }
    ring.m_cursor.exchange(0, std::memory_order_acq_rel);
}
