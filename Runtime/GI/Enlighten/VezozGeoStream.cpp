/*
 * Turns the kit's element reads and writes into positioned file accesses, with one buffer shared
 * by both directions. While the dirty flag is set the buffer holds one unbroken run of bytes
 * waiting to be written; otherwise it holds a page read from the file. Requests that don't fit the
 * buffer go straight to the accessor, after pending bytes are flushed so that the file is up to
 * date.
 */
#include "Runtime/GI/Enlighten/VezozGeoStream.h"

#include <algorithm>
#include <cstring>

#include "Runtime/File/FileAccessor.h"

VezozGeoStream::VezozGeoStream(FileAccessor& accessor) : m_Accessor(&accessor) {}

VezozGeoStream::~VezozGeoStream()
{
    // A stream that goes with bytes still in its page would lose them.
    Flush();
}

// Pending bytes can lie past the end of the file on disk, so the larger of the two ends counts:
// 100 bytes on disk and a dirty run of 20 at 90 give 110.
uint64_t VezozGeoStream::FileSize()
{
    const uint64_t onDisk = m_Accessor->Size();
    return m_Dirty ? std::max(onDisk, m_BufferStart + m_BufferLength) : onDisk;
}

uint64_t VezozGeoStream::BytesLeft()
{
    const uint64_t size = FileSize();
    return m_Position < size ? size - m_Position : 0;
}

size_t VezozGeoStream::Read(void* destination, size_t size, size_t count)
{
    if (size == 0 || count == 0)
        return 0;
    if (count > UINT64_MAX / size)
    {
        m_Ok = false;
        return 0;
    }
    const uint64_t length = uint64_t(size) * count;
    // The last test rejects a sum that wraps round 64 bits.
    const bool inside = m_Position >= m_BufferStart && m_Position + length <= m_BufferStart + m_BufferLength &&
                        m_Position + length >= m_Position;
    if (!inside)
    {
        // Rounds down to a page start, which works because the page size is a power of two:
        // position 5000 gives 4096.
        const uint64_t page = m_Position & ~(kPageSize - 1);
        if (m_Position + length <= page + kPageSize)
        {
            if (m_Dirty && !Flush())
                return 0;
            uint64_t delivered = 0;
            if (!m_Accessor->ReadAt(page, kPageSize, m_Buffer, &delivered))
            {
                // A failed read may have overwritten part of the buffer, so its old contents must
                // not be served again.
                m_BufferLength = 0;
                m_Ok = false;
                return 0;
            }
            m_BufferStart = page;
            m_BufferLength = delivered;
        }
    }
    if (m_Position >= m_BufferStart && m_Position + length <= m_BufferStart + m_BufferLength)
    {
        std::memcpy(destination, m_Buffer + (m_Position - m_BufferStart), size_t(length));
        m_Position += length;
        // A short page is the file's last: a read up to its end reaches the end.
        if (m_BufferLength < kPageSize && m_Position == m_BufferStart + m_BufferLength)
            m_End = true;
        return count;
    }

    // Straight from the file, in chunks.
    if (m_Dirty && !Flush())
        return 0;
    uint8_t* out = static_cast<uint8_t*>(destination);
    uint64_t done = 0;
    while (done < length)
    {
        const uint64_t chunk = std::min(length - done, kMaxChunk);
        uint64_t delivered = 0;
        if (!m_Accessor->ReadAt(m_Position, chunk, out + done, &delivered) || delivered == 0)
        {
            // Short data ends the stream: the whole elements that arrived are
            // reported, so that a read to the end keeps the tail.
            m_Ok = false;
            if (m_Position >= FileSize())
                m_End = true;
            // With 4-byte elements, 10 bytes delivered count as 2, while the position has moved by
            // all 10.
            return size_t(done / size);
        }
        done += delivered;
        m_Position += delivered;
    }
    if (m_Position >= FileSize())
        m_End = true;
    return count;
}

size_t VezozGeoStream::Write(const void* source, size_t size, size_t count)
{
    if (size == 0 || count == 0)
        return 0;
    if (count > UINT64_MAX / size)
    {
        m_Ok = false;
        return 0;
    }
    const uint64_t length = uint64_t(size) * count;
    if (!m_Dirty)
    {
        // A page of read bytes becomes the write page.
        m_BufferStart = m_Position;
        m_BufferLength = 0;
    }
    // One write call sends the whole run, so a write that starts before it, leaves a gap after it
    // or passes the page size must flush it first and begin a new run.
    if (m_Position < m_BufferStart || m_Position + length > m_BufferStart + kPageSize ||
        m_Position > m_BufferStart + m_BufferLength)
    {
        if (!Flush())
        {
            m_Ok = false;
            return 0;
        }
        m_BufferStart = m_Position;
    }
    if (m_Position >= m_BufferStart && m_Position + length <= m_BufferStart + kPageSize &&
        m_Position <= m_BufferStart + m_BufferLength)
    {
        std::memcpy(m_Buffer + (m_Position - m_BufferStart), source, size_t(length));
        // A rewrite inside the run must not shorten it, hence the maximum.
        m_BufferLength = std::max(m_BufferLength, m_Position + length - m_BufferStart);
        m_Dirty = true;
        m_Position += length;
        return count;
    }
    const uint8_t* in = static_cast<const uint8_t*>(source);
    uint64_t done = 0;
    while (done < length)
    {
        const uint64_t chunk = std::min(length - done, kMaxChunk);
        uint64_t written = 0;
        if (!m_Accessor->WriteAt(m_Position, chunk, in + done, &written) || written == 0)
        {
            m_Ok = false;
            return 0;
        }
        done += written;
        m_Position += written;
    }
    return count;
}

bool VezozGeoStream::Flush()
{
    if (!m_Dirty || m_BufferLength == 0)
    {
        m_Dirty = false;
        return true;
    }
    uint64_t written = 0;
    const bool ok = m_Accessor->WriteAt(m_BufferStart, m_BufferLength, m_Buffer, &written) && written == m_BufferLength;
    if (!ok)
    {
        // The page stays dirty after a failure, so its bytes are kept and a later flush tries them
        // again.
        m_Ok = false;
        return false;
    }
    m_BufferLength = 0;
    m_Dirty = false;
    return true;
}
