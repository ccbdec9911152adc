#pragma once

#include "Utils/CaptureFileManager/src/FileStatParser.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace ZovTest
{
// Writes the input to this process's own frame file in the temporary folder and returns its path.
const std::string& WriteFrameFile(const uint8_t* data, size_t size);

// Lists and parses the file with each parser, once through the plain file-system layer and once as the
// storage's walks do it (through one CaptureProbe for the listing, one for the match and the parse);
// aborts when the two roads give different entries, codes or stats.
void WalkBothWays(const std::string& path, const std::vector<const FileStatParser*>& parsers);
} // namespace ZovTest
