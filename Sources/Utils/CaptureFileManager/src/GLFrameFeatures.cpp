/*
 * Turns a frame's feature set into a public features object, assigning it to the GL or GL ES side
 * by API kind.
 */
#include "Utils/CaptureFileManager/src/GLFrameFeatures.h"

#include "Utils/CaptureFileManager/src/PublicGLFeatures.h"

namespace CaptureFilesStorage
{

std::shared_ptr<IFeatures> GLFrameSpecificFeatures::CreateFeatures() const
{
    // Callers get a null pointer when no data was filled in.
    if (!m_featureSet.m_hasData)
        return {};
    auto features = std::make_shared<PublicGLFeatures>();
    if (m_featureSet.m_features.m_apiKind == 0)
        features->GetGLFeatures() = m_featureSet;
    else
        features->GetGLESFeatures() = m_featureSet;
    return features;
}

} // namespace CaptureFilesStorage
