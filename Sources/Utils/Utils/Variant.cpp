/*
 * Manages the lifetime of the two-word variant and the comparisons and conversions on it. Copies
 * go through the holder's virtual calls, because only the holder knows the held type, while moves
 * take over the raw words of a heap holder. Word 0 decides between the two layouts, so it must be
 * zero whenever word 1 is a heap pointer or the variant is empty.
 */
#include "Utils/Utils/Variant.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

CVariant::CVariant(const CVariant& other)
{
    if (const IHolder* holder = other.GetHolder())
        holder->CopyTo(*this);
}

CVariant::CVariant(CVariant&& other)
{
    // A moved-from variant therefore keeps its value when that is inline and becomes empty when it
    // was on the heap.
    if (other.Word0() != 0)
        other.GetHolder()->CopyTo(*this); // inline values are copied
    else
        StealFrom(other);
}

CVariant& CVariant::operator=(const CVariant& other)
{
    if (this == &other)
        return *this;
    if (const IHolder* holder = other.GetHolder())
        holder->AssignTo(*this);
    else
        Reset();
    return *this;
}

CVariant& CVariant::operator=(CVariant&& other)
{
    if (this == &other)
        return *this;
    // The cast selects the copy assignment; without const this operator would call itself.
    if (other.Word0() != 0)
        return *this = static_cast<const CVariant&>(other);
    if (other.HeapHolder() == nullptr)
    {
        Reset();
        return *this;
    }
    CVariant taken;
    taken.StealFrom(other); // before the reset, which may free the value other lives in
    Reset();
    StealFrom(taken);
    return *this;
}

void CVariant::StealFrom(CVariant& other) noexcept
{
    std::memcpy(m_words, other.m_words, sizeof(m_words));
    // Gives up ownership; otherwise both variants would destroy the same holder.
    other.Clear();
}

void CVariant::Reset() noexcept
{
    // An inline holder lives in m_words, so only its destructor runs; a heap holder also has to be
    // freed, which Destroy does.
    if (Word0() != 0)
        GetHolder()->~IHolder();
    else if (IHolder* holder = GetHolder())
        holder->Destroy();
    Clear();
}

const CVariant::IHolder* CVariant::GetHolder() const
{
    // The holder was built by placement new over the byte array, so launder is needed to reach it
    // through that address.
    if (Word0() != 0)
        return std::launder(reinterpret_cast<const IHolder*>(m_words));
    return static_cast<const IHolder*>(HeapHolder());
}

CVariant::IHolder* CVariant::GetHolder()
{
    return const_cast<IHolder*>(static_cast<const CVariant*>(this)->GetHolder());
}

std::string CVariant::TypeName(const std::type_info& type)
{
    int status = 0;
    // The demangler allocates its result with malloc, hence free as the deleter.
    std::unique_ptr<char, void (*)(void*)> readable(
        abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
    return status == 0 && readable ? std::string(readable.get()) : std::string(type.name());
}

uint32_t CVariant::TruncateToUint32(double value)
{
    if (std::isnan(value))
        return 0;
    // 2^63 is exactly representable; every double below it converts without overflow.
    constexpr double kLimit = 9223372036854775808.0;
    int64_t whole;
    // Converting a double outside the int64_t range is undefined, so both ends, infinities
    // included, are caught before the cast.
    if (value >= kLimit)
        whole = std::numeric_limits<int64_t>::max();
    else if (value < -kLimit)
        whole = std::numeric_limits<int64_t>::min();
    else
        whole = static_cast<int64_t>(value);
    // Keeps the low 32 bits: -1.5 becomes -1 and then 4294967295, and 4294967298.0 becomes 2.
    return static_cast<uint32_t>(static_cast<uint64_t>(whole));
}

void CVariant::ThrowTypeMismatch(const std::type_info& asked, const IHolder* holder)
{
    if (holder == nullptr)
        throw std::runtime_error("Empty value is queried");
    throw std::runtime_error("Type mismatch: '" + TypeName(asked) + "' and '" + TypeName(holder->GetType()) +
                             "'");
}

bool AreValuesEqual(const CVariant& wanted, const CVariant& actual)
{
    // Tested first, so an empty filter also matches an empty value.
    if (wanted.IsEmpty())
        return true;
    if (actual.IsEmpty())
        return false;
    if (wanted.CompareType<const char*>() && actual.CompareType<const char*>())
    {
        const char* left = wanted.Get<const char*>();
        const char* right = actual.Get<const char*>();
        // strcmp can't take null; two null texts count as equal.
        if (left == nullptr || right == nullptr)
            return left == right;
        return std::strcmp(left, right) == 0;
    }
    const CVariant::IHolder* holder = wanted.GetHolder();
    // The type check must come first, because Equals casts the other value to its own type
    // unchecked. A type without operator== never matches, not even its own copy.
    return holder->IsType(actual.GetHolder()->GetType()) && holder->Equals(*actual.GetHolder());
}
