#pragma once

#include <cstdint>
#include <mutex>

// A lock that a thread may take again while it holds it.
class ISyncObject
{
public:
    virtual void Lock() = 0;
    virtual void Unlock() = 0;
    virtual ~ISyncObject() = default;
};

// Re-entrant lock; the owning thread must unlock it as many times as it locked it.
class CCriticalSection final : public ISyncObject
{
public:
    explicit CCriticalSection(uint32_t spinCount);
    CCriticalSection(const CCriticalSection&) = delete;
    CCriticalSection& operator=(const CCriticalSection&) = delete;

    void Lock() override;
    void Unlock() override;

private:
    std::recursive_mutex m_mutex;
    uint32_t m_spinCount;
};

// Holds an ISyncObject from construction until Release or destruction; releasing twice unlocks once.
class CScopedLock
{
public:
    explicit CScopedLock(ISyncObject& object);
    ~CScopedLock();
    CScopedLock(const CScopedLock&) = delete;
    CScopedLock& operator=(const CScopedLock&) = delete;

    void Release();

private:
    ISyncObject* m_p_object;
    bool m_locked = false;
};
