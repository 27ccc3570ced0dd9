/*
 * Turns a tree built from a live value into the byte forms a serialized file can hold, then checks
 * that the readers rebuild the same tree and refuse damaged input. BlobOf writes the flat form and
 * LegacyOf the recursive one. Both are hand-written counterparts of ReadTypeTree, so their field
 * order has to match what the reader expects. The round-trip test goes one step further and
 * decodes real object bytes under the rebuilt tree. LegacyNode makes single nodes for the depth
 * and child-count limits.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/serialize/SerializeUtility.h"
#include "Runtime/serialize/SerializedFileTypeTrees.h"
#include "Runtime/serialize/Tests/SerializeTestTypes.h"
#include "Runtime/serialize/TypeTreeBuildVisitor.h"
#include "Runtime/serialize/TypeTreeReadVisitor.h"

namespace
{
// The width written is sizeof(T), so callers passing a node member rely on that member's declared
// type, and the others name the type explicitly. The bytes are copied in host order and reversed
// on request, so bigEndian gives big-endian output on a little-endian host.
template<class T>
void Put(std::vector<uint8_t>& out, T value, bool bigEndian)
{
    uint8_t b[sizeof(T)];
    std::memcpy(b, &value, sizeof(T));
    if (bigEndian)
        std::reverse(b, b + sizeof(T));
    out.insert(out.end(), b, b + sizeof(T));
}

// Layout: node count, string buffer size, the node records in tree order, then the raw string
// buffer. Level and type flags are single bytes and need no swapping, and neither does the text at
// the end.
std::vector<uint8_t> BlobOf(const TypeTree& tree, bool bigEndian)
{
    std::vector<uint8_t> out;
    Put<uint32_t>(out, (uint32_t)tree.NodeCount(), bigEndian);
    Put<uint32_t>(out, (uint32_t)tree.StringBuffer().size(), bigEndian);
    for (const TypeTreeNode& n : tree.Nodes())
    {
        Put(out, n.m_Version, bigEndian);
        out.push_back(n.m_Level);
        out.push_back(n.m_TypeFlags);
        Put(out, n.m_TypeStrOffset, bigEndian);
        Put(out, n.m_NameStrOffset, bigEndian);
        Put(out, n.m_ByteSize, bigEndian);
        Put(out, n.m_Index, bigEndian);
        Put(out, n.m_MetaFlag, bigEndian);
    }
    out.insert(out.end(), tree.StringBuffer().begin(), tree.StringBuffer().end());
    return out;
}

void PutText(std::vector<uint8_t>& out, const char* text) { out.insert(out.end(), text, text + std::strlen(text) + 1); }

// Writes one node and then its subtree, depth first. Texts are stored inline with their
// terminators instead of as buffer offsets, and the child count must come before the children
// because nothing else marks where a subtree ends.
void LegacyOf(const TypeTreeIterator& node, int version, std::vector<uint8_t>& out)
{
    const TypeTreeNode& n = node.GetNode();
    PutText(out, node.Type());
    PutText(out, node.Name());
    Put<int32_t>(out, n.m_ByteSize, false);
    // The version decides which fields exist: 2 has one extra integer after the byte size, while 3
    // has neither the index nor the meta flags. A field written for the wrong version would shift
    // everything after it.
    if (version == 2)
        Put<int32_t>(out, 0, false);
    if (version != 3)
        Put<int32_t>(out, n.m_Index, false);
    Put<int32_t>(out, n.m_TypeFlags, false);
    Put<int32_t>(out, n.m_Version, false);
    if (version != 3)
        Put<int32_t>(out, (int32_t)n.m_MetaFlag, false);
    int32_t children = 0;
    for (TypeTreeIterator c = node.FirstChild(); !c.IsNull(); c = c.NextSibling())
        ++children;
    Put<int32_t>(out, children, false);
    for (TypeTreeIterator c = node.FirstChild(); !c.IsNull(); c = c.NextSibling())
        LegacyOf(c, version, out);
}

TEST(StoredTypeTree, BlobAndLegacyFormsReadBackAndGuideReading)
{
    AllKindsRecord record = MakeAllKindsRecord();
    TypeTree built;
    BuildTypeTreeForValue(record, "AllKindsRecord", built);
    dynamic_array<uint8_t> data;
    WriteObjectToVector(record, data);

    struct Case { const char* what; std::vector<uint8_t> bytes; int version; bool swap; };
    std::vector<uint8_t> legacy9, legacy2;
    LegacyOf(built.Root(), 9, legacy9);
    LegacyOf(built.Root(), 2, legacy2);
    const Case cases[] = {
        {"blob", BlobOf(built, false), 17, false},
        {"big-endian blob", BlobOf(built, true), 17, true},
        {"legacy 9", legacy9, 9, false},
        {"legacy 2", legacy2, 2, false},
    };
    for (const Case& c : cases)
    {
        TypeTree stored;
        const uint8_t* cursor = c.bytes.data();
        ASSERT_TRUE(ReadTypeTree(stored, cursor, c.bytes.data() + c.bytes.size(), c.version, c.swap)) << c.what;
        // The cursor has to stop exactly at the end. A reader that took too few or too many bytes
        // would misplace whatever follows the tree.
        EXPECT_EQ(cursor, c.bytes.data() + c.bytes.size()) << c.what;
        EXPECT_TRUE(TypeTreeNodesEqual(stored.Root(), built.Root())) << c.what;
        EXPECT_EQ(stored.NodeCount(), built.NodeCount()) << c.what;
        AllKindsRecord back;
        ASSERT_TRUE(ReadValueWithTypeTree(back, "AllKindsRecord", stored, data)) << c.what;
        EXPECT_TRUE(back == record) << c.what;
    }
}

TEST(StoredTypeTree, TruncatedOrOversizedFormsFail)
{
    AllKindsRecord record;
    TypeTree built;
    BuildTypeTreeForValue(record, "AllKindsRecord", built);
    std::vector<uint8_t> blob = BlobOf(built, false);
    std::vector<uint8_t> legacy;
    LegacyOf(built.Root(), 9, legacy);
    // A cut at 7 ends inside the 8-byte header, 30 ends among the node records, and the last cut
    // drops one byte of the string buffer. On failure the cursor must still be at the start.
    for (size_t cut : {(size_t)0, (size_t)7, (size_t)30, blob.size() - 1})
    {
        TypeTree stored;
        const uint8_t* cursor = blob.data();
        EXPECT_FALSE(ReadTypeTreeBlob(stored, cursor, blob.data() + cut, false)) << cut;
        EXPECT_EQ(cursor, blob.data()) << cut;
    }
    // A legacy text without its terminator inside the bytes is refused.
    for (size_t cut : {(size_t)3, (size_t)16, legacy.size() - 1})
    {
        TypeTree stored;
        const uint8_t* cursor = legacy.data();
        EXPECT_FALSE(ReadTypeTreeLegacy(stored, cursor, legacy.data() + cut, 9, false)) << cut;
    }
}

std::vector<uint8_t> LegacyNode(const char* type, const char* name, int32_t children)
{
    std::vector<uint8_t> out;
    PutText(out, type);
    PutText(out, name);
    // In version 9 order these are byte size 4, index 0, type flags 0, version 1 and meta flag 0.
    for (int32_t v : {4, 0, 0, 1, 0})
        Put<int32_t>(out, v, false);
    Put<int32_t>(out, children, false);
    return out;
}

TEST(StoredTypeTree, LegacyGuardsAndOldIntegerNames)
{
    struct Case { int depth; int32_t children; bool ok; };
    // The limits are tested on both sides: 50 levels and 5000 children pass, 51 levels and 5001
    // children fail, and a negative count is refused.
    for (Case c : {Case{50, 0, true}, Case{51, 0, false}, Case{1, 5000, true}, Case{1, 5001, false}, Case{1, -1, false}})
    {
        std::vector<uint8_t> bytes;
        // A chain of c.depth nodes, the last one with c.children leaves.
        for (int i = 0; i < c.depth - 1; ++i)
        {
            std::vector<uint8_t> n = LegacyNode("Chain", "link", 1);
            bytes.insert(bytes.end(), n.begin(), n.end());
        }
        std::vector<uint8_t> last = LegacyNode("SInt32", "leaf", c.children);
        bytes.insert(bytes.end(), last.begin(), last.end());
        for (int32_t i = 0; i < (c.ok ? c.children : 0); ++i)
        {
            std::vector<uint8_t> n = LegacyNode("UInt32", "x", 0);
            bytes.insert(bytes.end(), n.begin(), n.end());
        }
        TypeTree tree;
        const uint8_t* cursor = bytes.data();
        EXPECT_EQ(ReadTypeTreeLegacy(tree, cursor, bytes.data() + bytes.size(), 9, false), c.ok) << c.depth << " " << c.children;
        if (c.ok)
        {
            // Nodes lie in pre-order, so the last link of a chain of 50 is node 49. Its stored
            // "SInt32" must come back as "int", just as "UInt32" on the last leaf becomes
            // "unsigned int".
            EXPECT_STREQ(TypeTreeIterator(&tree, (size_t)c.depth - 1).Type(), "int");
            if (c.children > 0)
            {
                EXPECT_STREQ(TypeTreeIterator(&tree, tree.NodeCount() - 1).Type(), "unsigned int");
            }
        }
    }
}

TEST(StoredTypeTree, LegacyFormatThreeHasNoIndexOrMetaFlags)
{
    int32_t value = 1;
    TypeTree built;
    BuildTypeTreeForValue(value, "Value", built);
    std::vector<uint8_t> bytes;
    LegacyOf(built.Root(), 3, bytes);
    TypeTree stored;
    const uint8_t* cursor = bytes.data();
    ASSERT_TRUE(ReadTypeTree(stored, cursor, bytes.data() + bytes.size(), 3, false));
    // Format 3 stores no index, so the reader has to supply -1, and the meta flags become 0. The
    // byte size of 4 is in the data and must survive.
    EXPECT_EQ(stored.GetNode(0).m_Index, -1);
    EXPECT_EQ(stored.GetNode(0).m_MetaFlag, 0u);
    EXPECT_EQ(stored.GetNode(0).m_ByteSize, 4);
}
}
