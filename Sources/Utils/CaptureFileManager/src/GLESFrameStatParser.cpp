#include "Utils/CaptureFileManager/src/GLESFrameStatParser.h"

#include "Utils/CaptureFileManager/src/FileStatParserIO.h"
#include "Utils/CaptureFileManager/src/FileStats.h"
#include "Utils/CaptureFileManager/src/GLFrameFeatures.h"
#include "Utils/CaptureFileManager/src/OSLayer.h"
#include "Utils/CaptureFileManager/src/StorageError.h"
#include "Utils/CaptureFileManager/src/SystemInfoText.h"
#include "Utils/CaptureFileManager/src/Thumbnail.h"
#include "Utils/Logging/Log.h"
#include "Utils/Utils/MemMap.h"
#include "Utils/Utils/Utf.h"

#include <algorithm>
#include <memory>
#include <vector>

using namespace CaptureFilesStorage;

namespace
{
constexpr size_t kFileHeaderSize = 8;
constexpr size_t kChunkHeaderSize = 8;
constexpr uint32_t kThumbnailTag = 0x30001001;
constexpr uint32_t kResolutionTag = 0x30001002;
constexpr uint32_t kSystemInfoTag = 0x30001003;
constexpr uint32_t kEndTag = 0xF0000000;
constexpr size_t kTgaHeaderSize = 18;
constexpr size_t kExtensionLength = sizeof(".zov_frame") - 1;
constexpr char kParseStats[] = "GLESFrameStatParser::ParseStats";

const FileStatParserList::LoadTimeRegistration s_registration(FileStatParserList::GlesFrameSlot,
                                                              []() -> const FileStatParser&
                                                              { return GLESFrameStatParser::Instance(); });

// The checks of the parse are reported under the parse's name, whichever step finds them; they share one
// call-site flag, as the log lines of one source file do.
bool Checked(bool ok, int32_t line, const char* text)
{
    static CallSiteFlag s_flag{0};
    if (!ok)
        LogDetail::ReportFailedCheck(&s_flag, kParseStats, __FILE__, line, text);
    return ok;
}

// A chunk header and where its payload ends (which may lie past the end of the file).
struct ChunkHeader
{
    uint32_t size = 0;
    uint32_t tag = 0;
    uint64_t payload = 0;
    uint64_t end = 0;
};

uint64_t Position(const MemMap& map)
{
    return static_cast<uint64_t>(map.GetCurPos() - map.GetView());
}

uint64_t BytesLeft(const MemMap& map)
{
    return map.GetSize() - Position(map);
}

// The header at offset h; the caller made sure its 8 bytes are in the file.
ChunkHeader HeaderAt(const MemMap& map, uint64_t h)
{
    ChunkHeader header;
    header.size = ReadU32(map.GetView() + h);
    header.tag = ReadU32(map.GetView() + h + 4);
    header.payload = h + kChunkHeaderSize;
    header.end = header.payload + header.size;
    return header;
}

// MemMap refuses (and reports) positions past the end of the file.
bool SetPos(MemMap& map, uint64_t pos)
{
    static_assert(sizeof(size_t) == sizeof(uint64_t), "file offsets are 64-bit");
    return map.SetPos(static_cast<size_t>(pos));
}

// "<name>_<date>_<time>__<counter>.zov_frame": the name before the three '_' fields that precede the
// last "__".
std::string ApplicationName(const std::string& fileName)
{
    size_t pos = fileName.size();
    if (fileName.size() >= kExtensionLength)
    {
        const size_t doubleUnderscore = fileName.rfind("__", fileName.size() - kExtensionLength);
        if (doubleUnderscore != std::string::npos)
            pos = doubleUnderscore;
    }
    for (int i = 0; i < 3 && pos > 0; ++i)
    {
        const size_t underscore = fileName.rfind('_', pos - 1);
        if (underscore == std::string::npos)
            break;
        pos = underscore;
    }
    return fileName.substr(0, pos);
}

// Finds the first system-information chunk, wherever it stands. Only a text that runs past the end of the
// file fails (5); an incomplete header or a chunk that overruns the file just ends the search, since the
// chunk walk decides about truncation.
uint32_t ReadSystemInfo(FileStats& stats, MemMap& map)
{
    while (!map.IsAtEnd() && BytesLeft(map) >= kChunkHeaderSize)
    {
        const ChunkHeader header = HeaderAt(map, Position(map));
        SetPos(map, header.payload);
        if (header.tag == kSystemInfoTag)
        {
            // Checked before anything is allocated: the size is the file's word.
            const uint64_t bytesread = std::min<uint64_t>(header.size, BytesLeft(map));
            if (!Checked(bytesread == header.size, __LINE__, "bytesread == header[0]"))
                return StorageError::BadHeader;
            stats.systemInfo.assign(reinterpret_cast<const char*>(map.GetCurPos()), header.size);
            static_cast<void>(SystemInfoText(stats, stats.systemInfo));
            return StorageError::Ok;
        }
        if (header.end > map.GetSize())
            return StorageError::Ok;
        SetPos(map, header.end);
    }
    return StorageError::Ok;
}

// A pixel's bytes (at most four) are blue, green, red and alpha; bytes the pixel does not have are 0. The
// 16-bit pixels are 5-5-5 words.
const ThumbnailChannels& ThumbnailChannelsFor(uint32_t bitsPerPixel)
{
    static constexpr ThumbnailChannels kOneByte{{0xFF, 1, 1}, {0, 1, 1}, {0, 1, 1}, {0, 1, 1}};
    static constexpr ThumbnailChannels kTwoBytes{{0xFF, 1, 1}, {0xFF00, 1, 1}, {0, 1, 1}, {0, 1, 1}};
    if (bitsPerPixel == 16)
        return kSixteenBitChannels;
    switch (bitsPerPixel / 8)
    {
    case 1:
        return kOneByte;
    case 2:
        return kTwoBytes;
    default:
        return kEightBitChannels;
    }
}

// The thumbnail of a chunk that lies inside the file. Pixels that would extend past the chunk leave the
// chunk's thumbnail out.
void ReadThumbnail(FileStats& stats, const MemMap& map, const ChunkHeader& header)
{
    if (header.size < kTgaHeaderSize)
        return;
    const uint8_t* tga = map.GetView() + header.payload;
    const uint16_t width = ReadU16(tga + 12);
    const uint16_t height = ReadU16(tga + 14);
    const uint8_t bitsPerPixel = tga[16];
    if (width == 0 || height == 0)
        return;
    // Refused (Truncated) before anything is touched when the pixels do not fit the chunk.
    static_cast<void>(MakeThumbnail(stats, ThumbnailChannelsFor(bitsPerPixel), tga + kTgaHeaderSize,
                                    header.size - kTgaHeaderSize, bitsPerPixel, width, height, true));
}

// Reads the chunks up to the end tag.
uint32_t WalkChunks(FileStats& stats, MemMap& map)
{
    for (;;)
    {
        const uint64_t h = Position(map);
        const bool bSetPos = SetPos(map, h + kChunkHeaderSize);
        if (!Checked(bSetPos, __LINE__, "bSetPos"))
            return StorageError::Truncated;
        const ChunkHeader header = HeaderAt(map, h);
        if (header.tag == kEndTag)
            return StorageError::Ok; // its payload is never read

        if (header.tag == kThumbnailTag)
        {
            const bool bSetPosTga = SetPos(map, header.payload + kTgaHeaderSize);
            if (!Checked(bSetPosTga, __LINE__, "bSetPos"))
                return StorageError::BadHeader;
        }
        // A payload that overruns the file cannot be skipped: what follows would be read as headers.
        const bool bSetPosEnd = SetPos(map, header.end);
        if (!Checked(bSetPosEnd, __LINE__, "bSetPos"))
            return StorageError::Truncated;
        if (header.tag == kThumbnailTag)
            ReadThumbnail(stats, map, header);
        else if (header.tag == kResolutionTag && header.size >= 8)
        {
            const uint8_t* payload = map.GetView() + header.payload;
            stats.width = static_cast<int32_t>(ReadU32(payload));
            stats.height = static_cast<int32_t>(ReadU32(payload + 4));
        }
        if (map.IsAtEnd())
            return StorageError::Truncated;
    }
}

// Copies what the library hands over; nothing may throw back into the library.
struct FeaturesAnswer
{
    std::string api;
    bool apiSet = false;
    std::vector<uint8_t> blob;
    bool blobSet = false;
    bool failed = false;

    static FeaturesAnswer& Of(void* context) { return *static_cast<FeaturesAnswer*>(context); }

    static void SetApi(void* context, const char* text, size_t length) noexcept
    {
        FeaturesAnswer& answer = Of(context);
        try
        {
            answer.api.assign(text != nullptr ? text : "", text != nullptr ? length : 0);
            answer.apiSet = true;
        }
        catch (...)
        {
            answer.failed = true;
        }
    }

    static void SetFeatures(void* context, const uint8_t* blob, size_t size) noexcept
    {
        FeaturesAnswer& answer = Of(context);
        try
        {
            if (blob != nullptr)
                answer.blob.assign(blob, blob + size);
            else
                answer.blob.clear();
            answer.blobSet = blob != nullptr;
        }
        catch (...)
        {
            answer.failed = true;
        }
    }
};
} // namespace

const GLESFrameStatParser& GLESFrameStatParser::Instance()
{
    return ProcessWideParser<GLESFrameStatParser>();
}

GLESFrameStatParser::GLESFrameStatParser() : FileStatParserBase(".zov_frame")
{
    if (OS_UTILS::LoadDll(m_playbackLibrary, "Replexa",
                          OS_UTILS::SearchExecutableFolder | OS_UTILS::AddLibraryFileName))
    {
        m_p_getFramefileFeatures =
            reinterpret_cast<GetFramefileFeaturesFunction>(m_playbackLibrary.GetProc("GetFramefileFeatures"));
    }
}

uint32_t GLESFrameStatParser::ParseStats(FileStats& stats, const std::string& path, const std::string&,
                                         const gear_box::IOSLayer& os) const
{
    MemMap map; // closed on every way out
    if (!os.IsFile(path.c_str()) || !map.Open(OS_UTILS::Utf8ToWide(path)))
        return StorageError::OpenFailed;
    const bool bSetPos = SetPos(map, kFileHeaderSize);
    if (!Checked(bSetPos, __LINE__, "bSetPos"))
        return StorageError::BadHeader;
    stats.device.clear();
    stats.application = ApplicationName(os.FileNamePart(path.c_str()));
    stats.api.clear();
    stats.width = 0;
    stats.height = 0;
    stats.thumbnailWidth = 0;
    stats.thumbnailHeight = 0;
    stats.size = map.GetSize();

    const uint32_t systemInfo = ReadSystemInfo(stats, map);
    if (systemInfo != StorageError::Ok)
        return systemInfo;
    SetPos(map, kFileHeaderSize);
    if (map.IsAtEnd())
        return StorageError::Truncated;
    const uint32_t chunks = WalkChunks(stats, map);
    if (chunks != StorageError::Ok)
        return chunks;
    ReadFeatures(stats, path);
    return StorageError::Ok;
}

void GLESFrameStatParser::ReadFeatures(FileStats& stats, const std::string& path) const
{
    if (m_p_getFramefileFeatures == nullptr)
        return;
    FeaturesAnswer answer;
    const ZovFramefileFeaturesSink sink{&answer, &FeaturesAnswer::SetApi, &FeaturesAnswer::SetFeatures};
    const int32_t result = m_p_getFramefileFeatures(path.c_str(), stats.api.c_str(), &sink);
    if (answer.failed)
        return;
    if (answer.apiSet)
        stats.api = answer.api;
    if (result != 0 || !answer.blobSet)
        return;
    // The library's blob is outside input: it must decode whole, as a blob from the wire must.
    auto features = std::make_shared<GLFrameSpecificFeatures>();
    const uint8_t* cursor = answer.blob.data();
    const uint8_t* const end = cursor + answer.blob.size();
    if (features->Deserialize(cursor, end) && cursor == end)
        stats.features = std::move(features);
}
