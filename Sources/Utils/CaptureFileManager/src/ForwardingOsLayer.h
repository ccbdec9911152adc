/*
 * Implements the whole file-system interface by handing each call, arguments unchanged, to another
 * layer and returning its answer. A derived layer overrides the calls it cares about and reaches
 * the wrapped layer through Next, so layers can be stacked. Calls the wrapped layer makes on
 * itself do not come back through such overrides.
 */
#pragma once

#include "Utils/CaptureFileManager/src/OSLayer.h"

namespace gear_box
{
// A file-system layer that passes every call on to another one; layers that answer some calls
// themselves (or count, or fail them) override just those.
class ForwardingOsLayer : public IOSLayer
{
public:
    // Only a reference is kept, so next must outlive this object.
    explicit ForwardingOsLayer(const IOSLayer& next) : m_next(next) {}

    std::string JoinPath(const char* dir, const char* name) const override
    {
        return m_next.JoinPath(dir, name);
    }
    std::string DirectoryPart(const char* path) const override { return m_next.DirectoryPart(path); }
    std::string FileNamePart(const char* path) const override { return m_next.FileNamePart(path); }
    // The record belongs to the layer that made it. A layer that returns its own records here must
    // override FindNext and FindClose as well, or the wrapped layer would be given a foreign
    // handle.
    FindRecord* FindFirst(const char* dir) const override { return m_next.FindFirst(dir); }
    std::string FindNext(FindRecord* handle) const override { return m_next.FindNext(handle); }
    void FindClose(FindRecord* handle) const override { m_next.FindClose(handle); }
    bool IsFile(const char* path) const override { return m_next.IsFile(path); }
    bool RemoveFile(const char* path) const override { return m_next.RemoveFile(path); }
    bool RenameFile(const char* path, const char* newName) const override
    {
        return m_next.RenameFile(path, newName);
    }
    int64_t CreationTime(const char* path) const override { return m_next.CreationTime(path); }
    int64_t LastWriteTime(const char* path) const override { return m_next.LastWriteTime(path); }
    // Independent of GetEntry: single-file captures are measured here, folder captures through the
    // entry's size. A layer that changes sizes has to override both.
    uint64_t FileSize(const char* path) const override { return m_next.FileSize(path); }
    bool IsDirectory(const char* path) const override { return m_next.IsDirectory(path); }
    bool MakeDirectory(const char* path) const override { return m_next.MakeDirectory(path); }
    void RemoveDirectory(const char* path) const override { m_next.RemoveDirectory(path); }
    bool RenameDirectory(const char* path, const char* newName) const override
    {
        return m_next.RenameDirectory(path, newName);
    }
    EntryInfo GetEntry(const char* path) const override { return m_next.GetEntry(path); }
    EntryInfo Inspect(const char* path) const override { return m_next.Inspect(path); }
    // Reads go straight to the returned reader, past this layer; counting or failing them takes a
    // reader that wraps this one.
    std::unique_ptr<IFileReader> OpenForReading(const char* path) const override
    {
        return m_next.OpenForReading(path);
    }
    // Records from here, CreateLockedDirectory and LockUnused end up in WriteToFile, CloseFile or
    // ReleaseFile, so a layer with records of its own must override those too.
    WriteRecord* CreateFileForWriting(const char* path, bool exclusive) const override
    {
        return m_next.CreateFileForWriting(path, exclusive);
    }
    WriteRecord* CreateLockedDirectory(const char* path) const override
    {
        return m_next.CreateLockedDirectory(path);
    }
    WriteRecord* LockUnused(const char* path) const override { return m_next.LockUnused(path); }
    bool WriteToFile(WriteRecord* handle, const char* bytes, size_t count) const override
    {
        return m_next.WriteToFile(handle, bytes, count);
    }
    bool CloseFile(WriteRecord* handle) const override { return m_next.CloseFile(handle); }
    void ReleaseFile(WriteRecord* handle) const override { m_next.ReleaseFile(handle); }

protected:
    // An override that called its own method instead of the one on Next() would recurse without
    // end.
    const IOSLayer& Next() const { return m_next; }

private:
    const IOSLayer& m_next;
};
} // namespace gear_box
