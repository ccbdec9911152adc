// Writes pairs of features blobs (frame, device) behind the frame blob's length.
#include "Utils/CaptureFileManager/src/GLFrameFeatures.h"

#include <fstream>
#include <string>
#include <vector>

using CaptureFilesStorage::GLContextFeatures;
using CaptureFilesStorage::GLFrameSpecificFeatures;

namespace
{
std::vector<uint8_t> Blob(const GLFrameSpecificFeatures& features)
{
    // The buffer is sized first, because Serialize gets a bare pointer and can't check for room.
    std::vector<uint8_t> blob(features.GetSerializedSize());
    features.Serialize(blob.data());
    return blob;
}

void Write(const std::string& path, const GLFrameSpecificFeatures& frame,
           const GLFrameSpecificFeatures& device)
{
    const std::vector<uint8_t> frameBlob = Blob(frame);
    const std::vector<uint8_t> deviceBlob = Blob(device);
    std::vector<uint8_t> bytes;
    // Lowest byte first, to match how the fuzz target puts the length together: 300 is written as
    // 2C 01 00 00.
    for (int i = 0; i < 4; ++i)
        bytes.push_back(static_cast<uint8_t>(frameBlob.size() >> (8 * i)));
    bytes.insert(bytes.end(), frameBlob.begin(), frameBlob.end());
    bytes.insert(bytes.end(), deviceBlob.begin(), deviceBlob.end());
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Scale drives the limits, so two sets with different scales disagree in many members at once.
// Scale 2 gives 16 texture units and a 2D size of 4096, scale 1 gives 8 and 2048. One texture
// format and one extension also depend on it, while the others are shared.
void Describe(GLFrameSpecificFeatures& features, int32_t kind, int32_t major, uint32_t scale)
{
    features.GetFeatureSet().m_hasData = true;
    GLContextFeatures& c = features.GetFeatureSet().m_features;
    c.m_apiKind = kind;
    c.m_apiMajor = major;
    c.m_apiMinor = 1;
    c.m_textureUnits = 8 * scale;
    c.m_texture2DSize = static_cast<int32_t>(2048 * scale);
    c.m_workGroupCount[0] = 1000 * scale;
    c.m_geometryInputComponents = static_cast<int32_t>(32 * scale);
    c.m_textureFormats = {0x1908, 0x8058 + scale};
    c.m_binaryFormats = {0x8740 + scale};
    c.m_extensions = {"GL_QUORVEL_geometry_shader", "GL_ARB_compute_shader",
                      "GL_EXT_x" + std::to_string(scale)};
}
} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
        return 1;
    const std::string folder = argv[1];
    for (int32_t kind : {0, 1})
    {
        GLFrameSpecificFeatures frame;
        GLFrameSpecificFeatures device;
        // The frame is described with twice the device's limits, so the pair file has differences
        // to find; the same file compares a set with itself and has none.
        Describe(frame, kind, 3, 2);
        Describe(device, kind, 3, 1);
        Write(folder + "/pair-" + std::to_string(kind), frame, device);
        Write(folder + "/same-" + std::to_string(kind), frame, frame);
    }
    return 0;
}
