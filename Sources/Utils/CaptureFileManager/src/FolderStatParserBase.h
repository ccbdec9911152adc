#pragma once

#include "Utils/CaptureFileManager/src/FileStatParserBase.h"
#include "Utils/CaptureFileManager/src/OSLayer.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace CaptureFilesStorage
{
// Calls visit (child path, entry name) for every entry of the folder, "." and ".." left out; false when it
// cannot be enumerated.
template<class Visit> bool ForEachName(const std::string& path, const gear_box::IOSLayer& os, Visit visit)
{
    gear_box::IOSLayer::FindRecord* handle = os.FindFirst(path.c_str());
    if (handle == nullptr)
    {
        return false;
    }
    for (std::string name = os.FindNext(handle); !name.empty(); name = os.FindNext(handle))
    {
        visit(os.JoinPath(path.c_str(), name.c_str()), name);
    }
    os.FindClose(handle);
    return true;
}

// The operations of a capture that is a whole folder. The walks never follow a symbolic link: a link
// inside the folder is neither counted nor listed, and a delete removes the link itself and leaves its
// target alone.
uint64_t FolderSize(const std::string& path, const gear_box::IOSLayer& os);
// Every entry is tried even after a failure; false when the folder cannot be enumerated or anything in
// it stays. The folder itself is removed last, when it is empty.
bool RemoveFolder(const std::string& path, const gear_box::IOSLayer& os);
bool MoveFolder(const std::string& path, const std::string& newName, const gear_box::IOSLayer& os);
// The companion lies inside the folder, named after it: after a rename it follows the new name.
bool MoveFolderCompanion(const std::string& path, const std::string& newName, const gear_box::IOSLayer& os);
// Appends the files below folder/name with names relative to folder and adds their sizes.
void ListFolderFiles(const std::string& folder, const std::string& name, const gear_box::IOSLayer& os,
                     std::vector<std::string>& names, uint64_t& size);

// Base of the parsers whose capture is a folder; derived parsers add Matches and ParseStats.
template<uint32_t KindValue> class FolderStatParserBase : public FileStatParserBase<KindValue, 0>
{
public:
    uint64_t Size(const std::string& path, const gear_box::IOSLayer& os) const override
    {
        return FolderSize(path, os);
    }
    bool Remove(const std::string& path, const std::string&, const gear_box::IOSLayer& os) const override
    {
        return RemoveFolder(path, os);
    }
    bool Move(const std::string& path, const std::string& newName,
              const gear_box::IOSLayer& os) const override
    {
        return MoveFolder(path, newName, os);
    }
    // The companion lies inside the folder and goes with it.
    bool RemoveCompanion(const std::string&, const std::string&, const gear_box::IOSLayer&) const override
    {
        return true;
    }
    bool MoveCompanion(const std::string& path, const std::string& newName,
                       const gear_box::IOSLayer& os) const override
    {
        return MoveFolderCompanion(path, newName, os);
    }
    uint32_t ListCaptureFiles(const std::string& folder, const std::string& name,
                              const gear_box::IOSLayer& os, std::vector<std::string>& names,
                              uint64_t& size) const override
    {
        ListFolderFiles(folder, name, os, names, size);
        return 0;
    }

protected:
    explicit FolderStatParserBase(std::string extension)
        : FileStatParserBase<KindValue, 0>(std::move(extension))
    {
    }
    ~FolderStatParserBase() = default;
};
} // namespace CaptureFilesStorage
