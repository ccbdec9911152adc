#pragma once

#include "Utils/CaptureFileManager/src/FileStats.h"
#include "Utils/CaptureFileManager/src/StorageFile.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ZovBench
{
// One capture as a plain loop lists it: its entry and its metadata.
struct PlainRecord
{
    CaptureFilesStorage::StorageFile file;
    CaptureFilesStorage::FileStats stats;
};

struct PlainCalls
{
    uint64_t perCapture = 0; // open, stat, reads and close of the captures
    uint64_t enumeration = 0;
};

// The counterpart of a listing with every capture's metadata through the storage, written as a plain
// loop over the folder for Direct3D frame files whose thumbnail is a 24- or 32-bit BMP: readdir, and per
// capture one open, one stat and one read for each thing it needs. It gives the records the storage
// gives for such files.
std::vector<PlainRecord> ListFramesPlainly(const std::string& folder, PlainCalls& calls);
} // namespace ZovBench
