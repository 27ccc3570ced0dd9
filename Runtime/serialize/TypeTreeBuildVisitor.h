#pragma once

// Describes a class's serialized layout as a TypeTree by running its
// transfer: every declared field becomes a node under the current one.

#include <cstdint>

#include "Runtime/serialize/SerializeTraits.h"
#include "Runtime/serialize/StreamingInfo.h"
#include "Runtime/serialize/TypeTree.h"

template<class T> class OffsetPtr;

class TypeTreeBuildVisitor
{
public:
    TypeTreeBuildVisitor(TypeTree& tree, uint32_t flags = 0, const void* objectBase = nullptr, uint32_t objectSize = 0)
        : m_Flags(flags), m_Tree(tree), m_ObjectBase(objectBase), m_ObjectSize(objectSize), m_SecondBase(nullptr),
          m_SecondSize(0), m_Index(0) {}

    static constexpr bool IsRemapPPtrTransfer() { return false; }
    bool IsReading() const { return false; }
    bool IsWriting() const { return false; }
    uint32_t GetFlags() const { return m_Flags; }
    void SetSecondRegion(const void* base, uint32_t size) { m_SecondBase = base; m_SecondSize = size; }

    void SetVersion(int version) { Current().m_Version = (int16_t)version; }
    bool IsCurrentVersion() const { return true; }
    bool IsVersion(int) const { return false; }
    bool IsVersionAtMost(int) const { return false; }

    void BeginTransfer(const char* name, const char* typeName, const void* fieldAddress, uint32_t metaFlags);
    void EndTransfer();
    void BeginArrayTransfer(const char* name, const char* typeName, uint32_t metaFlags);
    void EndArrayTransfer();
    void Align();
    void SetByteSize(int32_t size) { Current().m_ByteSize = size; }
    void AddMetaFlags(uint32_t flags) { Current().m_MetaFlag |= flags; }
    bool HasCurrent() const { return !m_Current.IsNull(); }

    void TransferTypelessDataHeader(int32_t& byteCount, const char* name, uint32_t metaFlags = 0);
    void TransferTypelessData(int32_t, const void*) {}

    template<class T>
    bool Transfer(T& value, const char* name, uint32_t metaFlags = 0)
    {
        BeginTransfer(name, TypeNameOf<T>(), &value, metaFlags);
        Describe(value);
        EndTransfer();
        return true;
    }
    // Data kept in a resource file beside the serialized file.
    void TransferResourceImage(const char* name, StreamingInfo& info) { Transfer(info, name); }
    template<class T>
    void TransferBase(T& value, uint32_t = 0) { SerializeTraits<T>::Transfer(value, *this); }

    // The root "Base" node of a class, then its fields.
    template<class T>
    void TransferRoot(T& value, const char* className)
    {
        BeginTransfer("Base", className, &value, 0);
        Describe(value);
        EndTransfer();
    }

    // A pointer's target is declared as its child "data" over a target of
    // creation values, so the tree is whole when the pointer is null.
    template<class T>
    void TransferOffsetPtrTarget(OffsetPtr<T>&)
    {
        T target{};
        Transfer(target, "data");
    }
    template<class T>
    void TransferBlobArray(uint32_t&, OffsetPtr<T>&, const char*) { DescribeElements<T>(); }
    template<class T>
    void TransferStaticArray(T*, size_t) { DescribeElements<T>(); }

    template<class T>
    static const char* TypeNameOf()
    {
        if constexpr (SerializeLeafTraits<T>::kIsLeaf)
            return SerializeLeafTraits<T>::GetTypeString();
        else if constexpr (kIsSerializeString<T>)
            return "string";
        else if constexpr (SerializeContainerTraits<T>::kIsContainer)
            return SerializeContainerTraits<T>::GetTypeString();
        else
            return SerializeTraits<T>::GetTypeString();
    }

private:
    TypeTreeNode& Current() { return m_Tree.GetNode(m_Current.GetIndex()); }

    template<class T>
    void Describe(T& value)
    {
        if constexpr (SerializeLeafTraits<T>::kIsLeaf)
            SetByteSize((int32_t)sizeof(T));
        else if constexpr (kIsSerializeString<T>)
        {
            BeginArrayTransfer("Array", "Array", kFieldMetaRecorded);
            char c = 0;
            Transfer(c, "data");
            EndArrayTransfer();
            Align();
        }
        else if constexpr (SerializeContainerTraits<T>::kIsContainer)
            DescribeElements<typename SerializeContainerTraits<T>::value_type>();
        else
        {
            AddMetaFlags(SerializeTraits<T>::kNodeMetaFlags);
            SerializeTraits<T>::Transfer(value, *this);
        }
    }

    template<class Element>
    void DescribeElements()
    {
        BeginArrayTransfer("Array", "Array", 0);
        // Described over a default element: a local, so it has no byte offset.
        Element element{};
        Transfer(element, "data");
        EndArrayTransfer();
        Align();
    }

    uint32_t m_Flags;
    TypeTree& m_Tree;
    TypeTreeIterator m_Current;
    const void* m_ObjectBase;
    uint32_t m_ObjectSize;
    const void* m_SecondBase;
    uint32_t m_SecondSize;
    int32_t m_Index;
};

// A fresh tree for a value, its root named "Base" with the given class name.
template<class T>
void BuildTypeTreeForValue(T& value, const char* className, TypeTree& tree, uint32_t flags = 0)
{
    tree.Reset();
    TypeTreeBuildVisitor visitor(tree, flags, &value, (uint32_t)sizeof(T));
    visitor.TransferRoot(value, className);
}
