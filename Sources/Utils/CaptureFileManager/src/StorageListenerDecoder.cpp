/*
 * Turns the bytes of one buffered reply into one listener event. A sender calls Reserve for room,
 * writes there, and then calls Commit, which parses the whole buffer through Reader and broadcasts
 * the decoded arguments. Fields are checked against the bytes that remain and a message must be
 * used up to its last byte, so a short, overlong or unknown reply reaches no listener. The buffer
 * is emptied before the broadcast on success and by Reset on failure, so the next message starts
 * at offset zero.
 */
#include "Utils/CaptureFileManager/src/StorageListenerDecoder.h"

#include "Utils/CaptureFileManager/src/GLFrameFeatures.h"
#include "Utils/CaptureFileManager/src/LittleEndian.h"

#include <new>

namespace CaptureFilesStorage
{
namespace
{

// name length, two times, size and kind.
constexpr uint64_t kMinStorageFileSize = 36;
// Keeps an empty buffer's memory valid, so that Reserve(0) never answers null.
constexpr size_t kInitialCapacity = 256;
// No reply comes near this (a listing of millions of entries stays below it); a sender that announces
// more is refused before anything is allocated.
constexpr size_t kMaxMessageSize = size_t(1) << 30;

// Reads the fields of one reply; every read checks the remaining bytes first.
class Reader
{
public:
    Reader(const uint8_t* begin, const uint8_t* end) : m_cursor(begin), m_end(end) {}

    uint64_t Remaining() const { return static_cast<uint64_t>(m_end - m_cursor); }
    bool AtEnd() const { return m_cursor == m_end; }

    // Leaves value and cursor untouched when too few bytes remain.
    template<typename T> bool Number(T& value)
    {
        if (Remaining() < sizeof(T))
            return false;
        value = ReadLittleEndian<T>(m_cursor);
        m_cursor += sizeof(T);
        return true;
    }
    bool Flag(bool& value)
    {
        uint32_t raw = 0;
        if (!Number(raw))
            return false;
        value = raw != 0;
        return true;
    }
    // Reads an eight-byte length, then that many bytes with no terminator. A length of 5 with 4
    // bytes left fails before anything is copied, but the cursor has already passed the length, so
    // a Reader that has failed cannot be resumed.
    bool Text(std::string& text)
    {
        uint64_t length = 0;
        if (!Number(length) || length > Remaining())
            return false;
        text.assign(reinterpret_cast<const char*>(m_cursor), static_cast<size_t>(length));
        m_cursor += length;
        return true;
    }
    bool Bytes(std::vector<char>& bytes)
    {
        uint64_t count = 0;
        if (!Number(count) || count > Remaining())
            return false;
        bytes.assign(m_cursor, m_cursor + count);
        m_cursor += count;
        return true;
    }
    bool File(StorageFile& file)
    {
        return Text(file.name) && Number(file.creationTime) && Number(file.lastWriteTime) &&
               Number(file.size) && Number(file.kind);
    }
    // The smallest entry takes 8 + 8 + 8 + 8 + 4 = 36 bytes, with an empty name. With 100 bytes
    // left, 100 / 36 gives 2, so a count of 3 is refused before resize allocates for it. A count
    // of zero is a valid empty listing.
    bool Files(std::vector<StorageFile>& files)
    {
        uint64_t count = 0;
        // Divides rather than multiplies, so a huge count cannot wrap past the check.
        if (!Number(count) || count > Remaining() / kMinStorageFileSize)
            return false;
        files.resize(static_cast<size_t>(count));
        for (StorageFile& file : files)
        {
            if (!File(file))
                return false;
        }
        return true;
    }
    // Needs width and height to be read already, as the size check uses them. A count of zero
    // means no picture, whatever the dimensions say; otherwise a 2 x 3 picture must bring exactly
    // 2 * 3 * 4 = 24 bytes.
    bool Thumbnail(FileStats& stats)
    {
        uint64_t count = 0;
        if (!Number(count) || count > Remaining())
            return false;
        if (count == 0)
            return true;
        // The image provider reads width x height ARGB pixels from the buffer.
        if (stats.thumbnailWidth < 0 || stats.thumbnailHeight < 0 ||
            count != static_cast<uint64_t>(stats.thumbnailWidth) *
                         static_cast<uint64_t>(stats.thumbnailHeight) * 4)
            return false;
        stats.thumbnail = std::make_shared<std::vector<unsigned char>>(m_cursor, m_cursor + count);
        // Both raw pointers point into the shared vector and hold only as long as something keeps
        // that vector alive.
        stats.thumbnailBegin = stats.thumbnail->data();
        stats.thumbnailEnd = stats.thumbnailBegin + count;
        m_cursor += count;
        return true;
    }
    bool Features(FileStats& stats)
    {
        uint32_t flag = 0;
        if (!Number(flag))
            return false;
        if (flag == 0)
            return true;
        auto features = std::make_shared<GLFrameSpecificFeatures>();
        if (!features->Deserialize(m_cursor, m_end))
            return false;
        // Attached only after the whole block was parsed; a zero flag leaves the stats without
        // features.
        stats.features = std::move(features);
        return true;
    }
    // The && chain runs left to right and stops at the first failure, so its order is the wire
    // order. Height comes before width in both pairs, and the thumbnail bytes must follow the
    // dimensions they are checked against.
    bool Stats(FileStats& stats)
    {
        return Text(stats.api) && Text(stats.application) && Text(stats.device) && Text(stats.gpu) &&
               Text(stats.systemInfo) && Number(stats.height) && Number(stats.width) &&
               Number(stats.thumbnailHeight) && Number(stats.thumbnailWidth) && Number(stats.size) &&
               Thumbnail(stats) && Features(stats);
    }

private:
    const uint8_t* m_cursor;
    const uint8_t* m_end;
};

// Decodes the message in `buffer` and broadcasts it; false when it is malformed (nothing is broadcast
// then). The arguments are decoded into copies and the buffer is emptied before the broadcast, whose
// listeners may even destroy the decoder.
bool DecodeAndBroadcast(std::vector<char>& buffer, gear_box::Source<IStorageListener>& events)
{
    const auto* begin = reinterpret_cast<const uint8_t*>(buffer.data());
    Reader in(begin, begin + buffer.size());
    uint32_t type = 0;
    if (!in.Number(type))
        return false;
    uint64_t id = 0;
    uint32_t code = 0;
    std::string first;
    std::string second;
    switch (type)
    {
    case kReplyFileList:
    {
        std::vector<StorageFile> files;
        if (!in.Files(files) || !in.AtEnd())
            return false;
        buffer.clear();
        events.Broadcast(&IStorageListener::OnFileList, files);
        return true;
    }
    case kReplyError:
        if (!in.Number(code) || !in.AtEnd())
            return false;
        buffer.clear();
        events.Broadcast(&IStorageListener::OnError, code);
        return true;
    case kReplyRequestError:
        if (!in.Number(id) || !in.Number(code) || !in.AtEnd())
            return false;
        buffer.clear();
        events.Broadcast(&IStorageListener::OnRequestError, id, code);
        return true;
    case kReplyRequestProgress:
    {
        float fraction = 0;
        if (!in.Number(id) || !in.Number(fraction) || !in.AtEnd())
            return false;
        buffer.clear();
        events.Broadcast(&IStorageListener::OnRequestProgress, id, fraction);
        return true;
    }
    // Both replies carry just an id, so they share the parsing and differ only in the listener
    // method chosen.
    case kReplyRequestCancelled:
    case kReplyRequestCompleted:
        if (!in.Number(id) || !in.AtEnd())
            return false;
        buffer.clear();
        events.Broadcast(type == kReplyRequestCancelled ? &IStorageListener::OnRequestCancelled
                                                        : &IStorageListener::OnRequestCompleted,
                         id);
        return true;
    case kReplyStatsLoaded:
    {
        FileStats stats;
        if (!in.Number(id) || !in.Stats(stats) || !in.AtEnd())
            return false;
        buffer.clear();
        events.Broadcast(&IStorageListener::OnStatsLoaded, id, stats);
        return true;
    }
    case kReplyDataChunk:
    {
        bool append = false;
        std::vector<char> bytes;
        if (!in.Number(id) || !in.Text(first) || !in.Flag(append) || !in.Bytes(bytes) || !in.AtEnd())
            return false;
        buffer.clear();
        events.Broadcast(&IStorageListener::OnDataChunk, id, first, append, bytes);
        return true;
    }
    // Both replies have one layout: a kind, read into code, and two texts. These are name and path
    // for a deletion, old and new name for a rename.
    case kReplyCaptureDeleted:
    case kReplyCaptureRenamed:
        if (!in.Number(code) || !in.Text(first) || !in.Text(second) || !in.AtEnd())
            return false;
        buffer.clear();
        events.Broadcast(type == kReplyCaptureDeleted ? &IStorageListener::OnCaptureDeleted
                                                      : &IStorageListener::OnCaptureRenamed,
                         code, first, second);
        return true;
    default:
        return false;
    }
}

} // namespace

// Extends the message by n bytes and returns the start of the new part, so one message may be
// built from several calls. A later call can move the buffer, which invalidates pointers returned
// earlier. On null the bytes gathered so far are kept.
char* StorageListenerDecoder::Reserve(std::size_t n)
{
    const size_t size = m_buffer.size();
    // The size never exceeds the limit, so this subtraction cannot wrap, whereas size + n could
    // for a huge n. With 10 bytes left below the limit, n = 10 passes and n = 11 is refused.
    if (n > kMaxMessageSize - size)
        return nullptr;
    try
    {
        if (m_buffer.capacity() == 0)
            m_buffer.reserve(kInitialCapacity);
        m_buffer.resize(size + n);
    }
    catch (const std::bad_alloc&)
    {
        return nullptr;
    }
    return m_buffer.data() + size;
}

bool StorageListenerDecoder::Commit()
{
    // After a successful broadcast no member may be touched, since a listener may have destroyed
    // this object. A false result means that no listener ran, so Reset can still use the buffer.
    if (DecodeAndBroadcast(m_buffer, *m_events))
        return true;
    return Reset();
}

bool StorageListenerDecoder::Reset()
{
    // Keeps the capacity for the next message. The result is false in every case, which Commit
    // passes on as its own failure.
    m_buffer.clear();
    return false;
}

} // namespace CaptureFilesStorage
