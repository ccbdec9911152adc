/*
 * Replaces the global new and delete so that tests can count allocations or make a chosen one
 * fail. The other forms of new end in the plain one, where failure, counting and malloc happen in
 * that order. The total covers all threads, while a counter and a planned failure affect only the
 * thread that set them up.
 */
#include "AllocationCount.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace
{
std::atomic<long> g_allocations{0};
thread_local bool t_counting = false;
thread_local size_t t_count = 0;
thread_local int t_countdown = -1;
} // namespace

namespace ZovTest
{
long AllocationCount()
{
    return g_allocations.load();
}

// Counters on one thread share their state: a second one restarts the count, and the first to be
// destroyed stops it.
AllocationCounter::AllocationCounter()
{
    t_count = 0;
    t_counting = true;
}

AllocationCounter::~AllocationCounter()
{
    t_counting = false;
}

size_t AllocationCounter::Count() const
{
    return t_count;
}

// Lets this many allocations pass and fails the next, once. With 2, the countdown goes 2, 1, 0;
// the third call throws and leaves -1, which means off.
void FailAllocationAfter(int allocations)
{
    t_countdown = allocations;
}
} // namespace ZovTest

void* operator new(std::size_t size)
{
    if (t_countdown >= 0 && t_countdown-- == 0)
        throw std::bad_alloc();
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (t_counting)
        ++t_count;
    // malloc(0) may return null, which would look like a failure, so one byte is asked for
    // instead.
    if (void* memory = std::malloc(size != 0 ? size : 1))
        return memory;
    throw std::bad_alloc();
}

void operator delete(void* memory) noexcept
{
    std::free(memory);
}

void operator delete(void* memory, std::size_t) noexcept
{
    std::free(memory);
}

// The other forms go through the two above, so that the sanitizers see matching pairs.
void* operator new[](std::size_t size)
{
    return operator new(size);
}

void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    // Going through the throwing form means planned failures reach this one too, as a null result.
    try
    {
        return operator new(size);
    }
    catch (const std::bad_alloc&)
    {
        return nullptr;
    }
}

void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    return operator new(size, std::nothrow);
}

void operator delete[](void* memory) noexcept
{
    operator delete(memory);
}

void operator delete[](void* memory, std::size_t) noexcept
{
    operator delete(memory);
}

void operator delete(void* memory, const std::nothrow_t&) noexcept
{
    operator delete(memory);
}

void operator delete[](void* memory, const std::nothrow_t&) noexcept
{
    operator delete(memory);
}
