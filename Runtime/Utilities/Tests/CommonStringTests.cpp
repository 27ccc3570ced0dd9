/*
 * Checks the table of common strings, its hash and the index that finds a text in it. The table is
 * one block of terminated names addressed by byte offset, and the index maps a text from elsewhere
 * to the table's own copy. The index is process-wide: the fixture creates it before each lookup
 * test, and the lifetime test destroys it and creates it again.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Runtime/Utilities/CommonString.h"

namespace
{
    struct CommonStringIndexFixture : ::testing::Test
    {
        // Creating the index again is harmless, as an existing one is kept, so there is no
        // teardown.
        void SetUp() override { CreateCommonStringIndex(); }
    };
}

TEST(CommonStringTable, LayoutMatchesTheStoredFileOffsets)
{
    struct
    {
        size_t offset;
        const char* text;
    } cases[] = {
        {0, "AABB"}, {5, "AnimationClip"}, {49, "Array"}, {55, "Base"}, {222, "int"},
        {427, "m_Name"}, {633, "PPtr<Object>"}, {840, "string"}, {934, "unsigned int"},
        {1015, "m_ScriptingClassIdentifier"}, {1093, "m_CorrespondingSourceObject"},
        {1121, "m_PrefabInstance"}, {1138, "m_PrefabAsset"}, {1152, ""},
    };
    // An offset counts the terminators too: "AABB" takes 4 + 1 bytes, so "AnimationClip" starts at
    // 5, and its 13 + 1 bytes put the next name at 19.
    for (const auto& c : cases)
        EXPECT_STREQ(CommonStringTable + c.offset, c.text) << c.offset;

    size_t count = 0;
    // Steps over each text and its terminator. The closing empty string takes one byte and is
    // counted as an entry of its own.
    for (const char* p = CommonStringTable; p < CommonStringTable + kCommonStringTableSize; p += std::strlen(p) + 1)
        ++count;
    EXPECT_EQ(count, kCommonStringCount + 1) << "107 names and the final empty string";
    EXPECT_EQ(GetCommonEmptyString(), CommonStringTable + 1152);
}

TEST(CommonStringTable, HashIsFnv1a)
{
    // For empty input FNV-1a returns its starting value, as no byte is mixed in.
    EXPECT_EQ(CommonStringHash(""), 0x811C9DC5u);
    EXPECT_EQ(CommonStringHash("a"), 0xE40C292Cu);
    EXPECT_EQ(CommonStringHash("foobar"), 0xBF9CF968u);
}

TEST_F(CommonStringIndexFixture, FindGivesTheTableCopy)
{
    const CommonStringIndex* index = GetCommonStringIndex();
    ASSERT_NE(index, nullptr);
    // The copy has an address outside the table, so Find has to match by text and return the
    // table's address.
    std::string copy = "AnimationCurve";
    EXPECT_EQ(index->Find(copy.c_str()), CommonStringTable + 19);
    EXPECT_EQ(index->Find(std::string("m_PrefabAsset").c_str()), CommonStringTable + 1138);
    EXPECT_EQ(index->Find(std::string().c_str()), GetCommonEmptyString());
    EXPECT_EQ(index->Find("AnimationCurv"), nullptr);
    EXPECT_EQ(index->Find("not a common name"), nullptr);
    EXPECT_EQ(index->Find(nullptr), nullptr);
    // Inside the table: returned as it is, even in the middle of a name.
    EXPECT_EQ(index->Find(CommonStringTable + 2), CommonStringTable + 2);

    size_t entries = 0;
    for (uint32_t b = 0; b < CommonStringIndex::kBucketCount; ++b)
    {
        const dynamic_array<CommonStringIndex::Entry>& bucket = index->GetBucket(b);
        EXPECT_EQ(bucket.capacity(), bucket.size()) << "shrunk to fit";
        EXPECT_EQ(bucket.get_memory_label(), kMemString);
        // An entry must sit in the bucket its hash selects, or a lookup by text would search the
        // wrong one.
        for (const CommonStringIndex::Entry& e : bucket)
            EXPECT_EQ(e.hash % CommonStringIndex::kBucketCount, b);
        entries += bucket.size();
    }
    EXPECT_EQ(entries, 108u);
}

TEST(CommonStringIndexLifetime, DestroyClearsTheProcessWidePointer)
{
    CreateCommonStringIndex();
    CommonStringIndex* first = GetCommonStringIndex();
    CreateCommonStringIndex();
    EXPECT_EQ(GetCommonStringIndex(), first) << "created once";
    DestroyCommonStringIndex();
    EXPECT_EQ(GetCommonStringIndex(), nullptr);
    EXPECT_EQ(FindCommonString(std::string("Base").c_str()), nullptr);
    // Pointers into the table are still recognised with no index, while the text lookup above
    // gives null.
    EXPECT_EQ(FindCommonString(CommonStringTable + 55), CommonStringTable + 55);
    // Leaves the process-wide index in place for whatever runs next.
    CreateCommonStringIndex();
}
