/*
 * Answers questions about one path from cached results and forwards the others to the layer below.
 * The query methods ask Known first, which draws on Entry and Info; these look at the path on
 * first use and keep the result. OpenForReading opens one underlying reader and hands out
 * SharedReader views of it, whose reads all go through Read and the shared bytes in m_head. The
 * cached state is mutable because the layer's methods are const, and no lock guards it. Calls that
 * change the path run Forget before they are forwarded.
 */
#include "Utils/CaptureFileManager/src/CaptureProbe.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace CaptureFilesStorage
{
using EntryInfo = gear_box::IOSLayer::EntryInfo;

// What OpenForReading hands out for the probed path: a view of the probe's own descriptor and buffer.
class CaptureProbe::SharedReader final : public gear_box::IFileReader
{
public:
    explicit SharedReader(const CaptureProbe& probe) : m_probe(probe) {}

    size_t ReadAt(uint64_t offset, void* out, size_t count) override
    {
        return m_probe.Read(offset, out, count, m_failed);
    }

    bool Failed() const override { return m_failed; }

private:
    const CaptureProbe& m_probe;
    // Kept per view, so a read that fails for one parser does not show up in another's Failed.
    // Each read overwrites it.
    bool m_failed = false;
};

CaptureProbe::CaptureProbe(const gear_box::IOSLayer& os, std::string path)
    : ForwardingOsLayer(os), m_path(std::move(path))
{
}

// The entry takes the place of the first GetEntry call. It must describe a link as a link, because
// Info decides from its type whether a second look is needed.
CaptureProbe::CaptureProbe(const gear_box::IOSLayer& os, std::string path, const EntryInfo& entry)
    : ForwardingOsLayer(os), m_path(std::move(path)), m_entry(entry)
{
}

CaptureProbe::~CaptureProbe() = default;

bool CaptureProbe::IsProbed(const char* path) const
{
    return path != nullptr && m_path == path;
}

// One look serves both questions unless the entry is a link: then what it leads to is looked at too.
const EntryInfo& CaptureProbe::Info() const
{
    if (!m_info)
        m_info = Entry().type == EntryInfo::Link ? Next().Inspect(m_path.c_str()) : Entry();
    return *m_info;
}

const EntryInfo& CaptureProbe::Entry() const
{
    if (!m_entry)
        m_entry = Next().GetEntry(m_path.c_str());
    return *m_entry;
}

// The result points into m_info, m_entry or a static, so a caller may use it only until the next
// Forget.
const EntryInfo* CaptureProbe::Known(const char* path, bool followLinks) const
{
    static const EntryInfo kNothing;
    if (path == nullptr)
        return nullptr;
    if (m_path == path)
        return followLinks ? &Info() : &Entry();
    const size_t length = m_path.size();
    // The clamped compare can match only if path is at least as long as m_path, so path[length] is
    // read within the string. For a probed "/a/b", "/a/b/c" is inside, "/a/bc" fails on the
    // separator and "/a" already fails the compare.
    const bool inside = length > 0 &&
                        m_path.compare(0, length, path, std::min(length, std::strlen(path))) == 0 &&
                        (path[length] == '/' || path[length] == '\\');
    // Info follows links, so paths below a link to a folder still go to the layer.
    return inside && Info().type != EntryInfo::Directory ? &kNothing : nullptr;
}

bool CaptureProbe::IsFile(const char* path) const
{
    const EntryInfo* known = Known(path, true);
    return known != nullptr ? known->type == EntryInfo::File : Next().IsFile(path);
}

int64_t CaptureProbe::CreationTime(const char* path) const
{
    const EntryInfo* known = Known(path, true);
    return known != nullptr ? known->creationTime : Next().CreationTime(path);
}

int64_t CaptureProbe::LastWriteTime(const char* path) const
{
    const EntryInfo* known = Known(path, true);
    return known != nullptr ? known->lastWriteTime : Next().LastWriteTime(path);
}

uint64_t CaptureProbe::FileSize(const char* path) const
{
    const EntryInfo* known = Known(path, true);
    return known != nullptr ? known->size : Next().FileSize(path);
}

bool CaptureProbe::IsDirectory(const char* path) const
{
    // Links are not followed here, unlike in IsFile: a probed link to a folder is not reported as
    // a directory.
    const EntryInfo* known = Known(path, false);
    return known != nullptr ? known->type == EntryInfo::Directory : Next().IsDirectory(path);
}

EntryInfo CaptureProbe::GetEntry(const char* path) const
{
    const EntryInfo* known = Known(path, false);
    return known != nullptr ? *known : Next().GetEntry(path);
}

EntryInfo CaptureProbe::Inspect(const char* path) const
{
    const EntryInfo* known = Known(path, true);
    return known != nullptr ? *known : Next().Inspect(path);
}

gear_box::IOSLayer::FindRecord* CaptureProbe::FindFirst(const char* dir) const
{
    const EntryInfo* known = Known(dir, true);
    return known != nullptr && known->type != EntryInfo::Directory ? nullptr : Next().FindFirst(dir);
}

std::unique_ptr<gear_box::IFileReader> CaptureProbe::OpenForReading(const char* path) const
{
    // Paths below a probed non-folder are known as well, so IsProbed is needed to keep them from
    // receiving the probed file's reader.
    const EntryInfo* known = Known(path, true);
    if (known == nullptr)
        return Next().OpenForReading(path);
    // The look is at hand: what is not a regular file is never opened.
    if (known->type != EntryInfo::File || !IsProbed(path))
        return nullptr;
    // A failed open is remembered too: later parsers get null without another attempt, until
    // Forget clears the flag.
    if (!m_reader && !m_open_failed)
    {
        m_reader = Next().OpenForReading(path);
        m_open_failed = m_reader == nullptr;
    }
    if (!m_reader)
        return nullptr;
    return std::make_unique<SharedReader>(*this);
}

size_t CaptureProbe::Read(uint64_t offset, void* out, size_t count, bool& failed) const
{
    failed = false;
    if (!m_reader)
        return 0; // the probe forgot the file since
    // The bounds below are tested in an order that keeps offset + count from wrapping: when the
    // sum is formed, offset is at most have and count at most kHeadRoom.
    const size_t have = m_head.size();
    // Only a read that continues the buffered bytes inside the head's room is buffered, so that no read
    // asks for more than its step needs.
    if (offset > have || count > kHeadRoom || offset + count > kHeadRoom)
    {
        const size_t got = m_reader->ReadAt(offset, out, count);
        failed = m_reader->Failed();
        return got;
    }
    // With 16 bytes held, a read of 64 from offset 0 asks the system for the 48 bytes from 16 on.
    // If only 20 arrive, the head ends at 36 bytes and is marked complete, the caller gets 36, and
    // later reads within the head's room no longer ask for more.
    const auto end = static_cast<size_t>(offset + count);
    if (end > have && !m_head_complete)
    {
        // The vector grows first to give ReadAt room to write, then shrinks to what arrived, so
        // m_head holds nothing but bytes of the file.
        m_head.resize(end);
        const size_t got = m_reader->ReadAt(have, m_head.data() + have, end - have);
        m_head.resize(have + got);
        failed = m_reader->Failed();
        // A failed read tells nothing of where the file ends: a later read asks again.
        m_head_complete = have + got < end && !failed;
    }
    // Only what the head holds is copied: with 36 bytes held, 10 bytes from offset 30 yield 6, and
    // a read from 36 yields 0.
    const size_t available = std::min(count, m_head.size() - std::min<size_t>(offset, m_head.size()));
    if (available > 0)
        std::memcpy(out, m_head.data() + offset, available);
    return available;
}

// The head must go together with the reader, since its bytes belong to the file that reader had
// open. The path stays, so the next question looks at the entry afresh.
void CaptureProbe::Forget() const
{
    m_info.reset();
    m_entry.reset();
    m_reader.reset();
    m_open_failed = false;
    m_head.clear();
    m_head_complete = false;
}

bool CaptureProbe::RemoveFile(const char* path) const
{
    // Forgetting comes first so that the probe's own reader is gone before the entry is changed.
    // It happens whether or not the call then succeeds; a failure costs only another look.
    if (IsProbed(path))
        Forget();
    return Next().RemoveFile(path);
}

bool CaptureProbe::RenameFile(const char* path, const char* newName) const
{
    if (IsProbed(path))
        Forget();
    return Next().RenameFile(path, newName);
}

bool CaptureProbe::MakeDirectory(const char* path) const
{
    if (IsProbed(path))
        Forget();
    return Next().MakeDirectory(path);
}

void CaptureProbe::RemoveDirectory(const char* path) const
{
    if (IsProbed(path))
        Forget();
    Next().RemoveDirectory(path);
}

bool CaptureProbe::RenameDirectory(const char* path, const char* newName) const
{
    if (IsProbed(path))
        Forget();
    return Next().RenameDirectory(path, newName);
}
} // namespace CaptureFilesStorage
