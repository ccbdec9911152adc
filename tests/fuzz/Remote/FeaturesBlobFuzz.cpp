/*
 * Checks that a features blob which can be read survives being written and read again. Rejected
 * inputs end the run early. An accepted input may have bytes left over, but its rewritten form
 * must be read to the last byte.
 */
#include "Utils/CaptureFileManager/src/GLFrameFeatures.h"

#include <cstdlib>
#include <vector>

using CaptureFilesStorage::GLFrameSpecificFeatures;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    GLFrameSpecificFeatures features;
    const uint8_t* cursor = data;
    if (!features.Deserialize(cursor, data + size))
        return 0;
    // Deserialize moves the cursor, which may reach the end of the input but not pass it.
    if (cursor < data || cursor > data + size)
        std::abort();
    // What was read writes back in its normal form, which reads back unchanged.
    std::vector<uint8_t> blob(features.GetSerializedSize());
    features.Serialize(blob.data());
    GLFrameSpecificFeatures again;
    const uint8_t* begin = blob.data();
    if (!again.Deserialize(begin, blob.data() + blob.size()) || begin != blob.data() + blob.size())
        std::abort();
    std::vector<uint8_t> second(again.GetSerializedSize());
    again.Serialize(second.data());
    if (second != blob)
        std::abort();
    features.CreateFeatures();
    return 0;
}
