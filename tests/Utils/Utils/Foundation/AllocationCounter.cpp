/*
 * Replaces the global operator new and delete with malloc-based ones that count allocations per
 * thread while a counter lives; counters on one thread share a single count, so they cannot be
 * nested.
 */
#include "AllocationCounter.h"

#include <cstdlib>
#include <new>

namespace
{
thread_local bool t_counting = false;
thread_local size_t t_count = 0;
} // namespace

namespace ZovTest
{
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
} // namespace ZovTest

void* operator new(std::size_t size)
{
    if (t_counting)
        ++t_count;
    // malloc(0) may return null, which would look like a failure.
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
