#pragma once

#include <cstddef>

// Linking this library replaces the global operator new and delete for the whole executable; every form
// of them goes through one counting (and, on demand, failing) allocation.
namespace ZovTest
{
// Heap allocations made through the global operator new by every thread since the program started.
long AllocationCount();

// Counts the calling thread's allocations while alive.
class AllocationCounter
{
public:
    AllocationCounter();
    ~AllocationCounter();
    size_t Count() const;
};

// Makes the calling thread's allocation after `allocations` more allocations throw std::bad_alloc
// (0: the next one); a negative count switches failing off.
void FailAllocationAfter(int allocations);
} // namespace ZovTest
