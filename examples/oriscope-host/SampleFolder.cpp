// oriscope-samples FOLDER: writes a capture of every format the storage reads into FOLDER (made when
// missing): a Direct3D 11 frame, a Direct3D frame of an older version, a Direct3D 12 frame and a GL ES
// frame, each with its metadata and thumbnail, plus a second Direct3D 11 frame without a thumbnail; a
// trace folder, a trace recorded as a system view and a stream capture folder.

#include "CaptureFiles.h"
#include "GlesFrames.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <system_error>

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    const std::string folder = argv[1];
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error)
    {
        std::fprintf(stderr, "%s: cannot make %s: %s\n", argv[0], folder.c_str(), error.message().c_str());
        return 1;
    }
    ZovTest::DxFrame plain = ZovTest::SampleDx11Frame();
    plain.thumbnail.clear();
    // Newest first, a minute apart, so that the dialog's order by date is the order written here.
    const std::string captures[] = {
        ZovTest::WriteDxFrame(folder, "Sample DX11.zov_frame"),
        ZovTest::WriteDx12Frame(folder, "Sample DX12.zov_frame"),
        ZovTest::WriteDxFrame(folder, "Sample DX10.zov_frame", ZovTest::SampleLegacyDxFrame()),
        ZovTest::WriteGlesFrame(folder, "SampleGLES_2020_03_30__10_20_30.zov_frame"),
        ZovTest::WriteDxFrame(folder, "No thumbnail.zov_frame", plain),
        ZovTest::WriteTraceFolder(folder, "Sample trace.zov_trace"),
        ZovTest::WriteTraceFolder(folder, "System view.zov_trace", ZovTest::SampleSystemViewTrace()),
        ZovTest::WriteStreamCapture(folder, "Sample stream"),
    };
    const auto now = std::filesystem::file_time_type::clock::now();
    int minutes = 0;
    for (const std::string& capture : captures)
        std::filesystem::last_write_time(capture, now - std::chrono::minutes(++minutes), error);
    std::printf("%s\n", folder.c_str());
    return 0;
}
