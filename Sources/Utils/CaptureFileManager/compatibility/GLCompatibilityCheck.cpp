/*
 * Compares what a captured frame needs with what a device offers and turns shortfalls into calls
 * on the handler. CompareGLFeatureSets hands over the frame's API first and stops if the device
 * cannot run it; numeric limits, work groups, non-power-of-two textures, formats, shader stage
 * limits and extensions then follow in that order. The order of the calls is the order of the
 * findings in the handler's output. The set of missing extensions is computed once and used twice:
 * to choose the shader stages whose limits are compared, and then to report the names.
 */
#include "Utils/CaptureFileManager/compatibility/GLCompatibilityCheck.h"

#include "Utils/CaptureFileManager/src/GLFeatureSet.h"

#include <algorithm>
#include <iterator>

namespace CaptureFilesStorage
{
namespace
{
// MissingExtensions turns these two spellings into the EXT names below, so the later lookups by
// name need to know one spelling per stage.
const char kQuorvelGeometry[] = "GL_QUORVEL_geometry_shader";
const char kQuorvelTessellation[] = "GL_QUORVEL_tessellation";
const char kGeometryShader[] = "GL_EXT_geometry_shader";
const char kTessellationShader[] = "GL_EXT_tessellation_shader";
const char kComputeShader[] = "GL_ARB_compute_shader";

// The API kinds must be equal, then the version is compared major first. For a frame of 3.1, a
// device of 3.2 passes on the minor number, 4.0 passes on the major number alone, and 3.0 fails.
bool SupportsApi(const GLContextFeatures& frame, const GLContextFeatures& device)
{
    if (device.m_apiKind != frame.m_apiKind)
        return false;
    return device.m_apiMajor > frame.m_apiMajor ||
           (device.m_apiMajor == frame.m_apiMajor && device.m_apiMinor >= frame.m_apiMinor);
}

// Calls report(frame, device) for one member when the frame's value is greater.
template<typename T, typename Report>
void CompareLimit(T GLContextFeatures::*member, const GLContextFeatures& frame,
                  const GLContextFeatures& device, Report report)
{
    // A value equal to the device's is within the limit: 16 against 16 reports nothing, 17 against
    // 16 does.
    if (frame.*member > device.*member)
        report(frame.*member, device.*member);
}

void CompareLimits(const GLContextFeatures& f, const GLContextFeatures& d, ICompatibilityCheckHandler& h)
{
    using C = GLContextFeatures;
    using H = ICompatibilityCheckHandler;
    // Turns a handler operation into the two-argument callable that CompareLimit expects. The
    // generic parameters let one adapter serve the int32_t and the uint32_t operations alike.
    const auto to = [&h](auto operation)
    {
        // The operation is captured by value because the returned lambda outlives the parameter it
        // came from; the handler is captured by reference and outlives both.
        return [&h, operation](auto a, auto b)
        {
            (h.*operation)(a, b);
        };
    };
    CompareLimit(&C::m_textureUnits, f, d, to(&H::OnTextureUnitsExceeded));
    CompareLimit(&C::m_vertexAttributes, f, d, to(&H::OnVertexAttributesExceeded));
    CompareLimit(&C::m_uniformVectors, f, d, to(&H::OnUniformVectorsExceeded));
    CompareLimit(&C::m_lights, f, d, to(&H::OnLightsExceeded));
    // The viewport is one finding with four values, so it bypasses CompareLimit. A 1920x1080 frame
    // on a 2048x1024 device is reported once, for its height, with both sizes complete.
    if (f.m_viewportWidth > d.m_viewportWidth || f.m_viewportHeight > d.m_viewportHeight)
        h.OnViewportExceeded(f.m_viewportWidth, f.m_viewportHeight, d.m_viewportWidth, d.m_viewportHeight);
    CompareLimit(&C::m_texture2DSize, f, d, to(&H::OnTexture2DSizeExceeded));
    CompareLimit(&C::m_texture3DSize, f, d, to(&H::OnTexture3DSizeExceeded));
    CompareLimit(&C::m_renderbufferSize, f, d, to(&H::OnRenderbufferSizeExceeded));
    CompareLimit(&C::m_colorAttachments, f, d, to(&H::OnColorAttachmentsExceeded));
    CompareLimit(&C::m_arrayTextureLayers, f, d, to(&H::OnArrayTextureLayersExceeded));
    CompareLimit(&C::m_drawBuffers, f, d, to(&H::OnDrawBuffersExceeded));
    CompareLimit(&C::m_transformFeedbackSeparateAttributes, f, d,
                 to(&H::OnTransformFeedbackAttributesExceeded));
    CompareLimit(&C::m_uniformBufferBindings, f, d, to(&H::OnUniformBufferBindingsExceeded));
    // Unlike the viewport, framebuffer width and height are separate findings, so a frame can
    // cause both.
    CompareLimit(&C::m_framebufferWidth, f, d, to(&H::OnFramebufferWidthExceeded));
    CompareLimit(&C::m_framebufferHeight, f, d, to(&H::OnFramebufferHeightExceeded));
    CompareLimit(&C::m_framebufferSamples, f, d, to(&H::OnFramebufferSamplesExceeded));
    CompareLimit(&C::m_sampleMaskWords, f, d, to(&H::OnSampleMaskWordsExceeded));
    CompareLimit(&C::m_vertexBindingOffset, f, d, to(&H::OnVertexBindingOffsetExceeded));
    CompareLimit(&C::m_vertexAttributeStride, f, d, to(&H::OnVertexAttributeStrideExceeded));
}

void CompareWorkGroups(const GLContextFeatures& f, const GLContextFeatures& d, ICompatibilityCheckHandler& h)
{
    for (int axis = 0; axis < 3; ++axis)
    {
        if (f.m_workGroupCount[axis] > d.m_workGroupCount[axis])
        {
            // The first axis over the limit reports all three counts, and the return keeps a later
            // axis from repeating the finding. Frame (8, 300, 300) against device (256, 256, 256)
            // reports at axis 1 and never reaches axis 2.
            h.OnWorkGroupCountExceeded(f.m_workGroupCount, d.m_workGroupCount);
            return;
        }
    }
}

// Calls report on every value of the frame's set that the device's set lacks, ascending.
template<typename Report>
void CompareFormats(const std::set<uint32_t>& frame, const std::set<uint32_t>& device, Report report)
{
    for (uint32_t format : frame)
    {
        if (device.count(format) == 0)
            report(format);
    }
}

void Rename(std::set<std::string>& names, const char* from, const char* to)
{
    // If the target name is already in the set, the insert does nothing, so two spellings of one
    // extension end as a single entry.
    if (names.erase(from) != 0)
        names.insert(to);
}

std::set<std::string> MissingExtensions(const GLContextFeatures& f, const GLContextFeatures& d)
{
    std::set<std::string> missing;
    for (const std::set<std::string>* names : {&f.m_furtherExtensions, &f.m_extensions})
    {
        // set_difference needs both ranges sorted alike, which std::set guarantees. Inserting into
        // a set also merges a name that occurs in both of the frame's sets.
        std::set_difference(names->begin(), names->end(), d.m_extensions.begin(), d.m_extensions.end(),
                            std::inserter(missing, missing.end()));
    }
    // Renaming follows the difference, so the frame's own spelling is what gets looked up in the
    // device's set.
    Rename(missing, kQuorvelGeometry, kGeometryShader);
    Rename(missing, kQuorvelTessellation, kTessellationShader);
    return missing;
}

void CompareShaderStageLimits(const GLContextFeatures& f, const GLContextFeatures& d,
                              const std::set<std::string>& missing, ICompatibilityCheckHandler& h)
{
    // A stage whose extension is missing is skipped here; its name goes on to ReportsExtension
    // instead.
    if (missing.count(kGeometryShader) == 0)
    {
        // The order must match the values of GeometryLimit, because the array index is cast to
        // that enum: index 1 is the output vertices in both.
        const int32_t GLContextFeatures::*limits[] = {&GLContextFeatures::m_geometryInputComponents,
                                                      &GLContextFeatures::m_geometryOutputVertices,
                                                      &GLContextFeatures::m_geometryShaderInvocations};
        for (int32_t index = 0; index < 3; ++index)
        {
            CompareLimit(limits[index], f, d,
                         [&h, index](int32_t a, int32_t b)
                         { h.OnGeometryLimitExceeded(a, b, static_cast<GeometryLimit>(index)); });
        }
    }
    if (missing.count(kTessellationShader) == 0)
    {
        CompareLimit(&GLContextFeatures::m_tessellationOutputComponents, f, d,
                     [&h](int32_t a, int32_t b) { h.OnTessellationOutputExceeded(a, b); });
    }
}

// A device that has the stage's limits supports the stage, whatever its extension names say.
bool ReportsExtension(const std::string& name, const GLContextFeatures& d)
{
    if (name == kComputeShader)
        return d.m_workGroupCount[0] == 0;
    if (name == kGeometryShader)
        return d.m_geometryInputComponents == 0;
    if (name == kTessellationShader)
        return d.m_tessellationOutputComponents == 0;
    // Other extensions have no limit here that could prove support, so the missing name alone is
    // enough.
    return true;
}
} // namespace

void CompareGLFeatureSets(const GLFeatureSet& frame, const GLFeatureSet& device,
                          ICompatibilityCheckHandler& handler)
{
    const GLContextFeatures& f = frame.m_features;
    const GLContextFeatures& d = device.m_features;
    // Must come before the findings, since the handler may choose its wording by the API kind. The
    // braces follow the field order of ApiRecord.
    handler.SetApi({f.m_apiMajor, f.m_apiMinor, f.m_apiKind});
    if (frame.m_contexts.size() > 2)
        handler.OnMultiContext();
    if (!SupportsApi(f, d))
    {
        handler.OnUnsupportedApiVersion(f.m_apiMajor, f.m_apiMinor, true);
        return;
    }
    CompareLimits(f, d, handler);
    CompareWorkGroups(f, d, handler);
    if (f.m_nonPowerOfTwo2D && !d.m_nonPowerOfTwo2D)
        handler.OnNonPowerOfTwo2D();
    if (f.m_nonPowerOfTwo3D && !d.m_nonPowerOfTwo3D)
        handler.OnNonPowerOfTwo3D();
    // The three format sets are reported one after another, not interleaved, because a handler may
    // append the items to a running list.
    CompareFormats(f.m_textureFormats, d.m_textureFormats,
                   [&handler](uint32_t format) { handler.OnUnsupportedTextureFormat(format); });
    CompareFormats(f.m_compressedTextureFormats, d.m_compressedTextureFormats,
                   [&handler](uint32_t format) { handler.OnUnsupportedCompressedFormat(format); });
    CompareFormats(f.m_binaryFormats, d.m_binaryFormats,
                   [&handler](uint32_t format) { handler.OnUnsupportedBinaryFormat(format); });
    const std::set<std::string> missing = MissingExtensions(f, d);
    // This tests the frame's version, not the device's. A 2.0 frame skips the stage limits, but
    // its missing extensions are still reported below.
    if (f.m_apiMajor >= 3)
        CompareShaderStageLimits(f, d, missing, handler);
    for (const std::string& name : missing)
    {
        if (ReportsExtension(name, d))
            handler.OnUnsupportedExtension(name);
    }
}

} // namespace CaptureFilesStorage
