// The features blob of a GL / GL ES frame: the has-data flag and the set's own context features, every
// number a little-endian 32-bit value.
#include "Utils/CaptureFileManager/src/GLFrameFeatures.h"
#include "Utils/CaptureFileManager/src/LittleEndian.h"

#include <cstring>

namespace CaptureFilesStorage
{
namespace
{

// Flag, major, minor, 29 values, two flags and four counts.
constexpr size_t kFixedSize = 152;

// Calls `visit` on the 29 numbers that follow the version, in blob order.
template<typename Context, typename Visit> void ForEachValue(Context& c, Visit visit)
{
    // Serialize and Deserialize both go through this list, so its order is the blob's layout.
    // Moving, adding or removing a line changes both sides alike, but blobs written before would
    // then be read into the wrong fields.
    visit(c.m_apiKind);
    visit(c.m_textureUnits);
    visit(c.m_vertexAttributes);
    visit(c.m_uniformVectors);
    visit(c.m_lights);
    visit(c.m_renderbufferSize);
    visit(c.m_uniformBufferBindings);
    visit(c.m_viewportWidth);
    visit(c.m_viewportHeight);
    visit(c.m_texture2DSize);
    visit(c.m_texture3DSize);
    visit(c.m_drawBuffers);
    visit(c.m_transformFeedbackSeparateAttributes);
    visit(c.m_uncomparedValue);
    visit(c.m_colorAttachments);
    visit(c.m_arrayTextureLayers);
    visit(c.m_sampleMaskWords);
    visit(c.m_vertexBindingOffset);
    visit(c.m_vertexAttributeStride);
    visit(c.m_framebufferWidth);
    visit(c.m_framebufferHeight);
    visit(c.m_framebufferSamples);
    // The array supplies three of the 29 numbers: 22 stand before it and 4 behind it.
    for (auto& count : c.m_workGroupCount)
        visit(count);
    visit(c.m_geometryInputComponents);
    visit(c.m_geometryOutputVertices);
    visit(c.m_geometryShaderInvocations);
    visit(c.m_tessellationOutputComponents);
}

// Writes at a moving pointer without knowing the buffer's end; the caller must provide at least
// GetSerializedSize bytes.
class BlobWriter
{
public:
    explicit BlobWriter(uint8_t* out) : m_out(out) {}

    template<typename T> void Value(T value)
    {
        // Each number takes four bytes whatever its type, so anything above 32 bits is cut off.
        WriteLittleEndian<uint32_t>(m_out, static_cast<uint32_t>(value));
        m_out += 4;
    }
    void Flag(bool value) { Value<uint32_t>(value ? 1 : 0); }
    void Formats(const std::set<uint32_t>& formats)
    {
        Value(formats.size());
        for (uint32_t format : formats)
            Value(format);
    }
    void Names(const std::set<std::string>& names)
    {
        Value(names.size());
        for (const std::string& name : names)
        {
            // The terminating zero is copied too, because the reader finds a name's end by it. A
            // name must therefore not contain a zero byte itself.
            std::memcpy(m_out, name.c_str(), name.size() + 1);
            m_out += name.size() + 1;
        }
    }

private:
    uint8_t* m_out;
};

// Counterpart of BlobWriter that knows the end of the data. A read that fails for lack of bytes
// returns false; a number is taken only when all four of its bytes are there.
class BlobReader
{
public:
    BlobReader(const uint8_t* cursor, const uint8_t* end) : m_cursor(cursor), m_end(end) {}

    size_t Remaining() const { return static_cast<size_t>(m_end - m_cursor); }
    const uint8_t* Cursor() const { return m_cursor; }

    template<typename T> bool Value(T& value)
    {
        if (Remaining() < 4)
            return false;
        value = static_cast<T>(ReadLittleEndian<uint32_t>(m_cursor));
        m_cursor += 4;
        return true;
    }
    bool Flag(bool& value)
    {
        uint32_t raw = 0;
        if (!Value(raw))
            return false;
        // A number other than 0 reads as true, though the writer stores only 0 or 1.
        value = raw != 0;
        return true;
    }
    bool Formats(std::set<uint32_t>& formats)
    {
        uint32_t count = 0;
        // Checking the count first means that the reads in the loop cannot fail. Dividing what is
        // left, instead of multiplying the count, avoids an overflow: 20 bytes left allow 5
        // formats, so a count of 6 is refused.
        if (!Value(count) || count > Remaining() / 4)
            return false;
        for (uint32_t i = 0; i < count; ++i)
        {
            uint32_t format = 0;
            Value(format);
            formats.insert(format);
        }
        return true;
    }
    bool Names(std::set<std::string>& names)
    {
        uint32_t count = 0;
        if (!Value(count))
            return false;
        for (uint32_t i = 0; i < count; ++i)
        {
            // The count needs no test of its own: each name uses up at least its zero byte, so a
            // count that is too large ends here once no zero is left.
            const void* zero = std::memchr(m_cursor, 0, Remaining());
            if (!zero)
                return false;
            const auto* nameEnd = static_cast<const uint8_t*>(zero);
            names.emplace(reinterpret_cast<const char*>(m_cursor), static_cast<size_t>(nameEnd - m_cursor));
            m_cursor = nameEnd + 1;
        }
        return true;
    }

private:
    const uint8_t* m_cursor;
    const uint8_t* m_end;
};

} // namespace

size_t GLFrameSpecificFeatures::GetSerializedSize() const
{
    const GLContextFeatures& c = m_featureSet.m_features;
    // Must agree with what Serialize writes. The 152 bytes are 38 numbers of 4 bytes and already
    // include the four counts. Two texture formats and the single extension "GL_X" give 152 + 2 *
    // 4 + 5 = 165.
    size_t size = kFixedSize + 4 * (c.m_textureFormats.size() + c.m_compressedTextureFormats.size() +
                                    c.m_binaryFormats.size());
    for (const std::string& name : c.m_extensions)
        size += name.size() + 1;
    return size;
}

void GLFrameSpecificFeatures::Serialize(uint8_t* out) const
{
    const GLContextFeatures& c = m_featureSet.m_features;
    BlobWriter writer(out);
    // The order from here on must be the same as in Deserialize, since the blob carries no field
    // names or tags.
    writer.Flag(m_featureSet.m_hasData);
    writer.Value(c.m_apiMajor);
    writer.Value(c.m_apiMinor);
    ForEachValue(c, [&writer](auto value) { writer.Value(value); });
    writer.Flag(c.m_nonPowerOfTwo2D);
    writer.Flag(c.m_nonPowerOfTwo3D);
    writer.Formats(c.m_textureFormats);
    writer.Formats(c.m_compressedTextureFormats);
    writer.Formats(c.m_binaryFormats);
    writer.Names(c.m_extensions);
}

bool GLFrameSpecificFeatures::Deserialize(const uint8_t*& cursor, const uint8_t* end)
{
    // The order of the two tests matters: with the cursor behind the end, the negative difference
    // would turn into a huge size_t and pass.
    if (cursor > end || static_cast<size_t>(end - cursor) < kFixedSize)
        return false;
    // Values go straight into the feature set, so a failure in one of the lists leaves it partly
    // overwritten.
    GLContextFeatures& c = m_featureSet.m_features;
    BlobReader reader(cursor, end);
    // The fixed part fits, as checked above.
    reader.Flag(m_featureSet.m_hasData);
    reader.Value(c.m_apiMajor);
    reader.Value(c.m_apiMinor);
    ForEachValue(c, [&reader](auto& value) { reader.Value(value); });
    reader.Flag(c.m_nonPowerOfTwo2D);
    reader.Flag(c.m_nonPowerOfTwo3D);
    // With entries in a list, the later counts lie beyond the 152 bytes checked above, so these
    // reads can run out of data and are tested.
    if (!reader.Formats(c.m_textureFormats) || !reader.Formats(c.m_compressedTextureFormats) ||
        !reader.Formats(c.m_binaryFormats) || !reader.Names(c.m_extensions))
        return false;
    // The caller's cursor moves only on success and then stands right behind the blob; bytes left
    // before the end are no error.
    cursor = reader.Cursor();
    return true;
}

} // namespace CaptureFilesStorage
