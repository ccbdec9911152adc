#pragma once

#include "Utils/CaptureFileManager/src/FileStatParser.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace CaptureFilesStorage
{
// Reading a capture. The walks of the storage hand every parser a CaptureProbe as os, so all the
// parsers of one walk share one look at the capture and one descriptor, and bytes already read from
// its start cost nothing: read through os (ReadFileStart for a recognition test, a CaptureFileStream
// for a full parse), not with a stream of one's own. A parse that maps its file (MemMap) opens it once
// more.

// The first count bytes of the regular file at path; false when it is none or shorter.
bool ReadFileStart(const std::string& path, const gear_box::IOSLayer& os, void* out, size_t count);

// The operations of a capture that is one file: its name ends with the extension and its first four
// bytes, read as a little-endian number, are the signature.
bool MatchesSingleFile(const std::string& path, const std::string& extension, uint32_t signature,
                       const gear_box::IOSLayer& os);
// Appends the entry of a matching capture; uses the parser's own Matches, ExtraKind and Size.
void CollectCapture(const FileStatParser& parser, std::vector<StorageFile>& files, const std::string& path,
                    const gear_box::IOSLayer& os);
bool RemoveCompanionFile(const std::string& path, const gear_box::IOSLayer& os);
bool MoveCompanionFile(const std::string& path, const std::string& newName, const gear_box::IOSLayer& os);
uint64_t SingleFileSize(const std::string& path, const gear_box::IOSLayer& os);
bool RemoveSingleFile(const std::string& path, const gear_box::IOSLayer& os);
bool MoveSingleFile(const std::string& path, const std::string& newName, const gear_box::IOSLayer& os);
uint32_t ListSingleFile(const std::string& folder, const std::string& name, const gear_box::IOSLayer& os,
                        std::vector<std::string>& names, uint64_t& size);

// Base of the parsers whose capture is a single file; derived parsers add ParseStats.
template<uint32_t KindValue, uint32_t SignatureValue> class FileStatParserBase : public FileStatParser
{
public:
    uint32_t Kind() const override { return KindValue; }
    bool Matches(const std::string& path, const gear_box::IOSLayer& os) const override
    {
        return MatchesSingleFile(path, m_extension, SignatureValue, os);
    }
    void Collect(std::vector<StorageFile>& files, const std::string& path,
                 const gear_box::IOSLayer& os) const override
    {
        CollectCapture(*this, files, path, os);
    }
    uint64_t Size(const std::string& path, const gear_box::IOSLayer& os) const override
    {
        return SingleFileSize(path, os);
    }
    uint32_t ExtraKind(const std::string&, const gear_box::IOSLayer&) const override { return 0; }
    bool Remove(const std::string& path, const std::string&, const gear_box::IOSLayer& os) const override
    {
        return RemoveSingleFile(path, os);
    }
    bool Move(const std::string& path, const std::string& newName,
              const gear_box::IOSLayer& os) const override
    {
        return MoveSingleFile(path, newName, os);
    }
    bool RemoveCompanion(const std::string& path, const std::string&,
                         const gear_box::IOSLayer& os) const override
    {
        return RemoveCompanionFile(path, os);
    }
    bool MoveCompanion(const std::string& path, const std::string& newName,
                       const gear_box::IOSLayer& os) const override
    {
        return MoveCompanionFile(path, newName, os);
    }
    uint32_t ListCaptureFiles(const std::string& folder, const std::string& name,
                              const gear_box::IOSLayer& os, std::vector<std::string>& names,
                              uint64_t& size) const override
    {
        return ListSingleFile(folder, name, os, names, size);
    }

    // The file-name suffix the parser accepts, leading dot included.
    const std::string& Extension() const { return m_extension; }

protected:
    explicit FileStatParserBase(std::string extension) : m_extension(std::move(extension)) {}
    ~FileStatParserBase() = default;

private:
    std::string m_extension;
};
} // namespace CaptureFilesStorage
