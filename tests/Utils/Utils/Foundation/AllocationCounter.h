#pragma once

#include <cstddef>

namespace ZovTest
{
// Counts the calling thread's allocations while alive.
class AllocationCounter
{
public:
    AllocationCounter();
    ~AllocationCounter();
    size_t Count() const;
};
} // namespace ZovTest
