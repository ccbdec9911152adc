#include "Utils/Threads/GTThread.h"

#include "Utils/Threads/ThreadName.h"

#include <QThread>

// The Qt thread of a GTThread; it only runs its owner's body.
class GTThreadImpl final : public QThread
{
public:
    explicit GTThreadImpl(GTThread& owner) : m_p_owner(&owner) {}

protected:
    void run() override
    {
        SetThreadName(m_p_owner->GetName().c_str());
        m_p_owner->Run();
    }

private:
    GTThread* m_p_owner;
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
    m_impl->start(QThread::InheritPriority);
}

void GTThread::Wait()
{
    if (m_impl->isRunning() && QThread::currentThread() != m_impl.get())
        m_impl->wait();
}
