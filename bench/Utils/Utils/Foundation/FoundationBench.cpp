#include "Utils/Utils/Emitter.h"
#include "Utils/Utils/HashedName.h"
#include "Utils/Utils/Variant.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

namespace
{
std::atomic<size_t> g_allocations{0};
} // namespace

void* operator new(std::size_t size)
{
    g_allocations.fetch_add(1, std::memory_order_relaxed);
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

namespace
{
class ICallback
{
public:
    virtual ~ICallback() = default;
    virtual void OnChanged(unsigned int flags, bool changed) = 0;
};

class Listener final : public ZOV::Receiver<ICallback>
{
public:
    void OnChanged(unsigned int flags, bool) override { benchmark::DoNotOptimize(m_sum += flags); }
    unsigned int m_sum = 0;
};

class Source final : public ZOV::Emitter<ICallback>
{
public:
    bool Changed(unsigned int flags) { return Emit(&ICallback::OnChanged, flags, true); }
};

// The "allocations" counter is per emission and must stay 0.
void EmitToTenDirectReceivers(benchmark::State& state)
{
    Source source;
    std::vector<std::unique_ptr<Listener>> listeners;
    for (int i = 0; i < 10; ++i)
    {
        listeners.push_back(std::make_unique<Listener>());
        source.AddReceiver(*listeners.back());
    }
    const size_t before = g_allocations.load();
    for (auto _ : state)
        benchmark::DoNotOptimize(source.Changed(3));
    state.counters["allocations"] = benchmark::Counter(static_cast<double>(g_allocations.load() - before),
                                                       benchmark::Counter::kAvgIterations);
}
BENCHMARK(EmitToTenDirectReceivers);

void VariantInlineCopyAndRead(benchmark::State& state)
{
    CVariant source;
    source.Set(42u);
    for (auto _ : state)
    {
        CVariant copy(source);
        benchmark::DoNotOptimize(copy.Get<uint32_t>());
    }
}
BENCHMARK(VariantInlineCopyAndRead);

void HashedNameOfATypeTag(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(HashedName("ConfigurationVersion"));
}
BENCHMARK(HashedNameOfATypeTag);
} // namespace
