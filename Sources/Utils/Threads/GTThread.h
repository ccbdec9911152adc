#pragma once

#include <memory>
#include <string>

class GTThreadImpl;

// Base of a named worker thread over QThread. The owner makes Run return and calls Wait before the
// object is destroyed.
class GTThread
{
public:
    // The thread does not start yet; a null name counts as empty.
    explicit GTThread(const char* name);
    GTThread(const GTThread&) = delete;
    GTThread& operator=(const GTThread&) = delete;
    // Waits for a thread that is still finishing, since deleting a running QThread is fatal.
    virtual ~GTThread();

    // The thread body, run on the new thread after it has been named.
    virtual void Run() = 0;

    void Start();
    // Waits without time limit for the thread to end; returns at once before Start, after the end,
    // and on the thread itself.
    void Wait();

    const std::string& GetName() const { return m_name; }

private:
    std::unique_ptr<GTThreadImpl> m_impl;
    std::string m_name;
};
