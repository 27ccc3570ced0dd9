#pragma once

// Cursors that see their data one block at a time. Small reads and writes
// inside the current block are one comparison and one copy, inlined; only
// crossing a block boundary calls out.

#include <cstring>
#include <type_traits>

#include "Runtime/File/CacheReaderBase.h"

class CachedReader
{
public:
    CachedReader();

    void Begin(CacheReaderBase* cache, uint64_t position, uint64_t size);
    uint64_t End();
    void SetPosition(uint64_t position);
    uint64_t GetPosition() const { return (uint64_t)(m_Cursor - m_BlockBegin) + (uint64_t)(int64_t)m_BlockIndex * m_BlockSize; }

    void Read(void* destination, size_t size)
    {
        if (m_Cursor + size <= m_BlockEnd)
        {
            std::memcpy(destination, m_Cursor, size);
            m_Cursor += size;
        }
        else
            ReadSlow(destination, size);
    }
    // A value read through a copy of its own type: the store to the caller's
    // value cannot alias the cursor, so a run of such reads keeps the cursor
    // in a register instead of reloading it after every field.
    template<class T> void Read(T& value)
    {
        static_assert(std::is_trivially_copyable_v<T>, "plain values only");
        uint8_t* const at = m_Cursor;
        if (at + sizeof(T) <= m_BlockEnd)
        {
            T copy;
            std::memcpy(static_cast<void*>(&copy), at, sizeof(T));
            m_Cursor = at + sizeof(T);
            value = copy;
        }
        else
            ReadSlow(&value, sizeof(T));
    }
    // The next size bytes when they lie inside the current block (the cursor
    // then stands after them), else null and nothing moves.
    const uint8_t* TakeInBlock(size_t size)
    {
        if (m_Cursor + size > m_BlockEnd)
            return nullptr;
        const uint8_t* at = m_Cursor;
        m_Cursor += size;
        return at;
    }

    // A read of at most one block that may span one block boundary.
    void ReadCrossBlock(void* destination, size_t size);
    void Skip(int64_t count);
    // To the next multiple of 4 from the block start (blocks are 4-aligned).
    void Align()
    {
        const uint32_t offset = ((uint32_t)(m_Cursor - m_BlockBegin) + 3) & ~3u;
        m_Cursor = m_BlockBegin + offset;
    }
    void CheckBounds(uint64_t position, uint64_t size);

    // Set by the first out-of-bounds access or failed block read; reads then give zeros.
    bool HasError() const { return m_Error; }
    CacheReaderBase* GetCacheBase() const { return m_Cache; }
    int32_t GetBlockIndex() const { return m_BlockIndex; }

    // Resource images the serialized-file reader hands to transfer code.
    void* m_ResourceImageSet[3];

private:
    void ReadSlow(void* destination, size_t size);
    bool ReadOverOneBoundary(uint8_t* out, uint64_t position, size_t size);
    void LockCurrentBlock();
    void SetError();

    uint8_t* m_Cursor;
    uint8_t* m_BlockBegin;
    uint8_t* m_BlockEnd;
    CacheReaderBase* m_Cache;
    int32_t m_BlockIndex;
    uint64_t m_BlockSize;
    uint64_t m_RangeStart;
    uint64_t m_RangeEnd;
    // min(range end, source length) at Begin: reads below it need no bounds report.
    uint64_t m_ReadLimit;
    bool m_Error;
};

class CachedWriter
{
public:
    CachedWriter();

    void Begin(CacheWriterBase* cache);
    // Returns the sink's CompleteWriting; callers compare GetPosition with
    // the expected length.
    bool End();

    void Write(const void* source, size_t size)
    {
        if (m_Cursor + size <= m_BlockEnd)
        {
            std::memcpy(m_Cursor, source, size);
            m_Cursor += size;
        }
        else
            WriteSlow(source, size);
    }
    template<class T> void Write(const T& value) { Write(&value, sizeof(T)); }
    void WriteLarge(const void* source, size_t size);
    void Align();
    uint64_t GetPosition() const;
    void SetPosition(uint64_t position);
    CacheWriterBase* GetCacheBase() const { return m_Cache; }

private:
    void WriteSlow(const void* source, size_t size);

    uint8_t* m_Cursor;
    uint8_t* m_BlockBegin;
    uint8_t* m_BlockEnd;
    int32_t m_BlockIndex;
    CacheWriterBase* m_Cache;
};
