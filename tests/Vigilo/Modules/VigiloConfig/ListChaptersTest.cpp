/*
 * Drives two chapters that keep a list under one JSON key: a set of addresses and a list of app
 * records. Table tests put stale content into a chapter, read a text and compare the result, the
 * logged messages and what is held afterwards. A record chapter is built with a type, 0 or 1,
 * which decides the key of its array and the keys inside each record. Further tests cover
 * equality, assignment between types, an unsupported type and writing, where one bad record keeps
 * the whole chapter out of the document.
 */
#include "JsonTestUtil.h"

#include "Vigilo/Modules/VigiloConfig/Chapters/AppRecordsDesc.h"
#include "Vigilo/Modules/VigiloConfig/Chapters/WhitelistDesc.h"

#include <gtest/gtest.h>

using ZOV::Vigilo::AppRecordDesc;
using ZOV::Vigilo::AppRecordsDesc;
using ZOV::Vigilo::WhitelistDesc;
using ZovTest::ReadJson;
using Messages = std::vector<std::string>;
using Addresses = std::set<std::string>;

namespace
{
// One row: the text to read, then the result, set and messages expected from it. The set is
// checked after failed reads too.
struct WhitelistCase
{
    const char* json;
    bool result;
    Addresses addresses;
    Messages messages;
};

TEST(WhitelistDescTest, ReadTable)
{
    // The set merges duplicates and sorts by character code, so "A" comes before "a" and "a"
    // before "ab". A missing key is a valid empty whitelist, but a lone string in place of the
    // array is refused.
    const WhitelistCase cases[] = {
        {R"({"ip_whitelist": ["b", "a", "b"]})", true, {"a", "b"}, {}},
        {R"({"ip_whitelist": ["ab", "a", "A"]})", true, {"A", "a", "ab"}, {}},
        {R"({"ip_whitelist": []})", true, {}, {}},
        {R"({})", true, {}, {}},
        {R"({"ip_whitelist": "10.0.0.1"})", false, {}, {"jval[g_ip_whitelist_member].IsArray(): "}},
        // An element of another kind ends the read; the addresses before it stay.
        {R"({"ip_whitelist": ["x", 5, "y"]})", false, {"x"}, {"ip_address.IsString(): "}},
        {R"({"ip_whitelist": [{"ip": "x"}]})", false, {}, {"ip_address.IsString(): "}},
        {R"({"ip_whitelist": ["a\u0000b"]})", true, {"a"}, {}},
    };
    for (const WhitelistCase& c : cases)
    {
        SCOPED_TRACE(c.json);
        WhitelistDesc whitelist;
        // No row expects "stale" back: once the text is an object, the old addresses go, even when
        // the key is missing or its value is refused.
        whitelist.m_addresses = {"stale"};
        const auto outcome =
            ReadJson(c.json, [&](const rapidjson::Value& v) { return whitelist.Read(v, nullptr); });
        EXPECT_EQ(outcome.result, c.result);
        EXPECT_EQ(outcome.messages, c.messages);
        EXPECT_EQ(whitelist.m_addresses, c.addresses);
    }

    // A text that is no object fails before the old addresses are cleared, so "kept" survives.
    WhitelistDesc unchanged;
    unchanged.m_addresses = {"kept"};
    const auto outcome =
        ReadJson("[]", [&](const rapidjson::Value& v) { return unchanged.Read(v, nullptr); });
    EXPECT_FALSE(outcome.result);
    EXPECT_EQ(outcome.messages, Messages{"jval.IsObject(): "});
    EXPECT_EQ(unchanged.m_addresses, Addresses{"kept"});
}

TEST(WhitelistDescTest, WritesInSetOrderAndReadsBack)
{
    WhitelistDesc whitelist;
    whitelist.m_addresses = {"b", "a"};
    // Inserted as b, a but written as a, b, so the output does not depend on the order of
    // insertion.
    EXPECT_EQ(ZovTest::WriteChapter(whitelist), R"({"ip_whitelist":["a","b"]})");
    WhitelistDesc empty;
    EXPECT_EQ(ZovTest::WriteChapter(empty), R"({"ip_whitelist":[]})");

    rapidjson::Document document;
    document.SetObject();
    // The first argument is the object that receives the chapter, the second the document it
    // belongs to; here they are the same.
    ASSERT_TRUE(whitelist.Write(document, document));
    WhitelistDesc read;
    EXPECT_TRUE(read.Read(document, nullptr));
    EXPECT_EQ(read, whitelist);
}

// One row for a record chapter. The type has to match the key in the text, or the array would
// count as missing and the read would succeed with an empty list.
struct RecordsCase
{
    // 0 reads "desktop_apps", 1 reads "uwp_apps".
    int32_t type;
    const char* json;
    bool result;
    // The first argument of each record held afterwards.
    std::vector<std::string> firsts;
    Messages messages;
};

// Follows the message of the record that failed, so the cause comes first and this line second.
const char* const kRecordFailed = "app_record.Read(app_record_value, nullptr): ";

TEST(AppRecordsDescTest, ReadTable)
{
    // The first bad record ends the read, and the ones before it stay: of "a", "" and "c" just "a"
    // is held. Fields are checked in a fixed order, command_line before working_dir and
    // package_name before user_model_id before sid, so a record with several faults logs the
    // first. A desktop record may have an empty working_dir but no empty command_line; a UWP
    // record needs all three of its texts non-empty. The environment is optional, but must be a
    // string when present.
    const RecordsCase cases[] = {
        {0, R"({})", true, {}, {}},
        {0, R"({"desktop_apps": []})", true, {}, {}},
        {0, R"({"desktop_apps": [{"command_line": "a.exe", "working_dir": ""}]})", true, {"a.exe"}, {}},
        {0,
         R"({"desktop_apps": [{"command_line": "a", "working_dir": "w"}, {"command_line": "", "working_dir": "w"},
                              {"command_line": "c", "working_dir": "w"}]})",
         false,
         {"a"},
         {"!m_app_argument_1.empty(): ", kRecordFailed}},
        {0,
         R"({"desktop_apps": [{"working_dir": "w"}]})",
         false,
         {},
         {"jval.HasMember(g_command_line_member): ", kRecordFailed}},
        {0,
         R"({"desktop_apps": [{"command_line": 1}]})",
         false,
         {},
         {"jval[g_command_line_member].IsString(): ", kRecordFailed}},
        {0,
         R"({"desktop_apps": [{"command_line": "a"}]})",
         false,
         {},
         {"jval.HasMember(g_working_dir_member): ", kRecordFailed}},
        {0,
         R"({"desktop_apps": [{"command_line": "a", "working_dir": null}]})",
         false,
         {},
         {"jval[g_working_dir_member].IsString(): ", kRecordFailed}},
        {0,
         R"({"desktop_apps": [{"command_line": "a", "working_dir": "", "environment": []}]})",
         false,
         {},
         {"jval[g_environment_member].IsString(): ", kRecordFailed}},
        // Records that differ only in their environment are duplicates.
        {0,
         R"({"desktop_apps": [{"command_line": "a", "working_dir": "", "environment": "X=1"},
                              {"command_line": "a", "working_dir": "", "environment": "X=2"},
                              {"command_line": "b", "working_dir": ""}]})",
         true,
         {"a", "b"},
         {}},
        // Elements of another kind are not searched for members.
        {0, R"({"desktop_apps": ["a.exe"]})", false, {}, {"jval.IsObject(): ", kRecordFailed}},
        {0,
         R"({"desktop_apps": [{"command_line": "a", "working_dir": ""}, 5]})",
         false,
         {"a"},
         {"jval.IsObject(): ", kRecordFailed}},
        {0, R"({"desktop_apps": {"command_line": "a"}})", false, {}, {"jval[m_name].IsArray(): "}},
        {0, R"([])", false, {"stale"}, {"jval.IsObject(): "}},
        {1, R"({"uwp_apps": [{"package_name": "p", "user_model_id": "u", "sid": "s"}]})", true, {"p"}, {}},
        {1,
         R"({"uwp_apps": [{"package_name": "p", "user_model_id": "u", "sid": "s"},
                          {"package_name": "q", "user_model_id": "u"},
                          {"package_name": "r", "user_model_id": "u", "sid": "s"}]})",
         false,
         {"p"},
         {"jval.HasMember(g_sid_member): ", kRecordFailed}},
        {1,
         R"({"uwp_apps": [{"package_name": "", "user_model_id": "u", "sid": "s"}]})",
         false,
         {},
         {"!m_app_argument_1.empty(): ", kRecordFailed}},
        {1,
         R"({"uwp_apps": [{"package_name": "p", "user_model_id": "", "sid": "s"}]})",
         false,
         {},
         {"!m_app_argument_2.empty(): ", kRecordFailed}},
        {1,
         R"({"uwp_apps": [{"package_name": "p", "user_model_id": "u", "sid": ""}]})",
         false,
         {},
         {"!m_uwp_sid.empty(): ", kRecordFailed}},
        {1,
         R"({"uwp_apps": [{"package_name": "p", "user_model_id": 3, "sid": "s"}]})",
         false,
         {},
         {"jval[g_user_model_id_member].IsString(): ", kRecordFailed}},
        {1,
         R"({"uwp_apps": [{"package_name": "p", "sid": "s"}]})",
         false,
         {},
         {"jval.HasMember(g_user_model_id_member): ", kRecordFailed}},
        {1,
         R"({"uwp_apps": [{"package_name": "p", "user_model_id": "u", "sid": false}]})",
         false,
         {},
         {"jval[g_sid_member].IsString(): ", kRecordFailed}},
        {1,
         R"({"uwp_apps": [{"package_name": true}]})",
         false,
         {},
         {"jval[g_package_name_member].IsString(): ", kRecordFailed}},
        // A record of the UWP chapter is read with the UWP keys whatever it holds.
        {1,
         R"({"uwp_apps": [{"command_line": "a", "working_dir": ""}]})",
         false,
         {},
         {"jval.HasMember(g_package_name_member): ", kRecordFailed}},
        {1, R"({"uwp_apps": [[]]})", false, {}, {"jval.IsObject(): ", kRecordFailed}},
    };
    for (const RecordsCase& c : cases)
    {
        SCOPED_TRACE(c.json);
        AppRecordsDesc records(c.type);
        // Given the chapter's type so that the type check in the loop below also holds for the []
        // row, where this record is still in the list.
        AppRecordDesc stale(c.type);
        stale.m_app_argument_1 = "stale";
        records.m_records.push_back(stale);
        const auto outcome =
            ReadJson(c.json, [&](const rapidjson::Value& v) { return records.Read(v, nullptr); });
        EXPECT_EQ(outcome.result, c.result);
        EXPECT_EQ(outcome.messages, c.messages);
        std::vector<std::string> firsts;
        for (const AppRecordDesc& record : records.m_records)
        {
            // Records that were read take their type from the chapter, since the JSON has no key
            // for it.
            EXPECT_EQ(record.m_type, c.type);
            firsts.push_back(record.m_app_argument_1);
        }
        EXPECT_EQ(firsts, c.firsts);
    }
}

TEST(AppRecordsDescTest, FieldsAndEquality)
{
    // In the raw string the two backslashes are a JSON escape for one, so the directory is read as
    // C:\w, the same text as the escaped C++ literal below. The environment is cut at its NUL,
    // leaving "A=1" of "A=1", NUL, "B=2".
    AppRecordsDesc desktop(0);
    ASSERT_TRUE(desktop.Read(ZovTest::Parse(R"({"desktop_apps": [
        {"command_line": "a.exe -x", "working_dir": "C:\\w", "environment": "A=1\u0000B=2"}]})"),
                             nullptr));
    ASSERT_EQ(desktop.m_records.size(), 1u);
    const AppRecordDesc& record = desktop.m_records[0];
    EXPECT_EQ(record.m_app_argument_1, "a.exe -x");
    EXPECT_EQ(record.m_app_argument_2, "C:\\w");
    EXPECT_EQ(record.m_environment, "A=1");
    // The sid belongs to the UWP keys and stays empty in a desktop record.
    EXPECT_EQ(record.m_uwp_sid, "");

    // A change of the environment alone leaves the chapter equal.
    AppRecordsDesc changed(0);
    ASSERT_TRUE(changed.Read(
        ZovTest::Parse(R"({"desktop_apps": [{"command_line": "a.exe -x", "working_dir": "C:\\w"}]})"),
        nullptr));
    EXPECT_TRUE(changed == desktop);
    // Both lists are empty, so the chapters differ by their type and the name that follows from
    // it.
    EXPECT_TRUE(AppRecordsDesc(0) != AppRecordsDesc(1));

    AppRecordsDesc uwp(1);
    ASSERT_TRUE(uwp.Read(ZovTest::Parse(R"({"uwp_apps": [{"package_name": "p", "user_model_id": "u",
                                                              "sid": "S-1", "environment": "ignored"}]})"),
                         nullptr));
    ASSERT_EQ(uwp.m_records.size(), 1u);
    EXPECT_EQ(uwp.m_records[0].m_app_argument_2, "u");
    EXPECT_EQ(uwp.m_records[0].m_uwp_sid, "S-1");
    // The environment key is not read for a UWP record, and its presence is no error.
    EXPECT_EQ(uwp.m_records[0].m_environment, "");
}

TEST(AppRecordsDescTest, AssignmentAcrossTypesIsRefused)
{
    AppRecordsDesc desktop(0);
    // The record's type is fixed here by its constructor argument and has to be the chapter's own.
    desktop.m_records.emplace_back(0);
    desktop.m_records[0].m_app_argument_1 = "keep";
    AppRecordsDesc uwp(1);
    uwp.m_records.emplace_back(1);

    ZovTest::ScopedLogCapture capture;
    // A mismatch is logged and leaves the target as it was: one record, still "keep". The chapter
    // and the single record each make this check themselves.
    desktop = uwp;
    ASSERT_EQ(desktop.m_records.size(), 1u);
    EXPECT_EQ(desktop.m_records[0].m_app_argument_1, "keep");
    desktop.m_records[0] = uwp.m_records[0];
    EXPECT_EQ(desktop.m_records[0].m_app_argument_1, "keep");
    EXPECT_EQ(desktop.m_records[0].m_type, 0);

    // Both refusals log the same text, so the function name is needed to tell them apart. Exactly
    // two entries also show that the refused chapter assignment did not go on to its records.
    const auto entries = capture.Entries();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].message, "m_type == other.m_type: ");
    EXPECT_EQ(entries[0].function, "ZOV::Vigilo::AppRecordsDesc::operator =");
    EXPECT_EQ(entries[1].message, "m_type == other.m_type: ");
    EXPECT_EQ(entries[1].function, "ZOV::Vigilo::AppRecordDesc::operator =");
}

TEST(AppRecordsDescTest, UnknownTypeHasNoName)
{
    // Looked up before the capture opens; the three entries counted below come from the
    // unsupported type alone.
    EXPECT_EQ(AppRecordsDesc::GetNameByType(0), "desktop_apps");
    EXPECT_EQ(AppRecordsDesc::GetNameByType(1), "uwp_apps");

    ZovTest::ScopedLogCapture capture;
    // Construction itself logs the error and leaves the name empty. The empty name then makes Read
    // and Write fail, each with one message, so the chapter can exist but cannot touch a document.
    AppRecordsDesc unknown(2);
    EXPECT_EQ(unknown.m_name, "");
    EXPECT_FALSE(unknown.Read(ZovTest::Parse("{}"), nullptr));
    rapidjson::Document document;
    document.SetObject();
    EXPECT_FALSE(unknown.Write(document, document));
    const auto entries = capture.Entries();
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].message, "::internal::unconditional_alert(): App record type is not supported!");
    EXPECT_EQ(entries[0].function, "ZOV::Vigilo::AppRecordsDesc::GetNameByType");
    EXPECT_EQ(entries[0].kind, "ERROR");
    EXPECT_EQ(entries[1].message, "!m_name.empty(): ");
    EXPECT_EQ(entries[2].message, "!m_name.empty(): ");

    // A record of another type reads nothing and answers true.
    AppRecordDesc other(5);
    // The text is an array, which records of type 0 and 1 refuse, so the true answer shows that no
    // check ran.
    EXPECT_TRUE(other.Read(ZovTest::Parse("[]"), nullptr));
}

TEST(AppRecordsDescTest, WriteAndReadBack)
{
    AppRecordsDesc desktop(0);
    desktop.m_records.emplace_back(0);
    desktop.m_records[0].m_app_argument_1 = "a.exe";
    desktop.m_records.emplace_back(0);
    desktop.m_records[1].m_app_argument_1 = "b.exe";
    desktop.m_records[1].m_app_argument_2 = "w";
    desktop.m_records[1].m_environment = "E=1";
    // An empty working_dir is still written, because reading requires the key. An empty
    // environment is left out, as the first record shows.
    EXPECT_EQ(ZovTest::WriteChapter(desktop),
              R"({"desktop_apps":[{"command_line":"a.exe","working_dir":""},)"
              R"({"command_line":"b.exe","working_dir":"w","environment":"E=1"}]})");

    rapidjson::Document document;
    document.SetObject();
    ASSERT_TRUE(desktop.Write(document, document));
    AppRecordsDesc read(0);
    EXPECT_TRUE(read.Read(document, nullptr));
    EXPECT_EQ(read, desktop);
    // Equality ignores the environment, so the comparison above would pass even if it were lost;
    // it needs a check of its own.
    EXPECT_EQ(read.m_records[1].m_environment, "E=1");

    // For this type the two arguments are written as package_name and user_model_id, and the sid
    // gets its own key.
    AppRecordsDesc uwp(1);
    uwp.m_records.emplace_back(1);
    uwp.m_records[0].m_app_argument_1 = "p";
    uwp.m_records[0].m_app_argument_2 = "u";
    uwp.m_records[0].m_uwp_sid = "s";
    EXPECT_EQ(ZovTest::WriteChapter(uwp),
              R"({"uwp_apps":[{"package_name":"p","user_model_id":"u","sid":"s"}]})");
    AppRecordsDesc empty(1);
    // A chapter without records still writes its key with an empty array.
    EXPECT_EQ(ZovTest::WriteChapter(empty), R"({"uwp_apps":[]})");
}

// Writing applies the same rules for empty texts as reading, so a chapter that could not be read
// back is refused.
TEST(AppRecordsDescTest, WriteFailuresAddNothing)
{
    // The texts put into the one record, and the message that names the empty one.
    struct Case
    {
        int32_t type;
        std::string first, second, sid;
        Messages messages;
    };
    // Each row leaves one required text empty: the first argument, the sid, then the second
    // argument.
    const Case cases[] = {
        {0, "", "w", "", {"!m_app_argument_1.empty(): "}},
        {1, "p", "u", "", {"!m_uwp_sid.empty(): "}},
        {1, "p", "", "s", {"!m_app_argument_2.empty(): "}},
    };
    // The chapter's own message, logged after the record's; it is the same for both types.
    const std::string failed = "app_record.Write(app_records_array, jdoc): ";
    for (const Case& c : cases)
    {
        AppRecordsDesc records(c.type);
        records.m_records.emplace_back(c.type);
        records.m_records[0].m_app_argument_1 = c.first;
        records.m_records[0].m_app_argument_2 = c.second;
        records.m_records[0].m_uwp_sid = c.sid;
        ZovTest::ScopedLogCapture capture;
        // Starts as true, so the false checked below must come from Write.
        bool result = true;
        // The document stays "{}": the array is not attached until its records are written, so not
        // even an empty key is left behind.
        EXPECT_EQ(ZovTest::WriteChapter(records, &result), "{}");
        EXPECT_FALSE(result);
        Messages expected = c.messages;
        expected.push_back(failed);
        EXPECT_EQ(capture.Messages(), expected);
    }
}
} // namespace
