/*
 * Exercises records made of BlobArray, OffsetPtr and staticvector fields in two stored forms: the
 * blob, which is used in place as the record itself, and the binary stream, which a reader turns
 * back into a record. The sample records expose a templated Transfer, so one field list serves the
 * visitors that measure, write, read or describe them. The ConstantBlob tests mostly write a
 * record and inspect sizes, offsets and bytes, while two of them feed hand-made streams to
 * fixed-capacity reads. The ConstantRead tests stream a record, read it once by field order and
 * once by type tree, and compare values or a second blob.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Runtime/Animation/constants/ConstantMath.h"
#include "Runtime/Animation/constants/RuntimeAllocators.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/serialize/BinaryReadVisitor.h"
#include "Runtime/serialize/BinaryWriteVisitor.h"
#include "Runtime/serialize/BlobArray.h"
#include "Runtime/serialize/BlobSizeVisitor.h"
#include "Runtime/serialize/BlobWriteVisitor.h"
#include "Runtime/serialize/MemoryCache.h"
#include "Runtime/serialize/TypeTreeReadVisitor.h"

namespace
{
// Five bytes of fields in a record whose size rounds up to eight. An array of these tells whether
// elements are laid out at the rounded size: with a step of five, element 1 would be read from the
// wrong place.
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

// The leading bool forces a gap before the math members, so a blob of this record is right only if
// alignment is also kept between the fields of one record.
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

// Transfer lists the fields in declaration order, and the blob tests depend on that because they
// cast the written bytes straight to this struct. Two arrays of the same element type give
// deduplication something to merge, and `last` shows whether the fields after the pointer still
// land at their own offsets.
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

// Copies the bytes out, so `at` need not be aligned. There is no bounds check: `at + 8` must not
// exceed the blob's size.
int64_t Int64At(const dynamic_array<uint8_t>& blob, size_t at)
{
    int64_t v;
    std::memcpy(&v, blob.data() + at, 8);
    return v;
}

// The reduce setting has to be in place before Write, and SizesAgree is asked only once the write
// is done. Pass `agree` to learn whether the sizes matched; without it the result goes unreported.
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

// Holds the storage that `c` refers to, so it must outlive every use of `c`. The arrays `a` and
// `b` have equal contents at different addresses, which is the case deduplication is meant to
// find.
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

// With nothing stored out of line the blob is the root alone. All field defaults are zero, so the
// padding has to be zero as well, and a null pointer must be written as a zero offset.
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
    // An array takes 16 bytes in its owner: the count in the first eight and the offset slot in
    // the last eight.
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
    // The offset counts from the slot that holds it, not from the start of the blob. With 16-byte
    // arrays aligned to eight, the slot is at 16 and the root takes 72 bytes, so the stored value
    // is 72 - 16 = 56.
    EXPECT_EQ(Int64At(blob, firstSlot), (int64_t)sizeof(Constant) - (int64_t)firstSlot);
    EXPECT_EQ(inBlob->first.size(), 3u);
    EXPECT_EQ(inBlob->first[2], 3.0f);
    EXPECT_EQ(inBlob->flagged[0].value, 5);
    EXPECT_TRUE(inBlob->flagged[0].flag);
    EXPECT_EQ(inBlob->flagged[1].value, 6) << "records in arrays take their full rounded size";
    ASSERT_FALSE(inBlob->posed.IsNull());
    // The writer can align only relative to the blob's first byte, and the buffer may start
    // anywhere. Comparing both addresses modulo 16 therefore tests the layout without depending on
    // where the buffer was allocated.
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
    // One spare element covers the 16-byte lead and the other the remainder lost in the division.
    // A blob of 200 bytes gets 12 + 2 elements, or 224 bytes, and needs 216.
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
    // Each distance is taken from its own root, since the blobs lie at different addresses. Three
    // floats are dropped, and Flagged needs no more alignment than float, so the whole 12 bytes
    // show up here.
    EXPECT_EQ(at(k, k->flagged.data()) - at(r, r->flagged.data()), (ptrdiff_t)(3 * sizeof(float)));
    // The saving can vanish in the padding before `posed`, hence less or equal. With a 72-byte
    // root the flagged records end at 112 in the kept blob and at 100 in the reduced one, yet
    // 16-byte alignment puts `posed` at 112 in both.
    EXPECT_LE(reduced.size(), kept.size());
    EXPECT_NE(k->first.data(), k->second.data());
    EXPECT_EQ(r->first.data(), r->second.data());
    EXPECT_EQ(r->flagged[1].value, 6);
    EXPECT_EQ(r->posed->v.y, 8.0f);
}

TEST(ConstantBlob, FixedCapacityReadClampsAndKeepsTheRest)
{
    struct Case { int32_t stored; size_t capacity; };
    // One case has more elements than room, one has fewer and one has none. For 60 into 55 the
    // last five elements, 20 bytes, must be skipped; for 8 into 21 the last 13 positions keep the
    // -1 they were filled with.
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
        // The count is followed by eight bytes, room for two floats. A count of 1000 would need
        // 4000 bytes, and -1 must not slip through as a huge unsigned number. In both cases the
        // destination has to stay untouched.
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

// In a blob a fixed array is just its elements, 2 x 16 bytes, with no count and no offset. Its
// stream form differs: there a count comes first.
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

// The blob is read in place through this build's own Constant, so the target number given to the
// writer must not change the width of an offset. A narrower slot would shift the fields behind it.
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

namespace
{
template<size_t N>
struct Sampled
{
    // `after` follows the array directly, so a reader that consumes too few or too many elements
    // returns a wrong value for it. All capacities share one type string and the same field names,
    // which lets a stream of one capacity be read into another.
    staticvector<float, N> values;
    int32_t after = 0;
    static const char* GetTypeString() { return "Sampled"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(values);
        TRANSFER(after);
    }
};

template<class T>
dynamic_array<uint8_t> WriteStream(T& value)
{
    dynamic_array<uint8_t> data;
    MemoryCacheWriter sink(data);
    BinaryWriteVisitor writer;
    writer.GetCachedWriter().Begin(&sink);
    writer.Transfer(value, "Base");
    writer.GetCachedWriter().End();
    return data;
}

enum class Reader { kBinary, kTypeTree };

// Reads a stream written from `written` into `into`, by the stream's order
// or guided by the tree of `written`; false when the reader failed.
template<class Written, class T>
bool ReadStream(Reader how, Written& written, const dynamic_array<uint8_t>& data, T& into, RuntimeBaseAllocator* allocator)
{
    MemoryCacheReader source(data);
    if (how == Reader::kBinary)
    {
        BinaryReadVisitor reader;
        reader.SetAllocator(allocator);
        reader.Begin(&source, 0, data.size());
        reader.Transfer(into, "Base");
        reader.End();
        return !reader.HasError();
    }
    TypeTree tree;
    // The tree comes from the record that was written, because it has to describe the bytes in the
    // stream; `into` may have another capacity.
    BuildTypeTreeForValue(written, Written::GetTypeString(), tree);
    TypeTreeReadVisitor reader;
    reader.SetAllocator(allocator);
    reader.Begin(&source, tree.Root(), 0, data.size());
    reader.TransferRoot(into, T::GetTypeString());
    reader.End();
    return !reader.HasError();
}

// Looks one level down and returns the first match. An iterator that tests false means no child
// has that name.
TypeTreeIterator Child(const TypeTreeIterator& parent, const char* name)
{
    for (TypeTreeIterator c = parent.FirstChild(); c; c = c.NextSibling())
        if (std::strcmp(c.Name(), name) == 0)
            return c;
    return TypeTreeIterator();
}

// Shared between the log callback and the test that registers it. Entries stay until cleared, so a
// test empties it before capturing.
std::vector<std::string> s_Errors;
void CaptureErrors(void*, const LogEntry& entry, LogType type, bool)
{
    if (type == kLogTypeError)
        s_Errors.push_back(entry.message);
}
} // namespace

TEST(ConstantRead, TypeTreeDeclaresTargetsArraysAndFixedArraysAsStreamed)
{
    Constant c; // every pointer null: the tree is whole all the same
    TypeTree tree;
    BuildTypeTreeForValue(c, "Constant", tree);
    const TypeTreeIterator posed = Child(tree.Root(), "posed");
    ASSERT_TRUE(posed);
    EXPECT_STREQ(posed.Type(), "OffsetPtr");
    ASSERT_TRUE(Child(posed, "data"));
    EXPECT_STREQ(Child(posed, "data").Type(), "Posed");
    EXPECT_TRUE(Child(Child(posed, "data"), "x"));
    const TypeTreeIterator first = Child(tree.Root(), "first");
    ASSERT_TRUE(first);
    EXPECT_STREQ(first.Type(), "vector");
    ASSERT_TRUE(Child(first, "Array"));
    EXPECT_STREQ(Child(Child(first, "Array"), "data").Type(), "float");

    Sampled<4> s;
    // The same tree object is filled again here, so the iterators taken above belong to the
    // earlier contents and are not used from this point on.
    BuildTypeTreeForValue(s, "Sampled", tree);
    const TypeTreeIterator values = Child(tree.Root(), "values");
    ASSERT_TRUE(values);
    EXPECT_STREQ(values.Type(), "staticvector");
    EXPECT_TRUE(Child(Child(values, "Array"), "size"));
}

// A constant read back into a chain reserved to its blob size lies in that
// one block, and its blob is the original's byte for byte.
TEST(ConstantRead, ReadIntoAReservedChainIsOneBlockAndBlobsTheSame)
{
    for (Reader how : {Reader::kBinary, Reader::kTypeTree})
    {
        Filled f;
        const dynamic_array<uint8_t> blob = WriteBlob(f.c, false);
        const dynamic_array<uint8_t> stream = WriteStream(f.c);

        rivorid::memory::ChainedAllocator chain(64, kMemAnimation);
        // Reserving comes before the first allocation, so that the root and its parts can share
        // one block. The root is taken from the chain too, because the blob's size includes it.
        chain.Reserve(blob.size());
        Constant* read = new (chain.Allocate(sizeof(Constant), alignof(Constant))) Constant();
        ASSERT_TRUE(ReadStream(how, f.c, stream, *read, &chain)) << (int)how;

        EXPECT_EQ(chain.GetFirstBlock(), chain.GetCurrentBlock()) << (int)how;
        EXPECT_LE((uint64_t)(chain.GetCursor() - chain.GetFirstBlock()->dataStart), (uint64_t)blob.size()) << (int)how;
        const dynamic_array<uint8_t> again = WriteBlob(*read, false);
        ASSERT_EQ(again.size(), blob.size()) << (int)how;
        EXPECT_EQ(std::memcmp(again.data(), blob.data(), blob.size()), 0) << (int)how;
        EXPECT_EQ(read->flagged[1].value, 6);
        EXPECT_EQ(read->posed->x.t.y, 2.0f);
    }
}

TEST(ConstantRead, NullTargetsAndEmptyArraysReadBackAsStored)
{
    for (Reader how : {Reader::kBinary, Reader::kTypeTree})
    {
        Constant written; // null pointer, empty arrays
        written.scale = 3;
        const dynamic_array<uint8_t> stream = WriteStream(written);
        rivorid::memory::HeapAllocator heap(kMemAnimation);
        Constant read;
        ASSERT_TRUE(ReadStream(how, written, stream, read, &heap)) << (int)how;
        EXPECT_EQ(read.scale, 3.0f);
        EXPECT_TRUE(read.first.empty());
        EXPECT_TRUE(read.first.m_Data.IsNull()) << "no storage for an empty array";
        // The stream holds a target of creation values in a null pointer's place.
        ASSERT_FALSE(read.posed.IsNull()) << (int)how;
        EXPECT_FALSE(read.posed->on);
        EXPECT_EQ(read.posed->v.z, 0.0f);
        // The target was allocated by the read from this heap, and the record does not free it.
        heap.Deallocate(read.posed.Get());
    }
}

TEST(ConstantRead, AReaderWithoutAnAllocatorFailsAndSaysWhy)
{
    for (Reader how : {Reader::kBinary, Reader::kTypeTree})
    {
        Filled f;
        const dynamic_array<uint8_t> stream = WriteStream(f.c);
        s_Errors.clear();
        // Registered only around the read, so that messages from writing the stream are not
        // captured. Unregistering passes the same function and context pair.
        RegisterLogCallback(&CaptureErrors, nullptr);
        Constant read;
        const bool ok = ReadStream(how, f.c, stream, read, nullptr);
        UnregisterLogCallback(&CaptureErrors, nullptr);
        EXPECT_FALSE(ok) << (int)how;
        ASSERT_FALSE(s_Errors.empty()) << (int)how;
        EXPECT_EQ(s_Errors[0], "A constant cannot be read without an allocator for its parts.");
        EXPECT_TRUE(read.first.m_Data.IsNull());
        EXPECT_TRUE(read.posed.IsNull());
    }
}

TEST(ConstantRead, FixedArraysKeepAtMostTheirCapacityAndTheNextFieldReadsRight)
{
    Sampled<60> written;
    for (size_t i = 0; i < 60; ++i)
        written.values[i] = (float)(i + 1);
    written.after = 77;
    const dynamic_array<uint8_t> stream = WriteStream(written);
    ASSERT_EQ(stream.size(), 4u + 60u * 4u + 4u) << "the size, the elements, the next field";
    for (Reader how : {Reader::kBinary, Reader::kTypeTree})
    {
        // Elements are stored inside the record, so these reads succeed with no allocator. Here
        // five of the 60 stored floats have no place and must be stepped over before `after` is
        // read.
        Sampled<55> fewer;
        ASSERT_TRUE(ReadStream(how, written, stream, fewer, nullptr)) << (int)how;
        EXPECT_EQ(fewer.values[54], 55.0f) << (int)how;
        EXPECT_EQ(fewer.after, 77) << (int)how;

        Sampled<64> more;
        for (float& v : more.values)
            v = -1.0f;
        ASSERT_TRUE(ReadStream(how, written, stream, more, nullptr)) << (int)how;
        EXPECT_EQ(more.values[59], 60.0f) << (int)how;
        EXPECT_EQ(more.values[60], -1.0f) << (int)how << ": positions past the stored count keep their values";
        EXPECT_EQ(more.after, 77) << (int)how;
    }
}
