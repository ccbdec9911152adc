#include "Utils/Threads/GTThread.h"

#include "Utils/Threads/ThreadName.h"

#include <QThread>

#include <atomic>
#include <utility>

// The Qt thread of a GTThread; it only runs its owner's body.
class GTThreadImpl final : public QThread
{
public:
    explicit GTThreadImpl(GTThread& owner) : m_p_owner(&owner) {}

    // Set before each start, on the starting thread.
    void SetBody(std::function<void()> body)
    {
        m_body = std::move(body);
        m_body_done.store(false, std::memory_order_relaxed);
    }

    // After the thread has ended: everything the body did happens before what the caller does next. Qt's
    // own end-of-thread handshake gives that too, but through locks that ThreadSanitizer cannot see.
    void AcquireBody() const { m_body_done.load(std::memory_order_acquire); }

protected:
    void run() override
    {
        SetThreadName(m_p_owner->GetName().c_str());
        m_body();
        m_body_done.store(true, std::memory_order_release);
    }

private:
    GTThread* m_p_owner;
    std::function<void()> m_body;
    std::atomic<bool> m_body_done{false};
};

GTThread::GTThread(const char* name)
    : m_impl(std::make_unique<GTThreadImpl>(*this)), m_name(name != nullptr ? name : "")
{
}

GTThread::~GTThread()
{
    Wait();
}

void GTThread::Start()
{
    StartBody([this] { Run(); });
}

void GTThread::StartBody(std::function<void()> body)
{
    // A running thread is left alone, as QThread::start leaves it; its body must not change under it.
    if (m_impl->isRunning())
        return;
    m_impl->SetBody(std::move(body));
    m_impl->start(QThread::InheritPriority);
}

void GTThread::Wait()
{
    if (QThread::currentThread() == m_impl.get())
        return;
    if (m_impl->isRunning())
        m_impl->wait();
    m_impl->AcquireBody();
}
