/*
 * Registers the parser for the legacy Direct3D frame slot during static initialisation and gives
 * access to its single process-wide instance.
 */
#include "Utils/CaptureFileManager/src/LegacyDXFrameStatParser.h"

namespace
{
const FileStatParserList::LoadTimeRegistration s_registration(FileStatParserList::LegacyDxFrameSlot,
                                                              []() -> const FileStatParser& {
                                                                  // Runs only when the registered function is called,
                                                                  // not at registration.
                                                                  return LegacyDXFrameStatParser::Instance();
                                                              });
} // namespace

const LegacyDXFrameStatParser& LegacyDXFrameStatParser::Instance()
{
    return ProcessWideParser<LegacyDXFrameStatParser>();
}
