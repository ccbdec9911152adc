#pragma once

#include "Utils/CaptureFileManager/compatibility/ICompatibilityCheckHandler.h"

namespace CaptureFilesStorage
{
class GLFeatureSet;

// Reports to the handler, in a fixed order, everything the frame's feature set needs that the device's
// lacks. An API the device cannot run is the only finding when it occurs.
void CompareGLFeatureSets(const GLFeatureSet& frame, const GLFeatureSet& device,
                          ICompatibilityCheckHandler& handler);
} // namespace CaptureFilesStorage
