#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Runtime/Utilities/CommonString.h"
#include "Runtime/serialize/SerializeUtility.h"
#include "Runtime/serialize/Tests/SerializeTestTypes.h"
#include "Runtime/serialize/TypeTreeBuildVisitor.h"

namespace
{
struct IntThenFlag
{
    int32_t value = 0;
    uint8_t enabled = 0;
    static const char* GetTypeString() { return "IntThenFlag"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(value);
        transfer.Transfer(enabled, "m_Enabled", 0x101);
        transfer.Align();
    }
};

// Finds a node by path below the root, failing the test when absent.
const TypeTreeNode& NodeAt(const TypeTree& tree, const char* path)
{
    TypeTreeIterator it = FindTypeTreeNodeByPath(tree.Root(), path);
    EXPECT_FALSE(it.IsNull()) << path;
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
    EXPECT_EQ(tree.GetByteOffset(1), (int32_t)offsetof(IntThenFlag, value));
    EXPECT_EQ(tree.GetByteOffset(2), (int32_t)offsetof(IntThenFlag, enabled));
}

TEST(TypeTree, AllKindsRecordNodes)
{
    AllKindsRecord record;
    TypeTree tree;
    BuildTypeTreeForValue(record, "AllKindsRecord", tree);
    EXPECT_EQ(tree.GetNode(0).m_Version, 3);
    EXPECT_EQ(tree.GetNode(0).m_ByteSize, -1);

    struct Case { const char* path; const char* type; int32_t size; uint32_t meta; bool array; };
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
        ASSERT_FALSE(it.IsNull()) << c.path;
        EXPECT_STREQ(it.Type(), c.type) << c.path;
        EXPECT_EQ(it.GetNode().m_ByteSize, c.size) << c.path;
        EXPECT_EQ(it.GetNode().m_MetaFlag, c.meta) << c.path;
        EXPECT_EQ(it.GetNode().IsArray(), c.array) << c.path;
    }
    EXPECT_EQ(NodeAt(tree, "packed").m_Version, 2);
    // Array sizes are locals: no byte offset.
    EXPECT_EQ(FindTypeTreeNodeByPath(tree.Root(), "numbers.Array.size").ByteOffset(), -1);
}

TEST(TypeTree, StringsAreSharedAndIteratorsWalkThePreOrder)
{
    TypeTree tree;
    tree.SetName(0, "Base");
    TypeTreeIterator a = tree.AddChildNode(tree.Root());
    tree.SetName(a.GetIndex(), "customField");
    TypeTreeIterator b = tree.AddChildNode(tree.Root());
    tree.SetName(b.GetIndex(), "customField");
    TypeTreeIterator c = tree.AddChildNode(b);
    EXPECT_EQ(tree.GetNode(a.GetIndex()).m_NameStrOffset, 0u);
    EXPECT_EQ(tree.GetNode(b.GetIndex()).m_NameStrOffset, 0u);
    EXPECT_EQ(tree.StringBuffer().size(), std::strlen("customField") + 1);
    EXPECT_TRUE(tree.Root().FirstChild() == a);
    EXPECT_TRUE(a.NextSibling() == b);
    EXPECT_TRUE(b.NextSibling().IsNull());
    EXPECT_TRUE(c.Parent() == b);
    EXPECT_TRUE(tree.Root().LastChild() == b);
    EXPECT_TRUE(a.FirstChild().IsNull());
}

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
    b.GetNode(1).m_TypeFlags = 1;
    EXPECT_TRUE(TypeTreeNodesEqual(a.Root(), b.Root()));
    b.GetNode(2).m_MetaFlag &= ~(uint32_t)kFieldMetaAlignBytes;
    EXPECT_FALSE(TypeTreeNodesEqual(a.Root(), b.Root()));
}
}
