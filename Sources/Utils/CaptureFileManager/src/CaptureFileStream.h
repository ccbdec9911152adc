#pragma once

#include "Utils/CaptureFileManager/src/OSLayer.h"

#include <array>
#include <cstdint>
#include <istream>
#include <memory>
#include <streambuf>
#include <string>

namespace CaptureFilesStorage
{
// A binary input stream over a file opened through the file-system layer, for every parse, the thumbnail
// builders and the text reads of the folder formats. Small reads are served from a buffer of one block; a
// read of at least a block goes straight into its destination. Seeking costs no system call, and bytes
// already buffered are not read again when the stream comes back to them. Through a CaptureProbe, the parse
// shares the descriptor and the header bytes of the walk that matched the capture. A read the system fails
// sets badbit, as a file stream's does; the end of the file sets eofbit.
class CaptureFileStream final : public std::istream
{
public:
    CaptureFileStream();
    CaptureFileStream(const CaptureFileStream&) = delete;
    CaptureFileStream& operator=(const CaptureFileStream&) = delete;

    // Opens the regular file at path; false (and a failed stream) when it is none or cannot be opened.
    bool Open(const std::string& path, const gear_box::IOSLayer& os);
    // The same for a path the caller has looked at already (Inspect): the look is not asked again.
    bool Open(const std::string& path, const gear_box::IOSLayer::EntryInfo& info,
              const gear_box::IOSLayer& os);
    // The file's length when it was opened.
    uint64_t Length() const { return m_buffer.Length(); }

private:
    class Buffer final : public std::streambuf
    {
    public:
        static constexpr size_t kBlock = 4096;

        void Attach(std::unique_ptr<gear_box::IFileReader> reader, uint64_t length);
        uint64_t Length() const { return m_length; }

    protected:
        int_type underflow() override;
        std::streamsize xsgetn(char_type* out, std::streamsize count) override;
        pos_type seekoff(off_type offset, std::ios_base::seekdir direction,
                         std::ios_base::openmode which) override;
        pos_type seekpos(pos_type position, std::ios_base::openmode which) override;

    private:
        uint64_t Position() const;
        // Points the get area at position: into the buffered block when it holds it, else empty.
        void MoveTo(uint64_t position);
        // Ends the read in progress when the system failed it: the stream sets badbit.
        void ThrowIfFailed() const;

        std::unique_ptr<gear_box::IFileReader> m_reader;
        uint64_t m_length = 0;
        std::array<char_type, kBlock> m_block{};
        uint64_t m_block_offset = 0; // file offset of m_block[0]
        size_t m_block_size = 0;     // bytes of m_block that hold file data
        // Outside the buffered block the get area is empty and the position is kept here.
        bool m_outside_block = false;
        uint64_t m_position = 0;
    };

    Buffer m_buffer;
};
} // namespace CaptureFilesStorage
