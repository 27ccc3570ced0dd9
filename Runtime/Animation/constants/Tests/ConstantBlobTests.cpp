#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Runtime/Animation/constants/ConstantMath.h"
#include "Runtime/serialize/BinaryReadVisitor.h"
#include "Runtime/serialize/BlobArray.h"
#include "Runtime/serialize/BlobSizeVisitor.h"
#include "Runtime/serialize/BlobWriteVisitor.h"
#include "Runtime/serialize/MemoryCache.h"

namespace
{
struct Flagged
{
    int32_t value = 0;
    bool flag = false;
    static const char* GetTypeString() { return "Flagged"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(value);
        TRANSFER(flag);
    }
};

struct Posed
{
    bool on = false;
    xform x;
    float3 v;
    static const char* GetTypeString() { return "Posed"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(on);
        TRANSFER(x);
        TRANSFER(v);
    }
};

struct Constant
{
    float scale = 0;
    BlobArray<float> first;
    BlobArray<float> second;
    BlobArray<Flagged> flagged;
    OffsetPtr<Posed> posed;
    bool last = false;
    static const char* GetTypeString() { return "Constant"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(scale);
        TRANSFER(first);
        TRANSFER(second);
        TRANSFER(flagged);
        TRANSFER(posed);
        TRANSFER(last);
    }
};

int64_t Int64At(const dynamic_array<uint8_t>& blob, size_t at)
{
    int64_t v;
    std::memcpy(&v, blob.data() + at, 8);
    return v;
}

dynamic_array<uint8_t> WriteBlob(Constant& c, bool reduce, bool* agree = nullptr)
{
    dynamic_array<uint8_t> blob;
    BlobWriteVisitor writer(blob);
    writer.SetReduceCopies(reduce);
    writer.Write(c);
    if (agree)
        *agree = writer.SizesAgree();
    return blob;
}

struct Filled
{
    float a[3] = {1, 2, 3};
    float b[3] = {1, 2, 3};
    Flagged f[2];
    Posed p;
    Constant c;
    Filled()
    {
        f[0].value = 5;
        f[0].flag = true;
        f[1].value = 6;
        p.on = true;
        p.x.t = float3(1, 2, 3);
        p.v = float3(7, 8, 9);
        c.scale = 2;
        c.first.Assign(a, 3);
        c.second.Assign(b, 3);
        c.flagged.Assign(f, 2);
        c.posed.Set(&p);
        c.last = true;
    }
};
} // namespace

TEST(ConstantBlob, AllNullRecordIsItsAlignedSizeOfZeros)
{
    Constant c;
    bool agree = false;
    dynamic_array<uint8_t> blob = WriteBlob(c, false, &agree);
    EXPECT_TRUE(agree);
    ASSERT_EQ(blob.size(), sizeof(Constant));
    EXPECT_EQ(BlobSizeVisitor::Measure(c), sizeof(Constant));
    for (size_t i = 0; i < blob.size(); ++i)
        EXPECT_EQ(blob[i], 0) << i;
}

TEST(ConstantBlob, EmptyArrayWritesZerosAndAppendsNothing)
{
    BlobArray<float> empty;
    dynamic_array<uint8_t> blob;
    BlobWriteVisitor writer(blob);
    writer.Write(empty);
    ASSERT_EQ(blob.size(), 16u);
    EXPECT_EQ(Int64At(blob, 0), 0);
    EXPECT_EQ(Int64At(blob, 8), 0);
}

TEST(ConstantBlob, OffsetsPointFromTheirSlotToTheAlignedTarget)
{
    Filled f;
    bool agree = false;
    dynamic_array<uint8_t> blob = WriteBlob(f.c, false, &agree);
    EXPECT_TRUE(agree);
    const Constant* inBlob = reinterpret_cast<const Constant*>(blob.data());
    // The first array's storage follows the root at once (root size, aligned 4).
    const size_t firstSlot = offsetof(Constant, first) + 8;
    EXPECT_EQ(Int64At(blob, firstSlot), (int64_t)sizeof(Constant) - (int64_t)firstSlot);
    EXPECT_EQ(inBlob->first.size(), 3u);
    EXPECT_EQ(inBlob->first[2], 3.0f);
    EXPECT_EQ(inBlob->flagged[0].value, 5);
    EXPECT_TRUE(inBlob->flagged[0].flag);
    EXPECT_EQ(inBlob->flagged[1].value, 6) << "records in arrays take their full rounded size";
    ASSERT_FALSE(inBlob->posed.IsNull());
    EXPECT_EQ(reinterpret_cast<uintptr_t>(inBlob->posed.Get()) % 16, reinterpret_cast<uintptr_t>(blob.data()) % 16);
    EXPECT_EQ(inBlob->posed->x.t.y, 2.0f);
    EXPECT_EQ(inBlob->posed->x.q.w, 1.0f);
    EXPECT_EQ(inBlob->posed->v.z, 9.0f);
    EXPECT_TRUE(inBlob->last);
}

TEST(ConstantBlob, CopiedBlobReadsTheSame)
{
    Filled f;
    dynamic_array<uint8_t> blob = WriteBlob(f.c, false);
    std::vector<float4> moved(blob.size() / 16 + 2);
    std::memcpy(reinterpret_cast<uint8_t*>(moved.data()) + 16, blob.data(), blob.size());
    const Constant* copy = reinterpret_cast<const Constant*>(reinterpret_cast<uint8_t*>(moved.data()) + 16);
    EXPECT_EQ(copy->second[1], 2.0f);
    EXPECT_EQ(copy->flagged[1].value, 6);
    EXPECT_EQ(copy->posed->v.x, 7.0f);
    // Writing the copy gives the same bytes.
    dynamic_array<uint8_t> again = WriteBlob(*const_cast<Constant*>(copy), false);
    ASSERT_EQ(again.size(), blob.size());
    EXPECT_EQ(std::memcmp(again.data(), blob.data(), blob.size()), 0);
}

TEST(ConstantBlob, DeduplicationSharesEqualArraysOnlyWhenOn)
{
    Filled f;
    dynamic_array<uint8_t> kept = WriteBlob(f.c, false);
    dynamic_array<uint8_t> reduced = WriteBlob(f.c, true);
    const Constant* k = reinterpret_cast<const Constant*>(kept.data());
    const Constant* r = reinterpret_cast<const Constant*>(reduced.data());
    // What follows the arrays starts earlier by the dropped copy.
    const auto at = [](const Constant* c, const void* p) { return (const uint8_t*)p - (const uint8_t*)c; };
    EXPECT_EQ(at(k, k->flagged.data()) - at(r, r->flagged.data()), (ptrdiff_t)(3 * sizeof(float)));
    EXPECT_LE(reduced.size(), kept.size());
    EXPECT_NE(k->first.data(), k->second.data());
    EXPECT_EQ(r->first.data(), r->second.data());
    EXPECT_EQ(r->flagged[1].value, 6);
    EXPECT_EQ(r->posed->v.y, 8.0f);
}

TEST(ConstantBlob, FixedCapacityReadClampsAndKeepsTheRest)
{
    struct Case { int32_t stored; size_t capacity; };
    const Case cases[] = {{60, 55}, {8, 21}, {0, 4}};
    for (const Case& c : cases)
    {
        dynamic_array<uint8_t> data;
        data.resize_initialized(4 + (size_t)c.stored * 4, 0);
        std::memcpy(data.data(), &c.stored, 4);
        for (int32_t i = 0; i < c.stored; ++i)
        {
            const float v = (float)(i + 1);
            std::memcpy(data.data() + 4 + i * 4, &v, 4);
        }
        std::vector<float> values(c.capacity, -1.0f);
        MemoryCacheReader source(data);
        BinaryReadVisitor reader;
        reader.Begin(&source, 0, data.size());
        ReadFixedCapacity(reader, values.data(), c.capacity);
        EXPECT_FALSE(reader.HasError());
        EXPECT_EQ(reader.End(), data.size()) << "the surplus is read past";
        for (size_t i = 0; i < c.capacity; ++i)
            EXPECT_EQ(values[i], i < (size_t)c.stored ? (float)(i + 1) : -1.0f) << c.stored << " into " << c.capacity << " at " << i;
    }
}

TEST(ConstantBlob, FixedCapacityReadRefusesCountsBeyondTheBytes)
{
    const int32_t counts[] = {1000, -1};
    for (int32_t count : counts)
    {
        dynamic_array<uint8_t> data;
        data.resize_initialized(12, 0);
        std::memcpy(data.data(), &count, 4);
        staticvector<float, 4> values;
        for (float& v : values)
            v = 9;
        MemoryCacheReader source(data);
        BinaryReadVisitor reader;
        reader.Begin(&source, 0, data.size());
        values.Transfer(reader);
        EXPECT_TRUE(reader.HasError()) << count;
        for (float v : values)
            EXPECT_EQ(v, 9.0f);
    }
}

TEST(ConstantBlob, StaticVectorIsInline)
{
    staticvector<float3, 2> v;
    v[1] = float3(1, 2, 3);
    EXPECT_EQ(BlobSizeVisitor::Measure(v), 32u);
    dynamic_array<uint8_t> blob;
    BlobWriteVisitor writer(blob);
    writer.Write(v);
    ASSERT_EQ(blob.size(), 32u);
    const auto* inBlob = reinterpret_cast<const staticvector<float3, 2>*>(blob.data());
    EXPECT_EQ(inBlob->m_Data[1].z, 3.0f);
}

TEST(ConstantBlob, OffsetsAreEightBytesForEveryTarget)
{
    for (int32_t target : {-2, 9, 13, 19})
    {
        Filled f;
        dynamic_array<uint8_t> blob;
        BlobWriteVisitor writer(blob, 0, target);
        writer.Write(f.c);
        EXPECT_TRUE(writer.SizesAgree()) << target;
        const Constant* inBlob = reinterpret_cast<const Constant*>(blob.data());
        EXPECT_EQ(inBlob->first[1], 2.0f) << target;
        EXPECT_EQ(inBlob->posed->v.z, 9.0f) << target;
    }
}
