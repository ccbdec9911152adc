#pragma once

namespace ZovTest
{
// Makes the calling thread's allocation after `allocations` more allocations throw std::bad_alloc
// (0: the next one); a negative count switches failing off.
void FailAllocationAfter(int allocations);
} // namespace ZovTest
