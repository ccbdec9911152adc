#include "Utils/Threads/ThreadObject.h"

#include <system_error>

CThreadObject::~CThreadObject()
{
    if (!m_thread.joinable())
        return;
    if (m_thread.get_id() == std::this_thread::get_id())
        m_thread.detach(); // destroyed by its own thread, which ends right after
    else
        m_thread.join();
}

void CThreadObject::Start()
{
    if (m_thread.joinable())
        return;
    m_finished.store(false, std::memory_order_relaxed);
    try
    {
        m_thread = std::thread(&CThreadObject::ThreadProc, this);
    }
    catch (const std::system_error&)
    {
        // No thread could be created: the object stays without one.
    }
}

bool CThreadObject::IsRunning()
{
    // Checked first: the new thread may ask before the creating thread has stored the handle.
    if (m_threadId.load(std::memory_order_acquire) == CurrentThreadId())
        return true;
    if (!m_thread.joinable())
        return false;
    if (!m_finished.load(std::memory_order_acquire))
        return true;
    Join();
    return false;
}

void CThreadObject::Join()
{
    if (!m_thread.joinable() || m_thread.get_id() == std::this_thread::get_id())
        return;
    m_thread.join();
    m_threadId.store(0, std::memory_order_relaxed);
    m_finished.store(false, std::memory_order_relaxed);
}

uint32_t CThreadObject::ThreadProc(CThreadObject* object)
{
    object->m_threadId.store(CurrentThreadId(), std::memory_order_release);
    object->OnThreadStart();
    object->Run();
    object->OnThreadExit();
    object->m_finished.store(true, std::memory_order_release);
    return 0;
}
