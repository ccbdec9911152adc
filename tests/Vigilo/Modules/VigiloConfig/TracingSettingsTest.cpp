/*
 * Covers the tracing chapter together with the two parts it reads through: a tree of domain groups
 * and a list of custom providers. The chapter's Read checks its own members first and then passes
 * the rest down; on failure the innermost level logs first and the levels above add their messages
 * on the way back. What was assigned before a failure stays, so the tables describe partly filled
 * chapters as well. The later tests cover text files of domains, where a leading # marks a domain
 * as off, and the merge of a built-in and a user file into the tree. Read runs that merge itself
 * when both paths were set beforehand.
 */
#include "JsonTestUtil.h"
#include "TempDir.h"

#include "Vigilo/Modules/VigiloConfig/Chapters/TracingSettingsDesc.h"

#include <gtest/gtest.h>

using ZOV::Vigilo::OptionDesc;
using ZOV::Vigilo::TracingDomainsGroupDesc;
using ZOV::Vigilo::TracingProviderDesc;
using ZOV::Vigilo::TracingSettingsDesc;
using ZovTest::ReadJson;
using Messages = std::vector<std::string>;
using Options = std::vector<OptionDesc>;

namespace
{
// These two members are mandatory once the chapter is present; the others may be missing. The
// cases for optional members append to this text, so that a failure comes from the appended part.
const char* const kRequired = R"("capture_application_startup": true, "trace_duration": 7)";

std::string Settings(const std::string& members)
{
    return R"({"tracing_settings": {)" + members + "}}";
}

TEST(TracingSettingsDescTest, ReadTable)
{
    struct Case
    {
        std::string json;
        bool result;
        bool startup;
        int32_t duration;
        bool system_view;
        bool gpu_context;
        Messages messages;
    };
    // The rows follow the order of the checks: startup, duration, system view, GPU context,
    // parallel execution, domains, providers. An optional field returns to its default when its
    // turn comes, before its member is looked at. With "trace_system_view": null the start value
    // false has already become true, while the GPU context, not yet reached, keeps its start value
    // true. With a bad "capture_gpu_context" both have been reset, giving true and false. A
    // duration of 1.5 or 3000000000 is no int and leaves 5.
    const Case cases[] = {
        {"{}", true, false, 5, true, false, {}},
        {Settings(kRequired), true, true, 7, true, false, {}},
        {Settings(std::string(kRequired) + R"(, "trace_system_view": false, "capture_gpu_context": true)"),
         true,
         true,
         7,
         false,
         true,
         {}},
        {Settings(R"("capture_application_startup": true)"),
         false,
         true,
         5,
         false,
         true,
         {"tracing_settings_object.HasMember(g_trace_duration_member): "}},
        {Settings(R"("trace_duration": 1)"),
         false,
         false,
         5,
         false,
         true,
         {"tracing_settings_object.HasMember(g_capture_application_startup_member): "}},
        {Settings(R"("capture_application_startup": 1)"),
         false,
         false,
         5,
         false,
         true,
         {"tracing_settings_object[g_capture_application_startup_member].IsBool(): "}},
        {Settings(R"("capture_application_startup": true, "trace_duration": 1.5)"),
         false,
         true,
         5,
         false,
         true,
         {"tracing_settings_object[g_trace_duration_member].IsInt(): "}},
        {Settings(R"("capture_application_startup": true, "trace_duration": 3000000000)"),
         false,
         true,
         5,
         false,
         true,
         {"tracing_settings_object[g_trace_duration_member].IsInt(): "}},
        {Settings(std::string(kRequired) + R"(, "trace_system_view": null)"),
         false,
         true,
         7,
         true,
         true,
         {"tracing_settings_object[g_trace_system_view].IsBool(): "}},
        {Settings(std::string(kRequired) + R"(, "capture_gpu_context": "no")"),
         false,
         true,
         7,
         true,
         false,
         {"tracing_settings_object[g_capture_gpu_context].IsBool(): "}},
        {Settings(std::string(kRequired) + R"(, "capture_parallel_execution": 0)"),
         false,
         true,
         7,
         true,
         false,
         {"tracing_settings_object[g_capture_parallel_execution].IsBool(): "}},
        {Settings(std::string(kRequired) + R"(, "tracing_domains": {"domains": {}})"),
         false,
         true,
         7,
         true,
         false,
         {"jval[g_domains_member].IsArray(): ", "m_tracing_domains.Read(tracing_settings_object): "}},
        {Settings(std::string(kRequired) + R"(, "custom_providers": {})"),
         false,
         true,
         7,
         true,
         false,
         {"jval.IsArray(): ",
          "m_custom_providers.Read(tracing_settings_object[g_custom_providers], nullptr): "}},
        {R"({"tracing_settings": 1})",
         false,
         false,
         5,
         false,
         true,
         {"jval[g_tracing_settings_member].IsObject(): "}},
        {"[]", false, false, 5, false, true, {"jval.IsObject(): "}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.json);
        TracingSettingsDesc chapter;
        chapter.m_trace_system_view = false; // shows which fields a read assigned
        chapter.m_capture_gpu_context = true;
        const auto outcome =
            ReadJson(c.json, [&](const rapidjson::Value& v) { return chapter.Read(v, nullptr); });
        EXPECT_EQ(outcome.result, c.result);
        EXPECT_EQ(outcome.messages, c.messages);
        EXPECT_EQ(chapter.m_capture_application_startup, c.startup);
        EXPECT_EQ(chapter.m_trace_duration, c.duration);
        // For the empty root these two fields are not compared, so that row states nothing about
        // them.
        if (c.json != "{}")
        {
            EXPECT_EQ(chapter.m_trace_system_view, c.system_view);
            EXPECT_EQ(chapter.m_capture_gpu_context, c.gpu_context);
        }
    }
}

TEST(TracingDomainsGroupDescTest, TreeAndFailures)
{
    TracingSettingsDesc chapter;
    // The members "number" and "text" are neither objects nor the domain array and are passed over
    // without a message. In "sub" the domain "b" lacks its switch, and this one fault is reported
    // four times: by the domain, by the group holding it, by the root group and by the chapter.
    const auto outcome = ReadJson(Settings(std::string(kRequired) + R"(, "tracing_domains": {
        "number": 1, "text": "x", "sub": {"domains": [{"name": "a", "enabled": true}, {"name": "b"},
        {"name": "c", "enabled": false}]}, "domains": [{"name": "top", "enabled": true}]})"),
                                  [&](const rapidjson::Value& v) { return chapter.Read(v, nullptr); });
    EXPECT_FALSE(outcome.result);
    EXPECT_EQ(outcome.messages,
              (Messages{"jval.HasMember(g_enabled_member): ", "domain.Read(domain_value, nullptr): ",
                        "domains_group.Read(group_member.value, &group_member.name): ",
                        "m_tracing_domains.Read(tracing_settings_object): "}));
    const TracingDomainsGroupDesc& root = chapter.m_tracing_domains;
    EXPECT_EQ(root.m_name, "tracing_domains");
    // The root keeps its own domain although the sub-group listed before it in the JSON failed.
    EXPECT_EQ(root.m_domains, (Options{{"top", true}}));
    EXPECT_TRUE(root.m_groups.empty()); // the failed sub-group is dropped

    // "domains" holding an object: a sub-group of that name, then the group fails at once.
    TracingDomainsGroupDesc group;
    const auto failed = ReadJson(R"({"tracing_domains": {"first": {}, "domains": {}}})",
                                 [&](const rapidjson::Value& v) { return group.Read(v); });
    EXPECT_FALSE(failed.result);
    EXPECT_EQ(failed.messages, Messages{"jval[g_domains_member].IsArray(): "});
    ASSERT_EQ(group.m_groups.size(), 2u);
    EXPECT_EQ(group.m_groups[0].m_name, "first");

    // Without the member the group is emptied.
    EXPECT_TRUE(group.Read(ZovTest::Parse("{}")));
    EXPECT_TRUE(group.m_groups.empty());
    EXPECT_EQ(ReadJson("1", [&](const rapidjson::Value& v) { return group.Read(v); }).messages,
              Messages{"jval.IsObject(): "});

    // The form of Read with two arguments takes the group's name as a JSON value. It needs one: a
    // null pointer and a name that is no string are both refused, each with its own message.
    const rapidjson::Document number = ZovTest::Parse("1");
    ZovTest::ScopedLogCapture capture;
    EXPECT_FALSE(group.Read(ZovTest::Parse("{}"), nullptr));
    EXPECT_FALSE(group.Read(ZovTest::Parse("{}"), &number));
    EXPECT_EQ(capture.Messages(), (Messages{"!!jname: ", "jname->IsString(): "}));
}

// Each nested group costs one more level of recursion, so the depth must be limited by the code
// and not by the input, or a deep text could use up the stack.
TEST(TracingDomainsGroupDescTest, DepthIsBounded)
{
    std::string json = R"({"tracing_domains": )";
    for (int i = 0; i < 1000; ++i)
        json += R"({"g": )";
    // The innermost group is empty. A thousand braces close the "g" groups, and the last one
    // closes the root.
    json += "{}" + std::string(1000, '}') + "}";
    TracingDomainsGroupDesc group;
    const auto outcome = ReadJson(json, [&](const rapidjson::Value& v) { return group.Read(v); });
    EXPECT_FALSE(outcome.result);
    ASSERT_FALSE(outcome.messages.empty());
    EXPECT_EQ(outcome.messages[0], "depth.Value() <= kMaxGroupDepth: ");
    // The group beyond the limit logs the failed depth check, and then each group above it reports
    // that its sub-group failed. With a limit of 3 that would be 1 + 3 = 4 messages. The sum holds
    // only while the limit stays below the thousand levels built here.
    EXPECT_EQ(outcome.messages.size(), static_cast<size_t>(TracingDomainsGroupDesc::kMaxGroupDepth + 1));
}

TEST(TracingProvidersDescTest, ReadTable)
{
    struct Case
    {
        std::string providers;
        bool result;
        // "<name>:<mask>:<tasks>:<enabled>" per provider
        std::vector<std::string> held;
        Messages messages;
    };
    const char* const kFailed = "provider.Read(custom_provider, nullptr): ";
    // Without a "mask" all 64 bits are set, which prints as 18446744073709551615. Tasks come out
    // sorted and without repeats, so [3, 1, 3] is held as 1 and 3. A repeated name does not give a
    // second provider: the later "p" replaces the mask 1 with 2 and the switch with true, and
    // stays ahead of "q". The first bad provider ends the reading, so "p" is kept and "r" is not
    // reached. The task 4294967296 is 2^32, one more than 32 bits can hold.
    const Case cases[] = {
        {R"([{"name": "p", "enabled": true}])", true, {"p:18446744073709551615::1"}, {}},
        {R"([{"name": "p", "enabled": false, "mask": 5, "task": [3, 1, 3]}])", true, {"p:5:1,3,:0"}, {}},
        {R"([{"name": "p", "enabled": false, "mask": 1}, {"name": "q", "enabled": true},
             {"name": "p", "enabled": true, "mask": 2}])",
         true,
         {"p:2::1", "q:18446744073709551615::1"},
         {}},
        {R"([{"name": "p", "enabled": true}, {"enabled": true}, {"name": "r", "enabled": true}])",
         false,
         {"p:18446744073709551615::1"},
         {"jval.HasMember(g_name_member): ", kFailed}},
        {R"([5])", false, {}, {"jval.IsObject(): ", kFailed}},
        {R"([{"name": 5}])", false, {}, {"jval[g_name_member].IsString(): ", kFailed}},
        {R"([{"name": "p"}])", false, {}, {"jval.HasMember(g_enabled_member): ", kFailed}},
        {R"([{"name": "p", "enabled": "1"}])", false, {}, {"jval[g_enabled_member].IsBool(): ", kFailed}},
        {R"([{"name": "p", "enabled": true, "mask": -1}])",
         false,
         {},
         {"jval[g_mask_member].IsUint64(): ", kFailed}},
        {R"([{"name": "p", "enabled": true, "task": 1}])",
         false,
         {},
         {"jval[g_task_member].IsArray(): ", kFailed}},
        {R"([{"name": "p", "enabled": true, "task": [1, 4294967296]}])",
         false,
         {},
         {"task.IsUint(): ", kFailed}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.providers);
        TracingSettingsDesc chapter;
        const auto outcome =
            ReadJson(Settings(std::string(kRequired) + R"(, "custom_providers": )" + c.providers),
                     [&](const rapidjson::Value& v) { return chapter.Read(v, nullptr); });
        EXPECT_EQ(outcome.result, c.result);
        Messages expected = c.messages;
        // The chapter adds this last message to every provider failure, so it is appended here
        // instead of being repeated in the rows.
        if (!c.result)
            expected.push_back(
                "m_custom_providers.Read(tracing_settings_object[g_custom_providers], nullptr): ");
        EXPECT_EQ(outcome.messages, expected);
        std::vector<std::string> held;
        for (const TracingProviderDesc& provider : chapter.m_custom_providers.m_providers)
        {
            std::string tasks;
            // A comma follows every task, the last one included, so the tasks 1 and 3 give "1,3,"
            // and a provider without tasks leaves nothing between the colons.
            for (uint32_t task : provider.m_task)
                tasks += std::to_string(task) + ",";
            held.push_back(provider.m_name + ":" + std::to_string(provider.m_mask) + ":" + tasks + ":" +
                           (provider.m_enabled ? "1" : "0"));
        }
        EXPECT_EQ(held, c.held);
    }
}

TEST(TracingSettingsDescTest, ProvidersTakePartInEqualityAndDefaults)
{
    TracingSettingsDesc chapter;
    ASSERT_TRUE(
        chapter.Read(ZovTest::Parse(Settings(std::string(kRequired) +
                                             R"(, "custom_providers": [{"name": "p", "enabled": true}])")),
                     nullptr));
    // The copy differs from the original in the providers alone, so an inequality can come from
    // nowhere else.
    TracingSettingsDesc without = chapter;
    without.m_custom_providers.m_providers.clear();
    EXPECT_TRUE(chapter != without);
    chapter.SetDefaults();
    EXPECT_TRUE(chapter.IsDefault());
    EXPECT_TRUE(chapter.m_custom_providers.m_providers.empty());

    // The root group keeps its name and paths.
    chapter.m_tracing_domains.m_builtin_domains_path = "/b";
    chapter.m_tracing_domains.m_domains.push_back({"d", true});
    chapter.SetDefaults();
    EXPECT_EQ(chapter.m_tracing_domains.m_builtin_domains_path, "/b");
    EXPECT_TRUE(chapter.m_tracing_domains.m_domains.empty());
    EXPECT_TRUE(chapter.IsDefault()); // the paths take no part
}

TEST(TracingSettingsDescTest, WriteAndReadBack)
{
    TracingSettingsDesc chapter;
    // An empty root group is written as {} without a "domains" member, whereas an empty provider
    // list is written as []. The order differs from the one in which Read checks the members,
    // which does no harm because they are looked up by name.
    EXPECT_EQ(ZovTest::WriteChapter(chapter),
              R"({"tracing_settings":{"capture_application_startup":false,"trace_duration":5,)"
              R"("capture_gpu_context":false,"capture_parallel_execution":false,"trace_system_view":true,)"
              R"("tracing_domains":{},"custom_providers":[]}})");

    chapter.m_trace_duration = -2;
    chapter.m_tracing_domains.m_domains = {{"x", true}};
    chapter.m_tracing_domains.m_groups.emplace_back("sub");
    chapter.m_tracing_domains.m_groups[0].m_domains = {{"y", false}};
    // A group with no content must survive too: it is written as "empty":{} and has to come back
    // as a group, or the comparison at the end would fail.
    chapter.m_tracing_domains.m_groups.emplace_back("empty");
    TracingProviderDesc provider;
    provider.m_name = "p";
    provider.m_task = {1, 3};
    chapter.m_custom_providers.m_providers.push_back(provider);
    rapidjson::Document document;
    document.SetObject();
    ASSERT_TRUE(chapter.Write(document, document));
    // A group's own domains go into the "domains" array, and each sub-group becomes a member named
    // after it. That is why a group's name is not stored inside the group.
    EXPECT_EQ(ZovTest::ToJson(document["tracing_settings"]["tracing_domains"]),
              R"({"domains":[{"name":"x","enabled":true}],"sub":{"domains":[{"name":"y","enabled":false}]},)"
              R"("empty":{}})");
    // The mask is written as an unsigned number. As a signed one the default would appear as -1,
    // which Read refuses.
    EXPECT_EQ(ZovTest::ToJson(document["tracing_settings"]["custom_providers"]),
              R"([{"name":"p","enabled":false,"mask":18446744073709551615,"task":[1,3]}])");
    TracingSettingsDesc read;
    EXPECT_TRUE(read.Read(document, nullptr));
    EXPECT_FALSE(read != chapter);
}

TEST(TracingDomainsGroupDescTest, DomainFiles)
{
    ZovTest::TempDir dir;
    // A line is trimmed first, carriage return included, and blank lines are skipped. A leading #
    // turns the domain off, and # characters are then removed at both ends, so "#Delta#" gives
    // "Delta". No second trim follows, which is why "# Gamma" keeps its space, and "###" leaves an
    // empty name. "Parallel Execution" is left out of the result whether it is on or off. The last
    // line counts without a line break.
    const std::string path =
        dir.WriteFile("domains.txt", "Alpha\r\n  #Beta  \n\n###\n# Gamma\nParallel Execution\n"
                                     "##Parallel Execution\n#Delta#\nlast");
    TracingDomainsGroupDesc group;
    ZovTest::ScopedLogCapture capture;
    EXPECT_EQ(group.ReadDomainsFromFile(path), (Options{{"Alpha", true},
                                                        {"Beta", false},
                                                        {"", false},
                                                        {" Gamma", false},
                                                        {"Delta", false},
                                                        {"last", true}}));
    // An empty path and a file that cannot be opened both give an empty list, and the messages
    // tell them apart. The good file above logged nothing.
    EXPECT_TRUE(group.ReadDomainsFromFile("").empty());
    EXPECT_TRUE(group.ReadDomainsFromFile(dir / "missing.txt").empty());
    EXPECT_EQ(capture.Messages(), (Messages{"!domain_filter_path.empty(): ", "domain_filter_fs.good(): "}));
    EXPECT_EQ(capture.Entries()[0].function, "ZOV::Vigilo::TracingDomainsGroupDesc::ReadDomainsFromFile");
}

TEST(TracingDomainsGroupDescTest, MergeKeepsTheUserFile)
{
    ZovTest::TempDir dir;
    // Both files are reused by the first two trees. The built-in one has A and C on and B off; the
    // user one turns A off and B on and adds X and K.
    const std::string builtin = dir.WriteFile("builtin.txt", "A\n#B\nC\n");
    const std::string user = dir.WriteFile("user.txt", "#A\nB\nX\nK\n");

    // A tree of the older layout: its user group is carried over, renamed.
    TracingDomainsGroupDesc legacy;
    legacy.m_groups.emplace_back("User Domains");
    legacy.m_groups[0].m_domains = {{"L", true}};
    legacy.m_groups.emplace_back("ZOV Domains");
    legacy.m_groups[1].m_domains = {{"K", true}};
    // With an old user group in the tree the user file adds nothing: its switches for A and B are
    // ignored, and X does not appear. The old content of "ZOV Domains" is replaced by the built-in
    // list, so K is gone, and that group now comes first.
    legacy.MergeTracingDomains(builtin, user, false);
    ASSERT_EQ(legacy.m_groups.size(), 2u);
    EXPECT_EQ(legacy.m_groups[0].m_name, "ZOV Domains");
    EXPECT_EQ(legacy.m_groups[0].m_domains, (Options{{"A", true}, {"B", false}, {"C", true}}));
    EXPECT_EQ(legacy.m_groups[1].m_name, "User Tavro Domains");
    EXPECT_EQ(legacy.m_groups[1].m_domains, (Options{{"L", true}}));
    EXPECT_EQ(legacy.m_name, "tracing_domains");
    EXPECT_EQ(legacy.m_user_domains_path, user);
    EXPECT_EQ(ZovTest::ReadFile(user), "#A\nB\nX\nK\n"); // never deleted: nothing saved the merge

    // Grouped already: the user's switches win, known domains of the built-in group are dropped.
    TracingDomainsGroupDesc grouped;
    grouped.m_groups.emplace_back("ZOV Domains");
    grouped.m_groups[0].m_groups.emplace_back("inner");
    grouped.m_groups[0].m_groups[0].m_domains = {{"K", true}};
    // A and B take the user's switches, and C, which the user file does not mention, stays on. X
    // is unknown and goes to the user group. K is found in the nested "inner" group, so the search
    // for known domains goes below the top level, and K is not taken for one of the user's own.
    grouped.MergeTracingDomains(builtin, user, false);
    ASSERT_EQ(grouped.m_groups.size(), 2u);
    EXPECT_EQ(grouped.m_groups[0].m_domains, (Options{{"A", false}, {"B", true}, {"C", true}}));
    EXPECT_EQ(grouped.m_groups[1].m_domains, (Options{{"X", true}}));

    // No groups: the built-in switches stand and the user's own domains are enabled.
    const std::string disabled = dir.WriteFile("user2.txt", "#A\n#Y\n");
    TracingDomainsGroupDesc flat;
    // Both user lines are marked off, yet A stays on as in the built-in file and Y comes out on.
    // In the grouped tree above, the same "#A" turned A off.
    flat.MergeTracingDomains(builtin, disabled, true);
    ASSERT_EQ(flat.m_groups.size(), 2u);
    EXPECT_EQ(flat.m_groups[0].m_domains, (Options{{"A", true}, {"B", false}, {"C", true}}));
    EXPECT_EQ(flat.m_groups[1].m_domains, (Options{{"Y", true}}));

    // A merge rebuilds the tree and does not add to it. With neither file present no groups are
    // made, the domain held before is dropped, and the name given at construction gives way to the
    // fixed one.
    TracingDomainsGroupDesc empty("renamed");
    empty.m_domains = {{"gone", true}};
    empty.MergeTracingDomains(dir / "none1", dir / "none2", false);
    EXPECT_TRUE(empty.m_groups.empty());
    EXPECT_TRUE(empty.m_domains.empty());
    EXPECT_EQ(empty.m_name, "tracing_domains");
}

TEST(TracingSettingsDescTest, ReadMergesWhenBothPathsAreSet)
{
    ZovTest::TempDir dir;
    TracingSettingsDesc chapter;
    // The paths are not part of the JSON, so they must be set before Read and outlast its clearing
    // of the group. The settings text has no domains at all, so both groups checked below come
    // from the files: the built-in one at index 0 and the user's at index 1.
    chapter.m_tracing_domains.m_builtin_domains_path = dir.WriteFile("b.txt", "A\n");
    chapter.m_tracing_domains.m_user_domains_path = dir.WriteFile("u.txt", "U\n");
    ASSERT_TRUE(chapter.Read(ZovTest::Parse(Settings(kRequired)), nullptr));
    ASSERT_EQ(chapter.m_tracing_domains.m_groups.size(), 2u);
    EXPECT_EQ(chapter.m_tracing_domains.m_groups[1].m_domains, (Options{{"U", true}}));
}
} // namespace
