#pragma once

#include "Utils/CaptureFileManager/src/ForwardingOsLayer.h"

#include <optional>
#include <string>
#include <vector>

namespace CaptureFilesStorage
{
// The file-system layer a parser walk hands to the parsers in place of the storage's own, for one
// capture path. Every parser of the walk asks its questions about that path of one look at the entry
// (GetEntry; a link is followed with a second one) and reads through one descriptor, opened on the first read
// and closed with the probe. The bytes read from the start of the file stay in a small buffer, so a parser
// reading bytes that an earlier parser of the walk already read costs no system call, and a read asks the
// system only for the bytes not read yet. Calls about other paths pass through unchanged; a call that changes
// the entry makes the probe forget what it knew. One walk on one thread; readers it hands out must not
// outlive it.
class CaptureProbe final : public gear_box::ForwardingOsLayer
{
public:
    using EntryInfo = gear_box::IOSLayer::EntryInfo;

    // Bytes from the start of a capture that stay buffered: room for every recognition header.
    static constexpr size_t kHeadRoom = 4096;

    CaptureProbe(const gear_box::IOSLayer& os, std::string path);
    // For a walk that has already looked at the entry (GetEntry), for instance to tell whether it changed.
    CaptureProbe(const gear_box::IOSLayer& os, std::string path, const EntryInfo& entry);
    CaptureProbe(const CaptureProbe&) = delete;
    CaptureProbe& operator=(const CaptureProbe&) = delete;
    ~CaptureProbe() override;

    const std::string& Path() const { return m_path; }

    FindRecord* FindFirst(const char* dir) const override;
    bool IsFile(const char* path) const override;
    int64_t CreationTime(const char* path) const override;
    int64_t LastWriteTime(const char* path) const override;
    uint64_t FileSize(const char* path) const override;
    bool IsDirectory(const char* path) const override;
    EntryInfo GetEntry(const char* path) const override;
    EntryInfo Inspect(const char* path) const override;
    std::unique_ptr<gear_box::IFileReader> OpenForReading(const char* path) const override;

    bool RemoveFile(const char* path) const override;
    bool RenameFile(const char* path, const char* newName) const override;
    bool MakeDirectory(const char* path) const override;
    void RemoveDirectory(const char* path) const override;
    bool RenameDirectory(const char* path, const char* newName) const override;

private:
    class SharedReader;

    bool IsProbed(const char* path) const;
    // What the probe can answer about path without asking the layer: the probed entry (as Inspect or
    // as GetEntry sees it), or nothing at all for a path inside it when it is no folder. Null: ask.
    const EntryInfo* Known(const char* path, bool followLinks) const;
    // The entry as Inspect sees it (following a link), and as GetEntry sees it (a link as itself).
    const EntryInfo& Info() const;
    const EntryInfo& Entry() const;
    // failed: whether the system failed the read.
    size_t Read(uint64_t offset, void* out, size_t count, bool& failed) const;
    void Forget() const;

    std::string m_path;
    // What the probe learnt, filled as parsers ask.
    mutable std::optional<EntryInfo> m_entry;
    mutable std::optional<EntryInfo> m_info;
    mutable std::unique_ptr<gear_box::IFileReader> m_reader;
    mutable bool m_open_failed = false;
    mutable std::vector<unsigned char> m_head;
    mutable bool m_head_complete = false; // the file ended inside the head
};
} // namespace CaptureFilesStorage
