#pragma once

// Writes an object's fields to a block-cached stream in declaration order:
// values only, each array and string preceded by its 32-bit count, zero
// padding to 4 bytes where the transfer aligns. Machine byte order.

#include <cstdint>

#include "Runtime/File/CachedReader.h"
#include "Runtime/serialize/SerializeTraits.h"
#include "Runtime/serialize/StreamingInfo.h"

template<class T> class OffsetPtr;

class BinaryWriteVisitor
{
public:
    explicit BinaryWriteVisitor(uint32_t flags = 0) : m_Flags(flags), m_Allocator(nullptr) {}

    static constexpr bool IsRemapPPtrTransfer() { return false; }
    bool IsReading() const { return false; }
    bool IsWriting() const { return true; }
    uint32_t GetFlags() const { return m_Flags; }
    void SetFlags(uint32_t flags) { m_Flags = flags; }

    void SetVersion(int) {}
    bool IsCurrentVersion() const { return true; }
    bool IsVersion(int) const { return false; }
    bool IsVersionAtMost(int) const { return false; }

    void Align() { m_Cache.Align(); }
    CachedWriter& GetCachedWriter() { return m_Cache; }

    template<class T>
    bool Transfer(T& value, const char* /*name*/, uint32_t /*metaFlags*/ = 0)
    {
        Write(value);
        return true;
    }
    // Data kept in a resource file beside the serialized file.
    void TransferResourceImage(const char* name, StreamingInfo& info) { Transfer(info, name); }
    template<class T>
    void TransferBase(T& value, uint32_t /*metaFlags*/ = 0) { SerializeTraits<T>::Transfer(value, *this); }

    void TransferTypelessDataHeader(int32_t& byteCount, const char* /*name*/ = "", uint32_t /*metaFlags*/ = 0) { m_Cache.Write(byteCount); }
    void TransferTypelessData(int32_t byteCount, const void* data)
    {
        if (byteCount > 0)
            m_Cache.WriteLarge(data, (size_t)byteCount);
        Align();
    }

    // The target in place of the offset; a null pointer writes a target of
    // creation values, as its type tree declares one.
    template<class T>
    void TransferOffsetPtrTarget(OffsetPtr<T>& pointer)
    {
        if (pointer.IsNull())
        {
            T target{};
            Write(target);
        }
        else
            Write(*pointer.Get());
    }
    template<class T>
    void TransferBlobArray(uint32_t& count, OffsetPtr<T>& data, const char* /*name*/)
    {
        const int32_t stored = data.IsNull() ? 0 : (int32_t)count;
        TransferElements(data.Get(), stored);
    }
    template<class T>
    void TransferStaticArray(T* data, size_t capacity) { TransferElements(data, (int32_t)capacity); }

    template<class T>
    void Write(T& value)
    {
        if constexpr (SerializeLeafTraits<T>::kIsLeaf)
        {
            if constexpr (std::is_same_v<T, bool>)
            {
                const uint8_t byte = value ? 1 : 0;
                m_Cache.Write(byte);
            }
            else
                m_Cache.Write(value);
        }
        else if constexpr (kIsSerializeString<T>)
        {
            const int32_t length = (int32_t)value.size();
            m_Cache.Write(length);
            if (length > 0)
                m_Cache.WriteLarge(value.data(), (size_t)length);
            Align();
        }
        else if constexpr (SerializeContainerTraits<T>::kIsContainer)
        {
            typedef typename SerializeContainerTraits<T>::value_type Element;
            const int32_t count = (int32_t)value.size();
            m_Cache.Write(count);
            if constexpr (SerializeLeafTraits<Element>::kIsLeaf && !std::is_same_v<Element, bool>)
            {
                if (count > 0)
                    m_Cache.WriteLarge(value.data(), (size_t)count * sizeof(Element));
            }
            else
            {
                for (auto& element : value)
                    Write(element);
            }
            Align();
        }
        else
            SerializeTraits<T>::Transfer(value, *this);
    }

private:
    // count, the elements, then the stream's alignment: a vector's form.
    template<class T>
    void TransferElements(T* elements, int32_t count)
    {
        m_Cache.Write(count);
        if constexpr (SerializeLeafTraits<T>::kIsLeaf && !std::is_same_v<T, bool>)
        {
            if (count > 0)
                m_Cache.WriteLarge(elements, (size_t)count * sizeof(T));
        }
        else
        {
            for (int32_t i = 0; i < count; ++i)
                Write(elements[i]);
        }
        Align();
    }

    uint32_t m_Flags;
    [[maybe_unused]] void* m_Allocator;
    CachedWriter m_Cache;
};
