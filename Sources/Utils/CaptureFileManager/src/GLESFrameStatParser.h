#pragma once

#include "Utils/CaptureFileManager/src/CaptureKind.h"
#include "Utils/CaptureFileManager/src/FileStatParserBase.h"
#include "Utils/CaptureFileManager/src/FileStatParserList.h"
#include "Utils/CaptureFileManager/src/FramefileFeaturesEntry.h"
#include "Utils/Utils/OsUtils.h"

#include <cstdint>
#include <string>

// The four bytes DD CC BB AA that open a GL / GL ES frame file.
constexpr uint32_t kGlesFrameSignature = 0xAABBCCDD;

// GL / GL ES frame files (kind 2): a signature, four bytes, then chunks {uint32 size, uint32 tag, payload}
// up to an end tag. Resolution, thumbnail and system information come from the chunks; the feature
// requirements come from the playback library "Replexa" when it is installed.
class GLESFrameStatParser final
    : public CaptureFilesStorage::FileStatParserBase<CaptureFilesStorage::CaptureKind::GlesFrame,
                                                     kGlesFrameSignature>
{
public:
    static const GLESFrameStatParser& Instance();

    uint32_t ParseStats(CaptureFilesStorage::FileStats& stats, const std::string& path, const std::string&,
                        const gear_box::IOSLayer& os) const override;

    // Whether the playback library and its entry point were found.
    bool HasPlaybackLibrary() const { return m_p_getFramefileFeatures != nullptr; }

private:
    friend GLESFrameStatParser& ProcessWideParser<GLESFrameStatParser>();
    GLESFrameStatParser();

    // Asks the playback library for the frame's requirements; features stay as they were when it fails.
    void ReadFeatures(CaptureFilesStorage::FileStats& stats, const std::string& path) const;

    OS_UTILS::DllHandle m_playbackLibrary;
    GetFramefileFeaturesFunction m_p_getFramefileFeatures = nullptr;
};
