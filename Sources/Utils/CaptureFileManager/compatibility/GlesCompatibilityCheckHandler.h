#pragma once

#include "Utils/CaptureFileManager/compatibility/ICompatibilityCheckHandler.h"

#include <cstdint>
#include <initializer_list>
#include <sstream>
#include <string>

namespace CaptureFilesStorage
{

// Writes one English sentence, or one list, per finding. The compact layout separates findings by an
// empty line and list items by commas; the verbose one indents findings and puts each item on a line.
class GlesCompatibilityCheckHandler final : public ICompatibilityCheckHandler
{
public:
    explicit GlesCompatibilityCheckHandler(bool compact);

    // True until the first finding.
    bool GetResult() const { return m_result; }
    // The findings as UTF-8.
    std::string GetResultText() const;

    void SetApi(const ApiRecord& api) override;
    void OnTextureUnitsExceeded(uint32_t frame, uint32_t device) override;
    void OnVertexAttributesExceeded(uint32_t frame, uint32_t device) override;
    void OnUniformVectorsExceeded(uint32_t frame, uint32_t device) override;
    void OnLightsExceeded(uint32_t frame, uint32_t device) override;
    void OnViewportExceeded(int32_t frameWidth, int32_t frameHeight, int32_t deviceWidth,
                            int32_t deviceHeight) override;
    void OnTexture2DSizeExceeded(int32_t frame, int32_t device) override;
    void OnTexture3DSizeExceeded(int32_t frame, int32_t device) override;
    void OnNonPowerOfTwo2D() override;
    void OnNonPowerOfTwo3D() override;
    void OnUnsupportedTextureFormat(uint32_t format) override;
    void OnUnsupportedCompressedFormat(uint32_t format) override;
    void OnUnsupportedExtension(std::string name) override;
    void OnUnsupportedBinaryFormat(uint32_t format) override;
    void OnUnsupportedApiVersion(int32_t major, int32_t minor, bool byDevice) override;
    void OnMultiContext() override;
    void OnRenderbufferSizeExceeded(uint32_t frame, uint32_t device) override;
    void OnColorAttachmentsExceeded(int32_t frame, int32_t device) override;
    void OnArrayTextureLayersExceeded(int32_t frame, int32_t device) override;
    void OnDrawBuffersExceeded(int32_t frame, int32_t device) override;
    void OnTransformFeedbackAttributesExceeded(int32_t frame, int32_t device) override;
    void OnUniformBufferBindingsExceeded(uint32_t frame, uint32_t device) override;
    void OnFramebufferWidthExceeded(int32_t frame, int32_t device) override;
    void OnFramebufferHeightExceeded(int32_t frame, int32_t device) override;
    void OnFramebufferSamplesExceeded(int32_t frame, int32_t device) override;
    void OnSampleMaskWordsExceeded(uint32_t frame, uint32_t device) override;
    void OnVertexBindingOffsetExceeded(uint32_t frame, uint32_t device) override;
    void OnVertexAttributeStrideExceeded(int32_t frame, int32_t device) override;
    void OnWorkGroupCountExceeded(const uint32_t (&frame)[3], const uint32_t (&device)[3]) override;
    void OnGeometryLimitExceeded(int32_t frame, int32_t device, GeometryLimit limit) override;
    void OnTessellationOutputExceeded(int32_t frame, int32_t device) override;

private:
    // Every finding starts here: a separator after the first, and the result turns false.
    void BeginFinding();
    // The sentence with each "%i" replaced by the next value, as a signed 32-bit number.
    void WriteSentence(const wchar_t* sentence, std::initializer_list<int32_t> values);
    void WriteListItem(bool& started, const wchar_t* compactHeader, const wchar_t* verboseHeader,
                       const std::wstring& item);
    void WriteFormat(bool& started, const wchar_t* compactHeader, const wchar_t* verboseHeader,
                     uint32_t format);

    bool m_result = true;
    std::wostringstream m_text;
    ApiRecord m_api;
    bool m_textureFormatsStarted = false;
    bool m_compressedFormatsStarted = false;
    bool m_binaryFormatsStarted = false;
    bool m_extensionsStarted = false;
    bool m_apiFindingWritten = false;
    bool m_compact;
    std::wstring m_sectionSeparator;
    std::wstring m_listSeparator;
};

} // namespace CaptureFilesStorage
