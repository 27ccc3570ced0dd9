#pragma once

// The two array forms of relocatable constants: a counted array reached
// through an offset pointer, and a fixed-capacity array stored inline.

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "Runtime/serialize/OffsetPtr.h"
#include "Runtime/serialize/SerializeTraits.h"

class BinaryReadVisitor;

// A count and an offset pointer to count contiguous elements; empty is 0 and
// null. Storage belongs to the allocator the constant was built in.
template<class T>
struct BlobArray
{
    uint32_t m_Count = 0;
    OffsetPtr<T> m_Data;

    uint32_t size() const { return m_Count; }
    bool empty() const { return m_Count == 0; }
    T* data() const { return m_Data.Get(); }
    T* begin() const { return m_Data.Get(); }
    T* end() const { return m_Data.Get() + m_Count; }
    T& operator[](size_t i) const { return m_Data.Get()[i]; }
    // In type trees and streams a counted array is a vector of its elements.
    static const char* GetTypeString() { return "vector"; }
    void Assign(T* storage, uint32_t count)
    {
        m_Count = storage != nullptr ? count : 0;
        m_Data.Set(m_Count != 0 ? storage : nullptr);
    }

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer) { transfer.TransferBlobArray(m_Count, m_Data, "data"); }
};

// N elements inline, serialized as an array whose stored size is always N.
// A reader keeps at most N stored elements; positions past the stored count
// keep their values.
template<class T, size_t N>
struct staticvector
{
    T m_Data[N];

    static constexpr size_t size() { return N; }
    T* data() { return m_Data; }
    const T* data() const { return m_Data; }
    T& operator[](size_t i) { return m_Data[i]; }
    const T& operator[](size_t i) const { return m_Data[i]; }
    T* begin() { return m_Data; }
    T* end() { return m_Data + N; }
    const T* begin() const { return m_Data; }
    const T* end() const { return m_Data + N; }
    static const char* GetTypeString() { return "staticvector"; }

    // Blobs hold the N elements inline; the object model's streams and type
    // trees hold an array whose size is N.
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        if constexpr (std::is_same_v<TransferFunction, BinaryReadVisitor>)
            ReadFixedCapacity(transfer, m_Data, N);
        else if constexpr (requires { transfer.TransferStaticArray(m_Data, N); })
            transfer.TransferStaticArray(m_Data, N);
        else
            for (size_t i = 0; i < N; ++i)
                transfer.Transfer(m_Data[i], "data");
    }
};

// Reads a stored array into capacity slots: the stored count is checked
// against the bytes left, at most capacity elements are kept and the surplus
// is read past.
template<class Reader, class T>
void ReadFixedCapacity(Reader& reader, T* data, size_t capacity)
{
    int32_t count = 0;
    reader.Transfer(count, "size");
    if (!reader.AcceptElementCount(count, MinimumStreamSize<T>()))
        return;
    for (int32_t i = 0; i < count && !reader.HasError(); ++i)
    {
        if ((size_t)i < capacity)
            reader.Transfer(data[i], "data");
        else
        {
            T surplus{};
            reader.Transfer(surplus, "data");
        }
    }
    reader.Align();
}
