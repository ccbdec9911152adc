/*
 * Defines shared name constants, each pairing a text with the hash that HashedName computes from
 * it. As inline variables they are one object each for the whole program, however many files
 * include the header. Equality looks at hash and text, not at the constant's identity, so
 * constants with the same text are interchangeable as keys, while a different spelling makes a
 * different key. They hold std::string and are built during load-time initialisation, so code that
 * runs at load time must include this header before its own globals to find them ready.
 */
#pragma once

// Named type tags. Some texts occur twice, as separate constants; the spellings of type names are the
// ones the tables were written with ("unsigned __int64", "class Metric::Value").

#include "Utils/Utils/HashedName.h"

#include <string>
#include <typeinfo>

namespace TypeTags
{
inline const HashedName Action{"action"};
inline const HashedName ApiCall{"apicall"};
inline const HashedName ApiCalls{"apicalls"};
inline const HashedName ApiLog{"apilog"};
inline const HashedName Item{"item"};
inline const HashedName Bitmask32{"bitmask32"};
inline const HashedName Bitmask64{"bitmask64"};
inline const HashedName Bitmask8{"bitmask8"};
inline const HashedName Bool{"bool"};
// Equal to Bool, as both hold "bool"; a table keyed by HashedName can't keep separate entries for
// the two.
inline const HashedName BoolType{"bool"};
inline const HashedName CallDescription{"call-description"};
inline const HashedName CallRange{"call-range"};
inline const HashedName CallStatistic{"call-statistic"};
inline const HashedName Count{"count"};
inline const HashedName CustomCaption{"custom-caption"};
inline const HashedName DescHolder{"desc-holder"};
inline const HashedName Double{"double"};
inline const HashedName DoubleType{"double"};
inline const HashedName Enum{"enum"};
inline const HashedName EventRange{"event-range"};
inline const HashedName IsExpanded{"is-expanded"};
inline const HashedName Float{"float"};
inline const HashedName FloatType{"float"};
inline const HashedName Group{"group"};
inline const HashedName Hash64{"hash64"};
inline const HashedName Id{"id"};
inline const HashedName InCaption{"in-caption"};
inline const HashedName Index{"index"};
// "short" and "int16" are different texts, so a lookup with this tag doesn't find an entry stored
// under Int16. The same holds for the other integer pairs below.
inline const HashedName ShortType{"short"};
inline const HashedName Int16{"int16"};
inline const HashedName IntType{"int"};
inline const HashedName Int32{"int32"};
inline const HashedName Int64Type{"__int64"};
inline const HashedName Int64{"int64"};
inline const HashedName SignedCharType{"signed char"};
inline const HashedName Int8{"int8"};
// The leading underscore is part of the hashed text, and IsExpanded has none.
inline const HashedName IsEditable{"_is-editable"};
inline const HashedName IsVisible{"_is-visible"};
inline const HashedName MaxValue{"max-value"};
inline const HashedName MetricDescriptor{"metric-descriptor"};
inline const HashedName MetricTotal{"metric-total"};
inline const HashedName MetricValueType{"class Metric::Value"};
// Has to match character for character, including the space in "> >", since each byte enters the
// hash.
inline const HashedName MetricValueVectorType{
    "class std::vector<class Metric::Value,class std::allocator<class Metric::Value> >"};
inline const HashedName MinValue{"min-value"};
inline const HashedName Name{"name"};
inline const HashedName RangeType{"struct Range"};
inline const HashedName Empty{""};
// Spelled with an underscore, unlike the hyphenated tags around it.
inline const HashedName StackTrace{"stack_trace"};
inline const HashedName State{"state"};
inline const HashedName States{"states"};
// The run-time type name of the narrow standard string.
inline const HashedName StdStringType{typeid(std::string).name()};
inline const HashedName Type{"type"};
inline const HashedName TypeId{"type-id"};
// Compares equal to Type, as ItemValue does to Value.
inline const HashedName ItemType{"type"};
inline const HashedName Types{"types"};
inline const HashedName UiIndexRange{"ui-index-range"};
inline const HashedName UnsignedShortType{"unsigned short"};
inline const HashedName UInt16{"uint16"};
inline const HashedName UnsignedIntType{"unsigned int"};
inline const HashedName UInt32{"uint32"};
inline const HashedName UnsignedInt64Type{"unsigned __int64"};
inline const HashedName UInt64{"uint64"};
inline const HashedName UnsignedCharType{"unsigned char"};
inline const HashedName UInt8{"uint8"};
inline const HashedName Value{"value"};
inline const HashedName ValueType{"value-type"};
inline const HashedName ItemValue{"value"};
} // namespace TypeTags
