#pragma once

#include "Utils/CaptureFileManager/src/FileStatParser.h"

#include <cstdint>

// The process-wide list of stat parsers, newest first. Walks go from First() along Next(); where the
// first accepting parser wins, the list order decides.
//
// The load-time parsers are registered from this one place, in the order of LoadTimeSlot whatever the
// order in which the program's modules were linked or initialised: each parser module fills its slot
// with a LoadTimeRegistration (a static object in the module), and the first use of the list or of any
// parser accessor constructs the registered parsers slot by slot. Parsers of later modules construct
// themselves on the first call of their accessor (ProcessWideParser) and go in front of the others.
// A module of a static library (and so its registration) is linked only when something calls into it:
// the local storage calls every parser's accessor for that reason.
class FileStatParserList
{
public:
    // Registration order of the parsers that exist from library load on.
    enum LoadTimeSlot : uint32_t
    {
        DxFrameSlot,       // DXFrameStatParser
        LegacyDxFrameSlot, // LegacyDXFrameStatParser
        Dx12FrameSlot,     // DX12FrameStatParser
        TraceSlot,         // ZOVTraceStatParser
        GlesFrameSlot,     // GLESFrameStatParser
        LoadTimeSlotCount
    };

    // A module's accessor that constructs (and so registers) its process-wide parser.
    using Accessor = const FileStatParser& (*)();

    // Fills a slot; a static object of the parser's module. A registration that arrives after the
    // load-time parsers were constructed constructs its parser at once.
    struct LoadTimeRegistration
    {
        LoadTimeRegistration(LoadTimeSlot slot, Accessor accessor);
    };

    // The front of the list (the load-time parsers constructed first).
    static const FileStatParser* First();

    // Constructs the registered load-time parsers in slot order, once. Every parser accessor calls it
    // before constructing its own parser, so no accessor can jump the queue.
    static void EnsureLoadTimeParsers();

private:
    friend class FileStatParser;
    static void PushFront(FileStatParser& parser);
    static void ConstructLoadTimeParsers();
};

// The process-wide parser of type T, constructed (and registered) on the first call, after the
// load-time parsers. One call of this template is a parser module's whole accessor.
template<class T> T& ProcessWideParser()
{
    FileStatParserList::EnsureLoadTimeParsers();
    static T s_parser;
    return s_parser;
}

// The first parser whose Kind() equals kind AND 0xFFFF (a system-view trace finds the trace parser);
// null when none has it.
const FileStatParser* FindParserByKind(uint32_t kind);
