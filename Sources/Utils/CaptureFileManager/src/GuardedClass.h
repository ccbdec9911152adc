#pragma once

namespace gear_box
{
class GuardedClass;

// One record per running broadcast, kept on the broadcaster's stack frame. The chain lets the owner's
// destructor tell every running broadcast that it must not touch the owner again.
struct Guard
{
    bool dead = false;
    GuardedClass* owner = nullptr;
    Guard* next = nullptr; // older, enclosing broadcast
    Guard* prev = nullptr; // newer, nested broadcast
};

// Base of every source: survives its own destruction from inside one of its broadcasts.
class GuardedClass
{
public:
    GuardedClass() = default;
    GuardedClass(const GuardedClass&) = delete;
    GuardedClass& operator=(const GuardedClass&) = delete;
    virtual ~GuardedClass();

protected:
    virtual void OnBroadcast() {}
    virtual void Compact() {}

    // Registers a guard for the lifetime of one broadcast. When the broadcast ends while the owner
    // still exists (normally or by an exception), the guard is unlinked and the owner compacted.
    class BroadcastScope
    {
    public:
        explicit BroadcastScope(GuardedClass& owner);
        ~BroadcastScope();
        BroadcastScope(const BroadcastScope&) = delete;
        BroadcastScope& operator=(const BroadcastScope&) = delete;

        bool IsDead() const { return m_guard.dead; }

    private:
        Guard m_guard;
    };

    Guard* m_guards = nullptr; // newest running broadcast
};
} // namespace gear_box
