#pragma once

#include "Utils/CaptureFileManager/src/FramefileFeatures.h"
#include "Utils/CaptureFileManager/src/GLFeatureSet.h"

namespace CaptureFilesStorage
{

// The comparable features of a frame or a device: an OpenGL half and an OpenGL ES half, of which at most
// one holds data.
class PublicGLFeatures : public IFeatures
{
public:
    bool CheckCompatibility(const IFeatures& frame, std::string& message) const override;
    ApiDescriptor GetApiDescriptor() const override;

    GLFeatureSet& GetGLFeatures() { return m_glFeatures; }
    const GLFeatureSet& GetGLFeatures() const { return m_glFeatures; }
    GLFeatureSet& GetGLESFeatures() { return m_glesFeatures; }
    const GLFeatureSet& GetGLESFeatures() const { return m_glesFeatures; }

private:
    GLFeatureSet m_glFeatures;
    GLFeatureSet m_glesFeatures;
};

} // namespace CaptureFilesStorage
