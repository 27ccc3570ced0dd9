/*
 * Sends a named asset and a tag manager through the real binary writer, reader and type tree
 * generator. Each test fills a source object, writes it to a buffer, reads the buffer into a
 * second new object and compares the two. It then generates a type tree from the source and checks
 * node names, types and flags by path.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "Runtime/BaseClasses/TagManager.h"
#include "Runtime/BaseClasses/Tests/BaseClassesTestSupport.h"
#include "Runtime/serialize/ObjectSerialize.h"
#include "Runtime/serialize/TypeTree.h"

// The base classes' transfer passes driven by the serialization layer's own
// visitors.

TEST(SerializedForm, NamedObjectBinaryFormAndTypeTree)
{
    TestNamedAsset* source = CreateObjectOfType<TestNamedAsset>();
    source->SetName("Stone");
    dynamic_array<uint8_t> buffer;
    WriteObjectToBuffer(*source, buffer);
    // Four bytes of length, five characters and three bytes of padding up to a multiple of four.
    ASSERT_EQ(buffer.size(), 12u);
    int32_t length = 0;
    std::memcpy(&length, buffer.data(), 4);
    EXPECT_EQ(length, 5);
    EXPECT_EQ(std::memcmp(buffer.data() + 4, "Stone", 5), 0);

    TestNamedAsset* target = CreateObjectOfType<TestNamedAsset>();
    ReadObjectFromBuffer(*target, buffer);
    EXPECT_STREQ(target->GetName(), "Stone");

    TypeTree tree;
    GenerateTypeTree(*source, tree);
    EXPECT_STREQ(tree.Root().Name(), "Base");
    EXPECT_STREQ(tree.Root().Type(), "TestNamedAsset");
    // A path that is not found gives an iterator that tests false, so this is asserted before the
    // node is read.
    TypeTreeIterator name = FindTypeTreeNodeByPath(tree.Root(), "m_Name");
    ASSERT_TRUE(name);
    EXPECT_STREQ(name.Type(), "string");
    // Masking first means that both bits must be set while other flags are ignored.
    EXPECT_EQ(name.GetNode().m_MetaFlag & 0x80001u, 0x80001u);
    DestroySingleObject(source);
    DestroySingleObject(target);
}

TEST(SerializedForm, TagManagerRoundTripAndTypeTree)
{
    TagManager* source = CreateObjectOfType<TagManager>();
    source->RegisterTag(20000, "Enemy");
    source->RegisterLayer(9, "Water Deep");
    dynamic_array<uint8_t> buffer;
    WriteObjectToBuffer(*source, buffer);

    TagManager* target = CreateObjectOfType<TagManager>();
    ReadObjectFromBuffer(*target, buffer);
    // User tags are numbered again from 20000 on reading, so the first one keeps its number only
    // because it was registered as 20000.
    EXPECT_EQ(target->TagFromName("Enemy"), 20000);
    EXPECT_EQ(target->GetLayerName(9), core::string("Water Deep"));
    // None was added, so only the built-in Default layer comes back.
    EXPECT_EQ(target->GetSortingLayers().size(), 1u);

    TypeTree tree;
    GenerateTypeTree(*source, tree);
    EXPECT_STREQ(tree.Root().Type(), "TagManager");
    EXPECT_EQ(tree.Root().GetNode().m_Version, 2);
    const struct { const char* path; const char* type; } nodes[] = {
        {"tags", "vector"}, {"layers", "vector"}, {"m_SortingLayers", "vector"},
    };
    for (const auto& n : nodes)
    {
        TypeTreeIterator node = FindTypeTreeNodeByPath(tree.Root(), n.path);
        ASSERT_TRUE(node) << n.path;
        EXPECT_STREQ(node.Type(), n.type) << n.path;
    }
    // A vector's elements are described once, by the data node below its Array node; the next
    // search starts from that entry instead of the root.
    TypeTreeIterator entry = FindTypeTreeNodeByPath(tree.Root(), "m_SortingLayers.Array.data");
    ASSERT_TRUE(entry);
    EXPECT_STREQ(entry.Type(), "SortingLayerEntry");
    TypeTreeIterator uniqueID = FindTypeTreeNodeByPath(entry, "uniqueID");
    ASSERT_TRUE(uniqueID);
    EXPECT_STREQ(uniqueID.Type(), "unsigned int");
    EXPECT_EQ(uniqueID.GetNode().m_ByteSize, 4);
    DestroySingleObject(source);
    DestroySingleObject(target);
}
