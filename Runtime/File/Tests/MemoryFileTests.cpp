/*
 * These tests cover the reference-counted byte stores, then MemoryFile on top of them, and last an
 * entry over a raw buffer opened through FileAccessor. Offsets are picked to fall on block edges,
 * at the end of the data and just past it.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Runtime/File/ArchiveMemory.h"
#include "Runtime/File/FileAccessor.h"
#include "Runtime/File/MemoryFile.h"

namespace
{
    // Takes over the reference its creator returned, without adding one. The destructor gives it
    // back even when an ASSERT leaves the test early.
    struct DataRef
    {
        explicit DataRef(MemoryFileData* d) : data(d) {}
        ~DataRef() { data->Release(); }
        MemoryFileData* data;
    };

    MemoryFileData* NewMulti() { return NewFileObject<MultiBlocksMemoryFileData>(kMemFile, kMemFile, 8192u); }
}

TEST(MemoryFileData, MultiBlockReadsAcrossBlocksAndHolesReadAsZeros)
{
    DataRef ref(NewMulti());
    std::vector<uint8_t> bytes(9000);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = (uint8_t)(i * 7);
    ASSERT_EQ(ref.data->Write(0, bytes.size(), bytes.data()), 9000u);
    uint8_t out[10];
    // Bytes 8190 and 8191 come from the first block, the other eight from the second.
    ASSERT_EQ(ref.data->Read(8190, 10, out), 10u);
    EXPECT_EQ(0, std::memcmp(out, bytes.data() + 8190, 10));
    // Just 5 bytes remain between 8995 and the length of 9000.
    EXPECT_EQ(ref.data->Read(8995, 10, out), 5u);
    EXPECT_EQ(ref.data->Read(9001, 10, out), 0u);

    DataRef holes(NewMulti());
    const char tail[] = "0123456789";
    // 20000 lies in the third block (2 * 8192 = 16384), so the first two are never written.
    ASSERT_EQ(holes.data->Write(20000, 10, tail), 10u);
    EXPECT_EQ(holes.data->Length(), 20010u);
    // The 0xAA fill proves that the zeros come from Read and not from the buffer.
    std::vector<uint8_t> all(20010, 0xAA);
    ASSERT_EQ(holes.data->Read(0, all.size(), all.data()), 20010u);
    for (size_t i = 0; i < 20000; ++i)
        ASSERT_EQ(all[i], 0) << i;
    EXPECT_EQ(0, std::memcmp(all.data() + 20000, tail, 10));
}

TEST(MemoryFileData, LockGivesOneContiguousCopyOfSeveralBlocks)
{
    DataRef ref(NewMulti());
    std::vector<uint8_t> bytes(20000);
    // Mixing in the high byte makes blocks differ: offset 8192 gives 32 where offset 0 gives 0, so
    // a misplaced block is noticed.
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = (uint8_t)(i ^ (i >> 8));
    ref.data->Write(0, bytes.size(), bytes.data());
    void* p = nullptr;
    ASSERT_TRUE(ref.data->LockData(&p));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(0, std::memcmp(p, bytes.data(), bytes.size()));
    ref.data->UnlockData(p);

    DataRef empty(NewMulti());
    // p still holds the earlier address, so LockData must overwrite it with null while returning
    // true.
    ASSERT_TRUE(empty.data->LockData(&p));
    EXPECT_EQ(p, nullptr);
    empty.data->UnlockData(p);
}

TEST(MemoryFileData, ForeignSingleBlockWritesStopAtItsCapacity)
{
    uint8_t buffer[8] = { 0 };
    DataRef ref(NewFileObject<SingleBlockMemoryFileData>(kMemFile, kMemFile, buffer, 8, false));
    // The caller's buffer cannot grow: from offset 6, two of the four bytes fit.
    EXPECT_EQ(ref.data->Write(6, 4, "abcd"), 2u);
    EXPECT_EQ(buffer[6], 'a');
    EXPECT_EQ(buffer[7], 'b');
    EXPECT_EQ(ref.data->Write(8, 1, "x"), 0u);

    // With no buffer passed in, the store grows past its initial 4 to 2 + 6 = 8 bytes.
    DataRef own(NewFileObject<SingleBlockMemoryFileData>(kMemFile, kMemFile, nullptr, 4, false));
    EXPECT_EQ(own.data->Write(2, 6, "abcdef"), 6u);
    EXPECT_EQ(own.data->Length(), 8u);
    DataRef clone(own.data->Clone());
    char out[8];
    EXPECT_EQ(clone.data->Read(0, 8, out), 8u);
    // Bytes 0 and 1 were never written, so the comparison starts at 2.
    EXPECT_EQ(0, std::memcmp(out + 2, "abcdef", 6));
}

TEST(MemoryFile, ModesSeekAndReadAtTheEnd)
{
    MemoryFile file(kMemFile, nullptr, kFileOpenReadWrite);
    uint64_t n = 0;
    ASSERT_TRUE(file.Write(5, "hello", &n));
    EXPECT_EQ(n, 5u);
    EXPECT_TRUE(file.Seek(5, kFileSeekBegin));  // exactly the length
    EXPECT_FALSE(file.Seek(6, kFileSeekBegin));
    // An end-based offset counts backwards: 5 - 1 = 4.
    EXPECT_TRUE(file.Seek(1, kFileSeekEnd));
    EXPECT_EQ(file.GetPosition(), 4u);
    EXPECT_FALSE(file.Seek(0, (FileSeekOrigin)0));
    char out[8];
    EXPECT_TRUE(file.ReadAt(5, 3, out, &n));  // at the end: nothing, still true
    EXPECT_EQ(n, 0u);
    EXPECT_FALSE(file.ReadAt(6, 3, out, &n));

    // Reader and writer share the first file's data; the open mode alone decides what they may do.
    MemoryFile reader(kMemFile, file.GetData(), kFileOpenRead);
    EXPECT_FALSE(reader.Write(1, "x", &n));
    EXPECT_FALSE(reader.SetLength(0));
    ASSERT_TRUE(reader.ReadAt(0, 5, out, &n));
    EXPECT_EQ(0, std::memcmp(out, "hello", 5));

    MemoryFile writer(kMemFile, file.GetData(), kFileOpenWrite);
    EXPECT_FALSE(writer.ReadAt(0, 1, out, &n));
    EXPECT_TRUE(writer.Close());
    EXPECT_FALSE(writer.IsOpen());
    EXPECT_EQ(writer.Size(), 0u);
}

TEST(MemoryFile, EntryOverABufferOpensWithAnAccessor)
{
    // The entry adopts this buffer (last argument true), so it must come from the allocator that
    // will free it.
    uint8_t* buffer = static_cast<uint8_t*>(AllocateWithLabel(6, kMemFile));
    std::memcpy(buffer, "abcdef", 6);
    FileEntryData entry = CreateMemoryFileEntry(kMemFile, kFileOpenRead, buffer, 6, true);
    FileAccessor accessor;
    ASSERT_TRUE(accessor.Open(entry, kFileOpenRead));
    EXPECT_EQ(accessor.Size(), 6u);
    char out[4];
    uint64_t n = 0;
    ASSERT_TRUE(accessor.ReadAt(2, 4, out, &n));
    EXPECT_EQ(n, 4u);
    EXPECT_EQ(0, std::memcmp(out, "cdef", 4));
    // Closing frees the adapter, the file and the adopted buffer.
    EXPECT_TRUE(accessor.Close());
}
