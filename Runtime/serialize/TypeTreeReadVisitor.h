#pragma once

// Reads data stored under a layout that may differ from the class's own,
// guided by the stored TypeTree: fields are found by name (or a registered
// old name), skipped when not asked for, converted when stored with another
// type and byte-swapped when the stored byte order differs.

#include <cstdint>

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/File/CachedReader.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/serialize/ConstantStorage.h"
#include "Runtime/serialize/MemoryCache.h"
#include "Runtime/serialize/SerializeTraits.h"
#include "Runtime/serialize/StreamingInfo.h"
#include "Runtime/serialize/TypeConversions.h"
#include "Runtime/serialize/TypeTree.h"
#include "Runtime/serialize/TypeTreeBuildVisitor.h"

template<class T> class OffsetPtr;

class TypeTreeReadVisitor
{
public:
    TypeTreeReadVisitor();

    static constexpr bool IsRemapPPtrTransfer() { return false; }
    bool IsReading() const { return true; }
    bool IsWriting() const { return false; }
    uint32_t GetFlags() const { return m_Flags; }
    MemLabelId GetMemoryLabel() const { return m_Label; }
    // Where the parts of relocatable constants are made (set by the
    // constant's owner before it reads one).
    void SetAllocator(RuntimeBaseAllocator* allocator) { m_Allocator = allocator; }
    RuntimeBaseAllocator* GetAllocator() const { return m_Allocator; }
    bool SwapsBytes() const { return (m_Flags & kStoredByteOrderSwapped) != 0; }

    // Reads the object stored at [start, start + length) of the source.
    void Begin(CacheReaderBase* source, const TypeTreeIterator& storedRoot, uint64_t start, uint64_t length,
               uint32_t flags = 0, MemLabelId label = kMemDefault);
    uint64_t End() { return m_Cache.End(); }
    // The bytes the stored layout gives the object, counted over its data
    // (array counts read from it, a refused count with what it asked for);
    // more than its length means the layout and the data disagree.
    uint64_t StoredLayoutSize();
    CachedReader& GetCachedReader() { return m_Cache; }
    bool HasError() const { return m_Refused || m_Cache.HasError(); }

    int BeginTransfer(const char* name, const char* typeName, ConversionFunction* conversion, int options);
    void EndTransfer();
    int BeginArrayTransfer(const char* name, const char* typeName, int32_t& count);
    void EndArrayTransfer();
    void OverrideCurrentTypeName(const char* typeName);

    void SetVersion(int version);
    bool IsCurrentVersion() const;
    bool IsVersion(int version) const;
    bool IsVersionAtMost(int version) const;
    void Align() {}

    void TransferTypelessDataHeader(int32_t& byteCount, const char* name, uint32_t metaFlags = 0);
    void TransferTypelessData(int32_t byteCount, void* data);

    // The stored node and data position of the current field, for conversions.
    const TypeTreeIterator& GetCurrentStoredNode() const { return m_Positions.back().node; }
    uint64_t GetCurrentPosition() const { return m_Positions.back().position; }
    // Bytes of the stored object after the current field's position.
    uint64_t BytesLeft() const
    {
        if (m_Positions.empty())
            return 0;
        const uint64_t position = GetCurrentPosition();
        return position < DataEnd() ? DataEnd() - position : 0;
    }
    // Reads size bytes at an absolute position, reversed under the swap flag.
    void ReadValueAt(uint64_t position, void* destination, size_t size);
    // For transfers outside this class (managed fields): a stored count is
    // taken only when count * elementSize bytes are left of the object.
    bool AcceptElementCount(int32_t count, uint64_t elementSize) { return AcceptStoredCount(count, elementSize); }

    template<class T>
    bool Transfer(T& value, const char* name, uint32_t /*metaFlags*/ = 0)
    {
        ConversionFunction conversion = nullptr;
        constexpr bool kStructure = !SerializeLeafTraits<T>::kIsLeaf && !kIsSerializeString<T>;
        const int result = BeginTransfer(name, TypeTreeBuildVisitor::TypeNameOf<T>(), &conversion, kStructure ? kAcceptAnyType : 0);
        if (result == kNotFound)
            return false;
        if (result > 0)
            ReadCurrent(value);
        else if (conversion != nullptr)
            conversion(&value, *this);
        EndTransfer();
        return true;
    }
    // Data kept in a resource file beside the serialized file.
    void TransferResourceImage(const char* name, StreamingInfo& info) { Transfer(info, name); }
    template<class T>
    void TransferBase(T& value, uint32_t = 0) { SerializeTraits<T>::Transfer(value, *this); }

    // A stored target is made in the allocator when the pointer has none;
    // with no stored target the pointer stays as it is.
    template<class T>
    void TransferOffsetPtrTarget(OffsetPtr<T>& pointer)
    {
        ConversionFunction conversion = nullptr;
        constexpr bool kStructure = !SerializeLeafTraits<T>::kIsLeaf && !kIsSerializeString<T>;
        const int result = BeginTransfer("data", TypeTreeBuildVisitor::TypeNameOf<T>(), &conversion, kStructure ? kAcceptAnyType : 0);
        if (result == kNotFound)
            return;
        if (pointer.IsNull())
            pointer.Set(constant_storage::NewRecords<T>(m_Allocator, 1, constant_storage::kTargetAlignment<T>));
        if (pointer.IsNull())
            m_Refused = true;
        else if (result > 0)
            ReadCurrent(*pointer.Get());
        else if (conversion != nullptr)
            conversion(pointer.Get(), *this);
        EndTransfer();
    }
    // A counted array's elements are made afresh in the allocator.
    template<class T>
    void TransferBlobArray(uint32_t& count, OffsetPtr<T>& data, const char* /*name*/)
    {
        int32_t stored = (int32_t)count;
        if (BeginArrayTransfer("Array", "Array", stored) == 0)
            return;
        if (AcceptStoredCount(stored, 1))
        {
            T* elements = stored > 0 ? constant_storage::NewRecords<T>(m_Allocator, (uint32_t)stored, alignof(T)) : nullptr;
            if (stored > 0 && elements == nullptr)
                m_Refused = true;
            else
            {
                count = (uint32_t)stored;
                data.Set(elements);
                ReadElementRun<T>(elements, stored);
            }
        }
        EndArrayTransfer();
    }
    // At most capacity stored elements are kept; the rest keep their values.
    template<class T>
    void TransferStaticArray(T* data, size_t capacity)
    {
        int32_t stored = (int32_t)capacity;
        if (BeginArrayTransfer("Array", "Array", stored) == 0)
            return;
        if (AcceptStoredCount(stored, 1))
            ReadElementRun<T>(data, (size_t)stored < capacity ? stored : (int32_t)capacity);
        EndArrayTransfer();
    }

    // The root "Base" node, whatever its stored type.
    template<class T>
    void TransferRoot(T& value, const char* className)
    {
        BeginTransfer("Base", className, nullptr, kAcceptAnyType);
        ReadCurrent(value);
        EndTransfer();
    }

private:
    struct PositionRecord
    {
        TypeTreeIterator node;
        const char* requestedType;
        uint64_t position;
        int32_t version;
        uint64_t nextChildPosition;
        TypeTreeIterator nextChild;
    };
    struct ArrayRecord
    {
        int32_t elementCounter;
        uint64_t cachedPosition;
        int32_t cachedIndex;
    };

    void SkipStoredField(const TypeTreeIterator& node, uint64_t& position);
    bool AcceptStoredCount(int32_t count, uint64_t elementSize);
    uint64_t DataEnd() const { return m_Start + m_Length; }

    template<class T>
    void ReadCurrent(T& value)
    {
        if constexpr (SerializeLeafTraits<T>::kIsLeaf)
        {
            if constexpr (std::is_same_v<T, bool>)
            {
                uint8_t byte = 0;
                ReadValueAt(GetCurrentPosition(), &byte, 1);
                value = byte != 0;
            }
            else
                ReadValueAt(GetCurrentPosition(), &value, sizeof(T));
        }
        else if constexpr (kIsSerializeString<T>)
        {
            int32_t count = (int32_t)value.size();
            if (BeginArrayTransfer("Array", "Array", count) == 0)
                return;
            if (AcceptStoredCount(count, 1))
            {
                ConversionFunction conversion = nullptr;
                const int result = BeginTransfer("data", "char", &conversion, 0);
                if (result > 0)
                {
                    value.resize((size_t)count);
                    if (count > 0)
                    {
                        m_Cache.SetPosition(GetCurrentPosition());
                        m_Cache.Read(&value[0], (size_t)count);
                    }
                }
                if (result != kNotFound)
                    EndTransfer();
            }
            EndArrayTransfer();
        }
        else if constexpr (SerializeContainerTraits<T>::kIsContainer)
        {
            typedef typename SerializeContainerTraits<T>::value_type Element;
            int32_t count = (int32_t)value.size();
            if (BeginArrayTransfer("Array", "Array", count) == 0)
                return;
            if (AcceptStoredCount(count, 1))
                ReadElements<T, Element>(value, count);
            EndArrayTransfer();
        }
        else
            SerializeTraits<T>::Transfer(value, *this);
    }

    template<class T, class Element>
    void ReadElements(T& value, int32_t count)
    {
        SerializeContainerTraits<T>::Resize(value, (size_t)count);
        ReadElementRun<Element>(value, count);
    }

    // The first count stored elements into value[0..count).
    template<class Element, class Indexable>
    void ReadElementRun(Indexable& value, int32_t count)
    {
        constexpr bool kStructure = !SerializeLeafTraits<Element>::kIsLeaf && !kIsSerializeString<Element>;
        const char* typeName = TypeTreeBuildVisitor::TypeNameOf<Element>();
        ConversionFunction conversion = nullptr;
        const int first = BeginTransfer("data", typeName, &conversion, kStructure ? kAcceptAnyType : 0);
        if (first == kNotFound)
            return;
        if (first == kFastPathMatchesType)
        {
            // Fixed-size elements: a fixed stride, no search.
            // By index: reading an element may grow the stack.
            const size_t recordIndex = m_Positions.size() - 1;
            const uint64_t base = m_Positions[recordIndex].position;
            const uint64_t stride = (uint64_t)m_Positions[recordIndex].node.GetNode().m_ByteSize;
            for (int32_t i = 0; i < count; ++i)
            {
                PositionRecord& record = m_Positions[recordIndex];
                record.position = record.nextChildPosition = base + stride * (uint64_t)i;
                record.nextChild = record.node.FirstChild();
                ReadCurrent(value[(size_t)i]);
            }
            EndTransfer();
            return;
        }
        EndTransfer();
        m_Arrays.back().elementCounter = 0;
        for (int32_t i = 0; i < count; ++i)
        {
            conversion = nullptr;
            const int result = BeginTransfer("data", typeName, &conversion, kStructure ? kAcceptAnyType : 0);
            if (result == kNotFound)
                break;
            if (result > 0)
                ReadCurrent(value[(size_t)i]);
            else if (conversion != nullptr)
                conversion(&value[(size_t)i], *this);
            EndTransfer();
        }
    }

    uint32_t m_Flags;
    RuntimeBaseAllocator* m_Allocator;
    MemLabelId m_Label;
    CachedReader m_Cache;
    uint64_t m_Start;
    uint64_t m_Length;
    TypeTreeIterator m_OldBaseType;
    dynamic_array<PositionRecord> m_Positions;
    dynamic_array<ArrayRecord> m_Arrays;
    bool m_LastFieldRead;
    bool m_Refused;
    // The furthest end a refused stored count asked for.
    uint64_t m_RefusedEnd = 0;
};

// Reads a value stored under the given tree from a byte array; false, with
// "Error while reading serialized data.", when the data is damaged.
template<class T>
bool ReadValueWithTypeTree(T& value, const char* className, const TypeTree& stored, const dynamic_array<uint8_t>& data,
                           uint32_t flags = 0)
{
    MemoryCacheReader source(data);
    TypeTreeReadVisitor reader;
    reader.Begin(&source, stored.Root(), 0, data.size(), flags);
    reader.TransferRoot(value, className);
    reader.End();
    if (reader.HasError())
    {
        ErrorString("Error while reading serialized data.");
        return false;
    }
    return true;
}
