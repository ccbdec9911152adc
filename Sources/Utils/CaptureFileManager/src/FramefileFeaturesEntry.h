#pragma once

// The entry point "GetFramefileFeatures" of the GL frame playback library, as the GL / GL ES frame parser
// calls it. Plain C, so the library needs none of our types: it hands its answer back through the sink as
// bytes, and the parser checks them as it checks a features blob from the wire.

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C"
{
#endif

    // Where the library puts its answer; valid for the duration of the call only. Each function copies
    // what it is given and may be called more than once (the last call counts).
    struct ZovFramefileFeaturesSink
    {
        void* context;
        // The capture's API text (as the dialog shows it, e.g. "OpenGL ES 3.1"), UTF-8, `length` bytes.
        void (*SetApi)(void* context, const char* text, size_t length);
        // The frame's feature requirements as a features blob of `size` bytes.
        void (*SetFeatures)(void* context, const uint8_t* blob, size_t size);
    };

    // path: the capture's UTF-8 path. api: the API text known so far (UTF-8, zero-terminated).
    // 0 when the library has described the frame through the sink; any other value when it could not.
    typedef int32_t (*GetFramefileFeaturesFunction)(const char* path, const char* api,
                                                    const struct ZovFramefileFeaturesSink* sink);

#ifdef __cplusplus
}
#endif
