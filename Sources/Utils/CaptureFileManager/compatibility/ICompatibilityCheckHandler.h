/*
 * Defines the contract between the feature comparison and whatever records its outcome.
 * CompareGLFeatureSets calls SetApi first and then one operation per finding, or per item for
 * formats and extensions; an implementation such as GlesCompatibilityCheckHandler turns these
 * calls into output. No operation returns a value, so a handler cannot steer or stop the
 * comparison through a result.
 */
#pragma once

#include <cstdint>
#include <string>

namespace CaptureFilesStorage
{

// The API a frame was recorded with.
struct ApiRecord
{
    int32_t major = 0;
    int32_t minor = 0;
    int32_t kind = 0; // 0 OpenGL, any other value OpenGL ES
};

// Which geometry-shader limit OnGeometryLimitExceeded reports.
enum GeometryLimit : int32_t
{
    // CompareShaderStageLimits casts an array index from 0 to 2 to this enum, so the values must
    // stay in step with its array.
    GeometryInputComponents = 0,
    GeometryOutputVertices = 1,
    GeometryShaderInvocations = 2,
};

// Receives the shortfalls of a device against a frame's requirements, one operation per kind of finding,
// in the order the comparison finds them. Values come frame first, device second.
class ICompatibilityCheckHandler
{
public:
    virtual void SetApi(const ApiRecord& api) = 0;
    virtual void OnTextureUnitsExceeded(uint32_t frame, uint32_t device) = 0;
    virtual void OnVertexAttributesExceeded(uint32_t frame, uint32_t device) = 0;
    virtual void OnUniformVectorsExceeded(uint32_t frame, uint32_t device) = 0;
    virtual void OnLightsExceeded(uint32_t frame, uint32_t device) = 0;
    // Reported when either dimension is too large, so one of the two pairs may be within the
    // limit.
    virtual void OnViewportExceeded(int32_t frameWidth, int32_t frameHeight, int32_t deviceWidth,
                                    int32_t deviceHeight) = 0;
    virtual void OnTexture2DSizeExceeded(int32_t frame, int32_t device) = 0;
    virtual void OnTexture3DSizeExceeded(int32_t frame, int32_t device) = 0;
    virtual void OnNonPowerOfTwo2D() = 0;
    virtual void OnNonPowerOfTwo3D() = 0;
    // Called once per format, in ascending order, as are the compressed and binary operations.
    virtual void OnUnsupportedTextureFormat(uint32_t format) = 0;
    virtual void OnUnsupportedCompressedFormat(uint32_t format) = 0;
    // Called once per name, after vendor spellings of the geometry and tessellation extensions
    // have been replaced by the EXT ones.
    virtual void OnUnsupportedExtension(std::string name) = 0;
    virtual void OnUnsupportedBinaryFormat(uint32_t format) = 0;
    virtual void OnUnsupportedApiVersion(int32_t major, int32_t minor, bool byDevice) = 0;
    virtual void OnMultiContext() = 0;
    virtual void OnRenderbufferSizeExceeded(uint32_t frame, uint32_t device) = 0;
    virtual void OnColorAttachmentsExceeded(int32_t frame, int32_t device) = 0;
    virtual void OnArrayTextureLayersExceeded(int32_t frame, int32_t device) = 0;
    virtual void OnDrawBuffersExceeded(int32_t frame, int32_t device) = 0;
    virtual void OnTransformFeedbackAttributesExceeded(int32_t frame, int32_t device) = 0;
    virtual void OnUniformBufferBindingsExceeded(uint32_t frame, uint32_t device) = 0;
    virtual void OnFramebufferWidthExceeded(int32_t frame, int32_t device) = 0;
    virtual void OnFramebufferHeightExceeded(int32_t frame, int32_t device) = 0;
    virtual void OnFramebufferSamplesExceeded(int32_t frame, int32_t device) = 0;
    virtual void OnSampleMaskWordsExceeded(uint32_t frame, uint32_t device) = 0;
    virtual void OnVertexBindingOffsetExceeded(uint32_t frame, uint32_t device) = 0;
    virtual void OnVertexAttributeStrideExceeded(int32_t frame, int32_t device) = 0;
    // Carries all three axes even if a single one exceeds its limit.
    virtual void OnWorkGroupCountExceeded(const uint32_t (&frame)[3], const uint32_t (&device)[3]) = 0;
    virtual void OnGeometryLimitExceeded(int32_t frame, int32_t device, GeometryLimit limit) = 0;
    virtual void OnTessellationOutputExceeded(int32_t frame, int32_t device) = 0;
    // Virtual, so that deleting an implementation through this interface runs its own destructor.
    virtual ~ICompatibilityCheckHandler() = default;
};

} // namespace CaptureFilesStorage
