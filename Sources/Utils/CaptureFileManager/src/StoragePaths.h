#pragma once

#include <string>

namespace CaptureFilesStorage
{
// The path with both separators read as '/', "." and empty components dropped and ".." folded
// lexically. A relative path that climbs above its start keeps its leading "..".
std::string NormalizePath(const std::string& path);
// path is base itself or lies below it; both normalised.
bool IsAtOrBelow(const std::string& base, const std::string& path);
} // namespace CaptureFilesStorage
