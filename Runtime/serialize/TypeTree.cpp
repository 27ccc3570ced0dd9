/*
 * Stores a class layout as a flat pre-order list of nodes, where a node's level alone encodes the
 * hierarchy, and navigates it by scanning levels. Names and type names are held as offsets into
 * either the shared common string table or the tree's own buffer; InternString makes them and
 * GetString resolves them. A tree is built by adding children depth first and naming each node.
 * Once the buffer is large enough, a lazily built hash index speeds up interning; it is only a
 * cache, dropped when the buffer is replaced or handed out for changes.
 */
#include "Runtime/serialize/TypeTree.h"

#include <cstring>
#include <string_view>
#include <unordered_map>

#include "Runtime/Utilities/CommonString.h"
#include "Runtime/serialize/TransferFunctions/SerializeTransfer.h"

namespace
{
// Both string offsets start at 0, the start of the tree's own buffer, so until the node is named
// GetString gives "" while the buffer is empty and the first interned string afterwards.
TypeTreeNode MakeNode(uint8_t level)
{
    TypeTreeNode node;
    node.m_Version = 1;
    node.m_Level = level;
    node.m_TypeFlags = 0;
    node.m_TypeStrOffset = 0;
    node.m_NameStrOffset = 0;
    node.m_ByteSize = -1;
    node.m_Index = -1;
    node.m_MetaFlag = 0;
    return node;
}

const char* FindCommon(const char* text)
{
    if (GetCommonStringIndex() != nullptr)
        return FindCommonString(text);
    // Before start-up has made the process-wide index (tools, tests).
    static CommonStringIndex index;
    return index.Find(text);
}
}

const TypeTreeNode& TypeTreeIterator::GetNode() const { return m_Tree->GetNode(m_Index); }
const char* TypeTreeIterator::Name() const { return m_Tree->GetString(GetNode().m_NameStrOffset); }
const char* TypeTreeIterator::Type() const { return m_Tree->GetString(GetNode().m_TypeStrOffset); }
int32_t TypeTreeIterator::ByteOffset() const { return m_Tree->GetByteOffset(m_Index); }

// In pre-order a first child can only be the very next node. With levels 0 1 2 1, node 1 has child
// 2, while node 2 has none because node 3 is shallower.
TypeTreeIterator TypeTreeIterator::FirstChild() const
{
    const size_t next = m_Index + 1;
    if (next < m_Tree->NodeCount() && m_Tree->GetNode(next).m_Level == GetNode().m_Level + 1)
        return TypeTreeIterator(m_Tree, next);
    return TypeTreeIterator();
}

// Skips deeper nodes and stops at a shallower one, which ends the parent's range. With levels 0 1
// 2 2 1, node 1 passes 2 and 3 to reach 4, and node 3 gets null at 4.
TypeTreeIterator TypeTreeIterator::NextSibling() const
{
    const uint8_t level = GetNode().m_Level;
    for (size_t i = m_Index + 1; i < m_Tree->NodeCount(); ++i)
    {
        const uint8_t l = m_Tree->GetNode(i).m_Level;
        if (l == level)
            return TypeTreeIterator(m_Tree, i);
        if (l < level)
            break;
    }
    return TypeTreeIterator();
}

// Scans back to the nearest node one level up; the root has nothing before it and gives null.
TypeTreeIterator TypeTreeIterator::Parent() const
{
    const uint8_t level = GetNode().m_Level;
    for (size_t i = m_Index; i-- > 0;)
    {
        if (m_Tree->GetNode(i).m_Level + 1 == level)
            return TypeTreeIterator(m_Tree, i);
    }
    return TypeTreeIterator();
}

TypeTreeIterator TypeTreeIterator::LastChild() const
{
    TypeTreeIterator child = FirstChild();
    if (child.IsNull())
        return child;
    for (TypeTreeIterator next = child.NextSibling(); !next.IsNull(); next = next.NextSibling())
        child = next;
    return child;
}

struct TypeTree::StringIndex
{
    // How much of the buffer is indexed.
    size_t indexedSize = 0;
    // Keeps offsets, not pointers, because the buffer may move as it grows. Different texts can
    // share a hash, hence the multimap and the text comparison in the lookup.
    std::unordered_multimap<size_t, uint32_t> offsets;
};

TypeTree::~TypeTree() { DropStringIndex(); }

void TypeTree::DropStringIndex()
{
    delete m_StringIndex;
    m_StringIndex = nullptr;
}

// Don't hold the reference across an InternString call: that can build a new index, which wouldn't
// notice later changes made through the reference.
dynamic_array<char>& TypeTree::StringBuffer()
{
    DropStringIndex();
    return m_StringBuffer;
}

TypeTree::TypeTree(MemLabelId label) : m_Label(label), m_Nodes(label), m_StringBuffer(label), m_ByteOffsets(label)
{
    m_Nodes.push_back(MakeNode(0));
}

// m_StringIndex stays null in the copy: each tree deletes its own index, so sharing the pointer
// would delete it twice.
TypeTree::TypeTree(const TypeTree& other)
    : m_Label(other.m_Label), m_Nodes(other.m_Nodes, other.m_Label), m_StringBuffer(other.m_StringBuffer, other.m_Label),
      m_ByteOffsets(other.m_ByteOffsets, other.m_Label)
{
}

TypeTree& TypeTree::operator=(const TypeTree& other)
{
    if (this != &other)
    {
        m_Nodes.assign(other.m_Nodes.begin(), other.m_Nodes.end());
        m_StringBuffer.assign(other.m_StringBuffer.begin(), other.m_StringBuffer.end());
        m_ByteOffsets.assign(other.m_ByteOffsets.begin(), other.m_ByteOffsets.end());
        DropStringIndex();
    }
    return *this;
}

void TypeTree::Reset()
{
    m_Nodes.clear();
    m_StringBuffer.clear();
    m_ByteOffsets.clear();
    DropStringIndex();
    m_Nodes.push_back(MakeNode(0));
}

// Appends at the end, so the parent must be the last node or one of its ancestors; otherwise the
// new node lands under a different parent. Growth may move the nodes, which invalidates node
// references but not iterators, as they hold an index.
TypeTreeIterator TypeTree::AddChildNode(const TypeTreeIterator& parent)
{
    const uint8_t level = (uint8_t)(GetNode(parent.GetIndex()).m_Level + 1);
    m_Nodes.push_back(MakeNode(level));
    return TypeTreeIterator(this, m_Nodes.size() - 1);
}

const char* TypeTree::GetString(uint32_t offset) const
{
    if (offset & kCommonStringOffsetBit)
    {
        const uint32_t common = offset & ~kCommonStringOffsetBit;
        return common < kCommonStringTableSize ? CommonStringTable + common : GetCommonEmptyString();
    }
    // Stored buffers need not end in a terminator: a text running off the end reads as "".
    if (offset >= m_StringBuffer.size() || std::memchr(m_StringBuffer.data() + offset, 0, m_StringBuffer.size() - offset) == nullptr)
        return GetCommonEmptyString();
    return m_StringBuffer.data() + offset;
}

uint32_t TypeTree::InternString(const char* text)
{
    if (const char* common = FindCommon(text))
        return (uint32_t)(common - CommonStringTable) | kCommonStringOffsetBit;
    const size_t length = std::strlen(text);
    // A buffer that ends in a terminator is a run of whole strings: the index
    // finds the first that equals the text, as the walk below does. A short
    // buffer is walked: most trees name a handful of nodes.
    constexpr size_t kIndexFrom = 256;
    if (m_StringBuffer.size() >= kIndexFrom && m_StringBuffer.back() == '\0')
    {
        if (m_StringIndex == nullptr)
            m_StringIndex = new StringIndex();
        StringIndex& index = *m_StringIndex;
        const auto textAt = [this](uint32_t offset) { return std::string_view(m_StringBuffer.data() + offset); };
        const auto find = [&](std::string_view wanted, size_t hash) -> const uint32_t* {
            const auto [first, last] = index.offsets.equal_range(hash);
            for (auto it = first; it != last; ++it)
                if (textAt(it->second) == wanted)
                    return &it->second;
            return nullptr;
        };
        if (index.indexedSize > m_StringBuffer.size())
            index = StringIndex();
        // Indexes just the part added since the last call. With "ab" and "c" in the buffer,
        // offsets 0 and 3 are entered and indexedSize ends at 5, counting the terminators.
        while (index.indexedSize < m_StringBuffer.size())
        {
            const uint32_t offset = (uint32_t)index.indexedSize;
            const std::string_view held = textAt(offset);
            const size_t hash = std::hash<std::string_view>()(held);
            // Keeps the first of equal strings, so the index gives the same offset as the walk.
            if (find(held, hash) == nullptr)
                index.offsets.emplace(hash, offset);
            index.indexedSize += held.size() + 1;
        }
        const std::string_view wanted(text, length);
        const size_t hash = std::hash<std::string_view>()(wanted);
        if (const uint32_t* held = find(wanted, hash))
            return *held;
        const uint32_t offset = (uint32_t)m_StringBuffer.size();
        m_StringBuffer.insert(m_StringBuffer.end(), text, text + length + 1);
        index.offsets.emplace(hash, offset);
        index.indexedSize = m_StringBuffer.size();
        return offset;
    }
    size_t start = 0;
    while (start < m_StringBuffer.size())
    {
        const char* s = m_StringBuffer.data() + start;
        const size_t rest = m_StringBuffer.size() - start;
        const void* terminator = std::memchr(s, 0, rest);
        const size_t sLength = terminator ? (size_t)((const char*)terminator - s) : rest;
        if (sLength == length && std::memcmp(s, text, length) == 0 && terminator)
            return (uint32_t)start;
        start += sLength + 1;
    }
    const uint32_t offset = (uint32_t)m_StringBuffer.size();
    m_StringBuffer.insert(m_StringBuffer.end(), text, text + length + 1);
    return offset;
}

// Fills gaps with -1, the value GetByteOffset gives for an unset node: setting index 3 first
// stores -1 for 0 to 2.
void TypeTree::SetByteOffset(size_t index, int32_t offset)
{
    while (m_ByteOffsets.size() < index + 1)
        m_ByteOffsets.push_back(-1);
    m_ByteOffsets[index] = offset;
}

// Matches one segment per level: "a.b.c" finds child a, then continues below it with "b.c". The
// first child with the name is taken, with no return to a later namesake if the rest of the path
// fails.
TypeTreeIterator FindTypeTreeNodeByPath(const TypeTreeIterator& node, const char* path)
{
    if (node.IsNull())
        return node;
    const char* dot = std::strchr(path, '.');
    const size_t length = dot ? (size_t)(dot - path) : std::strlen(path);
    for (TypeTreeIterator child = node.FirstChild(); !child.IsNull(); child = child.NextSibling())
    {
        const char* name = child.Name();
        if (std::strlen(name) == length && std::memcmp(name, path, length) == 0)
            return dot ? FindTypeTreeNodeByPath(child, dot + 1) : child;
    }
    return TypeTreeIterator();
}

bool TypeNamesEqual(const char* a, const char* b)
{
    if (a == nullptr || b == nullptr)
        return a == b;
    // Comparing pointers relies on the common table holding each text once.
    if (IsCommonString(a) && IsCommonString(b))
        return a == b;
    return std::strcmp(a, b) == 0;
}

// Neither iterator may be null. Names are compared as text because two trees can hold the same
// string at different offsets.
bool TypeTreeNodesEqual(const TypeTreeIterator& a, const TypeTreeIterator& b)
{
    const TypeTreeNode& x = a.GetNode();
    const TypeTreeNode& y = b.GetNode();
    if (x.m_ByteSize != y.m_ByteSize || x.m_Version != y.m_Version ||
        ((x.m_MetaFlag ^ y.m_MetaFlag) & kFieldMetaAlignBytes) != 0 ||
        std::strcmp(a.Name(), b.Name()) != 0 || std::strcmp(a.Type(), b.Type()) != 0)
        return false;
    TypeTreeIterator ca = a.FirstChild();
    TypeTreeIterator cb = b.FirstChild();
    while (!ca.IsNull() && !cb.IsNull())
    {
        if (!TypeTreeNodesEqual(ca, cb))
            return false;
        ca = ca.NextSibling();
        cb = cb.NextSibling();
    }
    return ca.IsNull() && cb.IsNull();
}
