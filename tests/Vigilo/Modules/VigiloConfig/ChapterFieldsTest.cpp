#include "JsonTestUtil.h"

#include "Vigilo/Modules/VigiloConfig/Chapters/FrameCaptureSettingsDesc.h"
#include "Vigilo/Modules/VigiloConfig/Chapters/MetricSettingsDesc.h"
#include "Vigilo/Modules/VigiloConfig/Chapters/ServerSettingsDesc.h"
#include "Vigilo/Modules/VigiloConfig/Chapters/StreamCaptureSettingsDesc.h"
#include "Vigilo/Modules/VigiloConfig/Chapters/SyntheticMetricsSettingsDesc.h"
#include "Vigilo/Modules/VigiloConfig/Chapters/TracingSettingsDesc.h"
#include "Vigilo/Modules/VigiloConfig/Chapters/TriggersSettingsDesc.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <vector>

using namespace ZOV::Vigilo;
using ZovTest::ReadJson;
using ZovTest::WriteChapter;

namespace
{
template<class Chapter> using Change = std::function<void(Chapter&)>;

// Each change alone moves the chapter off its defaults, is written without a complaint and reads back
// into a fresh chapter as it was: a field that one of equality, write or read leaves out, or that is
// written as one kind and read as another, fails here.
template<class Chapter> void ExpectEachChangeRoundTrips(const std::vector<Change<Chapter>>& changes)
{
    for (size_t i = 0; i < changes.size(); ++i)
    {
        SCOPED_TRACE(i);
        Chapter changed;
        changes[i](changed);
        EXPECT_FALSE(changed == Chapter());
        bool written = false;
        const std::string json = WriteChapter(changed, &written);
        EXPECT_TRUE(written);
        SCOPED_TRACE(json);
        Chapter read;
        const auto outcome = ReadJson(json, [&](const rapidjson::Value& v) { return read.Read(v, nullptr); });
        EXPECT_TRUE(outcome.result);
        EXPECT_TRUE(outcome.messages.empty());
        EXPECT_TRUE(read == changed);
    }
}

TEST(ChapterFieldsTest, ServerSettingsRoundTrip)
{
    ExpectEachChangeRoundTrips<ServerSettingsDesc>({
        [](ServerSettingsDesc& c) { c.m_allow_remote_connections = true; },
        [](ServerSettingsDesc& c) { c.m_app_connection_port = -1; },
        [](ServerSettingsDesc& c) { c.m_sa_connection_port = std::numeric_limits<int32_t>::max(); },
        [](ServerSettingsDesc& c) { c.m_global_injection_type = 6; },
        [](ServerSettingsDesc& c) { c.m_is_tracing_enabled = true; },
        [](ServerSettingsDesc& c) { c.m_capture_files_location = "/captures/\xC3\xA9"; },
    });
}

TEST(ChapterFieldsTest, MetricSettingsRoundTrip)
{
    ExpectEachChangeRoundTrips<MetricSettingsDesc>({
        [](MetricSettingsDesc& c) { c.m_view_fine_grained_metrics = true; },
        [](MetricSettingsDesc& c) { c.m_enable_application_metrics = false; },
        [](MetricSettingsDesc& c) { c.m_enable_hardware_cpu_metrics = true; },
        [](MetricSettingsDesc& c) { c.m_custom_position_enabled = true; },
        [](MetricSettingsDesc& c) { c.m_x_custom_position = std::numeric_limits<uint32_t>::max(); },
        [](MetricSettingsDesc& c) { c.m_y_custom_position = -7; },
        [](MetricSettingsDesc& c)
        {
            MetricDesc metric;
            metric.m_uri = "u";
            metric.m_name = "n";
            metric.m_units = "s";
            metric.m_desc = "d";
            metric.m_show_in_hud_order = 0;
            metric.m_flags = std::numeric_limits<uint32_t>::max();
            c.m_metrics.m_metrics.push_back(metric);
        },
    });
}

TEST(ChapterFieldsTest, TracingSettingsRoundTrip)
{
    ExpectEachChangeRoundTrips<TracingSettingsDesc>({
        [](TracingSettingsDesc& c) { c.m_capture_application_startup = true; },
        [](TracingSettingsDesc& c) { c.m_trace_duration = -3; },
        [](TracingSettingsDesc& c) { c.m_capture_gpu_context = true; },
        [](TracingSettingsDesc& c) { c.m_capture_parallel_execution = true; },
        [](TracingSettingsDesc& c) { c.m_trace_system_view = false; },
        [](TracingSettingsDesc& c)
        {
            TracingProviderDesc provider;
            provider.m_name = "p";
            provider.m_enabled = true;
            provider.m_mask = uint64_t{1} << 63;
            provider.m_task = {1, 7};
            c.m_custom_providers.m_providers.push_back(provider);
        },
    });
}

TEST(ChapterFieldsTest, StreamCaptureSettingsRoundTrip)
{
    ExpectEachChangeRoundTrips<StreamCaptureSettingsDesc>({
        [](StreamCaptureSettingsDesc& c) { c.m_screenshot_layer_enabled_by_frames = true; },
        [](StreamCaptureSettingsDesc& c) { c.m_screenshot_layer_enabled_by_msec = false; },
        [](StreamCaptureSettingsDesc& c)
        { c.m_screenshot_range_stride_in_frames = std::numeric_limits<int64_t>::min(); },
        [](StreamCaptureSettingsDesc& c)
        { c.m_screenshot_range_stride_in_msec = std::numeric_limits<int64_t>::max(); },
        [](StreamCaptureSettingsDesc& c) { c.m_deferred_stream_capture = true; },
        [](StreamCaptureSettingsDesc& c) { c.m_key_framing_time = true; },
        [](StreamCaptureSettingsDesc& c) { c.m_key_interval = 0.1f; },
        [](StreamCaptureSettingsDesc& c) { c.m_key_framing_input = true; },
        [](StreamCaptureSettingsDesc& c) { c.m_hud_layer = false; },
        [](StreamCaptureSettingsDesc& c) { c.m_metrics_layer = false; },
    });
}

TEST(ChapterFieldsTest, FrameCaptureSettingsRoundTrip)
{
    ExpectEachChangeRoundTrips<FrameCaptureSettingsDesc>({
        [](FrameCaptureSettingsDesc& c) { c.m_gl_frame_delimiters[1].enabled = true; },
        [](FrameCaptureSettingsDesc& c) { c.m_gl_delimeter_value = -2; },
        [](FrameCaptureSettingsDesc& c) {
            c.m_dx12_frame_delimiters.push_back({"Signal", true});
        },
        [](FrameCaptureSettingsDesc& c) { c.m_frame_count_to_capture = 9; },
        [](FrameCaptureSettingsDesc& c) { c.m_dx12_delimeter_value = 3; },
    });
}

TEST(ChapterFieldsTest, ElementListsRoundTrip)
{
    ExpectEachChangeRoundTrips<TriggersSettingsDesc>({
        [](TriggersSettingsDesc& c) { c.m_triggers[0].m_condition = "metric.a > 1"; },
        [](TriggersSettingsDesc& c) { c.m_triggers[0].m_trigger_action = 3; },
        [](TriggersSettingsDesc& c) { c.m_triggers[1].m_post_trigger_action = 1; },
        [](TriggersSettingsDesc& c) { c.m_triggers[1].m_retrigger_delay_sec = -1; },
        [](TriggersSettingsDesc& c) { c.m_triggers[1].m_enabled = true; },
    });
    ExpectEachChangeRoundTrips<SyntheticMetricsSettingsDesc>({
        [](SyntheticMetricsSettingsDesc& c) {
            c.m_metrics.push_back({"n", ""});
        },
        [](SyntheticMetricsSettingsDesc& c) {
            c.m_metrics.push_back({"", "a + b"});
        },
    });
}
} // namespace
