/*
 * Checks that a JsonView answers a lookup or getter of the wrong kind with null, an empty range or
 * a zero value, where rapidjson itself would assert. Each test parses a short text and queries a
 * view of it.
 */
#include "JsonTestUtil.h"

#include "Vigilo/Modules/VigiloConfig/JsonAccess.h"

#include <gtest/gtest.h>

using ZOV::Vigilo::JsonView;
using ZovTest::Parse;

namespace
{
TEST(JsonViewTest, LookupsOnValuesOfAnotherKindFindNothing)
{
    for (const char* json : {"[1, 2]", "\"text\"", "5", "null", "true"})
    {
        SCOPED_TRACE(json);
        const rapidjson::Document document = Parse(json);
        const JsonView view(document);
        EXPECT_FALSE(view.HasMember("a"));
        EXPECT_TRUE(view["a"].IsNull());
        // The null from a failed lookup can be indexed again, so a chain of keys needs no check at
        // each step.
        EXPECT_TRUE(view["a"]["b"].IsNull());
        EXPECT_EQ(view.Members().begin(), view.Members().end());
    }
    const rapidjson::Document object = Parse(R"({"a": 1})");
    EXPECT_TRUE(JsonView(object)["missing"].IsNull());
    EXPECT_EQ(JsonView(object).Elements().begin(), JsonView(object).Elements().end());
}

TEST(JsonViewTest, GettersOfAnotherKindGiveEmptyValues)
{
    const rapidjson::Document document = Parse(R"({"s": "x", "n": 2.5, "b": true})");
    const JsonView view(document);
    EXPECT_EQ(view["n"].GetString(), "");
    EXPECT_FALSE(view["s"].GetBool());
    EXPECT_EQ(view["s"].GetInt(), 0);
    EXPECT_EQ(view["b"].GetUint64(), 0u);
    EXPECT_EQ(view["s"].GetDouble(), 0.0);
    EXPECT_EQ(view["n"].GetDouble(), 2.5);
}

TEST(JsonViewTest, KeepsTheRulesOfTheDocument)
{
    const rapidjson::Document document =
        Parse(R"({"port": 12721.0, "exp": 1e2, "big": 2147483648, "dup": 1, "dup": 2, "nul": "ab\u0000cd"})");
    const JsonView view(document);
    EXPECT_FALSE(view["port"].IsInt()); // a fraction is no integer
    EXPECT_FALSE(view["exp"].IsInt());
    // 2147483648 is one above the largest int, so it is refused as int but still fits an unsigned
    // one.
    EXPECT_FALSE(view["big"].IsInt());
    EXPECT_TRUE(view["big"].IsUint());
    EXPECT_EQ(view["dup"].GetInt(), 1); // the first of duplicate keys wins
    // The text ends at the embedded NUL: five characters are parsed, two come back.
    EXPECT_EQ(view["nul"].GetString(), "ab");
}
} // namespace
