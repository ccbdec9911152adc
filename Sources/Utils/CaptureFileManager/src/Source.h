#pragma once

#include "Utils/CaptureFileManager/src/Calls.h"
#include "Utils/CaptureFileManager/src/GuardedClass.h"
#include "Utils/Logging/Log.h"

#include <algorithm>
#include <cstddef>
#include <type_traits>
#include <vector>

namespace gear_box
{
template<typename I> class Source;

// Receiving end of a source's broadcasts; connected to at most one source at a time.
template<typename I> class TargetBase
{
public:
    TargetBase() = default;
    TargetBase(const TargetBase&) = delete;
    TargetBase& operator=(const TargetBase&) = delete;
    virtual ~TargetBase()
    {
        if (m_source != nullptr)
            m_source->Disconnect(this);
    }

    virtual bool IsQueued() const = 0;

protected:
    virtual void OnConnected(Source<I>*) {}
    virtual void OnDisconnected(Source<I>*) {}

    Source<I>* m_source = nullptr;

private:
    friend class Source<I>;
};

// A target on which broadcast operations are called at once, on the I part of the deriving class.
template<typename I> class Target : public TargetBase<I>
{
public:
    bool IsQueued() const override { return false; }
    virtual I* GetInterface() = 0;
};

// A direct target whose deriving class Self implements I itself: the calls land on Self's I part.
template<typename Self, typename I> class SelfTarget : public Target<I>
{
public:
    I* GetInterface() override { return static_cast<Self*>(this); }
};

// A target that receives each call as an object; the object lives only during Push (Clone to keep it).
template<typename I> class ProxyTarget : public TargetBase<I>
{
public:
    bool IsQueued() const override { return true; }
    virtual void Push(const CallBase<I>& call) = 0;
};

// Broadcasts operations of I to its targets in connection order. Targets may be connected,
// disconnected or destroyed during a broadcast, broadcasts may nest, and the source itself may be
// destroyed from inside a target's call.
template<typename I> class Source : public GuardedClass
{
    template<typename T> struct Identity
    {
        using Type = T;
    };

public:
    Source() = default;
    ~Source() override
    {
        while (!m_targets.empty())
        {
            TargetBase<I>* target = m_targets.back();
            if (target == nullptr)
                m_targets.pop_back();
            else
                Disconnect(target);
        }
    }

    // Attaches target at the end of the order, detaching it from its previous source (this one too).
    void Connect(TargetBase<I>* target)
    {
        if (!ZOV_CHECK(target != nullptr))
            return;
        OnConnect(target);
        target->OnConnected(this);
        m_targets.push_back(target);
        if (target->m_source != nullptr)
            target->m_source->Disconnect(target);
        target->m_source = this;
    }

    void Disconnect(TargetBase<I>* target)
    {
        if (target == nullptr)
            return;
        const auto slot = std::find(m_targets.begin(), m_targets.end(), target);
        if (slot == m_targets.end())
            return;
        // A running broadcast walks the vector by index: keep the indices, compact afterwards.
        if (m_guards != nullptr)
            *slot = nullptr;
        else
            m_targets.erase(slot);
        if (target->m_source == this)
            target->m_source = nullptr;
        OnDisconnect(target);
        target->OnDisconnected(this);
    }

    bool HasTargets() const
    {
        return std::any_of(m_targets.begin(), m_targets.end(),
                           [](const TargetBase<I>* t) { return t != nullptr; });
    }
    bool IsConnected(const TargetBase<I>* target) const
    {
        return target != nullptr && std::find(m_targets.begin(), m_targets.end(), target) != m_targets.end();
    }

    // Calls method(args...) on every target; false when the source was destroyed meanwhile. Direct
    // targets get the caller's own argument objects; queued ones a call object that they clone.
    template<typename... P> bool Broadcast(void (I::*method)(P...), typename Identity<P>::Type... args)
    {
        static_assert((std::is_same_v<P, Param<std::decay_t<P>>> && ...),
                      "operations take numbers and pointers by value, other arguments by const reference");
        return Deliver(BorrowedCall<I, std::decay_t<P>...>(method, args...));
    }

    // Forwards an existing call object (a popped queued call, for instance).
    void Broadcast(const CallBase<I>& call) { Deliver(call); }

protected:
    void Compact() override
    {
        if (m_guards != nullptr)
            return;
        m_targets.erase(std::remove(m_targets.begin(), m_targets.end(), nullptr), m_targets.end());
    }
    virtual void OnConnect(TargetBase<I>*) {}
    virtual void OnDisconnect(TargetBase<I>*) {}

    std::vector<TargetBase<I>*> m_targets;

private:
    // Direct targets invoke the call, queued ones get it pushed; false when the source was destroyed
    // meanwhile.
    bool Deliver(const CallBase<I>& call)
    {
        BroadcastScope scope(*this);
        OnBroadcast();
        for (std::size_t i = 0; i < m_targets.size(); ++i)
        {
            TargetBase<I>* target = m_targets[i];
            if (target != nullptr)
            {
                if (target->IsQueued())
                    static_cast<ProxyTarget<I>*>(target)->Push(call);
                else
                    call.Invoke(static_cast<Target<I>*>(target)->GetInterface());
            }
            if (scope.IsDead())
                return false;
        }
        return true;
    }
};
} // namespace gear_box
