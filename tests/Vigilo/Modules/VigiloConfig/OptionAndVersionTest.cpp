/*
 * Pins how the OptionDesc and VigiloConfigVersion chapters load from and save to rapidjson values.
 * Each table row goes through ReadJson with a lambda that calls Read on an object prepared
 * beforehand; the result, the logged messages and the object's final state are then compared, so
 * what a failed read leaves behind is fixed as firmly as a success. The write tests compare exact
 * JSON text and then pass a parent of the wrong kind to see the refusal and its log message.
 */
#include "JsonTestUtil.h"

#include "Vigilo/Modules/VigiloConfig/Chapters/OptionDesc.h"
#include "Vigilo/Modules/VigiloConfig/Chapters/VigiloConfigVersion.h"

#include <gtest/gtest.h>

using ZOV::Vigilo::OptionDesc;
using ZOV::Vigilo::VigiloConfigVersion;
using ZovTest::ReadJson;
using Messages = std::vector<std::string>;

namespace
{
struct OptionCase
{
    // The last three fields describe the state after the read even when it fails, so a row can
    // expect false together with a name that was already replaced.
    const char* json;
    bool result;
    std::string name;
    bool enabled;
    Messages messages;
};

TEST(OptionDescTest, ReadTable)
{
    const OptionCase cases[] = {
        {R"({"name": "glClear", "enabled": true})", true, "glClear", true, {}},
        {R"({"enabled": true, "name": "x"})", true, "x", true, {}},
        {R"({"enabled": true})", false, "old", false, {"jval.HasMember(g_name_member): "}},
        {R"({"name": 5, "enabled": true})", false, "old", false, {"jval[g_name_member].IsString(): "}},
        // The name is taken before the switch is checked.
        {R"({"name": "taken"})", false, "taken", false, {"jval.HasMember(g_enabled_member): "}},
        {R"({"name": "taken", "enabled": 1})", false, "taken", false, {"jval[g_enabled_member].IsBool(): "}},
        {R"({"name": "a\u0000b", "enabled": false})", true, "a", false, {}},
        {R"(["name", "enabled"])", false, "old", false, {"jval.IsObject(): "}},
        {R"("glClear")", false, "old", false, {"jval.IsObject(): "}},
    };
    for (const OptionCase& c : cases)
    {
        SCOPED_TRACE(c.json);
        // No row contains the name "old", so finding it afterwards proves that the read stopped
        // before storing a name.
        OptionDesc option("old", false);
        const auto outcome =
            ReadJson(c.json, [&](const rapidjson::Value& v) { return option.Read(v, nullptr); });
        EXPECT_EQ(outcome.result, c.result);
        EXPECT_EQ(outcome.messages, c.messages);
        EXPECT_EQ(option.name, c.name);
        EXPECT_EQ(option.enabled, c.enabled);
    }
}

TEST(OptionDescTest, WriteAndReadBack)
{
    rapidjson::Document document;
    document.SetArray();
    OptionDesc written("Present", true);
    ASSERT_TRUE(written.Write(document, document));
    EXPECT_EQ(ZovTest::ToJson(document), R"([{"name":"Present","enabled":true}])");
    OptionDesc read(std::string(), false);
    EXPECT_TRUE(read.Read(document[0], nullptr));
    EXPECT_EQ(read, written);

    // The capture is opened after the successful round trip, so exactly one message, that of the
    // refused write, is expected; the assertion on it also guards the index 0 used below.
    ZovTest::ScopedLogCapture capture;
    rapidjson::Document object;
    object.SetObject();
    EXPECT_FALSE(written.Write(object, object));
    ASSERT_EQ(capture.Messages(), Messages{"jparent.IsArray(): "});
    EXPECT_EQ(capture.Entries()[0].function, "ZOV::Vigilo::OptionDesc::Write");
    EXPECT_EQ(capture.Entries()[0].kind, "ERROR");
    EXPECT_EQ(capture.Entries()[0].component, "ZOV");
}

TEST(OptionDescTest, ListsCompareInOrder)
{
    // Equality goes by position and covers both members: swapped entries, one flipped switch or a
    // missing last entry each make the lists differ.
    const std::vector<OptionDesc> a = {{"x", true}, {"y", false}};
    EXPECT_EQ(a, (std::vector<OptionDesc>{{"x", true}, {"y", false}}));
    EXPECT_NE(a, (std::vector<OptionDesc>{{"y", false}, {"x", true}}));
    EXPECT_NE(a, (std::vector<OptionDesc>{{"x", true}, {"y", true}}));
    EXPECT_NE(a, (std::vector<OptionDesc>{{"x", true}}));
}

struct VersionCase
{
    const char* json;
    bool result;
    int32_t version;
    Messages messages;
};

TEST(VigiloConfigVersionTest, ReadTable)
{
    // A missing member is a success that yields 0. The lowest value is spelled as a subtraction
    // because 2147483648 does not fit a 32-bit int before the minus sign applies. Text that does
    // not parse fails with the same message as a value that is not an object.
    const VersionCase cases[] = {
        {R"({})", true, 0, {}},
        {R"({"config_version": 0})", true, 0, {}},
        {R"({"config_version": 1})", true, 1, {}},
        {R"({"config_version": -4})", true, -4, {}},
        {R"({"config_version": 2147483647})", true, 2147483647, {}},
        {R"({"config_version": -2147483648})", true, -2147483647 - 1, {}},
        // Fractions and exponents in range are truncated.
        {R"({"config_version": 2.9})", true, 2, {}},
        {R"({"config_version": -3.5})", true, -3, {}},
        {R"({"config_version": 1e1})", true, 10, {}},
        // Beyond the signed 32-bit range no version can be taken.
        {R"({"config_version": 2147483648})", false, 7, {"version.has_value(): "}},
        {R"({"config_version": -2147483649})", false, 7, {"version.has_value(): "}},
        {R"({"config_version": 1e300})", false, 7, {"version.has_value(): "}},
        {R"({"config_version": "1"})", false, 7, {"jval[g_config_version].IsNumber(): "}},
        {R"({"config_version": null})", false, 7, {"jval[g_config_version].IsNumber(): "}},
        {R"([])", false, 7, {"jval.IsObject(): "}},
        {R"(not json)", false, 7, {"jval.IsObject(): "}},
    };
    for (const VersionCase& c : cases)
    {
        SCOPED_TRACE(c.json);
        VigiloConfigVersion version;
        // Reading 7 first separates the outcomes: failing rows must still hold 7, while the empty
        // object must bring the version down to 0.
        rapidjson::Document seven = ZovTest::Parse(R"({"config_version": 7})");
        ASSERT_TRUE(version.Read(seven, nullptr));
        const auto outcome =
            ReadJson(c.json, [&](const rapidjson::Value& v) { return version.Read(v, nullptr); });
        EXPECT_EQ(outcome.result, c.result);
        EXPECT_EQ(outcome.messages, c.messages);
        EXPECT_EQ(version.GetVersion(), c.version);
    }
}

TEST(VigiloConfigVersionTest, WritesTheCurrentVersion)
{
    // Nothing is read into this object first, so the 1 in the output cannot come from any input.
    VigiloConfigVersion version;
    bool result = false;
    EXPECT_EQ(ZovTest::WriteChapter(version, &result), R"({"config_version":1})");
    EXPECT_TRUE(result);

    ZovTest::ScopedLogCapture capture;
    rapidjson::Document array;
    array.SetArray();
    EXPECT_FALSE(version.Write(array, array));
    EXPECT_EQ(capture.Messages(), Messages{"jparent.IsObject(): "});
}
} // namespace
