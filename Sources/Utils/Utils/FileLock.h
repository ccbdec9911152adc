#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

namespace OS_UTILS
{
// An exclusive open of one file, shared with no other open in this or any other process. The exclusion
// lasts while the descriptor is open: in the lock, or in the one reader or writer it was handed to.
class IFileLock
{
public:
    class IAccessor
    {
    public:
        virtual ~IAccessor() = default;
        // The C stream over the locked file; null when there is none.
        virtual FILE* GetFile() const = 0;

        // The configuration reader's name for GetFile.
        FILE* GetDescriptor() const { return GetFile(); }
    };
    class IReader : public IAccessor
    {
    };
    class IWriter : public IAccessor
    {
    };

    virtual ~IFileLock() = default;
    // Hand the descriptor to a stream; only the first reader or writer gets it.
    virtual std::unique_ptr<IReader> MakeReader() = 0;
    virtual std::unique_ptr<IWriter> MakeWriter() = 0;

    // The configuration reader's name for MakeReader.
    std::unique_ptr<IReader> GetReader() { return MakeReader(); }
};

class FileLock final : public IFileLock
{
public:
    // Opens (or creates) the file and takes the lock without waiting. Opened for writing, the file is
    // truncated, but only once the lock is held, so a refused lock leaves its bytes alone.
    FileLock(const std::string& path, bool read, bool write);
    ~FileLock() override;
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    bool IsOpened() const { return m_opened; }

    std::unique_ptr<IReader> MakeReader() override;
    std::unique_ptr<IWriter> MakeWriter() override;

    class Reader final : public IReader
    {
    public:
        explicit Reader(FILE* file) : m_file(file) {}
        ~Reader() override;
        Reader(const Reader&) = delete;
        Reader& operator=(const Reader&) = delete;
        FILE* GetFile() const override { return m_file; }

    private:
        FILE* m_file;
    };

    class Writer final : public IWriter
    {
    public:
        explicit Writer(FILE* file) : m_file(file) {}
        ~Writer() override;
        Writer(const Writer&) = delete;
        Writer& operator=(const Writer&) = delete;
        FILE* GetFile() const override { return m_file; }

    private:
        FILE* m_file;
    };

private:
    // The stream for the descriptor, which the lock gives up in every case.
    FILE* ReleaseToStream(const char* mode);

    int32_t m_descriptor = -1;
    bool m_opened = false;
};

// The lock when the file could be opened and locked; empty otherwise. Never waits.
std::unique_ptr<IFileLock> OpenFileLock(const std::string& path, bool read, bool write);
} // namespace OS_UTILS
