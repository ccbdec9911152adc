/*
 * Recognises trace folders and fills FileStats from the files in their data subfolder. Matches
 * decides by folder name and by a non-empty flush.txt, without reading any content. ParseStats
 * then runs in a fixed order: it clears old values, reads data.txt through ParseTraceDataTxt and
 * ParseTraceData, requires info.json, sets the size and finally loads a preview. ExtraKind is
 * independent of that path and opens data.txt again just to look at the application line.
 */
#include "Utils/CaptureFileManager/src/ZOVTraceStatParser.h"

#include "Utils/CaptureFileManager/src/CaptureFileStream.h"
#include "Utils/CaptureFileManager/src/FileStatParserIO.h"
#include "Utils/CaptureFileManager/src/FileStats.h"
#include "Utils/CaptureFileManager/src/OSLayer.h"
#include "Utils/CaptureFileManager/src/StorageError.h"
#include "Utils/CaptureFileManager/src/Thumbnail.h"

#include <algorithm>
#include <charconv>
#include <istream>

using namespace CaptureFilesStorage;

namespace
{
constexpr char kExtension[] = ".zov_trace";
constexpr char kApplicationKey[] = "application=";
constexpr char kSystemView[] = "System View";

const FileStatParserList::LoadTimeRegistration s_registration(FileStatParserList::TraceSlot,
                                                              []() -> const FileStatParser&
                                                              { return ZOVTraceStatParser::Instance(); });

// One line as Windows text mode reads it: a CR before the line end belongs to the line end.
bool ReadTextLine(std::istream& stream, std::string& line)
{
    // getline fails only when nothing at all could be extracted, so a last line without a line end
    // is still delivered.
    if (!std::getline(stream, line))
    {
        return false;
    }
    // One CR goes at most, so a line ending in two keeps the first.
    if (!line.empty() && line.back() == '\r')
    {
        line.pop_back();
    }
    return true;
}

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// A decimal number after leading blanks and an optional sign; reading stops at the first non-digit.
// False without digits or outside the signed 32-bit range.
bool ReadDecimal(const std::string& text, int32_t& value)
{
    const char* begin = std::find_if_not(text.data(), text.data() + text.size(), IsBlank);
    const char* end = text.data() + text.size();
    // from_chars accepts a minus but no plus, so the plus is skipped by hand. Without the check
    // for a following minus, "+-5" would pass as -5.
    if (begin != end && *begin == '+')
    {
        ++begin;
        if (begin == end || *begin == '-')
        {
            return false;
        }
    }
    // Text after the digits is ignored, so "1920 px" gives 1920. With no digits, or a number too
    // large for 32 bits, value keeps what it held before.
    return std::from_chars(begin, end, value).ec == std::errc();
}

// "WIDTHxHEIGHT"; without an 'x' both sides are the whole value.
bool ReadResolution(FileStats& stats, const std::string& value)
{
    // "1920x1080" gives 1920 and 1080, while "800" gives 800 twice. "1920x" fails on the empty
    // height, but by then stats.width is already 1920.
    const size_t x = value.find('x');
    const std::string width = x == std::string::npos ? value : value.substr(0, x);
    const std::string height = x == std::string::npos ? value : value.substr(x + 1);
    return ReadDecimal(width, stats.width) && ReadDecimal(height, stats.height);
}

// Each value is an index into kKeys and also a bit number in the mask of ParseTraceData, so the
// order here and in kKeys must stay the same. KeyCount has to remain last.
enum TraceKey : unsigned
{
    ApiKey,
    ResolutionKey,
    DeviceKey,
    GpuKey,
    ApplicationKey,
    KeyCount
};

// In the order they are tested: the first key a line contains decides.
constexpr const char* kKeys[KeyCount] = {"api=", "resolution=", "device=", "gpu=", kApplicationKey};

// Stores one value in its field. Only a resolution can be refused; the other keys accept any text,
// also an empty one.
bool ApplyKey(FileStats& stats, TraceKey key, std::string value)
{
    switch (key)
    {
    case ApiKey:
        stats.api = std::move(value);
        return true;
    case ResolutionKey:
        return ReadResolution(stats, value);
    case DeviceKey:
        stats.device = std::move(value);
        return true;
    case GpuKey:
        // A list such as "A,B" is stored as "A/B".
        std::replace(value.begin(), value.end(), ',', '/');
        stats.gpu = std::move(value);
        return true;
    case ApplicationKey:
        stats.application = std::move(value);
        return true;
    case KeyCount:
        break;
    }
    return true;
}

// The first preview that is there, in the order bmp, tga, png; 0 without any.
uint32_t LoadPreview(FileStats& stats, const std::string& data, const gear_box::IOSLayer& os)
{
    // The first file that opens decides the result: if preview.bmp opens but cannot be decoded,
    // its error is returned and the tga and png files are not tried. The one stream object is
    // reused after each failed Open.
    CaptureFileStream stream;
    if (stream.Open(os.JoinPath(data.c_str(), "preview.bmp"), os))
    {
        return LoadBmpThumbnail(stats, stream);
    }
    if (stream.Open(os.JoinPath(data.c_str(), "preview.tga"), os))
    {
        return LoadTgaThumbnail(stats, stream);
    }
    if (stream.Open(os.JoinPath(data.c_str(), "preview.png"), os))
    {
        // The PNG loader takes the whole file in memory, unlike the other two, which read from the
        // stream.
        std::vector<unsigned char> bytes;
        ReadRemaining(stream, bytes);
        return LoadPngThumbnail(stats, bytes);
    }
    return StorageError::Ok;
}
} // namespace

bool ParseTraceData(FileStats& stats, std::istream& lines)
{
    // With five keys the mask is 31. Once every bit is set the loop ends, so the rest of a long
    // file is not read.
    constexpr unsigned kAllKeys = (1u << KeyCount) - 1;
    unsigned seen = 0;
    std::string line;
    // Running out of lines before all keys were seen is no error; the fields of the missing keys
    // are left untouched. A key that repeats while others are still missing overwrites its earlier
    // value.
    while (seen != kAllKeys && ReadTextLine(lines, line))
    {
        for (unsigned key = 0; key < KeyCount; ++key)
        {
            const std::string keyText = kKeys[key];
            // A line that contains the key is at least as long as the key, so the substr below
            // cannot throw. For "api=Vulkan" it yields "Vulkan".
            if (line.find(keyText) == std::string::npos)
            {
                continue;
            }
            // The value starts after as many characters as the key has, where the key should stand.
            if (!ApplyKey(stats, static_cast<TraceKey>(key), line.substr(keyText.size())))
            {
                return false;
            }
            seen |= 1u << key;
            // One line serves one key, even if it contains the text of another.
            break;
        }
    }
    return true;
}

bool ParseTraceDataTxt(FileStats& stats, const std::string& dataTxtPath, const gear_box::IOSLayer& os)
{
    return ParseTraceDataTxt(stats, dataTxtPath, os.Inspect(dataTxtPath.c_str()), os);
}

bool ParseTraceDataTxt(FileStats& stats, const std::string& dataTxtPath,
                       const gear_box::IOSLayer::EntryInfo& entry, const gear_box::IOSLayer& os)
{
    CaptureFileStream stream;
    return stream.Open(dataTxtPath, entry, os) && ParseTraceData(stats, stream);
}

const ZOVTraceStatParser& ZOVTraceStatParser::Instance()
{
    return ProcessWideParser<ZOVTraceStatParser>();
}

bool ZOVTraceStatParser::Matches(const std::string& path, const gear_box::IOSLayer& os) const
{
    const std::string name = os.FileNamePart(path.c_str());
    const size_t length = sizeof(kExtension) - 1;
    // The name has to be longer than the extension, so a folder called just ".zov_trace" does not
    // match, and the comparison is case-sensitive. The folder query comes last, so most names are
    // settled without asking the system.
    if (name.size() <= length || name.compare(name.size() - length, length, kExtension) != 0 ||
        !os.IsDirectory(path.c_str()))
    {
        return false;
    }
    // One query for kind and size; a link named flush.txt is not a flush file (a copy leaves it out).
    const std::string flush = os.JoinPath(os.JoinPath(path.c_str(), "data").c_str(), "flush.txt");
    const gear_box::IOSLayer::EntryInfo entry = os.GetEntry(flush.c_str());
    return entry.type == gear_box::IOSLayer::EntryInfo::File && entry.size != 0;
}

uint32_t ZOVTraceStatParser::ExtraKind(const std::string& path, const gear_box::IOSLayer& os) const
{
    CaptureFileStream stream;
    if (!stream.Open(os.JoinPath(os.JoinPath(path.c_str(), "data").c_str(), "data.txt"), os))
    {
        return 0;
    }
    // sizeof counts the terminating null, hence the minus one: the key has 12 characters.
    const size_t keyLength = sizeof(kApplicationKey) - 1;
    std::string line;
    while (ReadTextLine(stream, line))
    {
        // The first line with the key gives the answer, and later ones are not looked at.
        if (line.size() >= keyLength && line.find(kApplicationKey) != std::string::npos)
        {
            // The whole remainder must be equal: "application=System View" is a system trace,
            // "application=System View 2" is not.
            const bool systemView = line.compare(keyLength, std::string::npos, kSystemView) == 0;
            return systemView ? static_cast<uint32_t>(CaptureKind::SystemTrace) : 0u;
        }
    }
    return 0;
}

uint32_t ZOVTraceStatParser::ParseStats(FileStats& stats, const std::string& path, const std::string&,
                                        const gear_box::IOSLayer& os) const
{
    // ParseTraceData writes a field only when its key appears, so without this a missing line
    // would leave the value of an earlier parse in these fields.
    stats.device.clear();
    stats.application.clear();
    stats.api.clear();
    stats.width = 0;
    stats.height = 0;
    const std::string data = os.JoinPath(path.c_str(), "data");
    const std::string dataTxt = os.JoinPath(data.c_str(), "data.txt");
    // Looking first separates the two errors: no regular file gives OpenFailed, while a file that
    // is there but cannot be opened or has an unusable resolution gives BadHeader. The same entry
    // is passed on, which saves a second query.
    const gear_box::IOSLayer::EntryInfo entry = os.Inspect(dataTxt.c_str());
    if (entry.type != gear_box::IOSLayer::EntryInfo::File)
    {
        return StorageError::OpenFailed;
    }
    if (!ParseTraceDataTxt(stats, dataTxt, entry, os))
    {
        return StorageError::BadHeader;
    }
    // Only the presence of info.json is required; nothing is read from it here.
    if (!os.IsFile(os.JoinPath(data.c_str(), "info.json").c_str()))
    {
        return StorageError::OpenFailed;
    }
    // Without any preview LoadPreview answers Ok and writes nothing, so these zeros are what tells
    // the caller that there is no thumbnail.
    stats.thumbnailWidth = 0;
    stats.thumbnailHeight = 0;
    // Must come before LoadPreview, because the raw pixel reader limits the image by stats.size.
    stats.size = Size(path, os);
    return LoadPreview(stats, data, os);
}
