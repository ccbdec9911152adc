#pragma once

#include <string>

#include "Utils/CaptureFileManager/src/FileStats.h"

namespace CaptureFilesStorage
{
// Reads a frame's system-information report (UTF-8, lines ended by LF or CR LF) into the device, gpu,
// api, width and height of stats. False when a number in it cannot be read; the fields that earlier
// lines set keep their values then. systemInfo itself is left to the caller.
bool SystemInfoText(FileStats& stats, const std::string& text);
} // namespace CaptureFilesStorage
