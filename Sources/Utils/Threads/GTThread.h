#pragma once

#include <functional>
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

    // Runs Run through the virtual table on the new thread, so the object's type must stay as it is while
    // the thread runs: start it once the most derived constructor has returned, and wait for it in the most
    // derived destructor.
    void Start();
    // Waits without time limit for the thread to end; returns at once before Start, after the end,
    // and on the thread itself.
    void Wait();

    const std::string& GetName() const { return m_name; }

protected:
    // Runs Owner's own Run on the new thread, called by name rather than through the virtual table: the
    // constructors of classes derived from Owner (a QML element wrapper among them) and the destructors
    // rewrite the table pointer while the thread runs. So an owner may start the thread in its constructor.
    template<class Owner> void StartOwnRun(Owner& owner)
    {
        StartBody([&owner] { owner.Owner::Run(); });
    }

private:
    void StartBody(std::function<void()> body);

    std::unique_ptr<GTThreadImpl> m_impl;
    std::string m_name;
};
