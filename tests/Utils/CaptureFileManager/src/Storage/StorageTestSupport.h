#pragma once

#include "Utils/CaptureFileManager/src/FileStatParserBase.h"
#include "Utils/CaptureFileManager/src/OSLayer.h"
#include "Utils/CaptureFileManager/src/StorageInterfaces.h"
#include "Utils/CaptureFileManager/src/StorageLayerSides.h"

#include "FailingReader.h"

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace ZovTest
{
// A single-file capture format of the tests' own: name ending ".tcap", first bytes "TCAP". Its stats
// carry the bytes after the signature as device; a body starting "BAD" fails with Truncated.
constexpr uint32_t kTestKind = 0x1000;
class TestStatParser final : public CaptureFilesStorage::FileStatParserBase<kTestKind, 0x50414354>
{
public:
    TestStatParser() : FileStatParserBase(".tcap") {}
    uint32_t ParseStats(CaptureFilesStorage::FileStats& stats, const std::string& path, const std::string&,
                        const gear_box::IOSLayer& os) const override;
};

// A folder capture of the tests' own: a directory named "*.tdir"; its files (one level) are the capture.
constexpr uint32_t kTestFolderKind = 0x2000;
class TestFolderParser final : public CaptureFilesStorage::FileStatParserBase<kTestFolderKind, 0>
{
public:
    TestFolderParser() : FileStatParserBase(".tdir") {}
    bool Matches(const std::string& path, const gear_box::IOSLayer& os) const override;
    uint64_t Size(const std::string& path, const gear_box::IOSLayer& os) const override;
    uint32_t ParseStats(CaptureFilesStorage::FileStats&, const std::string&, const std::string&,
                        const gear_box::IOSLayer&) const override
    {
        return 0;
    }
    bool Remove(const std::string& path, const std::string&, const gear_box::IOSLayer& os) const override;
    uint32_t ListCaptureFiles(const std::string& folder, const std::string& name,
                              const gear_box::IOSLayer& os, std::vector<std::string>& names,
                              uint64_t& size) const override;
};

// Puts both test parsers at the front of the process-wide list (once).
void RegisterTestParsers();

// "TCAP" followed by body.
std::string TestCapture(const std::string& body);
// A test capture of exactly size bytes (at least 4), body bytes counting up.
std::string TestCaptureOfSize(size_t size);

// Records every request as one line of text; stands for a remote storage below a Storage, whose
// events the test sends through m_event_source.
class RequestRecorder : public CaptureFilesStorage::ExecutingSide,
                        public gear_box::SelfTarget<RequestRecorder, CaptureFilesStorage::IStorage>,
                        public CaptureFilesStorage::IStorage
{
public:
    gear_box::TargetBase<CaptureFilesStorage::IStorage>* GetStorageTarget() override { return this; }

    void ListFiles() override;
    void DeleteCapture(uint32_t kind, const std::string& name, const std::string& path) override;
    void RenameCapture(uint32_t kind, const std::string& name, const std::string& newName) override;
    void LoadStats(uint64_t id, const std::string& name, const std::string& path) override;
    void ImportCapture(uint64_t id, const std::string& path) override;
    void CopyCapture(uint64_t id, const CaptureFilesStorage::StorageFile& file,
                     const std::string& destination) override;
    void FetchCapture(uint64_t id, const CaptureFilesStorage::StorageFile& file) override;
    void CancelRequest(uint64_t id) override;
    void WriteChunk(uint64_t id, const std::string& name, bool append,
                    const std::vector<char>& bytes) override;

    std::vector<std::string> requests;
};

// The platform layer with chosen operations failing: removes and renames of paths that end with a
// suffix, and the nth write, close or rename (counted from 1 over the layer's life; 0 fails none). A
// failed write writes nothing; a failed close still closes, as the system's does. Its readers fail past
// the first `readable` bytes of a file. It also counts the files opened for reading, by name (a parser's
// match of a single-file capture reads its first bytes).
class FailingOsLayer final : public gear_box::IOSLayer
{
public:
    std::string failRemoveSuffix;
    std::string failRenameSuffix;
    int failWrite = 0;
    int failClose = 0;
    int failRename = 0;
    uint64_t readable = UINT64_MAX;
    mutable int writes = 0;
    mutable int closes = 0;
    mutable int renames = 0;
    mutable std::multiset<std::string> opened;

    std::string JoinPath(const char* dir, const char* name) const override
    {
        return Os().JoinPath(dir, name);
    }
    std::string DirectoryPart(const char* path) const override { return Os().DirectoryPart(path); }
    std::string FileNamePart(const char* path) const override { return Os().FileNamePart(path); }
    FindRecord* FindFirst(const char* dir) const override { return Os().FindFirst(dir); }
    std::string FindNext(FindRecord* handle) const override { return Os().FindNext(handle); }
    void FindClose(FindRecord* handle) const override { Os().FindClose(handle); }
    bool IsFile(const char* path) const override { return Os().IsFile(path); }
    bool RemoveFile(const char* path) const override;
    bool RenameFile(const char* path, const char* newName) const override;
    int64_t CreationTime(const char* path) const override { return Os().CreationTime(path); }
    int64_t LastWriteTime(const char* path) const override { return Os().LastWriteTime(path); }
    uint64_t FileSize(const char* path) const override { return Os().FileSize(path); }
    bool IsDirectory(const char* path) const override { return Os().IsDirectory(path); }
    bool MakeDirectory(const char* path) const override { return Os().MakeDirectory(path); }
    void RemoveDirectory(const char* path) const override { Os().RemoveDirectory(path); }
    bool RenameDirectory(const char* path, const char* newName) const override;
    EntryInfo GetEntry(const char* path) const override { return Os().GetEntry(path); }
    WriteRecord* CreateFileForWriting(const char* path, bool exclusive) const override
    {
        return Os().CreateFileForWriting(path, exclusive);
    }
    WriteRecord* CreateLockedDirectory(const char* path) const override
    {
        return Os().CreateLockedDirectory(path);
    }
    WriteRecord* LockUnused(const char* path) const override { return Os().LockUnused(path); }
    bool WriteToFile(WriteRecord* handle, const char* bytes, size_t count) const override;
    bool CloseFile(WriteRecord* handle) const override;
    void ReleaseFile(WriteRecord* handle) const override { Os().ReleaseFile(handle); }
    EntryInfo Inspect(const char* path) const override { return Os().Inspect(path); }
    std::unique_ptr<gear_box::IFileReader> OpenForReading(const char* path) const override
    {
        opened.insert(Os().FileNamePart(path));
        std::unique_ptr<gear_box::IFileReader> reader = Os().OpenForReading(path);
        if (!reader || readable == UINT64_MAX)
            return reader;
        return std::make_unique<FailingReader>(std::move(reader), readable);
    }

private:
    static const gear_box::IOSLayer& Os() { return *gear_box::GetOSLayer(); }
};

// Pumps until the pump reports no more work (at most limit passes); the number of passes, the last one
// included.
int PumpAll(CaptureFilesStorage::IFileStorage& storage, int limit = 1000, double now = 0.0);

bool Exists(const std::string& path);
// The names in a folder, sorted.
std::set<std::string> FolderNames(const std::string& folder);
} // namespace ZovTest
