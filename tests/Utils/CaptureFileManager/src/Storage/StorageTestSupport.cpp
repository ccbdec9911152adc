/*
 * Backs the storage tests with two small capture formats, builders for their bytes, a storage that
 * logs requests, a platform layer that fails on command, and a pump loop. The folder parser
 * reaches the disk only through the IOSLayer it is given, so a FailingOsLayer can steer it, while
 * the single-file parser reads its bytes directly. FailingOsLayer forwards to the real layer and
 * decides from running call counts or path suffixes when to report failure. Its counters are
 * mutable because the overridden operations are const.
 */
#include "StorageTestSupport.h"

#include "TempDir.h"

#include "Utils/CaptureFileManager/src/FileStatParserList.h"
#include "Utils/CaptureFileManager/src/FileStats.h"

#include <fmt/format.h>

#include <filesystem>

using CaptureFilesStorage::FileStats;
using CaptureFilesStorage::StorageFile;

namespace ZovTest
{
namespace
{
bool EndsWith(const std::string& text, const std::string& suffix)
{
    // An empty suffix matches nothing, so the default suffixes of FailingOsLayer fail no
    // operation. The size test must come before the subtraction, which would wrap for a short
    // text.
    return !suffix.empty() && text.size() >= suffix.size() &&
           text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}
} // namespace

uint32_t TestStatParser::ParseStats(FileStats& stats, const std::string& path, const std::string&,
                                    const gear_box::IOSLayer& os) const
{
    const std::string bytes = ZovTest::ReadFile(path);
    // The body starts at offset 4, and compare throws std::out_of_range if the file is shorter
    // than that. "TCAPBAD1" returns 2 with stats untouched, while "TCAPgpu" gives the device
    // "gpu".
    if (bytes.compare(4, 3, "BAD") == 0)
        return 2;
    stats.device = bytes.substr(4);
    stats.size = os.FileSize(path.c_str());
    return 0;
}

bool TestFolderParser::Matches(const std::string& path, const gear_box::IOSLayer& os) const
{
    // The name is tested first, so the disk is asked only about paths with the right ending.
    return EndsWith(os.FileNamePart(path.c_str()), Extension()) && os.IsDirectory(path.c_str());
}

uint64_t TestFolderParser::Size(const std::string& path, const gear_box::IOSLayer& os) const
{
    std::vector<std::string> names;
    uint64_t size = 0;
    // ListCaptureFiles adds to size rather than setting it, so size has to start at 0. The names
    // are gathered and dropped.
    ListCaptureFiles(os.DirectoryPart(path.c_str()), os.FileNamePart(path.c_str()), os, names, size);
    return size;
}

bool TestFolderParser::Remove(const std::string& path, const std::string&, const gear_box::IOSLayer& os) const
{
    gear_box::IOSLayer::FindRecord* handle = os.FindFirst(path.c_str());
    if (handle == nullptr)
        return false;
    for (std::string name = os.FindNext(handle); !name.empty(); name = os.FindNext(handle))
        os.RemoveFile(os.JoinPath(path.c_str(), name.c_str()).c_str());
    // The search is closed before the directory is removed, since on some systems an open search
    // handle keeps the directory in place.
    os.FindClose(handle);
    os.RemoveDirectory(path.c_str());
    // RemoveDirectory returns nothing, so success is read from whether the directory is gone.
    return !os.IsDirectory(path.c_str());
}

uint32_t TestFolderParser::ListCaptureFiles(const std::string& folder, const std::string& name,
                                            const gear_box::IOSLayer& os, std::vector<std::string>& names,
                                            uint64_t& size) const
{
    const std::string full = os.JoinPath(folder.c_str(), name.c_str());
    gear_box::IOSLayer::FindRecord* handle = os.FindFirst(full.c_str());
    if (handle == nullptr)
        return 0;
    for (std::string entry = os.FindNext(handle); !entry.empty(); entry = os.FindNext(handle))
    {
        // Names keep the capture folder in front, so they are relative to folder, but the size
        // lookup needs the full path.
        names.push_back(os.JoinPath(name.c_str(), entry.c_str()));
        size += os.FileSize(os.JoinPath(full.c_str(), entry.c_str()).c_str());
    }
    os.FindClose(handle);
    return 0;
}

void RegisterTestParsers()
{
    ProcessWideParser<TestFolderParser>();
    ProcessWideParser<TestStatParser>();
}

std::string TestCapture(const std::string& body)
{
    return "TCAP" + body;
}

std::string TestCaptureOfSize(size_t size)
{
    std::string bytes = "TCAP";
    // The letter follows the byte's index in the file, so the body starts with 'e' at index 4:
    // size 6 gives "TCAPef". After 'z' at index 25 it returns to 'a'.
    while (bytes.size() < size)
        bytes.push_back(static_cast<char>('a' + bytes.size() % 26));
    bytes.resize(size);
    return bytes;
}

void RequestRecorder::ListFiles()
{
    requests.push_back("ListFiles");
}

void RequestRecorder::DeleteCapture(uint32_t kind, const std::string& name, const std::string& path)
{
    requests.push_back(fmt::format("Delete({},{},{})", kind, name, path));
}

void RequestRecorder::RenameCapture(uint32_t kind, const std::string& name, const std::string& newName)
{
    requests.push_back(fmt::format("Rename({},{},{})", kind, name, newName));
}

void RequestRecorder::LoadStats(uint64_t id, const std::string& name, const std::string& path)
{
    requests.push_back(fmt::format("LoadStats({},{},{})", id, name, path));
}

void RequestRecorder::ImportCapture(uint64_t id, const std::string& path)
{
    requests.push_back(fmt::format("Import({},{})", id, path));
}

void RequestRecorder::CopyCapture(uint64_t id, const StorageFile& file, const std::string& destination)
{
    requests.push_back(fmt::format("Copy({},{},{})", id, file.name, destination));
}

void RequestRecorder::FetchCapture(uint64_t id, const StorageFile& file)
{
    requests.push_back(fmt::format("Fetch({},{})", id, file.name));
}

void RequestRecorder::CancelRequest(uint64_t id)
{
    requests.push_back(fmt::format("Cancel({})", id));
}

void RequestRecorder::WriteChunk(uint64_t id, const std::string& name, bool append,
                                 const std::vector<char>& bytes)
{
    // Only the byte count is logged, and fmt prints the bool as a word, as in
    // "WriteChunk(7,a.tcap,false,4)".
    requests.push_back(fmt::format("WriteChunk({},{},{},{})", id, name, append, bytes.size()));
}

bool FailingOsLayer::RemoveFile(const char* path) const
{
    return !EndsWith(path, failRemoveSuffix) && Os().RemoveFile(path);
}

bool FailingOsLayer::RenameFile(const char* path, const char* newName) const
{
    // The count rises before the other tests, so a rename refused by its suffix still uses up a
    // number. File and directory renames share this count: with failRename 2, a file rename
    // followed by a directory rename fails the second.
    return ++renames != failRename && !EndsWith(path, failRenameSuffix) && Os().RenameFile(path, newName);
}

bool FailingOsLayer::RenameDirectory(const char* path, const char* newName) const
{
    return ++renames != failRename && Os().RenameDirectory(path, newName);
}

bool FailingOsLayer::WriteToFile(WriteRecord* handle, const char* bytes, size_t count) const
{
    return ++writes != failWrite && Os().WriteToFile(handle, bytes, count);
}

bool FailingOsLayer::CloseFile(WriteRecord* handle) const
{
    // The real close comes first so that the handle is released even when this call is the one
    // chosen to report failure.
    const bool closed = Os().CloseFile(handle);
    return ++closes != failClose && closed;
}

int PumpAll(CaptureFilesStorage::IFileStorage& storage, int limit, double now)
{
    // Starts at 1 to count the final pass that finds no work. With limit 3 and endless work,
    // DoWork runs twice and the result is 3, so reaching the limit means idleness was not
    // confirmed.
    int passes = 1;
    while (passes < limit && storage.DoWork(now))
        ++passes;
    return passes;
}

bool Exists(const std::string& path)
{
    std::error_code error;
    // symlink_status does not follow links, so a dangling link still exists here. Any error other
    // than a missing path also gives false.
    return std::filesystem::symlink_status(path, error).type() != std::filesystem::file_type::not_found &&
           !error;
}

std::set<std::string> FolderNames(const std::string& folder)
{
    std::set<std::string> names;
    std::error_code error;
    // With an error code passed in, a folder that cannot be opened yields an empty set instead of
    // an exception.
    for (const auto& entry : std::filesystem::directory_iterator(folder, error))
        names.insert(entry.path().filename().string());
    return names;
}
} // namespace ZovTest
