/*
 * Tables of JSON texts pin down how the stream-capture and triggers chapters of the configuration
 * are read, written, compared and reset to defaults. A text goes through ReadJson into a chapter's
 * Read, which gives back both the result and the logged messages, so a case checks the reported
 * reason as well as the fields left behind. The two chapters differ in strictness: the first skips
 * a member of the wrong kind and still succeeds, while the second stops at the first bad trigger.
 * The write tests compare the exact JSON text, or read the written document into a second chapter
 * and compare the two.
 */
#include "JsonTestUtil.h"

#include "Vigilo/Modules/VigiloConfig/Chapters/StreamCaptureSettingsDesc.h"
#include "Vigilo/Modules/VigiloConfig/Chapters/TriggersSettingsDesc.h"

#include <gtest/gtest.h>

#include <limits>

using ZOV::Vigilo::DefaultTriggers;
using ZOV::Vigilo::StreamCaptureSettingsDesc;
using ZOV::Vigilo::TriggerDesc;
using ZOV::Vigilo::TriggersSettingsDesc;
using ZovTest::ReadJson;
using Messages = std::vector<std::string>;

namespace
{
// The chapter is new for each case, so a row that expects true, 100, 4.0 and true shows that its
// members were absent or skipped and that the defaults stood.
TEST(StreamCaptureSettingsDescTest, ReadTable)
{
    struct Case
    {
        const char* settings; // the chapter's object, or a whole root when it starts with '!'
        bool result;
        bool hud_layer;
        // Signed and 64 bits wide. 9007199254740993 is 2^53 + 1, which a double cannot hold, so
        // the row with it proves that the number is not passed through floating point.
        // 18446744073709551615 is an integer too, but lies above the int64_t range and leaves the
        // default of 100.
        int64_t stride_in_frames;
        // Compared exactly. The limit lies where rounding to float would overflow, not at the
        // largest float itself: 3.40282356e38 is slightly above that float yet rounds down to it
        // and is accepted, while 3.5e38 is skipped and leaves 4.0. At the small end 1e-50 is
        // accepted and becomes 0.
        float key_interval;
        bool by_msec;
        // A message is the text of the condition that failed, followed by a colon and a space.
        // Renaming a variable or constant inside such a condition therefore changes what these
        // rows must expect. Skipped members log nothing.
        Messages messages;
    };
    const Case cases[] = {
        {"{}", true, true, 100, 4.0f, true, {}},
        {R"({"hud_layer": false, "screenshot_range_stride_in_frames": -7, "key_interval": 2,
             "screenshot_layer_enabled_by_msec": false})",
         true,
         false,
         -7,
         2.0f,
         false,
         {}},
        // Members of another kind keep their fields.
        {R"({"hud_layer": 1})", true, true, 100, 4.0f, true, {}},
        {R"({"hud_layer": "false", "screenshot_layer_enabled_by_msec": null})",
         true,
         true,
         100,
         4.0f,
         true,
         {}},
        {R"({"screenshot_range_stride_in_frames": 9007199254740993, "key_interval": 0.25})",
         true,
         true,
         9007199254740993,
         0.25f,
         true,
         {}},
        {R"({"screenshot_range_stride_in_frames": "5", "key_interval": "2"})",
         true,
         true,
         100,
         4.0f,
         true,
         {}},
        {R"({"screenshot_range_stride_in_frames": 1.5, "key_interval": null})",
         true,
         true,
         100,
         4.0f,
         true,
         {}},
        {R"({"screenshot_range_stride_in_frames": 18446744073709551615})", true, true, 100, 4.0f, true, {}},
        // An interval beyond the float range is a value of another kind too; the largest float is not.
        {R"({"key_interval": 1e39})", true, true, 100, 4.0f, true, {}},
        {R"({"key_interval": -1e39})", true, true, 100, 4.0f, true, {}},
        {R"({"key_interval": 1.7976931348623157e308})", true, true, 100, 4.0f, true, {}},
        {R"({"key_interval": 3.5e38})", true, true, 100, 4.0f, true, {}},
        {R"({"key_interval": 3.40282356e38})", true, true, 100, 3.4028234663852886e38f, true, {}},
        {R"({"key_interval": 3.4028234663852886e38})", true, true, 100, 3.4028234663852886e38f, true, {}},
        {R"({"key_interval": -3.4028234663852886e38})", true, true, 100, -3.4028234663852886e38f, true, {}},
        {R"({"key_interval": 1e-50})", true, true, 100, 0.0f, true, {}},
        {"[]", false, true, 100, 4.0f, true, {"jval[g_stream_capture_settings_member].IsObject(): "}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.settings);
        StreamCaptureSettingsDesc chapter;
        // The text becomes the value of the chapter's member, so "[]" gives a root object whose
        // chapter is an array, which is the one failing row. Roots of other shapes are tried after
        // the loop.
        const std::string json = std::string(R"({"stream_capture_settings": )") + c.settings + "}";
        const auto outcome =
            ReadJson(json, [&](const rapidjson::Value& v) { return chapter.Read(v, nullptr); });
        EXPECT_EQ(outcome.result, c.result);
        EXPECT_EQ(outcome.messages, c.messages);
        EXPECT_EQ(chapter.m_hud_layer, c.hud_layer);
        EXPECT_EQ(chapter.m_screenshot_range_stride_in_frames, c.stride_in_frames);
        EXPECT_EQ(chapter.m_key_interval, c.key_interval);
        EXPECT_EQ(chapter.m_screenshot_layer_enabled_by_msec, c.by_msec);
    }
    // At the level of the root, a missing chapter counts as success and leaves the defaults, while
    // a root that is no object fails with a message of its own.
    StreamCaptureSettingsDesc chapter;
    EXPECT_TRUE(chapter.Read(ZovTest::Parse("{}"), nullptr));
    EXPECT_TRUE(chapter.IsDefault());
    const auto outcome = ReadJson("5", [&](const rapidjson::Value& v) { return chapter.Read(v, nullptr); });
    EXPECT_FALSE(outcome.result);
    EXPECT_EQ(outcome.messages, Messages{"jval.IsObject(): "});
}

TEST(StreamCaptureSettingsDescTest, WriteReadBackAndSelectors)
{
    StreamCaptureSettingsDesc chapter;
    // The whole text is compared, which fixes the order of the members and the form of the
    // numbers: the float 4 is written as 4.0, not 4.
    EXPECT_EQ(
        ZovTest::WriteChapter(chapter),
        R"({"stream_capture_settings":{"screenshot_layer_enabled_by_frames":false,)"
        R"("screenshot_layer_enabled_by_msec":true,"screenshot_range_stride_in_frames":100,)"
        R"("screenshot_range_stride_in_msec":5000,"deferred_stream_capture":false,"key_framing_time":false,)"
        R"("key_interval":4.0,"key_framing_input":false,"hud_layer":true,"metrics_layer":true}})");

    // Chosen to be hard to carry over: -9000000000 does not fit in 32 bits, and 0.1f has no exact
    // decimal of a few digits, so the round trip succeeds only if the written number turns back
    // into the same float.
    chapter.m_screenshot_range_stride_in_msec = -9000000000;
    chapter.m_key_interval = 0.1f;
    chapter.m_deferred_stream_capture = true;
    rapidjson::Document document;
    // A new rapidjson document holds null, and members can be added only to an object.
    document.SetObject();
    ASSERT_TRUE(chapter.Write(document, document));
    StreamCaptureSettingsDesc read;
    EXPECT_TRUE(read.Read(document, nullptr));
    EXPECT_FALSE(read != chapter);
    // Guards the comparison above: if the changed values had been lost on the way, the chapter
    // just read would be a default one.
    EXPECT_FALSE(read.IsDefault());
    read.SetDefaults();
    EXPECT_TRUE(read.IsDefault());

    // A non-finite interval, which no file can hold, is never written: JSON has no such number.
    for (const float interval :
         {std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
          std::numeric_limits<float>::quiet_NaN()})
    {
        StreamCaptureSettingsDesc odd;
        odd.m_key_interval = interval;
        rapidjson::Document target;
        target.SetObject();
        ZovTest::ScopedLogCapture capture;
        EXPECT_FALSE(odd.Write(target, target));
        EXPECT_EQ(capture.Messages(), Messages{"std::isfinite(m_key_interval): "});
        // The check comes before anything is added, so a refused write leaves the target as it
        // was, without a partly filled chapter.
        EXPECT_EQ(target.MemberCount(), 0u);
    }

    // Addresses are compared because the selectors must return the field itself and not an equal
    // value. Index 0 stands for the fields counted in frames and index 1 for those in
    // milliseconds.
    EXPECT_EQ(&chapter.SelectScreenshotLayerEnabled(0), &chapter.m_screenshot_layer_enabled_by_frames);
    EXPECT_EQ(&chapter.SelectScreenshotLayerEnabled(1), &chapter.m_screenshot_layer_enabled_by_msec);
    EXPECT_EQ(&chapter.SelectScreenshotRangeStride(0), &chapter.m_screenshot_range_stride_in_frames);
    EXPECT_EQ(&chapter.SelectScreenshotRangeStride(1), &chapter.m_screenshot_range_stride_in_msec);
}

std::string Trigger(const std::string& members)
{
    return "{" + members + "}";
}

// Holds the five members a trigger cannot do without. The failing rows below build them up one by
// one, in the order in which Read checks them: condition, trigger_action, post_trigger_action,
// retrigger_delay_sec, enabled.
const char* const kValid = R"("condition": "c", "trigger_action": 1, "post_trigger_action": 1,
                              "retrigger_delay_sec": 5, "enabled": true)";

TEST(TriggersSettingsDescTest, ReadTable)
{
    struct Case
    {
        std::string json;
        bool result;
        size_t count; // triggers held; defaults are recognised separately
        bool defaults;
        Messages messages;
    };
    const std::string valid = Trigger(kValid);
    // An absent chapter brings back the two default triggers, whereas an empty array is valid and
    // means no triggers at all. A root that also has trigger_settings ends with the defaults,
    // whatever the array beside it holds. With a valid, a broken and a valid trigger, reading
    // stops at the second and keeps just the first, hence the count of 1. For the integers, 1.0 is
    // refused because it is written as a fraction, and 2147483648 because it is one more than an
    // int can hold.
    const Case cases[] = {
        {"{}", true, 2, true, {}},
        {R"({"triggers_settings": []})", true, 0, false, {}},
        {R"({"trigger_settings": 5, "triggers_settings": [)" + valid + "]}", true, 2, true, {}},
        {R"({"triggers_settings": {}})", false, 0, false, {"settings_array_object.IsArray(): "}},
        {R"({"triggers_settings": [)" + valid + "," +
             Trigger(
                 R"("condition": "c", "trigger_action": 1, "post_trigger_action": 1, "retrigger_delay_sec": 5)") +
             "," + valid + "]}",
         false,
         1,
         false,
         {"settings_obj.HasMember(g_enabled): "}},
        {R"({"triggers_settings": [5]})", false, 0, false, {"settings_obj.HasMember(g_condition): "}},
        {R"({"triggers_settings": [{"condition": 1}]})", false, 0, false, {"condition.IsString(): "}},
        {R"({"triggers_settings": [{"condition": "c"}]})",
         false,
         0,
         false,
         {"settings_obj.HasMember(g_trigger_action): "}},
        {R"({"triggers_settings": [{"condition": "c", "trigger_action": 1.0}]})",
         false,
         0,
         false,
         {"action.IsInt(): "}},
        {R"({"triggers_settings": [{"condition": "c", "trigger_action": 2147483648}]})",
         false,
         0,
         false,
         {"action.IsInt(): "}},
        {R"({"triggers_settings": [{"condition": "c", "trigger_action": 1}]})",
         false,
         0,
         false,
         {"settings_obj.HasMember(g_post_trigger_action): "}},
        {R"({"triggers_settings": [{"condition": "c", "trigger_action": 1, "post_trigger_action": "1"}]})",
         false,
         0,
         false,
         {"post_action.IsInt(): "}},
        {R"({"triggers_settings": [{"condition": "c", "trigger_action": 1, "post_trigger_action": 1}]})",
         false,
         0,
         false,
         {"settings_obj.HasMember(g_retrigger_delay_sec): "}},
        {R"({"triggers_settings": [{"condition": "c", "trigger_action": 1, "post_trigger_action": 1,
             "retrigger_delay_sec": true}]})",
         false,
         0,
         false,
         {"retrigger_delay.IsInt(): "}},
        {R"({"triggers_settings": [{"condition": "c", "trigger_action": 1, "post_trigger_action": 1,
             "retrigger_delay_sec": 1, "enabled": 1}]})",
         false,
         0,
         false,
         {"enabled.IsBool(): "}},
        {"[]", false, 1, false, {"jval.IsObject(): "}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.json);
        TriggersSettingsDesc chapter;
        // One leftover trigger shows whether Read emptied the list. A chapter of the wrong kind
        // ends with 0, so the list was cleared before the check; a root that is no object ends
        // with 1, so it was left alone.
        chapter.m_triggers.resize(1);
        chapter.m_triggers[0].m_condition = "stale";
        const auto outcome =
            ReadJson(c.json, [&](const rapidjson::Value& v) { return chapter.Read(v, nullptr); });
        EXPECT_EQ(outcome.result, c.result);
        EXPECT_EQ(outcome.messages, c.messages);
        EXPECT_EQ(chapter.m_triggers.size(), c.count);
        EXPECT_EQ(chapter.IsDefault(), c.defaults);
    }
}

// A number outside the known actions does not fail the read but is stored as 0. Of the trigger
// actions 3 is kept and 7 and -1 become 0; of the post actions 1 is kept and 2 and -1 become 0.
// The delay is stored unchanged, even when it is negative.
TEST(TriggersSettingsDescTest, ValuesOutOfRange)
{
    struct Case
    {
        int action, post, delay;
        int32_t stored_action, stored_post, stored_delay;
    };
    const Case cases[] = {
        {3, 1, -5, 3, 1, -5}, {7, 2, 0, 0, 0, 0}, {-1, -1, 60, 0, 0, 60}, {0, 0, 1, 0, 0, 1}};
    for (const Case& c : cases)
    {
        TriggersSettingsDesc chapter;
        const std::string json = R"({"triggers_settings": [{"condition": "x\u0000y", "trigger_action": )" +
                                 std::to_string(c.action) + R"(, "post_trigger_action": )" +
                                 std::to_string(c.post) + R"(, "retrigger_delay_sec": )" +
                                 std::to_string(c.delay) + R"(, "enabled": true}]})";
        ASSERT_TRUE(chapter.Read(ZovTest::Parse(json), nullptr)) << json;
        ASSERT_EQ(chapter.m_triggers.size(), 1u);
        // The parsed document was a temporary and is gone by now, so the chapter must hold its own
        // copy of the text.
        EXPECT_EQ(chapter.m_triggers[0].m_condition, "x");
        EXPECT_EQ(chapter.m_triggers[0].m_trigger_action, c.stored_action);
        EXPECT_EQ(chapter.m_triggers[0].m_post_trigger_action, c.stored_post);
        EXPECT_EQ(chapter.m_triggers[0].m_retrigger_delay_sec, c.stored_delay);
        EXPECT_TRUE(chapter.m_triggers[0].m_enabled);
    }
}

TEST(TriggersSettingsDescTest, DefaultsOrderAndRoundTrip)
{
    const auto defaults = DefaultTriggers();
    ASSERT_EQ(defaults.size(), 2u);
    EXPECT_EQ(defaults[0].m_condition,
              "metric.cpu.processor_time >= 95 && metric.com.gfx.vs_invocation_count + "
              "metric.com.gfx.wm_ps_invocation_count >= 1000");
    EXPECT_EQ(defaults[1].m_condition,
              "metric.com.gfx.clip_primitives_count/max(metric.com.gfx.vf_ia_primitives_count,1) < 0.5 && "
              "!(metric.dx.frame_number == 0 || metric.dx.frame_number == 42)");
    EXPECT_EQ(defaults[1].m_retrigger_delay_sec, 60);
    EXPECT_FALSE(defaults[1].m_enabled);

    TriggersSettingsDesc chapter;
    // The same two triggers in another order make a different chapter, so order counts in the
    // comparison. The swap also relies on a new chapter starting with both default triggers.
    std::swap(chapter.m_triggers[0], chapter.m_triggers[1]);
    EXPECT_TRUE(chapter != TriggersSettingsDesc());
    chapter.m_triggers[0].m_retrigger_delay_sec = -3;
    rapidjson::Document document;
    document.SetObject();
    ASSERT_TRUE(chapter.Write(document, document));
    TriggersSettingsDesc read;
    EXPECT_TRUE(read.Read(document, nullptr));
    EXPECT_FALSE(read != chapter);

    // An empty list has to be written as [] and not left out: a missing member would be read back
    // as the two defaults.
    chapter.m_triggers.clear();
    EXPECT_EQ(ZovTest::WriteChapter(chapter), R"({"triggers_settings":[]})");
    // A trigger made by resize shows the defaults of a single trigger: both actions 0, a delay of
    // 60 and not enabled.
    chapter.m_triggers.resize(1);
    chapter.m_triggers[0].m_condition = "a";
    EXPECT_EQ(ZovTest::WriteChapter(chapter),
              R"({"triggers_settings":[{"condition":"a","trigger_action":0,"post_trigger_action":0,)"
              R"("retrigger_delay_sec":60,"enabled":false}]})");
}
} // namespace
