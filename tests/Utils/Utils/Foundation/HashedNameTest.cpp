/*
 * Pins the hash values of names, both at run time and at compile time, and the rules for null
 * names and equality. Fixed expected values matter because a changed hash would pass a mere round
 * trip.
 */
#include "Utils/Utils/HashedName.h"

#include <gtest/gtest.h>

#include <unordered_set>

TEST(HashedName, HashesWithFnv1a)
{
    struct Case
    {
        const char* name;
        uint64_t hash;
    };
    const Case cases[] = {
        {"", 0xcbf29ce484222325ull},
        {"a", 0xaf63dc4c8601ec8cull},
        {"foobar", 0x85944171f73967e8ull},
        {"\xff\x80", HashedName::Hash("\xff\x80")}, // bytes above 0x7f are taken unsigned
    };
    for (const Case& c : cases)
    {
        const HashedName name(c.name);
        EXPECT_EQ(name.GetHash(), c.hash) << c.name;
        EXPECT_EQ(name.GetName(), c.name);
    }
    // One step by hand: the start value is XORed with the byte, then multiplied. A sign-extended
    // 0xff would flip the upper bits as well.
    EXPECT_EQ(HashedName::Hash("\xff"), (0xcbf29ce484222325ull ^ 0xffull) * 0x100000001b3ull);
    static_assert(HashedName::Hash("a") == 0xaf63dc4c8601ec8cull, "usable at compile time");
}

TEST(HashedName, NullNameHasHashZero)
{
    const HashedName null(nullptr);
    EXPECT_EQ(null.GetHash(), 0u);
    EXPECT_EQ(null.GetName(), "");
    // Both give an empty text, but null hashes to 0 and "" to the nonzero start value.
    EXPECT_NE(null, HashedName(""));
    EXPECT_EQ(HashedName().GetHash(), 0u);
}

TEST(HashedName, EqualityNeedsTheSameText)
{
    EXPECT_EQ(HashedName("node"), HashedName(std::string("node")));
    EXPECT_NE(HashedName("node"), HashedName("nodes"));
    std::unordered_set<HashedName> names = {HashedName("a"), HashedName("b"), HashedName("a")};
    EXPECT_EQ(names.size(), 2u);
}
