// A queue between two threads, of the locked type the asynchronous storage halves use.
#include "CallRecorders.h"

#include "Utils/CaptureFileManager/src/QueueTarget.h"

#include <gtest/gtest.h>

#include <thread>

using namespace CaptureFilesStorage;

namespace
{
using LockedQueue = gear_box::LockedQueueTarget<IStorageListener>;

TEST(GearBoxThreads, CallsCrossThreadsInOrderWithTheirOwnArguments)
{
    // Enough calls to make pushes and pops overlap.
    constexpr uint64_t kCount = 5000;
    gear_box::Source<IStorageListener> events;
    LockedQueue queue;
    events.Connect(&queue);

    std::thread producer(
        [&]
        {
            for (uint64_t id = 0; id < kCount; ++id)
            {
                // The name dies with each turn of the loop, so the other thread reads it correctly
                // only from the call's own copy.
                std::string name = "chunk-" + std::to_string(id) + " of a capture with a long name";
                events.Broadcast(&IStorageListener::OnDataChunk, id, name, id % 2 == 1,
                                 std::vector<char>(id % 7, 'x'));
            }
        });

    ZovTest::ListenerRecorder recorder;
    // Only this thread touches the recorder, so its size needs no lock.
    while (recorder.calls.size() < kCount)
    {
        if (auto call = queue.Pop())
            call->Invoke(&recorder);
        else
            std::this_thread::yield();
    }
    // Joined before the assertions, since a failed ASSERT returns at once and destroying a
    // joinable thread ends the program.
    producer.join();

    for (uint64_t id = 0; id < kCount; ++id)
    {
        // For id 9 this gives flag 1 and two x, as 9 % 2 = 1 and 9 % 7 = 2.
        const std::string expected = "OnDataChunk(" + std::to_string(id) + ",chunk-" + std::to_string(id) +
                                     " of a capture with a long name," + std::to_string(id % 2) + ",[" +
                                     std::string(id % 7, 'x') + "])";
        ASSERT_EQ(recorder.calls[id], expected);
    }
    EXPECT_EQ(queue.Pop(), nullptr);
}
} // namespace
