/*
 * Measures, deletes, lists and renames captures that are whole folders. The recursive walks share
 * ForEachEntry and descend only where GetEntry reports a directory, so the entry type decides what
 * is counted, unlinked or entered. The root is checked before a walk starts, because the walks
 * themselves test only the entries below it. A rename takes two calls in fixed order: MoveFolder,
 * then MoveFolderCompanion.
 */
#include "Utils/CaptureFileManager/src/FolderStatParserBase.h"

#include "Utils/CaptureFileManager/src/OSLayer.h"
#include "Utils/CaptureFileManager/src/Thumbnail.h"

namespace CaptureFilesStorage
{
namespace
{
using Entry = gear_box::IOSLayer::EntryInfo;

// Calls visit (child path, entry name, what the entry is) for every entry of the folder; false when it
// cannot be enumerated. One query per entry tells its kind and size without following a link.
template<class Visit> bool ForEachEntry(const std::string& path, const gear_box::IOSLayer& os, Visit visit)
{
    // visit runs while the folder's find handle is still open, so a nested walk holds one handle
    // for each level it is deep.
    return ForEachName(path, os,
                       [&](const std::string& child, const std::string& name)
                       { visit(child, name, os.GetEntry(child.c_str())); });
}

// The capture itself must be a folder: a link named like one is never entered.
bool IsRealFolder(const std::string& path, const gear_box::IOSLayer& os)
{
    return os.GetEntry(path.c_str()).type == Entry::Directory;
}

uint64_t WalkSize(const std::string& path, const gear_box::IOSLayer& os)
{
    uint64_t size = 0;
    // The result is dropped: a folder that cannot be enumerated adds 0 instead of failing the
    // whole sum.
    ForEachEntry(path, os,
                 [&](const std::string& child, const std::string&, const Entry& entry)
                 {
                     if (entry.type == Entry::Directory)
                     {
                         size += WalkSize(child, os);
                     }
                     else if (entry.type == Entry::File)
                     {
                         size += entry.size;
                     }
                 });
    return size;
}

bool WalkRemove(const std::string& path, const gear_box::IOSLayer& os)
{
    bool removed = true;
    // Anything but a folder (a link too) is unlinked: a link's target stays.
    const bool enumerated = ForEachEntry(path, os,
                                         [&](const std::string& child, const std::string&, const Entry& entry)
                                         {
                                             // A subfolder is emptied by the recursion before its
                                             // own removal is tried.
                                             const bool ok = entry.type == Entry::Directory
                                                                 ? WalkRemove(child, os)
                                                                 : os.RemoveFile(child.c_str());
                                             // The removal has already run when the results are
                                             // combined, so an earlier failure skips nothing and
                                             // is never overwritten: true, false, true ends as
                                             // false.
                                             removed = ok && removed;
                                         });
    if (!enumerated)
    {
        return false;
    }
    // Tried even when an entry stayed behind. The call reports nothing, so the returned value
    // speaks for the entries.
    os.RemoveDirectory(path.c_str());
    return removed;
}

void WalkFiles(const std::string& folder, const std::string& name, const gear_box::IOSLayer& os,
               std::vector<std::string>& names, uint64_t& size)
{
    ForEachEntry(os.JoinPath(folder.c_str(), name.c_str()), os,
                 [&](const std::string&, const std::string& entryName, const Entry& entry)
                 {
                     // The relative name grows with the depth while folder stays fixed: with name
                     // cap, entry a and then b inside it, the result is cap/a/b, joined by
                     // JoinPath.
                     const std::string relative = os.JoinPath(name.c_str(), entryName.c_str());
                     if (entry.type == Entry::Directory)
                     {
                         WalkFiles(folder, relative, os, names, size);
                     }
                     else if (entry.type == Entry::File)
                     {
                         names.push_back(relative);
                         size += entry.size;
                     }
                 });
}
} // namespace

uint64_t FolderSize(const std::string& path, const gear_box::IOSLayer& os)
{
    // A link or a plain file at path gives 0 and is not walked.
    return IsRealFolder(path, os) ? WalkSize(path, os) : 0;
}

bool RemoveFolder(const std::string& path, const gear_box::IOSLayer& os)
{
    // A capture that is itself a link is unlinked here, since enumerating it could reach and
    // delete the files of its target.
    if (os.GetEntry(path.c_str()).type == Entry::Link)
    {
        return os.RemoveFile(path.c_str());
    }
    return WalkRemove(path, os);
}

bool MoveFolder(const std::string& path, const std::string& newName, const gear_box::IOSLayer& os)
{
    return os.RenameDirectory(path.c_str(), newName.c_str());
}

bool MoveFolderCompanion(const std::string& path, const std::string& newName, const gear_box::IOSLayer& os)
{
    // path is still the old one although the folder has moved. For d/old renamed to new, the
    // companion is sought as that of d/new/old and renamed to that of new. Called before
    // MoveFolder, this would find no companion and return true with nothing done.
    const std::string renamed = os.JoinPath(os.DirectoryPart(path.c_str()).c_str(), newName.c_str());
    const std::string oldCompanion =
        CompanionPath(os.JoinPath(renamed.c_str(), os.FileNamePart(path.c_str()).c_str()));
    return !os.IsFile(oldCompanion.c_str()) ||
           os.RenameFile(oldCompanion.c_str(), CompanionPath(newName).c_str());
}

void ListFolderFiles(const std::string& folder, const std::string& name, const gear_box::IOSLayer& os,
                     std::vector<std::string>& names, uint64_t& size)
{
    // When this is no real folder, names and size stay as the caller passed them; otherwise
    // WalkFiles adds to the caller's starting size.
    if (IsRealFolder(os.JoinPath(folder.c_str(), name.c_str()), os))
    {
        WalkFiles(folder, name, os, names, size);
    }
}
} // namespace CaptureFilesStorage
