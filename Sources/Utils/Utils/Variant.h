#pragma once

// CVariant: a value of any copyable type in two machine words. Word 0 is the holder's dispatch pointer
// when the holder lives inside the variant (held values of at most 8 bytes), else 0; word 1 is then the
// value itself, or else the pointer to a holder on the heap (null: empty). Reads check the held type and
// throw std::runtime_error on a mismatch.

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <new>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <utility>

class CVariant;

namespace CVariantSimpleFlavor
{
class IHolder
{
public:
    virtual void* GetValue() = 0;
    virtual const void* GetValue() const = 0;
    virtual const std::type_info& GetType() const = 0;
    // The same type_info, or else the same type name (types met through different modules).
    virtual bool IsType(const std::type_info& type) const = 0;
    virtual size_t GetSize() const = 0;
    virtual size_t GetHolderSize() const = 0;
    // The caller compares the types first.
    virtual bool Equals(const IHolder& other) const = 0;
    // Makes a copy of the value the target's holder, after releasing the target's previous holder.
    virtual void CopyTo(CVariant& target) const = 0;
    // Destroys a heap holder and frees it.
    virtual void Destroy() = 0;
    virtual ~IHolder() = default;
};
} // namespace CVariantSimpleFlavor

namespace CVariantDoubleFlavor
{
class IHolder : public CVariantSimpleFlavor::IHolder
{
public:
    // The value converted to double, when its type converts (arithmetic types and enumerations).
    virtual bool ToDouble(double* value) const = 0;
    // Replaces the target's holder by a copy of this one.
    virtual void AssignTo(CVariant& target) const = 0;
};
} // namespace CVariantDoubleFlavor

class CVariant
{
public:
    using IHolder = CVariantDoubleFlavor::IHolder;

    CVariant() noexcept = default;
    CVariant(const CVariant& other);
    CVariant(CVariant&& other);
    CVariant& operator=(const CVariant& other);
    CVariant& operator=(CVariant&& other);
    ~CVariant() { Reset(); }

    // Holds a copy of value (arrays decay: a string literal is held as const char*).
    template<class T> void Set(T value);

    void Reset() noexcept;
    bool IsEmpty() const { return GetHolder() == nullptr; }

    // The name of T's type_info equals the held type's; an empty value holds std::nullptr_t.
    template<class T> bool CompareType() const;

    // The held T. A held char* is read as const char* too; uint32_t is also read from any value that
    // converts to double (truncated toward zero to 64 bits, low 32 bits kept).
    template<class T> T Get() const;

    [[noreturn]] static void ThrowTypeMismatch(const std::type_info& asked, const IHolder* holder);

    const IHolder* GetHolder() const;
    IHolder* GetHolder();

    // Readable name of a type ("unsigned int").
    static std::string TypeName(const std::type_info& type);
    // The double as the numeric read sees it: NaN gives 0, values beyond 64 bits saturate.
    static uint32_t TruncateToUint32(double value);

private:
    static constexpr size_t kInlineHolderSize = 16;

    uint64_t Word0() const
    {
        uint64_t word;
        std::memcpy(&word, m_words, sizeof(word));
        return word;
    }
    void* HeapHolder() const
    {
        void* holder;
        std::memcpy(&holder, m_words + 8, sizeof(holder));
        return holder;
    }
    void Clear() noexcept { std::memset(m_words, 0, sizeof(m_words)); }
    void StealFrom(CVariant& other) noexcept;

    alignas(8) unsigned char m_words[16] = {};
};

namespace CVariantSimpleFlavor
{
template<class T, class = void> struct IsEqualityComparable : std::false_type
{
};
template<class T>
struct IsEqualityComparable<T, std::void_t<decltype(std::declval<const T&>() == std::declval<const T&>())>>
    : std::true_type
{
};

template<class T, class Base> class Holder : public Base
{
public:
    explicit Holder(const T& value) : m_value(value) {}

    void* GetValue() override { return &m_value; }
    const void* GetValue() const override { return &m_value; }
    const std::type_info& GetType() const override { return typeid(T); }
    bool IsType(const std::type_info& type) const override
    {
        return typeid(T) == type || std::strcmp(typeid(T).name(), type.name()) == 0;
    }
    size_t GetSize() const override { return sizeof(T); }
    size_t GetHolderSize() const override { return sizeof(*this); }
    bool Equals(const CVariantSimpleFlavor::IHolder& other) const override
    {
        if constexpr (IsEqualityComparable<T>::value)
            return static_cast<bool>(m_value == *static_cast<const T*>(other.GetValue()));
        else
            return false;
    }
    void CopyTo(CVariant& target) const override
    {
        // Copied out first: this holder may belong to the target itself.
        const T copy(m_value);
        target.Set<T>(copy);
    }
    void Destroy() override { delete this; }

protected:
    T m_value;
};
} // namespace CVariantSimpleFlavor

namespace CVariantDoubleFlavor
{
template<class T> class Holder final : public CVariantSimpleFlavor::Holder<T, IHolder>
{
public:
    using CVariantSimpleFlavor::Holder<T, IHolder>::Holder;

    bool ToDouble(double* value) const override
    {
        if constexpr (std::is_arithmetic_v<T>)
            *value = static_cast<double>(this->m_value);
        else if constexpr (std::is_enum_v<T>)
            *value = static_cast<double>(static_cast<std::underlying_type_t<T>>(this->m_value));
        else
            return false;
        return true;
    }
    void AssignTo(CVariant& target) const override { this->CopyTo(target); }
};
} // namespace CVariantDoubleFlavor

template<class T> void CVariant::Set(T value)
{
    using Holder = CVariantDoubleFlavor::Holder<T>;
    Reset();
    if constexpr (sizeof(Holder) <= kInlineHolderSize && alignof(Holder) <= 8)
    {
        try
        {
            new (m_words) Holder(value);
        }
        catch (...)
        {
            Clear(); // a half-built holder may have left its dispatch pointer behind
            throw;
        }
    }
    else
    {
        IHolder* holder = new Holder(value);
        std::memcpy(m_words + 8, &holder, sizeof(holder));
    }
}

template<class T> bool CVariant::CompareType() const
{
    const IHolder* holder = GetHolder();
    const std::type_info& held = holder != nullptr ? holder->GetType() : typeid(std::nullptr_t);
    return std::strcmp(typeid(T).name(), held.name()) == 0;
}

template<class T> T CVariant::Get() const
{
    const IHolder* holder = GetHolder();
    if (holder != nullptr && holder->IsType(typeid(T)))
        return *static_cast<const T*>(holder->GetValue());
    if constexpr (std::is_same_v<T, const char*>)
    {
        if (holder != nullptr && holder->IsType(typeid(char*)))
            return *static_cast<char* const*>(holder->GetValue());
    }
    if constexpr (std::is_same_v<T, uint32_t>)
    {
        double value = 0;
        if (holder != nullptr && holder->ToDouble(&value))
            return TruncateToUint32(value);
    }
    ThrowTypeMismatch(typeid(T), holder);
}

// The wanted value is a filter: empty matches anything; texts compare by content.
bool AreValuesEqual(const CVariant& wanted, const CVariant& actual);
