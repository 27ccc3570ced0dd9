#pragma once

// Reads fields back in the order and layout that BinaryWriteVisitor wrote
// them. Counts and lengths read from the stream are checked against the
// bytes left before anything is allocated: a count that cannot fit is
// refused (the container keeps its value) and the stream is marked failed.

#include <cstdint>

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/File/CachedReader.h"
#include "Runtime/serialize/ConstantStorage.h"
#include "Runtime/serialize/SerializeTraits.h"
#include "Runtime/serialize/StreamingInfo.h"

namespace binaryread_detail
{
    template<class T> struct IsDynamicArray : std::false_type {};
    template<class T, size_t A> struct IsDynamicArray<dynamic_array<T, A> > : std::true_type {};

    // Values whose stream form is their float components in memory order.
    template<class T> inline constexpr bool kIsFloatRecord =
        (std::is_same_v<T, Vector2f> || std::is_same_v<T, Vector3f> || std::is_same_v<T, Vector4f> ||
         std::is_same_v<T, Quaternionf> || std::is_same_v<T, ColorRGBAf>);
}

template<class T> class OffsetPtr;

class BinaryReadVisitor
{
public:
    explicit BinaryReadVisitor(uint32_t flags = 0, MemLabelId label = kMemDefault)
        : m_Flags(flags), m_Allocator(nullptr), m_Label(label), m_RangeEnd(0), m_End(0), m_Refused(false) {}

    static constexpr bool IsRemapPPtrTransfer() { return false; }
    bool IsReading() const { return true; }
    bool IsWriting() const { return false; }
    uint32_t GetFlags() const { return m_Flags; }
    void SetFlags(uint32_t flags) { m_Flags = flags; }
    MemLabelId GetMemoryLabel() const { return m_Label; }
    // Where the parts of relocatable constants are made (set by the
    // constant's owner before it reads one).
    void SetAllocator(RuntimeBaseAllocator* allocator) { m_Allocator = allocator; }
    RuntimeBaseAllocator* GetAllocator() const { return m_Allocator; }

    void SetVersion(int) {}
    bool IsCurrentVersion() const { return true; }
    bool IsVersion(int) const { return false; }
    bool IsVersionAtMost(int) const { return false; }

    // Reads [position, position + size) of the source.
    void Begin(CacheReaderBase* source, uint64_t position, uint64_t size)
    {
        m_RangeEnd = position + size;
        // The source's length is asked once per read, not once per container.
        const uint64_t length = source != nullptr ? source->FileLength() : 0;
        m_End = length < m_RangeEnd ? length : m_RangeEnd;
        m_Cache.Begin(source, position, size);
    }
    uint64_t End() { return m_Cache.End(); }
    CachedReader& GetCachedReader() { return m_Cache; }
    // A read past the end or a refused count.
    bool HasError() const { return m_Refused || m_Cache.HasError(); }
    // A read that ran across the end of the data is filled with zeros and
    // flagged only when the read ends: a reader that checks its result
    // before that asks this too.
    bool ReadPastEnd() const { return m_Cache.GetPosition() > m_End; }
    uint64_t BytesLeft() const;

    void Align() { m_Cache.Align(); }
    // For transfers outside this class (managed fields): a stored count is
    // taken only when count * elementSize bytes are left; else the stream fails.
    bool AcceptElementCount(int32_t count, uint64_t elementSize) { return AcceptCount(count, elementSize); }
    void ReadDirect(void* destination, size_t length) { m_Cache.Read(destination, length); }

    template<class T>
    bool Transfer(T& value, const char* /*name*/, uint32_t /*metaFlags*/ = 0)
    {
        Read(value);
        return true;
    }
    // Data kept in a resource file beside the serialized file.
    void TransferResourceImage(const char* name, StreamingInfo& info) { Transfer(info, name); }
    template<class T>
    void TransferBase(T& value, uint32_t /*metaFlags*/ = 0) { SerializeTraits<T>::Transfer(value, *this); }

    void TransferTypelessDataHeader(int32_t& byteCount, const char* /*name*/ = "", uint32_t /*metaFlags*/ = 0);
    // Copies the bytes, or skips them when data is null, then aligns.
    void TransferTypelessData(int32_t byteCount, void* data);

    // A missing target is made in the allocator, a present one read over.
    template<class T>
    void TransferOffsetPtrTarget(OffsetPtr<T>& pointer)
    {
        if (pointer.IsNull())
        {
            T* target = constant_storage::NewRecords<T>(m_Allocator, 1, constant_storage::kTargetAlignment<T>);
            if (target == nullptr)
            {
                m_Refused = true;
                return;
            }
            pointer.Set(target);
        }
        Read(*pointer.Get());
    }
    // A counted array's elements are made afresh in the allocator.
    template<class T>
    void TransferBlobArray(uint32_t& count, OffsetPtr<T>& data, const char* /*name*/)
    {
        int32_t stored = 0;
        m_Cache.Read(stored);
        if (!AcceptCount(stored, MinimumStreamSize<T>()))
            return;
        T* elements = nullptr;
        if (stored > 0)
        {
            elements = constant_storage::NewRecords<T>(m_Allocator, (uint32_t)stored, alignof(T));
            if (elements == nullptr)
            {
                m_Refused = true;
                return;
            }
        }
        count = (uint32_t)stored;
        data.Set(elements);
        if constexpr (SerializeLeafTraits<T>::kIsLeaf && !std::is_same_v<T, bool>)
        {
            if (stored > 0)
                m_Cache.Read(elements, (size_t)stored * sizeof(T));
        }
        else
        {
            for (int32_t i = 0; i < stored && !HasError(); ++i)
                Read(elements[i]);
        }
        Align();
    }

    template<class T>
    void Read(T& value)
    {
        if constexpr (SerializeLeafTraits<T>::kIsLeaf)
        {
            if constexpr (std::is_same_v<T, bool>)
            {
                uint8_t byte = 0;
                m_Cache.Read(byte);
                value = byte != 0;
            }
            else
                m_Cache.Read(value);
        }
        else if constexpr (kIsSerializeString<T>)
        {
            int32_t length = 0;
            m_Cache.Read(length);
            if (!AcceptCount(length, 1))
                return;
            if (const uint8_t* text = m_Cache.TakeInBlock((size_t)length))
                value.assign(reinterpret_cast<const char*>(text), (size_t)length);
            else
            {
                value.resize((size_t)length);
                if (length > 0)
                    m_Cache.Read(&value[0], (size_t)length);
            }
            Align();
        }
        else if constexpr (SerializeContainerTraits<T>::kIsContainer)
        {
            typedef typename SerializeContainerTraits<T>::value_type Element;
            int32_t count = 0;
            m_Cache.Read(count);
            if (!AcceptCount(count, MinimumStreamSize<Element>()))
                return;
            if constexpr (SerializeLeafTraits<Element>::kIsLeaf && !std::is_same_v<Element, bool>)
            {
                // Every byte is overwritten below (with zeros on a failed read).
                if constexpr (binaryread_detail::IsDynamicArray<T>::value)
                    value.resize_uninitialized((size_t)count);
                else
                    SerializeContainerTraits<T>::Resize(value, (size_t)count);
                if (count > 0)
                    m_Cache.Read(value.data(), (size_t)count * sizeof(Element));
            }
            else
            {
                SerializeContainerTraits<T>::Resize(value, (size_t)count);
                for (auto& element : value)
                    Read(element);
            }
            Align();
        }
        else if constexpr (binaryread_detail::kIsFloatRecord<T>)
        {
            // Stored as its float components in memory order: one bounds
            // test for the whole value.
            static_assert(sizeof(T) % sizeof(float) == 0 && alignof(T) == alignof(float), "float components only");
            m_Cache.Read(value);
        }
        else
            SerializeTraits<T>::Transfer(value, *this);
    }

private:
    // A count is accepted when count * elementSize bytes are left.
    bool AcceptCount(int32_t count, uint64_t elementSize)
    {
        if (!m_Refused && !m_Cache.HasError() && count >= 0)
        {
            const uint64_t position = m_Cache.GetPosition();
            if (position <= m_End && (uint64_t)count * elementSize <= m_End - position)
                return true;
        }
        return RefuseCount(count, elementSize);
    }
    // The slow side: a count that does not fit marks the stream failed.
    bool RefuseCount(int32_t count, uint64_t elementSize);

    uint32_t m_Flags;
    RuntimeBaseAllocator* m_Allocator;
    MemLabelId m_Label;
    CachedReader m_Cache;
    uint64_t m_RangeEnd;
    // min(range end, source length), taken at Begin.
    uint64_t m_End;
    bool m_Refused;
};
