#pragma once

#include "Utils/CaptureFileManager/src/FramefileFeatures.h"
#include "Utils/CaptureFileManager/src/GLFeatureSet.h"

namespace CaptureFilesStorage
{

// The feature requirements of a GL / GL ES frame: one feature set, filled by the playback library or read
// from a features blob.
class GLFrameSpecificFeatures : public FramefileSpecificFeatures
{
public:
    size_t GetSerializedSize() const override;
    void Serialize(uint8_t* out) const override;
    bool Deserialize(const uint8_t*& cursor, const uint8_t* end) override;
    std::shared_ptr<IFeatures> CreateFeatures() const override;

    GLFeatureSet& GetFeatureSet() { return m_featureSet; }
    const GLFeatureSet& GetFeatureSet() const { return m_featureSet; }

private:
    GLFeatureSet m_featureSet;
};

} // namespace CaptureFilesStorage
