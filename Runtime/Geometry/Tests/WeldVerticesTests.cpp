/*
 * Exercises WeldVertices through its three arrays at once: the compacted positions, the rewritten
 * indices and the map from old to new vertex numbers. The cases cover merging, signed zeros and
 * NaNs, input without duplicates, empty input and indices past the positions. The return value is
 * checked together with the arrays, since false promises that positions and indices are untouched.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <type_traits>
#include <vector>

#include "Runtime/Geometry/WeldVertices.h"

namespace
{
// The type_identity_t keeps the list out of template deduction, so T comes from the array alone.
// Without it, {0, 1, 2} would deduce int and clash with an array of uint32_t.
template<class T>
void Set(dynamic_array<T>& array, std::initializer_list<std::type_identity_t<T>> values)
{
    array.assign(values.begin(), values.end());
}

// The arrays for one call. The remap starts empty, and its size is set by the call.
struct WeldInput
{
    dynamic_array<Vector3f> positions{kMemTempAlloc};
    dynamic_array<uint32_t> indices{kMemTempAlloc};
    dynamic_array<int32_t> remap{kMemTempAlloc};
};

TEST(WeldVertices, DuplicatesMergeIntoTheFirstAndTheIndicesFollow)
{
    WeldInput in;
    Set(in.positions, {Vector3f(0, 0, 0), Vector3f(0, 0, 0), Vector3f(1, 0, 0)});
    Set(in.indices, {0, 1, 2});
    EXPECT_TRUE(WeldVertices(in.positions, in.indices, in.remap));
    ASSERT_EQ(in.positions.size(), 2u);
    EXPECT_EQ(in.positions[1], Vector3f(1, 0, 0));
    // The remap is indexed by old vertex number: 0 and 1 both go to 0, and old vertex 2 moves down
    // to 1.
    EXPECT_EQ(std::vector<int32_t>(in.remap.begin(), in.remap.end()), (std::vector<int32_t>{0, 0, 1}));
    EXPECT_EQ(std::vector<uint32_t>(in.indices.begin(), in.indices.end()), (std::vector<uint32_t>{0, 0, 1}));
}

TEST(WeldVertices, TwoTrianglesOfSixVerticesShareTheirEdge)
{
    WeldInput in;
    // Vertex 3 repeats 0 and vertex 4 repeats 2, so vertex 5 becomes the fourth kept one, number
    // 3.
    Set(in.positions, {Vector3f(0, 0, 0), Vector3f(0, 1, 0), Vector3f(1, 1, 0), Vector3f(0, 0, 0), Vector3f(1, 1, 0),
                         Vector3f(1, 0, 0)});
    Set(in.indices, {0, 1, 2, 3, 4, 5});
    EXPECT_TRUE(WeldVertices(in.positions, in.indices, in.remap));
    EXPECT_EQ(in.positions.size(), 4u);
    // The remap keeps one entry per old vertex, even though the positions shrink to four.
    EXPECT_EQ(in.remap.size(), 6u);
    EXPECT_EQ(std::vector<uint32_t>(in.indices.begin(), in.indices.end()), (std::vector<uint32_t>{0, 1, 2, 0, 2, 3}));
}

TEST(WeldVertices, SignedZerosMergeAndNaNsNeverMatch)
{
    WeldInput in;
    const float nan = std::nanf("");
    // Positions match by float comparison, not by bits: 0 equals -0, while a NaN differs even from
    // itself, so both NaN vertices stay.
    Set(in.positions, {Vector3f(0, -0.0f, 1), Vector3f(-0.0f, 0, 1), Vector3f(nan, 0, 0), Vector3f(nan, 0, 0)});
    Set(in.indices, {0, 1, 2, 3});
    EXPECT_TRUE(WeldVertices(in.positions, in.indices, in.remap));
    EXPECT_EQ(std::vector<int32_t>(in.remap.begin(), in.remap.end()), (std::vector<int32_t>{0, 0, 1, 2}));
    EXPECT_EQ(in.positions.size(), 3u);
}

TEST(WeldVertices, NothingToMergeLeavesEverythingAsItWas)
{
    WeldInput empty;
    // With no positions, both indices are out of range and must survive.
    Set(empty.indices, {4, 5});
    EXPECT_FALSE(WeldVertices(empty.positions, empty.indices, empty.remap));
    EXPECT_TRUE(empty.remap.empty());
    EXPECT_EQ(empty.indices[0], 4u);

    WeldInput in;
    Set(in.positions, {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0)});
    Set(in.indices, {2, 1, 0, 7});
    EXPECT_FALSE(WeldVertices(in.positions, in.indices, in.remap));
    EXPECT_EQ(in.positions.size(), 3u);
    // The remap is filled even when the call returns false, here as the identity.
    EXPECT_EQ(std::vector<int32_t>(in.remap.begin(), in.remap.end()), (std::vector<int32_t>{0, 1, 2}));
    EXPECT_EQ(std::vector<uint32_t>(in.indices.begin(), in.indices.end()), (std::vector<uint32_t>{2, 1, 0, 7}));
}

TEST(WeldVertices, AnIndexPastThePositionsIsLeftAlone)
{
    WeldInput in;
    Set(in.positions, {Vector3f(0, 0, 0), Vector3f(0, 0, 0)});
    // Index 1 follows the merge to 0; 9 has no entry in the two-element remap.
    Set(in.indices, {1, 9});
    EXPECT_TRUE(WeldVertices(in.positions, in.indices, in.remap));
    EXPECT_EQ(in.indices[0], 0u);
    EXPECT_EQ(in.indices[1], 9u);
}
}
