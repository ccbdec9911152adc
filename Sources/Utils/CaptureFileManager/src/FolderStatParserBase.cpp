#include "Utils/CaptureFileManager/src/FolderStatParserBase.h"

#include "Utils/CaptureFileManager/src/OSLayer.h"
#include "Utils/CaptureFileManager/src/Thumbnail.h"

namespace CaptureFilesStorage
{
namespace
{
// Calls visit (child path, entry name) for every entry of the folder; false when it cannot be
// enumerated. A link to a folder is never entered, not even as the capture itself.
template<class Visit> bool ForEachEntry(const std::string& path, const gear_box::IOSLayer& os, Visit visit)
{
    gear_box::IOSLayer::FindRecord* handle = os.IsLink(path.c_str()) ? nullptr : os.FindFirst(path.c_str());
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
} // namespace

uint64_t FolderSize(const std::string& path, const gear_box::IOSLayer& os)
{
    uint64_t size = 0;
    ForEachEntry(path, os,
                 [&](const std::string& child, const std::string&)
                 {
                     if (os.IsLink(child.c_str()))
                     {
                         return;
                     }
                     if (os.IsDirectory(child.c_str()))
                     {
                         size += FolderSize(child, os);
                     }
                     else if (os.IsFile(child.c_str()))
                     {
                         size += os.FileSize(child.c_str());
                     }
                 });
    return size;
}

bool RemoveFolder(const std::string& path, const gear_box::IOSLayer& os)
{
    if (os.IsLink(path.c_str()))
    {
        return os.RemoveFile(path.c_str());
    }
    bool removed = true;
    // A link is not a directory to the layer, so it is unlinked like a file and its target stays.
    const bool enumerated = ForEachEntry(path, os,
                                         [&](const std::string& child, const std::string&)
                                         {
                                             const bool ok = os.IsDirectory(child.c_str())
                                                                 ? RemoveFolder(child, os)
                                                                 : os.RemoveFile(child.c_str());
                                             removed = ok && removed;
                                         });
    if (!enumerated)
    {
        return false;
    }
    os.RemoveDirectory(path.c_str());
    return removed;
}

bool MoveFolder(const std::string& path, const std::string& newName, const gear_box::IOSLayer& os)
{
    return os.RenameDirectory(path.c_str(), newName.c_str());
}

bool MoveFolderCompanion(const std::string& path, const std::string& newName, const gear_box::IOSLayer& os)
{
    const std::string renamed = os.JoinPath(os.DirectoryPart(path.c_str()).c_str(), newName.c_str());
    const std::string oldCompanion =
        CompanionPath(os.JoinPath(renamed.c_str(), os.FileNamePart(path.c_str()).c_str()));
    return !os.IsFile(oldCompanion.c_str()) ||
           os.RenameFile(oldCompanion.c_str(), CompanionPath(newName).c_str());
}

void ListFolderFiles(const std::string& folder, const std::string& name, const gear_box::IOSLayer& os,
                     std::vector<std::string>& names, uint64_t& size)
{
    ForEachEntry(os.JoinPath(folder.c_str(), name.c_str()), os,
                 [&](const std::string& child, const std::string& entry)
                 {
                     if (os.IsLink(child.c_str()))
                     {
                         return;
                     }
                     const std::string relative = os.JoinPath(name.c_str(), entry.c_str());
                     if (os.IsDirectory(child.c_str()))
                     {
                         ListFolderFiles(folder, relative, os, names, size);
                     }
                     else if (os.IsFile(child.c_str()))
                     {
                         names.push_back(relative);
                         size += os.FileSize(child.c_str());
                     }
                 });
}
} // namespace CaptureFilesStorage
