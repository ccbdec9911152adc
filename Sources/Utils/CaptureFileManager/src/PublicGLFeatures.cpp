#include "Utils/CaptureFileManager/src/PublicGLFeatures.h"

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
    const auto* glFrame = dynamic_cast<const PublicGLFeatures*>(&frame);
    if (frame.GetApiDescriptor().apiFamily != kGLApiFamily || !glFrame)
    {
        message = "Incompatible API versions";
        return false;
    }
    if (!glFrame->m_glFeatures.m_hasData && !glFrame->m_glesFeatures.m_hasData)
        return true;
    // The limit-by-limit comparison of the two halves is not available in this library yet: without it a
    // frame that needs something cannot be confirmed as replayable.
    return false;
}

} // namespace CaptureFilesStorage
