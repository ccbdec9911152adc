// A small library for the library-loading tests.

extern "C" __attribute__((visibility("default"))) int ZovTestModuleAnswer()
{
    return 42;
}
