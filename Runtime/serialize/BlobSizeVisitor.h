#pragma once

// Measures the blob image of a record without writing it, by the same rules
// the blob writer lays it out: values at their natural alignment, bools
// unaligned, offset pointers as 8-byte slots (their targets are measured when
// their own region is written), records rounded up to their alignment.

#include <cstdint>
#include <type_traits>

#include "Runtime/serialize/OffsetPtr.h"
#include "Runtime/serialize/SerializeTraits.h"

class BlobSizeVisitor
{
public:
    static constexpr bool IsRemapPPtrTransfer() { return false; }
    bool IsReading() const { return false; }
    bool IsWriting() const { return true; }
    uint32_t GetFlags() const { return 0; }
    void SetVersion(int) {}
    bool IsCurrentVersion() const { return true; }
    bool IsVersion(int) const { return false; }
    bool IsVersionAtMost(int) const { return false; }
    void Align() {}

    uint64_t GetSize() const { return m_Size; }

    template<class T>
    static uint64_t Measure(T& value)
    {
        BlobSizeVisitor visitor;
        visitor.Add(value);
        return visitor.m_Size;
    }

    template<class T>
    bool Transfer(T& value, const char* /*name*/, uint32_t /*metaFlags*/ = 0)
    {
        Add(value);
        return true;
    }
    template<class T>
    bool Transfer(OffsetPtr<T>&, const char* /*name*/, uint32_t /*metaFlags*/ = 0)
    {
        AddSlot();
        return true;
    }
    // The elements of arrays of pointers.
    template<class T>
    void TransferOffsetPtrTarget(OffsetPtr<T>&) { AddSlot(); }
    template<class T>
    void TransferBlobArray(uint32_t& count, OffsetPtr<T>&, const char* /*name*/)
    {
        Add(count);
        AddSlot();
    }
    template<class T>
    void TransferBase(T& value, uint32_t = 0) { SerializeTraits<T>::Transfer(value, *this); }

    template<class T>
    void Add(T& value)
    {
        static_assert(SerializeLeafTraits<T>::kIsLeaf || (!kIsSerializeString<T> && !SerializeContainerTraits<T>::kIsContainer),
                      "blobs hold plain structures: strings and containers have no place in them");
        if constexpr (SerializeLeafTraits<T>::kIsLeaf)
        {
            AlignTo(std::is_same_v<T, bool> ? 1 : sizeof(T));
            m_Size += sizeof(T);
        }
        else
        {
            AlignTo(alignof(T));
            const uint64_t start = m_Size;
            SerializeTraits<T>::Transfer(value, *this);
            m_Size = start + RoundUp(m_Size - start, alignof(T));
        }
    }

private:
    static uint64_t RoundUp(uint64_t value, uint64_t alignment) { return (value + alignment - 1) & ~(alignment - 1); }
    void AlignTo(uint64_t alignment) { m_Size = RoundUp(m_Size, alignment); }
    void AddSlot()
    {
        AlignTo(8);
        m_Size += 8;
    }

    uint64_t m_Size = 0;
};
