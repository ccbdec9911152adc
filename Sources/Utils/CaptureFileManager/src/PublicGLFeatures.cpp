/*
 * Decides whether a frame's OpenGL or OpenGL ES features fit this object's, comparing only the
 * half the frame filled.
 */
#include "Utils/CaptureFileManager/src/PublicGLFeatures.h"

#include "Utils/CaptureFileManager/compatibility/GLCompatibilityCheck.h"
#include "Utils/CaptureFileManager/compatibility/GlesCompatibilityCheckHandler.h"

namespace CaptureFilesStorage
{
namespace
{
constexpr int32_t kGLApiFamily = 2;
}

ApiDescriptor PublicGLFeatures::GetApiDescriptor() const
{
    return {kGLApiFamily, -1, -1, false};
}

bool PublicGLFeatures::CheckCompatibility(const IFeatures& frame, std::string& message) const
{
    message.clear();
    // A pointer cast gives null for another IFeatures type, so a matching family number alone
    // never leads to the member reads below.
    const auto* glFrame = dynamic_cast<const PublicGLFeatures*>(&frame);
    if (frame.GetApiDescriptor().apiFamily != kGLApiFamily || !glFrame)
    {
        message = "Incompatible API versions";
        return false;
    }
    // The OpenGL half wins if both hold data; a frame with neither passes with an empty message.
    const bool gl = glFrame->m_glFeatures.m_hasData;
    if (!gl && !glFrame->m_glesFeatures.m_hasData)
        return true;
    GlesCompatibilityCheckHandler handler(true);
    if (gl)
        CompareGLFeatureSets(glFrame->m_glFeatures, m_glFeatures, handler);
    else
        CompareGLFeatureSets(glFrame->m_glesFeatures, m_glesFeatures, handler);
    message = handler.GetResultText();
    return handler.GetResult();
}

} // namespace CaptureFilesStorage
