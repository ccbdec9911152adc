#include "JsonTestUtil.h"

#include "Vigilo/Modules/VigiloConfig/Chapters/FrameCaptureSettingsDesc.h"

#include <gtest/gtest.h>

using ZOV::Vigilo::FrameCaptureSettingsDesc;
using ZOV::Vigilo::OptionDescList;
using ZovTest::ReadJson;
using Messages = std::vector<std::string>;

namespace
{
const char* const kMissing = "settings_object.HasMember(value_member): ";
const char* const kNotInt = "settings_object[value_member].IsInt(): ";

struct FrameCase
{
    const char* json;
    bool result;
    size_t gl_count;
    size_t dx12_count;
    int32_t frame_count;
    int32_t gl_value;
    int32_t dx12_value;
    Messages messages;
};

TEST(FrameCaptureSettingsDescTest, ReadTable)
{
    const FrameCase cases[] = {
        {R"({})", true, 6, 2, 1, 0, 0, {}},
        {R"({"frame_capture_settings": {}})", true, 0, 0, 0, 0, 0, {kMissing, kMissing, kMissing}},
        {R"({"frame_capture_settings": {"frame_count_to_capture": 5}})",
         true,
         0,
         0,
         5,
         0,
         0,
         {kMissing, kMissing}},
        {R"({"frame_capture_settings": {"frame_count_to_capture": 2.5, "gl_delimeter_value": -3,
             "dx12_delimeter_value": 7}})",
         true,
         0,
         0,
         0,
         -3,
         7,
         {kNotInt}},
        {R"({"frame_capture_settings": {"frame_count_to_capture": 2147483648, "gl_delimeter_value": 1,
             "dx12_delimeter_value": 2}})",
         true,
         0,
         0,
         0,
         1,
         2,
         {kNotInt}},
        {R"({"frame_capture_settings": {"dx12_frame_delimiters": {}, "frame_count_to_capture": 3,
             "gl_delimeter_value": 1, "dx12_delimeter_value": 2}})",
         false,
         0,
         0,
         3,
         1,
         2,
         {"settings_object[value_member].IsArray(): "}},
        {R"({"frame_capture_settings": {"gl_frame_delimiters": [{"name": "a", "enabled": true}, {"name": "b"},
             {"name": "c", "enabled": false}], "frame_count_to_capture": 1, "gl_delimeter_value": 0,
             "dx12_delimeter_value": 0}})",
         false,
         2,
         0,
         1,
         0,
         0,
         {"jval.HasMember(g_enabled_member): ", "frame_delimiter.Read(option_value, nullptr): "}},
        {R"({"frame_capture_settings": {"gl_frame_delimiters": [3], "frame_count_to_capture": 1,
             "gl_delimeter_value": 0, "dx12_delimeter_value": 0}})",
         false,
         0,
         0,
         1,
         0,
         0,
         {"jval.IsObject(): ", "frame_delimiter.Read(option_value, nullptr): "}},
        {R"({"frame_capture_settings": []})",
         false,
         6,
         2,
         1,
         0,
         0,
         {"jval[g_frame_capture_settings_member].IsObject(): "}},
        {R"("x")", false, 6, 2, 1, 0, 0, {"jval.IsObject(): "}},
    };
    for (const FrameCase& c : cases)
    {
        SCOPED_TRACE(c.json);
        FrameCaptureSettingsDesc chapter;
        const auto outcome =
            ReadJson(c.json, [&](const rapidjson::Value& v) { return chapter.Read(v, nullptr); });
        EXPECT_EQ(outcome.result, c.result);
        EXPECT_EQ(outcome.messages, c.messages);
        EXPECT_EQ(chapter.m_gl_frame_delimiters.size(), c.gl_count);
        EXPECT_EQ(chapter.m_dx12_frame_delimiters.size(), c.dx12_count);
        EXPECT_EQ(chapter.m_frame_count_to_capture, c.frame_count);
        EXPECT_EQ(chapter.m_gl_delimeter_value, c.gl_value);
        EXPECT_EQ(chapter.m_dx12_delimeter_value, c.dx12_value);
    }
}

TEST(FrameCaptureSettingsDescTest, DefaultsAndFunctionNames)
{
    const FrameCaptureSettingsDesc chapter;
    EXPECT_TRUE(chapter.IsDefault());
    EXPECT_EQ(chapter.m_gl_frame_delimiters, (OptionDescList{{"SwapBuffers", true},
                                                             {"SetCurrentContext", false},
                                                             {"glBlitFramebuffer", false},
                                                             {"glClear", false},
                                                             {"glFinish", false},
                                                             {"glFlush", false}}));
    EXPECT_EQ(chapter.m_dx12_frame_delimiters,
              (OptionDescList{{"Present", true}, {"ExecuteCommandList", false}}));

    FrameCaptureSettingsDesc read;
    const auto document = ZovTest::Parse(R"({"frame_capture_settings": {"gl_frame_delimiters": {}}})");
    ZovTest::ScopedLogCapture capture;
    read.Read(document, nullptr);
    const auto entries = capture.Entries();
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(entries[0].function, "ZOV::Vigilo::FrameCaptureSettingsDesc::ReadDelimeters");
    EXPECT_EQ(entries[1].function, "ZOV::Vigilo::FrameCaptureSettingsDesc::ReadIntValue");
}

TEST(FrameCaptureSettingsDescTest, WriteAndReadBack)
{
    FrameCaptureSettingsDesc chapter;
    EXPECT_EQ(ZovTest::WriteChapter(chapter),
              R"({"frame_capture_settings":{"gl_frame_delimiters":[{"name":"SwapBuffers","enabled":true},)"
              R"({"name":"SetCurrentContext","enabled":false},{"name":"glBlitFramebuffer","enabled":false},)"
              R"({"name":"glClear","enabled":false},{"name":"glFinish","enabled":false},)"
              R"({"name":"glFlush","enabled":false}],"gl_delimeter_value":0,"dx12_frame_delimiters":)"
              R"([{"name":"Present","enabled":true},{"name":"ExecuteCommandList","enabled":false}],)"
              R"("frame_count_to_capture":1,"dx12_delimeter_value":0}})");

    chapter.m_gl_frame_delimiters.clear();
    chapter.m_dx12_frame_delimiters.clear();
    chapter.m_frame_count_to_capture = -2;
    chapter.m_gl_delimeter_value = -2147483647 - 1;
    EXPECT_EQ(ZovTest::WriteChapter(chapter),
              R"({"frame_capture_settings":{"gl_delimeter_value":-2147483648,"frame_count_to_capture":-2,)"
              R"("dx12_delimeter_value":0}})");

    for (FrameCaptureSettingsDesc written : {FrameCaptureSettingsDesc(), chapter})
    {
        rapidjson::Document document;
        document.SetObject();
        ASSERT_TRUE(written.Write(document, document));
        FrameCaptureSettingsDesc read;
        EXPECT_TRUE(read.Read(document, nullptr));
        EXPECT_FALSE(read != written);
    }
}

TEST(FrameCaptureSettingsDescTest, OrderAndSwitchesCount)
{
    FrameCaptureSettingsDesc swapped;
    std::swap(swapped.m_gl_frame_delimiters[0], swapped.m_gl_frame_delimiters[1]);
    EXPECT_TRUE(swapped != FrameCaptureSettingsDesc());
    EXPECT_FALSE(swapped.IsDefault());
    FrameCaptureSettingsDesc switched;
    switched.m_dx12_frame_delimiters[1].enabled = true;
    EXPECT_FALSE(switched.IsDefault());
    switched.SetDefaults();
    EXPECT_TRUE(switched.IsDefault());
}
} // namespace
