#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// One whole file mapped read-only, read through a cursor. Records are read in place at the cursor;
// only Read copies.
class MemMap
{
public:
    MemMap() = default;
    ~MemMap() { Close(); }
    MemMap(const MemMap&) = delete;
    MemMap& operator=(const MemMap&) = delete;

    // Maps the whole file; true on success. An empty file cannot be mapped. A map already open is
    // closed first; a failed open holds nothing.
    bool Open(const std::wstring& path);
    void Close();

    bool IsAtEnd() const;
    // Copies (or, with a null destination, skips) up to count bytes; the bytes consumed, or SIZE_MAX
    // when the cursor is at the end.
    size_t Read(void* destination, size_t count);
    // Moves the cursor to a position from the start; the end itself is allowed.
    bool SetPos(size_t pos);

    const uint8_t* GetView() const { return m_Impl.m_pView; }
    const uint8_t* GetCurPos() const { return m_Impl.m_pCurPos; }
    uint64_t GetSize() const { return m_Impl.m_size; }

private:
    // Maps the file into m_Impl; leaves what it acquired there for Close.
    bool MapFile(const std::string& path);

    struct Impl
    {
        const uint8_t* m_pView = nullptr;
        const uint8_t* m_pCurPos = nullptr;
        uint64_t m_size = 0;
        int32_t m_descriptor = -1;
    };
    Impl m_Impl;
};
