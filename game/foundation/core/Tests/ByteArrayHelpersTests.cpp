/*
 * Checks slicing, content comparison, the null guard and the positive test on small arrays. Make
 * builds a new array at each call, so the tests can tell the same array, compared by reference,
 * from equal bytes, compared with BytesEqual.
 */
#include <gtest/gtest.h>

#include "game/foundation/core/ByteArrayHelpers.h"
#include "game/foundation/core/Tests/GameTestSupport.h"

// This file's own names: its test program compiles as one unit.
namespace ByteArrayHelpersTestsFile
{

using Game::ByteArrayHelpers;
using Bytes = mrt::Array<uint8_t>;

namespace
{
    mrt::Ref<Bytes> Make(std::initializer_list<uint8_t> values)
    {
        mrt::Ref<Bytes> a = Bytes::New(static_cast<int32_t>(values.size()));
        int32_t i = 0;
        for (uint8_t v : values)
            (*a)[i++] = v;
        return a;
    }
}

TEST(ByteArrayHelpers, SliceOfTheWholeArrayIsTheArrayItself)
{
    mrt::Ref<Bytes> four = Make({1, 2, 3, 4});
    EXPECT_EQ(ByteArrayHelpers::Slice(four, 0, 4), four);
    mrt::Ref<Bytes> middle = ByteArrayHelpers::Slice(four, 1, 2);
    EXPECT_NE(middle, four);
    EXPECT_TRUE(ByteArrayHelpers::BytesEqual(middle, Make({2, 3})));
    // Start 3 with count 0 still lies inside the four bytes and gives an empty array, not null.
    EXPECT_EQ(ByteArrayHelpers::Slice(four, 3, 0)->Length(), 0);
}

TEST(ByteArrayHelpers, SliceRefusesRangesOutsideTheArray)
{
    mrt::Ref<Bytes> four = Make({1, 2, 3, 4});
    struct Case
    {
        int32_t start, count;
    };
    // In turn: a start equal to the length, refused even with nothing to copy; a negative start; a
    // count above the length; a count that runs past the end from the middle (2 + 3 > 4); a
    // negative count.
    for (Case c : {Case{4, 0}, {-1, 1}, {0, 5}, {2, 3}, {1, -1}})
        EXPECT_THROW(ByteArrayHelpers::Slice(four, c.start, c.count), mrt::ArgumentOutOfRangeException::Throwable)
            << c.start << "," << c.count;
    // A null array raises its own error, even for the empty range.
    EXPECT_THROW(ByteArrayHelpers::Slice(nullptr, 0, 0), mrt::ArgumentNullException::Throwable);
}

TEST(ByteArrayHelpers, BytesEqual)
{
    EXPECT_TRUE(ByteArrayHelpers::BytesEqual(nullptr, nullptr));
    EXPECT_TRUE(ByteArrayHelpers::BytesEqual(Make({}), Make({})));
    // Null equals only null; an empty array is a different value.
    EXPECT_FALSE(ByteArrayHelpers::BytesEqual(Make({}), nullptr));
    // A common prefix is not enough when the lengths differ.
    EXPECT_FALSE(ByteArrayHelpers::BytesEqual(Make({1}), Make({1, 0})));
    EXPECT_FALSE(ByteArrayHelpers::BytesEqual(Make({1, 2}), Make({1, 3})));
    EXPECT_TRUE(ByteArrayHelpers::BytesEqual(Make({7, 9}), Make({7, 9})));
}

TEST(ByteArrayHelpers, RequireNotNullAndIsPositive)
{
    mrt::Ref<mrt::String> text = mrt::Str("x");
    EXPECT_EQ(ByteArrayHelpers::RequireNotNull(text), text);
    EXPECT_THROW(ByteArrayHelpers::RequireNotNull(mrt::Ref<mrt::String>()), mrt::ArgumentNullException::Throwable);
    EXPECT_TRUE(Game::NumberChecks::IsPositive(1));
    EXPECT_FALSE(Game::NumberChecks::IsPositive(0));
}

}  // namespace ByteArrayHelpersTestsFile
