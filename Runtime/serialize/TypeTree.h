#pragma once

// The serialized layout of one class: one node per declared field in
// pre-order, with names, type names, stored byte sizes, versions and meta
// flags. String offsets with bit 31 set point into the common string table.

#include <cstdint>

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Utilities/DynamicArray.h"

struct TypeTreeNode
{
    int16_t m_Version;
    uint8_t m_Level;
    uint8_t m_TypeFlags;
    uint32_t m_TypeStrOffset;
    uint32_t m_NameStrOffset;
    int32_t m_ByteSize;
    int32_t m_Index;
    uint32_t m_MetaFlag;

    bool IsArray() const { return m_TypeFlags != 0; }
};
static_assert(sizeof(TypeTreeNode) == 24, "the stored node layout is 24 bytes");

inline constexpr uint32_t kCommonStringOffsetBit = 0x80000000u;

class TypeTree;

class TypeTreeIterator
{
public:
    TypeTreeIterator() : m_Tree(nullptr), m_Index(0) {}
    TypeTreeIterator(const TypeTree* tree, size_t index) : m_Tree(tree), m_Index(index) {}

    bool IsNull() const { return m_Tree == nullptr; }
    explicit operator bool() const { return m_Tree != nullptr; }
    const TypeTree* GetTree() const { return m_Tree; }
    size_t GetIndex() const { return m_Index; }

    const TypeTreeNode& GetNode() const;
    const char* Name() const;
    const char* Type() const;
    int32_t ByteOffset() const;

    TypeTreeIterator FirstChild() const;
    TypeTreeIterator NextSibling() const;
    TypeTreeIterator Parent() const;
    TypeTreeIterator LastChild() const;

    bool operator==(const TypeTreeIterator& o) const { return m_Tree == o.m_Tree && m_Index == o.m_Index; }

private:
    const TypeTree* m_Tree;
    size_t m_Index;
};

class TypeTree
{
public:
    explicit TypeTree(MemLabelId label = kMemTypeTree);
    TypeTree(const TypeTree& other);
    ~TypeTree();
    TypeTree& operator=(const TypeTree& other);

    // Back to a single root node, keeping the label.
    void Reset();

    TypeTreeIterator Root() const { return TypeTreeIterator(this, 0); }
    TypeTreeIterator AddChildNode(const TypeTreeIterator& parent);

    size_t NodeCount() const { return m_Nodes.size(); }
    TypeTreeNode& GetNode(size_t index) { return m_Nodes[index]; }
    const TypeTreeNode& GetNode(size_t index) const { return m_Nodes[index]; }

    // The text of a string offset; "" for an offset outside both tables.
    const char* GetString(uint32_t offset) const;
    // The offset for a text: the common table's, an existing one, or appended.
    uint32_t InternString(const char* text);
    void SetType(size_t index, const char* text) { m_Nodes[index].m_TypeStrOffset = InternString(text); }
    void SetName(size_t index, const char* text) { m_Nodes[index].m_NameStrOffset = InternString(text); }

    void SetByteOffset(size_t index, int32_t offset);
    int32_t GetByteOffset(size_t index) const { return index < m_ByteOffsets.size() ? m_ByteOffsets[index] : -1; }

    // Raw access for the stored forms.
    dynamic_array<TypeTreeNode>& Nodes() { return m_Nodes; }
    // Handing the buffer out to change drops the index of its strings.
    dynamic_array<char>& StringBuffer();
    const dynamic_array<TypeTreeNode>& Nodes() const { return m_Nodes; }
    const dynamic_array<char>& StringBuffer() const { return m_StringBuffer; }
    MemLabelId GetMemoryLabel() const { return m_Label; }

private:
    MemLabelId m_Label;
    dynamic_array<TypeTreeNode> m_Nodes;
    dynamic_array<char> m_StringBuffer;
    dynamic_array<int32_t> m_ByteOffsets;
    // The first offset of each string of the buffer, by its text's hash, made
    // at the first naming: a tree built field by field names hundreds of
    // nodes, and finding each name by walking the buffer made that quadratic.
    struct StringIndex;
    StringIndex* m_StringIndex = nullptr;
    void DropStringIndex();
};

// The child path "a.b.c" below a node; empty when a segment is missing.
TypeTreeIterator FindTypeTreeNodeByPath(const TypeTreeIterator& node, const char* path);

// Byte sizes, versions, names, type names and the 0x4000 bit, recursively.
bool TypeTreeNodesEqual(const TypeTreeIterator& a, const TypeTreeIterator& b);

// Type and field names compare by pointer inside the common table, else by text.
bool TypeNamesEqual(const char* a, const char* b);
