#pragma once

#include "Utils/Logging/Log.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <thread>

// A ring of reusable records; producers reserve slots by advancing the cursor.
struct LogRecordRing
{
    static constexpr size_t kSize = 1000;

    LogRecordRing();
    LogRecordRing(const LogRecordRing&) = delete;
    LogRecordRing& operator=(const LogRecordRing&) = delete;

    std::array<LogRecord, kSize> m_records;
    std::atomic<size_t> m_cursor{0};
    // Producers that chose this ring and have not completed or released their record yet. The drain
    // waits for none to be left, so no slot is skipped unfilled and none is handed out twice.
    std::atomic<int32_t> m_producers{0};
};

// The producers' ring and the one being drained. Any thread reserves; one thread at a time drains.
class LogRecordRings
{
public:
    // Reserving the record at this position wakes the writer: the ring is half full.
    static constexpr size_t kWakeUpPosition = 500;

    // A record of the active ring, or null when it is full. The caller must complete it with
    // CompleteRecord or release it with ReleaseRecord. wakeWriter is set for position kWakeUpPosition.
    LogRecord* Reserve(bool& wakeWriter);

    // Switches the producers to the other ring, then hands every filled record of the ring that was
    // active to handle and frees it. The ring is emptied even when handle throws.
    template<class Handle> void Drain(Handle&& handle);

    int32_t ActiveIndex() const { return m_activeRing.load(std::memory_order_relaxed); }
    // Records reserved in the active ring (up to the ring size).
    size_t ActiveUsed() const;

    // The line is the completion mark, published with release ordering.
    static void CompleteRecord(LogRecord& record, int32_t line);
    // Frees a reserved record that could not be filled.
    static void ReleaseRecord(LogRecord& record);

private:
    struct EmptyOnExit
    {
        LogRecordRing& ring;
        size_t used;
        ~EmptyOnExit();
    };

    LogRecordRing m_rings[2];
    std::atomic<int32_t> m_activeRing{0};
};

template<class Handle> void LogRecordRings::Drain(Handle&& handle)
{
    const int32_t drained = m_activeRing.load(std::memory_order_relaxed);
    m_activeRing.store(1 - drained, std::memory_order_seq_cst);
    LogRecordRing& ring = m_rings[drained];
    // Producers that picked this ring before the switch finish first; later ones see the switch.
    while (ring.m_producers.load(std::memory_order_seq_cst) != 0)
        std::this_thread::yield();
    EmptyOnExit empty{ring, std::min(ring.m_cursor.load(std::memory_order_acquire), LogRecordRing::kSize)};
    for (size_t i = 0; i < empty.used; ++i)
    {
        LogRecord& record = ring.m_records[i];
        if (!record.m_file.empty())
            handle(record);
    }
}
