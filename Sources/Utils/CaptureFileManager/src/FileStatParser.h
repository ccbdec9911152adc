#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace gear_box
{
class IOSLayer;
}
namespace CaptureFilesStorage
{
struct FileStats;
struct StorageFile;
} // namespace CaptureFilesStorage

// One process-wide object per capture format: recognises its captures, describes them for a listing,
// reads their metadata and deletes, renames and enumerates their files. Every file-system access goes
// through the caller's os. Parsers are linked into FileStatParserList on construction and are never
// destroyed through this interface.
class FileStatParser
{
public:
    FileStatParser(const FileStatParser&) = delete;
    FileStatParser& operator=(const FileStatParser&) = delete;

    // The parser's CaptureKind value.
    virtual uint32_t Kind() const = 0;
    // The path is a capture of this format.
    virtual bool Matches(const std::string& path, const gear_box::IOSLayer& os) const = 0;
    // When the path matches, appends one entry describing it.
    virtual void Collect(std::vector<CaptureFilesStorage::StorageFile>& files, const std::string& path,
                         const gear_box::IOSLayer& os) const = 0;
    // The capture's size in bytes.
    virtual uint64_t Size(const std::string& path, const gear_box::IOSLayer& os) const = 0;
    // Kind bits added to Kind() for this capture.
    virtual uint32_t ExtraKind(const std::string& path, const gear_box::IOSLayer& os) const = 0;
    // Fills stats from the capture at path; a StorageError code, 0 on success. No parser reads
    // requestPath (the path text of the storage request).
    virtual uint32_t ParseStats(CaptureFilesStorage::FileStats& stats, const std::string& path,
                                const std::string& requestPath, const gear_box::IOSLayer& os) const = 0;
    virtual bool Remove(const std::string& path, const std::string& requestPath,
                        const gear_box::IOSLayer& os) const = 0;
    // Renames the capture inside its folder; newName is a bare name.
    virtual bool Move(const std::string& path, const std::string& newName,
                      const gear_box::IOSLayer& os) const = 0;
    // The companion settings file; a missing companion is success.
    virtual bool RemoveCompanion(const std::string& path, const std::string& requestPath,
                                 const gear_box::IOSLayer& os) const = 0;
    virtual bool MoveCompanion(const std::string& path, const std::string& newName,
                               const gear_box::IOSLayer& os) const = 0;
    // Appends the names (relative to folder) of every file of the capture `name` and sets size to their
    // total; always 0.
    virtual uint32_t ListCaptureFiles(const std::string& folder, const std::string& name,
                                      const gear_box::IOSLayer& os, std::vector<std::string>& names,
                                      uint64_t& size) const = 0;

    // The parser behind this one in the list; null at the end.
    const FileStatParser* Next() const { return m_p_next; }

protected:
    // Inserts the parser at the front of the process-wide list.
    FileStatParser();
    ~FileStatParser() = default;

private:
    friend class FileStatParserList;

    const FileStatParser* m_p_next = nullptr;
};
