#pragma once

// A chapter names each of its fields once, in a list macro of entries
//     FIELD(object, type, member, key, kind, default_value)
// where kind is the RapidJSON getter the field is read with (Bool, Int, Uint, Int64, Uint64, String) or a
// kind the chapter defines itself (a ZOV_FIELD_TAKE_<kind> macro next to its reader). The list is expanded
// into the members, the defaults, the equality and the read and write. A read expands inside the
// chapter's own function, so every field keeps a check site of its own, logged under that function with
// the text of the expression that names the field's key. object is the JSON view a read or a write
// works on, and is left empty where no view is involved. The reads expand ZOV_CHECK: a reader includes
// the logging header.

#include "Vigilo/Modules/VigiloConfig/JsonAccess.h"

#include <string>
#include <vector>

// The member, initialised with its default.
#define ZOV_FIELD_DECLARE(object, type, member, key, kind, default_value) type member = default_value;
// One term of operator==, after a leading "true".
#define ZOV_FIELD_EQUALS(object, type, member, key, kind, default_value) &&member == other.member
// The member set from the same member of the record named object.
#define ZOV_FIELD_COPY(object, type, member, key, kind, default_value) member = object.member;
// The member set to its default.
#define ZOV_FIELD_RESET(object, type, member, key, kind, default_value) member = default_value;

// A value of the expected kind, or the read fails.
#define ZOV_FIELD_TAKE(object, member, key, kind)                                                            \
    if (!ZOV_CHECK(object[key].Is##kind()))                                                                  \
        return false;                                                                                        \
    member = object[key].Get##kind();
// The same through a view named local, which the check's text names.
#define ZOV_FIELD_TAKE_AS(object, member, key, local, kind)                                                  \
    const JsonView local = object[key];                                                                      \
    if (!ZOV_CHECK(local.Is##kind()))                                                                        \
        return false;                                                                                        \
    member = local.Get##kind();
#define ZOV_FIELD_TAKE_Bool(object, member, key) ZOV_FIELD_TAKE(object, member, key, Bool)
#define ZOV_FIELD_TAKE_Int(object, member, key) ZOV_FIELD_TAKE(object, member, key, Int)
#define ZOV_FIELD_TAKE_Uint(object, member, key) ZOV_FIELD_TAKE(object, member, key, Uint)
#define ZOV_FIELD_TAKE_Int64(object, member, key) ZOV_FIELD_TAKE(object, member, key, Int64)
#define ZOV_FIELD_TAKE_Uint64(object, member, key) ZOV_FIELD_TAKE(object, member, key, Uint64)
#define ZOV_FIELD_TAKE_String(object, member, key) ZOV_FIELD_TAKE(object, member, key, String)

// An absent member keeps the field.
#define ZOV_FIELD_READ_OPTIONAL(object, type, member, key, kind, default_value)                              \
    if (object.HasMember(key))                                                                               \
    {                                                                                                        \
        ZOV_FIELD_TAKE_##kind(object, member, key)                                                           \
    }
// The field is set to its default first: an absent member leaves it there, as does one of another kind,
// which fails the read.
#define ZOV_FIELD_READ_OR_DEFAULT(object, type, member, key, kind, default_value)                            \
    member = default_value;                                                                                  \
    ZOV_FIELD_READ_OPTIONAL(object, type, member, key, kind, default_value)
// An absent member sets the field to its default; one of another kind fails the read and keeps the field.
#define ZOV_FIELD_READ_ELSE_DEFAULT(object, type, member, key, kind, default_value)                          \
    if (object.HasMember(key))                                                                               \
    {                                                                                                        \
        ZOV_FIELD_TAKE_##kind(object, member, key)                                                           \
    }                                                                                                        \
    else                                                                                                     \
    {                                                                                                        \
        member = default_value;                                                                              \
    }
// An absent member fails the read.
#define ZOV_FIELD_READ_REQUIRED(object, type, member, key, kind, default_value)                              \
    if (!ZOV_CHECK(object.HasMember(key)))                                                                   \
        return false;                                                                                        \
    ZOV_FIELD_TAKE_##kind(object, member, key)

// Adds the member to the JSON object named object; jdoc and allocator are the writer's.
#define ZOV_FIELD_WRITE(object, type, member, key, kind, default_value)                                      \
    object.AddMember(KeyRef(key), ::ZOV::Vigilo::FieldValue(member, jdoc), allocator);

// The body of a list item's Write(jparent, jdoc): the item becomes a JSON object named object, filled by
// the field expansions given, appended to the array jparent. It expands in place, so that its check is
// logged under the item's own Write.
#define ZOV_ITEM_WRITE(object, ...)                                                                          \
    if (!ZOV_CHECK(jparent.IsArray()))                                                                       \
        return false;                                                                                        \
    auto& allocator = jdoc.GetAllocator();                                                                   \
    rapidjson::Value object(rapidjson::kObjectType);                                                         \
    __VA_ARGS__                                                                                              \
    jparent.PushBack(object, allocator);                                                                     \
    return true;

namespace ZOV
{
namespace Vigilo
{
// The JSON value of a field, of the field's own C++ type; a float is written as the double it widens to.
template<class T> rapidjson::Value FieldValue(T value, rapidjson::Document&)
{
    return rapidjson::Value(value);
}
inline rapidjson::Value FieldValue(float value, rapidjson::Document&)
{
    return rapidjson::Value(static_cast<double>(value));
}
inline rapidjson::Value FieldValue(const std::string& text, rapidjson::Document& jdoc)
{
    return CopyString(text, jdoc);
}
// An array of the elements, in order.
template<class T> rapidjson::Value FieldValue(const std::vector<T>& elements, rapidjson::Document& jdoc)
{
    rapidjson::Value array(rapidjson::kArrayType);
    for (const T& element : elements)
        array.PushBack(FieldValue(element, jdoc), jdoc.GetAllocator());
    return array;
}
} // namespace Vigilo
} // namespace ZOV
