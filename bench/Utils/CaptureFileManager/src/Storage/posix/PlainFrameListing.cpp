/*
 * Lists the .zov_frame captures of one folder with plain POSIX calls and counts those calls as it
 * goes. ListFramesPlainly walks the directory, opens each matching name and fills one record from
 * the header, entry table, system information and embedded bitmap, all read by offset. A false
 * from any of these reading steps leaves that one capture out and the walk goes on. The same
 * PlainCalls object is passed to each File, so calls on captures add to perCapture while directory
 * calls add to enumeration.
 */
#include "PlainFrameListing.h"

#include "Utils/CaptureFileManager/src/SystemInfoText.h"
#include "Utils/Utils/Utf.h"

#include <cstring>
#include <memory>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ZovBench
{
namespace
{
// Copying with memcpy works at any address, which matters for three-byte pixels that start at
// unaligned offsets. The bytes are taken in the machine's own order.
uint32_t U32(const unsigned char* p)
{
    uint32_t value = 0;
    std::memcpy(&value, p, 4);
    return value;
}

uint64_t U64(const unsigned char* p)
{
    uint64_t value = 0;
    std::memcpy(&value, p, 8);
    return value;
}

// Owns one descriptor and counts each system call before making it, failed ones included. A
// capture with a matching table entry, non-empty text and a thumbnail costs ten: open, fstat,
// seven reads and close.
class File
{
public:
    File(const std::string& path, PlainCalls& calls) : m_calls(calls)
    {
        ++m_calls.perCapture;
        m_fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    }
    ~File()
    {
        if (m_fd >= 0)
        {
            ++m_calls.perCapture;
            ::close(m_fd);
        }
    }
    bool Open() const { return m_fd >= 0; }
    bool Stat(struct stat& info)
    {
        ++m_calls.perCapture;
        return ::fstat(m_fd, &info) == 0;
    }
    bool Read(uint64_t offset, void* out, size_t count)
    {
        ++m_calls.perCapture;
        // A short read is a failure too, so callers never go on with a partly filled buffer.
        return ::pread(m_fd, out, count, static_cast<off_t>(offset)) == static_cast<ssize_t>(count);
    }

private:
    PlainCalls& m_calls;
    int m_fd = -1;
};

// Stops at the first NUL or after room bytes, so a field that fills its whole width needs no
// terminator.
std::string Text(const unsigned char* p, size_t room)
{
    const auto* begin = reinterpret_cast<const char*>(p);
    return std::string(begin, strnlen(begin, room));
}

// Nearest-neighbour scaling of bottom-up BMP rows to 400 pixels on the longer side.
void Thumbnail(CaptureFilesStorage::FileStats& stats, const std::vector<unsigned char>& rows, int64_t width,
               int64_t height, int bytesPerPixel)
{
    const float longer = static_cast<float>(width > height ? width : height);
    // Using longer - 1 keeps the last sample inside the source. For 1600x800 the step is 3.9975
    // and the result 400x200: column 399 reads source column 1595 and row 199 reads row 795.
    const float step = (longer - 1.0f) / 400.0f;
    const auto w = static_cast<int32_t>(static_cast<float>(width) / (longer / 400.0f));
    const auto h = static_cast<int32_t>(static_cast<float>(height) / (longer / 400.0f));
    auto buffer = std::make_shared<std::vector<unsigned char>>(static_cast<size_t>(w) * h * 4);
    std::vector<size_t> columns(static_cast<size_t>(w));
    for (int32_t j = 0; j < w; ++j)
        columns[j] = static_cast<size_t>(static_cast<float>(j) * step) * bytesPerPixel;
    uint32_t* out = reinterpret_cast<uint32_t*>(buffer->data());
    for (int32_t i = 0; i < h; ++i)
    {
        const unsigned char* row =
            rows.data() + static_cast<size_t>(static_cast<float>(i) * step) * width * bytesPerPixel;
        // Source row 0 is the bottom of the picture, so it goes to the last output line and the
        // result is top-down.
        uint32_t* line = out + static_cast<size_t>(h - 1 - i) * w;
        for (int32_t j = 0; j < w; ++j)
        {
            // With three bytes per pixel the fourth loaded byte belongs to the next pixel; the OR
            // overwrites it with full alpha.
            line[j] = 0xFF000000u | U32(row + columns[j]);
        }
    }
    stats.thumbnailWidth = w;
    stats.thumbnailHeight = h;
    // Moving the shared pointer below does not move the vector, so both raw pointers stay valid as
    // long as stats.thumbnail keeps it alive.
    stats.thumbnailBegin = buffer->data();
    stats.thumbnailEnd = buffer->data() + buffer->size();
    stats.thumbnail = std::move(buffer);
}

// The block is a byte count, a label of that length, a second byte count and UTF-16 text, low byte
// first. With a 10-byte label the second count is at data + 14 and the text at data + 18.
bool ReadSystemInfo(File& file, uint64_t data, CaptureFilesStorage::FileStats& stats)
{
    unsigned char count[4];
    if (!file.Read(data, count, 4))
        return false;
    const uint32_t labelBytes = U32(count);
    if (!file.Read(data + 4 + labelBytes, count, 4))
        return false;
    std::vector<unsigned char> bytes(U32(count));
    if (!bytes.empty() && !file.Read(data + 8 + labelBytes, bytes.data(), bytes.size()))
        return false;
    std::u16string units(bytes.size() / 2, u'\0');
    for (size_t i = 0; i < units.size(); ++i)
        units[i] = static_cast<char16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
    stats.systemInfo = OS_UTILS::Utf16ToUtf8(units);
    return CaptureFilesStorage::SystemInfoText(stats, stats.systemInfo);
}

bool ReadBmpThumbnail(File& file, uint64_t offset, CaptureFilesStorage::FileStats& stats)
{
    unsigned char header[54];
    if (!file.Read(offset, header, sizeof(header)) || header[0] != 'B' || header[1] != 'M')
        return false;
    const auto width = static_cast<int32_t>(U32(header + 18));
    const auto height = static_cast<int32_t>(U32(header + 22));
    const int bytesPerPixel = (header[28] | (header[29] << 8)) / 8;
    // One spare byte, so that every pixel can be loaded as four bytes.
    std::vector<unsigned char> rows(static_cast<size_t>(width) * height * bytesPerPixel + 1);
    // Pixels follow the 14-byte file header and the info header, whose own size is stored at byte
    // 14: a 40-byte info header puts them at offset + 54.
    if (!file.Read(offset + 14 + U32(header + 14), rows.data(), rows.size() - 1))
        return false;
    Thumbnail(stats, rows, width, height, bytesPerPixel);
    return true;
}

bool ReadCapture(File& file, uint64_t length, CaptureFilesStorage::FileStats& stats, std::string& version)
{
    unsigned char header[296];
    if (!file.Read(0, header, sizeof(header)) || std::memcmp(header, "QZOV", 4) != 0 ||
        U32(header + 4) < 296 || U32(header + 12) == 0)
        return false;
    version = Text(header + 68, 144);
    // These values remain when no table entry matches below.
    stats.device = "Not available";
    stats.gpu = "Not available";
    stats.application = Text(header + 212, 32);
    // Dropping the first two characters turns "DX11" into "DirectX 11".
    stats.api = "DirectX " + version.substr(2);
    stats.width = 0;
    stats.height = 0;
    stats.size = length;
    std::vector<unsigned char> table(static_cast<size_t>(U32(header + 12)) * 24);
    if (!file.Read(U64(header + 244), table.data(), table.size()))
        return false;
    for (size_t entry = 0; entry < table.size(); entry += 24)
    {
        const uint16_t type = static_cast<uint16_t>(table[entry + 20] | (table[entry + 21] << 8));
        const uint16_t subtype = static_cast<uint16_t>(table[entry + 22] | (table[entry + 23] << 8));
        // The mask ignores the low nine bits of the type, so 0x0800 to 0x09FF all match. Only the
        // first matching entry is read.
        if ((type & 0xFE00) == 0x0800 && subtype == 0x0101)
        {
            if (!ReadSystemInfo(file, U64(&table[entry + 8]), stats))
                return false;
            break;
        }
    }
    const uint64_t thumbnail = U64(header + 276);
    // A zero offset means no thumbnail and the capture is still accepted; a thumbnail that is
    // present but unreadable rejects it.
    return thumbnail == 0 || ReadBmpThumbnail(file, thumbnail, stats);
}

// The text must be longer than the suffix, so a file named just ".zov_frame" does not match.
bool EndsWith(const std::string& text, const char* suffix)
{
    const size_t length = std::strlen(suffix);
    return text.size() > length && text.compare(text.size() - length, length, suffix) == 0;
}
} // namespace

std::vector<PlainRecord> ListFramesPlainly(const std::string& folder, PlainCalls& calls)
{
    std::vector<PlainRecord> records;
    records.reserve(1000);
    ++calls.enumeration;
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr)
        return records;
    for (;;)
    {
        // The final call that returns null is counted as well: five names cost six reads, eight
        // calls with opendir and closedir.
        ++calls.enumeration;
        const dirent* entry = ::readdir(dir);
        if (entry == nullptr)
            break;
        const std::string name = entry->d_name;
        if (!EndsWith(name, ".zov_frame"))
            continue;
        // Lives for one pass of the loop, so each continue below also closes the descriptor.
        File file(folder + "/" + name, calls);
        struct stat info = {};
        if (!file.Open() || !file.Stat(info) || !S_ISREG(info.st_mode))
            continue;
        PlainRecord record;
        std::string version;
        if (!ReadCapture(file, static_cast<uint64_t>(info.st_size), record.stats, version))
            continue;
        record.file.name = name;
        // Kind 1 needs the DX11 prefix and a version text on a single line; a line break anywhere
        // in it gives 256.
        const bool dx11 =
            version.compare(0, 4, "DX11") == 0 && version.find_first_of("\r\n") == std::string::npos;
        record.file.kind = dx11 ? 1 : 256;
        record.file.creationTime = info.st_mtim.tv_sec;
        record.file.lastWriteTime = info.st_mtim.tv_sec;
        record.file.size = static_cast<uint64_t>(info.st_size);
        records.push_back(std::move(record));
    }
    ++calls.enumeration;
    ::closedir(dir);
    return records;
}
} // namespace ZovBench
