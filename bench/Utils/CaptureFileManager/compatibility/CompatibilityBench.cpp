/*
 * Times two parts of the GL compatibility code: the lookup of an enum's name and the check of a
 * frame's needs against a device. For the check, Fill builds both sides from the same formulas and
 * a scale, 2 for the frame and 1 for the device, so that the frame asks for more throughout. The
 * sets are built before the timed loop, so only the check itself is measured.
 */
#include "Utils/CaptureFileManager/compatibility/GLEnumName.h"
#include "Utils/CaptureFileManager/src/GLFrameFeatures.h"
#include "Utils/CaptureFileManager/src/PublicGLFeatures.h"

#include <benchmark/benchmark.h>

#include <string>

using namespace CaptureFilesStorage;

namespace
{
// Target: under 100 ns a lookup. Values spread over the registry's range, named and unnamed.
void BM_GLEnumName(benchmark::State& state)
{
    uint32_t value = 0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(GLEnumName(value));
        // The step 753 and the modulus 107264 (256 x 419) share no factor, so the walk meets every
        // value below 0x1A300 once before it repeats.
        value = (value + 0x2F1) % 0x1A300;
    }
}
BENCHMARK(BM_GLEnumName);

// A frame that needs more than the device has everywhere: every limit, 200 formats of each list and 300
// extension names, half of them missing on the device.
void Fill(GLFeatureSet& set, uint32_t scale)
{
    set.m_hasData = true;
    GLContextFeatures& c = set.m_features;
    c.m_apiKind = 1;
    c.m_apiMajor = 3;
    c.m_apiMinor = 2;
    const auto s = static_cast<int32_t>(scale);
    c.m_textureUnits = c.m_vertexAttributes = c.m_uniformVectors = c.m_lights = 16 * scale;
    c.m_renderbufferSize = c.m_uniformBufferBindings = c.m_sampleMaskWords = c.m_vertexBindingOffset =
        64 * scale;
    c.m_viewportWidth = c.m_viewportHeight = c.m_texture2DSize = c.m_texture3DSize = 2048 * s;
    c.m_drawBuffers = c.m_transformFeedbackSeparateAttributes = c.m_colorAttachments = 4 * s;
    c.m_arrayTextureLayers = c.m_vertexAttributeStride = c.m_framebufferWidth = c.m_framebufferHeight =
        512 * s;
    c.m_framebufferSamples = 4 * s;
    c.m_workGroupCount[0] = c.m_workGroupCount[1] = c.m_workGroupCount[2] = 1000 * scale;
    c.m_geometryInputComponents = c.m_geometryOutputVertices = c.m_geometryShaderInvocations = 32 * s;
    c.m_tessellationOutputComponents = 64 * s;
    // True for the frame and false for the device, so these two features are missing as well.
    c.m_nonPowerOfTwo2D = c.m_nonPowerOfTwo3D = scale > 1;
    for (uint32_t i = 0; i < 200; ++i)
    {
        // The frame takes the offsets 0 to 199, the device the even ones from 0 to 398. They share
        // 0, 2, ... 198, so 100 of the frame's 200 formats are missing. The largest offset, 398
        // (0x18E), keeps the three ranges below from overlapping.
        const uint32_t step = scale > 1 ? i : 2 * i;
        c.m_textureFormats.insert(0x8000 + step);
        c.m_compressedTextureFormats.insert(0x8C00 + step);
        c.m_binaryFormats.insert(0x8F00 + step);
    }
    for (uint32_t i = 0; i < 300; ++i)
        c.m_extensions.insert("GL_EXT_feature_" + std::to_string(scale > 1 ? i : 2 * i));
}

// Target: under 1 ms for two full feature sets.
void BM_CheckCompatibilityOfFullSets(benchmark::State& state)
{
    GLFrameSpecificFeatures frame;
    Fill(frame.GetFeatureSet(), 2);
    PublicGLFeatures device;
    Fill(device.GetGLESFeatures(), 1);
    const std::shared_ptr<IFeatures> frameFeatures = frame.CreateFeatures();
    std::string message;
    for (auto _ : state)
        benchmark::DoNotOptimize(device.CheckCompatibility(*frameFeatures, message));
    // The length of the text as the last call left it.
    state.counters["message_bytes"] = static_cast<double>(message.size());
}
BENCHMARK(BM_CheckCompatibilityOfFullSets)->Unit(benchmark::kMicrosecond);
} // namespace
