#pragma once

#include "Utils/CaptureFileManager/src/CaptureKind.h"
#include "Utils/CaptureFileManager/src/FileStatParserList.h"
#include "Utils/CaptureFileManager/src/FolderStatParserBase.h"

#include <cstdint>
#include <iosfwd>
#include <string>

// The version part of a stream's API version text: the first run of digits with an optional dot and
// digits after it ("beta 1.2 build" gives "1.2"); empty without one, or when it reads as 0.0.
std::string StreamVersionText(const std::string& text);
// The thumbnail from the screenshot three quarters into the capture (the files "screen-N.png" of the
// folder itself); without a usable screenshot no thumbnail is set.
void LoadStreamThumbnail(CaptureFilesStorage::FileStats& stats, const std::string& path,
                         const gear_box::IOSLayer& os);
// Reads a metadata file from its start: preamble, header and the record walk, then fills api, width,
// height, gpu and device. A StorageError code: 0, 2 or 11.
uint32_t ParseStreamMetadata(CaptureFilesStorage::FileStats& stats, std::istream& metadata);

// Stream capture folders (kind 128): folders holding a file "metadata" with the signature "ZOV" and an
// accepted API code. Constructed by the first call of Instance, after the load-time parsers.
class StreamStatParser final
    : public CaptureFilesStorage::FolderStatParserBase<CaptureFilesStorage::CaptureKind::Stream>
{
public:
    static const StreamStatParser& Instance();

    bool Matches(const std::string& path, const gear_box::IOSLayer& os) const override;
    uint32_t ParseStats(CaptureFilesStorage::FileStats& stats, const std::string& path,
                        const std::string& requestPath, const gear_box::IOSLayer& os) const override;

private:
    friend StreamStatParser& ProcessWideParser<StreamStatParser>();
    // The extension is not used: streams are recognised by their metadata file.
    StreamStatParser() : FolderStatParserBase(std::string()) {}
};
