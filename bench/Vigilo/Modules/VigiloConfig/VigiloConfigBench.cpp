// Costs of the configuration reader: the unchanged-file check that the dialog makes three times a
// second, and a full re-read of a large configuration.

#include "Vigilo/Modules/VigiloConfig/VigiloConfig.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

namespace fs = std::filesystem;

namespace
{
// Points HOME at a fresh folder while the benchmark runs, so the user's Documents are never touched.
struct BenchHome
{
    BenchHome()
        : m_path(fs::temp_directory_path() / ("vigilo-bench-" + std::to_string(std::random_device()())))
    {
        fs::create_directories(m_path);
        setenv("HOME", m_path.c_str(), 1);
    }
    ~BenchHome()
    {
        // The overload with an error code does not throw; an exception leaving a destructor would
        // end the process.
        std::error_code ignored;
        fs::remove_all(m_path, ignored);
    }

    // The folder is made on the first call and lasts until the process exits, so both benchmarks
    // share it and HOME stays redirected between them.
    static const BenchHome& Instance()
    {
        static const BenchHome s_home;
        return s_home;
    }

    fs::path m_path;
};

// About 100 KB touching every chapter.
std::string LargeConfig()
{
    std::string text = R"({"config_version": 1, "server_settings": {"capture_files_location": "/captures"},
        "ip_whitelist": [)";
    for (int i = 0; i < 200; ++i)
        text += (i ? "," : "") + std::string("\"10.0.") + std::to_string(i / 250) + "." +
                std::to_string(i % 250) + "\"";
    text += R"(], "desktop_apps": [)";
    for (int i = 0; i < 300; ++i)
        text += (i ? "," : "") + std::string(R"({"command_line": "C:\\Apps\\app)") + std::to_string(i) +
                R"(.exe --flag", "working_dir": "C:\\Apps", "environment": "A=1"})";
    text += R"(], "keyboard_shortcuts": {"Capture frame": "CTRL+SHIFT+C", "Capture trace": "CTRL+SHIFT+T"},
        "metric_settings": {"metrics": {"group_type": 1)";
    // 20 groups of 25 make 500 metrics. The groups are written as sibling keys of "group_type",
    // hence the leading comma even for the first one.
    for (int g = 0; g < 20; ++g)
    {
        text += ", \"group" + std::to_string(g) + "\": {\"metrics\": [";
        for (int m = 0; m < 25; ++m)
            text += (m ? "," : "") + std::string(R"({"uri": "metric.gpu.counter)") + std::to_string(m) +
                    R"(", "name": "Counter", "units": "count", "desc": "A hardware counter", "flags": 1})";
        text += "]}";
    }
    text += R"(}}, "synthetic_metrics_settings": [)";
    // The second literal needs its own delimiter: the expression ends in a parenthesis followed by
    // a quote, which would close a plain raw string early.
    for (int i = 0; i < 150; ++i)
        text += (i ? "," : "") + std::string(R"({"name": "synthetic)") + std::to_string(i) +
                R"json(", "expression": "metric.a / max(metric.b, 1)"})json";
    text += R"(], "tracing_settings": {"capture_application_startup": false, "trace_duration": 5,
        "tracing_domains": {"ZOV Domains": {"domains": [)";
    for (int i = 0; i < 300; ++i)
        text += (i ? "," : "") + std::string(R"({"name": "Domain)") + std::to_string(i) +
                R"(", "enabled": true})";
    // Closes, from the inside out, the domains array, "ZOV Domains", "tracing_domains",
    // "tracing_settings" and the root object.
    text += "]}}}}";
    return text;
}

struct BenchFile
{
    // The comma operator calls Instance() first and drops its result, so HOME already points at
    // the scratch folder when the Config is constructed with the file name.
    BenchFile() : config((BenchHome::Instance(), "VigiloConfigBench.json"))
    {
        // The temporary stream closes at the semicolon, so the size taken next is that of the
        // complete file.
        std::ofstream(config.GetPath(), std::ios::binary | std::ios::trunc) << LargeConfig();
        size = fs::file_size(config.GetPath());
    }
    ~BenchFile() { fs::remove(config.GetPath()); }

    ZOV::Vigilo::Config config;
    uintmax_t size = 0;
};

void UnchangedFile(benchmark::State& state)
{
    BenchFile file;
    // This first read takes in the new file outside the timing; the reads in the loop then meet a
    // file that has not changed since.
    file.config.Read();
    for (auto _ : state)
        benchmark::DoNotOptimize(file.config.Read());
}
BENCHMARK(UnchangedFile);

void ChangedFile(benchmark::State& state)
{
    BenchFile file;
    const auto base = fs::last_write_time(file.config.GetPath());
    int step = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        // The time alternates between base + 1 s and base (step 1, 2, 3 gives 1, 0, 1), so each
        // read finds another time than the read before it. The content stays the same, and setting
        // the time is not measured.
        fs::last_write_time(file.config.GetPath(), base + std::chrono::seconds(++step % 2));
        state.ResumeTiming();
        benchmark::DoNotOptimize(file.config.Read());
    }
    state.counters["bytes"] = static_cast<double>(file.size);
}
BENCHMARK(ChangedFile)->Unit(benchmark::kMillisecond);
} // namespace
