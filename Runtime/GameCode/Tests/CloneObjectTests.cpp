#include "Runtime/GameCode/CloneObject.h"

#include <gtest/gtest.h>

#include <string>

#include "Runtime/GameCode/Tests/GameCodeTestSupport.h"

TEST(CloneObject, AssetCopyKeepsDataRemapsSelfReferencesAndKeepsOutsideOnes)
{
    GameCodeTestAsset* source = CreateObjectOfType<GameCodeTestAsset>();
    GameCodeTestObject* outside = NewGameCodeTestObject();
    source->SetName("Sword");
    source->value = 42;
    source->self = PPtr<Object>(source->GetInstanceID());
    source->other = PPtr<Object>(outside->GetInstanceID());

    Object* copy = CloneObject(*source);
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(copy, source);
    ASSERT_TRUE(copy->Is<GameCodeTestAsset>());
    GameCodeTestAsset* clone = static_cast<GameCodeTestAsset*>(copy);
    EXPECT_STREQ(clone->GetName(), "Sword(Clone)");
    EXPECT_STREQ(source->GetName(), "Sword");
    EXPECT_EQ(clone->value, 42);
    EXPECT_EQ(clone->self.GetInstanceID(), clone->GetInstanceID());
    EXPECT_EQ(clone->other.GetInstanceID(), outside->GetInstanceID());
    EXPECT_EQ(clone->awakeMode, 4);
    EXPECT_LT(clone->GetInstanceID(), 0);

    DestroySingleObject(clone);
    DestroySingleObject(source);
    DestroySingleObject(outside);
}

TEST(CloneObject, BlockWriterKeepsOnlyTheBlocksOfTheLastLength)
{
    BlockMemoryCacheWriter writer(kMemTempAlloc);
    uint8_t* begin = nullptr;
    uint8_t* end = nullptr;
    writer.LockBlock(3, begin, end);
    EXPECT_EQ(end - begin, 256);
    EXPECT_EQ(writer.GetBlockCount(), 4u);
    writer.UnlockBlock(3);
    EXPECT_EQ(writer.GetLockedBlocks(), 0);
    EXPECT_TRUE(writer.CompleteWriting(300));
    EXPECT_EQ(writer.GetBlockCount(), 2u);
    EXPECT_EQ(writer.FileLength(), 300u);
    EXPECT_EQ(writer.PathName(), "MemoryStream");

    CloneRemapTable table(kMemTempAlloc);
    table.push_back(CloneRemapPair{-10, -50});
    table.push_back(CloneRemapPair{4, -52});
    RemapFunctorTempRemapTable functor(table);
    EXPECT_EQ(functor.GenerateInstanceID(-10, 0), -50);
    EXPECT_EQ(functor.GenerateInstanceID(4, 0), -52);
    EXPECT_EQ(functor.GenerateInstanceID(7, 0), 7);
    EXPECT_EQ(functor.GenerateInstanceID(0, 0), 0);
}
