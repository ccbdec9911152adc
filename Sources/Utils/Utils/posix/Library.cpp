// Library loading over dlopen. A bare library name is looked for beside this library first, then beside
// the executable when asked, then on the default search path.

#include "Utils/Utils/OsUtils.h"
#include "Utils/Utils/PlatformDetail.h"

#include <dlfcn.h>

namespace OS_UTILS
{
namespace
{
// "X" or "folder/X" becomes "libX.so" or "folder/libX.so".
std::string LibraryFileName(const std::string& name)
{
    const size_t slash = name.rfind('/');
    const size_t base = slash == std::string::npos ? 0 : slash + 1;
    return name.substr(0, base) + "lib" + name.substr(base) + ".so";
}

std::vector<std::string> Candidates(const std::string& name, uint32_t flags)
{
    std::string path = Platform::ToOsPath(name);
    if (flags & AddLibraryFileName)
        path = LibraryFileName(path);
    if (flags & LoadFromExecutableFolder)
        return {GetExecutableDirectory() + path};
    if (flags & LoadFromModuleFolder)
        return {GetModuleDirectory() + path};
    if (path.find('/') != std::string::npos)
        return {path};
    std::vector<std::string> candidates{GetModuleDirectory() + path};
    if (flags & SearchExecutableFolder)
        candidates.push_back(GetExecutableDirectory() + path);
    candidates.push_back(path);
    return candidates;
}
} // namespace

DllHandle::~DllHandle()
{
    Free();
}

void* DllHandle::GetProc(const std::string& name) const
{
    return m_module != nullptr ? dlsym(m_module, name.c_str()) : nullptr;
}

bool DllHandle::Free()
{
    if (m_module == nullptr)
        return false;
    void* const module = m_module;
    m_module = nullptr;
    return dlclose(module) == 0;
}

bool LoadDll(DllHandle& handle, const std::string& name, uint32_t flags)
{
    handle.Free(); // a reused handle must not keep its earlier library loaded for ever
    if (name.empty())
        return false;
    for (const std::string& candidate : Candidates(name, flags))
    {
        handle.m_module = dlopen(candidate.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (handle.m_module != nullptr)
            return true;
    }
    return false;
}
} // namespace OS_UTILS
