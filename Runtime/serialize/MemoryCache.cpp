#include "Runtime/serialize/MemoryCache.h"

#include <cstring>

bool MemoryCacheWriter::CompleteWriting(uint64_t size)
{
    m_Data.resize_uninitialized((size_t)size);
    m_Data.shrink_to_fit();
    return true;
}

void MemoryCacheWriter::LockBlock(int32_t blockIndex, uint8_t*& begin, uint8_t*& end)
{
    // 64-bit throughout: block index times block size passes 4 GiB for large outputs.
    const uint64_t start = (uint64_t)(uint32_t)blockIndex * kBlockSize;
    const uint64_t kGeometricLimit = 1ull << 30;
    const uint64_t kLargeStep = 1ull << 28;
    uint64_t newSize;
    if (m_Data.size() < kGeometricLimit)
    {
        newSize = start + kBlockSize;
        if (m_Data.capacity() < newSize)
        {
            size_t grown = m_Data.capacity() * 2;
            m_Data.reserve(grown > newSize ? grown : (size_t)newSize);
        }
    }
    else
    {
        // Above 1 GiB grow in 256 MiB steps rather than doubling.
        newSize = (start + kBlockSize + kLargeStep) & ~(kLargeStep - 1);
        if (m_Data.capacity() < newSize)
            m_Data.reserve((size_t)newSize);
    }
    if (newSize > m_Data.size())
        m_Data.resize_uninitialized((size_t)newSize);
    begin = m_Data.data() + start;
    end = begin + kBlockSize;
    ++m_LockCount;
}

void MemoryCacheWriter::UnlockBlock(int32_t)
{
    --m_LockCount;
}

bool MemoryCacheReader::DirectRead(void* destination, uint64_t position, uint64_t size)
{
    if (position > m_Data.size() || size > m_Data.size() - position)
        return false;
    std::memcpy(destination, m_Data.data() + position, (size_t)size);
    return true;
}

bool MemoryCacheReader::LockBlock(int32_t blockIndex, uint8_t*& begin, uint8_t*& end)
{
    ++m_LockCount;
    // Remaining length in 64 bits: a 32-bit difference wraps for arrays past 2 GiB.
    const uint64_t start = (uint64_t)(uint32_t)blockIndex * kBlockSize;
    const uint64_t length = FileLength();
    if (blockIndex < 0 || start >= length)
    {
        // An empty block, not a null one: the reader's cursor arithmetic on a
        // null pointer would be undefined.
        static uint8_t s_EmptyBlock[1];
        begin = s_EmptyBlock;
        end = s_EmptyBlock;
        return false;
    }
    const uint64_t remaining = length - start;
    begin = const_cast<uint8_t*>(m_Data.data()) + start;
    end = begin + (remaining > kBlockSize ? kBlockSize : remaining);
    return true;
}

void MemoryCacheReader::UnlockBlock(int32_t)
{
    --m_LockCount;
}
