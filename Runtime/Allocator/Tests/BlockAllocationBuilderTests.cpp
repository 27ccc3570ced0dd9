/*
 * Checks how the builder lays out a root record and the arrays its pointer fields refer to in one
 * allocation. Requests are added first, which fixes the offsets and the total size; Allocate then
 * gets the block and writes the final addresses into the caller's root variable and the record's
 * fields. A single free of the block therefore releases everything.
 */
#include "Runtime/Allocator/BlockAllocationBuilder.h"
#include "Runtime/Allocator/MemoryManager.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>

namespace
{
    struct Record
    {
        int32_t* ints;
        double* doubles;
        float* vectors;
        char* empty;
        // With 8-byte pointers this is 176 - 32 = 144 bytes.
        char padding[176 - 4 * sizeof(void*)];
    };
    static_assert(sizeof(Record) == 176, "a 176-byte record");
}

TEST(BlockAllocationBuilder, RecordAndItsArraysShareOneBlock)
{
    Record* record = nullptr;
    BlockAllocationBuilder builder;
    EXPECT_EQ(0, builder.AddRoot(&record, 1, 8));
    EXPECT_EQ(1, builder.AddField<int32_t>(0, offsetof(Record, ints), 3, 4));
    EXPECT_EQ(2, builder.AddField<double>(0, offsetof(Record, doubles), 2, 8));
    EXPECT_EQ(3, builder.AddField<float>(0, offsetof(Record, vectors), 8, 16));
    EXPECT_EQ(4, builder.AddField<char>(0, offsetof(Record, empty), 0, 16));

    // 176 | ints 176..188 | doubles at 192..208 | vectors at 208..240 | empty at 240.
    const size_t offsets[] = {0, 176, 192, 208, 240};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(offsets[i], builder.GetRequest(i).offset) << i;
    EXPECT_EQ(240u, builder.GetTotalSize());
    // The block takes the strictest alignment among its requests, here the 16 of the vectors.
    EXPECT_EQ(16u, builder.GetAlignment());

    void* block = builder.Allocate(kMemDefault);
    ASSERT_NE(nullptr, block);
    uint8_t* base = static_cast<uint8_t*>(block);
    EXPECT_EQ(block, record);
    EXPECT_EQ(base + 176, reinterpret_cast<uint8_t*>(record->ints));
    EXPECT_EQ(base + 192, reinterpret_cast<uint8_t*>(record->doubles));
    EXPECT_EQ(base + 208, reinterpret_cast<uint8_t*>(record->vectors));
    // An array of no elements still gets its field set to where it would start.
    EXPECT_EQ(base + 240, reinterpret_cast<uint8_t*>(record->empty));
    EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(record->vectors) % 16);

    record->ints[2] = 7;
    record->doubles[1] = 2.5;
    record->vectors[7] = 1.0f;
    FreeWithLabel(block, kMemDefault);
}

TEST(BlockAllocationBuilder, AlignTo64AndCopiedContents)
{
    const char source[] = "payload";
    struct Holder
    {
        const char* text;
    };
    Holder* holder = nullptr;
    BlockAllocationBuilder builder;
    builder.AddRoot(&holder);
    const int text = builder.AddField<char>(0, offsetof(Holder, text), sizeof(source), 1);
    builder.AlignTo64();
    // The 8-byte holder and the 8 bytes of "payload" with its terminator make 16, which is rounded
    // up to 64.
    EXPECT_EQ(64u, builder.GetTotalSize());
    EXPECT_EQ(64u, builder.GetAlignment());

    // The copy reads from the pointer the location held before the move.
    Holder original = {source};
    holder = &original;
    // Copying is asked for per request, by the index its Add call returned.
    builder.SetCopyBytes(0, sizeof(Holder));
    builder.SetCopyBytes(text, sizeof(source));
    void* block = builder.Allocate(kMemDefault);
    ASSERT_NE(nullptr, block);
    EXPECT_EQ(block, holder);
    EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(block) % 64);
    EXPECT_STREQ("payload", holder->text);
    // The field must point at the copy inside the block, not at the source array.
    EXPECT_NE(source, holder->text);
    // An alignment of 1 puts the text straight after the holder, without padding.
    EXPECT_EQ(static_cast<uint8_t*>(block) + sizeof(Holder), reinterpret_cast<const uint8_t*>(holder->text));
    FreeWithLabel(block, kMemDefault);
}
