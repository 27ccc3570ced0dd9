/*
 * Writers claim room by advancing the reserve offset, fill it without a lock, then advance the
 * commit offset in reservation order. The single reader copies records up to the commit offset and
 * advances the read offset, which gives the room back. Equal read and commit offsets mean empty,
 * so a reservation must stop short of the read offset. A reserved record that is never committed
 * holds up the commits of all later ones.
 */
#include "Runtime/Threads/MultiWriterRingBuffer.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Threads/CurrentThread.h"

#include <algorithm>
#include <cstring>

MultiWriterRingBuffer::MultiWriterRingBuffer(int32_t size)
    : m_Size(size), m_ReadOffset(0), m_CommitOffset(0), m_ReserveOffset(0)
{
    m_Buffer = static_cast<uint8_t*>(AllocateWithLabel(static_cast<size_t>(size), kMemThread, 16));
    m_BufferEnd = m_Buffer ? m_Buffer + size : nullptr;
}

MultiWriterRingBuffer::~MultiWriterRingBuffer()
{
    FreeWithLabel(m_Buffer, kMemThread);
}

MultiWriterRingBuffer::Record* MultiWriterRingBuffer::Reserve(int32_t length)
{
    if (m_Buffer == nullptr || length < 0)
        return nullptr;
    int32_t w = m_ReserveOffset.load(std::memory_order_acquire);
    for (;;)
    {
        // Acquire pairs with the reader's release store, so its copy is finished before the room
        // is reused.
        const int32_t r = m_ReadOffset.load(std::memory_order_acquire);
        if (r - w == 1 || (r == 0 && w == m_Size - 1))
            return nullptr;
        const int64_t n = static_cast<int64_t>(w) + RecordSize(length);
        // With size 64, w 56 and length 10, the record takes 16 bytes: n is 72 and wraps to 8.
        // That fits when r is 16 but not when r is 8. An empty buffer of 64 takes at most 56 data
        // bytes.
        const int64_t wrapped = n & (m_Size - 1);
        if (w < r && n >= r)
            return nullptr;
        // A record may never reach the read offset, even across the end.
        if (w >= r && (n >= 2 * static_cast<int64_t>(m_Size) || (wrapped != n && wrapped >= r)))
            return nullptr;
        if (m_ReserveOffset.compare_exchange_weak(w, static_cast<int32_t>(wrapped), std::memory_order_acq_rel,
                                                  std::memory_order_acquire))
        {
            // Winning the swap makes these bytes this writer's own; the length stored here is what
            // Commit and ReadNext use to find the record's end.
            Record* record = reinterpret_cast<Record*>(m_Buffer + w);
            *record = length;
            return record;
        }
    }
}

void MultiWriterRingBuffer::CopyIn(int32_t at, const void* data, int32_t length)
{
    // Callers add the header size and an offset, so the position can lie past the end: 60 + 4 in a
    // buffer of 64 becomes 0.
    at &= m_Size - 1;
    const int32_t first = std::min(length, m_Size - at);
    std::memcpy(m_Buffer + at, data, static_cast<size_t>(first));
    if (first < length)
        std::memcpy(m_Buffer, static_cast<const uint8_t*>(data) + first, static_cast<size_t>(length - first));
}

void MultiWriterRingBuffer::CopyOut(int32_t at, void* out, int32_t length) const
{
    at &= m_Size - 1;
    const int32_t first = std::min(length, m_Size - at);
    std::memcpy(out, m_Buffer + at, static_cast<size_t>(first));
    if (first < length)
        std::memcpy(static_cast<uint8_t*>(out) + first, m_Buffer, static_cast<size_t>(length - first));
}

void MultiWriterRingBuffer::Write(Record* record, const void* data, int32_t offset, int32_t length)
{
    if (length <= 0)
        return;
    const int32_t at = static_cast<int32_t>(reinterpret_cast<uint8_t*>(record) - m_Buffer);
    CopyIn(at + static_cast<int32_t>(sizeof(Record)) + offset, data, length);
}

void MultiWriterRingBuffer::Commit(Record* record, const void* data, int32_t offset, int32_t length)
{
    if (data != nullptr && length > 0)
        Write(record, data, offset, length);
    const int32_t at = static_cast<int32_t>(reinterpret_cast<uint8_t*>(record) - m_Buffer);
    const int32_t end = (at + RecordSize(*record)) & (m_Size - 1);
    // Earlier reservations publish first; wait for them.
    for (;;)
    {
        // Reset in each round, as a failed exchange overwrites it with the offset found.
        int32_t expected = at;
        if (m_CommitOffset.compare_exchange_weak(expected, end, std::memory_order_release, std::memory_order_relaxed))
            return;
        CurrentThread::Sleep(0.000001);
    }
}

bool MultiWriterRingBuffer::ReadNext(void* out, int32_t capacity, int32_t& length)
{
    const int32_t r = m_ReadOffset.load(std::memory_order_relaxed);
    const int32_t c = m_CommitOffset.load(std::memory_order_acquire);
    if (r == c)
        return false;
    std::memcpy(&length, m_Buffer + r, sizeof(length));
    // The caller gets the full length even when capacity cuts the copy short; the remaining bytes
    // are dropped with the record.
    CopyOut(r + static_cast<int32_t>(sizeof(Record)), out, std::min(length, capacity));
    m_ReadOffset.store((r + RecordSize(length)) & (m_Size - 1), std::memory_order_release);
    return true;
}
