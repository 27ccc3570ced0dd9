#include "Runtime/Utilities/IndexAllocator.h"

#include "Runtime/Allocator/MemoryManager.h"

#include <cstring>

namespace
{
    inline size_t WordCount(int32_t capacity)
    {
        return capacity <= 0 ? 0 : ((size_t)capacity + 31) / 32;
    }
}

IndexAllocator::IndexAllocator()
    : m_Capacity(0)
    , m_Count(0)
    , m_SharedSetBitCount(0)
    , m_ReuseThreshold(0)
    , m_ReadPosition(0)
    , m_FreeQueue(kMemDynamicArray)
    , m_BitChannels(kMemDynamicArray)
    , m_DataChannels(kMemDynamicArray)
{
}

IndexAllocator::~IndexAllocator()
{
    // Channels still registered lose their storage with the allocator.
    for (BitChannel& channel : m_BitChannels)
    {
        FreeWithLabel(*channel.bits, kMemDefault);
        *channel.bits = nullptr;
    }
    for (DataChannel& channel : m_DataChannels)
    {
        FreeWithLabel(*channel.storage, kMemDefault);
        *channel.storage = nullptr;
    }
}

void IndexAllocator::Grow()
{
    const int32_t newCapacity = m_Capacity <= 0 ? 1 : m_Capacity * 2;
    const size_t oldWords = WordCount(m_Capacity);
    const size_t newWords = WordCount(newCapacity);
    if (newWords != oldWords)
    {
        for (BitChannel& channel : m_BitChannels)
        {
            *channel.bits = static_cast<uint32_t*>(ReallocateWithLabel(*channel.bits, newWords * sizeof(uint32_t), 16, kMemDefault));
            // New words start clear so the set-bit counters stay exact.
            std::memset(*channel.bits + oldWords, 0, (newWords - oldWords) * sizeof(uint32_t));
        }
    }
    for (DataChannel& channel : m_DataChannels)
        *channel.storage = ReallocateWithLabel(*channel.storage, (size_t)channel.elementSize * (size_t)newCapacity, 16, kMemDefault);
    m_Capacity = newCapacity;
}

int32_t IndexAllocator::Allocate()
{
    int32_t index;
    const size_t queued = m_FreeQueue.size() - m_ReadPosition;
    if (queued > (size_t)(m_ReuseThreshold < 0 ? 0 : m_ReuseThreshold))
    {
        if (m_ReuseThreshold > 0)
        {
            index = m_FreeQueue[m_ReadPosition++];
            const size_t left = m_FreeQueue.size() - m_ReadPosition;
            const size_t larger = (size_t)m_ReuseThreshold > left ? (size_t)m_ReuseThreshold : left;
            if (m_ReadPosition >= larger)
            {
                std::memmove(m_FreeQueue.data(), m_FreeQueue.data() + m_ReadPosition, left * sizeof(int32_t));
                m_FreeQueue.resize_uninitialized(left);
                m_ReadPosition = 0;
            }
        }
        else
        {
            index = m_FreeQueue.back();
            m_FreeQueue.pop_back();
        }
    }
    else
    {
        if (m_Count >= m_Capacity)
            Grow();
        index = m_Count++;
    }

    const uint32_t mask = 1u << (index & 31);
    for (BitChannel& channel : m_BitChannels)
    {
        uint32_t& word = (*channel.bits)[index >> 5];
        if (channel.defaultValue)
        {
            if ((word & mask) == 0)
                ++*channel.setBitCounter;
            word |= mask;
        }
        else
        {
            if ((word & mask) != 0)
                --*channel.setBitCounter;
            word &= ~mask;
        }
    }
    for (DataChannel& channel : m_DataChannels)
        std::memcpy(static_cast<char*>(*channel.storage) + (size_t)index * channel.elementSize, channel.valueOnAllocate, channel.elementSize);
    return index;
}

void IndexAllocator::Free(int32_t index)
{
    const uint32_t mask = 1u << (index & 31);
    for (BitChannel& channel : m_BitChannels)
    {
        uint32_t& word = (*channel.bits)[index >> 5];
        if ((word & mask) != 0)
        {
            word &= ~mask;
            --*channel.setBitCounter;
        }
    }
    for (DataChannel& channel : m_DataChannels)
        std::memcpy(static_cast<char*>(*channel.storage) + (size_t)index * channel.elementSize, channel.valueOnRelease, channel.elementSize);
    m_FreeQueue.push_back(index);
}

void IndexAllocator::Reset()
{
    m_FreeQueue.clear_dealloc();
    m_ReadPosition = 0;
    m_Count = 0;
}

void IndexAllocator::AddDataChannel(uint32_t elementSize, void** storage, const void* valueOnAllocate, const void* valueOnRelease)
{
    *storage = nullptr;
    // A channel added after growth gets room for the current capacity now:
    // the next allocation may come before the next growth.
    if (m_Capacity > 0)
    {
        const size_t bytes = (size_t)elementSize * (size_t)m_Capacity;
        *storage = AllocateWithLabel(bytes, kMemDefault, 16);
        std::memset(*storage, 0, bytes);
    }
    m_DataChannels.push_back(DataChannel{elementSize, storage, valueOnAllocate, valueOnRelease});
}

void IndexAllocator::RemoveDataChannel(void** storage)
{
    for (size_t i = 0; i < m_DataChannels.size(); ++i)
    {
        if (m_DataChannels[i].storage == storage)
        {
            FreeWithLabel(*storage, kMemDefault);
            *storage = nullptr;
            m_DataChannels[i] = m_DataChannels.back();
            m_DataChannels.pop_back();
            return;
        }
    }
}

void IndexAllocator::AddBitChannel(uint32_t** bits, int32_t* setBitCounter, bool defaultValue)
{
    *bits = nullptr;
    const size_t words = WordCount(m_Capacity);
    if (words != 0)
    {
        *bits = static_cast<uint32_t*>(AllocateWithLabel(words * sizeof(uint32_t), kMemDefault, 16));
        std::memset(*bits, 0, words * sizeof(uint32_t));
    }
    m_BitChannels.push_back(BitChannel{bits, setBitCounter ? setBitCounter : &m_SharedSetBitCount, defaultValue});
}

void IndexAllocator::RemoveBitChannel(uint32_t** bits)
{
    for (size_t i = 0; i < m_BitChannels.size(); ++i)
    {
        if (m_BitChannels[i].bits == bits)
        {
            FreeWithLabel(*bits, kMemDefault);
            *bits = nullptr;
            m_BitChannels[i] = m_BitChannels.back();
            m_BitChannels.pop_back();
            return;
        }
    }
}

IndexAllocatorBits::IndexAllocatorBits(IndexAllocator& allocator, bool defaultValue)
    : IndexAllocatorBits(allocator, defaultValue, nullptr)
{
}

IndexAllocatorBits::IndexAllocatorBits(IndexAllocator& allocator, bool defaultValue, int32_t* counter)
    : m_Allocator(&allocator)
    , m_Bits(nullptr)
    , m_Counter(counter ? counter : allocator.GetSharedSetBitCounter())
{
    allocator.AddBitChannel(&m_Bits, m_Counter, defaultValue);
}

IndexAllocatorBits::~IndexAllocatorBits()
{
    m_Allocator->RemoveBitChannel(&m_Bits);
}

void IndexAllocatorBits::Set(int32_t index, bool value)
{
    uint32_t& word = m_Bits[index >> 5];
    const uint32_t mask = 1u << (index & 31);
    const bool was = (word & mask) != 0;
    if (was == value)
        return;
    if (value)
    {
        word |= mask;
        ++*m_Counter;
    }
    else
    {
        word &= ~mask;
        --*m_Counter;
    }
}

IndexAllocatorCountedBits::IndexAllocatorCountedBits(IndexAllocator& allocator, bool defaultValue)
    : IndexAllocatorBits(allocator, defaultValue, &m_OwnCount)
    , m_OwnCount(0)
{
}
