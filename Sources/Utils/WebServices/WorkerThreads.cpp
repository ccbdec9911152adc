#include "Utils/WebServices/WorkerThreads.h"

#include <algorithm>

namespace WebServices
{
void WorkerThreads::Start(std::function<void()> work)
{
    JoinFinished();
    auto done = std::make_shared<std::atomic<bool>>(false);
    std::thread thread(
        [work = std::move(work), done]() mutable
        {
            work();
            // What the work captured goes before the thread counts as finished.
            work = nullptr;
            *done = true;
        });
    m_workers.push_back({std::move(thread), std::move(done)});
}

void WorkerThreads::JoinAll()
{
    for (Worker& worker : m_workers)
        worker.thread.join();
    m_workers.clear();
}

bool WorkerThreads::IsIdle()
{
    JoinFinished();
    return m_workers.empty();
}

void WorkerThreads::JoinFinished()
{
    const auto finished = std::stable_partition(m_workers.begin(), m_workers.end(),
                                                [](const Worker& worker) { return !*worker.done; });
    for (auto it = finished; it != m_workers.end(); ++it)
        it->thread.join();
    m_workers.erase(finished, m_workers.end());
}
} // namespace WebServices
