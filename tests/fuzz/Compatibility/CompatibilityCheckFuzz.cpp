// Input: a 32-bit little-endian length n, the frame's features blob of n bytes, the device's blob.
#include "Utils/CaptureFileManager/compatibility/GLCompatibilityCheck.h"
#include "Utils/CaptureFileManager/compatibility/GlesCompatibilityCheckHandler.h"
#include "Utils/CaptureFileManager/src/GLFrameFeatures.h"
#include "Utils/CaptureFileManager/src/PublicGLFeatures.h"

#include <cstdlib>

using namespace CaptureFilesStorage;

namespace
{
bool Decode(GLFrameSpecificFeatures& features, const uint8_t* begin, const uint8_t* end)
{
    // Deserialize moves begin forward, so the second test, which must run after it, rejects a blob
    // with bytes left over.
    return features.Deserialize(begin, end) && begin == end;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 4)
        return 0;
    // The remainder keeps the length between 0 and size - 4, so the frame blob fits behind the
    // prefix. With size 10, a length of 9 becomes 9 % 7 = 2, leaving 4 bytes for the device. The
    // cast keeps the top byte from being shifted into an int's sign bit.
    const size_t frameSize =
        (data[0] | (data[1] << 8) | (data[2] << 16) | (size_t(data[3]) << 24)) % (size - 3);
    const uint8_t* frameBlob = data + 4;
    GLFrameSpecificFeatures frame;
    GLFrameSpecificFeatures device;
    if (!Decode(frame, frameBlob, frameBlob + frameSize) ||
        !Decode(device, frameBlob + frameSize, data + size))
        return 0;
    const std::shared_ptr<IFeatures> frameFeatures = frame.CreateFeatures();
    PublicGLFeatures deviceFeatures;
    // The device gets the same set for both APIs, so either kind of frame has something to be
    // compared with.
    deviceFeatures.GetGLFeatures() = device.GetFeatureSet();
    deviceFeatures.GetGLESFeatures() = device.GetFeatureSet();
    std::string message;
    const bool compatible = frameFeatures ? deviceFeatures.CheckCompatibility(*frameFeatures, message)
                                          : deviceFeatures.CheckCompatibility(PublicGLFeatures(), message);
    // A finding always has its words, and no words come without a finding.
    if (compatible != message.empty())
        std::abort();
    GlesCompatibilityCheckHandler verbose(false);
    CompareGLFeatureSets(frame.GetFeatureSet(), device.GetFeatureSet(), verbose);
    // Four spaces are this handler's text when there is no finding, so result and text must agree
    // in both directions.
    if (verbose.GetResult() != (verbose.GetResultText() == "    "))
        std::abort();
    return 0;
}
