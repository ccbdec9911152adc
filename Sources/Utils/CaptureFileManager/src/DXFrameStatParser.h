#pragma once

#include "Utils/CaptureFileManager/src/CaptureKind.h"
#include "Utils/CaptureFileManager/src/FileStatParserBase.h"
#include "Utils/CaptureFileManager/src/FileStatParserList.h"
#include "Utils/CaptureFileManager/src/Regex.h"

#include <cstdint>
#include <string>

// The four bytes "QZOV" that open a Direct3D 11 or other-version frame file.
constexpr uint32_t kDxFrameSignature = 0x564F5A51;
constexpr size_t kDxFrameHeaderSize = 296;

// Reads the metadata of a Direct3D 11 or other-version frame file (both share the format).
uint32_t ParseDxFrameStats(CaptureFilesStorage::FileStats& stats, const std::string& path,
                           const gear_box::IOSLayer& os);

// The version text of a frame file's 296-byte header; false when the file has no complete header.
bool ReadDxFrameVersion(const std::string& path, const gear_box::IOSLayer& os, std::string& version);

// Base of the two parsers of the shared frame format; they differ in which version texts they list.
template<uint32_t KindValue>
class DXFrameStatParserBase : public CaptureFilesStorage::FileStatParserBase<KindValue, kDxFrameSignature>
{
    using Base = CaptureFilesStorage::FileStatParserBase<KindValue, kDxFrameSignature>;

public:
    uint32_t ParseStats(CaptureFilesStorage::FileStats& stats, const std::string& path, const std::string&,
                        const gear_box::IOSLayer& os) const override
    {
        return ParseDxFrameStats(stats, path, os);
    }

protected:
    // What the header says about the version: no complete header, Direct3D 11, or another version.
    enum class Version
    {
        Unreadable,
        Dx11,
        Other
    };

    DXFrameStatParserBase() : Base(".zov_frame"), m_versionPattern("^DX11.*", std::regex::ECMAScript) {}
    ~DXFrameStatParserBase() = default;

    // The extension and signature test, then the version text of the 296-byte header.
    Version ReadVersion(const std::string& path, const gear_box::IOSLayer& os) const
    {
        std::string version;
        if (!Base::Matches(path, os) || !ReadDxFrameVersion(path, os, version))
        {
            return Version::Unreadable;
        }
        return std::regex_match(version, m_versionPattern) ? Version::Dx11 : Version::Other;
    }

private:
    std::regex m_versionPattern;
};

// Direct3D 11 frame files (kind 1): the version text matches "^DX11.*".
class DXFrameStatParser final : public DXFrameStatParserBase<CaptureFilesStorage::CaptureKind::DxFrame>
{
public:
    static const DXFrameStatParser& Instance();

    bool Matches(const std::string& path, const gear_box::IOSLayer& os) const override
    {
        return ReadVersion(path, os) == Version::Dx11;
    }

private:
    friend DXFrameStatParser& ProcessWideParser<DXFrameStatParser>();
    DXFrameStatParser() = default;
};
