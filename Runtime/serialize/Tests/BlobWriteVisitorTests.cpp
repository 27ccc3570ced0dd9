/*
 * Checks the blobs that BlobWriteVisitor builds: the root first, then the targets of its offset
 * pointers behind it. A pointer is stored as the distance from its own position to the target, so
 * a blob can be cast to the root type and used where it lies. For that the written layout has to
 * match the layout in memory, padding included.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "Runtime/serialize/BlobWriteVisitor.h"

namespace
{
struct IntHolder
{
    int32_t value = 0;
    static const char* GetTypeString() { return "IntHolder"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer) { TRANSFER(value); }
};

// An int, four bytes of padding and an eight-byte pointer: 16 bytes, with the pointer at offset 8.
struct Root
{
    int32_t first = 0;
    OffsetPtr<int32_t> pointer;
    static const char* GetTypeString() { return "Root"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(first);
        TRANSFER(pointer);
    }
};

struct TwoPointers
{
    OffsetPtr<IntHolder> a;
    OffsetPtr<IntHolder> b;
    static const char* GetTypeString() { return "TwoPointers"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(a);
        TRANSFER(b);
    }
};

int64_t Int64At(const dynamic_array<uint8_t>& blob, size_t at)
{
    int64_t v;
    std::memcpy(&v, blob.data() + at, 8);
    return v;
}

TEST(BlobWriteVisitor, RootWithPointerToInt)
{
    int32_t nine = 9;
    Root root;
    root.first = 7;
    root.pointer.Set(&nine);
    dynamic_array<uint8_t> blob;
    BlobWriteVisitor visitor(blob);
    visitor.Write(root);
    // The root takes 16 bytes and the int it points to lies right behind it in bytes 16 to 19.
    ASSERT_EQ(blob.size(), 20u);
    int32_t v;
    std::memcpy(&v, blob.data(), 4);
    EXPECT_EQ(v, 7);
    for (int i = 4; i < 8; ++i)
        EXPECT_EQ(blob[i], 0) << i;
    // The pointer lies at 8 and stores 8, so it leads to 8 + 8 = 16.
    EXPECT_EQ(Int64At(blob, 8), 8);
    std::memcpy(&v, blob.data() + 16, 4);
    EXPECT_EQ(v, 9);
    // Used in place: the blob's own offset pointer reaches the value.
    const Root* inPlace = reinterpret_cast<const Root*>(blob.data());
    EXPECT_EQ(*inPlace->pointer, 9);
}

TEST(BlobWriteVisitor, NullPointerAndIdenticalTargetsWithoutReduction)
{
    Root root;
    dynamic_array<uint8_t> blob;
    BlobWriteVisitor visitor(blob);
    visitor.Write(root);
    EXPECT_EQ(blob.size(), 16u);
    // A null pointer is stored as distance zero and adds no block.
    EXPECT_EQ(Int64At(blob, 8), 0);

    BlobOffsetRecord record;
    dynamic_array<uint8_t> other;
    BlobWriteVisitor raw(other);
    // Reserves the eight bytes of the pointer first; the record must then carry the no-target mark
    // in each of its three fields.
    raw.Push(8, nullptr, 8);
    raw.WriteOffsetPtr(false, &record, 8);
    EXPECT_EQ(record.pointerPosition, kBlobNoTarget);
    EXPECT_EQ(record.targetPosition, kBlobNoTarget);
    EXPECT_EQ(record.blobSize, kBlobNoTarget);

    IntHolder x, y;
    x.value = y.value = 5;
    TwoPointers two;
    two.a.Set(&x);
    two.b.Set(&y);
    // The targets hold equal values but are separate objects. The first block lies at 16, four
    // bytes of padding follow, and the second lies at 24, so both pointers store 16, counted from
    // 0 and from 8.
    dynamic_array<uint8_t> kept;
    BlobWriteVisitor noReduce(kept);
    noReduce.Write(two);
    EXPECT_EQ(kept.size(), 16u + 4 + 4 + 4) << "both blocks kept, the second aligned to 8";
    // Each pointer reaches its own block, also one whose alignment is below the pointer's.
    const TwoPointers* inPlace = reinterpret_cast<const TwoPointers*>(kept.data());
    EXPECT_EQ(inPlace->a->value, 5);
    EXPECT_EQ(inPlace->b->value, 5);
    EXPECT_NE(inPlace->a.Get(), inPlace->b.Get());
}

TEST(BlobWriteVisitor, PushAlignsAndZeroFills)
{
    dynamic_array<uint8_t> blob;
    // Filled with a non-zero value to tell old bytes from new. Position 20 is rounded up to 32 for
    // the alignment of 16, and four bytes are added, which gives 36; both the gap and the new
    // block must be zero.
    blob.resize_initialized(20, 0xAA);
    BlobWriteVisitor visitor(blob);
    visitor.Push(4, nullptr, 16);
    ASSERT_EQ(blob.size(), 36u);
    for (int i = 20; i < 36; ++i)
        EXPECT_EQ(blob[i], 0) << i;
}
}
