#pragma once

#include "Utils/CaptureFileManager/src/DXFrameStatParser.h"

// Frame files of the other Direct3D versions (kind 256): the frame format of Direct3D 11 with a
// version text that does not match "^DX11.*".
class LegacyDXFrameStatParser final
    : public DXFrameStatParserBase<CaptureFilesStorage::CaptureKind::LegacyDxFrame>
{
public:
    static const LegacyDXFrameStatParser& Instance();

    // A file with the signature but without a complete header is listed by neither parser.
    bool Matches(const std::string& path, const gear_box::IOSLayer& os) const override
    {
        return ReadVersion(path, os) == Version::Other;
    }

private:
    friend LegacyDXFrameStatParser& ProcessWideParser<LegacyDXFrameStatParser>();
    LegacyDXFrameStatParser() = default;
};
