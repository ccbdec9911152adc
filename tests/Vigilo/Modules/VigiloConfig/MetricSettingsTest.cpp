/*
 * Tests three levels of metric configuration: a single metric, a tree of named groups, and the
 * chapter that holds the tree beside its HUD and switch settings. A simpler chapter of named
 * expressions follows. Table tests read one text per row and compare the result, the messages and
 * the fields, including the values a failed read leaves behind. The tree is handled more leniently
 * than the rest: a bad metric or group is dropped with a message while the chapter still succeeds.
 * The last test of each chapter writes it, reads it back and compares.
 */
#include "JsonTestUtil.h"

#include "Vigilo/Modules/VigiloConfig/Chapters/MetricSettingsDesc.h"
#include "Vigilo/Modules/VigiloConfig/Chapters/SyntheticMetricsSettingsDesc.h"

#include <gtest/gtest.h>

using ZOV::Vigilo::MetricDesc;
using ZOV::Vigilo::MetricSettingsDesc;
using ZOV::Vigilo::MetricsGroupDesc;
using ZOV::Vigilo::SyntheticMetricsSettingsDesc;
using ZovTest::ReadJson;
using Messages = std::vector<std::string>;

namespace
{
// Logged by a group after the message of the metric it drops.
const char* const kMetricFailed = "metric.Read(metric_value, nullptr): ";
// Logged by a parent group after a sub-group failed. The root has no parent group, so its own
// failure adds no such line.
const char* const kGroupFailed = "metrics_group.Read(group_member.value, &group_member.name): ";

TEST(MetricDescTest, ReadTable)
{
    // One row: the text and the expected outcome, with both optional numbers to show how far the
    // read got.
    struct Case
    {
        const char* json;
        bool result;
        int32_t hud_order;
        uint32_t flags;
        Messages messages;
    };
    // The four texts are checked in the order uri, name, units, desc, each for presence and then
    // for kind. Both numbers keep their old 9 until all four pass. Each number is then set to its
    // default before its own check: an order of 1.5 leaves -1 and 9, flags of -1 leave -1 and 0. A
    // text that is no object fails at the missing uri, since the lookup finds nothing in it.
    const Case cases[] = {
        {R"({"uri": "u", "name": "n", "units": "s", "desc": "d"})", true, -1, 0, {}},
        {R"({"uri": "u", "name": "n", "units": "s", "desc": "d", "show_in_hud_order": -3, "flags": 4294967295})",
         true,
         -3,
         4294967295u,
         {}},
        {R"({"name": "n"})", false, 9, 9, {"jval.HasMember(g_uri_member): "}},
        {R"({"uri": 1})", false, 9, 9, {"jval[g_uri_member].IsString(): "}},
        {R"({"uri": "u"})", false, 9, 9, {"jval.HasMember(g_name_member): "}},
        {R"({"uri": "u", "name": []})", false, 9, 9, {"jval[g_name_member].IsString(): "}},
        {R"({"uri": "u", "name": "n"})", false, 9, 9, {"jval.HasMember(g_units_member): "}},
        {R"({"uri": "u", "name": "n", "units": 0})", false, 9, 9, {"jval[g_units_member].IsString(): "}},
        {R"({"uri": "u", "name": "n", "units": "s"})", false, 9, 9, {"jval.HasMember(g_desc_member): "}},
        {R"({"uri": "u", "name": "n", "units": "s", "desc": null})",
         false,
         9,
         9,
         {"jval[g_desc_member].IsString(): "}},
        {R"({"uri": "u", "name": "n", "units": "s", "desc": "d", "show_in_hud_order": 1.5})",
         false,
         -1,
         9,
         {"jval[g_show_in_hud_order_member].IsInt(): "}},
        {R"({"uri": "u", "name": "n", "units": "s", "desc": "d", "flags": -1})",
         false,
         -1,
         0,
         {"flags_val.IsUint(): "}},
        {R"("metric")", false, 9, 9, {"jval.HasMember(g_uri_member): "}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.json);
        MetricDesc metric;
        // 9 differs from the defaults -1 and 0, so a value that was reset can be told from one
        // that was not reached.
        metric.m_show_in_hud_order = 9;
        metric.m_flags = 9;
        const auto outcome =
            ReadJson(c.json, [&](const rapidjson::Value& v) { return metric.Read(v, nullptr); });
        EXPECT_EQ(outcome.result, c.result);
        EXPECT_EQ(outcome.messages, c.messages);
        EXPECT_EQ(metric.m_show_in_hud_order, c.hud_order);
        EXPECT_EQ(metric.m_flags, c.flags);
    }
}

TEST(MetricSettingsDescTest, ReadTable)
{
    // The fine-grained switch, the HUD position and the size of the tree stand for the parts of
    // the chapter that a row may change.
    struct Case
    {
        const char* json;
        bool result;
        bool fine_grained;
        uint32_t x;
        int32_t y;
        size_t groups; // sub-groups of the root
        Messages messages;
    };
    // The x position is unsigned and the y position signed, so -1 fails for x and is stored for y,
    // while 2147483648 is too large for y. A refused setting ends the read before the tree: the
    // rows with bad HUD settings also hold a group "a", yet no group is expected. In the row with
    // "a", "b" and "c", "a" is added, "b" is dropped for its incomplete metric, and "c" is passed
    // over without a message because it is no object.
    const Case cases[] = {
        {R"({})", true, false, 50, 50, 0, {}},
        {R"({"metric_settings": {"view_fine_grained_metrics": true, "hud_settings": {"x_custom_position": 7,
             "y_custom_position": -1}}})",
         true,
         true,
         7,
         -1,
         0,
         {}},
        {R"({"metric_settings": {"hud_settings": {"x_custom_position": -1}, "metrics": {"a": {}}}})",
         false,
         false,
         50,
         50,
         0,
         {"hud_settings_object[g_x_custom_position].IsUint(): "}},
        {R"({"metric_settings": {"hud_settings": {"y_custom_position": 2147483648}}})",
         false,
         false,
         50,
         50,
         0,
         {"hud_settings_object[g_y_custom_position].IsInt(): "}},
        {R"({"metric_settings": {"hud_settings": {"custom_position_enabled": 1}}})",
         false,
         false,
         50,
         50,
         0,
         {"hud_settings_object[g_custom_position_enabled].IsBool(): "}},
        {R"({"metric_settings": {"hud_settings": 3, "metrics": {"a": {}}}})",
         false,
         false,
         50,
         50,
         0,
         {"metric_settings_object[g_hud_settings_member].IsObject(): "}},
        {R"({"metric_settings": {"view_fine_grained_metrics": "yes"}})",
         false,
         false,
         50,
         50,
         0,
         {"metric_settings_object[g_view_fine_grained_metrics_member].IsBool(): "}},
        {R"({"metric_settings": {"enable_application_metrics": 0}})",
         false,
         false,
         50,
         50,
         0,
         {"metric_settings_object[g_enable_application_metrics_member].IsBool(): "}},
        {R"({"metric_settings": {"enable_hardware_cpu_metrics": null}})",
         false,
         false,
         50,
         50,
         0,
         {"metric_settings_object[g_enable_hardware_cpu_metrics_member].IsBool(): "}},
        // The tree does not decide the chapter's result.
        {R"({"metric_settings": {"metrics": []}})", true, false, 50, 50, 0, {"jval.IsObject(): "}},
        {R"({"metric_settings": {"metrics": {"a": {}, "b": {"metrics": [{"uri": "u"}]}, "c": 1}}})",
         true,
         false,
         50,
         50,
         1,
         {"jval.HasMember(g_name_member): ", kMetricFailed, kGroupFailed}},
        {R"({"metric_settings": []})",
         false,
         false,
         50,
         50,
         0,
         {"jval[g_metric_settings_member].IsObject(): "}},
        {R"(7)", false, false, 50, 50, 0, {"jval.IsObject(): "}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.json);
        // A new chapter for each row, so 50, 50 and the switches are its defaults, which a failed
        // check must leave alone.
        MetricSettingsDesc chapter;
        const auto outcome =
            ReadJson(c.json, [&](const rapidjson::Value& v) { return chapter.Read(v, nullptr); });
        EXPECT_EQ(outcome.result, c.result);
        EXPECT_EQ(outcome.messages, c.messages);
        EXPECT_EQ(chapter.m_view_fine_grained_metrics, c.fine_grained);
        EXPECT_EQ(chapter.m_x_custom_position, c.x);
        EXPECT_EQ(chapter.m_y_custom_position, c.y);
        EXPECT_EQ(chapter.m_metrics.m_groups.size(), c.groups);
        // This switch is on by default, and the row that gives it as 0 is refused without changing
        // it.
        EXPECT_TRUE(chapter.m_enable_application_metrics);
        // The root carries this name even when the text has no tree, so it does not depend on the
        // read.
        EXPECT_EQ(chapter.m_metrics.m_name, "metrics");
    }
}

TEST(MetricsGroupDescTest, TreeShape)
{
    MetricSettingsDesc chapter;
    // Three metrics of which the second lacks its desc, and two sub-groups, the second with a
    // child and two group types that are not unsigned numbers.
    const auto outcome = ReadJson(
        R"({"metric_settings": {"metrics": {"group_type": 2, "metrics": [{"uri": "u", "name": "n", "units": "s",
            "desc": "d"}, {"uri": "u2", "name": "n", "units": "s"}, {"uri": "u3", "name": "n", "units": "s",
            "desc": "d"}], "sub": {}, "other": {"group_type": -1, "deeper": {"group_type": "x"}}}}})",
        [&](const rapidjson::Value& v) { return chapter.Read(v, nullptr); });
    EXPECT_TRUE(outcome.result);
    // The dropped metric leaves two messages and no group message, because it sits directly in the
    // root. The bad group types leave none.
    EXPECT_EQ(outcome.messages, (Messages{"jval.HasMember(g_desc_member): ", kMetricFailed}));
    const MetricsGroupDesc& root = chapter.m_metrics;
    EXPECT_EQ(root.m_group_type, 2u);
    ASSERT_EQ(root.m_metrics.size(), 2u);
    // "u2" was dropped, so "u3" moves up to index 1; one bad metric does not stop the ones after
    // it.
    EXPECT_EQ(root.m_metrics[1].m_uri, "u3");
    EXPECT_EQ(root.m_metrics[0].m_show_in_hud_order, -1);
    ASSERT_EQ(root.m_groups.size(), 2u);
    EXPECT_EQ(root.m_groups[0].m_name, "sub");
    EXPECT_EQ(root.m_groups[0].m_group_type, 0u);
    EXPECT_EQ(root.m_groups[1].m_name, "other");
    // -1 is not unsigned, so the type falls back to 0, just as when the key is missing, and the
    // group is kept.
    EXPECT_EQ(root.m_groups[1].m_group_type, 0u);
    ASSERT_EQ(root.m_groups[1].m_groups.size(), 1u);
    EXPECT_EQ(root.m_groups[1].m_groups[0].m_name, "deeper");

    // A "metrics" object inside a group is a sub-group of that name, and fails the group's list.
    MetricsGroupDesc group;
    // Read with one argument takes its group from the "metrics" member, so the outer key is the
    // root and the inner one is the member under test.
    const auto nested = ReadJson(R"({"metrics": {"metrics": {"x": {}}}})",
                                 [&](const rapidjson::Value& v) { return group.Read(v); });
    EXPECT_FALSE(nested.result);
    EXPECT_EQ(nested.messages, Messages{"jval[g_metrics_member].IsArray(): "});
    // The sub-group is kept although the read fails, so a false result does not mean an empty
    // group.
    ASSERT_EQ(group.m_groups.size(), 1u);
    EXPECT_EQ(group.m_groups[0].m_name, "metrics");
}

TEST(MetricsGroupDescTest, NameChecksAndDepthBound)
{
    const rapidjson::Document object = ZovTest::Parse("{}");
    const rapidjson::Document number = ZovTest::Parse("1");
    {
        // The braces end this capture before ReadJson opens its own in the loop below.
        ZovTest::ScopedLogCapture capture;
        MetricsGroupDesc group;
        // The name is checked before the object's content: first that there is one, then that it
        // is a string.
        EXPECT_FALSE(group.Read(object, nullptr));
        EXPECT_FALSE(group.Read(object, &number));
        EXPECT_EQ(capture.Messages(), (Messages{"!!jname: ", "jname->IsString(): "}));
        EXPECT_EQ(capture.Entries()[0].function, "ZOV::Vigilo::MetricsGroupDesc::Read");
    }
    // Tries the deepest tree that is accepted and one level more. The root counts as depth 1, so
    // with a bound of 3, two nested "g" groups would fit and three would not.
    for (int levels : {MetricsGroupDesc::kMaxGroupDepth - 1, MetricsGroupDesc::kMaxGroupDepth})
    {
        std::string json = R"({"metrics": )";
        for (int i = 0; i < levels; ++i)
            json += R"({"g": )";
        // The "{}" is the content of the innermost group; one brace then closes each "g" and the
        // last one closes the outer object.
        json += "{}" + std::string(levels, '}') + "}";
        MetricsGroupDesc root;
        const auto outcome = ReadJson(json, [&](const rapidjson::Value& v) { return root.Read(v); });
        // Counts the root and follows the first child down, which is enough because each group
        // here has at most one.
        int depth = 1;
        for (const MetricsGroupDesc* group = &root; !group->m_groups.empty(); group = &group->m_groups[0])
            ++depth;
        if (levels < MetricsGroupDesc::kMaxGroupDepth)
        {
            EXPECT_TRUE(outcome.result);
            EXPECT_EQ(depth, MetricsGroupDesc::kMaxGroupDepth);
        }
        else
        {
            EXPECT_FALSE(outcome.result);
            // One message for the bound and one for each "g" on the way up: with a bound of 3 and
            // three levels, four messages.
            ASSERT_EQ(outcome.messages.size(), static_cast<size_t>(levels + 1));
            EXPECT_EQ(outcome.messages[0], "depth.Value() <= kMaxGroupDepth: ");
            EXPECT_EQ(outcome.messages[1], kGroupFailed);
            // Each parent drops the child that failed, so the failure at the bottom removes the
            // whole chain and leaves the root alone.
            EXPECT_EQ(depth, 1);
        }
    }
}

TEST(MetricSettingsDescTest, WriteAndDefaults)
{
    MetricSettingsDesc chapter;
    // The tree is written even when it is empty, with its group type; the list of metrics is left
    // out when there are none.
    EXPECT_EQ(ZovTest::WriteChapter(chapter),
              R"({"metric_settings":{"view_fine_grained_metrics":false,"enable_application_metrics":true,)"
              R"("enable_hardware_cpu_metrics":false,"hud_settings":{"custom_position_enabled":false,)"
              R"("x_custom_position":50,"y_custom_position":50},"metrics":{"group_type":0}}})");
    // The default tree is not known to the chapter, so the caller passes the one to compare with.
    EXPECT_TRUE(chapter.IsDefault(MetricsGroupDesc()));

    // Missing settings keep their defaults here, so the y position and the tree are what make the
    // chapter differ from a new one.
    EXPECT_TRUE(chapter.Read(ZovTest::Parse(R"({"metric_settings": {"hud_settings": {"y_custom_position": -4},
        "metrics": {"group_type": 3, "metrics": [{"uri": "u", "name": "", "units": "", "desc": "",
        "show_in_hud_order": 2, "flags": 8}, {"uri": "v", "name": "", "units": "", "desc": ""}],
        "child": {"leaf": {}}}}})"),
                             nullptr));
    EXPECT_FALSE(chapter.IsDefault(MetricsGroupDesc()));
    rapidjson::Document document;
    document.SetObject();
    ASSERT_TRUE(chapter.Write(document, document));
    // A group writes its type, then its metrics, then its sub-groups under their names. Metric "v"
    // holds the defaults -1 and 0 for order and flags and is written without them, while "u" keeps
    // its 2 and 8.
    EXPECT_EQ(ZovTest::ToJson(document["metric_settings"]["metrics"]),
              R"({"group_type":3,"metrics":[{"uri":"u","name":"","units":"","desc":"","show_in_hud_order":2,)"
              R"("flags":8},{"uri":"v","name":"","units":"","desc":""}],"child":{"group_type":0,)"
              R"("leaf":{"group_type":0}}})");
    MetricSettingsDesc read;
    EXPECT_TRUE(read.Read(document, nullptr));
    EXPECT_FALSE(read != chapter); // the negative y survives
    EXPECT_EQ(read.m_y_custom_position, -4);

    MetricsGroupDesc root;
    root.m_name = "custom";
    // The given tree becomes the chapter's own. Its name alone sets it apart from an empty group,
    // so names take part in the comparison.
    read.SetDefaults(root);
    EXPECT_TRUE(read.IsDefault(root));
    EXPECT_FALSE(read.IsDefault(MetricsGroupDesc()));
}

TEST(SyntheticMetricsSettingsDescTest, ReadTable)
{
    // One row: count is the number of metrics held after the read, whether it succeeded or not.
    struct Case
    {
        const char* json;
        bool result;
        size_t count;
        Messages messages;
    };
    // A missing key logs a message but still succeeds, while a present value that is no array
    // fails. The first bad element ends the read: with a bad second of three, one metric is held
    // and "c" is not reached. The name is checked before the expression, and a failure logs a
    // single message because the elements are checked by the chapter itself.
    const Case cases[] = {
        {R"({})", true, 0, {"jval.HasMember(g_synthetic_metrics_settings): "}},
        {R"({"synthetic_metrics_settings": []})", true, 0, {}},
        {R"({"synthetic_metrics_settings": [{"name": "a", "expression": "1"}, {"name": "b", "expression": "2"}]})",
         true,
         2,
         {}},
        {R"({"synthetic_metrics_settings": [{"name": "a"}]})",
         false,
         0,
         {"synthetic_metric_obj.HasMember(g_expression): "}},
        {R"({"synthetic_metrics_settings": [{"name": "a", "expression": "1"}, {"expression": "2"},
             {"name": "c", "expression": "3"}]})",
         false,
         1,
         {"synthetic_metric_obj.HasMember(g_name): "}},
        {R"({"synthetic_metrics_settings": [{"name": 1}]})", false, 0, {"name.IsString(): "}},
        {R"({"synthetic_metrics_settings": [{"name": "a", "expression": false}]})",
         false,
         0,
         {"expression.IsString(): "}},
        {R"({"synthetic_metrics_settings": ["a"]})", false, 0, {"synthetic_metric_obj.HasMember(g_name): "}},
        {R"({"synthetic_metrics_settings": {}})", false, 0, {"settings_array_object.IsArray(): "}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.json);
        SyntheticMetricsSettingsDesc chapter;
        // Three blank metrics are more than a row expects back, so each count also proves that the
        // old list was dropped, even when the read fails.
        chapter.m_metrics.resize(3);
        const auto outcome =
            ReadJson(c.json, [&](const rapidjson::Value& v) { return chapter.Read(v, nullptr); });
        EXPECT_EQ(outcome.result, c.result);
        EXPECT_EQ(outcome.messages, c.messages);
        EXPECT_EQ(chapter.m_metrics.size(), c.count);
    }
    // Called on the spot so that the capture is closed before the checks run; the entries are
    // returned out of it. The table compares message texts alone, so kind and function are checked
    // here.
    const auto entries = []
    {
        SyntheticMetricsSettingsDesc chapter;
        ZovTest::ScopedLogCapture capture;
        chapter.Read(ZovTest::Parse("{}"), nullptr);
        return capture.Entries();
    }();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].kind, "ERROR");
    EXPECT_EQ(entries[0].function, "ZOV::Vigilo::SyntheticMetricsSettingsDesc::Read");
}

TEST(SyntheticMetricsSettingsDescTest, WriteAndReadBack)
{
    SyntheticMetricsSettingsDesc chapter;
    EXPECT_TRUE(chapter.IsDefault());
    EXPECT_EQ(ZovTest::WriteChapter(chapter), R"({"synthetic_metrics_settings":[]})");
    // Each pair is a name and its expression. The expression is written back as plain text, not
    // evaluated.
    chapter.m_metrics = {{"a", "x+y"}, {"b", "2"}};
    EXPECT_EQ(
        ZovTest::WriteChapter(chapter),
        R"({"synthetic_metrics_settings":[{"name":"a","expression":"x+y"},{"name":"b","expression":"2"}]})");
    rapidjson::Document document;
    document.SetObject();
    ASSERT_TRUE(chapter.Write(document, document));
    SyntheticMetricsSettingsDesc read;
    EXPECT_TRUE(read.Read(document, nullptr));
    EXPECT_FALSE(read != chapter);
    // The same two metrics in another order make a different chapter.
    std::swap(read.m_metrics[0], read.m_metrics[1]);
    EXPECT_TRUE(read != chapter);
    // Needs no argument, unlike the chapter with the tree: the default here is what a new chapter
    // holds.
    read.SetDefaults();
    EXPECT_TRUE(read.IsDefault());
}
} // namespace
