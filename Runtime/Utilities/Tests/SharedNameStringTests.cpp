/*
 * Checks names that either point into a fixed table of common strings or share a reference-counted
 * heap block. Assign looks the text up in the table first and allocates only when it is not there.
 * Copies share the text, and the last release of a heap text frees its block.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "Runtime/Utilities/CommonString.h"
#include "Runtime/Utilities/SharedNameString.h"

namespace
{
    struct SharedNameFixture : ::testing::Test
    {
        // The lookup index must exist before a name is assigned. This runs ahead of each test, so
        // the call has to tolerate being repeated.
        void SetUp() override { CreateCommonStringIndex(); }
    };
}

TEST_F(SharedNameFixture, CommonTextsPointIntoTheTable)
{
    // A separate copy of the text, so the match has to be made by content and not by address.
    std::string text = "AnimationCurve";
    SharedNameString name;
    name.Assign(text.c_str(), kMemDefault);
    EXPECT_EQ(name.GetText(), CommonStringTable + 19);
    EXPECT_TRUE(name.IsCommonString());
    // Table texts are not counted and report 0. That is why the copy stays valid after the first
    // name is released.
    EXPECT_EQ(name.GetReferenceCount(), 0);
    SharedNameString copy(name);
    EXPECT_EQ(copy.GetText(), name.GetText());
    name.Release();
    EXPECT_TRUE(name.IsNull());
    EXPECT_STREQ(copy.c_str(), "AnimationCurve");

    SharedNameString empty;
    empty.Assign("", kMemDefault);
    EXPECT_EQ(empty.GetText(), GetCommonEmptyString());
}

TEST_F(SharedNameFixture, HeapTextsAreCountedAndFreedWithTheirLabel)
{
    SharedNameString a;
    a.Assign("Player Ship", kMemAudio);
    ASSERT_FALSE(a.IsCommonString());
    EXPECT_STREQ(a.GetText(), "Player Ship");
    EXPECT_EQ(a.GetReferenceCount(), 1);
    EXPECT_EQ(a.GetBlockLabel(), kMemAudio);
    // The characters start 8 bytes into the block, and the block itself is aligned to 16.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(a.GetText() - 8) % 16, 0u);
    {
        SharedNameString b;
        b.AssignShared(a);
        EXPECT_EQ(b.GetText(), a.GetText());
        EXPECT_EQ(a.GetReferenceCount(), 2);
    }
    EXPECT_EQ(a.GetReferenceCount(), 1);

    // Self-sharing and re-assigning a name from its own text keep the text alive.
    a.AssignShared(a);
    EXPECT_EQ(a.GetReferenceCount(), 1);
    // The argument points into the block this assignment gives up, so the text must be copied
    // before the old block is released.
    a.Assign(a.GetText(), kMemDefault);
    EXPECT_STREQ(a.GetText(), "Player Ship");
    EXPECT_EQ(a.GetBlockLabel(), kMemDefault);
}

TEST_F(SharedNameFixture, ClearGivesTheTableEmptyStringAndNullTextGivesNoName)
{
    SharedNameString name("Some Name", kMemDefault);
    name.Clear();
    // A cleared name still has a text, the empty one. A null name has none, though c_str() gives
    // an empty string for both.
    EXPECT_FALSE(name.IsNull());
    EXPECT_EQ(name.GetText(), GetCommonEmptyString());
    name.Assign(nullptr, kMemDefault);
    EXPECT_TRUE(name.IsNull());
    EXPECT_STREQ(name.c_str(), "");
}

TEST_F(SharedNameFixture, CopiesReleasedOnManyThreadsFreeTheBlockOnce)
{
    SharedNameString original("Thread Shared Name", kMemDefault);
    std::vector<SharedNameString> copies(2000, original);
    EXPECT_EQ(original.GetReferenceCount(), 2001);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&copies, t] {
            // Each thread takes every fourth element, so no two threads touch the same name and
            // only the shared count is contested.
            for (size_t i = (size_t)t; i < copies.size(); i += 4)
            {
                // Raises the count just before the release lowers it, so increments and decrements
                // race with each other.
                SharedNameString extra(copies[i]);
                copies[i].Release();
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(original.GetReferenceCount(), 1);
}
