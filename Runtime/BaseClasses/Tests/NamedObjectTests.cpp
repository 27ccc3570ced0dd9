/*
 * Checks how a named object stores, shares and serializes its name. The name is a
 * reference-counted shared string: setting equal text keeps the current block, and setting
 * different text gives up the object's share of the old one. Serialization tests pass the object
 * through WriteVisitor and ReadVisitor, which expose the bytes and the field descriptions.
 */
#include <gtest/gtest.h>

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/Tests/BaseClassesTestSupport.h"
#include "Runtime/BaseClasses/Tests/TestTransfer.h"

// This file's own names: its test program compiles as one unit.
namespace NamedObjectTestsFile
{

using testtransfer::ReadVisitor;
using testtransfer::WriteVisitor;

TEST(NamedObject, NameStartsEmptyAndSetNameKeepsEqualText)
{
    TestNamedAsset* asset = CreateObjectOfType<TestNamedAsset>();
    ASSERT_NE(asset->GetName(), nullptr);
    EXPECT_STREQ(asset->GetName(), "");
    asset->SetName("Bricks");
    const char* stored = asset->GetName();
    asset->SetName("Bricks");
    EXPECT_EQ(asset->GetName(), stored);  // untouched storage
    EXPECT_STREQ(asset->GetName(), "Bricks");
    asset->SetName("A longer name than the inline text holds");
    EXPECT_STREQ(asset->GetName(), "A longer name than the inline text holds");
    // Null is accepted and means an empty name, so GetName still returns a valid string.
    asset->SetName(nullptr);
    EXPECT_STREQ(asset->GetName(), "");
    DestroySingleObject(asset);
}

TEST(NamedObject, CommonNamesAreSharedAndOldCopiesAreReleased)
{
    TestNamedAsset* asset = CreateObjectOfType<TestNamedAsset>(kMemResource);
    asset->SetName("AABB");
    EXPECT_TRUE(asset->GetSharedName().IsCommonString());
    // Common strings are shared without counting, hence zero even though the asset is using one.
    EXPECT_EQ(asset->GetSharedName().GetReferenceCount(), 0);

    asset->SetName("Rare Mineral Deposit");
    // A name that is not common is allocated under the label the asset was created with.
    EXPECT_EQ(asset->GetSharedName().GetBlockLabel(), kMemResource);
    SharedNameString keep = asset->GetSharedName();
    // One reference is the asset's and one is held by keep.
    EXPECT_EQ(keep.GetReferenceCount(), 2);
    asset->SetName("Rare Mineral Deposit");
    EXPECT_EQ(keep.GetReferenceCount(), 2);  // equal text: no change
    asset->SetName("Quarry");
    // The asset has let go of its share; keep alone now holds the old text alive.
    EXPECT_EQ(keep.GetReferenceCount(), 1);
    EXPECT_STREQ(keep.c_str(), "Rare Mineral Deposit");
    DestroySingleObject(asset);
}

TEST(NamedObject, NameSerializesAsLengthBytesAndPadding)
{
    struct Case
    {
        const char* name;
        size_t bytes;
    };
    // A four-byte length, then the characters, padded to a multiple of four. Stone needs 4 + 5 = 9
    // and becomes 12. Wood needs exactly 8, which shows that no terminator is written.
    const Case cases[] = {{"", 4}, {"Stone", 12}, {"Wood", 8}, {"Ceramics", 12}};
    for (const Case& c : cases)
    {
        TestNamedAsset source(kMemBaseObject);
        source.SetName(c.name);
        WriteVisitor writer;
        source.Transfer(writer);
        EXPECT_EQ(writer.bytes.size(), c.bytes) << c.name;
        ASSERT_EQ(writer.fields.size(), 1u);
        EXPECT_EQ(writer.fields[0].name, "m_Name");
        EXPECT_EQ(writer.fields[0].typeName, "string");
        EXPECT_EQ(writer.fields[0].metaFlags, 0x80001u);

        TestNamedAsset target(kMemBaseObject);
        // Starting from another name proves that the read replaces it, also in the case where the
        // stored name is empty.
        target.SetName("previous");
        ReadVisitor reader(writer.bytes);
        target.Transfer(reader);
        EXPECT_STREQ(target.GetName(), c.name);
        // A name read from data carries the string label, not the label of the object that owns
        // it.
        EXPECT_EQ(target.GetSharedName().GetBlockLabel(), kMemString);
    }
}

TEST(NamedObject, DataWithoutTheNameFieldLeavesTheName)
{
    TestNamedAsset target(kMemBaseObject);
    target.SetName("kept");
    // An empty field map stands for data written without m_Name.
    std::map<std::string, std::vector<uint8_t> > noFields;
    ReadVisitor reader(noFields, 2);
    target.Transfer(reader);
    EXPECT_STREQ(target.GetName(), "kept");
}

}  // namespace NamedObjectTestsFile
