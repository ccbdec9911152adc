#pragma once

// Threads that an object starts and must outlive: each is joined once it has finished (on the next start)
// or, at the latest, by the destructor.

#include <atomic>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace WebServices
{
class WorkerThreads
{
public:
    WorkerThreads() = default;
    ~WorkerThreads() { JoinAll(); }
    WorkerThreads(const WorkerThreads&) = delete;
    WorkerThreads& operator=(const WorkerThreads&) = delete;

    // Throws std::system_error when no thread can be started.
    void Start(std::function<void()> work);
    void JoinAll();
    bool IsIdle();

private:
    struct Worker
    {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> done;
    };
    void JoinFinished();

    std::vector<Worker> m_workers;
};
} // namespace WebServices
