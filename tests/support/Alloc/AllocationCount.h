#pragma once

namespace ZovTest
{
// Heap allocations made through the global operator new by every thread since the program started.
// Linking this library replaces operator new for the whole executable.
long AllocationCount();
} // namespace ZovTest
