/*
 * Feeds each input to the trace parser as a text stream, with fresh stats so that no run depends
 * on an earlier one.
 */
#include "Utils/CaptureFileManager/src/FileStats.h"
#include "Utils/CaptureFileManager/src/ZOVTraceStatParser.h"

#include <sstream>
#include <string>

// The whole input is a trace's data.txt.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::istringstream lines(std::string(reinterpret_cast<const char*>(data), size));
    CaptureFilesStorage::FileStats stats;
    ParseTraceData(stats, lines);
    return 0;
}
