// Writes pretty function texts as GCC and Clang spell them into the folder given as the argument.

#include <fstream>
#include <string>

int main(int argc, char** argv)
{
    if (argc < 2)
        return 1;
    // Each text has a feature that makes the name hard to cut out, such as a returned function
    // pointer, a conversion operator, nested lambdas or an ABI tag.
    const char* const seeds[] = {
        "bool MemMap::SetPos(size_t)",
        "static void (* ZOV::MemMap::FnPtr(int))(int)",
        "T ZOV::MemMap::Get(T) [with T = std::__cxx11::basic_string<char>]",
        "ZOV::MemMap::operator std::vector<int>() const",
        "bool ZOV::MemMap::operator<(const ZOV::MemMap&) const",
        "ZOV::MemMap::Lambda()::<lambda()>::<lambda()>",
        "auto ZOV::MemMap::Lambda()::(anonymous class)::operator()(int) const",
        "std::string ZOV::MemMap::Name[abi:cxx11]() const",
        "int operator\"\"_x(long long unsigned int)",
        "f()::operator=::operator[]::operator~",
    };
    int index = 0;
    // The temporary stream is closed at the end of each statement, giving the files seed0 to
    // seed9.
    for (const char* seed : seeds)
        std::ofstream(std::string(argv[1]) + "/seed" + std::to_string(index++)) << seed;
    return 0;
}
