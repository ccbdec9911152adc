/*
 * Builds the report text, appending findings to one wide stream in the order they arrive and
 * converting it to UTF-8 on request. Numeric findings go through WriteSentence, formats and
 * extensions through WriteListItem, and both start a finding with BeginFinding, which places the
 * separator and clears the result. A list has its own started flag: the first item writes the
 * header, later ones are appended at the end of the text, so the items of one list must arrive
 * with no other finding between them. SetApi has to precede the extension and API version
 * findings, whose wording depends on the API kind.
 */
#include "Utils/CaptureFileManager/compatibility/GlesCompatibilityCheckHandler.h"

#include "Utils/CaptureFileManager/compatibility/GLEnumName.h"
#include "Utils/Utils/Utf.h"

#include <cstring>

namespace CaptureFilesStorage
{
namespace
{
// The names are wide literals, so BinaryFormatItem can return them without going through Widen.
struct BinaryFormatName
{
    uint32_t value;
    const wchar_t* name;
};

// Vendor binary program formats, named as the registry names them.
constexpr BinaryFormatName kBinaryFormatNames[] = {
    {0x8740, L"GL_Z400_BINARY_AMD"},        {0x8C0A, L"GL_SGX_BINARY_IMG"},
    {0x8F60, L"GL_MALI_SHADER_BINARY_ARM"}, {0x8F61, L"GL_MALI_PROGRAM_BINARY_ARM"},
    {0x8FC4, L"GL_SHADER_BINARY_VIV"},      {0x9130, L"GL_SGX_PROGRAM_BINARY_IMG"},
    {0x9250, L"GL_SHADER_BINARY_DMP"},      {0x9260, L"GL_GCCSO_SHADER_BINARY_FJ"},
    {0x93A6, L"GL_PROGRAM_BINARY_ANGLE"},
};

// Gives the digits without prefix or padding. They are taken from the low end and put in front:
// 0x8C0A grows as "a", "0a", "c0a", "8c0a".
std::wstring LowerHex(uint32_t value)
{
    static constexpr wchar_t kDigits[] = L"0123456789abcdef";
    std::wstring digits;
    // The test comes after the body so that zero still yields one digit, "0", rather than an empty
    // string.
    do
    {
        digits.insert(digits.begin(), kDigits[value & 0xF]);
        value >>= 4;
    } while (value != 0);
    return digits;
}

// A registry name is plain ASCII.
std::wstring Widen(const char* text)
{
    return std::wstring(text, text + std::strlen(text));
}

// A value that GLEnumName does not know is still shown, as lower-case hexadecimal with a "0x"
// prefix.
std::wstring FormatItem(uint32_t format)
{
    const char* name = GLEnumName(format);
    return name != nullptr ? Widen(name) : L"0x" + LowerHex(format);
}

// Uses the small table above instead of GLEnumName. The search is linear, so the table's order
// does not matter here: 0x8740 gives "GL_Z400_BINARY_AMD", and a value not in the table falls
// through to its number.
std::wstring BinaryFormatItem(uint32_t format)
{
    for (const BinaryFormatName& row : kBinaryFormatNames)
    {
        if (row.value == format)
            return row.name;
    }
    // The base prefix goes with non-zero values only, as "%#x" writes them.
    return format != 0 ? L"0x" + LowerHex(format) : L"0";
}

const wchar_t* GeometrySentence(GeometryLimit limit)
{
    switch (limit)
    {
    case GeometryInputComponents:
        return L"Maximum number of geometry input components (%i) exceeds device limit (%i).";
    case GeometryOutputVertices:
        return L"Maximum number of geometry output vertices (%i) exceeds device limit (%i).";
    case GeometryShaderInvocations:
        // Leaves the switch for the return below it, so the function also has a sentence to return
        // for a value outside the enum.
        break;
    }
    return L"Maximum number of geometry shader invocations (%i) exceeds device limit (%i).";
}

// WriteSentence takes int32_t values, and a braced list does not accept a uint32_t variable
// without a cast. Values above 2147483647 therefore appear negative in the text: 4294967295 is
// written as -1.
int32_t Signed(uint32_t value)
{
    return static_cast<int32_t>(value);
}
} // namespace

GlesCompatibilityCheckHandler::GlesCompatibilityCheckHandler(bool compact)
    : m_compact(compact), m_sectionSeparator(compact ? L"\n\n" : L"\n    "),
      m_listSeparator(compact ? L", " : L"\n        -")
{
    // The verbose section separator carries the indent of the finding that follows it, but the
    // first finding gets no separator, so its indent is written here. The verbose text is thus
    // four spaces even without findings; GetResult, not an empty text, tells whether there were
    // any.
    if (!compact)
        m_text << L"    ";
}

std::string GlesCompatibilityCheckHandler::GetResultText() const
{
    return OS_UTILS::WideToUtf8(m_text.str());
}

void GlesCompatibilityCheckHandler::BeginFinding()
{
    // m_result is read before it is cleared: while it is still true nothing has been reported, so
    // no separator is due. Calling this twice for one finding would write a stray separator.
    if (!m_result)
        m_text << m_sectionSeparator;
    m_result = false;
}

void GlesCompatibilityCheckHandler::WriteSentence(const wchar_t* sentence,
                                                  std::initializer_list<int32_t> values)
{
    BeginFinding();
    const int32_t* value = values.begin();
    for (const wchar_t* c = sentence; *c != L'\0'; ++c)
    {
        // Reading c[1] stays within the string, because after the last character it is the
        // terminator. A "%i" with no value left is copied as it stands. With 1920 and 1080, "{%i
        // ,%i}" becomes "{1920 ,1080}".
        if (c[0] == L'%' && c[1] == L'i' && value != values.end())
        {
            // to_wstring writes plain digits, whereas a number inserted into the stream could pick
            // up digit grouping from its locale.
            m_text << std::to_wstring(*value++);
            // Steps over the "i"; the loop's own increment moves past the placeholder.
            ++c;
        }
        else
            m_text << *c;
    }
}

// The caller passes the flag of its own list, which is set at the first item. Items A and B give
// "header: A, B" in the compact layout; in the verbose one the header ends its line and "-A" and
// "-B" follow on indented lines.
void GlesCompatibilityCheckHandler::WriteListItem(bool& started, const wchar_t* compactHeader,
                                                  const wchar_t* verboseHeader, const std::wstring& item)
{
    if (!started)
    {
        BeginFinding();
        m_text << (m_compact ? compactHeader : verboseHeader);
        // Compact headers end in a space and take the first item directly. Verbose headers end at
        // the colon, so the first item needs the separator as well, for its line break and dash.
        if (!m_compact)
            m_text << m_listSeparator;
        started = true;
    }
    else
        m_text << m_listSeparator;
    m_text << item;
}

// Shared by the plain and compressed texture formats; binary formats call WriteListItem themselves
// because they are named from another table.
void GlesCompatibilityCheckHandler::WriteFormat(bool& started, const wchar_t* compactHeader,
                                                const wchar_t* verboseHeader, uint32_t format)
{
    WriteListItem(started, compactHeader, verboseHeader, FormatItem(format));
}

void GlesCompatibilityCheckHandler::SetApi(const ApiRecord& api)
{
    // Writes nothing. Until this is called, the kind is the default 0 and findings are worded for
    // OpenGL.
    m_api = api;
}

void GlesCompatibilityCheckHandler::OnTextureUnitsExceeded(uint32_t frame, uint32_t device)
{
    WriteSentence(L"Maximum number of texture units used in frame (%i) exceeds device limit (%i).",
                  {Signed(frame), Signed(device)});
}

void GlesCompatibilityCheckHandler::OnVertexAttributesExceeded(uint32_t frame, uint32_t device)
{
    WriteSentence(L"Maximum number of vertex attributes used in frame (%i) exceeds device limit (%i).",
                  {Signed(frame), Signed(device)});
}

void GlesCompatibilityCheckHandler::OnUniformVectorsExceeded(uint32_t frame, uint32_t device)
{
    WriteSentence(L"Maximum number of uniform vectors used in frame (%i) exceeds device limit (%i).",
                  {Signed(frame), Signed(device)});
}

void GlesCompatibilityCheckHandler::OnLightsExceeded(uint32_t frame, uint32_t device)
{
    WriteSentence(L"Maximum number of lights used in frame (%i) exceeds device limit (%i).",
                  {Signed(frame), Signed(device)});
}

void GlesCompatibilityCheckHandler::OnViewportExceeded(int32_t frameWidth, int32_t frameHeight,
                                                       int32_t deviceWidth, int32_t deviceHeight)
{
    // Values fill the placeholders from left to right, so the frame's pair must come before the
    // device's.
    WriteSentence(L"Biggest viewport used in frame ({%i ,%i}) exceeds device limit ({%i ,%i}).",
                  {frameWidth, frameHeight, deviceWidth, deviceHeight});
}

void GlesCompatibilityCheckHandler::OnTexture2DSizeExceeded(int32_t frame, int32_t device)
{
    WriteSentence(L"Maximum 2D texture size (%i) exceeds device limit (%i).", {frame, device});
}

void GlesCompatibilityCheckHandler::OnTexture3DSizeExceeded(int32_t frame, int32_t device)
{
    WriteSentence(L"Maximum 3D texture size (%i) exceeds device limit (%i).", {frame, device});
}

void GlesCompatibilityCheckHandler::OnNonPowerOfTwo2D()
{
    // The sentence has no placeholder, so the value list is empty.
    WriteSentence(L"Non-power-of-two 2D texture(s) used in frame are not supported by device.", {});
}

void GlesCompatibilityCheckHandler::OnNonPowerOfTwo3D()
{
    WriteSentence(L"Non-power-of-two 3D texture(s) used in frame are not supported by device.", {});
}

void GlesCompatibilityCheckHandler::OnUnsupportedTextureFormat(uint32_t format)
{
    WriteFormat(m_textureFormatsStarted, L"Texture format(s) not supported by device: ",
                L"Frame uses texture format(s) not supported by device:", format);
}

void GlesCompatibilityCheckHandler::OnUnsupportedCompressedFormat(uint32_t format)
{
    WriteFormat(m_compressedFormatsStarted, L"Compressed texture format(s) not supported by device: ",
                L"Frame uses compressed texture format(s) not supported by device:", format);
}

void GlesCompatibilityCheckHandler::OnUnsupportedExtension(std::string name)
{
    // Both branches share one started flag, which works as long as the API kind stays the same
    // while extensions are being reported.
    if (m_api.kind != 0)
    {
        WriteListItem(m_extensionsStarted, L"Frame uses OpenGL ES extension(s) not supported by device: ",
                      L"Frame uses OpenGL ES extension(s) not supported by device:",
                      OS_UTILS::Utf8ToWide(name));
        return;
    }
    // OpenGL names are taken byte by byte.
    std::wstring bytes;
    // The unsigned type matters: byte 0xE9 becomes character 0x00E9, while a signed char would be
    // extended to a negative value first.
    for (unsigned char byte : name)
        bytes.push_back(static_cast<wchar_t>(byte));
    WriteListItem(m_extensionsStarted, L"Frame uses OpenGL extension(s) not supported by device: ",
                  L"Frame uses OpenGL extension(s) not supported by device:", bytes);
}

void GlesCompatibilityCheckHandler::OnUnsupportedBinaryFormat(uint32_t format)
{
    WriteListItem(m_binaryFormatsStarted, L"Binary program format(s) not supported by device: ",
                  L"Frame uses binary program format(s) not supported by device:", BinaryFormatItem(format));
}

void GlesCompatibilityCheckHandler::OnUnsupportedApiVersion(int32_t major, int32_t minor, bool byDevice)
{
    // The API finding is written once; later calls are dropped, whatever version they carry.
    if (m_apiFindingWritten)
        return;
    m_apiFindingWritten = true;
    const bool es = m_api.kind != 0;
    // The four variants have the same two placeholders, so the single call below serves them all.
    const wchar_t* sentence =
        es ? (byDevice ? L"OpenGL ES %i.%i is not supported by device."
                       : L"OpenGL ES %i.%i is not supported.")
           : (byDevice ? L"OpenGL %i.%i is not supported by device." : L"OpenGL %i.%i is not supported.");
    WriteSentence(sentence, {major, minor});
}

void GlesCompatibilityCheckHandler::OnMultiContext()
{
    WriteSentence(L"Multicontext frames are not supported.", {});
}

void GlesCompatibilityCheckHandler::OnRenderbufferSizeExceeded(uint32_t frame, uint32_t device)
{
    WriteSentence(L"Maximum render buffer size (%i) exceeds device limit (%i).",
                  {Signed(frame), Signed(device)});
}

void GlesCompatibilityCheckHandler::OnColorAttachmentsExceeded(int32_t frame, int32_t device)
{
    WriteSentence(L"Maximum color attachments count (%i) exceeds device limit (%i).", {frame, device});
}

void GlesCompatibilityCheckHandler::OnArrayTextureLayersExceeded(int32_t frame, int32_t device)
{
    WriteSentence(L"Maximum number of layers in array texture (%i) exceeds device limit (%i).",
                  {frame, device});
}

void GlesCompatibilityCheckHandler::OnDrawBuffersExceeded(int32_t frame, int32_t device)
{
    WriteSentence(L"Maximum draw buffers count (%i) exceeds device limit (%i).", {frame, device});
}

void GlesCompatibilityCheckHandler::OnTransformFeedbackAttributesExceeded(int32_t frame, int32_t device)
{
    WriteSentence(L"Maximum transform feedback separate attributes count (%i) exceeds device limit (%i).",
                  {frame, device});
}

void GlesCompatibilityCheckHandler::OnUniformBufferBindingsExceeded(uint32_t frame, uint32_t device)
{
    WriteSentence(L"Maximum uniform buffer bindings count (%i) exceeds device limit (%i).",
                  {Signed(frame), Signed(device)});
}

void GlesCompatibilityCheckHandler::OnFramebufferWidthExceeded(int32_t frame, int32_t device)
{
    WriteSentence(L"Maximum frame buffer width (%i) exceeds device limit (%i).", {frame, device});
}

void GlesCompatibilityCheckHandler::OnFramebufferHeightExceeded(int32_t frame, int32_t device)
{
    WriteSentence(L"Maximum frame buffer height (%i) exceeds device limit (%i).", {frame, device});
}

void GlesCompatibilityCheckHandler::OnFramebufferSamplesExceeded(int32_t frame, int32_t device)
{
    WriteSentence(L"Maximum samples in frame buffer (%i) exceeds device limit (%i).", {frame, device});
}

void GlesCompatibilityCheckHandler::OnSampleMaskWordsExceeded(uint32_t frame, uint32_t device)
{
    WriteSentence(L"Maximum number of sample mask words (%i) exceeds device limit (%i).",
                  {Signed(frame), Signed(device)});
}

void GlesCompatibilityCheckHandler::OnVertexBindingOffsetExceeded(uint32_t frame, uint32_t device)
{
    // The unsigned offsets are cast like the other unsigned limits, while the stride below is
    // already signed.
    WriteSentence(
        L"Maximum offset that may be added to a vertex binding offset (%i) exceeds device limit (%i).",
        {Signed(frame), Signed(device)});
}

void GlesCompatibilityCheckHandler::OnVertexAttributeStrideExceeded(int32_t frame, int32_t device)
{
    WriteSentence(L"Maximum vertex attribute stride (%i) exceeds device limit (%i).", {frame, device});
}

void GlesCompatibilityCheckHandler::OnWorkGroupCountExceeded(const uint32_t (&frame)[3],
                                                             const uint32_t (&device)[3])
{
    // The two literals join into one sentence, and the space that ends the first keeps "command"
    // apart from the bracket. The six values are the frame's three axes, then the device's.
    WriteSentence(L"Maximum number of work groups that may be dispatched by a single dispatch command "
                  L"(%i, %i, %i) exceeds device limit (%i, %i, %i).",
                  {Signed(frame[0]), Signed(frame[1]), Signed(frame[2]), Signed(device[0]), Signed(device[1]),
                   Signed(device[2])});
}

void GlesCompatibilityCheckHandler::OnGeometryLimitExceeded(int32_t frame, int32_t device,
                                                            GeometryLimit limit)
{
    // The three geometry limits differ in their sentence alone, so one operation serves them, with
    // the limit choosing the text.
    WriteSentence(GeometrySentence(limit), {frame, device});
}

void GlesCompatibilityCheckHandler::OnTessellationOutputExceeded(int32_t frame, int32_t device)
{
    WriteSentence(L"Maximum number of tessellation output components (%i) exceeds device limit (%i).",
                  {frame, device});
}

} // namespace CaptureFilesStorage
