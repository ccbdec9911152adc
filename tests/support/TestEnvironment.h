#pragma once

namespace ZovTest
{
// Points HOME and the XDG folders at a private folder (unless the test runner already did) and selects
// the offscreen Qt platform, so no test touches the real home folder or needs a display.
void PrepareTestEnvironment();
} // namespace ZovTest
