/*
 * Recognises stream capture folders by the head of their "metadata" file and fills a FileStats
 * from them. Matches reads just that head; ParseStats opens the file, has ParseStreamMetadata read
 * the head again and follow the record chain to its closing record, and only then sets the text
 * and dimension fields, so a broken chain leaves stats as it was. The folder size and the
 * screenshot thumbnail come last and have no influence on the returned code.
 */
#include "Utils/CaptureFileManager/src/StreamStatParser.h"

#include "Utils/CaptureFileManager/src/CaptureFileStream.h"
#include "Utils/CaptureFileManager/src/FileStatParserIO.h"
#include "Utils/CaptureFileManager/src/FileStats.h"
#include "Utils/CaptureFileManager/src/OSLayer.h"
#include "Utils/CaptureFileManager/src/Regex.h"
#include "Utils/CaptureFileManager/src/StorageError.h"
#include "Utils/CaptureFileManager/src/Thumbnail.h"

#include <algorithm>
#include <charconv>
#include <istream>
#include <limits>
#include <map>
#include <utility>

using namespace CaptureFilesStorage;

namespace
{
constexpr size_t kPreambleSize = 8;
constexpr size_t kHeaderSize = 616;
// Offsets from the start of the file.
constexpr size_t kSignature = 8;
constexpr size_t kFormatVersion = 16;
constexpr size_t kWidth = 20;
constexpr size_t kHeight = 24;
constexpr size_t kDeviceText = 56;
constexpr size_t kGpuText = 184;
constexpr size_t kTextRoom = 128;
constexpr size_t kVersionText = 504;
constexpr size_t kVersionRoom = 16;
constexpr size_t kApiCode = 520;
constexpr uint32_t kOldestFormat = 2;
constexpr unsigned char kSignatureBytes[] = {'Z', 'O', 'V', 0};

constexpr uint64_t kInvalidTag = 0;
constexpr uint64_t kMarkTag = 2;
constexpr size_t kTagSize = 8;
constexpr size_t kMarkBodySize = 16;
constexpr size_t kLinkedBodySize = 32;
// Counted from the start of the body, behind the tag, so the link lies 24 bytes into its record.
constexpr size_t kNextRecordField = 16;

using MetadataHead = unsigned char[kPreambleSize + kHeaderSize];

// A text slot whose last byte counts as a zero byte whatever it holds.
std::string SlotText(const MetadataHead& head, size_t offset, size_t room)
{
    return FixedText(head + offset, room - 1);
}

// The blank at the end belongs to the prefix, so a version or the word "Stream" can follow
// directly.
const char* ApiPrefix(unsigned char code)
{
    switch (code)
    {
    case 0:
        return "Metal ";
    case 1:
        return "DirectX ";
    case 2:
        return "Vulkan ";
    default:
        return "Unknown ";
    }
}

// Preamble and header in one read: both must be complete.
bool ReadHead(std::istream& stream, MetadataHead& head)
{
    return ReadExactly(stream, head, sizeof(head));
}

bool HasStreamSignature(const MetadataHead& head)
{
    // The zero byte is part of the signature, so "ZOV1" does not match. API codes 0 and 0xFF are
    // refused; other codes pass, even those that ApiPrefix calls "Unknown ".
    return std::equal(std::begin(kSignatureBytes), std::end(kSignatureBytes), head + kSignature) &&
           head[kApiCode] != 0 && head[kApiCode] != 0xFF;
}

// Notices a walk that comes back to a record it has read: the record at an offset always links to the
// same next one, so a repeated offset means the chain never ends. Brent's method: constant memory, and
// a loop is caught within a few turns of it.
class LoopGuard
{
public:
    // Call it once for each offset, in walk order. For the offsets A B C A B C, the third call
    // saves C and the sixth reports it.
    bool Repeats(uint64_t offset)
    {
        if (m_saving && offset == m_saved)
        {
            return true;
        }
        // The distance between saves doubles: calls 1, 3, 7 and 15 save their offset. Sooner or
        // later it exceeds the length of the loop, and the saved offset comes round again before
        // it is replaced.
        if (!m_saving || ++m_steps == m_power)
        {
            m_saved = offset;
            m_saving = true;
            m_power *= 2;
            m_steps = 0;
        }
        return false;
    }

private:
    bool m_saving = false;
    uint64_t m_saved = 0;
    uint64_t m_power = 1;
    uint64_t m_steps = 0;
};

// The opening tag-2 record, the linked records, and a complete closing tag-2 record.
uint32_t WalkRecords(std::istream& stream)
{
    unsigned char tag[kTagSize];
    unsigned char body[kLinkedBodySize];
    // The opening record's body is not used; reading it moves the stream on to the next tag.
    if (!ReadExactly(stream, tag, kTagSize) || ReadU64(tag) != kMarkTag ||
        !ReadExactly(stream, body, kMarkBodySize))
    {
        return StorageError::Truncated;
    }
    LoopGuard guard;
    for (;;)
    {
        if (stream.fail() || !ReadExactly(stream, tag, kTagSize))
        {
            return StorageError::Truncated;
        }
        const uint64_t value = ReadU64(tag);
        if (value == kInvalidTag)
        {
            return StorageError::Truncated;
        }
        if (value == kMarkTag)
        {
            break;
        }
        // Tags other than 0 and 2 are not told apart: each is taken as a linked record with a
        // 32-byte body.
        if (!ReadExactly(stream, body, kLinkedBodySize))
        {
            return StorageError::Truncated;
        }
        const uint64_t next = ReadU64(body + kNextRecordField);
        // Without the guard, records linked in a circle would keep this loop running for ever.
        if (guard.Repeats(next) || !SeekTo(stream, next))
        {
            return StorageError::Truncated;
        }
    }
    // The closing tag alone is not enough: a file that ends inside the 16 bytes behind it counts
    // as truncated.
    return ReadExactly(stream, body, kMarkBodySize) ? StorageError::Ok : StorageError::Truncated;
}

// A run of decimal digits; more than 64 bits hold saturates.
uint64_t DigitsValue(const std::string& digits)
{
    uint64_t value = 0;
    const auto result = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // from_chars leaves value untouched when the number is too large, so without this test an
    // overlong number would come out as 0 and sort first instead of last.
    return result.ec == std::errc::result_out_of_range ? std::numeric_limits<uint64_t>::max() : value;
}

bool IsZero(const std::string& digits)
{
    // True for an empty run as well, so "0", "0." and "0.00" all count as having no version.
    return std::all_of(digits.begin(), digits.end(), [](char c) { return c == '0'; });
}

// span x 3 / 4 rounded down, without the overflow of span x 3.
uint64_t ThreeQuarters(uint64_t span)
{
    // The remainder is scaled separately to keep the rounding exact: a span of 10 gives 6 + 1 = 7.
    return span / 4 * 3 + span % 4 * 3 / 4;
}
} // namespace

std::string StreamVersionText(const std::string& text)
{
    static const std::regex s_version(R"((\d+)\.?(\d*))", std::regex::ECMAScript);
    std::smatch match;
    if (!std::regex_search(text, match, s_version))
    {
        return std::string();
    }
    // Digit runs may be longer than any number type: 0 is told by the digits themselves.
    if (IsZero(match.str(1)) && IsZero(match.str(2)))
    {
        return std::string();
    }
    // Cut from the text rather than rebuilt from numbers, so the digits stay as written: "1.02"
    // keeps its zero.
    const auto begin = match[1].first;
    const auto end = match[2].second;
    return std::string(begin, end);
}

void LoadStreamThumbnail(FileStats& stats, const std::string& path, const gear_box::IOSLayer& os)
{
    static const std::regex s_screenshot(R"(^screen-(\d+).png$)", std::regex::ECMAScript);
    using Entry = gear_box::IOSLayer::EntryInfo;
    // Regular files only, a link to one included; the look is kept for the open.
    std::map<uint64_t, std::pair<std::string, Entry>> screenshots;
    ForEachName(path, os,
                [&](const std::string& fullPath, const std::string& name)
                {
                    std::smatch match;
                    if (!std::regex_match(name, match, s_screenshot))
                    {
                        return;
                    }
                    const Entry entry = os.Inspect(fullPath.c_str());
                    if (entry.type == Entry::File)
                    {
                        // The numeric key puts screen-10 after screen-9, which names sorted as
                        // text would not. Names with the same number, such as screen-7 and
                        // screen-07, share one entry and the later one replaces the earlier.
                        screenshots[DigitsValue(match.str(1))] = {fullPath, entry};
                    }
                });
    if (screenshots.empty())
    {
        return;
    }
    const uint64_t first = screenshots.begin()->first;
    // Screenshots 100, 150, 180 and 200 give the target 175 and so the choice 180. The target is
    // at most the last number, so lower_bound finds an entry and can be dereferenced.
    const uint64_t target = first + ThreeQuarters(screenshots.rbegin()->first - first);
    const auto& [chosen, entry] = screenshots.lower_bound(target)->second;
    CaptureFileStream stream;
    std::vector<unsigned char> bytes;
    // After a failed open bytes stays empty, and LoadPngThumbnail turns it down for its missing
    // signature before it touches stats.
    if (stream.Open(chosen, entry, os))
    {
        ReadRemaining(stream, bytes);
    }
    // The thumbnail never decides the result: an undecodable screenshot leaves none.
    static_cast<void>(LoadPngThumbnail(stats, bytes));
}

uint32_t ParseStreamMetadata(FileStats& stats, std::istream& metadata)
{
    MetadataHead head;
    if (!ReadHead(metadata, head))
    {
        return StorageError::Truncated;
    }
    // Tested before the walk, so an old file is reported as outdated even when its records cannot
    // be followed.
    if (ReadU32(head + kFormatVersion) < kOldestFormat)
    {
        return StorageError::OutdatedFormat;
    }
    // The walk goes on where ReadHead stopped, at byte 624, so nothing may move the stream between
    // the two.
    const uint32_t walk = WalkRecords(metadata);
    if (walk != StorageError::Ok)
    {
        return walk;
    }
    const std::string version = StreamVersionText(SlotText(head, kVersionText, kVersionRoom));
    // API code 2 with version "1.2" gives "Vulkan 1.2 Stream"; without a version it is "Vulkan
    // Stream".
    stats.api = std::string(ApiPrefix(head[kApiCode])) + (version.empty() ? "" : version + " ") + "Stream";
    stats.width = static_cast<int32_t>(ReadU32(head + kWidth));
    stats.height = static_cast<int32_t>(ReadU32(head + kHeight));
    stats.gpu = SlotText(head, kGpuText, kTextRoom);
    stats.device = SlotText(head, kDeviceText, kTextRoom);
    return StorageError::Ok;
}

const StreamStatParser& StreamStatParser::Instance()
{
    return ProcessWideParser<StreamStatParser>();
}

bool StreamStatParser::Matches(const std::string& path, const gear_box::IOSLayer& os) const
{
    const std::string metadata = os.JoinPath(path.c_str(), "metadata");
    MetadataHead head;
    // The record chain is not looked at here: a stream whose chain is broken still matches, and
    // ParseStats reports it.
    return ReadFileStart(metadata, os, head, sizeof(head)) && HasStreamSignature(head);
}

uint32_t StreamStatParser::ParseStats(FileStats& stats, const std::string& path, const std::string&,
                                      const gear_box::IOSLayer& os) const
{
    const std::string metadata = os.JoinPath(path.c_str(), "metadata");
    const gear_box::IOSLayer::EntryInfo entry = os.Inspect(metadata.c_str());
    // The folder can change between Matches and this call, so the entry is inspected anew.
    if (entry.type != gear_box::IOSLayer::EntryInfo::File)
    {
        return StorageError::UnknownKind;
    }
    CaptureFileStream stream;
    if (!stream.Open(metadata, entry, os))
    {
        return StorageError::OpenFailed;
    }
    const uint32_t code = ParseStreamMetadata(stats, stream);
    if (code != StorageError::Ok)
    {
        return code;
    }
    stats.size = Size(path, os);
    LoadStreamThumbnail(stats, path, os);
    return StorageError::Ok;
}
