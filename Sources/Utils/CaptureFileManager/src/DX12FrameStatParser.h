#pragma once

#include "Utils/CaptureFileManager/src/CaptureKind.h"
#include "Utils/CaptureFileManager/src/FileStatParserBase.h"
#include "Utils/CaptureFileManager/src/FileStatParserList.h"

#include <cstdint>
#include <string>

// The signature of a Direct3D 12 frame file: 0xD12 as a 32-bit number (bytes 12 0D 00 00).
constexpr uint32_t kDx12FrameSignature = 0xD12;
constexpr size_t kDx12FrameHeaderSize = 704;

// Direct3D 12 frame files (kind 32): a 704-byte header of texts and sizes, then a TGA thumbnail.
class DX12FrameStatParser final
    : public CaptureFilesStorage::FileStatParserBase<CaptureFilesStorage::CaptureKind::Dx12Frame,
                                                     kDx12FrameSignature>
{
public:
    static const DX12FrameStatParser& Instance();

    uint32_t ParseStats(CaptureFilesStorage::FileStats& stats, const std::string& path,
                        const std::string& requestPath, const gear_box::IOSLayer& os) const override;

private:
    friend DX12FrameStatParser& ProcessWideParser<DX12FrameStatParser>();
    DX12FrameStatParser() : FileStatParserBase(".zov_frame") {}
};
