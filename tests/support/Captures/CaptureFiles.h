#pragma once

#include "ByteWriter.h"
#include "CaptureImages.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace ZovTest
{
// Chunk types and subtype of the system-information chunk of Direct3D 11 and other-version frames.
constexpr uint16_t kSystemInfoChunkType = 0x0800;
constexpr uint16_t kSystemInfoChunkSubtype = 0x0101;

// Data of a system-information chunk: byte count, UTF-16LE label, byte count, UTF-16LE report.
Bytes SystemInfoChunkData(const std::u16string& label, const std::u16string& report);

// A report with every field the system-information reader fills: device "Sample PC", gpu
// "Adapter B (0x1B2C)" (the active one of two), resolution 1920 x 1080.
std::u16string SampleSystemInfo();

struct DxChunk
{
    uint16_t type = kSystemInfoChunkType;
    uint16_t subtype = kSystemInfoChunkSubtype;
    Bytes data;
};

// A Direct3D 11 or other-version frame file ("QZOV"): 296-byte header, chunk data, the chunk table
// (24-byte entries), then the BMP thumbnail. The optional fields replace what the writer would put.
struct DxFrame
{
    std::string version = "DX11";
    std::string application = "Sample.exe";
    uint32_t headerSize = 296;
    std::vector<DxChunk> chunks;
    Bytes thumbnail; // a BMP image; empty: thumbnail offset 0
    std::optional<uint32_t> chunkCount;
    std::optional<uint64_t> chunkTableOffset;
    std::optional<uint64_t> thumbnailOffset;
    std::string signature = "QZOV";
};

// A Direct3D 11 frame with a system-information chunk (SampleSystemInfo) and a 64 x 32 BMP thumbnail
// of 32 bits a pixel (CoordinateRows). Its stats: device "Sample PC", gpu "Adapter B (0x1B2C)", api
// "DirectX 11", application "Sample.exe", 1920 x 1080, thumbnail 400 x 200, size the file's length.
// SampleLegacyDxFrame is the same with the version text "DX10" (api "DirectX 10", kind 256).
DxFrame SampleDx11Frame();
DxFrame SampleLegacyDxFrame();
// SampleDx11Frame with a 64 x rows BMP thumbnail, so thumbnail 400 x (6.25 x rows). Below 128 KiB (rows
// up to 10) QML shows it without Qt converting it on its global thread pool, whose hand-offs
// ThreadSanitizer cannot see and no suppression can name: tests that show a thumbnail in QML use these.
DxFrame FlatThumbnailDx11Frame(int32_t rows);
Bytes DxFrameBytes(const DxFrame& frame);

// A Direct3D 12 frame file (signature 0xD12): 704-byte header of four 128-byte texts, the sizes and the
// thumbnail position, then the TGA thumbnail.
struct Dx12Frame
{
    std::string device = "Sample PC";
    std::string gpu = "Adapter 12";
    std::string api = "DirectX 12";
    std::string application = "Sample12.exe";
    int32_t width = 2560;
    int32_t height = 1440;
    int32_t thumbnailWidth = 0; // 0: taken from the TGA header
    int32_t thumbnailHeight = 0;
    Bytes thumbnail; // a TGA image; empty: thumbnail offset and size 0
    std::optional<uint64_t> thumbnailOffset;
    std::optional<uint64_t> thumbnailSize;
    uint32_t signature = 0xD12;
};

// A Direct3D 12 frame with a 48 x 27 TGA thumbnail of 32 bits a pixel. Its stats: the four texts above,
// 2560 x 1440, thumbnail 400 x 225.
Dx12Frame SampleDx12Frame();
Bytes Dx12FrameBytes(const Dx12Frame& frame);

// A trace folder "*.zov_trace": data/flush.txt, data/data.txt, data/info.json and the previews, each
// written only when it has a value (previews: when not empty), plus further files by relative path.
struct TraceFolder
{
    std::optional<Bytes> flushTxt = Bytes("1");
    std::optional<Bytes> dataTxt;
    std::optional<Bytes> infoJson = Bytes(); // empty, as many traces carry it
    Bytes previewBmp;
    Bytes previewTga;
    Bytes previewPng;
    std::vector<std::pair<std::string, Bytes>> files;
};

// A trace of "Sample.exe": api "Vulkan 1.3", 1920 x 1080, device "Sample PC", gpu "GPU A,GPU B" (read as
// "GPU A/GPU B"), CR LF line ends and a 64 x 32 BMP preview of 24 bits a pixel (thumbnail 400 x 200).
// SampleSystemViewTrace is the same recorded as a system view (application "System View").
TraceFolder SampleTrace();
TraceFolder SampleSystemViewTrace();
// data.txt lines for the sample traces.
Bytes TraceDataTxt(const std::string& application, const std::string& lineEnd = "\r\n");

// A stream capture folder: the file "metadata" (8-byte preamble, 616-byte header, records from offset
// 624) and the screenshots "screen-N.png".
constexpr size_t kStreamRecordsOffset = 624;
struct StreamCapture
{
    Bytes signature = Bytes("ZOV\0", 4);
    uint32_t formatVersion = 3;
    int32_t width = 1920;
    int32_t height = 1080;
    std::string device = "Sample PC";
    std::string gpu = "Sample GPU";
    std::string apiVersion = "12.0";
    uint8_t apiCode = 1;
    std::optional<Bytes> records;                     // from offset 624; none: SampleStreamRecords()
    std::vector<std::pair<std::string, Bytes>> files; // screenshots and other files, by name
};
// The records of a tag-2 record (tag and 16-byte body).
Bytes StreamMarkRecord();
// A linked record: tag and four 64-bit numbers, the third the absolute offset of the next record.
Bytes StreamLinkedRecord(uint64_t tag, uint64_t next);
// Tag 2, a tag-5 record linking over 16 unread bytes, then the closing tag 2.
Bytes SampleStreamRecords();
// A DirectX 12.0 stream of 1920 x 1080 from "Sample PC" / "Sample GPU" with the screenshots
// screen-0.png to screen-3.png (PNG of 8 x 4 pixels, solid, red channel 10 x N): screen-2.png is the one
// three quarters in; its thumbnail is 400 x 200.
StreamCapture SampleStream();
Bytes StreamMetadataBytes(const StreamCapture& stream);

// Write into folder/name (folder must exist, the file is replaced) and return the path.
std::string WriteBytes(const std::string& folder, const std::string& name, const Bytes& bytes);
std::string WriteDxFrame(const std::string& folder, const std::string& name,
                         const DxFrame& frame = SampleDx11Frame());
std::string WriteDx12Frame(const std::string& folder, const std::string& name,
                           const Dx12Frame& frame = SampleDx12Frame());
// Folder captures: folder/name is made (with missing parents); returns its path.
std::string WriteTraceFolder(const std::string& folder, const std::string& name,
                             const TraceFolder& trace = SampleTrace());
std::string WriteStreamCapture(const std::string& folder, const std::string& name,
                               const StreamCapture& stream = SampleStream());
} // namespace ZovTest
