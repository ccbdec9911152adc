#pragma once

#include "Utils/CaptureFileManager/src/ForwardingOsLayer.h"

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <memory>
#include <string>

namespace ZovTest
{
// The platform's file-system layer, counting what reaches it: each look at an entry, open, read and
// close below is one system call of the platform layer. Enumeration is counted apart (one readdir
// call serves many entries).
class CountingOsLayer final : public gear_box::ForwardingOsLayer
{
public:
    struct Counts
    {
        uint64_t looks = 0; // GetEntry, Inspect, IsFile, IsDirectory, FileSize, CreationTime, LastWriteTime
        uint64_t opens = 0;
        uint64_t reads = 0;
        uint64_t bytesRead = 0;
        uint64_t closes = 0;
        uint64_t enumerations = 0; // FindFirst and FindNext

        uint64_t SystemCalls() const { return looks + opens + reads + closes; }
    };

    CountingOsLayer() : ForwardingOsLayer(*gear_box::GetOSLayer()) {}

    const Counts& Seen() const { return m_counts; }
    void Reset() { m_counts = Counts(); }

    bool IsFile(const char* path) const override { return Looked(Next().IsFile(path)); }
    int64_t CreationTime(const char* path) const override { return Looked(Next().CreationTime(path)); }
    int64_t LastWriteTime(const char* path) const override { return Looked(Next().LastWriteTime(path)); }
    uint64_t FileSize(const char* path) const override { return Looked(Next().FileSize(path)); }
    bool IsDirectory(const char* path) const override { return Looked(Next().IsDirectory(path)); }
    EntryInfo GetEntry(const char* path) const override { return Looked(Next().GetEntry(path)); }
    EntryInfo Inspect(const char* path) const override { return Looked(Next().Inspect(path)); }
    FindRecord* FindFirst(const char* dir) const override
    {
        ++m_counts.enumerations;
        return Next().FindFirst(dir);
    }
    std::string FindNext(FindRecord* handle) const override
    {
        ++m_counts.enumerations;
        return Next().FindNext(handle);
    }
    std::unique_ptr<gear_box::IFileReader> OpenForReading(const char* path) const override
    {
        ++m_counts.opens;
        std::unique_ptr<gear_box::IFileReader> reader = Next().OpenForReading(path);
        if (!reader)
            return nullptr;
        return std::make_unique<Reader>(std::move(reader), m_counts);
    }

private:
    class Reader final : public gear_box::IFileReader
    {
    public:
        Reader(std::unique_ptr<gear_box::IFileReader> reader, Counts& counts)
            : m_reader(std::move(reader)), m_counts(counts)
        {
        }
        ~Reader() override { ++m_counts.closes; }
        size_t ReadAt(uint64_t offset, void* out, size_t count) override
        {
            ++m_counts.reads;
            const size_t got = m_reader->ReadAt(offset, out, count);
            m_counts.bytesRead += got;
            return got;
        }
        bool Failed() const override { return m_reader->Failed(); }

    private:
        std::unique_ptr<gear_box::IFileReader> m_reader;
        Counts& m_counts;
    };

    template<class T> T Looked(T answer) const
    {
        ++m_counts.looks;
        return answer;
    }

    mutable Counts m_counts;
};

// A counter of this process's input and output as the kernel keeps it ("rchar:", "syscr:", ... of
// /proc/self/io); 0 when unknown.
inline uint64_t ProcessIoCount(const std::string& key)
{
    std::ifstream io("/proc/self/io");
    std::string name;
    uint64_t value = 0;
    while (io >> name >> value)
    {
        if (name == key)
            return value;
    }
    return 0;
}
} // namespace ZovTest
