/*
 * Moves cursors through files one locked block at a time, for reading and for writing. Inlined
 * reads and writes stay within the current block; once they would pass its end they come here to
 * unlock it, lock the next and carry on. The position is derived from the block index and the
 * cursor's distance from the block's start, so it stays right even when the cursor stands beyond
 * its block. In the reader, the first bounds or block failure sets a lasting error flag and
 * empties the block. Begin must come first, and End releases the last block.
 */
#include "Runtime/File/CachedReader.h"
#include "Runtime/File/PlayerData.h"

#include <algorithm>

#include "Runtime/Logging/LogAssert.h"

namespace
{
    // Where cursors point while no block is locked, so that pointer sums stay valid.
    uint8_t s_NoBlock[1];

    // The two halves of a value split by a block boundary are a few bytes
    // each: copied in place rather than through a library call.
    inline void CopySmall(uint8_t* out, const uint8_t* in, size_t n)
    {
        if (n > 16)
        {
            std::memcpy(out, in, n);
            return;
        }
        for (size_t i = 0; i < n; ++i)
            out[i] = in[i];
    }
}

CachedReader::CachedReader()
    : m_Cursor(s_NoBlock), m_BlockBegin(s_NoBlock), m_BlockEnd(s_NoBlock), m_Cache(nullptr), m_BlockIndex(-1),
      m_BlockSize(0), m_RangeStart(0), m_RangeEnd(0), m_ReadLimit(0), m_Error(false)
{
    m_ResourceImageSet[0] = m_ResourceImageSet[1] = m_ResourceImageSet[2] = nullptr;
}

inline void CachedReader::LockCurrentBlock()
{
    // The block's bytes are not there: never hand out what the buffer held before.
    if (!m_Cache->LockBlock(m_BlockIndex, m_BlockBegin, m_BlockEnd))
        SetError();
}

void CachedReader::SetError()
{
    m_Error = true;
    // An empty block sends every later read, inlined ones too, to the slow
    // path, which gives zeros once the flag is set.
    m_BlockEnd = m_BlockBegin;
}

void CachedReader::Begin(CacheReaderBase* cache, uint64_t position, uint64_t size)
{
    m_Cache = cache;
    m_BlockSize = cache->BlockSize();
    m_BlockIndex = (int32_t)(position / m_BlockSize);
    m_RangeStart = position;
    m_RangeEnd = position + size;
    const uint64_t length = cache->FileLength();
    m_ReadLimit = length < m_RangeEnd ? length : m_RangeEnd;
    LockCurrentBlock();
    // Ends the first block at the range's end if that comes sooner, so that inlined reads do not
    // run on into bytes behind the range. With blocks of 1024, position 100 and size 200,
    // m_BlockEnd becomes m_BlockBegin + 300.
    uint8_t* rangeEnd = m_BlockBegin + (m_RangeEnd - (uint64_t)m_BlockIndex * m_BlockSize);
    if (m_RangeEnd >= (uint64_t)m_BlockIndex * m_BlockSize && rangeEnd < m_BlockEnd)
        m_BlockEnd = rangeEnd;
    m_Cursor = m_BlockBegin;
    SetPosition(position);
}

// Checks with a size of 0, so standing exactly at the range's end is allowed. Once the error flag
// is set, neither the cursor nor the locked block changes.
void CachedReader::SetPosition(uint64_t position)
{
    CheckBounds(position, 0);
    if (m_Error)
        return;
    int32_t block = (int32_t)(position / m_BlockSize);
    if (block != m_BlockIndex)
    {
        m_Cache->UnlockBlock(m_BlockIndex);
        m_BlockIndex = block;
        LockCurrentBlock();
    }
    m_Cursor = m_BlockBegin + (position - (uint64_t)m_BlockIndex * m_BlockSize);
}

uint64_t CachedReader::End()
{
    // Taken first, because the cursor and index it is derived from are reset below.
    uint64_t position = GetPosition();
    // Catches a cursor that Align has moved past the end without a check.
    CheckBounds(position, 0);
    if (m_Cache && m_BlockIndex >= 0)
        m_Cache->UnlockBlock(m_BlockIndex);
    m_BlockIndex = -1;
    m_Cursor = m_BlockBegin = m_BlockEnd = s_NoBlock;
    return position;
}

// The common slow case: a read inside the range that runs from the current
// full block into the next one (or starts where the current one ends).
inline bool CachedReader::ReadOverOneBoundary(uint8_t* out, uint64_t position, size_t size)
{
    // m_ReadLimit lies within both the range and the source, so reads accepted here can skip
    // CheckBounds. The size limit ensures that one crossing is enough.
    if (m_Error || size > m_BlockSize || position < m_RangeStart || position + size > m_ReadLimit)
        return false;
    const size_t offset = (size_t)(m_Cursor - m_BlockBegin);
    // A block that is short, cut at the range's end or emptied by an error goes the general way,
    // as does a cursor left outside the block by a direct read.
    if (m_BlockEnd != m_BlockBegin + m_BlockSize || offset > m_BlockSize)
        return false;
    // With blocks of 1024, a read of 8 bytes at offset 1020 takes 4 here and 4 from the next
    // block, leaving the cursor at offset 4. At offset 1024 first is 0 and all 8 come from the
    // next block.
    const size_t first = m_BlockSize - offset;
    if (first >= size)
        return false;
    CopySmall(out, m_Cursor, first);
    m_Cache->UnlockBlock(m_BlockIndex);
    m_BlockIndex += 1;
    LockCurrentBlock();
    const size_t rest = size - first;
    const size_t inBlock = m_Error ? 0 : std::min(rest, (size_t)(m_BlockEnd - m_BlockBegin));
    CopySmall(out + first, m_BlockBegin, inBlock);
    if (inBlock < rest)
        std::memset(out + first + inBlock, 0, rest - inBlock);
    m_Cursor = m_BlockBegin + rest;
    return true;
}

// Splits a long read into a head up to the next block boundary, whole blocks read straight into
// the destination, and a tail through the block cache. With blocks of 1024, 3000 bytes at position
// 1000 become 24, 2048 and 928.
void CachedReader::ReadSlow(void* destination, size_t size)
{
    uint8_t* out = static_cast<uint8_t*>(destination);
    uint64_t position = GetPosition();
    if (ReadOverOneBoundary(out, position, size)) [[likely]]
        return;
    CheckBounds(position, size);
    if (m_Error)
    {
        std::memset(out, 0, size);
        return;
    }

    if (position % m_BlockSize != 0)
    {
        size_t head = (size_t)std::min<uint64_t>(m_BlockSize * (position / m_BlockSize + 1) - position, size);
        // The cursor may stand outside the locked block (after a direct read).
        if ((int32_t)(position / m_BlockSize) != m_BlockIndex)
            SetPosition(position);
        size_t available = m_Cursor < m_BlockEnd ? (size_t)(m_BlockEnd - m_Cursor) : 0;
        size_t n = std::min(head, available);
        std::memcpy(out, m_Cursor, n);
        if (n < head)
            std::memset(out + n, 0, head - n);
        m_Cursor += head;
        position += head;
        out += head;
        size -= head;
    }

    uint64_t limit = std::min<uint64_t>(m_Cache->FileLength(), position + size);
    uint64_t blocks = limit > position ? (limit - position) / m_BlockSize : 0;
    if (blocks > 0)
    {
        size_t bytes = (size_t)(blocks * m_BlockSize);
        if (!m_Cache->DirectRead(out, position, bytes))
        {
            std::memset(out, 0, bytes);
            SetError();
        }
        // The cursor now points beyond the locked block, but GetPosition still gives the right
        // value, and ReadCrossBlock locks the right block from it.
        m_Cursor += bytes;
        out += bytes;
        size -= bytes;
    }

    while (size > 0)
    {
        size_t chunk = (size_t)std::min<uint64_t>(m_BlockSize, size);
        ReadCrossBlock(out, chunk);
        out += chunk;
        size -= chunk;
    }
}

void CachedReader::ReadCrossBlock(void* destination, size_t size)
{
    uint8_t* out = static_cast<uint8_t*>(destination);
    uint64_t position = GetPosition();
    CheckBounds(position, size);
    if (m_Error)
    {
        std::memset(out, 0, size);
        return;
    }
    SetPosition(position);
    size_t available = m_Cursor < m_BlockEnd ? (size_t)(m_BlockEnd - m_Cursor) : 0;
    size_t first = std::min(size, available);
    std::memcpy(out, m_Cursor, first);
    if (m_Cursor + size <= m_BlockEnd)
    {
        m_Cursor += size;
        return;
    }

    // The read is at most one block long, so its end lies in the next block and the rest starts at
    // that block's first byte. This also leaves the cursor after the read.
    SetPosition(position + size);
    size_t rest = size - first;
    size_t inBlock = m_Error ? 0 : std::min(rest, (size_t)(m_BlockEnd - m_BlockBegin));
    std::memcpy(out + first, m_BlockBegin, inBlock);
    if (inBlock < rest)
        std::memset(out + first + inBlock, 0, rest - inBlock);
}

// Landing inside the block or exactly on its end changes only the cursor; going further checks the
// bounds and locks the block reached.
void CachedReader::Skip(int64_t count)
{
    m_Cursor += count;
    if (m_Cursor > m_BlockEnd)
        SetPosition(GetPosition());
}

void CachedReader::CheckBounds(uint64_t position, uint64_t size)
{
    if (m_Error)
        return;
    const bool pastFile = position + size > m_Cache->FileLength();
    const bool pastRange = position + size > m_RangeEnd;
    const bool beforeRange = position < m_RangeStart;
    if (!pastFile && !pastRange && !beforeRange)
        return;
    core::string message = core::string("The file '") + m_Cache->PathName() +
        "' is corrupted! Remove it and launch vezoz again!\n[Position out of bounds!]";
    if (pastFile)
        ErrorString(message);
    if (pastRange)
        ErrorString(message);
    if (beforeRange)
        ErrorString(message);
    ReportPlayerDataFault(m_Cache->PathName().c_str(), "is corrupted: a read of it runs past its end");
    SetError();
}

CachedWriter::CachedWriter()
    : m_Cursor(s_NoBlock), m_BlockBegin(s_NoBlock), m_BlockEnd(s_NoBlock), m_BlockIndex(-1), m_Cache(nullptr)
{
}

void CachedWriter::Begin(CacheWriterBase* cache)
{
    m_Cache = cache;
    m_BlockIndex = 0;
    m_Cache->LockBlock(0, m_BlockBegin, m_BlockEnd);
    m_Cursor = m_BlockBegin;
}

void CachedWriter::WriteSlow(const void* source, size_t size)
{
    // Block by block: a cursor standing on a block's end writes on at the
    // next block's start, not where the write would end.
    const uint8_t* in = static_cast<const uint8_t*>(source);
    while (size > 0)
    {
        // With blocks of 1024, a cursor at the end of block 0 gives position 1024, which is offset
        // 0 of block 1.
        if (m_Cursor >= m_BlockEnd)
            SetPosition(GetPosition());
        const size_t piece = std::min(size, (size_t)(m_BlockEnd - m_Cursor));
        std::memcpy(m_Cursor, in, piece);
        m_Cursor += piece;
        in += piece;
        size -= piece;
    }
}

void CachedWriter::WriteLarge(const void* source, size_t size)
{
    const uint8_t* in = static_cast<const uint8_t*>(source);
    if (m_Cursor + size < m_BlockEnd)
    {
        std::memcpy(m_Cursor, in, size);
        m_Cursor += size;
        return;
    }
    const size_t blockSize = (size_t)m_Cache->BlockSize();
    while (size > 0)
    {
        size_t piece = std::min(size, blockSize);
        Write(in, piece);
        in += piece;
        size -= piece;
    }
}

void CachedWriter::Align()
{
    static const uint8_t zero = 0;
    // Writes at most three zero bytes. The distance is worked out anew each time because Write may
    // move to another block.
    while (((m_Cursor - m_BlockBegin) & 3) != 0)
        Write(&zero, 1);
}

uint64_t CachedWriter::GetPosition() const
{
    return (uint64_t)(m_Cursor - m_BlockBegin) + (uint64_t)(int64_t)m_BlockIndex * m_Cache->BlockSize();
}

void CachedWriter::SetPosition(uint64_t position)
{
    const uint64_t blockSize = m_Cache->BlockSize();
    int32_t block = (int32_t)(position / blockSize);
    if (block != m_BlockIndex)
    {
        m_Cache->UnlockBlock(m_BlockIndex);
        m_BlockIndex = block;
        m_Cache->LockBlock(block, m_BlockBegin, m_BlockEnd);
    }
    m_Cursor = m_BlockBegin + (position - (uint64_t)block * blockSize);
}

bool CachedWriter::End()
{
    // The cursor's position becomes the total length, so a caller that went back to patch earlier
    // bytes must return to the end before this.
    uint64_t position = GetPosition();
    m_Cache->UnlockBlock(m_BlockIndex);
    return m_Cache->CompleteWriting(position);
}
