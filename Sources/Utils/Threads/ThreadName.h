#pragma once

// Names the calling thread for debuggers and system tools. Names longer than the platform allows
// are cut (15 bytes on Linux).
void SetThreadName(const char* name);
