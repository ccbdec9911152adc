/*
 * Pins the byte layout of the serialised OpenGL feature record and the rules of the feature set it
 * carries. The blob starts with 34 little-endian 32-bit values at offsets 0 to 132, followed by
 * three counted lists of formats and a counted list of zero-terminated extension names. The
 * helpers turn a record into bytes, read or patch a value at an offset and load the bytes again,
 * so both directions can be compared. Other tests cover the built-in tables, the owner of a
 * context after a copy or reset, and the public features made from a record.
 */
#include "Utils/CaptureFileManager/src/GLFrameFeatures.h"
#include "Utils/CaptureFileManager/src/LittleEndian.h"
#include "Utils/CaptureFileManager/src/PublicGLFeatures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

using namespace CaptureFilesStorage;

namespace
{

using Bytes = std::vector<uint8_t>;

Bytes Serialized(const GLFrameSpecificFeatures& features)
{
    // The buffer is filled with 0xEE and not with zeros, so a byte that Serialize skips inside the
    // blob also shows up when the result is compared.
    Bytes bytes(features.GetSerializedSize() + 3, 0xEE);
    features.Serialize(bytes.data());
    // The three guard bytes behind the blob stay untouched.
    EXPECT_TRUE(std::all_of(bytes.end() - 3, bytes.end(), [](uint8_t b) { return b == 0xEE; }));
    bytes.resize(bytes.size() - 3);
    return bytes;
}

// There is no range check: the caller must make sure that four bytes exist from the offset on.
uint32_t At(const Bytes& bytes, size_t offset)
{
    return ReadLittleEndian<uint32_t>(bytes.data() + offset);
}

// Overwrites four bytes in place and never grows the vector. The uint32_t parameter fixes the
// width that WriteLittleEndian writes.
void Put(Bytes& bytes, size_t offset, uint32_t value)
{
    WriteLittleEndian(bytes.data() + offset, value);
}

void Append(Bytes& bytes, uint32_t value)
{
    bytes.resize(bytes.size() + 4);
    Put(bytes, bytes.size() - 4, value);
}

// Deserialize takes the cursor by reference and moves it. cursorOut hands the final position back
// to tests that check where reading ended; it points into the given bytes, so it is good only
// while they are unchanged.
bool Read(GLFrameSpecificFeatures& features, const Bytes& bytes, const uint8_t** cursorOut = nullptr)
{
    const uint8_t* cursor = bytes.data();
    const bool ok = features.Deserialize(cursor, bytes.data() + bytes.size());
    if (cursorOut)
        *cursorOut = cursor;
    return ok;
}

TEST(GLFeatureSetTest, ConstructionFillsSortedTablesAndResetsTheContext)
{
    const GLFeatureSet set;
    // The exact row counts are pinned, so adding or removing a table row means changing the number
    // here.
    EXPECT_EQ(set.m_callExtensions.size(), 52u);
    EXPECT_EQ(set.m_glFormats.size(), 37u);
    EXPECT_EQ(set.m_glesFormats.size(), 36u);
    EXPECT_EQ(set.m_coreFormats.size(), 46u);
    // The comparisons look at the key alone. Rows with equal keys would pass in any order, so the
    // sort checks do not prove that keys are unique.
    auto byCall = [](const GLCallExtension& a, const GLCallExtension& b)
    {
        return a.callId < b.callId;
    };
    auto byFormat = [](const GLFormatExtension& a, const GLFormatExtension& b)
    {
        return a.format < b.format;
    };
    EXPECT_TRUE(std::is_sorted(set.m_callExtensions.begin(), set.m_callExtensions.end(), byCall));
    EXPECT_TRUE(std::is_sorted(set.m_glFormats.begin(), set.m_glFormats.end(), byFormat));
    EXPECT_TRUE(std::is_sorted(set.m_glesFormats.begin(), set.m_glesFormats.end(), byFormat));
    EXPECT_TRUE(std::is_sorted(set.m_coreFormats.begin(), set.m_coreFormats.end()));

    // As the tables are sorted, front and back are the lowest and highest keys, and a row added
    // beyond either end shows up here.
    EXPECT_EQ(set.m_callExtensions.front().callId, 0xA05u);
    EXPECT_STREQ(set.m_callExtensions.front().extension, "GL_EXT_blend_minmax");
    EXPECT_EQ(set.m_callExtensions.back().callId, 0x3067u);
    EXPECT_EQ(set.m_coreFormats.front(), 0x1902u); // GL_DEPTH_COMPONENT
    EXPECT_EQ(set.m_coreFormats.back(), 0x906Fu);  // GL_RGB10_A2UI

    auto find = [](const std::vector<GLFormatExtension>& table, uint32_t format)
    {
        return std::find_if(table.begin(), table.end(), [format](auto& row) { return row.format == format; });
    };
    // The GL and GLES tables differ on purpose of use: 0x80E0 is in the first only, and 0x80E1
    // names another extension in each.
    ASSERT_NE(find(set.m_glFormats, 0x80E0), set.m_glFormats.end());
    EXPECT_STREQ(find(set.m_glFormats, 0x80E1)->extension, "GL_EXT_bgra");
    EXPECT_EQ(find(set.m_glesFormats, 0x80E0), set.m_glesFormats.end());
    EXPECT_STREQ(find(set.m_glesFormats, 0x80E1)->extension, "GL_EXT_texture_format_BGRA8888");
    EXPECT_EQ(find(set.m_glesFormats, 0x8D64)->kind, 2u);

    EXPECT_FALSE(set.m_hasData);
    EXPECT_TRUE(set.m_contexts.empty());
    // A context points back to the set that holds it, so a fresh set must already have entered its
    // own address.
    EXPECT_EQ(set.m_features.m_owner, &set);
    EXPECT_EQ(set.m_features.m_activeTexture, 0x84C0);
    EXPECT_EQ(set.m_features.m_currentObject, 0);
}

TEST(GLFeatureSetTest, ResetClearsEverythingButTheOwner)
{
    GLFeatureSet set;
    GLContextFeatures& c = set.m_features;
    // Touches members of each sort: numbers, an array element, a flag, sets, a vector and a map,
    // where indexing with 1 creates the entry. A member that Reset forgets would keep its value.
    c.m_apiMajor = 3;
    c.m_workGroupCount[2] = 9;
    c.m_nonPowerOfTwo3D = true;
    c.m_textureFormats.insert(1);
    c.m_furtherExtensions.insert("x");
    c.m_entries.push_back({{1, 2, 3}});
    c.m_objectFormats[1].insert(2);
    c.m_usedObjects.insert(4);
    c.m_currentObject = 5;
    c.m_activeTexture = 0x84C3;
    c.Reset();
    // The owner says where the context lives and is not captured data, so it must outlast a reset.
    // The active texture returns to 0x84C0 and not to zero.
    EXPECT_EQ(c.m_owner, &set);
    EXPECT_EQ(c.m_apiMajor, 0);
    EXPECT_EQ(c.m_workGroupCount[2], 0u);
    EXPECT_FALSE(c.m_nonPowerOfTwo3D);
    EXPECT_TRUE(c.m_textureFormats.empty() && c.m_furtherExtensions.empty() && c.m_entries.empty() &&
                c.m_objectFormats.empty() && c.m_usedObjects.empty());
    EXPECT_EQ(c.m_currentObject, 0);
    EXPECT_EQ(c.m_activeTexture, 0x84C0);
}

// A member-wise copy would leave the copy's contexts owned by the source set.
TEST(GLFeatureSetTest, CopiesOwnTheirContexts)
{
    // The source lives on the heap so that it can be destroyed before the copies are examined.
    auto source = std::make_unique<GLFeatureSet>();
    source->m_hasData = true;
    source->m_values[3] = 77;
    source->m_features.m_lights = 8;
    source->m_contexts.emplace(1, GLContextFeatures(source.get()));
    source->m_contexts.emplace(2, GLContextFeatures(source.get()));

    // Construction and assignment are separate paths, and each has to set the owners again. The
    // assigned set starts out with defaults, which the assignment must replace.
    GLFeatureSet constructed(*source);
    GLFeatureSet assigned;
    assigned = *source;
    source.reset();
    for (const GLFeatureSet* copy : {&constructed, &assigned})
    {
        EXPECT_TRUE(copy->m_hasData);
        EXPECT_EQ(copy->m_values[3], 77u);
        EXPECT_EQ(copy->m_features.m_lights, 8u);
        // Two places hold an owner: the set's own context and each entry of the map. Both must
        // name the copy, since the source is gone by now and its address would dangle.
        EXPECT_EQ(copy->m_features.m_owner, copy);
        ASSERT_EQ(copy->m_contexts.size(), 2u);
        for (const auto& context : copy->m_contexts)
            EXPECT_EQ(context.second.m_owner, copy);
    }
}

TEST(FeaturesBlobTest, FreshRecordIs152ZeroBytes)
{
    const GLFrameSpecificFeatures features;
    // 34 fixed values take 136 bytes, and the four list counts, present even when zero, take 16
    // more.
    EXPECT_EQ(features.GetSerializedSize(), 152u);
    EXPECT_EQ(Serialized(features), Bytes(152, 0));
}

// Each member travels at its own offset: a swapped pair of fields shows up here.
TEST(FeaturesBlobTest, EveryValueAtItsOffset)
{
    GLFrameSpecificFeatures features;
    GLFeatureSet& set = features.GetFeatureSet();
    GLContextFeatures& c = set.m_features;
    // Pairs the offset of each fixed value with a setter for its member. The setters for the flags
    // at 0, 128 and 132 ignore the number and store true.
    const std::vector<std::pair<size_t, std::function<void(uint32_t)>>> fields = {
        {0,
         [&](uint32_t)
         {
             set.m_hasData = true;
         }},
        {4,
         [&](uint32_t v)
         {
             c.m_apiMajor = v;
         }},
        {8,
         [&](uint32_t v)
         {
             c.m_apiMinor = v;
         }},
        {12,
         [&](uint32_t v)
         {
             c.m_apiKind = v;
         }},
        {16,
         [&](uint32_t v)
         {
             c.m_textureUnits = v;
         }},
        {20,
         [&](uint32_t v)
         {
             c.m_vertexAttributes = v;
         }},
        {24,
         [&](uint32_t v)
         {
             c.m_uniformVectors = v;
         }},
        {28,
         [&](uint32_t v)
         {
             c.m_lights = v;
         }},
        {32,
         [&](uint32_t v)
         {
             c.m_renderbufferSize = v;
         }},
        {36,
         [&](uint32_t v)
         {
             c.m_uniformBufferBindings = v;
         }},
        {40,
         [&](uint32_t v)
         {
             c.m_viewportWidth = v;
         }},
        {44,
         [&](uint32_t v)
         {
             c.m_viewportHeight = v;
         }},
        {48,
         [&](uint32_t v)
         {
             c.m_texture2DSize = v;
         }},
        {52,
         [&](uint32_t v)
         {
             c.m_texture3DSize = v;
         }},
        {56,
         [&](uint32_t v)
         {
             c.m_drawBuffers = v;
         }},
        {60,
         [&](uint32_t v)
         {
             c.m_transformFeedbackSeparateAttributes = v;
         }},
        {64,
         [&](uint32_t v)
         {
             c.m_uncomparedValue = v;
         }},
        {68,
         [&](uint32_t v)
         {
             c.m_colorAttachments = v;
         }},
        {72,
         [&](uint32_t v)
         {
             c.m_arrayTextureLayers = v;
         }},
        {76,
         [&](uint32_t v)
         {
             c.m_sampleMaskWords = v;
         }},
        {80,
         [&](uint32_t v)
         {
             c.m_vertexBindingOffset = v;
         }},
        {84,
         [&](uint32_t v)
         {
             c.m_vertexAttributeStride = v;
         }},
        {88,
         [&](uint32_t v)
         {
             c.m_framebufferWidth = v;
         }},
        {92,
         [&](uint32_t v)
         {
             c.m_framebufferHeight = v;
         }},
        {96,
         [&](uint32_t v)
         {
             c.m_framebufferSamples = v;
         }},
        {100,
         [&](uint32_t v)
         {
             c.m_workGroupCount[0] = v;
         }},
        {104,
         [&](uint32_t v)
         {
             c.m_workGroupCount[1] = v;
         }},
        {108,
         [&](uint32_t v)
         {
             c.m_workGroupCount[2] = v;
         }},
        {112,
         [&](uint32_t v)
         {
             c.m_geometryInputComponents = v;
         }},
        {116,
         [&](uint32_t v)
         {
             c.m_geometryOutputVertices = v;
         }},
        {120,
         [&](uint32_t v)
         {
             c.m_geometryShaderInvocations = v;
         }},
        {124,
         [&](uint32_t v)
         {
             c.m_tessellationOutputComponents = v;
         }},
        {128,
         [&](uint32_t)
         {
             c.m_nonPowerOfTwo2D = true;
         }},
        {132,
         [&](uint32_t)
         {
             c.m_nonPowerOfTwo3D = true;
         }},
    };
    for (const auto& field : fields)
        field.second(0x01020300u + static_cast<uint32_t>(field.first));
    // Members that do not travel.
    c.m_furtherExtensions.insert("GL_not_sent");
    c.m_entries.push_back({{1, 2, 3}});
    set.m_values[0] = 5;
    set.m_contexts.emplace(1, GLContextFeatures(&set));

    const Bytes bytes = Serialized(features);
    // Still the minimum size, so the four members set just above have added nothing to the blob.
    ASSERT_EQ(bytes.size(), 152u);
    for (const auto& field : fields)
    {
        // Flags are written as 32-bit values holding 1.
        const bool isFlag = field.first == 0 || field.first == 128 || field.first == 132;
        EXPECT_EQ(At(bytes, field.first), isFlag ? 1u : 0x01020300u + field.first)
            << "offset " << field.first;
    }
    // The counts of the three format lists and of the names, all empty here.
    for (size_t offset = 136; offset < 152; offset += 4)
        EXPECT_EQ(At(bytes, offset), 0u);

    GLFrameSpecificFeatures read;
    ASSERT_TRUE(Read(read, bytes));
    // The offsets written by Serialize were checked above, so equal bytes after reading and
    // writing again show that Deserialize puts the values back in the right members.
    EXPECT_EQ(Serialized(read), bytes);
    EXPECT_EQ(read.GetFeatureSet().m_features.m_workGroupCount[1], 0x01020300u + 104);
}

TEST(FeaturesBlobTest, CountedListsInAscendingOrder)
{
    GLFrameSpecificFeatures features;
    GLContextFeatures& c = features.GetFeatureSet().m_features;
    // Given in descending order, but the blob must list them ascending: 0x1908 before 0x8058.
    c.m_textureFormats = {0x8058, 0x1908};
    c.m_extensions = {"GL_OES_texture_3D"};
    // 152 bytes for the empty record, 8 for two formats and 18 for a name of 17 characters with
    // its zero byte.
    EXPECT_EQ(features.GetSerializedSize(), 178u);
    const Bytes bytes = Serialized(features);
    ASSERT_EQ(bytes.size(), 178u);
    EXPECT_EQ(At(bytes, 136), 2u);
    EXPECT_EQ(At(bytes, 140), 0x1908u);
    EXPECT_EQ(At(bytes, 144), 0x8058u);
    // Empty lists keep their count, so the compressed and binary formats take four bytes each
    // before the number of names.
    EXPECT_EQ(At(bytes, 148), 0u);
    EXPECT_EQ(At(bytes, 152), 0u);
    EXPECT_EQ(At(bytes, 156), 1u);
    // The length is passed because the closing zero belongs to the blob and a plain C string would
    // lose it.
    EXPECT_EQ(std::string(bytes.begin() + 160, bytes.end()), std::string("GL_OES_texture_3D\0", 18));

    c.m_compressedTextureFormats = {0x8D64};
    c.m_binaryFormats = {0x8740, 0x93A6, 0x9130};
    c.m_extensions.insert("GL_EXT_a");
    const Bytes full = Serialized(features);
    // Six formats in three lists, then names of 18 and 9 bytes with their zeros: 203 bytes in
    // total.
    EXPECT_EQ(full.size(), 152u + 4 * 6 + 18 + 9);
    EXPECT_EQ(At(full, 148), 1u);
    EXPECT_EQ(At(full, 152), 0x8D64u);
    EXPECT_EQ(At(full, 156), 3u);
    EXPECT_EQ(At(full, 160), 0x8740u);
    EXPECT_EQ(At(full, 164), 0x9130u);
    EXPECT_EQ(At(full, 168), 0x93A6u);
    EXPECT_EQ(At(full, 172), 2u);
    // GL_EXT_a was inserted later but sorts first, so the names follow their order and not that of
    // insertion.
    EXPECT_EQ(std::string(full.begin() + 176, full.end()), std::string("GL_EXT_a\0GL_OES_texture_3D\0", 27));

    GLFrameSpecificFeatures read;
    const uint8_t* cursor = nullptr;
    Bytes withTail = full;
    // A byte behind the record is not an error. Deserialize has to stop in front of it and leave
    // the cursor there, so the caller can go on with whatever follows.
    withTail.push_back(0x42);
    ASSERT_TRUE(Read(read, withTail, &cursor));
    EXPECT_EQ(cursor, withTail.data() + full.size());
    EXPECT_EQ(Serialized(read), full);
    EXPECT_EQ(read.GetFeatureSet().m_features.m_extensions, c.m_extensions);
}

TEST(FeaturesBlobTest, NonZeroFlagsReadTrueAndRepeatedValuesCollapse)
{
    Bytes bytes(136, 0);
    Put(bytes, 0, 7);
    // Only the second byte is non-zero, so a reader that looked at the lowest byte alone would
    // take this flag for false.
    Put(bytes, 128, 0x100);
    Append(bytes, 3); // texture formats, one repeated
    Append(bytes, 0x1908);
    Append(bytes, 0x1908);
    Append(bytes, 0x1907);
    // Zero counts for the compressed and binary formats, which must stand between the texture
    // formats and the names.
    Append(bytes, 0);
    Append(bytes, 0);
    Append(bytes, 2); // one name twice
    for (int i = 0; i < 2; ++i)
        bytes.insert(bytes.end(), {'G', 'L', '_', 'x', 0});

    GLFrameSpecificFeatures read;
    ASSERT_TRUE(Read(read, bytes));
    const GLFeatureSet& set = read.GetFeatureSet();
    EXPECT_TRUE(set.m_hasData);
    EXPECT_TRUE(set.m_features.m_nonPowerOfTwo2D);
    EXPECT_FALSE(set.m_features.m_nonPowerOfTwo3D);
    EXPECT_EQ(set.m_features.m_textureFormats, (std::set<uint32_t>{0x1907, 0x1908}));
    EXPECT_EQ(set.m_features.m_extensions, (std::set<std::string>{"GL_x"}));
    const Bytes again = Serialized(read);
    EXPECT_EQ(At(again, 0), 1u);
    EXPECT_EQ(At(again, 128), 1u);
    // The input had 174 bytes. One repeated format and one repeated name are gone, leaving two
    // formats of 4 bytes and one name of 5, or 165 bytes.
    EXPECT_EQ(again.size(), 152u + 8 + 5);
}

TEST(FeaturesBlobTest, MalformedBlobsFail)
{
    // Builds a blob with one format and one name. Inserting the format moves the later counts up
    // by four, so the name count sits at 152 and can be set only after the insertion.
    Bytes valid(152, 0);
    Put(valid, 136, 1);
    valid.insert(valid.begin() + 140, {0x08, 0x19, 0, 0}); // one texture format
    Put(valid, 152, 1);
    valid.insert(valid.end(), {'G', 'L', '_', 'y', 0});
    ASSERT_EQ(valid.size(), 161u);

    struct Case
    {
        const char* name;
        std::function<void(Bytes&)> spoil;
    };
    const Case cases[] = {
        {"151 bytes",
         [](Bytes& b)
         {
             // One byte short of the smallest record, which needs its fixed part and four counts.
             b.assign(151, 0);
         }},
        {"empty",
         [](Bytes& b)
         {
             b.clear();
         }},
        {"last name without its zero byte",
         [](Bytes& b)
         {
             b.pop_back();
         }},
        {"name count beyond the names",
         [](Bytes& b)
         {
             Put(b, 152, 2);
         }},
        {"format count beyond the end",
         [](Bytes& b)
         {
             // 21 bytes follow this count, so five formats would still fit but six need 24. The
             // check must cover the whole list and not just its first value.
             Put(b, 136, 6);
         }},
        {"format count of 2^32-1",
         [](Bytes& b)
         {
             Put(b, 136, 0xFFFFFFFFu);
         }},
        {"name count missing",
         [](Bytes& b)
         {
             // 152 bytes satisfy the minimum size, yet the format has used up four of them and the
             // name count is cut off. A length check at the start alone would miss this.
             b.resize(152);
         }},
        {"compressed count beyond the end",
         [](Bytes& b)
         {
             // Four times this count is 2^32, which becomes 0 in 32-bit arithmetic. A size
             // computed that way would seem to fit.
             Put(b, 144, 0x40000000u);
         }},
    };
    GLFrameSpecificFeatures check;
    // The unspoiled blob has to load first, otherwise the failures below would prove nothing about
    // the single change in each case.
    ASSERT_TRUE(Read(check, valid));
    for (const Case& c : cases)
    {
        Bytes bytes = valid;
        c.spoil(bytes);
        GLFrameSpecificFeatures read;
        const uint8_t* begin = bytes.data();
        const uint8_t* cursor = begin;
        EXPECT_FALSE(read.Deserialize(cursor, begin + bytes.size())) << c.name;
    }

    // The cursor starts one byte behind the end. The remaining length is -1, which would look huge
    // as an unsigned number, so this has to be refused before any read.
    const uint8_t* pastEnd = valid.data() + 2;
    GLFrameSpecificFeatures read;
    EXPECT_FALSE(read.Deserialize(pastEnd, valid.data() + 1));
}

TEST(FeaturesBlobTest, CreateFeaturesFillsTheHalfOfTheApiKind)
{
    GLFrameSpecificFeatures features;
    // Without captured data there is nothing to publish, and the result is null.
    EXPECT_EQ(features.CreateFeatures(), nullptr);

    GLFeatureSet& set = features.GetFeatureSet();
    set.m_hasData = true;
    set.m_features.m_apiMajor = 3;
    set.m_features.m_textureFormats = {0x8058};
    for (int32_t kind : {0, 1})
    {
        // The kind selects which half is filled: 0 the GL one, 1 the GLES one. The other must stay
        // at its defaults.
        set.m_features.m_apiKind = kind;
        const auto created = std::dynamic_pointer_cast<PublicGLFeatures>(features.CreateFeatures());
        ASSERT_NE(created, nullptr);
        const GLFeatureSet& filled = kind == 0 ? created->GetGLFeatures() : created->GetGLESFeatures();
        const GLFeatureSet& other = kind == 0 ? created->GetGLESFeatures() : created->GetGLFeatures();
        EXPECT_TRUE(filled.m_hasData);
        EXPECT_EQ(filled.m_features.m_apiMajor, 3);
        EXPECT_EQ(filled.m_features.m_textureFormats, set.m_features.m_textureFormats);
        // The data is copied into the created object, so the context must belong to that half and
        // not to the record's set.
        EXPECT_EQ(filled.m_features.m_owner, &filled);
        EXPECT_FALSE(other.m_hasData);
        EXPECT_EQ(other.m_features.m_apiMajor, 0);

        const ApiDescriptor api = created->GetApiDescriptor();
        // The descriptor is the same for both kinds, so it does not tell GL from GLES.
        EXPECT_EQ(api.apiFamily, 2);
        EXPECT_EQ(api.value1, -1);
        EXPECT_EQ(api.value2, -1);
        EXPECT_FALSE(api.flag);
    }
}

// A minimal IFeatures of family 1, where the GL features report 2. Its own check accepts anything,
// so a refusal in the test comes from the GL side.
class OtherApiFeatures : public IFeatures
{
public:
    bool CheckCompatibility(const IFeatures&, std::string&) const override { return true; }
    ApiDescriptor GetApiDescriptor() const override { return {1, 0, 0, false}; }
};

TEST(FeaturesBlobTest, CompatibilityWithoutComparableData)
{
    const PublicGLFeatures device;
    // Starts with old text to show that both outcomes replace the message: a refusal writes its
    // reason and a success empties it.
    std::string message = "stale";
    EXPECT_FALSE(device.CheckCompatibility(OtherApiFeatures(), message));
    EXPECT_EQ(message, "Incompatible API versions");
    // Neither side holds captured data, so there is nothing to compare and the check passes.
    EXPECT_TRUE(device.CheckCompatibility(PublicGLFeatures(), message));
    EXPECT_EQ(message, "");
}

} // namespace
