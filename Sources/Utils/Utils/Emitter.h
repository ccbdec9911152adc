#pragma once

// Callback fan-out: an Emitter<T> calls one operation of the callback interface T on every live receiver,
// through weak handles, so receivers need not unsubscribe before they die. Subscribing, unsubscribing or
// destroying receivers, emitting again and destroying the emitter are all allowed during a call.

#include "Utils/Utils/WeakHandle.h"

#include <cstddef>
#include <functional>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

namespace ZOV
{
template<class T> class IReceiver : public EnableWeakHandleFromThis<WeakHandle<IReceiver<T>>>
{
public:
    // The object to call directly, or null to ask for deferred delivery.
    virtual T* GetTarget() = 0;
    // Accepts a call for later delivery.
    virtual void Deliver(const std::function<void(T&)>& call) = 0;
};

template<class T> class ReceiverBase : public IReceiver<T>
{
};

// Base of a class that receives T's calls directly.
template<class T> class Receiver : public T, public ReceiverBase<T>
{
public:
    T* GetTarget() override { return this; }
    void Deliver(const std::function<void(T&)>&) override {}
};

template<class T> class EmitterBase : public EnableWeakHandleFromThis<WeakHandle<EmitterBase<T>>>
{
public:
    EmitterBase() = default;
    // Every entry is reset first, then the handles to the emitter are nulled (the base's destructor).
    ~EmitterBase() override = default;

    // Appends the receiver; subscribing twice means being called twice.
    void AddReceiver(IReceiver<T>& receiver)
    {
        WeakHandle<IReceiver<T>> handle(&receiver);
        m_receivers.push_back(std::move(handle));
    }
    void AddReceiver(IReceiver<T>* receiver)
    {
        if (receiver != nullptr)
            AddReceiver(*receiver);
    }

    // Detaches the first entry of the receiver. During an emission the entry only goes dead; the list is
    // compacted when the outermost emission or removal ends.
    void RemoveReceiver(IReceiver<T>* receiver)
    {
        WeakHandle<EmitterBase<T>> guard(this);
        if (receiver == nullptr)
            return;
        for (WeakHandle<IReceiver<T>>& entry : m_receivers)
        {
            if (entry.Get() == receiver)
            {
                entry.Reset();
                return;
            }
        }
    }

protected:
    // Compaction: once no emission or removal holds a handle on the emitter, dead entries are dropped and
    // the live ones keep their order.
    void OnWeakHandleRemoved() override
    {
        if (this->HasWeakHandles())
            return;
        size_t free = 0;
        while (free < m_receivers.size() && m_receivers[free])
            ++free;
        for (size_t i = free + 1; i < m_receivers.size(); ++i)
        {
            if (m_receivers[i])
                m_receivers[free++] = std::move(m_receivers[i]);
        }
        if (free < m_receivers.size())
            m_receivers.erase(m_receivers.begin() + static_cast<std::ptrdiff_t>(free), m_receivers.end());
    }

    std::vector<WeakHandle<IReceiver<T>>> m_receivers;
};

template<class T> class Emitter : public EmitterBase<T>
{
public:
    // Calls method with the arguments on every live receiver. False when the emitter was destroyed
    // during a call: then nobody else is called and the emitter is not touched again.
    template<class... Params, class... Args> bool Emit(void (T::*method)(Params...), Args&&... args)
    {
        static_assert(sizeof...(Params) == sizeof...(Args), "Emit needs one argument per parameter");
        WeakHandle<EmitterBase<T>> guard(this); // its reset at the end compacts the list
        std::function<void(T&)> deferred;
        // The size is read again each time: receivers added during the emission are called too.
        for (size_t i = 0; i < this->m_receivers.size(); ++i)
        {
            IReceiver<T>* receiver = this->m_receivers[i].Get();
            if (receiver == nullptr)
                continue;
            if (T* target = receiver->GetTarget())
            {
                (target->*method)(args...);
            }
            else
            {
                if (!deferred)
                    deferred = Bind(method, args...);
                if (IReceiver<T>* still = this->m_receivers[i].Get())
                    still->Deliver(deferred);
            }
            if (!guard)
                return false;
        }
        return true;
    }

private:
    // Reference parameters are bound by reference, value parameters copied.
    template<class Param>
    using Bound =
        std::conditional_t<std::is_reference_v<Param>, std::reference_wrapper<std::remove_reference_t<Param>>,
                           std::decay_t<Param>>;

    template<class... Params, class... Args>
    static std::function<void(T&)> Bind(void (T::*method)(Params...), Args&... args)
    {
        return [method, bound = std::tuple<Bound<Params>...>(args...)](T& target)
        {
            std::apply([&](auto&... values) { (target.*method)(Unwrap<Params>(values)...); }, bound);
        };
    }

    template<class Param, class Stored> static decltype(auto) Unwrap(Stored& stored)
    {
        if constexpr (std::is_reference_v<Param>)
            return static_cast<Param>(stored.get());
        else
            return static_cast<const Stored&>(stored);
    }
};
} // namespace ZOV
