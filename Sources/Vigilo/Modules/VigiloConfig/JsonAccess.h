#pragma once

// Kind-checked reads of RapidJSON values. RapidJSON asserts (or, without assertions, misbehaves) when a
// member is looked up in a value that is not an object, a missing member is indexed or a getter is used
// on a value of another kind. Every chapter reads through this view instead, which answers "absent" or
// an empty value in those cases and otherwise keeps RapidJSON's own rules: a number written with a
// fraction or an exponent is not an integer, the first of duplicate keys wins, a text ends at its first
// NUL character.

#include <rapidjson/document.h>

#include <cstdint>
#include <string>

namespace ZOV
{
namespace Vigilo
{
class JsonView
{
public:
    using MemberIterator = rapidjson::Value::ConstMemberIterator;
    using ElementIterator = rapidjson::Value::ConstValueIterator;

    template<class Iterator> struct Range
    {
        Iterator m_begin;
        Iterator m_end;
        Iterator begin() const { return m_begin; }
        Iterator end() const { return m_end; }
    };

    JsonView(const rapidjson::Value& value) : m_value(&value) {}

    bool IsNull() const { return m_value->IsNull(); }
    bool IsObject() const { return m_value->IsObject(); }
    bool IsArray() const { return m_value->IsArray(); }
    bool IsString() const { return m_value->IsString(); }
    bool IsBool() const { return m_value->IsBool(); }
    bool IsTrue() const { return m_value->IsTrue(); }
    bool IsNumber() const { return m_value->IsNumber(); }
    bool IsInt() const { return m_value->IsInt(); }
    bool IsUint() const { return m_value->IsUint(); }
    bool IsInt64() const { return m_value->IsInt64(); }
    bool IsUint64() const { return m_value->IsUint64(); }
    bool IsDouble() const { return m_value->IsDouble(); }

    // False for a value that is not an object.
    bool HasMember(const char* name) const;
    bool HasMember(const std::string& name) const { return HasMember(name.c_str()); }
    // The first member of that name; a null value when absent or when this is not an object.
    JsonView operator[](const char* name) const;
    JsonView operator[](const std::string& name) const { return (*this)[name.c_str()]; }

    // The text up to its first NUL; empty for a value that is not a string.
    std::string GetString() const;
    // Zero (false) for a value of another kind.
    bool GetBool() const { return IsBool() && m_value->GetBool(); }
    int32_t GetInt() const { return IsInt() ? m_value->GetInt() : 0; }
    uint32_t GetUint() const { return IsUint() ? m_value->GetUint() : 0; }
    int64_t GetInt64() const { return IsInt64() ? m_value->GetInt64() : 0; }
    uint64_t GetUint64() const { return IsUint64() ? m_value->GetUint64() : 0; }
    double GetDouble() const { return IsNumber() ? m_value->GetDouble() : 0.0; }

    // Empty ranges for values of another kind.
    Range<MemberIterator> Members() const;
    Range<ElementIterator> Elements() const;

    // The member of that name, null when absent or when this is not an object.
    const rapidjson::Value::Member* FindMember(const char* name) const;

    const rapidjson::Value& Value() const { return *m_value; }
    // Lets a view be handed on to a Read that takes the document's own value.
    operator const rapidjson::Value&() const { return *m_value; }

private:
    static const rapidjson::Value& Null();

    const rapidjson::Value* m_value;
};

// Counts the nested group reads running on this thread while it lives, so that recursive group reads
// can refuse a nesting deeper than the stack should carry.
class NestingDepth
{
public:
    NestingDepth() { ++Counter(); }
    ~NestingDepth() { --Counter(); }
    NestingDepth(const NestingDepth&) = delete;
    NestingDepth& operator=(const NestingDepth&) = delete;

    int Value() const { return Counter(); }

private:
    static int& Counter();
};

// A member name or text value that the document refers to without copying it; the text must outlive
// the document.
inline rapidjson::Value::StringRefType KeyRef(const char* text)
{
    return rapidjson::StringRef(text);
}
inline rapidjson::Value::StringRefType KeyRef(const std::string& text)
{
    return rapidjson::StringRef(text.c_str(), text.size());
}

// A text value copied into the document.
inline rapidjson::Value CopyString(const std::string& text, rapidjson::Document& jdoc)
{
    return rapidjson::Value(text.c_str(), static_cast<rapidjson::SizeType>(text.size()), jdoc.GetAllocator());
}
} // namespace Vigilo
} // namespace ZOV
