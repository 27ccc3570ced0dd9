/*
 * Keeps the process-wide allocation and message hooks and builds the byte buffer and memory stream
 * on them. AlignedMalloc asks the test counter first, then the installed hooks. GeoByteBuffer
 * grows through it and GeoMemoryStream::Write appends to such a buffer, so a failed allocation
 * comes out as false or 0. Blocks are freed through whichever hooks are installed at that moment,
 * so hooks must not be swapped while blocks from the old ones are alive.
 */
#include "Platform/GIKit/GeoCore.h"

#include <algorithm>
#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

namespace Geo
{
namespace
{
class CLibraryMemory : public IGeoMemory
{
public:
    void* MallocAligned(size_t size, size_t alignment, const char*, int, const char*) override
    {
        // posix_memalign refuses an alignment below the size of a pointer, so a request for 4
        // becomes 8 on a 64-bit machine.
        alignment = std::max(alignment, sizeof(void*));
        void* p = nullptr;
        return posix_memalign(&p, alignment, size) == 0 ? p : nullptr;
    }
    void FreeAligned(void* p, size_t, const char*, int, const char*) override { std::free(p); }
};

CLibraryMemory s_CLibraryMemory;
std::atomic<IGeoMemory*> s_Memory{&s_CLibraryMemory};
// Negative means no limit; otherwise the number of allocations that may still succeed.
std::atomic<int> s_AllocationsLeft{-1};

std::atomic<MessageHandler> s_MessageHandler{nullptr};
std::atomic<void*> s_MessageUserData{nullptr};

// Decides whether the test hook lets this allocation through.
bool AllocationAllowed()
{
    int left = s_AllocationsLeft.load(std::memory_order_relaxed);
    while (left >= 0)
    {
        if (left == 0)
            return false;
        // A failed exchange reloads left, so the loop tests the new value and two threads can't
        // both take the last allocation. From 2 the counter goes to 1, then 0, and stays there
        // refusing.
        if (s_AllocationsLeft.compare_exchange_weak(left, left - 1, std::memory_order_relaxed))
            return true;
    }
    return true;
}
} // namespace

void SetMemoryHooks(IGeoMemory* hooks) { s_Memory.store(hooks != nullptr ? hooks : &s_CLibraryMemory); }
IGeoMemory* GetMemoryHooks() { return s_Memory.load(); }

void* AlignedMalloc(size_t size, size_t alignment, const char* file, int line, const char* what)
{
    if (size == 0 || !AllocationAllowed())
        return nullptr;
    return s_Memory.load()->MallocAligned(size, alignment, file, line, what);
}

void AlignedFree(void* p, const char* file, int line, const char* what)
{
    // The caller doesn't pass the alignment, so the hook is told 16 whatever the block was
    // allocated with.
    if (p != nullptr)
        s_Memory.load()->FreeAligned(p, 16, file, line, what);
}

namespace testing
{
void FailAllocationsAfter(int count) { s_AllocationsLeft.store(count < 0 ? -1 : count); }
}

void SetMessageHandler(MessageHandler handler, void* userData)
{
    s_MessageUserData.store(userData);
    s_MessageHandler.store(handler);
}

void GeoPrintf(int32_t type, const char* format, ...)
{
    MessageHandler handler = s_MessageHandler.load();
    if (handler == nullptr)
        return;
    char text[1024];
    va_list args;
    va_start(args, format);
    // Text beyond 1,023 characters is cut off.
    std::vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    handler(type, text, s_MessageUserData.load());
}

bool GeoByteBuffer::Append(const void* bytes, size_t size)
{
    if (size == 0)
        return true;
    if (m_Size + size > m_Capacity)
    {
        // The new block is filled before the old one is freed, so a failed allocation leaves the
        // contents intact. Appending 1,024 bytes three times gives capacities of 1024, 2048 and
        // 4096.
        const size_t capacity = std::max(m_Size + size, m_Capacity * 2);
        uint8_t* grown = static_cast<uint8_t*>(AlignedMalloc(capacity, 16, __FILE__, __LINE__, "GeoByteBuffer"));
        if (grown == nullptr)
            return false;
        if (m_Size != 0)
            std::memcpy(grown, m_Data, m_Size);
        AlignedFree(m_Data, __FILE__, __LINE__, "GeoByteBuffer");
        m_Data = grown;
        m_Capacity = capacity;
    }
    std::memcpy(m_Data + m_Size, bytes, size);
    m_Size += size;
    return true;
}

bool IGeoStream::ReadToEnd(GeoByteBuffer& out)
{
    uint8_t piece[1024];
    for (;;)
    {
        const size_t got = Read(piece, 1, sizeof(piece));
        if (!out.Append(piece, got))
            return false;
        // The end mark first: a short last piece leaves the stream not ok, but
        // the data did end there.
        if (IsEnd())
            return true;
        if (!IsOk())
            return false;
    }
}

size_t GeoMemoryStream::Read(void* destination, size_t size, size_t count)
{
    const uint64_t length = uint64_t(size) * count;
    if (length == 0)
        return 0;
    // Dividing back reveals a product that wrapped.
    if (count != 0 && length / count != size)
    {
        m_Ok = false;
        return 0;
    }
    // Seek accepts positions past the end; they count as nothing left.
    const uint64_t left = m_Position < m_SourceSize ? m_SourceSize - m_Position : 0;
    const uint64_t got = std::min<uint64_t>(left, length);
    if (got != 0)
        std::memcpy(destination, m_Source + m_Position, size_t(got));
    m_Position += got;
    if (m_Position >= m_SourceSize)
        m_End = true;
    if (got < length)
    {
        m_Ok = false;
        // Bytes of a broken element are still copied and passed over, but not counted: with 10
        // bytes left, three elements of 4 deliver 10 bytes and return 2.
        return size_t(got / size);
    }
    return count;
}

size_t GeoMemoryStream::Write(const void* source, size_t size, size_t count)
{
    const size_t length = size * count;
    // Writes append; a seek back is not supported by this stream.
    if (m_Position != m_Written.Size() || !m_Written.Append(source, length))
    {
        m_Ok = false;
        return 0;
    }
    m_Position += length;
    return count;
}
} // namespace Geo
