#pragma once

#include <cstdint>

namespace CaptureFilesStorage
{
// Bits of StorageFile::kind.
namespace CaptureKind
{
enum Bits : uint32_t
{
    DxFrame = 1,
    GlesFrame = 2,
    Trace = 4,
    Dx12Frame = 32,
    Stream = 128,
    LegacyDxFrame = 256,
    SystemTrace = 0x10000, // added to Trace for a trace recorded as a system view
};

// The bits a parser's own kind occupies; extra bits above them describe the entry.
constexpr uint32_t ParserBits = 0xFFFF;
// A kind mask that selects every kind.
constexpr uint32_t AllKinds = 0xFFFF;

// Whether an entry of this kind belongs to the parser of parserKind (system-view traces to the trace
// parser).
constexpr bool IsParserKind(uint32_t kind, uint32_t parserKind)
{
    return (kind & ParserBits) == parserKind;
}

// Whether a kind mask selects an entry of this kind.
constexpr bool IsSelected(uint32_t kind, uint32_t mask)
{
    return (kind & mask) != 0;
}
} // namespace CaptureKind
} // namespace CaptureFilesStorage
