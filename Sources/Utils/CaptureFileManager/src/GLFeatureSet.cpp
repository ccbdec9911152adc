/*
 * Builds and copies the lookup tables that tie GL call ids and format values to extension names,
 * along with the context records kept beside them. The default constructor copies the static
 * tables into per-object vectors, adds the entries that differ between GL and GL ES, and sorts
 * each vector by its key. Every context record holds a plain pointer back to its set, so both copy
 * operations end by pointing the records at the new set. The extension names are string literals,
 * so copied tables can share the pointers.
 */
#include "Utils/CaptureFileManager/src/GLFeatureSet.h"

#include <algorithm>
#include <iterator>

namespace CaptureFilesStorage
{
namespace
{

// Call ids are the playback library's numbering of API entry points.
const GLCallExtension kCallExtensions[] = {
    {0x3017, "GL_OES_blend_equation_separate"},
    {0x3018, "GL_OES_blend_func_separate"},
    {0x3016, "GL_OES_blend_subtract"},
    {0xA05, "GL_EXT_blend_minmax"},
    {0x3027, "GL_OES_draw_texture"},
    {0x3025, "GL_OES_draw_texture"},
    {0x3023, "GL_OES_draw_texture"},
    {0x3029, "GL_OES_draw_texture"},
    {0x3028, "GL_OES_draw_texture"},
    {0x3026, "GL_OES_draw_texture"},
    {0x3024, "GL_OES_draw_texture"},
    {0x302A, "GL_OES_draw_texture"},
    {0x3045, "GL_OES_fixed_point"},
    {0x2403, "GL_EXT_discard_framebuffer"},
    {0x300E, "GL_OES_mapbuffer"},
    {0x300C, "GL_OES_mapbuffer"},
    {0x300D, "GL_OES_mapbuffer"},
    {0x300F, "GL_OES_get_program_binary"},
    {0x3010, "GL_OES_get_program_binary"},
    {0x3010, "GL_OES_get_program_binary"},
    {0x3054, "GL_OES_texture_cube_map"},
    {0x3055, "GL_OES_texture_cube_map"},
    {0x3056, "GL_OES_texture_cube_map"},
    {0x3057, "GL_OES_texture_cube_map"},
    {0x3058, "GL_OES_texture_cube_map"},
    {0x3059, "GL_OES_texture_cube_map"},
    {0x3033, "GL_OES_texture_cube_map"},
    {0x3034, "GL_OES_texture_cube_map"},
    {0x3035, "GL_OES_texture_cube_map"},
    {0x3038, "GL_OES_framebuffer_object"},
    {0x3015, "GL_OES_framebuffer_object"},
    {0x3022, "GL_OES_framebuffer_object"},
    {0x302C, "GL_OES_framebuffer_object"},
    {0x304E, "GL_OES_framebuffer_object"},
    {0x3067, "GL_OES_framebuffer_object"},
    {0x3037, "GL_OES_framebuffer_object"},
    {0x3014, "GL_OES_framebuffer_object"},
    {0x3021, "GL_OES_framebuffer_object"},
    {0x302B, "GL_OES_framebuffer_object"},
    {0x3019, "GL_OES_framebuffer_object"},
    {0x3064, "GL_OES_framebuffer_object"},
    {0x3063, "GL_OES_framebuffer_object"},
    {0x3065, "GL_OES_framebuffer_object"},
    {0x302D, "GL_OES_framebuffer_object"},
    {0x3006, "GL_OES_texture_3D"},
    {0x3007, "GL_OES_texture_3D"},
    {0x3008, "GL_OES_texture_3D"},
    {0x3009, "GL_OES_texture_3D"},
    {0x300A, "GL_OES_texture_3D"},
    {0x300B, "GL_OES_texture_3D"},
    {0x2464, "GL_EXT_geometry_shader"},
    {0x2466, "GL_EXT_tessellation_shader"},
};

// Kind 1: an uncompressed format, 2: a compressed format, 3: a sized render-buffer format.
const GLFormatExtension kCommonFormats[] = {
    {0x1902, "GL_OES_depth_texture", 1},
    {0x84F9, "GL_OES_packed_depth_stencil", 1},
    {0x81A6, "GL_OES_depth24", 3},
    {0x81A7, "GL_OES_depth32", 3},
    {0x8051, "GL_OES_rgb8_rgba8", 3},
    {0x8058, "GL_OES_rgb8_rgba8", 3},
    {0x8058, "GL_OES_rgb8_rgba8", 3},
    {0x8D46, "GL_OES_stencil1", 3},
    {0x8D47, "GL_OES_stencil4", 3},
    {0x8D48, "GL_OES_stencil8", 3},
    {0x8D64, "GL_OES_compressed_ETC1_RGB8_texture", 2},
    {0x8C00, "GL_IMG_texture_compression_pvrtc", 2},
    {0x8C01, "GL_IMG_texture_compression_pvrtc", 2},
    {0x8C02, "GL_IMG_texture_compression_pvrtc", 2},
    {0x8C03, "GL_IMG_texture_compression_pvrtc", 2},
    {0x9137, "GL_IMG_texture_compression_pvrtc2", 2},
    {0x9138, "GL_IMG_texture_compression_pvrtc2", 2},
    {0x8B90, "GL_OES_compressed_paletted_texture", 2},
    {0x8B91, "GL_OES_compressed_paletted_texture", 2},
    {0x8B92, "GL_OES_compressed_paletted_texture", 2},
    {0x8B93, "GL_OES_compressed_paletted_texture", 2},
    {0x8B94, "GL_OES_compressed_paletted_texture", 2},
    {0x8B95, "GL_OES_compressed_paletted_texture", 2},
    {0x8B96, "GL_OES_compressed_paletted_texture", 2},
    {0x8B97, "GL_OES_compressed_paletted_texture", 2},
    {0x8B98, "GL_OES_compressed_paletted_texture", 2},
    {0x8B99, "GL_OES_compressed_paletted_texture", 2},
    {0x83F0, "GL_EXT_texture_compression_s3tc", 2},
    {0x83F1, "GL_EXT_texture_compression_s3tc", 2},
    {0x83F2, "GL_EXT_texture_compression_s3tc", 2},
    {0x83F3, "GL_EXT_texture_compression_s3tc", 2},
    {0x8DBB, "GL_ARB_texture_compression_rgtc", 2},
    {0x8DBC, "GL_ARB_texture_compression_rgtc", 2},
    {0x8DBD, "GL_ARB_texture_compression_rgtc", 2},
    {0x8DBE, "GL_ARB_texture_compression_rgtc", 2},
};

// Formats listed without an extension, sized ones such as GL_R8 next to unsized ones such as
// GL_RGBA. A value may also stand in kCommonFormats: 0x81A6 is here and is tied to GL_OES_depth24
// there, so a hit in one table does not rule out the other.
const uint32_t kCoreFormats[] = {
    0x8229, // GL_R8
    0x8232, // GL_R8UI
    0x8231, // GL_R8I
    0x8234, // GL_R16UI
    0x8233, // GL_R16I
    0x8236, // GL_R32UI
    0x8235, // GL_R32I
    0x822B, // GL_RG8
    0x8238, // GL_RG8UI
    0x8237, // GL_RG8I
    0x823A, // GL_RG16UI
    0x8239, // GL_RG16I
    0x823C, // GL_RG32UI
    0x823B, // GL_RG32I
    0x8051, // GL_RGB8
    0x8D62, // GL_RGB565
    0x8058, // GL_RGBA8
    0x8C43, // GL_SRGB8_ALPHA8
    0x8057, // GL_RGB5_A1
    0x8056, // GL_RGBA4
    0x8059, // GL_RGB10_A2
    0x8D7C, // GL_RGBA8UI
    0x8D8E, // GL_RGBA8I
    0x906F, // GL_RGB10_A2UI
    0x8D76, // GL_RGBA16UI
    0x8D88, // GL_RGBA16I
    0x8D82, // GL_RGBA32I
    0x8D70, // GL_RGBA32UI
    0x81A5, // GL_DEPTH_COMPONENT16
    0x81A6, // GL_DEPTH_COMPONENT24
    0x8CAC, // GL_DEPTH_COMPONENT32F
    0x88F0, // GL_DEPTH24_STENCIL8
    0x8CAD, // GL_DEPTH32F_STENCIL8
    0x8D48, // GL_STENCIL_INDEX8
    0x1903, // GL_RED
    0x8D94, // GL_RED_INTEGER
    0x8227, // GL_RG
    0x1907, // GL_RGB
    0x8D98, // GL_RGB_INTEGER
    0x1908, // GL_RGBA
    0x8D99, // GL_RGBA_INTEGER
    0x1902, // GL_DEPTH_COMPONENT
    0x84F9, // GL_DEPTH_STENCIL
    0x190A, // GL_LUMINANCE_ALPHA
    0x1909, // GL_LUMINANCE
    0x1906, // GL_ALPHA
};

bool ByFormat(const GLFormatExtension& a, const GLFormatExtension& b)
{
    // Only the format value takes part, so entries that differ just in extension or kind count as
    // equal; the stable sorts then leave them in table order.
    return a.format < b.format;
}

} // namespace

// Assigns a freshly built record, so the default member initialisers in the class are the only
// definition of the reset state and a new field is covered once it has one. The assignment
// overwrites m_owner too, which is why the current owner is passed in.
void GLContextFeatures::Reset()
{
    *this = GLContextFeatures(m_owner);
}

// GL and GL ES start from the same common list but keep separate vectors, because their BGRA
// entries differ. Passing this to m_features is fine this early, since the record only stores the
// pointer.
GLFeatureSet::GLFeatureSet()
    : m_callExtensions(std::begin(kCallExtensions), std::end(kCallExtensions)),
      m_glFormats(std::begin(kCommonFormats), std::end(kCommonFormats)),
      m_glesFormats(std::begin(kCommonFormats), std::end(kCommonFormats)),
      m_coreFormats(std::begin(kCoreFormats), std::end(kCoreFormats)), m_features(this)
{
    // Must come before the sorts, as these land behind the common entries: 0x80E0 ends up between
    // 0x8058 and 0x81A6. The value 0x80E1 names GL_EXT_bgra in the GL table but
    // GL_EXT_texture_format_BGRA8888 in the GL ES one.
    m_glFormats.push_back({0x80E0, "GL_EXT_bgra", 1});
    m_glFormats.push_back({0x80E1, "GL_EXT_bgra", 1});
    m_glesFormats.push_back({0x80E1, "GL_EXT_texture_format_BGRA8888", 1});

    // The static table is grouped by extension, not by id: it opens with 0x3017 and has 0xA05
    // fourth. After sorting it begins 0xA05, 0x2403, 0x2464, 0x2466, 0x3006.
    std::stable_sort(m_callExtensions.begin(), m_callExtensions.end(),
                     [](const GLCallExtension& a, const GLCallExtension& b) { return a.callId < b.callId; });
    std::stable_sort(m_glFormats.begin(), m_glFormats.end(), ByFormat);
    std::stable_sort(m_glesFormats.begin(), m_glesFormats.end(), ByFormat);
    // Bare numbers need no stable sort, since equal values cannot be told apart.
    std::sort(m_coreFormats.begin(), m_coreFormats.end());
}

GLFeatureSet::GLFeatureSet(const GLFeatureSet& other)
    : m_callExtensions(other.m_callExtensions), m_glFormats(other.m_glFormats),
      m_glesFormats(other.m_glesFormats), m_coreFormats(other.m_coreFormats), m_contexts(other.m_contexts),
      m_features(other.m_features), m_hasData(other.m_hasData)
{
    std::copy(std::begin(other.m_values), std::end(other.m_values), std::begin(m_values));
    // Has to follow the copying of m_contexts and m_features, whose records still carry the
    // source's address at this point.
    AdoptContexts();
}

GLFeatureSet& GLFeatureSet::operator=(const GLFeatureSet& other)
{
    if (this != &other)
    {
        // A member added to the class must be added here and in the copy constructor, because
        // neither copies anything it does not list.
        m_callExtensions = other.m_callExtensions;
        m_glFormats = other.m_glFormats;
        m_glesFormats = other.m_glesFormats;
        m_coreFormats = other.m_coreFormats;
        m_contexts = other.m_contexts;
        m_features = other.m_features;
        std::copy(std::begin(other.m_values), std::end(other.m_values), std::begin(m_values));
        m_hasData = other.m_hasData;
        AdoptContexts();
    }
    return *this;
}

// A member-wise copy would leave the copied contexts pointing at the source set.
void GLFeatureSet::AdoptContexts()
{
    m_features.m_owner = this;
    // Example: after a = b, the record under key 1 in a.m_contexts still names b as its owner
    // until this loop sets it to a; left alone, the pointer would dangle once b is destroyed. The
    // map keys are untouched.
    for (auto& context : m_contexts)
        context.second.m_owner = this;
}

} // namespace CaptureFilesStorage
