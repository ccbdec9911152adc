/*
 * Recognises, lists, deletes and renames captures that consist of one file, going through the
 * IOSLayer it is handed for file access. Recognition runs from the cheap test to the dear one: the
 * name first, then the regular-file check, then a read of four bytes. CollectCapture turns an
 * accepted path into a listing entry by asking the same parser for its kind bits and size.
 */
#include "Utils/CaptureFileManager/src/FileStatParserBase.h"

#include "Utils/CaptureFileManager/src/FileStatParserIO.h"
#include "Utils/CaptureFileManager/src/OSLayer.h"
#include "Utils/CaptureFileManager/src/StorageError.h"
#include "Utils/CaptureFileManager/src/StorageFile.h"
#include "Utils/CaptureFileManager/src/Thumbnail.h"

namespace CaptureFilesStorage
{
bool ReadFileStart(const std::string& path, const gear_box::IOSLayer& os, void* out, size_t count)
{
    // Only regular files are opened: a FIFO or device with a capture's name must not block the listing.
    if (!os.IsFile(path.c_str()))
    {
        return false;
    }
    const std::unique_ptr<gear_box::IFileReader> reader = os.OpenForReading(path.c_str());
    return reader != nullptr && reader->ReadAt(0, out, count) == count;
}

bool MatchesSingleFile(const std::string& path, const std::string& extension, uint32_t signature,
                       const gear_box::IOSLayer& os)
{
    const std::string name = os.FileNamePart(path.c_str());
    // The <= also refuses a name that is nothing but the extension, and keeps the subtraction
    // below from wrapping. With a 4-character extension, a 4-character name fails here and a
    // 6-character one is compared from index 2.
    if (name.size() <= extension.size() ||
        name.compare(name.size() - extension.size(), extension.size(), extension) != 0)
    {
        return false;
    }
    unsigned char bytes[4];
    // The read must stay on the left: bytes is uninitialised until ReadFileStart succeeds. Bytes
    // 01 02 00 00 give 0x0201.
    return ReadFileStart(path, os, bytes, sizeof(bytes)) && ReadU32(bytes) == signature;
}

void CollectCapture(const FileStatParser& parser, std::vector<StorageFile>& files, const std::string& path,
                    const gear_box::IOSLayer& os)
{
    if (!parser.Matches(path, os))
    {
        return;
    }
    StorageFile& file = files.emplace_back();
    file.name = os.FileNamePart(path.c_str());
    // Extra bits that changed ParserBits would stop FindParserByKind from finding this parser
    // again.
    file.kind = parser.ExtraKind(path, os) | parser.Kind();
    file.creationTime = os.CreationTime(path.c_str());
    file.lastWriteTime = os.LastWriteTime(path.c_str());
    file.size = parser.Size(path, os);
}

bool RemoveCompanionFile(const std::string& path, const gear_box::IOSLayer& os)
{
    const std::string companion = CompanionPath(path);
    // A missing companion counts as success, so only a removal that was tried and failed gives
    // false.
    return !os.IsFile(companion.c_str()) || os.RemoveFile(companion.c_str());
}

bool MoveCompanionFile(const std::string& path, const std::string& newName, const gear_box::IOSLayer& os)
{
    const std::string companion = CompanionPath(path);
    // The new name is bare, so the companion keeps its folder.
    return !os.IsFile(companion.c_str()) || os.RenameFile(companion.c_str(), CompanionPath(newName).c_str());
}

uint64_t SingleFileSize(const std::string& path, const gear_box::IOSLayer& os)
{
    return os.FileSize(path.c_str());
}

bool RemoveSingleFile(const std::string& path, const gear_box::IOSLayer& os)
{
    return os.RemoveFile(path.c_str());
}

bool MoveSingleFile(const std::string& path, const std::string& newName, const gear_box::IOSLayer& os)
{
    return os.RenameFile(path.c_str(), newName.c_str());
}

uint32_t ListSingleFile(const std::string& folder, const std::string& name, const gear_box::IOSLayer& os,
                        std::vector<std::string>& names, uint64_t& size)
{
    names.push_back(name);
    // Sets size, where ListFolderFiles adds to it. The query needs the joined path, while the
    // listed name stays relative to folder.
    size = os.FileSize(os.JoinPath(folder.c_str(), name.c_str()).c_str());
    return StorageError::Ok;
}
} // namespace CaptureFilesStorage
