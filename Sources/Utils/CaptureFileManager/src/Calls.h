#pragma once

#include <cstddef>
#include <memory>
#include <tuple>
#include <type_traits>
#include <utility>

namespace gear_box
{
// How an operation of a carried interface takes an argument of value type T: numbers, flags and
// pointers by value, strings, records and vectors by const reference.
template<typename T> using Param = std::conditional_t<std::is_scalar_v<T>, T, const T&>;

// One call of an operation of I, as an object.
template<typename I> class CallBase
{
public:
    virtual void Invoke(I* target) const = 0;
    // A heap copy that owns copies of every argument.
    virtual std::unique_ptr<CallBase> Clone() const = 0;
    virtual ~CallBase() = default;

protected:
    CallBase() = default;
    CallBase(const CallBase&) = default;
    CallBase& operator=(const CallBase&) = default;
};

// A call that owns copies of its arguments; it may outlive the caller's objects.
template<typename I, typename... A> class StoredCall final : public CallBase<I>
{
public:
    using Method = void (I::*)(Param<A>...);

    StoredCall(Method method, Param<A>... args) : m_method(method), m_args(args...) {}

    void Invoke(I* target) const override { InvokeWith(target, std::index_sequence_for<A...>()); }
    std::unique_ptr<CallBase<I>> Clone() const override { return std::make_unique<StoredCall>(*this); }

private:
    template<std::size_t... N> void InvokeWith(I* target, std::index_sequence<N...>) const
    {
        (target->*m_method)(std::get<N>(m_args)...);
    }

    Method m_method;
    std::tuple<A...> m_args;
};

template<typename I> using Call0 = StoredCall<I>;
template<typename I, typename A1> using Call1 = StoredCall<I, A1>;
template<typename I, typename A1, typename A2> using Call2 = StoredCall<I, A1, A2>;
template<typename I, typename A1, typename A2, typename A3> using Call3 = StoredCall<I, A1, A2, A3>;
template<typename I, typename A1, typename A2, typename A3, typename A4>
using Call4 = StoredCall<I, A1, A2, A3, A4>;

// The call a broadcast builds on its stack: it refers to the caller's arguments, so a broadcast to
// direct targets copies nothing. Clone makes the owning StoredCall that a queue keeps.
template<typename I, typename... A> class BorrowedCall final : public CallBase<I>
{
public:
    using Method = void (I::*)(Param<A>...);

    BorrowedCall(Method method, Param<A>... args) : m_method(method), m_args(args...) {}
    BorrowedCall(const BorrowedCall&) = delete;
    BorrowedCall& operator=(const BorrowedCall&) = delete;

    void Invoke(I* target) const override { InvokeWith(target, std::index_sequence_for<A...>()); }
    std::unique_ptr<CallBase<I>> Clone() const override { return CloneWith(std::index_sequence_for<A...>()); }

private:
    template<std::size_t... N> void InvokeWith(I* target, std::index_sequence<N...>) const
    {
        (target->*m_method)(std::get<N>(m_args)...);
    }
    template<std::size_t... N> std::unique_ptr<CallBase<I>> CloneWith(std::index_sequence<N...>) const
    {
        return std::make_unique<StoredCall<I, A...>>(m_method, std::get<N>(m_args)...);
    }

    Method m_method;
    std::tuple<Param<A>...> m_args;
};
} // namespace gear_box
