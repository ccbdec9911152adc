// A stand-in for the GL frame playback library: what it answers depends on the capture's file name, so
// one library serves every case of the parser's tests.
//   "failing"  sets the API text and fails (result 7)
//   "short"    succeeds with a blob one byte shorter than its fixed part
//   "trailing" succeeds with a good blob followed by a stray byte
//   "silent"   succeeds without handing over a blob
//   otherwise  succeeds with the API text "OpenGL ES 3.1" and the blob of SampleBlob
#include "Utils/CaptureFileManager/src/FramefileFeaturesEntry.h"

#include <cstring>
#include <string>
#include <vector>

namespace
{
void Put(std::vector<uint8_t>& blob, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        blob.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// GL ES 3.1, 16 texture units, 4096 for the 2D texture size, formats 0x1908 and 0x8058, the extension
// "GL_OES_texture_3D"; every other value 0.
std::vector<uint8_t> SampleBlob()
{
    std::vector<uint8_t> blob;
    Put(blob, 1); // has data
    Put(blob, 3);
    Put(blob, 1);
    Put(blob, 1);  // kind: OpenGL ES
    Put(blob, 16); // texture units
    for (int offset = 20; offset < 48; offset += 4)
        Put(blob, 0);
    Put(blob, 4096); // 2D texture size, offset 48
    for (int offset = 52; offset < 136; offset += 4)
        Put(blob, 0);
    Put(blob, 2);
    Put(blob, 0x1908);
    Put(blob, 0x8058);
    Put(blob, 0); // compressed formats
    Put(blob, 0); // binary formats
    Put(blob, 1);
    const char name[] = "GL_OES_texture_3D";
    blob.insert(blob.end(), name, name + sizeof(name));
    return blob;
}

bool Named(const char* path, const char* word)
{
    const char* slash = std::strrchr(path, '/');
    return std::strstr(slash != nullptr ? slash + 1 : path, word) != nullptr;
}

void SetApi(const ZovFramefileFeaturesSink* sink, const char* text)
{
    sink->SetApi(sink->context, text, std::strlen(text));
}
} // namespace

extern "C" __attribute__((visibility("default"))) int32_t
GetFramefileFeatures(const char* path, const char* api, const ZovFramefileFeaturesSink* sink)
{
    if (path == nullptr || api == nullptr || sink == nullptr)
        return 1;
    std::vector<uint8_t> blob = SampleBlob();
    if (Named(path, "failing"))
    {
        SetApi(sink, "Failing library");
        sink->SetFeatures(sink->context, blob.data(), blob.size());
        return 7;
    }
    if (Named(path, "short"))
        blob.resize(151);
    if (Named(path, "trailing"))
        blob.push_back(0);
    SetApi(sink, "OpenGL ES 3.1");
    if (!Named(path, "silent"))
        sink->SetFeatures(sink->context, blob.data(), blob.size());
    return 0;
}
