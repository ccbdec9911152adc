#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

// A name together with its 64-bit FNV-1a hash, compared hash first.
class HashedName
{
public:
    static constexpr uint64_t kOffsetBasis = 0xcbf29ce484222325ull;
    static constexpr uint64_t kPrime = 0x100000001b3ull;

    // A null pointer gives hash 0 and the empty name; the empty text hashes to the offset basis.
    HashedName(const char* name = nullptr);
    explicit HashedName(std::string name);

    static constexpr uint64_t Hash(std::string_view bytes)
    {
        uint64_t hash = kOffsetBasis;
        for (char byte : bytes)
            hash = (hash ^ static_cast<unsigned char>(byte)) * kPrime;
        return hash;
    }

    uint64_t GetHash() const { return m_hash; }
    // A name is set when its text is not empty.
    explicit operator bool() const { return !m_name.empty(); }
    const std::string& GetName() const { return m_name; }

    friend bool operator==(const HashedName& left, const HashedName& right)
    {
        return left.m_hash == right.m_hash && left.m_name.size() == right.m_name.size() &&
               left.m_name == right.m_name;
    }
    friend bool operator!=(const HashedName& left, const HashedName& right) { return !(left == right); }

private:
    uint64_t m_hash;
    std::string m_name;
};

namespace std
{
template<> struct hash<HashedName>
{
    size_t operator()(const HashedName& name) const noexcept { return static_cast<size_t>(name.GetHash()); }
};
} // namespace std
