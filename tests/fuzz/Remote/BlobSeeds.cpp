// Writes features blobs: a fresh record, one with formats and names, and one of each API kind.
#include "Utils/CaptureFileManager/src/GLFrameFeatures.h"

#include <fstream>
#include <string>
#include <vector>

using CaptureFilesStorage::GLFrameSpecificFeatures;

namespace
{
// Serialize is given no length, so the buffer must be sized by GetSerializedSize on the same,
// unchanged features.
void Write(const std::string& folder, const std::string& name, const GLFrameSpecificFeatures& features)
{
    std::vector<uint8_t> blob(features.GetSerializedSize());
    features.Serialize(blob.data());
    std::ofstream(folder + "/" + name, std::ios::binary)
        .write(reinterpret_cast<const char*>(blob.data()), static_cast<std::streamsize>(blob.size()));
}
} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
        return 1;
    const std::string folder = argv[1];
    GLFrameSpecificFeatures features;
    Write(folder, "fresh", features);
    // A reference into the features, not a copy: each later Write includes the changes made so
    // far. The "gles" blob therefore still has the formats and extensions set for "gl", with only
    // the API kind and one work group count changed.
    auto& c = features.GetFeatureSet().m_features;
    features.GetFeatureSet().m_hasData = true;
    c.m_apiMajor = 3;
    c.m_apiMinor = 2;
    c.m_textureFormats = {0x8058, 0x1908};
    c.m_compressedTextureFormats = {0x8D64, 0x83F0};
    c.m_binaryFormats = {0x8740};
    c.m_extensions = {"GL_OES_texture_3D", "GL_EXT_geometry_shader"};
    Write(folder, "gl", features);
    c.m_apiKind = 1;
    c.m_workGroupCount[0] = 65535;
    Write(folder, "gles", features);
    return 0;
}
