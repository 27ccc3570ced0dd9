#include "Runtime/Utilities/AlignedByteBuffer.h"

#include "Runtime/Allocator/MemoryManager.h"

#include <cstring>

AlignedByteBuffer::AlignedByteBuffer(MemLabelId label)
    : m_Label(label), m_Data(nullptr), m_Capacity(0), m_Size(0), m_UserWord(0)
{
}

AlignedByteBuffer::AlignedByteBuffer(const AlignedByteBuffer& other)
    : m_Label(other.m_Label), m_Data(nullptr), m_Capacity(0), m_Size(0), m_UserWord(0)
{
    CopyFrom(other);
}

AlignedByteBuffer& AlignedByteBuffer::operator=(const AlignedByteBuffer& other)
{
    if (this != &other)
    {
        Release();
        CopyFrom(other);
    }
    return *this;
}

void AlignedByteBuffer::CopyFrom(const AlignedByteBuffer& other)
{
    m_Label = other.m_Label;
    m_Capacity = other.m_Capacity;
    m_Size = other.m_Size;
    m_UserWord = other.m_UserWord;
    m_Data = nullptr;
    if (m_Capacity != 0)
    {
        m_Data = static_cast<uint8_t*>(AllocateWithLabel(m_Capacity, m_Label, kAlignment));
        if (m_Size != 0)
            std::memcpy(m_Data, other.m_Data, m_Size);
    }
}

void AlignedByteBuffer::Reserve(size_t capacity)
{
    if (capacity <= m_Capacity)
        return;
    m_Data = static_cast<uint8_t*>(ReallocateWithLabel(m_Data, capacity, kAlignment, m_Label));
    m_Capacity = capacity;
}

void AlignedByteBuffer::Resize(size_t size)
{
    if (size > m_Capacity)
        Reserve(size > m_Capacity * 2 ? size : m_Capacity * 2);
    m_Size = size;
}

void AlignedByteBuffer::Release()
{
    if (m_Data != nullptr)
        FreeWithLabel(m_Data, m_Label);
    m_Data = nullptr;
    m_Capacity = 0;
    m_Size = 0;
}
