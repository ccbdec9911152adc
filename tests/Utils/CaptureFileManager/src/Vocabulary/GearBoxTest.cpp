/*
 * Checks how a source passes calls to its connected targets and how a queue target keeps such
 * calls for later. The fixture wires one journaling source to recorders whose action runs inside
 * the delivery, so a test can connect, disconnect, throw or destroy the source in the middle of a
 * broadcast and then compare the shared journals of calls and hooks. The queue tests send calls,
 * let the arguments go and invoke what Pop returns on a recorder. The parameterised shapes make
 * the same round trip for the calls of five interfaces and compare the text their recorders
 * produce.
 */
#include "CallRecorders.h"
#include "LogRecorder.h"

#include "Utils/CaptureFileManager/src/QueueTarget.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <stdexcept>

using namespace CaptureFilesStorage;
using namespace ZovTest;

namespace
{
using Journal = std::vector<std::string>;
using ListenerSource = gear_box::Source<IFileListener>;

// Names every object of a test so hooks can say who met whom, even while a target is being destroyed.
struct Names
{
    // Addresses are only compared, never followed, so a lookup also works for an object that is
    // half destroyed. An address nobody registered gives a question mark.
    std::map<const void*, std::string> names;
    std::string operator()(const void* object) const
    {
        const auto found = names.find(object);
        return found != names.end() ? found->second : "?";
    }
};

// A source that journals its hooks and lets the test look at its slots and guards.
class TestSource : public ListenerSource
{
public:
    TestSource(std::string name, Journal& hooks, Names& names)
        : m_name(std::move(name)), m_hooks(hooks), m_names(names)
    {
        // Registered under the address of the base that the hooks receive. The address of the
        // whole object may differ from it, and the lookup would then miss.
        names.names[static_cast<ListenerSource*>(this)] = m_name;
    }

    // Counts null slots too, so during a broadcast it can be larger than the number of connected
    // targets.
    std::size_t Slots() const { return m_targets.size(); }
    // A target that leaves during a broadcast leaves a null in its slot; the slot itself goes when
    // the broadcast is over.
    std::size_t NullSlots() const { return std::count(m_targets.begin(), m_targets.end(), nullptr); }
    // Has to be false again after the outermost broadcast, also when an exception ended it.
    bool Broadcasting() const { return m_guards != nullptr; }

protected:
    void OnBroadcast() override { m_hooks.push_back(m_name + ".OnBroadcast"); }
    void Compact() override
    {
        // Journaled before the base does the real work, so an entry tells that Compact was called,
        // not that a slot was removed.
        m_hooks.push_back(m_name + ".Compact");
        ListenerSource::Compact();
    }
    void OnConnect(gear_box::TargetBase<IFileListener>* target) override
    {
        m_hooks.push_back(m_name + ".OnConnect " + m_names(target));
    }
    void OnDisconnect(gear_box::TargetBase<IFileListener>* target) override
    {
        m_hooks.push_back(m_name + ".OnDisconnect " + m_names(target));
    }

private:
    std::string m_name;
    Journal& m_hooks;
    Names& m_names;
};

// A direct target that journals every OnError it receives as "name:code" and then runs its action.
class Recorder : public gear_box::SelfTarget<Recorder, IFileListener>, public IFileListener
{
public:
    Recorder(std::string name, Journal& calls, Journal& hooks, Names& names)
        : m_name(std::move(name)), m_calls(calls), m_hooks(hooks), m_names(names)
    {
        // Recorder has two bases, and the source knows it by this one. The cast makes the
        // registered address the one that OnConnect and OnDisconnect look up.
        names.names[static_cast<gear_box::TargetBase<IFileListener>*>(this)] = m_name;
    }

    void OnError(uint32_t code) override
    {
        // The call is journaled before the action runs, so whatever the action causes comes after
        // it: A:1 and then A:2 from a nested broadcast.
        m_calls.push_back(m_name + ":" + std::to_string(code));
        if (action)
            action(code);
    }
    // Keeps the address and not a copy, so a test can tell whether it was handed the caller's own
    // object.
    void OnStatsLoaded(const FileStats& stats) override { lastStats = &stats; }

    gear_box::Source<IFileListener>* ConnectedTo() const { return m_source; }

    // Runs inside OnError, while the source is still broadcasting. It gets the code so that it can
    // react to one broadcast only; an action that broadcasts without such a check would call
    // itself without end.
    std::function<void(uint32_t)> action;
    const FileStats* lastStats = nullptr;

protected:
    void OnConnected(gear_box::Source<IFileListener>* source) override
    {
        m_hooks.push_back(m_name + ".OnConnected " + m_names(source));
    }
    void OnDisconnected(gear_box::Source<IFileListener>* source) override
    {
        m_hooks.push_back(m_name + ".OnDisconnected " + m_names(source));
    }

private:
    std::string m_name;
    Journal& m_calls;
    Journal& m_hooks;
    Names& m_names;
};

class GearBox : public ::testing::Test
{
protected:
    GearBox()
    {
        source = std::make_unique<TestSource>("S", hooks, names);
        // All four exist from the start and none is connected. ConnectFirst(3) leaves D free to
        // join later.
        for (const char* name : {"A", "B", "C", "D"})
            targets.push_back(std::make_unique<Recorder>(name, calls, hooks, names));
    }

    Recorder& T(std::size_t i) { return *targets[i]; }
    // Connects the first targets in order, then empties the hook journal so that a test sees only
    // the hooks it causes itself.
    void ConnectFirst(std::size_t count)
    {
        for (std::size_t i = 0; i < count; ++i)
            source->Connect(&T(i));
        hooks.clear();
    }
    // False tells that the source was destroyed while the broadcast ran, so the source must not be
    // touched after that result.
    bool Send(uint32_t code) { return source->Broadcast(&IFileListener::OnError, code); }

    // The journals and names are declared before the source and the targets and so are destroyed
    // after them. The targets still leave their source during teardown, and the hooks of that
    // write here.
    Journal calls;
    Journal hooks;
    Names names;
    std::unique_ptr<TestSource> source;
    std::vector<std::unique_ptr<Recorder>> targets;
};

TEST_F(GearBox, BroadcastReachesTargetsInConnectionOrderWithTheCallersObjects)
{
    ConnectFirst(3);
    EXPECT_TRUE(Send(1));
    EXPECT_EQ(calls, (Journal{"A:1", "B:1", "C:1"}));
    // Compact is called at the end of a broadcast even when no slot is null.
    EXPECT_EQ(hooks, (Journal{"S.OnBroadcast", "S.Compact"}));

    FileStats stats;
    stats.gpu = "a GPU description longer than any small-string buffer";
    EXPECT_TRUE(source->Broadcast(&IFileListener::OnStatsLoaded, stats));
    // Equal addresses show that the reference went through the broadcast without a copy in
    // between.
    EXPECT_EQ(T(0).lastStats, &stats);
    EXPECT_EQ(T(2).lastStats, &stats);
}

TEST_F(GearBox, BroadcastWithoutTargetsStillRunsItsHooks)
{
    // Having nobody to call is no failure, so the result is true.
    EXPECT_TRUE(Send(1));
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(hooks, (Journal{"S.OnBroadcast", "S.Compact"}));
}

// The actor disconnects the victim while it handles code 1. Both are indexes into the three
// connected targets, and calls is the journal of that first broadcast.
struct DisconnectCase
{
    const char* what;
    std::size_t actor;
    std::size_t victim;
    Journal calls;
    Journal second; // a later broadcast
};

class GearBoxDisconnect : public GearBox, public ::testing::WithParamInterface<DisconnectCase>
{
};

TEST_P(GearBoxDisconnect, NoTargetIsSkippedOrCalledTwiceAndNoNullSlotRemains)
{
    const DisconnectCase& c = GetParam();
    ConnectFirst(3);
    T(c.actor).action = [&](uint32_t code)
    {
        // Bound to code 1, so the later broadcast with code 2 leaves the connections alone and
        // shows only what the first one left behind.
        if (code == 1)
            source->Disconnect(&T(c.victim));
    };
    EXPECT_TRUE(Send(1));
    EXPECT_EQ(calls, c.calls);
    EXPECT_EQ(source->NullSlots(), 0u);
    // One of three targets is gone, and its slot was removed before Broadcast returned.
    EXPECT_EQ(source->Slots(), 2u);
    EXPECT_EQ(T(c.victim).ConnectedTo(), nullptr);

    calls.clear();
    EXPECT_TRUE(Send(2));
    EXPECT_EQ(calls, c.second);
}

// In SelfMiddle, B leaves from slot 1. Were the slot erased at once, C would slide from 2 to 1 and
// a loop moving on to 2 would miss it; a null slot keeps C in place. In EarlierOne the same shift
// would happen behind the loop's back with A. A victim not reached yet, as in NextOne and
// LaterOne, gets no call at all.
INSTANTIATE_TEST_SUITE_P(
    Cases, GearBoxDisconnect,
    ::testing::Values(DisconnectCase{"SelfFirst", 0, 0, {"A:1", "B:1", "C:1"}, {"B:2", "C:2"}},
                      DisconnectCase{"SelfMiddle", 1, 1, {"A:1", "B:1", "C:1"}, {"A:2", "C:2"}},
                      DisconnectCase{"SelfLast", 2, 2, {"A:1", "B:1", "C:1"}, {"A:2", "B:2"}},
                      DisconnectCase{"NextOne", 0, 1, {"A:1", "C:1"}, {"A:2", "C:2"}},
                      DisconnectCase{"LaterOne", 0, 2, {"A:1", "B:1"}, {"A:2", "B:2"}},
                      DisconnectCase{"EarlierOne", 2, 0, {"A:1", "B:1", "C:1"}, {"B:2", "C:2"}}),
    [](const auto& info) { return std::string(info.param.what); });

TEST_F(GearBox, TargetConnectedDuringBroadcastGetsTheSameCallLast)
{
    ConnectFirst(3);
    T(1).action = [&](uint32_t)
    {
        // D is appended behind C while B is being called. The running broadcast must notice that
        // the list has grown, and it must cope with the list's storage moving when it grows.
        source->Connect(&T(3));
    };
    EXPECT_TRUE(Send(7));
    EXPECT_EQ(calls, (Journal{"A:7", "B:7", "C:7", "D:7"}));
}

TEST_F(GearBox, ReconnectingMovesTheTargetToTheEndOnce)
{
    ConnectFirst(2);
    source->Connect(&T(0));
    // The new connection is announced before the old one is dropped. OnDisconnected therefore
    // comes last although the target is connected, and a handler must not take it as a sign that
    // no source is left.
    EXPECT_EQ(hooks, (Journal{"S.OnConnect A", "A.OnConnected S", "S.OnDisconnect A", "A.OnDisconnected S"}));
    EXPECT_EQ(T(0).ConnectedTo(), source.get());
    EXPECT_EQ(source->Slots(), 2u);
    Send(1);
    // A moved from the first slot to the end and is called once, not once per connection.
    EXPECT_EQ(calls, (Journal{"B:1", "A:1"}));
}

TEST_F(GearBox, ConnectingToAnotherSourceLeavesTheFirst)
{
    ConnectFirst(1);
    TestSource other("S2", hooks, names);
    other.Connect(&T(0));
    EXPECT_EQ(hooks,
              (Journal{"S2.OnConnect A", "A.OnConnected S2", "S.OnDisconnect A", "A.OnDisconnected S"}));
    // Leaving S is reported after joining S2, and it must not clear the link to S2.
    EXPECT_EQ(T(0).ConnectedTo(), &other);
    EXPECT_EQ(source->Slots(), 0u);
    other.Broadcast(&IFileListener::OnError, 3u);
    // S has no slot left, so code 4 reaches nobody and the journal holds just A:3.
    Send(4);
    EXPECT_EQ(calls, (Journal{"A:3"}));
}

TEST_F(GearBox, DisconnectOfAnUnknownTargetChangesNothing)
{
    ConnectFirst(2);
    source->Disconnect(&T(2));
    source->Disconnect(nullptr);
    // Neither hook runs for a target that was not connected.
    EXPECT_TRUE(hooks.empty());
    EXPECT_EQ(source->Slots(), 2u);

    // A null slot left by a target that went during the broadcast is no target either.
    T(0).action = [&](uint32_t)
    {
        source->Disconnect(&T(0));
        // A search for null would now find the slot that A has just emptied. Taking it for a
        // target would mean disconnecting through a null pointer.
        source->Disconnect(nullptr);
    };
    EXPECT_TRUE(Send(1));
    EXPECT_EQ(calls, (Journal{"A:1", "B:1"}));
    EXPECT_EQ(source->Slots(), 1u);
}

TEST_F(GearBox, ConnectingNullIsRefused)
{
    ZovTest::ScopedLogCapture capture;
    source->Connect(nullptr);
    // The log line is the text of the failed condition, a colon and an empty message.
    EXPECT_EQ(capture.Messages(), (Journal{"target != nullptr: "}));
    EXPECT_EQ(source->Slots(), 0u);
    EXPECT_TRUE(Send(1));
}

TEST_F(GearBox, DestroyedTargetLeavesItsSource)
{
    ConnectFirst(3);
    // The vector keeps an empty pointer at index 1, so T(1) must not be used from here on.
    targets[1].reset();
    // B's own OnDisconnected is missing because B leaves in the destructor of a base class, when
    // the override in Recorder can no longer be reached.
    EXPECT_EQ(hooks, (Journal{"S.OnDisconnect B"}));
    Send(1);
    EXPECT_EQ(calls, (Journal{"A:1", "C:1"}));
}

TEST_F(GearBox, DestroyedSourceDisconnectsTargetsLastToFirst)
{
    ConnectFirst(3);
    source.reset();
    // Here it is the source's hooks that are missing: its TestSource part is already destroyed
    // when the base lets the targets go.
    EXPECT_EQ(hooks, (Journal{"C.OnDisconnected S", "B.OnDisconnected S", "A.OnDisconnected S"}));
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_EQ(T(i).ConnectedTo(), nullptr);
}

TEST_F(GearBox, SourceDestroyedInsideACallStopsTheBroadcast)
{
    ConnectFirst(3);
    T(1).action = [&](uint32_t)
    {
        // Destroys the source whose Broadcast is still on the stack. Once B returns, the loop has
        // to learn of this without reading any member of the source.
        source.reset();
    };
    EXPECT_FALSE(Send(1));
    EXPECT_EQ(calls, (Journal{"A:1", "B:1"}));
    // The back pointers must be cleared, C's included though it was never called; otherwise a
    // recorder would later try to leave a source that no longer exists.
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_EQ(T(i).ConnectedTo(), nullptr);
}

TEST_F(GearBox, SourceDestroyedInsideANestedBroadcastStopsTheEnclosingOnesToo)
{
    ConnectFirst(3);
    // Starts as true so that the check below fails unless the nested broadcast ran and returned
    // false.
    bool inner = true;
    TestSource* raw = source.get();
    T(0).action = [&](uint32_t code)
    {
        if (code == 1)
            inner = raw->Broadcast(&IFileListener::OnError, 2u);
    };
    T(1).action = [&](uint32_t code)
    {
        if (code == 2)
            source.reset();
    };
    EXPECT_FALSE(raw->Broadcast(&IFileListener::OnError, 1u));
    EXPECT_FALSE(inner);
    // A gets 1 and sends 2; A and B get 2, and B destroys the source. The inner broadcast stops
    // before C, and the outer one, still at A, stops before B.
    EXPECT_EQ(calls, (Journal{"A:1", "A:2", "B:2"}));
}

TEST_F(GearBox, NestedBroadcastReachesEveryTargetAndCompactionWaitsForTheOutermost)
{
    ConnectFirst(3);
    // No count in this test can be 99, so the check also fails if C never gets code 1.
    std::size_t nullSlotsSeenByC = 99;
    T(0).action = [&](uint32_t code)
    {
        if (code == 1)
        {
            EXPECT_TRUE(Send(2));
        }
    };
    T(1).action = [&](uint32_t code)
    {
        if (code == 2)
            source->Disconnect(&T(1));
    };
    T(2).action = [&](uint32_t code)
    {
        if (code == 1)
            nullSlotsSeenByC = source->NullSlots();
    };
    EXPECT_TRUE(Send(1));
    // B leaves while it handles 2, so the outer broadcast finds a null in its slot and goes on
    // from A to C; there is no B:1.
    EXPECT_EQ(calls, (Journal{"A:1", "A:2", "B:2", "C:2", "C:1"}));
    EXPECT_EQ(nullSlotsSeenByC, 1u);
    EXPECT_EQ(source->Slots(), 2u);
    EXPECT_EQ(source->NullSlots(), 0u);
    // Compact is called at the end of the nested broadcast as well, but it must leave the slots
    // alone while an outer one is running. That is why there are two entries and C still saw a
    // null slot when it got code 1.
    EXPECT_EQ(hooks, (Journal{"S.OnBroadcast", "S.OnBroadcast", "S.OnDisconnect B", "B.OnDisconnected S",
                              "S.Compact", "S.Compact"}));
}

TEST_F(GearBox, ThrowingTargetLeavesTheGuardChainConsistent)
{
    ConnectFirst(3);
    T(0).action = [&](uint32_t code)
    {
        if (code == 1)
        {
            // Leaves a null slot behind, so that the exception has something to clean up after.
            // The nested broadcast then passes over A and starts with B.
            source->Disconnect(&T(0));
            Send(2);
        }
    };
    T(1).action = [&](uint32_t code)
    {
        // The exception passes through the nested broadcast and then the outer one, so both have
        // to be unwound in order.
        if (code == 2)
            throw std::runtime_error("target failed");
    };
    EXPECT_THROW(Send(1), std::runtime_error);
    // Both broadcasts must take back their guard while the exception unwinds them. A guard left
    // behind would make the source look busy for good.
    EXPECT_FALSE(source->Broadcasting());
    EXPECT_EQ(source->NullSlots(), 0u);
    EXPECT_EQ(source->Slots(), 2u);

    calls.clear();
    EXPECT_TRUE(Send(3));
    EXPECT_EQ(calls, (Journal{"B:3", "C:3"}));
}

// Queues

struct HookedQueue : gear_box::QueueTarget<IStorage>
{
    // Has to be set before the first push or Pop, because the hooks use the pointer without a
    // check.
    Journal* hooks = nullptr;
    void OnPushed() override { hooks->push_back("OnPushed"); }
    void Lock() override { hooks->push_back("Lock"); }
    void Unlock() override { hooks->push_back("Unlock"); }
};

TEST(GearBoxQueue, PushAndPopRunInsideLockAndUnlock)
{
    Journal hooks;
    HookedQueue queue;
    queue.hooks = &hooks;
    EXPECT_EQ(queue.Pop(), nullptr);
    // Looking into an empty queue takes the lock as well, and the lock is released although
    // nothing is found.
    EXPECT_EQ(hooks, (Journal{"Lock", "Unlock"}));

    gear_box::Source<IStorage> source;
    source.Connect(&queue);
    hooks.clear();
    EXPECT_TRUE(source.Broadcast(&IStorage::ListFiles));
    // OnPushed runs while the lock is held, so an override that called Pop there would enter Lock
    // a second time.
    EXPECT_EQ(hooks, (Journal{"Lock", "OnPushed", "Unlock"}));
}

TEST(GearBoxQueue, QueuedCallsOwnTheirArgumentsAndComeOutOldestFirst)
{
    gear_box::Source<IStorage> source;
    gear_box::QueueTarget<IStorage> queue;
    source.Connect(&queue);
    {
        // The strings end with this scope, before the first Pop. A queued call that held
        // references would then read destroyed objects.
        std::string name = "a capture name longer than the small-string buffer";
        std::string path = "remote/path";
        source.Broadcast(&IStorage::DeleteCapture, 4u, name, path);
        // Changing the variable between two broadcasts shows when the copy is made: the first call
        // keeps the long name, the second carries the new one.
        name.assign("changed");
        source.Broadcast(&IStorage::LoadStats, 9u, name, std::string("tmp"));
        source.Broadcast(&IStorage::CancelRequest, 9u);
    }
    StorageRecorder storage;
    while (auto call = queue.Pop())
        call->Invoke(&storage);
    EXPECT_EQ(storage.calls,
              (Journal{"DeleteCapture(4,a capture name longer than the small-string buffer,remote/path)",
                       "LoadStats(9,changed,tmp)", "CancelRequest(9)"}));
}

TEST(GearBoxQueue, DestroyedQueueDropsItsCallsUninvokedAndLeavesTheSource)
{
    auto thumbnail = std::make_shared<std::vector<unsigned char>>(16, 0xFF);
    // Declared outside the scope so that it outlives the queue and can be asked about its targets
    // afterwards.
    gear_box::Source<IStorageListener> source;
    {
        gear_box::QueueTarget<IStorageListener> queue;
        source.Connect(&queue);
        FileStats stats;
        stats.thumbnail = thumbnail;
        source.Broadcast(&IStorageListener::OnStatsLoaded, 1u, stats);
        source.Broadcast(&IStorageListener::OnStatsLoaded, 2u, stats);
        // One owner is the local pointer, one is stats, and each of the two queued calls holds its
        // own copy of stats: 1 + 1 + 2 = 4.
        EXPECT_EQ(thumbnail.use_count(), 4);
    }
    // The end of the scope destroyed stats and the queue together with both calls, which leaves
    // the local pointer alone.
    EXPECT_EQ(thumbnail.use_count(), 1);
    EXPECT_FALSE(source.HasTargets());
}

// A popped call forwarded through a second source reaches direct targets (invoked) and queued ones
// (cloned), like the pumps of an asynchronous stack do it.
TEST(GearBoxQueue, ForwardedCallReachesDirectAndQueuedTargets)
{
    struct Direct : gear_box::SelfTarget<Direct, IStorage>, StorageRecorder
    {
    };
    gear_box::Source<IStorage> first;
    gear_box::QueueTarget<IStorage> inbox;
    first.Connect(&inbox);
    first.Broadcast(&IStorage::ImportCapture, 5u, std::string("/outside/x.zov_frame"));

    gear_box::Source<IStorage> second;
    Direct direct;
    gear_box::QueueTarget<IStorage> outbox;
    second.Connect(&direct);
    second.Connect(&outbox);
    // The popped call lasts only until the end of this statement, so the outbox needs a call of
    // its own to keep.
    second.Broadcast(*inbox.Pop());
    EXPECT_EQ(inbox.Pop(), nullptr);

    StorageRecorder later;
    outbox.Pop()->Invoke(&later);
    EXPECT_EQ(direct.calls, (Journal{"ImportCapture(5,/outside/x.zov_frame)"}));
    EXPECT_EQ(later.calls, direct.calls);
}

// Every call shape the storage stacks carry: broadcast with temporaries to a queue, then invoked after
// the temporaries are gone, once as popped and once as a clone of the popped call.
template<typename I, typename R>
Journal ThroughQueue(const std::function<void(gear_box::Source<I>&)>& broadcast)
{
    gear_box::Source<I> source;
    gear_box::QueueTarget<I> queue;
    source.Connect(&queue);
    broadcast(source);
    R recorder;
    while (auto call = queue.Pop())
    {
        call->Invoke(&recorder);
        // Cloning after Invoke also shows that invoking leaves the stored arguments intact and
        // does not move them out.
        call->Clone()->Invoke(&recorder);
    }
    return recorder.calls;
}

StorageFile SampleFile()
{
    // The values differ from field to field, so swapped fields show. The -5 checks the sign, and
    // 0x10004 does not fit 16 bits: cut short, it would be 4.
    return StorageFile{"f.zov_frame", "p", -5, 6, 7, 0x10004};
}

FileStats SampleStats()
{
    FileStats stats;
    stats.device = "dev";
    stats.gpu = "gpu";
    stats.api = "DirectX 12";
    stats.application = "app";
    stats.systemInfo = "sys";
    stats.width = 640;
    stats.height = 480;
    stats.thumbnailWidth = 2;
    stats.thumbnailHeight = 1;
    stats.size = 99;
    stats.thumbnail =
        std::make_shared<std::vector<unsigned char>>(std::vector<unsigned char>{'x', 'B', 'G', 'y'});
    // The range covers indexes 1 and 2 of the buffer, so x, B, G, y gives BG. The raw pointers
    // stay valid in every copy because the copies share the buffer through thumbnail.
    stats.thumbnailBegin = stats.thumbnail->data() + 1;
    stats.thumbnailEnd = stats.thumbnail->data() + 3;
    return stats;
}

struct ShapeCase
{
    // Becomes the tail of the test name, so it has to be unique within its suite and made of
    // letters, digits and underscores.
    const char* what;
    std::function<Journal()> run;
    std::string expected;
};

class GearBoxCallShapes : public ::testing::TestWithParam<ShapeCase>
{
};

TEST_P(GearBoxCallShapes, QueuedCallCarriesCopiesOfItsArguments)
{
    const ShapeCase& c = GetParam();
    // The same text twice: once from the popped call and once from its clone.
    EXPECT_EQ(c.run(), (Journal{c.expected, c.expected}));
}

// Wraps a broadcast into a run without parameters, so cases for different interfaces fit into the
// one ShapeCase type.
template<typename I, typename R>
std::function<Journal()> Shape(std::function<void(gear_box::Source<I>&)> broadcast)
{
    // Captures by value, since the returned function is called long after the parameter is gone.
    return [broadcast]
    {
        return ThroughQueue<I, R>(broadcast);
    };
}

using StorageSource = gear_box::Source<IStorage>;
using EventSource = gear_box::Source<IStorageListener>;
using ManagerSource = gear_box::Source<IStorageManagerListener>;
using FileSource = gear_box::Source<IFileListener>;
using ProgressSource = gear_box::Source<IProgressListener>;
// Function pointers with the template arguments already fixed. That lets a lambda convert to the
// std::function parameter; the interface could not be deduced from a lambda.
const auto S = Shape<IStorage, StorageRecorder>;
const auto E = Shape<IStorageListener, ListenerRecorder>;
const auto M = Shape<IStorageManagerListener, ManagerListenerRecorder>;
const auto F = Shape<IFileListener, FileListenerRecorder>;
const auto P = Shape<IProgressListener, ProgressListenerRecorder>;
// The 65540 is 0x10004 from SampleFile in decimal.
const std::string kFile = "{f.zov_frame,p,-5,6,7,65540}";
const std::string kStats = "{dev,gpu,DirectX 12,app,sys,640x480,2x1,99,BG}";

// The id 1ull << 40 is 1099511627776 and would arrive as 0 if it were narrowed to 32 bits.
// RenameCapture sends 0x10004, which 16 bits would turn into 4.
INSTANTIATE_TEST_SUITE_P(
    Storage, GearBoxCallShapes,
    ::testing::Values(
        ShapeCase{"ListFiles", S([](StorageSource& s) { s.Broadcast(&IStorage::ListFiles); }), "ListFiles()"},
        ShapeCase{"CancelRequest",
                  S([](StorageSource& s) { s.Broadcast(&IStorage::CancelRequest, 1ull << 40); }),
                  "CancelRequest(1099511627776)"},
        ShapeCase{"ImportCapture",
                  S([](StorageSource& s) { s.Broadcast(&IStorage::ImportCapture, 2u, std::string("/in")); }),
                  "ImportCapture(2,/in)"},
        ShapeCase{"FetchCapture",
                  S([](StorageSource& s) { s.Broadcast(&IStorage::FetchCapture, 3u, SampleFile()); }),
                  "FetchCapture(3," + kFile + ")"},
        ShapeCase{"DeleteCapture",
                  S([](StorageSource& s)
                    { s.Broadcast(&IStorage::DeleteCapture, 4u, std::string("n"), std::string("p")); }),
                  "DeleteCapture(4,n,p)"},
        ShapeCase{"RenameCapture",
                  S([](StorageSource& s)
                    { s.Broadcast(&IStorage::RenameCapture, 0x10004u, std::string("n"), std::string("m")); }),
                  "RenameCapture(65540,n,m)"},
        ShapeCase{"LoadStats",
                  S([](StorageSource& s)
                    { s.Broadcast(&IStorage::LoadStats, 5u, std::string("n"), std::string("p")); }),
                  "LoadStats(5,n,p)"},
        ShapeCase{"CopyCapture",
                  S([](StorageSource& s)
                    { s.Broadcast(&IStorage::CopyCapture, 6u, SampleFile(), std::string("/dest")); }),
                  "CopyCapture(6," + kFile + ",/dest)"},
        ShapeCase{"WriteChunk",
                  S(
                      [](StorageSource& s) {
                          s.Broadcast(&IStorage::WriteChunk, 7u, std::string("c"), true,
                                      std::vector<char>{'h', 'i'});
                      }),
                  "WriteChunk(7,c,1,[hi])"}),
    [](const auto& info) { return std::string(info.param.what); });

INSTANTIATE_TEST_SUITE_P(
    Events, GearBoxCallShapes,
    ::testing::Values(
        ShapeCase{
            "OnFileList",
            E(
                [](EventSource& s) {
                    // The second entry is value-initialised and has to come through as empty names
                    // and zeros, next to a filled one.
                    s.Broadcast(&IStorageListener::OnFileList, std::vector<StorageFile>{SampleFile(), {}});
                }),
            "OnFileList(" + kFile + "{,,0,0,0,0})"},
        ShapeCase{"OnError", E([](EventSource& s) { s.Broadcast(&IStorageListener::OnError, 7u); }),
                  "OnError(7)"},
        ShapeCase{"OnRequestCancelled",
                  E([](EventSource& s) { s.Broadcast(&IStorageListener::OnRequestCancelled, 8u); }),
                  "OnRequestCancelled(8)"},
        ShapeCase{"OnRequestCompleted",
                  E([](EventSource& s) { s.Broadcast(&IStorageListener::OnRequestCompleted, 9u); }),
                  "OnRequestCompleted(9)"},
        ShapeCase{"OnRequestError",
                  E([](EventSource& s) { s.Broadcast(&IStorageListener::OnRequestError, 1u, 11u); }),
                  "OnRequestError(1,11)"},
        ShapeCase{"OnRequestProgress",
                  E([](EventSource& s) { s.Broadcast(&IStorageListener::OnRequestProgress, 2u, 0.5f); }),
                  "OnRequestProgress(2,50%)"},
        ShapeCase{"OnStatsLoaded",
                  E([](EventSource& s) { s.Broadcast(&IStorageListener::OnStatsLoaded, 3u, SampleStats()); }),
                  "OnStatsLoaded(3," + kStats + ")"},
        ShapeCase{
            "OnCaptureDeleted",
            E([](EventSource& s)
              { s.Broadcast(&IStorageListener::OnCaptureDeleted, 4u, std::string("n"), std::string("p")); }),
            "OnCaptureDeleted(4,n,p)"},
        ShapeCase{
            "OnCaptureRenamed",
            E([](EventSource& s)
              { s.Broadcast(&IStorageListener::OnCaptureRenamed, 4u, std::string("o"), std::string("n")); }),
            "OnCaptureRenamed(4,o,n)"},
        ShapeCase{"OnDataChunk",
                  E(
                      [](EventSource& s) {
                          s.Broadcast(&IStorageListener::OnDataChunk, 5u, std::string("d"), false,
                                      std::vector<char>{'z'});
                      }),
                  "OnDataChunk(5,d,0,[z])"}),
    [](const auto& info) { return std::string(info.param.what); });

// The null file is cast because a bare nullptr has no pointer type of its own to deduce. The queue
// carries the pointer value only, so the recorder prints null.
INSTANTIATE_TEST_SUITE_P(
    Listeners, GearBoxCallShapes,
    ::testing::Values(
        ShapeCase{"ManagerDestroyed",
                  M([](ManagerSource& s) { s.Broadcast(&IStorageManagerListener::OnManagerDestroyed); }),
                  "OnManagerDestroyed()"},
        ShapeCase{"NewFile",
                  M([](ManagerSource& s)
                    { s.Broadcast(&IStorageManagerListener::OnNewFile, static_cast<IFile*>(nullptr)); }),
                  "OnNewFile(null)"},
        ShapeCase{"FilesListed",
                  M([](ManagerSource& s) { s.Broadcast(&IStorageManagerListener::OnFilesListed, true); }),
                  "OnFilesListed(1)"},
        ShapeCase{"ManagerError",
                  M([](ManagerSource& s) { s.Broadcast(&IStorageManagerListener::OnError, 3u); }),
                  "OnError(3)"},
        ShapeCase{"FileRemoved", F([](FileSource& s) { s.Broadcast(&IFileListener::OnRemoved); }),
                  "OnRemoved()"},
        ShapeCase{"FileError", F([](FileSource& s) { s.Broadcast(&IFileListener::OnError, 2u); }),
                  "OnError(2)"},
        ShapeCase{"FileStats",
                  F([](FileSource& s) { s.Broadcast(&IFileListener::OnStatsLoaded, SampleStats()); }),
                  "OnStatsLoaded(" + kStats + ")"},
        ShapeCase{
            "ProgressCompleted",
            P([](ProgressSource& s) { s.Broadcast(&IProgressListener::OnCaptureFileProgressCompleted); }),
            "OnCaptureFileProgressCompleted()"},
        ShapeCase{
            "ProgressError",
            P([](ProgressSource& s) { s.Broadcast(&IProgressListener::OnCaptureFileProgressError, 5u); }),
            "OnCaptureFileProgressError(5)"},
        ShapeCase{"Progress",
                  P([](ProgressSource& s) { s.Broadcast(&IProgressListener::OnCaptureFileProgress, 0.25f); }),
                  "OnCaptureFileProgress(25%)"}),
    [](const auto& info) { return std::string(info.param.what); });
} // namespace
