/*
 * Covers the defaults, reading, sparse writing and location override of ServerSettingsDesc. Once
 * the top value is known to be an object, a read puts the fields back to their defaults, then
 * takes members until one is refused, so the table checks every field even where the result is
 * false. Writing emits just the fields that differ from the defaults, which is why a round trip
 * needs the same defaults on both sides. The default capture location depends on the machine, so
 * the tests fetch it at run time instead of spelling it out.
 */
#include "JsonTestUtil.h"

#include "Utils/Utils/OsUtils.h"
#include "Vigilo/Modules/VigiloConfig/Chapters/ServerSettingsDesc.h"

#include <gtest/gtest.h>

using ZOV::Vigilo::DefaultLauncherSettings;
using ZOV::Vigilo::LauncherSettings;
using ZOV::Vigilo::ServerSettingsDesc;
using ZovTest::ReadJson;
using Messages = std::vector<std::string>;

namespace
{
// Rows fill this by position, and neighbouring fields share types, so swapping the two ports would
// still compile. A failing row lists the values stored before the refused member and defaults for
// the rest.
struct Values
{
    bool remote;
    int32_t app_port;
    int32_t sa_port;
    int32_t injection;
    bool tracing;
    std::string location; // "<default>" for the default location
};

struct ServerCase
{
    const char* json;
    bool result;
    Values values;
    Messages messages;
};

// Stands in a row for a path known only at run time. It is compared by content with the expected
// location, so a row cannot expect this very text as a real path.
const char* const kDefault = "<default>";

TEST(ServerSettingsDescTest, DefaultsComeFromTheSuiteFolder)
{
    const std::string folder = OS_UTILS::GetDocumentsFolderUtf8();
    // An empty folder would let the location comparisons below pass without proving anything, so
    // the test stops here.
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(DefaultLauncherSettings().m_capture_files_location, folder);
    // The path names a folder, so FileExists has to accept folders as well as plain files.
    EXPECT_TRUE(OS_UTILS::FileExists(folder));
    const ServerSettingsDesc chapter;
    EXPECT_FALSE(chapter.m_allow_remote_connections);
    EXPECT_EQ(chapter.m_app_connection_port, 12721);
    EXPECT_EQ(chapter.m_sa_connection_port, 27072);
    EXPECT_EQ(chapter.m_global_injection_type, 0);
    EXPECT_FALSE(chapter.m_is_tracing_enabled);
    EXPECT_EQ(chapter.m_capture_files_location, folder);
    EXPECT_TRUE(chapter.IsDefault());
}

TEST(ServerSettingsDescTest, ReadTable)
{
    // This is the text of the checked condition as it is logged, so rewording that condition in
    // the chapter breaks these rows. Both bounds are exclusive: 1 and 6 are accepted, while 0, 7
    // and -1 are refused with this same message.
    const char* const injectionRange =
        "static_cast<uint32_t>(ApiType::Undefined) < global_injection_type && global_injection_type < "
        "static_cast<uint32_t>(ApiType::Count): ";
    // Ports have no range beyond that of an int, so 70000 and -5 are taken, but 2147483648 is not.
    // A number written with a fraction or exponent, such as 12721.0 or 1e0, is a double to
    // rapidjson and fails IsInt even though its value is whole. An injection type of 0 is the
    // default, yet it is refused when spelled out, so a file has to express it by leaving the
    // member away.
    const ServerCase cases[] = {
        {R"({})", true, {false, 12721, 27072, 0, false, kDefault}, {}},
        {R"({"server_settings": {}})", true, {false, 12721, 27072, 0, false, kDefault}, {}},
        {R"({"server_settings": {"allow_remote_connections": true, "app_connection_port": 70000,
             "sa_connection_port": -5, "global_injection_type": 6, "is_tracing_enabled": true,
             "capture_files_location": "/data/caps"}})",
         true,
         {true, 70000, -5, 6, true, "/data/caps"},
         {}},
        {R"({"server_settings": {"global_injection_type": 1, "capture_files_location": ""}})",
         true,
         {false, 12721, 27072, 1, false, ""},
         {}},
        {R"({"server_settings": {"capture_files_location": "a\u0000b"}})",
         true,
         {false, 12721, 27072, 0, false, "a"},
         {}},
        {R"({"server_settings": {"allow_remote_connections": 1}})",
         false,
         {false, 12721, 27072, 0, false, kDefault},
         {"server_settings_object[g_allow_remote_connections_member].IsBool(): "}},
        // The members after the failing one keep their defaults.
        {R"({"server_settings": {"allow_remote_connections": true, "app_connection_port": "12721",
             "is_tracing_enabled": true}})",
         false,
         {true, 12721, 27072, 0, false, kDefault},
         {"server_settings_object[g_app_connection_port_member].IsInt(): "}},
        {R"({"server_settings": {"app_connection_port": 12721.0}})",
         false,
         {false, 12721, 27072, 0, false, kDefault},
         {"server_settings_object[g_app_connection_port_member].IsInt(): "}},
        {R"({"server_settings": {"app_connection_port": 1, "sa_connection_port": 2147483648}})",
         false,
         {false, 1, 27072, 0, false, kDefault},
         {"server_settings_object[g_sa_connection_port_member].IsInt(): "}},
        {R"({"server_settings": {"global_injection_type": 0}})",
         false,
         {false, 12721, 27072, 0, false, kDefault},
         {injectionRange}},
        {R"({"server_settings": {"global_injection_type": 7}})",
         false,
         {false, 12721, 27072, 0, false, kDefault},
         {injectionRange}},
        {R"({"server_settings": {"global_injection_type": -1}})",
         false,
         {false, 12721, 27072, 0, false, kDefault},
         {injectionRange}},
        {R"({"server_settings": {"global_injection_type": 1e0}})",
         false,
         {false, 12721, 27072, 0, false, kDefault},
         {"server_settings_object[g_global_injection_type_member].IsInt(): "}},
        {R"({"server_settings": {"is_tracing_enabled": "yes"}})",
         false,
         {false, 12721, 27072, 0, false, kDefault},
         {"server_settings_object[g_is_tracing_enabled_member].IsBool(): "}},
        {R"({"server_settings": {"is_tracing_enabled": true, "capture_files_location": ["x"]}})",
         false,
         {false, 12721, 27072, 0, true, kDefault},
         {"server_settings_object[g_capture_files_location].IsString(): "}},
        {R"({"server_settings": []})",
         false,
         {false, 12721, 27072, 0, false, kDefault},
         {"jval[g_server_settings_member].IsObject(): "}},
    };
    for (const ServerCase& c : cases)
    {
        SCOPED_TRACE(c.json);
        ServerSettingsDesc chapter;
        chapter.m_app_connection_port = 1234; // a read starts from the defaults
        const auto outcome =
            ReadJson(c.json, [&](const rapidjson::Value& v) { return chapter.Read(v, nullptr); });
        EXPECT_EQ(outcome.result, c.result);
        EXPECT_EQ(outcome.messages, c.messages);
        EXPECT_EQ(chapter.m_allow_remote_connections, c.values.remote);
        EXPECT_EQ(chapter.m_app_connection_port, c.values.app_port);
        EXPECT_EQ(chapter.m_sa_connection_port, c.values.sa_port);
        EXPECT_EQ(chapter.m_global_injection_type, c.values.injection);
        EXPECT_EQ(chapter.m_is_tracing_enabled, c.values.tracing);
        // The marker is swapped for the machine's real default here; an empty expected location
        // stays empty, since a file may set it so.
        const std::string location = c.values.location == kDefault
                                         ? DefaultLauncherSettings().m_capture_files_location
                                         : c.values.location;
        EXPECT_EQ(chapter.m_capture_files_location, location);
    }
}

TEST(ServerSettingsDescTest, NotAnObjectLeavesTheChapterAlone)
{
    ServerSettingsDesc chapter;
    // The default is 27072, so a 1 that survives shows that the object check comes before the
    // reset. A bad "server_settings" member behaves otherwise: there the table expects the port
    // set to 1234 to be back at 12721.
    chapter.m_sa_connection_port = 1;
    const auto outcome = ReadJson("[]", [&](const rapidjson::Value& v) { return chapter.Read(v, nullptr); });
    EXPECT_FALSE(outcome.result);
    EXPECT_EQ(outcome.messages, Messages{"jval.IsObject(): "});
    EXPECT_EQ(chapter.m_sa_connection_port, 1);
}

TEST(ServerSettingsDescTest, WritesOnlyWhatDiffers)
{
    ServerSettingsDesc chapter;
    rapidjson::Document array;
    array.SetArray();
    EXPECT_TRUE(chapter.Write(array, array)); // at its defaults nothing is written, whatever the parent
    EXPECT_EQ(ZovTest::WriteChapter(chapter), "{}");

    // One changed field is enough to create the "server_settings" object, and the five fields
    // still at their defaults stay out of it.
    chapter.m_capture_files_location = "/x";
    EXPECT_EQ(ZovTest::WriteChapter(chapter), R"({"server_settings":{"capture_files_location":"/x"}})");
    {
        // The same array was accepted while there was nothing to write; now that a field differs,
        // the parent is checked and refused. The block ends the capture before the later writes.
        ZovTest::ScopedLogCapture capture;
        EXPECT_FALSE(chapter.Write(array, array));
        ASSERT_EQ(capture.Messages(), Messages{"jparent.IsObject(): "});
        EXPECT_EQ(capture.Entries()[0].function, "ZOV::Vigilo::ServerSettingsDesc::Write");
    }

    // With all six fields changed, the text below also fixes the member order. The injection type
    // must lie between 1 and 6, or reading the result back would fail.
    chapter.m_allow_remote_connections = true;
    chapter.m_app_connection_port = -5;
    chapter.m_sa_connection_port = 70000;
    chapter.m_global_injection_type = 3;
    chapter.m_is_tracing_enabled = true;
    EXPECT_EQ(ZovTest::WriteChapter(chapter),
              R"({"server_settings":{"allow_remote_connections":true,"app_connection_port":-5,)"
              R"("sa_connection_port":70000,"global_injection_type":3,"is_tracing_enabled":true,)"
              R"("capture_files_location":"/x"}})");

    rapidjson::Document document;
    document.SetObject();
    ASSERT_TRUE(chapter.Write(document, document));
    // A new chapter starts at the defaults, and each field written differs from its default, so a
    // member lost on the way would break the equality.
    ServerSettingsDesc read;
    EXPECT_TRUE(read.Read(document, nullptr));
    EXPECT_TRUE(read == chapter);
}

TEST(ServerSettingsDescTest, CaptureFilesLocationOverride)
{
    ServerSettingsDesc chapter;
    chapter.m_capture_files_location = "/mine";
    EXPECT_EQ(chapter.GetCaptureFilesLocation(nullptr), "/mine");
    // An override equal to the defaults counts as no override, so the chapter's own "/mine" is
    // returned just as for a null pointer.
    LauncherSettings same = DefaultLauncherSettings();
    EXPECT_EQ(chapter.GetCaptureFilesLocation(&same), "/mine");
    // A location that differs from the default wins over the chapter's own value.
    LauncherSettings other;
    other.m_capture_files_location = "/override";
    EXPECT_EQ(chapter.GetCaptureFilesLocation(&other), "/override");
    // An empty location of the chapter is returned as it is; there is no fallback to the default
    // folder.
    chapter.m_capture_files_location.clear();
    EXPECT_EQ(chapter.GetCaptureFilesLocation(nullptr), "");
}
} // namespace
