/*
 * Tests how an emitter walks its receivers when they change the list, destroy each other or the
 * emitter, emit again or throw while being called. Listeners write their ids into a shared log and
 * then run an optional action, so the log gives the exact call order of an emission. Further tests
 * cover receivers that take the call for later, and the promise that a direct emission allocates
 * no memory.
 */
#include "AllocationCount.h"

#include "Utils/Utils/Emitter.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{
class ICallback
{
public:
    virtual ~ICallback() = default;
    virtual void OnEvent(int value) = 0;
    virtual void OnText(std::string& text, unsigned int code) = 0;
};

class Source final : public ZOV::Emitter<ICallback>
{
public:
    bool Fire(int value) { return Emit(&ICallback::OnEvent, value); }
    bool Text(std::string& text, unsigned int code) { return Emit(&ICallback::OnText, text, code); }
    // Counts the raw entries, including dead ones not yet compacted, which is how the tests see
    // when compaction happens.
    size_t Entries() const { return m_receivers.size(); }
};

// Notes its id in the shared call log, then runs its action (at most once unless told otherwise).
class Listener final : public ZOV::Receiver<ICallback>
{
public:
    Listener(int id, std::vector<int>& calls) : m_id(id), m_calls(calls) {}

    void OnEvent(int) override
    {
        m_calls.push_back(m_id);
        if (m_action)
        {
            // The action moves to a local so that it outlives the listener and cannot run again
            // when it triggers a nested emission. A moved-from std::function has an unspecified
            // state, hence the explicit reset before the call.
            auto action = std::move(m_action); // may destroy this listener: nothing is touched after it
            m_action = nullptr;
            action();
        }
    }
    void OnText(std::string& text, unsigned int code) override { text += std::to_string(m_id + code); }

    std::function<void()> m_action;

private:
    int m_id;
    std::vector<int>& m_calls;
};

// Asks for deferred delivery and keeps what it was given.
class DeferredListener final : public ZOV::IReceiver<ICallback>
{
public:
    // Having no direct target makes the emitter hand the call over through Deliver.
    ICallback* GetTarget() override { return nullptr; }
    void Deliver(const std::function<void(ICallback&)>& call) override
    {
        // The address serves only for comparison between receivers; the copy below is what can be
        // called after the emission.
        m_p_delivered = &call;
        m_call = call;
    }

    const std::function<void(ICallback&)>* m_p_delivered = nullptr;
    std::function<void(ICallback&)> m_call;
};

// Members are destroyed in reverse order: the listeners go first, then the source, and the log
// they refer to goes last.
struct Fixture
{
    std::vector<int> calls;
    std::unique_ptr<Source> source = std::make_unique<Source>();
    std::vector<std::unique_ptr<Listener>> listeners;

    Fixture()
    {
        for (int id = 0; id < 3; ++id)
        {
            listeners.push_back(std::make_unique<Listener>(id, calls));
            source->AddReceiver(*listeners.back());
        }
    }

    std::vector<int> Emission(bool* result = nullptr)
    {
        calls.clear();
        const bool emitted = source->Fire(1);
        if (result != nullptr)
            *result = emitted;
        return calls;
    }
};

// Holds the expected log and return value of the emission during which the action runs, the
// entries left after it, and the log of a second emission with the action already spent.
struct ReentrancyCase
{
    const char* name;
    std::function<void(Fixture&)> arrange;
    std::vector<int> first;
    bool firstResult;
    size_t entriesAfter;
    std::vector<int> second;
};
} // namespace

TEST(Emitter, ReceiversMayChangeTheListDuringAnEmission)
{
    const ReentrancyCase cases[] = {
        {"remove a later receiver",
         [](Fixture& f)
         {
             f.listeners[0]->m_action = [&f]
             {
                 f.source->RemoveReceiver(f.listeners[2].get());
             };
         },
         {0, 1},
         true,
         2,
         {0, 1}},
        {"remove itself",
         [](Fixture& f)
         {
             f.listeners[1]->m_action = [&f]
             {
                 f.source->RemoveReceiver(f.listeners[1].get());
             };
         },
         {0, 1, 2},
         true,
         2,
         {0, 2}},
        {"add a receiver",
         [](Fixture& f)
         {
             f.listeners[0]->m_action = [&f]
             {
                 f.listeners.push_back(std::make_unique<Listener>(3, f.calls));
                 // The new receiver is appended and still reached by the running emission. Growing
                 // the vector moves only the owning pointers, so the listener being called stays
                 // where it is.
                 f.source->AddReceiver(*f.listeners.back());
             };
         },
         {0, 1, 2, 3},
         true,
         4,
         {0, 1, 2, 3}},
        {"destroy a later receiver",
         [](Fixture& f)
         {
             f.listeners[0]->m_action = [&f]
             {
                 f.listeners[2].reset();
             };
         },
         {0, 1},
         true,
         2,
         {0, 1}},
        {"destroy itself",
         [](Fixture& f)
         {
             f.listeners[1]->m_action = [&f]
             {
                 f.listeners[1].reset();
             };
         },
         {0, 1, 2},
         true,
         2,
         {0, 2}},
        {"destroy the emitter",
         [](Fixture& f)
         {
             f.listeners[1]->m_action = [&f]
             {
                 // The emission has to notice that its own object is gone: it stops before
                 // receiver 2 and returns false.
                 f.source.reset();
             };
         },
         {0, 1},
         false,
         0,
         {}},
        {"emit again",
         [](Fixture& f)
         {
             f.listeners[0]->m_action = [&f]
             {
                 // Listener 0 logs itself and fires again, which logs 0, 1, 2; the outer emission
                 // then goes on with 1, 2. Its action was taken out before the call, so the nested
                 // round does not recurse.
                 f.source->Fire(2);
             };
         },
         {0, 0, 1, 2, 1, 2},
         true,
         3,
         {0, 1, 2}},
    };
    for (const ReentrancyCase& c : cases)
    {
        Fixture fixture;
        c.arrange(fixture);
        // Starts as the opposite of the expected value, so a result that is never written fails
        // the check.
        bool result = !c.firstResult;
        EXPECT_EQ(fixture.Emission(&result), c.first) << c.name;
        EXPECT_EQ(result, c.firstResult) << c.name;
        // Once the emitter is destroyed there are no entries to count and nothing to fire a second
        // time.
        if (!fixture.source)
            continue;
        EXPECT_EQ(fixture.source->Entries(), c.entriesAfter) << c.name;
        EXPECT_EQ(fixture.Emission(), c.second) << c.name;
    }
}

TEST(Emitter, NestedEmissionDefersCompactionToTheOutermost)
{
    Fixture f;
    size_t entriesAfterInner = 0;
    f.listeners[0]->m_action = [&]
    {
        // Listener 1 gets its action only now, so it runs in the inner emission. The log becomes 0
        // (outer), 0, 1 (inner, where 2 is removed), then 1 (outer again).
        f.listeners[1]->m_action = [&]
        {
            f.source->RemoveReceiver(f.listeners[2].get());
        };
        f.source->Fire(2);
        entriesAfterInner = f.source->Entries();
    };
    EXPECT_EQ(f.Emission(), (std::vector<int>{0, 0, 1, 1}));
    EXPECT_EQ(entriesAfterInner, 3u); // the dead entry keeps its place while the outer emission runs
    EXPECT_EQ(f.source->Entries(), 2u);
}

TEST(Emitter, EmptyEmitterCallsNobody)
{
    Source source;
    EXPECT_TRUE(source.Fire(1));
}

TEST(Emitter, ReceiverSubscribedTwiceIsCalledTwiceAndRemovedOnceAtATime)
{
    std::vector<int> calls;
    Source source;
    Listener listener(7, calls);
    source.AddReceiver(listener);
    source.AddReceiver(&listener);
    source.Fire(1);
    EXPECT_EQ(calls, (std::vector<int>{7, 7}));
    // Removal takes out one entry per call, so the second subscription stays.
    source.RemoveReceiver(&listener);
    EXPECT_EQ(source.Entries(), 1u);
    calls.clear();
    source.Fire(1);
    EXPECT_EQ(calls, (std::vector<int>{7}));
    source.RemoveReceiver(nullptr);
    EXPECT_EQ(source.Entries(), 1u);
}

TEST(Emitter, DestroyedEmitterLeavesItsReceiversUsable)
{
    std::vector<int> calls;
    Listener listener(1, calls);
    {
        Source source;
        source.AddReceiver(listener);
    }
    // The emitter tracks its receivers by weak handles, and none may remain once it is gone.
    EXPECT_FALSE(listener.HasWeakHandles());
}

TEST(Emitter, ThrowingReceiverEndsTheEmissionAndTheListIsStillCompacted)
{
    Fixture f;
    f.listeners[0]->m_action = [&]
    {
        // The removal leaves a dead entry in the running emission, and the throw skips the normal
        // end of the loop. Two entries afterwards show that compaction happens during unwinding
        // too.
        f.source->RemoveReceiver(f.listeners[1].get());
        throw std::runtime_error("receiver failed");
    };
    EXPECT_THROW(f.source->Fire(1), std::runtime_error);
    EXPECT_EQ(f.calls, (std::vector<int>{0}));
    EXPECT_EQ(f.source->Entries(), 2u);
    EXPECT_FALSE(f.source->HasWeakHandles());
}

TEST(Emitter, DeferredReceiversShareOneCallBuiltOnce)
{
    Source source;
    DeferredListener first, second;
    std::vector<int> calls;
    Listener direct(5, calls);
    source.AddReceiver(first);
    source.AddReceiver(direct);
    source.AddReceiver(second);
    std::string text = "x";
    EXPECT_TRUE(source.Text(text, 10));
    EXPECT_EQ(text, "x15"); // the direct receiver was called at once
    ASSERT_NE(first.m_p_delivered, nullptr);
    EXPECT_EQ(first.m_p_delivered, second.m_p_delivered);

    // The reference parameter is bound by reference, the value parameter was copied.
    text = "later:";
    // The stored call still carries code 10, so listener 5 appends 15, but it writes into the text
    // as it is now.
    first.m_call(direct);
    EXPECT_EQ(text, "later:15");
}

TEST(Emitter, DirectEmissionAllocatesNothing)
{
    std::vector<int> calls;
    // Room for the ten logged ids is made beforehand, or push_back would allocate inside the
    // counted stretch.
    calls.reserve(64);
    Source source;
    std::vector<std::unique_ptr<Listener>> listeners;
    for (int id = 0; id < 10; ++id)
    {
        listeners.push_back(std::make_unique<Listener>(id, calls));
        source.AddReceiver(*listeners.back());
    }
    // Created after all setup, because it counts from its construction on.
    ZovTest::AllocationCounter counter;
    source.Fire(1);
    EXPECT_EQ(counter.Count(), 0u);
    EXPECT_EQ(calls.size(), 10u);
}
