// Every chapter reads an arbitrary document, as the configuration reader parses it, and writes itself
// back as JSON a writer takes whole; the key-text parser takes the raw bytes.

#include "Vigilo/Modules/VigiloConfig/Chapters/AppRecordsDesc.h"
#include "Vigilo/Modules/VigiloConfig/Chapters/FrameCaptureSettingsDesc.h"
#include "Vigilo/Modules/VigiloConfig/Chapters/KeyboardShortcutsDesc.h"
#include "Vigilo/Modules/VigiloConfig/Chapters/MetricSettingsDesc.h"
#include "Vigilo/Modules/VigiloConfig/Chapters/ServerSettingsDesc.h"
#include "Vigilo/Modules/VigiloConfig/Chapters/StreamCaptureSettingsDesc.h"
#include "Vigilo/Modules/VigiloConfig/Chapters/SyntheticMetricsSettingsDesc.h"
#include "Vigilo/Modules/VigiloConfig/Chapters/TracingSettingsDesc.h"
#include "Vigilo/Modules/VigiloConfig/Chapters/TriggersSettingsDesc.h"
#include "Vigilo/Modules/VigiloConfig/Chapters/VigiloConfigVersion.h"
#include "Vigilo/Modules/VigiloConfig/Chapters/WhitelistDesc.h"
#include "Vigilo/Modules/VigiloConfig/KeyboardShortcut.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

using namespace ZOV::Vigilo;

namespace
{
// The server chapter's default folder lives under the Documents folder: point HOME at a folder of our
// own, removed when the run ends, so fuzzing never touches the user's Documents.
std::filesystem::path& FuzzHome()
{
    static std::filesystem::path s_home;
    return s_home;
}

void RemoveFuzzHome()
{
    std::error_code ignored;
    std::filesystem::remove_all(FuzzHome(), ignored);
}

template<class Chapter> void ReadAndWrite(Chapter chapter, const rapidjson::Document& document)
{
    chapter.Read(document, nullptr);
    rapidjson::Document written;
    written.SetObject();
    chapter.Write(written, written);
    // What a chapter writes is JSON: the writer takes all of it (a non-finite number would stop it).
    rapidjson::StringBuffer text;
    rapidjson::Writer<rapidjson::StringBuffer> writer(text);
    if (!written.Accept(writer))
        std::abort();
    Chapter again = chapter;
    again.Read(written, nullptr);
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzHome() =
        std::filesystem::temp_directory_path() / ("vigilo-fuzz-" + std::to_string(std::random_device()()));
    std::filesystem::create_directories(FuzzHome());
    setenv("HOME", FuzzHome().c_str(), 1);
    std::atexit(RemoveFuzzHome);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    rapidjson::Document document;
    document.Parse<rapidjson::kParseIterativeFlag>(text.c_str(), text.size());

    ReadAndWrite(ServerSettingsDesc(), document);
    ReadAndWrite(WhitelistDesc(), document);
    ReadAndWrite(AppRecordsDesc(AppRecordDesc::kDesktop), document);
    ReadAndWrite(AppRecordsDesc(AppRecordDesc::kUwp), document);
    ReadAndWrite(KeyboardShortcutsDesc(false), document);
    ReadAndWrite(MetricSettingsDesc(), document);
    ReadAndWrite(TriggersSettingsDesc(), document);
    ReadAndWrite(TracingSettingsDesc(), document);
    ReadAndWrite(StreamCaptureSettingsDesc(), document);
    ReadAndWrite(FrameCaptureSettingsDesc(), document);
    ReadAndWrite(SyntheticMetricsSettingsDesc(), document);
    ReadAndWrite(VigiloConfigVersion(), document);

    ZOV::ShortcutKeys keys;
    if (keys.FromString(text))
        keys.ToString();
    ZOV::ShortcutAction action;
    action.FromString(text);
    return 0;
}
