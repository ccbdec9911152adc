#pragma once

namespace ZOV
{
template<class X> class WeakHandle;
template<class Handle> class EnableWeakHandleFromThis;

// Base of an object that weak handles can point at: it keeps the list of those handles and nulls them
// all when it is destroyed.
template<class X> class EnableWeakHandleFromThis<WeakHandle<X>>
{
public:
    EnableWeakHandleFromThis() = default;
    // Handles point at one object; a copy starts without any.
    EnableWeakHandleFromThis(const EnableWeakHandleFromThis&) = delete;
    EnableWeakHandleFromThis& operator=(const EnableWeakHandleFromThis&) = delete;

protected:
    // Called after a handle has been linked to this object.
    virtual void OnWeakHandleAdded() {}
    // Called after a handle has been unlinked from this object by its Reset (not by this destructor).
    virtual void OnWeakHandleRemoved() {}

public:
    virtual ~EnableWeakHandleFromThis()
    {
        while (m_p_head != nullptr)
            m_p_head->Unlink();
    }

    // True while any handle points at this object.
    bool HasWeakHandles() const { return m_p_head != nullptr; }

private:
    friend class WeakHandle<X>;

    WeakHandle<X>* m_p_head = nullptr;
};

// An intrusive weak pointer: the target keeps every handle in a list and nulls them when it dies.
// Movable, not copyable; not thread-safe (an object and its handles are used on one thread at a time).
template<class X> class WeakHandle
{
public:
    using Target = EnableWeakHandleFromThis<WeakHandle<X>>;

    WeakHandle() = default;
    explicit WeakHandle(X* object) { Attach(object); }
    // The target holds at least one of the two handles throughout, so its hooks never see it unwatched.
    WeakHandle(WeakHandle&& source) noexcept
    {
        if (Target* target = source.m_p_target)
        {
            Link(target);
            target->OnWeakHandleAdded();
            source.Reset();
        }
    }
    WeakHandle& operator=(WeakHandle&& source) noexcept
    {
        if (this != &source)
        {
            Attach(source.Get());
            source.Reset();
        }
        return *this;
    }
    WeakHandle(const WeakHandle&) = delete;
    WeakHandle& operator=(const WeakHandle&) = delete;
    ~WeakHandle() { Reset(); }

    // Re-points the handle (null: unset).
    void Attach(X* object)
    {
        Reset();
        if (object != nullptr)
        {
            Target* target = object;
            Link(target);
            target->OnWeakHandleAdded();
        }
    }

    void Reset()
    {
        if (Target* target = m_p_target)
        {
            Unlink();
            target->OnWeakHandleRemoved();
        }
    }

    // The target, or null once it is gone.
    X* Get() const { return static_cast<X*>(m_p_target); }
    X* operator->() const { return Get(); }
    explicit operator bool() const { return m_p_target != nullptr; }

private:
    friend Target;

    // Pushes the handle at the front of the target's list.
    void Link(Target* target)
    {
        m_p_target = target;
        m_p_next = target->m_p_head;
        m_p_prev = nullptr;
        if (m_p_next != nullptr)
            m_p_next->m_p_prev = this;
        target->m_p_head = this;
    }

    void Unlink()
    {
        if (m_p_next != nullptr)
            m_p_next->m_p_prev = m_p_prev;
        if (m_p_prev != nullptr)
            m_p_prev->m_p_next = m_p_next;
        if (m_p_target->m_p_head == this)
            m_p_target->m_p_head = m_p_next;
        m_p_target = nullptr;
        m_p_next = nullptr;
        m_p_prev = nullptr;
    }

    Target* m_p_target = nullptr;
    WeakHandle* m_p_next = nullptr;
    WeakHandle* m_p_prev = nullptr;
};
} // namespace ZOV
