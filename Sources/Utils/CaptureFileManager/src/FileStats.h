#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace CaptureFilesStorage
{
class FramefileSpecificFeatures;

// The metadata of one capture. Copies share the thumbnail buffer and the features object, which are
// never modified once the parser has built them.
struct FileStats
{
    std::string device;
    std::string gpu;
    std::string api;
    std::string application;
    std::string systemInfo;
    int32_t width = 0;  // 0: unknown
    int32_t height = 0; // 0: unknown
    int32_t thumbnailWidth = 0;
    int32_t thumbnailHeight = 0;
    uint64_t size = 0;
    std::shared_ptr<std::vector<unsigned char>> thumbnail; // null: no thumbnail
    const unsigned char* thumbnailBegin = nullptr;         // first pixel byte inside *thumbnail
    const unsigned char* thumbnailEnd = nullptr;           // one past the last pixel byte
    std::shared_ptr<FramefileSpecificFeatures> features;   // null when the format carries none
};
} // namespace CaptureFilesStorage
