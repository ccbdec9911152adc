/*
 * Tests a value container that keeps small values inside itself and larger ones on the heap. The
 * checks look at where the holder lives, count live copies to show that each holder is released,
 * and follow values through copies, moves and assignments, including assignment from itself. The
 * rest fixes the reading rules: which types convert, what a mismatch throws, and how a wanted
 * value is matched against an actual one.
 */
#include "Utils/Utils/Variant.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

namespace
{
template<size_t N> struct Bytes
{
    unsigned char data[N] = {};
};

// Counts live copies, to show that every holder is released.
struct Tracked
{
    // Tracked declares a copy constructor and so has no implicit move; moving one counts as
    // another copy, and only destruction brings the number down.
    static int s_live;
    int value;
    explicit Tracked(int v) : value(v) { ++s_live; }
    Tracked(const Tracked& other) : value(other.value) { ++s_live; }
    ~Tracked() { --s_live; }
    bool operator==(const Tracked& other) const { return value == other.value; }
};
int Tracked::s_live = 0;

// A 4-byte value and 24 bytes of padding exceed the 8 inline bytes, which forces this type onto
// the heap.
struct BigTracked
{
    Tracked tracked{0};
    char padding[24] = {};
};

struct NoEquality
{
    int value = 0;
};

enum class Action : uint8_t
{
    Open = 7
};

template<class T> bool IsInline(const CVariant& variant)
{
    // An inline holder is built at the very start of the variant, so both addresses are the same;
    // a heap holder lies elsewhere.
    return static_cast<const void*>(variant.GetHolder()) == static_cast<const void*>(&variant);
}

// Other exception types pass through and fail the test, so the returned text also proves that a
// runtime_error was thrown.
std::string MismatchText(const std::function<void()>& read)
{
    try
    {
        read();
    }
    catch (const std::runtime_error& error)
    {
        return error.what();
    }
    return "no exception";
}
} // namespace

TEST(Variant, IsTwoWordsAndHoldsUpToEightBytesInline)
{
    EXPECT_EQ(sizeof(CVariant), 16u);
    CVariant variant;
    EXPECT_TRUE(variant.IsEmpty());
    EXPECT_EQ(variant.GetHolder(), nullptr);

    variant.Set(Bytes<1>{});
    EXPECT_TRUE(IsInline<Bytes<1>>(variant));
    variant.Set(Bytes<8>{});
    EXPECT_TRUE(IsInline<Bytes<8>>(variant));
    // The inline holder fills the whole 16-byte variant, 8 bytes of which are the value.
    EXPECT_EQ(variant.GetHolder()->GetHolderSize(), 16u);
    EXPECT_EQ(variant.GetHolder()->GetSize(), 8u);
    variant.Set(Bytes<9>{});
    EXPECT_FALSE(IsInline<Bytes<9>>(variant));
    EXPECT_EQ(variant.GetHolder()->GetSize(), 9u);
    variant.Set(std::string("a text longer than the two words"));
    EXPECT_FALSE(IsInline<std::string>(variant));
    EXPECT_EQ(variant.Get<std::string>(), "a text longer than the two words");
    variant.Reset();
    EXPECT_TRUE(variant.IsEmpty());
}

TEST(Variant, ReleasesInlineAndHeapHolders)
{
    {
        CVariant small, big;
        small.Set(Tracked(1));
        big.Set(BigTracked{});
        EXPECT_TRUE(IsInline<Tracked>(small));
        EXPECT_FALSE(IsInline<BigTracked>(big));
        // The temporaries passed to Set are gone by now, which leaves one live object per variant.
        EXPECT_EQ(Tracked::s_live, 2);
        // Each copy owns its own value, inline or on the heap, so the count doubles to 4;
        // resetting one variant then brings it to 3.
        CVariant copies[] = {small, big};
        EXPECT_EQ(Tracked::s_live, 4);
        small.Reset();
        EXPECT_EQ(Tracked::s_live, 3);
    }
    EXPECT_EQ(Tracked::s_live, 0);
}

TEST(Variant, CompareTypeOfAnEmptyValueIsTrueOnlyForTheNullType)
{
    CVariant empty;
    EXPECT_TRUE(empty.CompareType<std::nullptr_t>());
    EXPECT_FALSE(empty.CompareType<uint32_t>());
    EXPECT_FALSE(empty.CompareType<const char*>());

    CVariant number;
    number.Set(5u);
    EXPECT_TRUE(number.CompareType<uint32_t>());
    EXPECT_FALSE(number.CompareType<int>());
    EXPECT_FALSE(number.CompareType<std::nullptr_t>());
}

TEST(Variant, MismatchedReadsThrowWithBothTypeNames)
{
    CVariant empty;
    EXPECT_EQ(MismatchText([&] { empty.Get<uint32_t>(); }), "Empty value is queried");
    // CompareType accepts the null type for an empty variant, but reading it throws all the same.
    EXPECT_EQ(MismatchText([&] { empty.Get<std::nullptr_t>(); }), "Empty value is queried");

    CVariant number;
    number.Set(5u);
    // The message names the requested type first and the held type second.
    EXPECT_EQ(MismatchText([&] { number.Get<int>(); }), "Type mismatch: 'int' and 'unsigned int'");
    CVariant text;
    text.Set(std::string("x"));
    EXPECT_EQ(MismatchText([&] { text.Get<uint32_t>(); }),
              "Type mismatch: 'unsigned int' and '" + CVariant::TypeName(typeid(std::string)) + "'");
    CVariant null;
    null.Set(nullptr);
    // rfind with position 0 can match only at the start, so this checks the prefix and leaves the
    // spelling of the null type's name open.
    EXPECT_EQ(MismatchText([&] { null.Get<uint32_t>(); }).rfind("Type mismatch: 'unsigned int' and '", 0),
              0u);
}

TEST(Variant, NumericReadConvertsThroughDouble)
{
    struct Case
    {
        double value;
        uint32_t expected;
    };
    // The double is cut toward zero to a signed 64-bit value, and its low 32 bits are the result:
    // -3.9 becomes -3 and then 4294967293, while 4294967296 + 7 leaves 7. Values out of range
    // saturate first; the smallest 64-bit value has only zeros in its low half, so -1e300 gives 0.
    const Case cases[] = {{3.9, 3u},           {-1.0, 4294967295u},
                          {-3.9, 4294967293u}, {4294967296.0 + 7, 7u},
                          {std::nan(""), 0u},  {1e300, 0xFFFFFFFFu}, // saturated at the largest 64-bit value
                          {-1e300, 0u},        {std::numeric_limits<double>::infinity(), 0xFFFFFFFFu}};
    for (const Case& c : cases)
    {
        CVariant variant;
        variant.Set(c.value);
        EXPECT_EQ(variant.Get<uint32_t>(), c.expected) << c.value;
    }
    CVariant wide, small, action;
    wide.Set(int64_t{-2});
    small.Set(static_cast<uint8_t>(200));
    action.Set(Action::Open);
    EXPECT_EQ(wide.Get<uint32_t>(), 4294967294u);
    EXPECT_EQ(small.Get<uint32_t>(), 200u);
    // An enum reads as its underlying number and also as its own type.
    EXPECT_EQ(action.Get<uint32_t>(), 7u);
    EXPECT_EQ(action.Get<Action>(), Action::Open);
}

TEST(Variant, TextReadAcceptsMutableText)
{
    char buffer[] = "mutable";
    CVariant variant;
    // The cast makes the held type char*, which is not the const char* requested below.
    variant.Set(static_cast<char*>(buffer));
    EXPECT_STREQ(variant.Get<const char*>(), "mutable");
    variant.Set("literal");
    EXPECT_TRUE(variant.CompareType<const char*>());
    EXPECT_STREQ(variant.Get<const char*>(), "literal");
}

TEST(Variant, CopiesAndMovesKeepTheValue)
{
    CVariant heap;
    heap.Set(std::string("shared text that lives on the heap"));
    // Changing the copy through its holder would show up in the original if the two shared
    // storage.
    CVariant copy(heap);
    *static_cast<std::string*>(copy.GetHolder()->GetValue()) = "changed";
    EXPECT_EQ(heap.Get<std::string>(), "shared text that lives on the heap");

    CVariant moved(std::move(copy));
    // A moved-from heap value leaves its variant empty, since the holder has changed owners.
    EXPECT_TRUE(copy.IsEmpty());
    EXPECT_EQ(moved.Get<std::string>(), "changed");

    CVariant small;
    small.Set(42);
    CVariant movedSmall(std::move(small));
    EXPECT_EQ(movedSmall.Get<int>(), 42);
    // Here an inline value gives way to a heap one, so the assignment has to switch the kind of
    // storage.
    movedSmall = heap;
    EXPECT_EQ(movedSmall.Get<std::string>(), "shared text that lives on the heap");
    movedSmall = CVariant();
    EXPECT_TRUE(movedSmall.IsEmpty());
}

TEST(Variant, SelfAssignmentKeepsTheValue)
{
    CVariant heap, small;
    heap.Set(std::string("a value that lives on the heap, not inline"));
    small.Set(3.5);
    CVariant& heapAlias = heap;
    CVariant& smallAlias = small;
    heap = heapAlias;
    small = smallAlias;
    // A move onto itself must not release the holder before taking it over, or the text would be
    // lost.
    heap = std::move(heapAlias);
    EXPECT_EQ(heap.Get<std::string>(), "a value that lives on the heap, not inline");
    EXPECT_EQ(small.Get<double>(), 3.5);

    // The source lives inside the target's own holder.
    CVariant outer;
    CVariant inner;
    inner.Set(std::string("inner value, long enough for the heap"));
    outer.Set(inner);
    // Releasing the old holder first would destroy the source before it is read; the new value has
    // to be taken out beforehand.
    outer = *static_cast<CVariant*>(outer.GetHolder()->GetValue());
    EXPECT_EQ(outer.Get<std::string>(), "inner value, long enough for the heap");
}

// An empty wanted value matches anything, so the order of the arguments matters: empty against 3
// is true, 3 against empty is false.
TEST(Variant, AreValuesEqualTreatsTheWantedValueAsAFilter)
{
    auto make = [](auto value)
    {
        CVariant variant;
        variant.Set(value);
        return variant;
    };
    // Two strings keep separate buffers, so their c_str() addresses differ and only a comparison
    // of the characters finds them equal.
    std::string first = "same", second = "same";
    const CVariant empty;
    struct Case
    {
        const char* name;
        CVariant wanted;
        CVariant actual;
        bool equal;
    };
    const Case cases[] = {
        {"empty wanted, empty actual", empty, empty, true},
        {"empty wanted, any actual", empty, make(3u), true},
        {"wanted, empty actual", make(3u), empty, false},
        {"same texts in different buffers", make(first.c_str()), make(second.c_str()), true},
        {"different texts", make("one"), make("two"), false},
        {"null texts", make(static_cast<const char*>(nullptr)), make(static_cast<const char*>(nullptr)),
         true},
        {"null and a text", make(static_cast<const char*>(nullptr)), make("one"), false},
        {"a text and null", make("one"), make(static_cast<const char*>(nullptr)), false},
        {"equal numbers", make(3u), make(3u), true},
        {"different numbers", make(3u), make(4u), false},
        {"same number, other type", make(3u), make(3), false},
        {"heap values", make(std::string("a long string value on the heap")),
         make(std::string("a long string value on the heap")), true},
        {"type without equality", make(NoEquality{}), make(NoEquality{}), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AreValuesEqual(c.wanted, c.actual), c.equal) << c.name;
}
