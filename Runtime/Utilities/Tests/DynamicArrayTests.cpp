/*
 * Checks dynamic_array: growth, ownership of its buffer, element lifetimes and editing. An array
 * either owns its buffer or wraps one from the caller, which it leaves to the caller and replaces
 * with its own when it must grow. The routines that take raw() work without the element type, so
 * size and alignment are passed in or implied by the routine's name. Several tests insert a value
 * that lives in the array being changed, which has to survive the move of the elements.
 */
#include "Runtime/Utilities/DynamicArray.h"
#include "Runtime/Utilities/CoreString.h"

#include <gtest/gtest.h>

TEST(DynamicArray, PushBackDoublesCapacity)
{
    dynamic_array<int> a(kMemTempAlloc);
    // The capacity after each push: it doubles whenever the array is full, so the ninth push takes
    // it from 8 to 16.
    const size_t expected[] = { 1, 2, 4, 4, 8, 8, 8, 8, 16 };
    for (int i = 0; i < 9; ++i)
    {
        a.push_back(i);
        EXPECT_EQ(expected[i], a.capacity()) << i;
    }
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(i, a[i]);
    EXPECT_EQ(kMemTempAlloc, a.get_memory_label());
}

TEST(DynamicArray, ExternalBufferIsCopiedOnGrowthAndNeverFreed)
{
    struct Case { size_t size; size_t capacity; size_t grown; };
    // Full buffers of 0 and 3 must grow, to 1 and 6. In the last case two of four slots are in
    // use, so the push fits and the array goes on using the caller's buffer.
    const Case cases[] = { { 0, 0, 1 }, { 3, 3, 6 }, { 2, 4, 4 } };
    for (const Case& c : cases)
    {
        int buffer[4] = { 10, 11, 12, 13 };
        {
            dynamic_array<int> a(buffer, c.size, c.capacity);
            EXPECT_FALSE(a.owns_data());
            a.push_back(99);
            EXPECT_EQ(c.grown, a.capacity());
            EXPECT_EQ(c.size + 1, a.size());
            for (size_t i = 0; i < c.size; ++i)
                EXPECT_EQ(buffer[i], a[i]);
            EXPECT_EQ(99, a.back());
            if (c.size == c.capacity)
            {
                EXPECT_TRUE(a.owns_data());
                EXPECT_NE(buffer, a.data());
            }
        }
        // The wrapped buffer is untouched apart from a push that fit in place.
        EXPECT_EQ(10, buffer[0]);
        // Checks stop at index 1 because the third case writes 99 into buffer[2].
        EXPECT_EQ(11, buffer[1]);
    }
}

TEST(DynamicArray, ExternalBufferOfOwningElementsIsCopiedByValue)
{
    // Both texts are longer than 15 characters and so own heap blocks. A plain byte copy would
    // leave two owners for one block.
    core::string owned[2] = { core::string("a heap string owned by the caller"), core::string("second heap string here") };
    {
        dynamic_array<core::string> a(owned, 2, 2);
        a.push_back(core::string("third"));
        EXPECT_TRUE(a.owns_data());
        EXPECT_EQ(4u, a.capacity());
        // Different addresses with equal text show that growth copied the strings; the caller's
        // originals must outlive the array unchanged.
        EXPECT_NE(owned[0].c_str(), a[0].c_str());
        EXPECT_EQ(owned[0], a[0]);
    }
    EXPECT_EQ(core::string("a heap string owned by the caller"), owned[0]);
    EXPECT_EQ(core::string("second heap string here"), owned[1]);
}

TEST(DynamicArray, ResizeBufferExactOrDoubling)
{
    struct Case { bool exact; size_t request; size_t expected; };
    // Starting from 4: a request of 5 gives 8 when doubling and 5 when exact, while 20 is beyond 2
    // x 4 and is taken as it is.
    const Case cases[] = { { false, 5, 8 }, { true, 5, 5 }, { false, 20, 20 } };
    for (const Case& c : cases)
    {
        dynamic_array<int> a;
        a.reserve(4);
        ASSERT_EQ(4u, a.capacity());
        DynamicArrayResizeBuffer(a.raw(), c.request, c.exact, sizeof(int), alignof(int));
        EXPECT_EQ(c.expected, a.capacity()) << c.request << " exact " << c.exact;
    }
}

TEST(DynamicArray, ByteRoutines)
{
    dynamic_array<uint8_t> bytes;
    DynamicArrayConstructBytes(bytes.raw(), 3, kMemTempAlloc);
    EXPECT_EQ(3u, bytes.size());
    EXPECT_EQ(3u, bytes.capacity());
    // Values are set by hand so that the check does not rely on what the construct routine leaves
    // in the bytes.
    bytes[0] = 1; bytes[1] = 2; bytes[2] = 3;
    // Grows from 3 to 6, which is also twice the old capacity, and fills just the new bytes at
    // indices 3 to 5.
    DynamicArrayResizeFillBytes(bytes.raw(), 6, 0xAB, false);
    EXPECT_EQ(6u, bytes.capacity());
    const uint8_t expected[] = { 1, 2, 3, 0xAB, 0xAB, 0xAB };
    for (size_t i = 0; i < 6; ++i)
        EXPECT_EQ(expected[i], bytes[i]);

    dynamic_array<int32_t> ints;
    DynamicArrayConstructInts(ints.raw(), 4, kMemTempAlloc);
    EXPECT_EQ(4u, ints.size());
    DynamicArrayPushBackInt(ints.raw(), 7);
    EXPECT_EQ(8u, ints.capacity());
    EXPECT_EQ(7, ints.back());

    dynamic_array<void*> pointers;
    DynamicArrayPushBackPointer(pointers.raw(), &ints);
    EXPECT_EQ(&ints, pointers[0]);

    DynamicArrayClearDealloc(ints.raw());
    EXPECT_EQ(0u, ints.size());
    EXPECT_EQ(0u, ints.capacity());
    EXPECT_EQ(nullptr, ints.data());
}

TEST(DynamicArray, SwapExchangesLabelsToo)
{
    dynamic_array<int> a(kMemTempAlloc);
    dynamic_array<int> b(kMemUtility);
    a.push_back(1);
    b.push_back(2);
    b.push_back(3);
    a.swap(b);
    EXPECT_EQ(kMemUtility, a.get_memory_label());
    EXPECT_EQ(kMemTempAlloc, b.get_memory_label());
    EXPECT_EQ(2u, a.size());
    EXPECT_EQ(1, b[0]);
}

TEST(DynamicArray, NestedArraysAndStringsAreReleased)
{
    dynamic_array<dynamic_array<int> > outer;
    for (int i = 0; i < 5; ++i)
    {
        // Growing the outer array moves the inner ones, which must keep their elements and their
        // ownership.
        outer.emplace_back();
        for (int j = 0; j <= i; ++j)
            outer.back().push_back(j);
    }
    EXPECT_EQ(5u, outer[4].size());

    dynamic_array<core::string> strings;
    strings.push_back(core::string("a text long enough to be on the heap"));
    strings.push_back(core::string("short"));
    // The array is full at sizes 2, 4 and 8. At these pushes the buffer is replaced while the
    // argument still refers to the old one, so the value must be copied before that buffer is
    // released.
    for (int i = 0; i < 10; ++i)
        strings.push_back(strings[0]);  // the source lives in the growing buffer
    EXPECT_EQ(core::string("a text long enough to be on the heap"), strings.back());
    EXPECT_EQ(core::string("short"), strings[1]);
    strings.erase(strings.begin());
    EXPECT_EQ(core::string("short"), strings[0]);
}

TEST(DynamicArray, InsertEraseAssign)
{
    dynamic_array<int> a = { 1, 2, 5 };
    const int middle[] = { 3, 4 };
    // Opens a gap of two before the 5, giving 1, 2, 3, 4, 5.
    a.insert(a.begin() + 2, middle, middle + 2);
    ASSERT_EQ(5u, a.size());
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(i + 1, a[i]);
    a.erase(a.begin(), a.begin() + 2);
    EXPECT_EQ(3, a[0]);
    // The array is 3, 4, 5 and the argument refers to its last slot. Shifting puts 4 in that slot,
    // so the value must be taken before the elements move.
    a.insert(a.begin(), a[2]);  // value from inside the array
    EXPECT_EQ(5, a[0]);
    // Fills the hole with the last element instead of shifting: 5, 3, 4, 5 becomes 5, 3, 4. The
    // first value is still 5 because the last one was 5 too.
    a.erase_swap_back(a.begin());
    EXPECT_EQ(5, a[0]);
    EXPECT_EQ(3u, a.size());

    dynamic_array<int> copy(a, kMemTempAlloc);
    EXPECT_EQ(kMemTempAlloc, copy.get_memory_label());
    EXPECT_EQ(3u, copy.size());
    // Keeps the three existing values and gives 9 to the new ones at indices 3 to 5.
    a.resize_initialized(6, 9);
    EXPECT_EQ(9, a[5]);
    a.clear_dealloc();
    EXPECT_EQ(0u, a.capacity());
}

// Erasing keeps the order of what stays; an empty range of an array that
// never had a buffer moves nothing (the sanitizers refuse a copy from null).
TEST(DynamicArray, EraseKeepsTheRestInOrderAndAnEmptyArrayStaysEmpty)
{
    dynamic_array<int> empty(kMemTempAlloc);
    EXPECT_EQ(empty.erase(empty.begin(), empty.end()), empty.begin());
    EXPECT_TRUE(empty.empty());

    dynamic_array<int> a(kMemTempAlloc);
    for (int i = 0; i < 6; ++i)
        a.push_back(i);
    // The end of the range is exclusive: indices 1 and 2 go, leaving 0, 3, 4, 5.
    a.erase(a.begin() + 1, a.begin() + 3);
    ASSERT_EQ(a.size(), 4u);
    EXPECT_EQ(a[0], 0);
    EXPECT_EQ(a[1], 3);
    EXPECT_EQ(a[3], 5);
    // A range that reaches the end has no tail to move and just shortens the array.
    a.erase(a.begin() + 2, a.end());
    EXPECT_EQ(a.size(), 2u);
    a.erase(a.begin(), a.end());
    EXPECT_TRUE(a.empty());
}
