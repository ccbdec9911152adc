#pragma once

#include "Utils/CaptureFileManager/src/CaptureKind.h"
#include "Utils/CaptureFileManager/src/FileStatParserList.h"
#include "Utils/CaptureFileManager/src/FolderStatParserBase.h"

#include <cstdint>
#include <iosfwd>
#include <string>

// Reads the key=value lines of a trace's data.txt into stats (api, resolution, device, gpu,
// application); false only when the file is no regular file or cannot be opened, or when a resolution
// holds no usable number.
bool ParseTraceDataTxt(CaptureFilesStorage::FileStats& stats, const std::string& dataTxtPath,
                       const gear_box::IOSLayer& os);
// The same for a path the caller has looked at already (Inspect).
bool ParseTraceDataTxt(CaptureFilesStorage::FileStats& stats, const std::string& dataTxtPath,
                       const gear_box::IOSLayer::EntryInfo& entry, const gear_box::IOSLayer& os);
// The same over lines already open (text read as Windows text mode reads it).
bool ParseTraceData(CaptureFilesStorage::FileStats& stats, std::istream& lines);

// Trace folders (kind 4): "*.zov_trace" folders with a non-empty data/flush.txt; the metadata comes
// from data/data.txt, the thumbnail from data/preview.bmp, .tga or .png.
class ZOVTraceStatParser final
    : public CaptureFilesStorage::FolderStatParserBase<CaptureFilesStorage::CaptureKind::Trace>
{
public:
    static const ZOVTraceStatParser& Instance();

    bool Matches(const std::string& path, const gear_box::IOSLayer& os) const override;
    // SystemTrace for a trace recorded as a system view, otherwise 0.
    uint32_t ExtraKind(const std::string& path, const gear_box::IOSLayer& os) const override;
    uint32_t ParseStats(CaptureFilesStorage::FileStats& stats, const std::string& path,
                        const std::string& requestPath, const gear_box::IOSLayer& os) const override;

private:
    friend ZOVTraceStatParser& ProcessWideParser<ZOVTraceStatParser>();
    ZOVTraceStatParser() : FolderStatParserBase(".zov_trace") {}
};
