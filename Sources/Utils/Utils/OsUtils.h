#pragma once

// Free functions over the operating system: paths, folders, programs, libraries, environment and the
// flush-hook table. Failures are reported through results only; nothing here logs or throws.

#include "Utils/Utils/FileLock.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace OS_UTILS
{
// A file or a folder exists at the path.
bool FileExists(const std::string& path);
bool PathExists(const std::wstring& path);

// Last modification in FILETIME units (100 ns since 1601-01-01 UTC); 0 when the file cannot be opened
// for reading beside other readers (missing, a folder, or held by an exclusive lock).
uint64_t GetFileLastWriteTime(const std::string& path);

// The text after the last "\" or "/"; the whole path when it holds neither.
std::wstring GetFileNameFromPath(const std::wstring& path);

// The absolute, normalised form of the path; the input itself when that cannot be made.
std::string GetFullPath(const std::string& path);

void ToBackslashes(std::string& path);

// Creates every missing folder of the chain; true when a folder exists at the path afterwards.
bool CreateDirectoryTree(const std::wstring& path);
bool CreateDirectoryTree(const std::string& path);

// (name, full path) of the regular files of the folder, in the system's order; folders (and links to
// them) are skipped, subfolders are not entered.
std::vector<std::pair<std::string, std::string>> ListDirectoryFiles(const std::string& folder);

// Folders with their trailing separator; empty when unknown.
std::string GetExecutableDirectory();
std::string GetModuleDirectory();

// The suite's folder under the user's Documents folder, "<Documents>/ZOV/", created when missing; empty
// when it can be neither found nor created. Built into ZovQtUtils (it asks Qt); the rest of this header
// is ZovPlatform.
std::wstring GetDocumentsFolder();
std::string GetDocumentsFolderUtf8();

// Replaces the characters a file name cannot hold, then makes name = folder + name [+ time stamp] +
// extension. When the folder can be neither found nor created, the name keeps the replacements only.
void MakeSafeFileName(std::wstring& name, bool addTimeStamp, const std::wstring& extension,
                      const std::wstring& folder);

// The arguments as one text: joined by single spaces, an argument holding a space wrapped in double
// quotes. For display only: RunProgram never parses it.
std::string JoinProgramArguments(const std::vector<std::string>& arguments);

// Starts the program (looked up on PATH when it holds no "/") with the arguments as they are, without
// a shell, and without waiting for it. Elevation does not exist here; the flag is accepted.
bool RunProgram(const std::string& program, const std::vector<std::string>& arguments, bool elevated);

// An owned loaded library.
class DllHandle
{
public:
    DllHandle() = default;
    ~DllHandle();
    DllHandle(const DllHandle&) = delete;
    DllHandle& operator=(const DllHandle&) = delete;

    // The address of the exported symbol; null when missing or when no library is held.
    void* GetProc(const std::string& name) const;
    // Unloads the held library; false when none was held or unloading failed.
    bool Free();
    bool IsLoaded() const { return m_module != nullptr; }

private:
    friend bool LoadDll(DllHandle& handle, const std::string& name, uint32_t flags);

    void* m_module = nullptr;
};

// LoadDll flags.
enum : uint32_t
{
    LoadFromExecutableFolder = 1,         // the name is relative to the executable's folder
    SearchExecutableFolder = 2,           // the executable's folder is searched as well
    LoadFromModuleFolder = 4,             // the name is relative to this library's folder (without bit 1)
    AddLibraryFileName = 8,               // the name is a base name: "X" becomes "libX.so"
    LoadWithAlteredSearchPath = 0x100000, // accepted; the loader here has no such mode
};

// Loads the library into the handle (freeing what it held); true when a library was loaded. A name
// without folder is looked for beside this library, then (bits 1 and 2) beside the executable, then on
// the default search path.
bool LoadDll(DllHandle& handle, const std::string& name, uint32_t flags);

// The value of the environment variable; empty when it is absent or longer than 2047 characters.
std::string GetEnvVariable(const std::string& name);

// The process-wide table of 8 flush callbacks. Nothing in the library invokes it.
using FlushHook = void (*)();
constexpr size_t FlushHookSlots = 8;
bool RegisterFlushHook(FlushHook hook);
bool UnregisterFlushHook(FlushHook hook);

// Stack-trace entry points of the debug help libraries. They have no counterpart here, so every entry
// point stays null and no library is held.
struct DebugHelpFunctions
{
    uint16_t (*m_pRtlCaptureStackBackTrace)(uint32_t framesToSkip, uint32_t framesToCapture, void** frames,
                                            uint32_t* hash) = nullptr;
    int32_t (*m_pSymFromAddr)(void* process, uint64_t address, uint64_t* displacement,
                              void* symbol) = nullptr;
    int32_t (*m_pSymGetLineFromAddr64)(void* process, uint64_t address, uint32_t* displacement,
                                       void* line) = nullptr;
    int32_t (*m_pSymInitialize)(void* process, const char* searchPath, int32_t invadeProcess) = nullptr;
    uint32_t (*m_pRtlNtStatusToDosError)(int32_t status) = nullptr;
    DllHandle m_dbgHelp;
    DllHandle m_kernel32;
    DllHandle m_ntDll;
};
} // namespace OS_UTILS
