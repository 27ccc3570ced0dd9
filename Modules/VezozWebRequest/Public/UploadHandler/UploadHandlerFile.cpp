/*
 * Serves a request body from a file that is opened once, at creation. Read copies straight to the
 * caller and moves the position, while Peek lends bytes from a cached chunk and leaves the moving
 * to Advance. Both go through ReadAt, which seeks each time because they share one file handle.
 */
#include "Modules/VezozWebRequest/Public/UploadHandler/UploadHandlerFile.h"

#include <algorithm>
#include <sys/stat.h>

#include "Modules/VezozWebRequest/Public/WebRequestMemory.h"

UploadHandlerFile::~UploadHandlerFile()
{
    if (m_File != nullptr)
        std::fclose(m_File);
    if (m_Chunk != nullptr)
        FreeWithLabel(m_Chunk, kMemWebRequest);
}

UploadHandlerFile* UploadHandlerFile::Create(mrt::Object* managed, const char* path)
{
    if (path == nullptr || path[0] == '\0')
        return nullptr;
    std::FILE* file = std::fopen(path, "rb");
    if (file == nullptr)
        return nullptr;
    // The check is made on the open handle, so it is about the file that will be read. fopen can
    // succeed on a directory in read mode, which S_ISREG turns away.
    struct stat info;
    if (fstat(fileno(file), &info) != 0 || !S_ISREG(info.st_mode))
    {
        std::fclose(file);
        return nullptr;
    }
    UploadHandlerFile* handler = NewWebRequestObject<UploadHandlerFile>();
    handler->m_File = file;
    handler->m_Length = (uint64_t)info.st_size;
    handler->SetManagedObject(managed);
    return handler;
}

int64_t UploadHandlerFile::ReadAt(uint64_t offset, void* destination, uint64_t count)
{
    if (m_File == nullptr || fseeko(m_File, (off_t)offset, SEEK_SET) != 0)
        return -1;
    const size_t read = std::fread(destination, 1, (size_t)count, m_File);
    if (read < count && std::ferror(m_File))
        return -1;
    return (int64_t)read;
}

uint32_t UploadHandlerFile::Read(void* destination, uint32_t size, uint32_t count)
{
    if (m_Position >= m_Length)
        return 0;
    const uint64_t wanted = std::min<uint64_t>((uint64_t)size * count, m_Length - m_Position);
    const int64_t read = ReadAt(m_Position, destination, wanted);
    if (read < 0)
        return kReadFailed;
    m_Position += (uint64_t)read;
    return (uint32_t)read;
}

const uint8_t* UploadHandlerFile::Peek(uint32_t& size)
{
    if (m_Position >= m_Length)
    {
        size = 0;
        return nullptr;
    }
    // A chunk that does not start at the position is read again from there.
    if (m_Chunk == nullptr || m_Position < m_ChunkStart || m_Position >= m_ChunkStart + m_ChunkLength)
    {
        if (m_Chunk == nullptr)
            m_Chunk = static_cast<uint8_t*>(AllocateWithLabel(kChunkSize, kMemWebRequest, 16));
        // Position 70000 lies outside a chunk covering 0 to 65535, so the next one is read from
        // 70000. An error or early end of file leaves m_ChunkLength at 0, and the next Peek tries
        // again.
        const int64_t read = ReadAt(m_Position, m_Chunk, std::min<uint64_t>(kChunkSize, m_Length - m_Position));
        m_ChunkStart = m_Position;
        m_ChunkLength = read > 0 ? (uint32_t)read : 0;
        if (m_ChunkLength == 0)
        {
            size = 0;
            return nullptr;
        }
    }
    const uint64_t offset = m_Position - m_ChunkStart;
    // At position 65000 in a chunk covering 0 to 65535, 536 bytes are left, so a larger request
    // gets 536.
    size = (uint32_t)std::min<uint64_t>(m_ChunkLength - offset, size);
    return m_Chunk + offset;
}

float UploadHandlerFile::GetProgress()
{
    if (m_Length == 0)
        return 1.0f;
    return (float)((double)std::min(m_Position, m_Length) / (double)m_Length);
}
