#pragma once

#include "Utils/CaptureFileManager/src/ForwardingOsLayer.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>

namespace ZovTest
{
// A reader over a device that fails from an offset on: a read reaching past the first `readable` bytes
// of the file gets the bytes before them and fails, as the system's does.
class FailingReader final : public gear_box::IFileReader
{
public:
    FailingReader(std::unique_ptr<gear_box::IFileReader> reader, uint64_t readable)
        : m_reader(std::move(reader)), m_readable(readable)
    {
    }

    size_t ReadAt(uint64_t offset, void* out, size_t count) override
    {
        const bool reachesPast = offset > m_readable || count > m_readable - offset;
        const size_t asked = !reachesPast ? count : offset < m_readable ? m_readable - offset : 0;
        const size_t got = asked > 0 ? m_reader->ReadAt(offset, out, asked) : 0;
        m_failed = reachesPast || m_reader->Failed();
        return got;
    }

    bool Failed() const override { return m_failed; }

private:
    std::unique_ptr<gear_box::IFileReader> m_reader;
    uint64_t m_readable;
    bool m_failed = false;
};

// The platform's file-system layer with readers that fail past the first `readable` bytes of every file.
class FailingReadsOsLayer final : public gear_box::ForwardingOsLayer
{
public:
    explicit FailingReadsOsLayer(uint64_t readable)
        : ForwardingOsLayer(*gear_box::GetOSLayer()), m_readable(readable)
    {
    }

    std::unique_ptr<gear_box::IFileReader> OpenForReading(const char* path) const override
    {
        std::unique_ptr<gear_box::IFileReader> reader = Next().OpenForReading(path);
        if (!reader)
            return nullptr;
        return std::make_unique<FailingReader>(std::move(reader), m_readable);
    }

private:
    uint64_t m_readable;
};
} // namespace ZovTest
