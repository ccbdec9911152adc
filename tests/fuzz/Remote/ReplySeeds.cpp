// Writes one seed per reply type, each a piece-size byte followed by the message.
#include "WireBytes.h"

#include "Utils/CaptureFileManager/src/GLFrameFeatures.h"

#include <fstream>
#include <memory>
#include <string>

using namespace CaptureFilesStorage;
using ZovTest::WireWriter;

namespace
{
// The fuzz target turns the first byte into a piece size with piece % 16 + 1, so 0 delivers the
// message one byte at a time and 15 delivers it in pieces of 16.
void Write(const std::string& folder, const std::string& name, char piece,
           const ZovTest::WireMessage& message)
{
    std::ofstream out(folder + "/" + name, std::ios::binary);
    out.put(piece);
    out.write(message.data(), static_cast<std::streamsize>(message.size()));
}
} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
        return 1;
    const std::string folder = argv[1];
    StorageFile file;
    file.name = "frame.zov_frame";
    file.creationTime = 1700000000;
    file.lastWriteTime = 1700000100;
    file.size = 4096;
    file.kind = 1;
    // A message opens with its type as 32 bits. For a list, a 64-bit count follows and must equal
    // the number of File calls after it.
    Write(folder, "list", 15, WireWriter().U32(1).U64(2).File(file).File(file));
    Write(folder, "list-empty", 0, WireWriter().U32(1).U64(0));
    Write(folder, "error", 3, WireWriter().U32(2).U32(7));
    Write(folder, "request-error", 5, WireWriter().U32(3).U64(1).U32(8));
    Write(folder, "progress", 7, WireWriter().U32(4).U64(1).F32(0.5f));
    Write(folder, "cancelled", 9, WireWriter().U32(5).U64(1));
    Write(folder, "completed", 11, WireWriter().U32(6).U64(1));
    // The fields follow the parameters of OnDataChunk, with the bool sent as 32 bits.
    Write(folder, "chunk", 13, WireWriter().U32(8).U64(1).String("local/a").U32(1).Bytes({1, 2, 3}));
    // An empty path, so that a string of length zero is among the seeds.
    Write(folder, "deleted", 2, WireWriter().U32(9).U32(4).String("t.zov_trace").String(""));
    Write(folder, "renamed", 4, WireWriter().U32(10).U32(1).String("a").String("b"));

    FileStats stats;
    stats.api = "OpenGL ES 3.2";
    stats.application = "app";
    stats.thumbnailWidth = 2;
    stats.thumbnailHeight = 2;
    // 2 x 2 pixels of 4 bytes make 16. The begin and end pointers must span exactly this buffer,
    // as the listener in the fuzz target aborts on any other length.
    stats.thumbnail = std::make_shared<std::vector<unsigned char>>(16, 0x80);
    stats.thumbnailBegin = stats.thumbnail->data();
    stats.thumbnailEnd = stats.thumbnailBegin + 16;
    Write(folder, "stats-thumbnail", 6, WireWriter().U32(7).U64(1).Stats(stats));
    auto features = std::make_shared<GLFrameSpecificFeatures>();
    features->GetFeatureSet().m_hasData = true;
    features->GetFeatureSet().m_features.m_apiKind = 1;
    features->GetFeatureSet().m_features.m_textureFormats = {0x8058};
    features->GetFeatureSet().m_features.m_extensions = {"GL_OES_texture_3D"};
    stats.features = features;
    // The stats still hold the thumbnail from the seed before, so this message carries both a
    // thumbnail and features.
    Write(folder, "stats-features", 15, WireWriter().U32(7).U64(1).Stats(stats));
    return 0;
}
