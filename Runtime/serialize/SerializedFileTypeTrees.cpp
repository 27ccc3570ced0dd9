/*
 * Decodes one stored type tree from a byte range into a TypeTree, choosing between two layouts by
 * format version. The blob layout copies a node array and a string buffer whole and then swaps the
 * fields; the legacy layout is walked depth first, one node at a time. Both check the bytes left
 * before they copy, and a false result from a helper ends the whole read.
 */
#include "Runtime/serialize/SerializedFileTypeTrees.h"

#include <cstring>

#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/CommonString.h"

namespace
{
// T must be two or four bytes wide: a size other than 2 takes the 32-bit path, which would cut a
// wider value. Example: 0x0102 becomes 0x0201.
template<class T>
T Swapped(T value, bool swap)
{
    if (!swap)
        return value;
    if constexpr (sizeof(T) == 2)
        return (T)__builtin_bswap16((uint16_t)value);
    else
        return (T)__builtin_bswap32((uint32_t)value);
}

template<class T>
bool ReadValue(const uint8_t*& cursor, const uint8_t* end, bool swap, T& value)
{
    // Compares the bytes left instead of forming a pointer past end. It needs cursor <= end; on
    // failure cursor and value stay as they were.
    if ((size_t)(end - cursor) < sizeof(T))
        return false;
    // Copied bytewise because legacy nodes hold texts of any length, so a number can start at an
    // unaligned address.
    std::memcpy(&value, cursor, sizeof(T));
    cursor += sizeof(T);
    value = Swapped(value, swap);
    return true;
}

// A zero-terminated text that must end before end.
bool ReadText(const uint8_t*& cursor, const uint8_t* end, const char*& text)
{
    // At the end of the data the search length is zero, which finds nothing and fails. On success
    // text points into the input itself, so it lives no longer than that buffer.
    const void* terminator = std::memchr(cursor, 0, (size_t)(end - cursor));
    if (terminator == nullptr)
        return false;
    text = reinterpret_cast<const char*>(cursor);
    cursor = static_cast<const uint8_t*>(terminator) + 1;
    return true;
}

// Fills the existing node at index, then appends and fills its children by recursion. Stored
// order: type, name, byte size, an extra word (version 2), index (not version 3), array flag,
// version, meta flags (not version 3), child count.
bool ReadLegacyNode(TypeTree& tree, size_t index, const uint8_t*& cursor, const uint8_t* end, int version, bool swap, int depth)
{
    const char* typeName;
    const char* fieldName;
    if (!ReadText(cursor, end, typeName) || !ReadText(cursor, end, fieldName))
        return false;
    tree.SetType(index, typeName);
    // Old files name 32-bit integers by their width.
    const uint32_t typeOffset = tree.GetNode(index).m_TypeStrOffset;
    // The bit tells that the offset points into CommonStringTable and not into the tree's own
    // string buffer, so it must be masked off before use.
    if (typeOffset & kCommonStringOffsetBit)
    {
        const char* common = CommonStringTable + (typeOffset & ~kCommonStringOffsetBit);
        if (std::strcmp(common, "SInt32") == 0)
            tree.SetType(index, "int");
        else if (std::strcmp(common, "UInt32") == 0)
            tree.SetType(index, "unsigned int");
    }
    tree.SetName(index, fieldName);

    // Fields that a version does not store keep these defaults: version 3 nodes end up with index
    // -1 and meta flags 0.
    int32_t byteSize = 0, skipped = 0, nodeIndex = -1, isArray = 0, nodeVersion = 0, metaFlags = 0, childCount = 0;
    if (!ReadValue(cursor, end, swap, byteSize))
        return false;
    if (version == 2 && !ReadValue(cursor, end, swap, skipped))
        return false;
    if (version != 3 && !ReadValue(cursor, end, swap, nodeIndex))
        return false;
    if (!ReadValue(cursor, end, swap, isArray) || !ReadValue(cursor, end, swap, nodeVersion))
        return false;
    if (version != 3 && !ReadValue(cursor, end, swap, metaFlags))
        return false;
    if (!ReadValue(cursor, end, swap, childCount))
        return false;

    // The reference is used just up to the child loop, which goes by index and so still works if
    // adding nodes moves the storage.
    TypeTreeNode& node = tree.GetNode(index);
    node.m_ByteSize = byteSize;
    node.m_Index = nodeIndex;
    node.m_TypeFlags = (uint8_t)isArray;
    node.m_Version = (int16_t)nodeVersion;
    node.m_MetaFlag = (uint32_t)metaFlags;

    // The cast turns a negative count into a huge one, so -1 fails as well. The root has depth 0,
    // so depths 0 to 49 pass and a node at depth 50 fails even without children.
    if ((uint32_t)childCount > kLegacyTypeTreeMaxChildren || depth >= kLegacyTypeTreeMaxDepth)
    {
        ErrorString("Fatal error while reading file. Header is invalid!");
        return false;
    }
    for (int32_t i = 0; i < childCount; ++i)
    {
        const size_t child = tree.AddChildNode(TypeTreeIterator(&tree, index)).GetIndex();
        if (!ReadLegacyNode(tree, child, cursor, end, version, swap, depth + 1))
            return false;
    }
    return true;
}
}

bool ReadTypeTreeBlob(TypeTree& tree, const uint8_t*& cursor, const uint8_t* end, bool swapBytes)
{
    // Works on a copy, so cursor stays at the tree's start when the blob is refused.
    const uint8_t* p = cursor;
    uint32_t nodeCount = 0, stringSize = 0;
    if (!ReadValue(p, end, swapBytes, nodeCount) || !ReadValue(p, end, swapBytes, stringSize))
        return false;
    // Summed in 64 bits, since nodeCount times the node size can exceed 32 bits and a wrapped sum
    // would pass the check below.
    const uint64_t needed = (uint64_t)nodeCount * sizeof(TypeTreeNode) + stringSize;
    if (needed > (uint64_t)(end - p) || nodeCount == 0)
        return false;
    dynamic_array<TypeTreeNode>& nodes = tree.Nodes();
    nodes.resize_uninitialized(nodeCount);
    std::memcpy(nodes.data(), p, (size_t)nodeCount * sizeof(TypeTreeNode));
    p += (size_t)nodeCount * sizeof(TypeTreeNode);
    dynamic_array<char>& strings = tree.StringBuffer();
    strings.resize_uninitialized(stringSize);
    if (stringSize > 0)
        std::memcpy(strings.data(), p, stringSize);
    p += stringSize;
    if (swapBytes)
    {
        // Byte-wide fields such as m_TypeFlags and the string buffer have no byte order and are
        // left alone.
        for (TypeTreeNode& node : nodes)
        {
            node.m_Version = Swapped(node.m_Version, true);
            node.m_TypeStrOffset = Swapped(node.m_TypeStrOffset, true);
            node.m_NameStrOffset = Swapped(node.m_NameStrOffset, true);
            node.m_ByteSize = Swapped(node.m_ByteSize, true);
            node.m_Index = Swapped(node.m_Index, true);
            node.m_MetaFlag = Swapped(node.m_MetaFlag, true);
        }
    }
    cursor = p;
    return true;
}

bool ReadTypeTreeLegacy(TypeTree& tree, const uint8_t*& cursor, const uint8_t* end, int formatVersion, bool swapBytes)
{
    // ReadLegacyNode fills node 0 without adding it, so it relies on Reset to leave a root in
    // place.
    tree.Reset();
    return ReadLegacyNode(tree, 0, cursor, end, formatVersion, swapBytes, 0);
}

bool ReadTypeTree(TypeTree& tree, const uint8_t*& cursor, const uint8_t* end, int formatVersion, bool swapBytes)
{
    if (formatVersion == 10 || formatVersion >= 12)
        return ReadTypeTreeBlob(tree, cursor, end, swapBytes);
    return ReadTypeTreeLegacy(tree, cursor, end, formatVersion, swapBytes);
}
