/*
 * Assembles capture fixtures in memory and writes them to disk. For each format a sample function
 * fills a plain struct, a bytes function lays it out with ByteWriter, and a write function stores
 * the result and returns its path; trace folders skip the middle step and write their parts
 * directly. Optional fields in the structs override counts, offsets and sizes in the output
 * without moving the data they describe, which is how a test gets an inconsistent file. Header
 * layouts depend on the exact order and widths of the chained calls, so a change to one field
 * shifts all that follow it.
 */
#include "CaptureFiles.h"

#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace ZovTest
{
namespace
{
constexpr size_t kDxHeaderSize = 296;
constexpr size_t kDx12HeaderSize = 704;
constexpr size_t kDx12TextRoom = 128;
constexpr size_t kTgaHeaderSize = 18;
constexpr size_t kStreamTextRoom = 128;
constexpr size_t kStreamVersionRoom = 16;

// Writes bytes to folder/relative, making the folders on the way.
void WriteBelow(const std::string& folder, const std::string& relative, const Bytes& bytes)
{
    const std::filesystem::path path = std::filesystem::path(folder) / relative;
    std::filesystem::create_directories(path.parent_path());
    WriteBytes(path.parent_path().string(), path.filename().string(), bytes);
}
} // namespace

Bytes SystemInfoChunkData(const std::u16string& label, const std::u16string& report)
{
    ByteWriter data;
    // The length prefix counts bytes, not characters: two for each UTF-16 code unit, so a label of
    // 18 units is stored with the prefix 36.
    data.U32(static_cast<uint32_t>(label.size() * 2)).Utf16(label);
    data.U32(static_cast<uint32_t>(report.size() * 2)).Utf16(report);
    return data.Data();
}

std::u16string SampleSystemInfo()
{
    return u"Machine name: Sample PC\r\n"
           u"GPU Information\r\n"
           u"Device: Adapter A\r\n"
           u"GPU Information\r\n"
           u"Device: Adapter B\r\n"
           u"ProductId: 1B2C\r\n"
           u"Active driver number: 1\r\n"
           u"Swap chain 0 resolution: 1920x1080\r\n";
}

DxFrame SampleDx11Frame()
{
    DxFrame frame;
    // This filler chunk precedes the system-information chunk, whose data therefore starts at
    // offset 336 (296 + 40) rather than right behind the header.
    frame.chunks.push_back({0x0100, 0x0001, Bytes(40, '\x11')});
    frame.chunks.push_back({kSystemInfoChunkType, kSystemInfoChunkSubtype,
                            SystemInfoChunkData(u"System information", SampleSystemInfo())});
    frame.thumbnail = BmpImage(64, 32, 32, CoordinateRows(64, 32, 4));
    return frame;
}

DxFrame FlatThumbnailDx11Frame(int32_t rows)
{
    DxFrame frame = SampleDx11Frame();
    // The row count must not be negative: it is converted to unsigned for the pixel rows, where a
    // negative value would become a huge height.
    frame.thumbnail = BmpImage(64, rows, 32, CoordinateRows(64, static_cast<uint32_t>(rows), 4));
    return frame;
}

DxFrame SampleLegacyDxFrame()
{
    DxFrame frame = SampleDx11Frame();
    frame.version = "DX10";
    return frame;
}

Bytes DxFrameBytes(const DxFrame& frame)
{
    ByteWriter file;
    // Running offsets: the four leading fields end at 16 and the zeros at 68, the version text
    // fills up to 212 and the application text up to 244. The table offset sits at 244, the
    // thumbnail offset at 276, and the last zeros end the header at 296. The header size field is
    // written as given and does not change this layout.
    file.Text(frame.signature, 4)
        .U32(frame.headerSize)
        .U32(0)
        .U32(frame.chunkCount.value_or(static_cast<uint32_t>(frame.chunks.size())))
        .Zeros(52)
        .Text(frame.version, 212 - 68)
        .Text(frame.application, 244 - 212)
        .U64(0) // chunk table offset, patched below
        .Zeros(24)
        .U64(0) // thumbnail offset, patched below
        .Zeros(12);
    std::vector<uint64_t> dataOffsets;
    for (const DxChunk& chunk : frame.chunks)
    {
        // Each chunk's start is noted while its data is appended, because the table that refers to
        // it is written only after all the data.
        dataOffsets.push_back(file.Size());
        file.Raw(chunk.data);
    }
    // Without an override the table begins at the current end of the file. An override changes
    // just the header field; the table is still written here.
    file.PutU64At(244, frame.chunkTableOffset.value_or(file.Size()));
    for (size_t i = 0; i < frame.chunks.size(); ++i)
    {
        // One table entry is 24 bytes: size (8), data offset (8), zero (4), type (2) and subtype
        // (2).
        file.U64(frame.chunks[i].data.size()).U64(dataOffsets[i]).U32(0);
        file.U16(frame.chunks[i].type).U16(frame.chunks[i].subtype);
    }
    uint64_t thumbnailOffset = 0;
    if (!frame.thumbnail.empty())
    {
        thumbnailOffset = file.Size();
        file.Raw(frame.thumbnail);
    }
    file.PutU64At(276, frame.thumbnailOffset.value_or(thumbnailOffset));
    if (file.Size() < kDxHeaderSize)
    {
        throw std::logic_error("DxFrameBytes: header shorter than 296 bytes");
    }
    return file.Data();
}

Dx12Frame SampleDx12Frame()
{
    Dx12Frame frame;
    frame.thumbnail = TgaImage(48, 27, 32, CoordinateRows(48, 27, 4));
    return frame;
}

Bytes Dx12FrameBytes(const Dx12Frame& frame)
{
    const bool hasThumbnail = !frame.thumbnail.empty();
    int32_t thumbnailWidth = frame.thumbnailWidth;
    int32_t thumbnailHeight = frame.thumbnailHeight;
    // The size is taken from the image only when both dimensions are 0, so setting either one
    // keeps both as given. The length check keeps ReadU32 from throwing on a thumbnail too short
    // for a TGA header.
    if (hasThumbnail && frame.thumbnail.size() >= kTgaHeaderSize && thumbnailWidth == 0 &&
        thumbnailHeight == 0)
    {
        // TGA stores width at offset 12 and height at 14, each 16 bits little-endian, so one
        // 32-bit read yields both. For 48 x 27 it reads 0x001B0030: the low half is 48, the high
        // half 27.
        thumbnailWidth = static_cast<int32_t>(ReadU32(frame.thumbnail, 12) & 0xFFFF);
        thumbnailHeight = static_cast<int32_t>(ReadU32(frame.thumbnail, 12) >> 16);
    }
    ByteWriter file;
    // The widths must add up to 704, since the default thumbnail offset is that constant: 16 bytes
    // up to the texts, 512 of texts, 16 of dimensions, 16 of offset and size, and 144 zeros.
    file.U32(frame.signature)
        .Zeros(12)
        .Text(frame.device, kDx12TextRoom)
        .Text(frame.gpu, kDx12TextRoom)
        .Text(frame.api, kDx12TextRoom)
        .Text(frame.application, kDx12TextRoom)
        .I32(frame.width)
        .I32(frame.height)
        .I32(thumbnailWidth)
        .I32(thumbnailHeight)
        .U64(frame.thumbnailOffset.value_or(hasThumbnail ? kDx12HeaderSize : 0))
        .U64(frame.thumbnailSize.value_or(frame.thumbnail.size()))
        .Zeros(144);
    return file.Raw(frame.thumbnail).Data();
}

std::string WriteBytes(const std::string& folder, const std::string& name, const Bytes& bytes)
{
    const std::string path = folder + "/" + name;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // A failed open also leaves the stream in a failed state, so this one check covers both
    // opening and writing.
    if (!out)
    {
        throw std::runtime_error("cannot write " + path);
    }
    return path;
}

std::string WriteDxFrame(const std::string& folder, const std::string& name, const DxFrame& frame)
{
    return WriteBytes(folder, name, DxFrameBytes(frame));
}

std::string WriteDx12Frame(const std::string& folder, const std::string& name, const Dx12Frame& frame)
{
    return WriteBytes(folder, name, Dx12FrameBytes(frame));
}
Bytes TraceDataTxt(const std::string& application, const std::string& lineEnd)
{
    return "application=" + application + lineEnd + "api=Vulkan 1.3" + lineEnd + "resolution=1920x1080" +
           lineEnd + "device=Sample PC" + lineEnd + "gpu=GPU A,GPU B" + lineEnd;
}

TraceFolder SampleTrace()
{
    TraceFolder trace;
    trace.dataTxt = TraceDataTxt("Sample.exe");
    trace.previewBmp = BmpImage(64, 32, 24, CoordinateRows(64, 32, 3));
    return trace;
}

TraceFolder SampleSystemViewTrace()
{
    TraceFolder trace = SampleTrace();
    trace.dataTxt = TraceDataTxt("System View");
    return trace;
}

std::string WriteTraceFolder(const std::string& folder, const std::string& name, const TraceFolder& trace)
{
    const std::string path = folder + "/" + name;
    // Made up front, so the data folder exists even when the trace has no file to put in it.
    std::filesystem::create_directories(path + "/data");
    const std::pair<const std::optional<Bytes>*, const char*> optional[] = {
        {&trace.flushTxt, "data/flush.txt"},
        {&trace.dataTxt, "data/data.txt"},
        {&trace.infoJson, "data/info.json"}};
    for (const auto& [bytes, relative] : optional)
    {
        // An optional that holds an empty string still produces an empty file; only one without a
        // value is left out. The previews below differ: there, empty means absent.
        if (bytes->has_value())
            WriteBelow(path, relative, **bytes);
    }
    const std::pair<const Bytes*, const char*> previews[] = {{&trace.previewBmp, "data/preview.bmp"},
                                                             {&trace.previewTga, "data/preview.tga"},
                                                             {&trace.previewPng, "data/preview.png"}};
    for (const auto& [bytes, relative] : previews)
    {
        if (!bytes->empty())
            WriteBelow(path, relative, *bytes);
    }
    // Written last, so an entry with the same relative path as a file above replaces it.
    for (const auto& [relative, bytes] : trace.files)
        WriteBelow(path, relative, bytes);
    return path;
}

Bytes StreamMarkRecord()
{
    return ByteWriter().U64(2).Zeros(16).Data();
}

Bytes StreamLinkedRecord(uint64_t tag, uint64_t next)
{
    return ByteWriter().U64(tag).U64(0x1111).U64(0x2222).U64(next).U64(0x4444).Data();
}

Bytes SampleStreamRecords()
{
    // Links are absolute file offsets. The linked record starts at 624 + 24 = 648; adding its 40
    // bytes and the 16 filler bytes puts the closing record at 704. The 0 passed for measuring has
    // no effect on the record's length.
    const size_t linked = kStreamRecordsOffset + StreamMarkRecord().size();
    const size_t closing = linked + StreamLinkedRecord(5, 0).size() + 16;
    return StreamMarkRecord() + StreamLinkedRecord(5, closing) + Bytes(16, '\x77') + StreamMarkRecord();
}

StreamCapture SampleStream()
{
    StreamCapture stream;
    for (uint8_t n = 0; n < 4; ++n)
    {
        const Bytes pixel{static_cast<char>(10 * n), 0x20, 0x30, 0x40};
        stream.files.emplace_back("screen-" + std::to_string(n) + ".png",
                                  PngImage(8, 4, SolidRows(8, 4, pixel)));
    }
    return stream;
}

Bytes StreamMetadataBytes(const StreamCapture& stream)
{
    ByteWriter file;
    file.Raw(Bytes(8, '\x5A'))
        .Raw(stream.signature.substr(0, 4))
        .Zeros(4 - std::min<size_t>(4, stream.signature.size()))
        .U32(0xA5A5A5A5)
        .U32(stream.formatVersion)
        .I32(stream.width)
        .I32(stream.height)
        .Zeros(28)
        .Text(stream.device, kStreamTextRoom)
        .Text(stream.gpu, kStreamTextRoom)
        .Zeros(192)
        .Text(stream.apiVersion, kStreamVersionRoom)
        .U8(stream.apiCode)
        .Zeros(103);
    // The links in the sample records are computed from this offset, so a header of another length
    // would make them point to the wrong place.
    if (file.Size() != kStreamRecordsOffset)
    {
        throw std::logic_error("StreamMetadataBytes: header is not 624 bytes");
    }
    return file.Raw(stream.records.value_or(SampleStreamRecords())).Data();
}

std::string WriteStreamCapture(const std::string& folder, const std::string& name,
                               const StreamCapture& stream)
{
    const std::string path = folder + "/" + name;
    WriteBelow(path, "metadata", StreamMetadataBytes(stream));
    for (const auto& [relative, bytes] : stream.files)
        WriteBelow(path, relative, bytes);
    return path;
}
} // namespace ZovTest
