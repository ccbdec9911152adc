/*
 * Replaces the global operator new and delete so that a per-thread countdown can make one chosen
 * allocation fail.
 */
#include "FailingAllocation.h"

#include <cstdlib>
#include <new>

namespace
{
thread_local int t_countdown = -1;
}

void ZovTest::FailAllocationAfter(int allocations)
{
    t_countdown = allocations;
}

void* operator new(std::size_t size)
{
    // With 2 set, two allocations succeed, the third throws and leaves -1, so later ones succeed
    // again.
    if (t_countdown >= 0 && t_countdown-- == 0)
        throw std::bad_alloc();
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
