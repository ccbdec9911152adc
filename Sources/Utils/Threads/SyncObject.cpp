/*
 * Combines a spinning, re-entrant lock with a scoped holder that can let go early.
 */
#include "Utils/Threads/SyncObject.h"

CCriticalSection::CCriticalSection(uint32_t spinCount) : m_spinCount(spinCount) {}

void CCriticalSection::Lock()
{
    // A short spin before blocking, as the spin count asks for.
    for (uint32_t i = 0; i < m_spinCount; ++i)
    {
        // With a spin count of 0 this is never tried.
        if (m_mutex.try_lock())
            return;
    }
    m_mutex.lock();
}

void CCriticalSection::Unlock()
{
    m_mutex.unlock();
}

CScopedLock::CScopedLock(ISyncObject& object) : m_p_object(&object)
{
    m_p_object->Lock();
    m_locked = true;
}

CScopedLock::~CScopedLock()
{
    Release();
}

void CScopedLock::Release()
{
    if (!m_locked)
        return;
    // Cleared so that the destructor's own Release finds nothing left to unlock.
    m_locked = false;
    m_p_object->Unlock();
}
