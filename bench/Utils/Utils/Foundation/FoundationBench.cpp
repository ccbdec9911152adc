/*
 * Times three small building blocks: an emission to ten receivers, copying a variant and reading
 * it back, and making a HashedName from a literal. For the emission, Source passes its flags to
 * Emit, which calls OnChanged on the registered Listener objects, and each adds them to its own
 * sum.
 */
#include "AllocationCount.h"

#include "Utils/Utils/Emitter.h"
#include "Utils/Utils/HashedName.h"
#include "Utils/Utils/Variant.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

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
    // Passing the sum to DoNotOptimize keeps the compiler from dropping the receiver's work.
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
    // Read after the receivers are registered, so their allocations are not counted. The
    // difference is divided by the iterations: 20 allocations over 10 emissions would show as 2.
    const long before = ZovTest::AllocationCount();
    for (auto _ : state)
        benchmark::DoNotOptimize(source.Changed(3));
    state.counters["allocations"] = benchmark::Counter(
        static_cast<double>(ZovTest::AllocationCount() - before), benchmark::Counter::kAvgIterations);
}
BENCHMARK(EmitToTenDirectReceivers);

void VariantInlineCopyAndRead(benchmark::State& state)
{
    CVariant source;
    // Stored as an unsigned int and read back below as uint32_t, so the read needs no other type.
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
