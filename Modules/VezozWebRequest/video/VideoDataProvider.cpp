/*
 * Presents a region of a file as if it were a whole file, with positions counted from the region's
 * start. Init() opens the file and clamps the region, and the reads then stay within it. The
 * position is not stored here but derived from the File's own.
 */
#include "Modules/VezozWebRequest/video/VideoDataProvider.h"

#include <algorithm>
#include <new>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/File/File.h"

VideoDataFileProvider::VideoDataFileProvider() : m_Path(kMemVideo) {}

VideoDataFileProvider::~VideoDataFileProvider() { CloseFile(); }

void VideoDataFileProvider::CloseFile()
{
    if (m_File != nullptr)
    {
        m_File->Close();
        // The File was built with placement new in labelled memory, so it is destroyed and freed
        // by hand.
        m_File->~File();
        FreeWithLabel(m_File, kMemVideo);
        m_File = nullptr;
    }
}

bool VideoDataFileProvider::Init(const char* path, uint64_t offset, uint64_t size)
{
    CloseFile();
    // Cleared first, so a failed Init() leaves an empty region.
    m_Size = 0;
    m_File = new (AllocateWithLabel(sizeof(File), kMemVideo)) File();
    if (path == nullptr || !m_File->Open(core::string(path, kMemVideo), kFileOpenRead))
    {
        CloseFile();
        return false;
    }
    const uint64_t length = m_File->GetFileLength();
    const uint64_t start = std::min(offset, length);
    const uint64_t available = length - start;
    m_Offset = start;
    m_Size = (size == 0 || size > available) ? available : size;
    m_Path = core::string(path, kMemVideo);
    Seek(0);
    return true;
}

uint64_t VideoDataFileProvider::Read(uint64_t count, void* buffer)
{
    if (m_File == nullptr)
        return 0;
    const uint64_t position = GetPosition();
    if (position >= m_Size)
        return 0;
    return m_File->Read(m_Offset + position, buffer, std::min(count, m_Size - position));
}

uint64_t VideoDataFileProvider::ReadAt(uint64_t position, uint64_t count, void* buffer)
{
    if (m_File == nullptr || position >= m_Size)
        return 0;
    // Cannot wrap: position is below m_Size here.
    return m_File->Read(m_Offset + position, buffer, std::min(m_Size - position, count));
}

bool VideoDataFileProvider::Seek(uint64_t position)
{
    if (m_File == nullptr)
        return false;
    const uint64_t clamped = std::min(position, m_Size);
    char none;
    // A read of zero bytes moves the file's position, which GetPosition() later reads back.
    m_File->Read(m_Offset + clamped, &none, 0);
    return true;
}

uint64_t VideoDataFileProvider::GetPosition()
{
    if (m_File == nullptr)
        return 0;
    const uint64_t at = m_File->GetPosition();
    return at > m_Offset ? at - m_Offset : 0;
}
