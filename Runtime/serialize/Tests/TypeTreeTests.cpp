/*
 * Checks the nodes that BuildTypeTreeForValue produces and the tree's own services: string
 * interning, iteration, field numbering and comparison. Sizes, meta flags and string offsets are
 * compared with literal numbers, because stored files depend on these exact values. Nodes lie in
 * pre-order with the root at index 0, and several tests address them by that index. The interning
 * test also changes the string buffer directly, so lookups have to follow the buffer's current
 * contents.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Utilities/CommonString.h"
#include "Runtime/serialize/SerializeUtility.h"
#include "Runtime/serialize/Tests/SerializeTestTypes.h"
#include "Runtime/serialize/TypeTreeBuildVisitor.h"

namespace
{
// The smallest layout with an aligned field: one four-byte integer and one byte. Type string and
// member order fix the three nodes the tests below index directly.
struct IntThenFlag
{
    int32_t value = 0;
    uint8_t enabled = 0;
    static const char* GetTypeString() { return "IntThenFlag"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(value);
        // The stored name differs from the member's, and the flags 0x101 are passed by hand. Align
        // then adds 0x4000 to this field, the last one transferred, which gives 0x4101.
        transfer.Transfer(enabled, "m_Enabled", 0x101);
        transfer.Align();
    }
};

// Finds a node by path below the root, failing the test when absent.
const TypeTreeNode& NodeAt(const TypeTree& tree, const char* path)
{
    TypeTreeIterator it = FindTypeTreeNodeByPath(tree.Root(), path);
    EXPECT_FALSE(it.IsNull()) << path;
    // Static, so the returned reference stays valid when the path is not found. The EXPECT has
    // already recorded the failure, and the caller goes on with a zeroed node.
    static TypeTreeNode missing{};
    return it.IsNull() ? missing : it.GetNode();
}

TEST(TypeTree, IntThenAlignedFlagExample)
{
    IntThenFlag v;
    TypeTree tree;
    BuildTypeTreeForValue(v, "IntThenFlag", tree);
    ASSERT_EQ(tree.NodeCount(), 3u);
    const TypeTreeNode& root = tree.GetNode(0);
    // The size is 4 + 1. Padding from Align is not counted but shows up in the flags: 0x4000 on
    // the aligned field and 0x8000 on the parent that contains it.
    EXPECT_EQ(root.m_ByteSize, 5);
    EXPECT_EQ(root.m_MetaFlag, 0x8000u);
    EXPECT_EQ(root.m_Index, 0);
    EXPECT_STREQ(tree.Root().Name(), "Base");
    EXPECT_EQ(tree.GetNode(1).m_ByteSize, 4);
    EXPECT_EQ(tree.GetNode(1).m_Index, 1);
    EXPECT_EQ(tree.GetNode(2).m_ByteSize, 1);
    EXPECT_EQ(tree.GetNode(2).m_MetaFlag, 0x4101u);
    EXPECT_EQ(tree.GetNode(2).m_Index, 2);
    // Common names are stored as table offsets with bit 31 and cost no buffer.
    EXPECT_EQ(tree.GetNode(2).m_NameStrOffset, 349u | kCommonStringOffsetBit);
    EXPECT_EQ(tree.GetNode(1).m_TypeStrOffset, 222u | kCommonStringOffsetBit);
    // Byte offsets are positions in the object in memory, not in the stored bytes, so they are
    // compared with offsetof.
    EXPECT_EQ(tree.GetByteOffset(1), (int32_t)offsetof(IntThenFlag, value));
    EXPECT_EQ(tree.GetByteOffset(2), (int32_t)offsetof(IntThenFlag, enabled));
}

TEST(TypeTree, AllKindsRecordNodes)
{
    AllKindsRecord record;
    TypeTree tree;
    BuildTypeTreeForValue(record, "AllKindsRecord", tree);
    EXPECT_EQ(tree.GetNode(0).m_Version, 3);
    // A size of -1 marks a node whose length varies. The strings and arrays inside make the whole
    // record variable too.
    EXPECT_EQ(tree.GetNode(0).m_ByteSize, -1);

    struct Case { const char* path; const char* type; int32_t size; uint32_t meta; bool array; };
    // Fixed sizes are sums of the children: the reference is 4 + 8 = 12, a key is seven four-byte
    // fields = 28, and the gradient is eight 16-byte colours, sixteen two-byte times, a four-byte
    // mode and two one-byte counts = 166. Containers of aligned data carry 0x8000, while the
    // aligned node itself carries 0x4000.
    const Case cases[] = {
        {"flag", "bool", 1, 0x4000, false},
        {"count", "int", 4, 0, false},
        {"small", "UInt8", 1, 0x4100, false},
        {"shortValue", "SInt16", 2, 0x4000, false},
        {"big", "SInt64", 8, 0, false},
        {"name", "string", -1, 0x8000, false},
        {"name.Array", "Array", -1, 0x4001, true},
        {"name.Array.size", "int", 4, 0x1, false},
        {"name.Array.data", "char", 1, 0x1, false},
        {"numbers", "vector", -1, 0x8000, false},
        {"numbers.Array", "Array", -1, 0x4000, true},
        {"numbers.Array.data", "int", 4, 0, false},
        {"words.Array.data", "string", -1, 0x8000, false},
        {"reference", "PPtr<Object>", 12, 0, false},
        {"reference.m_FileID", "int", 4, 0x800001, false},
        {"reference.m_PathID", "SInt64", 8, 0x800001, false},
        {"position", "Vector3f", 12, 0x200000, false},
        {"position.z", "float", 4, 0x200000, false},
        {"tint", "ColorRGBA", 16, 0x200000, false},
        {"tint.a", "float", 4, 0x200001, false},
        {"packed", "ColorRGBA", 4, 0, false},
        {"packed.rgba", "unsigned int", 4, 0x1, false},
        {"curve", "AnimationCurve", -1, 0x8000, false},
        {"curve.m_Curve", "vector", -1, 0x8000, false},
        {"curve.m_Curve.Array.data", "Keyframe", 28, 0, false},
        {"curve.m_Curve.Array.data.weightedMode", "int", 4, 0, false},
        {"curve.m_RotationOrder", "int", 4, 0, false},
        {"gradient", "Gradient", 16 * 8 + 2 * 16 + 4 + 2, 0x8000, false},
        {"gradient.key7", "ColorRGBA", 16, 0x200000, false},
        {"gradient.atime7", "UInt16", 2, 0, false},
        {"gradient.m_NumAlphaKeys", "UInt8", 1, 0x4000, false},
    };
    for (const Case& c : cases)
    {
        TypeTreeIterator it = FindTypeTreeNodeByPath(tree.Root(), c.path);
        // Has to stop the test here, since the next lines read through the iterator.
        ASSERT_FALSE(it.IsNull()) << c.path;
        EXPECT_STREQ(it.Type(), c.type) << c.path;
        EXPECT_EQ(it.GetNode().m_ByteSize, c.size) << c.path;
        EXPECT_EQ(it.GetNode().m_MetaFlag, c.meta) << c.path;
        EXPECT_EQ(it.GetNode().IsArray(), c.array) << c.path;
    }
    // Both tint and packed have the type name "ColorRGBA", at 16 and 4 bytes. The packed form is
    // recorded as version 2.
    EXPECT_EQ(NodeAt(tree, "packed").m_Version, 2);
    // Array sizes are locals: no byte offset.
    EXPECT_EQ(FindTypeTreeNodeByPath(tree.Root(), "numbers.Array.size").ByteOffset(), -1);
}

TEST(TypeTree, StringsAreSharedAndIteratorsWalkThePreOrder)
{
    TypeTree tree;
    // A fresh tree already has its root. "Base" is a common string and takes no buffer space,
    // which is why "customField" lands at offset 0 below.
    tree.SetName(0, "Base");
    TypeTreeIterator a = tree.AddChildNode(tree.Root());
    tree.SetName(a.GetIndex(), "customField");
    TypeTreeIterator b = tree.AddChildNode(tree.Root());
    tree.SetName(b.GetIndex(), "customField");
    // Added under b, the last node so far, so the array order is root, a, b, c and remains a
    // pre-order.
    TypeTreeIterator c = tree.AddChildNode(b);
    EXPECT_EQ(tree.GetNode(a.GetIndex()).m_NameStrOffset, 0u);
    EXPECT_EQ(tree.GetNode(b.GetIndex()).m_NameStrOffset, 0u);
    EXPECT_EQ(tree.StringBuffer().size(), std::strlen("customField") + 1);
    EXPECT_TRUE(tree.Root().FirstChild() == a);
    EXPECT_TRUE(a.NextSibling() == b);
    // Node c directly follows b in the array but lies one level deeper, so it is a child and not a
    // sibling.
    EXPECT_TRUE(b.NextSibling().IsNull());
    EXPECT_TRUE(c.Parent() == b);
    EXPECT_TRUE(tree.Root().LastChild() == b);
    EXPECT_TRUE(a.FirstChild().IsNull());
}

// Each name is held once at its first offset, whatever came before it: a part
// of a held name is a name of its own, and a buffer changed from outside (a
// stored tree read in, a copy) is what later names are found in, short or long.
TEST(TypeTree, ANameIsFoundAtItsFirstOffsetInTheBufferAsItIsNow)
{
    TypeTree tree;
    struct Case
    {
        const char* name;
        uint32_t offset;
    };
    // Each text takes its length plus a terminator: alpha fills 0 to 5, pha 6 to 9, alphabet 10 to
    // 18, and beta starts at 19. The tail of alpha at offset 2 also reads "pha" but is not used
    // for it.
    const Case names[] = {{"alpha", 0}, {"pha", 6}, {"alpha", 0}, {"alphabet", 10}, {"pha", 6}, {"beta", 19}, {"alphabet", 10}};
    for (const Case& c : names)
        EXPECT_EQ(tree.InternString(c.name), c.offset) << c.name;
    // Hundreds of names, each found again where it first went.
    std::vector<std::string> held = {"alpha", "pha", "alphabet", "beta"};
    std::vector<uint32_t> offsets;
    for (int i = 0; i < 300; ++i)
    {
        held.push_back("field" + std::to_string(i));
        offsets.push_back(tree.InternString(held.back().c_str()));
    }
    // Looks the names up in the opposite order from adding them, so a hit cannot come from
    // remembering the latest one.
    for (int i = 299; i >= 0; --i)
        EXPECT_EQ(tree.InternString(("field" + std::to_string(i)).c_str()), offsets[(size_t)i]);

    // Keeps the terminator after each text, as the string buffer does, and accepts forward and
    // reverse iterators alike.
    const auto joined = [](auto first, auto last) {
        std::string text;
        for (; first != last; ++first)
            text += *first + '\0';
        return text;
    };
    // The same strings the other way round: a buffer of the same size.
    const std::string reversed = joined(held.rbegin(), held.rend());
    // With equal sizes, a change of size cannot reveal that the contents were replaced. Offsets
    // remembered from the earlier buffer would now be wrong.
    ASSERT_EQ(reversed.size(), tree.StringBuffer().size());
    tree.StringBuffer().assign(reversed.data(), reversed.data() + reversed.size());
    EXPECT_EQ(tree.InternString("field299"), 0u);
    EXPECT_EQ(tree.InternString("alpha"), (uint32_t)(reversed.size() - 6));
    // The length 7 takes in the terminator, so the search matches the whole name and not the start
    // of a longer one.
    EXPECT_EQ(tree.InternString("field0"), (uint32_t)reversed.find(std::string("field0", 7)));

    // A shorter one, long enough for an index.
    std::vector<std::string> padding;
    for (int i = 0; i < 60; ++i)
        padding.push_back("pad" + std::to_string(i));
    // The explicit length 16 is needed because the literal contains zeros. "beta" occurs at 0 and
    // again at 11, and the first must win. The padding adds 10 * 5 + 50 * 6 = 350 bytes, 366 in
    // all.
    const std::string shorter = std::string("beta\0gamma\0beta\0", 16) + joined(padding.begin(), padding.end());
    ASSERT_GE(shorter.size(), 256u);
    ASSERT_LT(shorter.size(), reversed.size());
    tree.StringBuffer().assign(shorter.data(), shorter.data() + shorter.size());
    EXPECT_EQ(tree.InternString("gamma"), 5u);
    EXPECT_EQ(tree.InternString("beta"), 0u);
    // "alpha" was in the earlier buffers but not in this one, so it has to be appended at the end,
    // offset 366.
    EXPECT_EQ(tree.InternString("alpha"), (uint32_t)shorter.size());

    // A copy holds the same strings and finds them alike.
    TypeTree copy(tree);
    // The copy was taken after "alpha" was added, so it holds 372 bytes. "pad59" is at 360 and the
    // new "delta" goes to 372.
    EXPECT_EQ(copy.InternString("pad59"), (uint32_t)(shorter.size() - 6));
    EXPECT_EQ(copy.InternString("delta"), (uint32_t)(shorter.size() + 6));
    // Assignment replaces the copy's own "delta", which the source never had. Adding it again must
    // give the same offset, not a second place after the old one.
    copy = tree;
    EXPECT_EQ(copy.InternString("delta"), (uint32_t)(shorter.size() + 6));
    EXPECT_EQ(copy.InternString("alpha"), (uint32_t)shorter.size());

    // A stored buffer whose last text runs off its end: a new name goes after it.
    for (const std::string& before : {std::string(), joined(padding.begin(), padding.end())})
    {
        // The final "bc" has no terminator. "c" must not be found inside it, and once "c" is
        // appended, reading from the "b" runs on into the new text and gives "bcc".
        const std::string open = before + std::string("a\0bc", 4);
        tree.StringBuffer().assign(open.data(), open.data() + open.size());
        EXPECT_EQ(tree.InternString("a"), (uint32_t)before.size());
        EXPECT_EQ(tree.InternString("c"), (uint32_t)open.size());
        EXPECT_EQ(std::string(tree.GetString((uint32_t)before.size() + 2)), "bcc");
    }
}

// Three integers, of which the middle one carries the flag that excludes it from numbering when
// the build asks for that.
struct Fields
{
    int32_t a = 0, b = 0, c = 0;
    static const char* GetTypeString() { return "Fields"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(a);
        transfer.Transfer(b, "b", kFieldMetaIgnoredIndex);
        TRANSFER(c);
    }
};

TEST(TypeTree, IgnoredIndexFlagWithNumberingFlag)
{
    Fields fields;
    TypeTree tree;
    // With the option, b gets -1 and c takes the next number, 2, so there is no gap. Without it
    // the flag has no effect on numbering and b is counted as 2.
    BuildTypeTreeForValue(fields, "Fields", tree, kNumberIgnoredFieldsNegative);
    EXPECT_EQ(tree.GetNode(1).m_Index, 1);
    EXPECT_EQ(tree.GetNode(2).m_Index, -1);
    EXPECT_EQ(tree.GetNode(3).m_Index, 2);
    BuildTypeTreeForValue(fields, "Fields", tree);
    EXPECT_EQ(tree.GetNode(2).m_Index, 2);
}

TEST(TypeTree, EqualityIgnoresLevelAndArrayFlagButNotAlignment)
{
    IntThenFlag v;
    TypeTree a, b;
    BuildTypeTreeForValue(v, "IntThenFlag", a);
    b = a;
    EXPECT_TRUE(TypeTreeNodesEqual(a.Root(), b.Root()));
    // Changing the type flags does not make the trees differ, whereas losing the alignment flag
    // below does, because alignment changes where the following bytes are read.
    b.GetNode(1).m_TypeFlags = 1;
    EXPECT_TRUE(TypeTreeNodesEqual(a.Root(), b.Root()));
    b.GetNode(2).m_MetaFlag &= ~(uint32_t)kFieldMetaAlignBytes;
    EXPECT_FALSE(TypeTreeNodesEqual(a.Root(), b.Root()));
}
}
