#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace CaptureFilesStorage
{

// What IFeatures::GetApiDescriptor answers: the API family and details of that family.
struct ApiDescriptor
{
    int32_t apiFamily = 0;
    int32_t value1 = 0;
    int32_t value2 = 0;
    bool flag = false;
};

// The comparable view of a frame's requirements or of a device's features.
class IFeatures
{
public:
    virtual ~IFeatures() = default;
    // Called on the device's features with the frame's; true when the device can replay the frame,
    // otherwise `message` explains why not.
    virtual bool CheckCompatibility(const IFeatures& frame, std::string& message) const = 0;
    virtual ApiDescriptor GetApiDescriptor() const = 0;
};

// A frame's feature requirements, carried in FileStats and stored or sent as the features blob.
class FramefileSpecificFeatures
{
public:
    virtual ~FramefileSpecificFeatures() = default;
    virtual size_t GetSerializedSize() const = 0;
    // `out` holds at least GetSerializedSize() bytes; exactly that many are written.
    virtual void Serialize(uint8_t* out) const = 0;
    // Reads a blob from [cursor, end); on success the cursor stands just behind it.
    virtual bool Deserialize(const uint8_t*& cursor, const uint8_t* end) = 0;
    // Empty when the record describes nothing.
    virtual std::shared_ptr<IFeatures> CreateFeatures() const = 0;
};

} // namespace CaptureFilesStorage
