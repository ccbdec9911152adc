/*
 * Renders calls on the storage interfaces as strings, with one recorder for each interface
 * covered: requests going down, storage events coming up, and the manager, file and progress
 * notifications. The Text overloads format the structured arguments, and each recorder appends the
 * finished line to its own calls vector. Order is therefore kept within one recorder but not
 * between two. Recorders only log: they forward nothing and send no event in reply, so a test has
 * to produce any answer itself. The exact punctuation matters, because expected sequences are
 * compared as text.
 */
#pragma once

// Implementations of the storage interfaces that write every call they receive as one line of text,
// so tests can compare whole call sequences.

#include "Utils/CaptureFileManager/src/StorageInterfaces.h"

#include <string>
#include <vector>

namespace ZovTest
{
using CaptureFilesStorage::FileStats;
using CaptureFilesStorage::StorageFile;

// Prints all six fields in a fixed order, with numbers in decimal, so a kind of 0x1000 reads 4096:
// "{a.tcap,/x/a.tcap,1,2,10,4096}". Nothing is escaped, so a comma inside a name looks like a
// separator.
inline std::string Text(const StorageFile& f)
{
    return "{" + f.name + "," + f.path + "," + std::to_string(f.creationTime) + "," +
           std::to_string(f.lastWriteTime) + "," + std::to_string(f.size) + "," + std::to_string(f.kind) +
           "}";
}

inline std::string Text(const FileStats& s)
{
    // The pixel range is read only when a thumbnail is set. A missing one prints "-", which keeps
    // it apart from an empty range, which prints nothing.
    std::string pixels = s.thumbnail ? std::string(s.thumbnailBegin, s.thumbnailEnd) : "-";
    return "{" + s.device + "," + s.gpu + "," + s.api + "," + s.application + "," + s.systemInfo + "," +
           std::to_string(s.width) + "x" + std::to_string(s.height) + "," + std::to_string(s.thumbnailWidth) +
           "x" + std::to_string(s.thumbnailHeight) + "," + std::to_string(s.size) + "," + pixels + "}";
}

inline std::string Text(const std::vector<char>& bytes)
{
    // Bytes go in unchanged, zero bytes included, because the string is built from a range and not
    // from a terminated pointer. An empty chunk reads "[]".
    return "[" + std::string(bytes.begin(), bytes.end()) + "]";
}

inline std::string Text(float value)
{
    // The cast cuts off the fraction instead of rounding: 0.375 becomes 37.5 and prints "37%", and
    // only a product of at least 100 prints "100%". Progress steps smaller than one percent can
    // therefore look the same.
    return std::to_string(static_cast<int>(value * 100)) + "%";
}

struct StorageRecorder : CaptureFilesStorage::IStorage
{
    // Arguments become text during the call, so entries stay valid after the caller's objects are
    // changed or destroyed.
    std::vector<std::string> calls;

    void ListFiles() override { calls.push_back("ListFiles()"); }
    void DeleteCapture(uint32_t kind, const std::string& name, const std::string& path) override
    {
        calls.push_back("DeleteCapture(" + std::to_string(kind) + "," + name + "," + path + ")");
    }
    void RenameCapture(uint32_t kind, const std::string& name, const std::string& newName) override
    {
        calls.push_back("RenameCapture(" + std::to_string(kind) + "," + name + "," + newName + ")");
    }
    void LoadStats(uint64_t id, const std::string& name, const std::string& path) override
    {
        calls.push_back("LoadStats(" + std::to_string(id) + "," + name + "," + path + ")");
    }
    void ImportCapture(uint64_t id, const std::string& path) override
    {
        calls.push_back("ImportCapture(" + std::to_string(id) + "," + path + ")");
    }
    void CopyCapture(uint64_t id, const StorageFile& file, const std::string& destination) override
    {
        // The whole file record is written, not just its name, so a wrong size, time or path also
        // makes the comparison fail.
        calls.push_back("CopyCapture(" + std::to_string(id) + "," + Text(file) + "," + destination + ")");
    }
    void FetchCapture(uint64_t id, const StorageFile& file) override
    {
        calls.push_back("FetchCapture(" + std::to_string(id) + "," + Text(file) + ")");
    }
    void CancelRequest(uint64_t id) override { calls.push_back("CancelRequest(" + std::to_string(id) + ")"); }
    void WriteChunk(uint64_t id, const std::string& name, bool append,
                    const std::vector<char>& bytes) override
    {
        // std::to_string turns the bool into 1 or 0, and the content itself is logged, as in
        // "WriteChunk(5,a.tcap,0,[TCAP])".
        calls.push_back("WriteChunk(" + std::to_string(id) + "," + name + "," + std::to_string(append) + "," +
                        Text(bytes) + ")");
    }
};

struct ListenerRecorder : CaptureFilesStorage::IStorageListener
{
    std::vector<std::string> calls;

    void OnFileList(const std::vector<StorageFile>& files) override
    {
        // One listing makes one entry, with the files in the order received and no separator
        // between their braces. An empty list gives "OnFileList()", which still shows that the
        // event came.
        std::string text = "OnFileList(";
        for (const StorageFile& file : files)
            text += Text(file);
        calls.push_back(text + ")");
    }
    void OnError(uint32_t code) override { calls.push_back("OnError(" + std::to_string(code) + ")"); }
    void OnRequestError(uint64_t id, uint32_t code) override
    {
        calls.push_back("OnRequestError(" + std::to_string(id) + "," + std::to_string(code) + ")");
    }
    void OnRequestProgress(uint64_t id, float fraction) override
    {
        // The fraction passes through Text, so 0.5 for request 7 reads "OnRequestProgress(7,50%)".
        calls.push_back("OnRequestProgress(" + std::to_string(id) + "," + Text(fraction) + ")");
    }
    void OnRequestCancelled(uint64_t id) override
    {
        calls.push_back("OnRequestCancelled(" + std::to_string(id) + ")");
    }
    void OnRequestCompleted(uint64_t id) override
    {
        calls.push_back("OnRequestCompleted(" + std::to_string(id) + ")");
    }
    void OnStatsLoaded(uint64_t id, const FileStats& stats) override
    {
        calls.push_back("OnStatsLoaded(" + std::to_string(id) + "," + Text(stats) + ")");
    }
    void OnDataChunk(uint64_t id, const std::string& name, bool append,
                     const std::vector<char>& bytes) override
    {
        // The arguments are laid out as in StorageRecorder::WriteChunk, so a chunk passed from one
        // interface to the other differs only in the call's name.
        calls.push_back("OnDataChunk(" + std::to_string(id) + "," + name + "," + std::to_string(append) +
                        "," + Text(bytes) + ")");
    }
    void OnCaptureDeleted(uint32_t kind, const std::string& name, const std::string& path) override
    {
        calls.push_back("OnCaptureDeleted(" + std::to_string(kind) + "," + name + "," + path + ")");
    }
    void OnCaptureRenamed(uint32_t kind, const std::string& oldName, const std::string& newName) override
    {
        calls.push_back("OnCaptureRenamed(" + std::to_string(kind) + "," + oldName + "," + newName + ")");
    }
};

struct ManagerListenerRecorder : CaptureFilesStorage::IStorageManagerListener
{
    std::vector<std::string> calls;

    void OnNewFile(CaptureFilesStorage::IFile* file) override
    {
        // A null file is logged as "null" instead of being dereferenced. The name is taken at the
        // time of the call, so a later rename does not alter the entry.
        calls.push_back(std::string("OnNewFile(") + (file != nullptr ? file->GetName() : "null") + ")");
    }
    void OnFilesListed(bool changed) override
    {
        calls.push_back("OnFilesListed(" + std::to_string(changed) + ")");
    }
    void OnError(uint32_t code) override { calls.push_back("OnError(" + std::to_string(code) + ")"); }
    void OnManagerDestroyed() override { calls.push_back("OnManagerDestroyed()"); }
};

// These callbacks do not say which file they concern, so a test that watches several files needs
// one recorder for each to tell them apart.
struct FileListenerRecorder : CaptureFilesStorage::IFileListener
{
    std::vector<std::string> calls;

    void OnStatsLoaded(const FileStats& stats) override
    {
        calls.push_back("OnStatsLoaded(" + Text(stats) + ")");
    }
    void OnError(uint32_t code) override { calls.push_back("OnError(" + std::to_string(code) + ")"); }
    void OnRenamed() override { calls.push_back("OnRenamed()"); }
    void OnChanged() override { calls.push_back("OnChanged()"); }
    void OnRemoved() override { calls.push_back("OnRemoved()"); }
};

// The callbacks carry no request id, so a recorder shared by two operations would mix their lines.
// Cancellation, error and completion are worded differently, which lets a test check both how an
// operation ended and that it ended once.
struct ProgressListenerRecorder : CaptureFilesStorage::IProgressListener
{
    std::vector<std::string> calls;

    void OnCaptureFileProgress(float fraction) override
    {
        calls.push_back("OnCaptureFileProgress(" + Text(fraction) + ")");
    }
    void OnCaptureFileProgressCanceled() override { calls.push_back("OnCaptureFileProgressCanceled()"); }
    void OnCaptureFileProgressError(uint32_t code) override
    {
        calls.push_back("OnCaptureFileProgressError(" + std::to_string(code) + ")");
    }
    void OnCaptureFileProgressCompleted() override { calls.push_back("OnCaptureFileProgressCompleted()"); }
};
} // namespace ZovTest
