#pragma once

#include <cstdint>

// Incremental work of a Storage: one step per pass of the storage's pump.
class ProgressOperation
{
public:
    explicit ProgressOperation(uint64_t id) : m_id(id) {}
    ProgressOperation(const ProgressOperation&) = delete;
    ProgressOperation& operator=(const ProgressOperation&) = delete;

    // One step; false once the operation has finished (it has sent its final events itself).
    virtual bool Run(double now) = 0;
    virtual ~ProgressOperation() = default;

    uint64_t Id() const { return m_id; }
    bool IsCancelled() const { return m_cancelled; }
    void MarkCancelled() { m_cancelled = true; }
    // The remote side ended the request itself: it stops here too, and answers for its own side.
    void MarkEndedByPeer()
    {
        m_cancelled = true;
        m_endedByPeer = true;
    }

protected:
    uint64_t m_id;
    bool m_cancelled = false;
    bool m_endedByPeer = false;
};
