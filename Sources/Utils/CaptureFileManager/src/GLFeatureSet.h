#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace CaptureFilesStorage
{

class GLFeatureSet;

// The value GL_TEXTURE0, the reset value of the active texture unit.
constexpr int32_t kGLTexture0 = 0x84C0;

struct GLCallExtension
{
    uint32_t callId;
    const char* extension;
};

struct GLFormatExtension
{
    uint32_t format;
    const char* extension;
    uint32_t kind;
};

// One entry of the playback library's per-context bookkeeping (three 32-bit values).
struct GLContextEntry
{
    uint32_t values[3];
};

// The limits, formats and extensions of one GL context: for a frame what it uses, for a device what it
// supports. Signedness follows the comparison's rules.
class GLContextFeatures
{
public:
    // Starts in the reset state.
    explicit GLContextFeatures(GLFeatureSet* owner) : m_owner(owner) {}

    // Zeroes every number, empties every container, and restores the active texture unit.
    void Reset();

    GLFeatureSet* m_owner;
    int32_t m_apiMajor = 0;
    int32_t m_apiMinor = 0;
    int32_t m_apiKind = 0; // 0 OpenGL, anything else OpenGL ES
    uint32_t m_textureUnits = 0;
    uint32_t m_vertexAttributes = 0;
    uint32_t m_uniformVectors = 0;
    uint32_t m_lights = 0;
    uint32_t m_renderbufferSize = 0;
    uint32_t m_uniformBufferBindings = 0;
    int32_t m_viewportWidth = 0;
    int32_t m_viewportHeight = 0;
    int32_t m_texture2DSize = 0;
    int32_t m_texture3DSize = 0;
    int32_t m_drawBuffers = 0;
    int32_t m_transformFeedbackSeparateAttributes = 0;
    int32_t m_uncomparedValue = 0; // travels in the blob, never compared
    int32_t m_colorAttachments = 0;
    int32_t m_arrayTextureLayers = 0;
    uint32_t m_sampleMaskWords = 0;
    uint32_t m_vertexBindingOffset = 0;
    int32_t m_vertexAttributeStride = 0;
    int32_t m_framebufferWidth = 0;
    int32_t m_framebufferHeight = 0;
    int32_t m_framebufferSamples = 0;
    uint32_t m_workGroupCount[3] = {0, 0, 0};
    int32_t m_geometryInputComponents = 0;
    int32_t m_geometryOutputVertices = 0;
    int32_t m_geometryShaderInvocations = 0;
    int32_t m_tessellationOutputComponents = 0;
    bool m_nonPowerOfTwo2D = false;
    bool m_nonPowerOfTwo3D = false;
    std::set<uint32_t> m_textureFormats;
    std::set<uint32_t> m_compressedTextureFormats;
    std::set<uint32_t> m_binaryFormats;
    std::set<std::string> m_furtherExtensions;
    std::set<std::string> m_extensions;
    // Bookkeeping of the playback library while it fills the record; neither serialised nor compared.
    std::vector<GLContextEntry> m_entries;
    int32_t m_currentObject = 0;
    int32_t m_activeTexture = kGLTexture0;
    std::map<uint32_t, std::set<uint32_t>> m_objectFormats;
    std::set<uint32_t> m_usedObjects;
};

// A GL / GL ES feature description with the lookup tables the playback library fills it by.
class GLFeatureSet
{
public:
    GLFeatureSet();
    // Copies every member; the copied context features belong to the new set.
    GLFeatureSet(const GLFeatureSet& other);
    GLFeatureSet& operator=(const GLFeatureSet& other);
    ~GLFeatureSet() = default;

    std::vector<GLCallExtension> m_callExtensions;
    std::vector<GLFormatExtension> m_glFormats;
    std::vector<GLFormatExtension> m_glesFormats;
    std::vector<uint32_t> m_coreFormats;
    std::map<uint32_t, GLContextFeatures> m_contexts;
    GLContextFeatures m_features;
    uint32_t m_values[4] = {0, 0, 0, 0}; // for the playback library; copied, neither serialised nor compared
    bool m_hasData = false;

private:
    void AdoptContexts();
};

} // namespace CaptureFilesStorage
