/*
 * Checks how the OpenGL needs of a captured frame are compared with what a device offers, and
 * which texts come out of it. Most tests describe two GLFeatureSet values, alter one of them and
 * send both through Check, which returns the verdict together with the message. A few call
 * CompareGLFeatureSets or the handler directly, to reach the indented layout or a single callback.
 * Messages are compared as whole strings, so the wording, the order of findings and the separators
 * between them are all fixed by these tests.
 */
#include "Utils/CaptureFileManager/compatibility/GLCompatibilityCheck.h"
#include "Utils/CaptureFileManager/compatibility/GLEnumName.h"
#include "Utils/CaptureFileManager/compatibility/GlesCompatibilityCheckHandler.h"
#include "Utils/CaptureFileManager/src/GLFrameFeatures.h"
#include "Utils/CaptureFileManager/src/PublicGLFeatures.h"

#include <gtest/gtest.h>

#include <functional>

using namespace CaptureFilesStorage;

namespace
{
// A set that describes something: the API and a few limits, formats and extensions both sides share.
GLFeatureSet Described(int32_t kind, int32_t major, int32_t minor)
{
    // Limits not set here keep their defaults, which the expected messages show as a device limit
    // of 0. A frame that needs 9 lights therefore fails on a device built by this function.
    GLFeatureSet set;
    set.m_hasData = true;
    GLContextFeatures& c = set.m_features;
    c.m_apiKind = kind;
    c.m_apiMajor = major;
    c.m_apiMinor = minor;
    c.m_textureUnits = 16;
    c.m_texture2DSize = 4096;
    c.m_viewportWidth = 1920;
    c.m_viewportHeight = 1080;
    // With 65535 in each dimension, 65536 is the smallest frame value that exceeds the device.
    c.m_workGroupCount[0] = c.m_workGroupCount[1] = c.m_workGroupCount[2] = 65535;
    c.m_textureFormats = {0x1908};
    c.m_extensions = {"GL_OES_texture_3D"};
    return set;
}

// Verdict and message travel together because the tests expect an empty message whenever the frame
// is compatible.
struct Comparison
{
    bool compatible;
    std::string message;
};

// The host's road: the frame's record becomes an IFeatures, the device's features check it.
Comparison Check(const GLFeatureSet& frameSet, const GLFeatureSet& deviceSet)
{
    GLFrameSpecificFeatures frame;
    frame.GetFeatureSet() = frameSet;
    // The slot filled below is picked by the frame's kind, not the device's. A device of kind 2
    // checked against a frame of kind 1 still lands in the GLES slot, so the mismatch has to be
    // found by the comparison itself.
    PublicGLFeatures device;
    (frameSet.m_features.m_apiKind == 0 ? device.GetGLFeatures() : device.GetGLESFeatures()) = deviceSet;
    const std::shared_ptr<IFeatures> frameFeatures = frame.CreateFeatures();
    // The text starts non-empty so that a check which never writes its message is noticed: "stale"
    // matches none of the expected texts.
    Comparison result{false, "stale"};
    result.compatible = device.CheckCompatibility(*frameFeatures, result.message);
    return result;
}

// The frame starts as a copy of the device; change makes it need more.
Comparison CheckChanged(const std::function<void(GLContextFeatures&, GLFeatureSet&)>& change,
                        int32_t kind = 1, int32_t major = 3, int32_t minor = 1)
{
    const GLFeatureSet device = Described(kind, major, minor);
    GLFeatureSet frame = device;
    // Both arguments refer to the same frame, the first being a member of the second. Limits,
    // formats and extensions are reached through the first, while the contexts belong to the set
    // and need the second.
    change(frame.m_features, frame);
    return Check(frame, device);
}

// Features of an unrelated type that agree to everything. PublicGLFeatures must still refuse them,
// which shows that the verdict comes from the object asked and not from the one passed in.
class OtherApiFeatures : public IFeatures
{
public:
    bool CheckCompatibility(const IFeatures&, std::string&) const override { return true; }
    ApiDescriptor GetApiDescriptor() const override { return {1, 0, 0, false}; }
};
} // namespace

TEST(GLEnumNameTest, RegistryNames)
{
    // Several OpenGL names share one value, for example GL_POINTS, GL_ZERO and GL_NONE for 0, so
    // the table also pins down which of them is returned.
    const struct
    {
        uint32_t value;
        const char* name;
    } cases[] = {
        {0x0000, "GL_POINTS"},
        {0x0001, "GL_LINES"},
        {0x1908, "GL_RGBA"},
        {0x8058, "GL_RGBA8"},
        {0x80E1, "GL_BGRA"},
        {0x8D64, "GL_ETC1_RGB8_OES"},
        {0x8C4C, "GL_COMPRESSED_SRGB_S3TC_DXT1_NV"},
        {0x8C4F, "GL_COMPRESSED_SRGB_ALPHA_S3TC_DXT5_EXT"},
        {0x84C0, "GL_TEXTURE0"},
        {0x1A22D, "GL_MAX_VERTEX_HINT_PGI"}, // the highest value the registry names
    };
    for (const auto& c : cases)
    {
        // A null name ends the test at this point, so the remaining rows are not checked after the
        // first missing one.
        ASSERT_NE(GLEnumName(c.value), nullptr) << c.value;
        EXPECT_STREQ(GLEnumName(c.value), c.name) << c.value;
    }
    // 0x12345 lies in a gap below the highest named value and 0x1A22E comes directly after that
    // value. Both give null rather than a neighbour's name, and the format lists show such a value
    // as a hexadecimal number.
    for (uint32_t unnamed : {0x12345u, 0x1A22Eu, 0x7FFFFFFFu, 0xFFFFFFFFu})
        EXPECT_EQ(GLEnumName(unnamed), nullptr) << unnamed;
}

TEST(GLCompatibilityTest, FramesWithoutFindings)
{
    const GLFeatureSet device = Described(1, 3, 1);
    const Comparison identical = Check(device, device);
    EXPECT_TRUE(identical.compatible);
    EXPECT_EQ(identical.message, "");

    // A device that offers more than the frame needs.
    GLFeatureSet smaller = device;
    // Each change lowers what the frame needs: version 3.0 against 3.1, 8 texture units against
    // 16, and no formats or extensions at all. The comparison is one-sided, so a surplus on the
    // device is no finding.
    smaller.m_features.m_apiMinor = 0;
    smaller.m_features.m_textureUnits = 8;
    smaller.m_features.m_textureFormats.clear();
    smaller.m_features.m_extensions.clear();
    EXPECT_TRUE(Check(smaller, device).compatible);

    // Two objects without features count as compatible, and the old text must be cleared. The same
    // string is then passed to the refused check, so each call has to replace what the string held
    // before.
    std::string message = "stale";
    const PublicGLFeatures noData;
    EXPECT_TRUE(noData.CheckCompatibility(PublicGLFeatures(), message));
    EXPECT_EQ(message, "");
    EXPECT_FALSE(noData.CheckCompatibility(OtherApiFeatures(), message));
    EXPECT_EQ(message, "Incompatible API versions");
}

TEST(GLCompatibilityTest, ApiVersions)
{
    // The major version decides before the minor one: 3.0 fails on 2.9, while 3.1 passes on 4.0
    // although 0 is less than 1. In the row with the other kind, 2.0 would fit into 3.2 by number,
    // so only the differing kinds can cause the failure.
    const struct
    {
        const char* name;
        int32_t frameKind, frameMajor, frameMinor;
        int32_t deviceKind, deviceMajor, deviceMinor;
        const char* message;
    } cases[] = {
        {"ES 3.2 on 3.1", 1, 3, 2, 1, 3, 1, "OpenGL ES 3.2 is not supported by device."},
        {"ES 3.0 on 2.9", 1, 3, 0, 1, 2, 9, "OpenGL ES 3.0 is not supported by device."},
        {"GL 4.6 on 4.5", 0, 4, 6, 0, 4, 5, "OpenGL 4.6 is not supported by device."},
        {"ES frame on another kind", 1, 2, 0, 2, 3, 2, "OpenGL ES 2.0 is not supported by device."},
        {"ES 3.1 on 4.0", 1, 3, 1, 1, 4, 0, ""},
    };
    for (const auto& c : cases)
    {
        GLFeatureSet frame = Described(c.frameKind, c.frameMajor, c.frameMinor);
        frame.m_features.m_textureUnits = 64; // not compared once the API fails
        GLFeatureSet device = Described(c.deviceKind, c.deviceMajor, c.deviceMinor);
        device.m_features.m_textureUnits = 64;
        const Comparison result = Check(frame, device);
        EXPECT_EQ(result.message, c.message) << c.name;
        // The expected text doubles as the expected verdict: an empty one means compatible.
        EXPECT_EQ(result.compatible, std::string(c.message).empty()) << c.name;
    }
}

TEST(GLCompatibilityTest, EveryLimitInOrder)
{
    // Raises every limit named in the expected message above the device's value, so that one
    // string fixes both the wording and the order of the findings. A new limit, or a changed order
    // of comparison, has to be entered in that string too.
    const Comparison result = CheckChanged(
        [](GLContextFeatures& c, GLFeatureSet& set)
        {
            c.m_textureUnits = 32;
            c.m_vertexAttributes = 17;
            c.m_uniformVectors = 257;
            c.m_lights = 9;
            // Only the height is raised and the width stays at 1920. One dimension over the limit
            // is enough, and the message prints both pairs in full.
            c.m_viewportHeight = 2160;
            c.m_texture2DSize = 8192;
            c.m_texture3DSize = 2049;
            c.m_renderbufferSize = 16384;
            c.m_colorAttachments = 9;
            c.m_arrayTextureLayers = 2049;
            c.m_drawBuffers = 9;
            c.m_transformFeedbackSeparateAttributes = 5;
            c.m_uniformBufferBindings = 85;
            c.m_framebufferWidth = 16385;
            c.m_framebufferHeight = 16386;
            c.m_framebufferSamples = 17;
            c.m_sampleMaskWords = 2;
            c.m_vertexBindingOffset = 2048;
            c.m_vertexAttributeStride = 4096;
            // The third dimension alone goes over, 65536 against 65535, yet the finding shows all
            // three counts.
            c.m_workGroupCount[2] = 65536;
            // These two are needs and not amounts: the device does not have the flag set, so the
            // finding carries no numbers.
            c.m_nonPowerOfTwo2D = true;
            c.m_nonPowerOfTwo3D = true;
            c.m_geometryInputComponents = 65;
            c.m_geometryOutputVertices = 257;
            c.m_geometryShaderInvocations = 33;
            c.m_tessellationOutputComponents = 129;
            // Three contexts are enough for the multicontext finding, whereas two are accepted in
            // LimitCases. The contexts are added last here, but their finding comes first in the
            // message.
            for (uint32_t id : {1u, 2u, 3u})
                set.m_contexts.emplace(id, GLContextFeatures(&set));
        });
    EXPECT_FALSE(result.compatible);
    // Findings are separated by an empty line, and none follows the last one.
    EXPECT_EQ(
        result.message,
        "Multicontext frames are not supported.\n\n"
        "Maximum number of texture units used in frame (32) exceeds device limit (16).\n\n"
        "Maximum number of vertex attributes used in frame (17) exceeds device limit (0).\n\n"
        "Maximum number of uniform vectors used in frame (257) exceeds device limit (0).\n\n"
        "Maximum number of lights used in frame (9) exceeds device limit (0).\n\n"
        "Biggest viewport used in frame ({1920 ,2160}) exceeds device limit ({1920 ,1080}).\n\n"
        "Maximum 2D texture size (8192) exceeds device limit (4096).\n\n"
        "Maximum 3D texture size (2049) exceeds device limit (0).\n\n"
        "Maximum render buffer size (16384) exceeds device limit (0).\n\n"
        "Maximum color attachments count (9) exceeds device limit (0).\n\n"
        "Maximum number of layers in array texture (2049) exceeds device limit (0).\n\n"
        "Maximum draw buffers count (9) exceeds device limit (0).\n\n"
        "Maximum transform feedback separate attributes count (5) exceeds device limit (0).\n\n"
        "Maximum uniform buffer bindings count (85) exceeds device limit (0).\n\n"
        "Maximum frame buffer width (16385) exceeds device limit (0).\n\n"
        "Maximum frame buffer height (16386) exceeds device limit (0).\n\n"
        "Maximum samples in frame buffer (17) exceeds device limit (0).\n\n"
        "Maximum number of sample mask words (2) exceeds device limit (0).\n\n"
        "Maximum offset that may be added to a vertex binding offset (2048) exceeds device limit (0).\n\n"
        "Maximum vertex attribute stride (4096) exceeds device limit (0).\n\n"
        "Maximum number of work groups that may be dispatched by a single dispatch command "
        "(65535, 65535, 65536) exceeds device limit (65535, 65535, 65535).\n\n"
        "Non-power-of-two 2D texture(s) used in frame are not supported by device.\n\n"
        "Non-power-of-two 3D texture(s) used in frame are not supported by device.\n\n"
        "Maximum number of geometry input components (65) exceeds device limit (0).\n\n"
        "Maximum number of geometry output vertices (257) exceeds device limit (0).\n\n"
        "Maximum number of geometry shader invocations (33) exceeds device limit (0).\n\n"
        "Maximum number of tessellation output components (129) exceeds device limit (0).");
}

TEST(GLCompatibilityTest, LimitCases)
{
    // Each row changes a copy of the default ES 3.1 device, so whatever the row leaves alone is
    // equal on both sides and gives no finding. An empty message expects the frame to pass.
    const struct
    {
        const char* name;
        std::function<void(GLContextFeatures&, GLFeatureSet&)> change;
        const char* message;
    } cases[] = {
        {"two limits joined",
         [](GLContextFeatures& c, GLFeatureSet&)
         {
             // 32 exceeds 16 and 8192 exceeds 4096, which gives two findings in the order of
             // comparison with one empty line between them.
             c.m_textureUnits = 32;
             c.m_texture2DSize = 8192;
         },
         "Maximum number of texture units used in frame (32) exceeds device limit (16).\n\n"
         "Maximum 2D texture size (8192) exceeds device limit (4096)."},
        {"work groups within the device",
         [](GLContextFeatures& c, GLFeatureSet&) { c.m_workGroupCount[1] = 1; }, ""},
        {"work groups beyond it, once",
         [](GLContextFeatures& c, GLFeatureSet&)
         {
             // Two of the three dimensions are too large, but the work groups are compared as one
             // limit and reported a single time. The third count, 1, is within the device's range
             // and is printed all the same.
             c.m_workGroupCount[0] = 65536;
             c.m_workGroupCount[1] = 70000;
             c.m_workGroupCount[2] = 1;
         },
         "Maximum number of work groups that may be dispatched by a single dispatch command (65536, 70000, "
         "1) "
         "exceeds device limit (65535, 65535, 65535)."},
        // Unsigned limits above 2^31 still print as the signed number.
        {"unsigned limit", [](GLContextFeatures& c, GLFeatureSet&) { c.m_textureUnits = 0x80000000u; },
         "Maximum number of texture units used in frame (-2147483648) exceeds device limit (16)."},
        // Signed limits: a negative frame value never exceeds.
        {"signed limit", [](GLContextFeatures& c, GLFeatureSet&) { c.m_texture2DSize = -1; }, ""},
        {"two contexts are not several",
         [](GLContextFeatures&, GLFeatureSet& set)
         {
             // Two contexts must not raise the multicontext finding; EveryLimitInOrder shows that
             // three do.
             set.m_contexts.emplace(1, GLContextFeatures(&set));
             set.m_contexts.emplace(2, GLContextFeatures(&set));
         },
         ""},
        {"geometry limits below major version 3",
         [](GLContextFeatures& c, GLFeatureSet&)
         {
             // The frame needs 64 geometry input components and the device has 0, which would be a
             // finding for a 3.1 frame. With major version 2 the limit is skipped, and 2.1 itself
             // is supported by the 3.1 device.
             c.m_apiMajor = 2;
             c.m_geometryInputComponents = 64;
         },
         ""},
    };
    for (const auto& c : cases)
    {
        const Comparison result = CheckChanged(c.change);
        EXPECT_EQ(result.message, c.message) << c.name;
        EXPECT_EQ(result.compatible, std::string(c.message).empty()) << c.name;
    }
}

TEST(GLCompatibilityTest, FormatLists)
{
    const Comparison result = CheckChanged(
        [](GLContextFeatures& c, GLFeatureSet&)
        {
            // The device knows 0x1908, so that one drops out. The others are listed in ascending
            // order, 0x8058 by its name and 0x12345 as a number because it has none.
            c.m_textureFormats = {0x8058, 0x1908, 0x12345};
            c.m_compressedTextureFormats = {0x8D64};
            // Written out of order on purpose of the check: the text lists them ascending, as 0,
            // 0x1234 and then the named value. Zero appears without the 0x prefix.
            c.m_binaryFormats = {0x8F60, 0x0, 0x1234};
        });
    EXPECT_EQ(result.message, "Texture format(s) not supported by device: GL_RGBA8, 0x12345\n\n"
                              "Compressed texture format(s) not supported by device: GL_ETC1_RGB8_OES\n\n"
                              "Binary program format(s) not supported by device: 0, 0x1234, "
                              "GL_MALI_SHADER_BINARY_ARM");

    const GLFeatureSet device = Described(1, 3, 1);
    GLFeatureSet frame = device;
    frame.m_features.m_textureFormats = {0x8058, 0x1908, 0xABCDEF};
    frame.m_features.m_binaryFormats = {0x93A6};
    // With no formats left on the device, 0x1908 is missing as well, so all three texture formats
    // of the frame are listed.
    GLFeatureSet bare = device;
    bare.m_features.m_textureFormats.clear();
    // False selects the indented layout: each finding starts after four spaces and each missing
    // entry gets a line of its own. Passing true gives the one-line lists seen in the messages of
    // Check.
    GlesCompatibilityCheckHandler verbose(false);
    CompareGLFeatureSets(frame, bare, verbose);
    EXPECT_FALSE(verbose.GetResult());
    EXPECT_EQ(verbose.GetResultText(),
              "    Frame uses texture format(s) not supported by device:\n        -GL_RGBA"
              "\n        -GL_RGBA8\n        -0xabcdef\n    "
              "Frame uses binary program format(s) not supported by device:"
              "\n        -GL_PROGRAM_BINARY_ANGLE");
}

TEST(GLCompatibilityTest, Extensions)
{
    // Builds the change for one row: the given extensions plus geometry and tessellation needs of
    // 64 and 128, both above the default device limit of 0. Which of the two limit findings
    // remains then shows what an extension name does to the comparison.
    const auto needs = [](std::set<std::string> names, int32_t major = 3)
    {
        // The names are captured by value because the returned function is stored in the table and
        // runs after this call has ended.
        return [names, major](GLContextFeatures& c, GLFeatureSet&)
        {
            c.m_apiMajor = major;
            c.m_extensions.insert(names.begin(), names.end());
            c.m_geometryInputComponents = 64;
            c.m_tessellationOutputComponents = 128;
        };
    };
    // The GL_QUORVEL names are reported under their GL_EXT names, and they replace the matching
    // limit finding: a frame with the geometry name gets the missing extension instead of "64
    // exceeds 0". A nonzero device limit counts as having the extension, so with a limit of 1
    // neither is reported, although 64 is more than 1. If the device lists the GL_QUORVEL name
    // itself, nothing is missing and the ordinary limit comparison applies again.
    const struct
    {
        const char* name;
        std::function<void(GLContextFeatures&, GLFeatureSet&)> change;
        std::function<void(GLContextFeatures&)> device;
        // In the compute rows the frame has major version 2, so its geometry and tessellation
        // needs are not compared. Nonzero work group counts on the device stand in for the compute
        // extension; once the first count is 0, both the limit and the extension are reported.
        const char* message;
    } cases[] = {
        {"renamed geometry extension, no device limit",
         needs({"GL_QUORVEL_geometry_shader"}),
         {},
         "Maximum number of tessellation output components (128) exceeds device limit (0).\n\n"
         "Frame uses OpenGL ES extension(s) not supported by device: GL_EXT_geometry_shader"},
        {"renamed geometry extension, device limit", needs({"GL_QUORVEL_geometry_shader"}),
         [](GLContextFeatures& d) { d.m_geometryInputComponents = 1; },
         "Maximum number of tessellation output components (128) exceeds device limit (0)."},
        {"renamed tessellation extension",
         needs({"GL_QUORVEL_tessellation", "GL_B_ext", "GL_A_ext"}),
         {},
         "Maximum number of geometry input components (64) exceeds device limit (0).\n\n"
         "Frame uses OpenGL ES extension(s) not supported by device: GL_A_ext, GL_B_ext, "
         "GL_EXT_tessellation_shader"},
        {"compute with device work groups", needs({"GL_ARB_compute_shader"}, 2), {}, ""},
        {"compute without", needs({"GL_ARB_compute_shader"}, 2),
         [](GLContextFeatures& d) { d.m_workGroupCount[0] = 0; },
         "Maximum number of work groups that may be dispatched by a single dispatch command (65535, 65535, "
         "65535) exceeds device limit (0, 65535, 65535).\n\n"
         "Frame uses OpenGL ES extension(s) not supported by device: GL_ARB_compute_shader"},
        {"the device's own name", needs({"GL_QUORVEL_geometry_shader"}),
         [](GLContextFeatures& d) { d.m_extensions.insert("GL_QUORVEL_geometry_shader"); },
         "Maximum number of geometry input components (64) exceeds device limit (0).\n\n"
         "Maximum number of tessellation output components (128) exceeds device limit (0)."},
    };
    for (const auto& c : cases)
    {
        GLFeatureSet device = Described(1, 3, 1);
        // Rows that leave the device alone hold an empty function, and calling one would throw
        // std::bad_function_call.
        if (c.device)
            c.device(device.m_features);
        // The frame is described afresh and not copied from the altered device. Otherwise a device
        // count set to 0 would be 0 in the frame too, and the work group row would find nothing.
        GLFeatureSet frame = Described(1, 3, 1);
        c.change(frame.m_features, frame);
        const Comparison result = Check(frame, device);
        EXPECT_EQ(result.message, c.message) << c.name;
    }
}

TEST(GLCompatibilityTest, FurtherExtensionNamesAreMissingToo)
{
    GLFeatureSet device = Described(1, 3, 1);
    GLFeatureSet frame = device;
    // The first name is among the device's ordinary extensions and so is not missing, which leaves
    // GL_Z_further as the only one reported.
    frame.m_features.m_furtherExtensions = {"GL_OES_texture_3D", "GL_Z_further"};
    GlesCompatibilityCheckHandler handler(true);
    CompareGLFeatureSets(frame, device, handler);
    EXPECT_EQ(handler.GetResultText(),
              "Frame uses OpenGL ES extension(s) not supported by device: GL_Z_further");
}

TEST(GlesCompatibilityCheckHandlerTest, ApiTextsAndLayouts)
{
    // The kind chooses between "OpenGL ES" for 1 and "OpenGL" for 0, and byDevice decides whether
    // the sentence ends in "by device".
    const struct
    {
        int32_t kind;
        bool byDevice;
        const char* text;
    } cases[] = {
        {1, true, "OpenGL ES 3.2 is not supported by device."},
        {1, false, "OpenGL ES 3.2 is not supported."},
        {0, true, "OpenGL 3.2 is not supported by device."},
        {0, false, "OpenGL 3.2 is not supported."},
    };
    for (const auto& c : cases)
    {
        GlesCompatibilityCheckHandler handler(true);
        // The kind given here decides the API name in the texts, so it is set before the first
        // finding is reported.
        handler.SetApi({3, 2, c.kind});
        handler.OnUnsupportedApiVersion(3, 2, c.byDevice);
        handler.OnUnsupportedApiVersion(4, 0, true); // once per handler
        EXPECT_EQ(handler.GetResultText(), c.text);
    }

    // Without findings the indented layout still returns its four leading spaces. Success has to
    // be read from GetResult, not from an empty text.
    GlesCompatibilityCheckHandler fresh(false);
    EXPECT_TRUE(fresh.GetResult());
    EXPECT_EQ(fresh.GetResultText(), "    ");

    // OpenGL names are shown byte by byte, OpenGL ES names are decoded from UTF-8; long names have no limit.
    const std::string longName = "GL_" + std::string(3000, 'x');
    GlesCompatibilityCheckHandler gl(false);
    gl.SetApi({4, 6, 0});
    gl.OnMultiContext();
    gl.OnUnsupportedExtension(longName);
    // The bytes C3 and A9 are taken as two separate characters, U+00C3 and U+00E9's second byte as
    // U+00A9, and each is written as UTF-8 again. Two bytes in become the four bytes C3 83 C2 A9.
    gl.OnUnsupportedExtension("GL_\xC3\xA9");
    EXPECT_EQ(gl.GetResultText(), "    Multicontext frames are not supported.\n    "
                                  "Frame uses OpenGL extension(s) not supported by device:\n        -" +
                                      longName + "\n        -GL_\xC3\x83\xC2\xA9");
    GlesCompatibilityCheckHandler es(true);
    es.SetApi({3, 0, 1});
    // Here the same two bytes are decoded together as the single character U+00E9, so they come
    // out unchanged.
    es.OnUnsupportedExtension("GL_\xC3\xA9");
    EXPECT_EQ(es.GetResultText(), "Frame uses OpenGL ES extension(s) not supported by device: GL_\xC3\xA9");
}
