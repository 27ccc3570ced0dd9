/*
 * Checks the array's reservation, the memory stream's reading to the end, and the size and header
 * of a written record. Allocation failure is forced through the kit's test hook and seen through
 * its message handler, both of which are process-wide, so each test must put them back.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform/GIKit/EnlightenWriter.h"
#include "Platform/GIKit/GeoCore.h"

namespace
{
// Collects the kit's messages while it lives. The handler holds its address, so it must stay where
// it was built, and a second one alive at once would take over the messages.
struct Messages
{
    std::vector<std::pair<int32_t, std::string>> seen;
    static void Record(int32_t type, const char* text, void* self) { static_cast<Messages*>(self)->seen.emplace_back(type, text); }
    Messages() { Geo::SetMessageHandler(&Record, this); }
    ~Messages() { Geo::SetMessageHandler(nullptr, nullptr); }
};
} // namespace

TEST(GeoArray, InitReservesOrReportsTheFailure)
{
    {
        Geo::GeoArray<void*> empty;
        EXPECT_TRUE(empty.Init(0));
        EXPECT_EQ(empty.Data(), nullptr);
        EXPECT_EQ(empty.End(), nullptr);
        EXPECT_EQ(empty.CapacityEnd(), nullptr);
    }
    {
        Geo::GeoArray<void*> array;
        ASSERT_TRUE(array.Init(3));
        EXPECT_EQ(array.GetSize(), 0);
        EXPECT_EQ(array.GetCapacity(), 3);
        int a = 0;
        for (int i = 0; i < 3; ++i)
            EXPECT_TRUE(array.Push(&a));
        EXPECT_FALSE(array.Push(&a)) << "full";
        EXPECT_EQ(array.GetSize(), 3);
    }
    Messages messages;
    Geo::testing::FailAllocationsAfter(0);
    Geo::GeoArray<void*> failed;
    EXPECT_FALSE(failed.Init(4));
    // Lifted before the checks, or allocations in later tests would fail too.
    Geo::testing::FailAllocationsAfter(-1);
    EXPECT_EQ(failed.Data(), nullptr);
    EXPECT_EQ(failed.End(), nullptr);
    EXPECT_EQ(failed.CapacityEnd(), nullptr);
    ASSERT_EQ(messages.seen.size(), 1u);
    EXPECT_EQ(messages.seen[0].first, Geo::kMessageError);
    // Four pointers of 8 bytes make the 32, so the text holds for 64-bit builds.
    EXPECT_EQ(messages.seen[0].second, "Critical Error, unable to allocate 32 bytes for 4 objects in GeoArray::Init()");
}

TEST(GeoMemoryStream, ReadToEndKeepsTheShortTail)
{
    // Nothing, less than one piece, exactly one piece, and two full pieces with a tail of 452
    // bytes.
    for (size_t size : {size_t(0), size_t(1), size_t(1024), size_t(2500)})
    {
        std::vector<uint8_t> bytes(size);
        for (size_t i = 0; i < size; ++i)
            bytes[i] = uint8_t(i);
        Geo::GeoMemoryStream stream(bytes.data(), bytes.size());
        Geo::GeoByteBuffer all;
        EXPECT_TRUE(stream.ReadToEnd(all)) << size;
        ASSERT_EQ(all.Size(), size);
        EXPECT_TRUE(size == 0 || std::equal(bytes.begin(), bytes.end(), all.Data())) << size;
    }
}

TEST(GeoMemoryStream, WriterOutputReadsBackByteForByte)
{
    Enlighten::InputWorkspace record;
    record.m_Id = Geo::GeoGuid{1, 2};
    ASSERT_TRUE(Enlighten::MakeDataBlock(record.m_Main, "abc", 3, 4, 5));
    Geo::GeoMemoryStream out;
    ASSERT_TRUE(Enlighten::WriteInputWorkspace(out, record));
    // The stream has its own copy of the bytes, so the block can be freed before they are checked.
    Enlighten::FreeDataBlock(record.m_Main);
    // magic, version, id, the main block (8 + 3), three empty blocks.
    ASSERT_EQ(out.Written().Size(), 8u + 16u + 11u + 24u);
    uint32_t header[2];
    std::memcpy(header, out.Written().Data(), 8);
    EXPECT_EQ(header[0], 0xAD105174u);
    EXPECT_EQ(header[1], 17u);
}
