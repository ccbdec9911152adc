/*
 * Serves a mapped file through a cursor that may stand anywhere from the view's first byte to just
 * past its last. Reads and moves check their bounds before changing the cursor, so a refused call
 * leaves it where it was.
 */
#include "Utils/Utils/MemMap.h"

#include "Utils/Logging/Log.h"
#include "Utils/Utils/PlatformDetail.h"

#include <cstdint>
#include <cstring>

bool MemMap::Open(const std::wstring& path)
{
    Close(); // a second Open must not leak the first mapping
    if (MapFile(OS_UTILS::Platform::ToOsPath(path)))
        return true;
    // A failed MapFile leaves what it had acquired in m_Impl, and this releases it.
    Close();
    return false;
}

bool MemMap::IsAtEnd() const
{
    const uint8_t* const pEnd = m_Impl.m_pView + m_Impl.m_size;
    if (!ZOV_CHECK(m_Impl.m_pCurPos <= pEnd))
        return false;
    return m_Impl.m_pCurPos == pEnd;
}

size_t MemMap::Read(void* destination, size_t count)
{
    const uint8_t* const pEnd = m_Impl.m_pView + m_Impl.m_size;
    if (!ZOV_CHECK(pEnd > m_Impl.m_pCurPos))
        return SIZE_MAX;
    const size_t left = static_cast<size_t>(pEnd - m_Impl.m_pCurPos);
    // With 10 bytes left, a request for 16 consumes 10 and leaves the cursor at the end; the next
    // call then gives SIZE_MAX.
    const size_t n = count < left ? count : left;
    if (destination != nullptr && n != 0)
        std::memcpy(destination, m_Impl.m_pCurPos, n);
    m_Impl.m_pCurPos += n;
    return n;
}

bool MemMap::SetPos(size_t pos)
{
    if (!ZOV_CHECK(pos <= m_Impl.m_size))
        return false;
    m_Impl.m_pCurPos = m_Impl.m_pView + pos;
    return true;
}
