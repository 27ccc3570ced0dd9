/*
 * These tests check a hash table that remembers collision results by voxel and dominant direction.
 * A position is divided into cells four times taller than wide, the cell is hashed, and a
 * direction index from 0 to 5 is mixed into the key. Store and Lookup build that key themselves,
 * while FindValue takes one already computed. The four-lane functions must agree exactly with the
 * single ones, so the tests compare them lane by lane over edge values. Growth, overwriting,
 * starting afresh when full and clearing are checked through the size, the bucket count and later
 * look-ups.
 */
#include "Runtime/Utilities/ParticleCollisionCache.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstring>
#include <limits>

#include "Runtime/Utilities/CityHash.h"

namespace
{
// Each field starts at -7, a value the helper below does not store in these tests, so a look-up
// that writes nothing can be told from one that does.
struct CacheProbe
{
    float first[3] = {-7.0f, -7.0f, -7.0f};
    float second[3] = {-7.0f, -7.0f, -7.0f};
    std::int32_t a = -7;
    std::int32_t b = -7;
};

// The array references keep the length of three in the type and also let a test pass a braced list
// directly.
bool Probe(const ParticleCollisionCache& cache, const float (&p)[3], const float (&d)[3], CacheProbe& out, float voxel = 1.0f)
{
    return cache.Lookup(p, d, out.first, out.second, out.a, out.b, voxel);
}

// The stored value is derived from `id`, so a look-up reveals which Store it came from: id 5 gives
// the vectors (0, 1, 0) and (5, 0, 0) and the integers 5 and 6.
void Put(ParticleCollisionCache& cache, const float (&p)[3], const float (&d)[3], std::int32_t id, float voxel = 1.0f)
{
    const float n[3] = {0.0f, 1.0f, 0.0f};
    const float c[3] = {float(id), 0.0f, 0.0f};
    EXPECT_TRUE(cache.Store(p, d, n, c, id, id + 1, voxel));
}
} // namespace

TEST(ParticleCollisionCache, SameVoxelAndDirectionShareAnEntryOppositeSignDoesNot)
{
    ParticleCollisionCache cache;
    Put(cache, {0.1f, 0.2f, 0.3f}, {2.0f, 0.5f, -1.0f}, 5);
    CacheProbe out;
    // Both positions fall in cell (0, 0, 0), since 3.9 / 4 still floors to 0, and X is the largest
    // component of both directions with a positive sign. The last probe stays in that cell but
    // points along negative X, which makes another key.
    ASSERT_TRUE(Probe(cache, {0.9f, 3.9f, 0.7f}, {1.0f, 0.9f, 0.0f}, out));
    EXPECT_EQ(5, out.a);
    EXPECT_EQ(6, out.b);
    EXPECT_EQ(0.0f, out.first[0]);
    EXPECT_EQ(1.0f, out.first[1]);
    EXPECT_EQ(5.0f, out.second[0]);
    EXPECT_FALSE(Probe(cache, {0.9f, 0.2f, 0.7f}, {-1.0f, 0.9f, 0.0f}, out));
}

TEST(ParticleCollisionCache, VoxelsAreFourTimesTall)
{
    const float d[3] = {1.0f, 0.0f, 0.0f};
    const float low[3] = {0.2f, 0.5f, 0.2f}, high[3] = {0.2f, 3.5f, 0.2f}, above[3] = {0.2f, 4.5f, 0.2f};
    const float x0[3] = {0.5f, 0.0f, 0.0f}, x1[3] = {1.5f, 0.0f, 0.0f};
    // With voxel size 1 the height is 4: 3.5 / 4 = 0.875 floors to 0 like the low point, while 4.5
    // / 4 = 1.125 lands in cell 1.
    EXPECT_EQ(ParticleCollisionCache::ComputeKey(low, d, 1.0f), ParticleCollisionCache::ComputeKey(high, d, 1.0f));
    EXPECT_NE(ParticleCollisionCache::ComputeKey(low, d, 1.0f), ParticleCollisionCache::ComputeKey(above, d, 1.0f));
    EXPECT_NE(ParticleCollisionCache::ComputeKey(x0, d, 1.0f), ParticleCollisionCache::ComputeKey(x1, d, 1.0f));
    // Negative positions floor away from zero.
    const float m[3] = {-0.5f, 0.0f, 0.0f};
    // -0.5 belongs to cell -1. Truncating toward zero would put it in cell 0 together with 0.5,
    // and the two sides of the origin would share results.
    EXPECT_NE(ParticleCollisionCache::ComputeKey(m, d, 1.0f), ParticleCollisionCache::ComputeKey(x0, d, 1.0f));
}

// The index is twice the axis of the largest magnitude, plus one unless that component is greater
// than zero. That is why the zero vector gives 1: the tie goes to X, and 0 is not positive. A NaN
// fails its comparisons, so {nan, 0, 0} passes over X, Y wins its tie with Z, and the result is 2
// + 1 = 3.
TEST(ParticleCollisionCache, DirectionIndexTable)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        float d[3];
        std::uint32_t index;
    } cases[] = {
        {{0.0f, 0.0f, 0.0f}, 1},   {{1.0f, 0.0f, 0.0f}, 0},  {{-1.0f, 0.0f, 0.0f}, 1}, {{0.0f, 2.0f, 1.0f}, 2},
        {{0.0f, -2.0f, 1.0f}, 3},  {{0.0f, 1.0f, 3.0f}, 4},  {{0.5f, 1.0f, -3.0f}, 5}, {{1.0f, 1.0f, 1.0f}, 0},
        {{0.0f, 1.0f, 1.0f}, 2},   {{nan, 0.0f, 0.0f}, 3},   {{0.0f, 0.0f, nan}, 5},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.index, ParticleCollisionCache::DirectionIndex(c.d)) << c.d[0] << " " << c.d[1] << " " << c.d[2];
}

TEST(ParticleCollisionCache, StoringTwiceKeepsOneEntryWithTheSecondValue)
{
    ParticleCollisionCache cache;
    // An empty cache reports a single bucket. The first Store moves it to 64.
    EXPECT_EQ(1u, cache.bucket_count());
    Put(cache, {0.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, 1);
    EXPECT_EQ(64u, cache.bucket_count());
    // 0.3 floors to the same cell as 0, so this replaces the value under the existing key and the
    // size does not rise.
    Put(cache, {0.3f, 0.3f, 0.3f}, {0.0f, 1.0f, 0.0f}, 2);
    EXPECT_EQ(1u, cache.size());
    CacheProbe out;
    ASSERT_TRUE(Probe(cache, {0.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, out));
    EXPECT_EQ(2, out.a);
}

TEST(ParticleCollisionCache, GrowsAtTwoThirdsAndStartsAfreshWhenFull)
{
    ParticleCollisionCache cache;
    const float d[3] = {1.0f, 0.0f, 0.0f};
    for (int i = 0; i < 1000; ++i)
    {
        Put(cache, {float(i), 0.0f, 0.0f}, d, i);
        // The load never exceeds two thirds, written with products to avoid fractions: 64 buckets
        // may hold 42 entries (126 <= 128) but not 43 (129 > 128).
        ASSERT_LE(cache.size() * 3, cache.bucket_count() * 2) << i;
    }
    EXPECT_EQ(1000u, cache.size());
    // Filling up needs a separate voxel for each i, which float(i) provides as long as the integer
    // is exactly representable, up to 2^24.
    for (size_t i = cache.size(); i < ParticleCollisionCache::kMaxEntries; ++i)
        Put(cache, {float(i), 0.0f, 0.0f}, d, int(i));
    EXPECT_EQ(ParticleCollisionCache::kMaxEntries, cache.size());
    // A present key is still only overwritten.
    Put(cache, {3.0f, 0.0f, 0.0f}, d, 33);
    EXPECT_EQ(ParticleCollisionCache::kMaxEntries, cache.size());
    // A negative X has not been used so far, so this key is new. At the limit, a new key empties
    // the table first and is then its only entry.
    Put(cache, {-5.0f, 0.0f, 0.0f}, d, 7);
    EXPECT_EQ(1u, cache.size());
    CacheProbe out;
    EXPECT_TRUE(Probe(cache, {-5.0f, 0.0f, 0.0f}, d, out));
    cache.Clear();
    EXPECT_EQ(0u, cache.size());
    EXPECT_EQ(1u, cache.bucket_count());
}

TEST(ParticleCollisionCache, AbsentKeyLeavesTheOutputsUntouched)
{
    ParticleCollisionCache cache;
    CacheProbe out;
    // The first miss is on a cache that has stored nothing, the second on one that has buckets but
    // not this key. Both must return false without writing.
    EXPECT_FALSE(Probe(cache, {0.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, out));
    Put(cache, {0.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, 4);
    EXPECT_FALSE(Probe(cache, {9.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, out));
    EXPECT_EQ(-7, out.a);
    EXPECT_EQ(-7, out.b);
    EXPECT_EQ(-7.0f, out.first[0]);
    EXPECT_EQ(-7.0f, out.second[2]);
}

TEST(ParticleCollisionCache, FarAndNaNPositionsStayInTheOuterVoxels)
{
    const float d[3] = {1.0f, 0.0f, 0.0f};
    const float far1[3] = {1e30f, -1e30f, 0.0f}, far2[3] = {3e38f, -3e38f, 0.0f};
    // Both far points lie beyond the 32-bit cell range on X and Y, so they are held to the same
    // outermost cells and share a key.
    EXPECT_EQ(ParticleCollisionCache::ComputeKey(far1, d, 1.0f), ParticleCollisionCache::ComputeKey(far2, d, 1.0f));
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float bad[3] = {nan, nan, nan};
    ParticleCollisionCache cache;
    const float n[3] = {0.0f, 1.0f, 0.0f};
    // A NaN position is accepted like any other and occupies one entry.
    EXPECT_TRUE(cache.Store(bad, d, n, n, 1, 1, 0.5f));
    EXPECT_EQ(1u, cache.size());
}

// The key is CityHash64 of the voxel's three integers as 12 bytes of
// memory, XOR the direction index, for voxels of either sign, the outer
// voxels and every direction.
TEST(ParticleCollisionCache, KeyIsTheHashOfTheVoxelBytesXorTheDirection)
{
    // In the second row the voxel is 0.5 and its height 2: -0.25 / 0.5 = -0.5 floors to -1, -5 / 2
    // = -2.5 floors to -3, and 3.5 / 0.5 is 7. Its direction, negative Y, has index 3.
    const struct
    {
        float p[3];
        float d[3];
        float voxel;
        std::int32_t cell[3];
    } cases[] = {
        {{0.25f, 0.5f, 0.75f}, {1.0f, 0.0f, 0.0f}, 1.0f, {0, 0, 0}},
        {{-0.25f, -5.0f, 3.5f}, {0.0f, -2.0f, 0.0f}, 0.5f, {-1, -3, 7}},
        {{1e30f, -1e30f, -123456.0f}, {0.0f, 0.0f, 3.0f}, 1.0f, {INT32_MAX, INT32_MIN, -123456}},
        {{7.9f, 40.0f, -0.01f}, {0.0f, 0.0f, -1.0f}, 2.0f, {3, 5, -1}},
    };
    for (const auto& c : cases)
    {
        unsigned char bytes[12];
        std::memcpy(bytes, c.cell, sizeof(bytes));
        // The index is at most 5, so the XOR changes only the lowest three bits of the hash. The
        // six directions of one cell therefore have six different keys.
        const std::uint64_t expected = CityHash64(bytes, sizeof(bytes)) ^ std::uint64_t(ParticleCollisionCache::DirectionIndex(c.d));
        EXPECT_EQ(expected, ParticleCollisionCache::ComputeKey(c.p, c.d, c.voxel)) << c.p[0] << " " << c.p[1] << " " << c.p[2];
    }
}

// The voxel of each axis is floor(p / s) held to the 32-bit range (NaN to
// the lowest), the same for one key at a time and four: values at the
// edges of the range, of exact integers and of the rounding of fractions.
TEST(ParticleCollisionCache, FourKeysAtATimeAreTheKeysOneAtATime)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // Several values sit right at a limit: 8388607.5 is the largest float with a fractional part,
    // 2147483520 the largest below 2^31, and -2147483904 the next one below -2^31. 16777217 cannot
    // be represented and becomes 16777216.
    const float values[] = {0.0f,          -0.0f,         0.5f,          -0.5f,        -1.0f,         1.0f,
                            -1e-40f,       1e-40f,        8388607.5f,    -8388607.5f,  16777217.0f,   -16777216.0f,
                            2147483520.0f, 2147483648.0f, -2147483648.0f, -2147483904.0f, inf,         -inf,
                            nan,           -3.75f,        123456.7f,     -0.999999f};
    // Reference for one axis. The range is tested before the cast because converting an
    // out-of-range float to an integer is undefined. Both tests are negated, so a NaN fails the
    // first comparison and returns INT32_MIN.
    const auto voxelOf = [](float v) {
        const float f = std::floor(v);
        if (!(f > -2147483648.0f))
            return INT32_MIN;
        if (!(f < 2147483648.0f))
            return INT32_MAX;
        return std::int32_t(f);
    };
    // One direction per lane, so the lanes differ in their index as well as in their cell.
    const float directions[4][3] = {{0.0f, -1.0f, 0.0f}, {2.0f, 1.0f, 0.0f}, {0.0f, 0.0f, -3.0f}, {nan, nan, nan}};
    const size_t n = sizeof(values) / sizeof(values[0]);
    // Powers of two (divided as products by the reciprocal) down to the
    // smallest normal one, and sizes divided: others, a subnormal one, and
    // powers whose reciprocal (or whose height's) is not normal.
    for (const float voxel : {1.0f, 0.5f, 0.25f, 0.3f, 1.17549435e-38f, 5.9e-39f, 8.50705917e37f, 4.2535296e37f, 3e38f})
        for (size_t first = 0; first < n; ++first)
        {
            float x[4], y[4], z[4], dx[4], dy[4], dz[4];
            std::uint64_t one[4];
            for (int k = 0; k < 4; ++k)
            {
                // Scaled so that the quotient is the value itself.
                x[k] = values[(first + size_t(k)) % n] * voxel;
                y[k] = values[(first + 7 + size_t(k)) % n] * 4.0f * voxel;
                z[k] = values[(first + 13 + size_t(k)) % n] * voxel;
                dx[k] = directions[k][0];
                dy[k] = directions[k][1];
                dz[k] = directions[k][2];
                const float p[3] = {x[k], y[k], z[k]};
                one[k] = ParticleCollisionCache::ComputeKey(p, directions[k], voxel);
                // The expected cell comes from the computed quotient and not from `values`,
                // because scaling can round or overflow. With a voxel of 3e38, for example, 4 *
                // voxel is infinite and a finite Y divides to zero.
                const std::int32_t cell[3] = {voxelOf(x[k] / voxel), voxelOf(y[k] / (4.0f * voxel)), voxelOf(z[k] / voxel)};
                unsigned char bytes[12];
                std::memcpy(bytes, cell, sizeof(bytes));
                EXPECT_EQ(CityHash64(bytes, sizeof(bytes)) ^ std::uint64_t(ParticleCollisionCache::DirectionIndex(directions[k])), one[k])
                    << x[k] << " " << y[k] << " " << z[k] << " voxel " << voxel;
            }
            std::uint64_t four[4];
            // The single keys were checked against the reference above, so a mismatch from here on
            // is a difference between the two ways of computing.
            ParticleCollisionCache::ComputeKeys4(x, y, z, dx, dy, dz, voxel, four);
            for (int k = 0; k < 4; ++k)
                EXPECT_EQ(one[k], four[k]) << x[k] << " " << y[k] << " " << z[k] << " voxel " << voxel;
        }
}

// The direction index four at a time is the one at a time: ties between
// axes (X before Y before Z), zeros of either sign, NaN and infinite
// components.
TEST(ParticleCollisionCache, FourDirectionsAtATimeAreTheDirectionsOneAtATime)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const float directions[][3] = {
        {1.0f, 0.0f, 0.0f},  {-1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f},  {0.0f, -1.0f, 0.0f}, {0.0f, 0.0f, 1.0f},   {0.0f, 0.0f, -1.0f},
        {1.0f, 1.0f, 1.0f},  {-1.0f, 1.0f, 1.0f}, {0.5f, -1.0f, 1.0f}, {0.5f, 1.0f, -1.0f}, {0.0f, 0.0f, 0.0f},   {-0.0f, -0.0f, -0.0f},
        {nan, 1.0f, 0.5f},   {1.0f, nan, 2.0f},   {1.0f, 2.0f, nan},   {nan, nan, -1.0f},   {nan, nan, nan},      {inf, -inf, 1.0f},
        {-inf, 1.0f, inf},   {1e-30f, -1e-31f, 0.0f}, {3.0f, -3.0f, 2.0f}, {2.0f, -3.0f, -3.0f},
    };
    const size_t n = sizeof(directions) / sizeof(directions[0]);
    // One position for all lanes, so any difference between keys must come from the direction.
    const float p[3] = {0.3f, 1.1f, -2.6f};
    for (size_t first = 0; first < n; ++first)
    {
        float x[4], y[4], z[4], dx[4], dy[4], dz[4];
        for (size_t k = 0; k < 4; ++k)
        {
            // Wrapping with the modulo sends each direction through all four lanes, next to
            // different neighbours.
            const float* d = directions[(first + k) % n];
            x[k] = p[0];
            y[k] = p[1];
            z[k] = p[2];
            dx[k] = d[0];
            dy[k] = d[1];
            dz[k] = d[2];
        }
        std::uint64_t four[4];
        ParticleCollisionCache::ComputeKeys4(x, y, z, dx, dy, dz, 0.5f, four);
        for (size_t k = 0; k < 4; ++k)
            EXPECT_EQ(ParticleCollisionCache::ComputeKey(p, directions[(first + k) % n], 0.5f), four[k]) << "direction " << (first + k) % n;
    }
}

// Four look-ups at a time answer as one at a time, through runs of one
// voxel and direction (answered once), a direction or a voxel changing
// inside a run, absent voxels, NaN positions and directions, the next call
// continuing the last one's run, and a last group of fewer lanes.
TEST(ParticleCollisionCache, FourLookupsAtATimeAreTheLookupsOneAtATime)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    ParticleCollisionCache cache;
    // With voxel size 0.5 the cells are 0.5 wide and 2 tall. Entries 1 and 2 share cell (0, 0, 0)
    // and differ in the sign of Y, entry 3 is in cell (1, 0, 0), and entry 4 is in the lowest cell
    // on all axes.
    Put(cache, {0.2f, 0.5f, 0.2f}, {0.0f, -1.0f, 0.0f}, 1, 0.5f);
    Put(cache, {0.2f, 0.5f, 0.2f}, {0.0f, 1.0f, 0.0f}, 2, 0.5f);
    Put(cache, {0.7f, 0.5f, 0.2f}, {0.0f, -1.0f, 0.0f}, 3, 0.5f);
    Put(cache, {nan, nan, nan}, {nan, nan, nan}, 4, 0.5f);
    struct Lane
    {
        float p[3];
        float d[3];
    };
    // Fifteen lanes make three full groups and one of three. The lane with NaN in X alone is
    // absent, because only its X cell matches entry 4, while the two lanes made wholly of NaN find
    // that entry.
    const Lane lanes[] = {
        {{0.1f, 0.1f, 0.1f}, {0.0f, -2.0f, 0.0f}}, {{0.3f, 1.9f, 0.4f}, {0.1f, -1.0f, 0.0f}}, // one voxel and direction
        {{0.3f, 1.9f, 0.4f}, {0.1f, 1.0f, 0.0f}},  {{0.3f, 1.9f, 0.4f}, {0.0f, -1.0f, 0.0f}}, // the direction flips and back
        {{0.6f, 0.5f, 0.2f}, {0.0f, -1.0f, 0.0f}}, {{0.9f, 0.5f, 0.4f}, {0.0f, -1.0f, 0.0f}}, // the next voxel
        {{5.0f, 0.5f, 0.2f}, {0.0f, -1.0f, 0.0f}}, {{5.1f, 0.5f, 0.2f}, {0.0f, -1.0f, 0.0f}}, // absent twice
        {{nan, 0.5f, 0.2f}, {0.0f, -1.0f, 0.0f}},  {{nan, nan, nan}, {nan, nan, nan}},        // NaN
        {{nan, nan, nan}, {nan, nan, nan}},        {{0.1f, 0.1f, 0.1f}, {0.0f, -2.0f, 0.0f}}, //
        {{0.1f, 0.1f, 0.1f}, {0.0f, -2.0f, 0.0f}}, {{0.2f, 0.2f, 0.2f}, {0.0f, -2.0f, 0.0f}}, // a run over two calls
        {{0.2f, 0.2f, 0.2f}, {0.0f, -2.0f, 0.0f}},
    };
    const size_t n = sizeof(lanes) / sizeof(lanes[0]);
    // Declared outside the loop so that the last run of one call is known to the next: lane 11
    // ends the third group with the same key that lanes 12 to 14 carry on. Nothing is stored in
    // the cache while it is in use.
    ParticleCollisionCache::RecentLookup recent;
    for (size_t g = 0; g < n; g += 4)
    {
        const size_t count = std::min<size_t>(4, n - g);
        float x[4] = {}, y[4] = {}, z[4] = {}, dx[4] = {}, dy[4] = {}, dz[4] = {};
        for (size_t k = 0; k < count; ++k)
        {
            x[k] = lanes[g + k].p[0];
            y[k] = lanes[g + k].p[1];
            z[k] = lanes[g + k].p[2];
            dx[k] = lanes[g + k].d[0];
            dy[k] = lanes[g + k].d[1];
            dz[k] = lanes[g + k].d[2];
        }
        const ParticleCollisionCacheValue untouched = {};
        // The address of a local marks lanes that were not written. Null could not do that, since
        // it is the answer for an absent key.
        const ParticleCollisionCacheValue* four[4] = {&untouched, &untouched, &untouched, &untouched};
        cache.FindValues4(x, y, z, dx, dy, dz, 0.5f, count, four, recent);
        for (size_t k = 0; k < 4; ++k)
        {
            if (k >= count)
            {
                EXPECT_EQ(&untouched, four[k]) << "lane " << g + k;
                continue;
            }
            const ParticleCollisionCacheValue* one = cache.FindValue(ParticleCollisionCache::ComputeKey(lanes[g + k].p, lanes[g + k].d, 0.5f));
            // Pointers are compared, so both ways must arrive at the same stored entry and not
            // merely at equal contents.
            EXPECT_EQ(one, four[k]) << "lane " << g + k;
        }
    }
    // The cases meet present and absent voxels.
    const ParticleCollisionCacheValue* first = cache.FindValue(ParticleCollisionCache::ComputeKey(lanes[0].p, lanes[0].d, 0.5f));
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(1, first->firstInteger);
    EXPECT_EQ(nullptr, cache.FindValue(ParticleCollisionCache::ComputeKey(lanes[6].p, lanes[6].d, 0.5f)));
    ASSERT_NE(nullptr, cache.FindValue(ParticleCollisionCache::ComputeKey(lanes[9].p, lanes[9].d, 0.5f)));
    EXPECT_EQ(4, cache.FindValue(ParticleCollisionCache::ComputeKey(lanes[9].p, lanes[9].d, 0.5f))->firstInteger);
}

// Look-ups answer from the buckets whatever the table's size: every stored
// key is found through each growth, the start afresh and a clear, and keys
// never stored are not.
TEST(ParticleCollisionCache, EveryStoredKeyIsFoundThroughGrowthAndClears)
{
    ParticleCollisionCache cache;
    const float d[3] = {0.0f, -1.0f, 0.0f};
    CacheProbe out;
    // Maps i to its own cell, 50 to a row: i = 123 gives x = 23 and y = 2 * 4 = 8, which is cell
    // (23, 2, 0). The factor 4 matches the voxel height, so each row is one cell higher.
    const auto at = [](int i) { return std::array<float, 3>{float(i % 50), float(i / 50) * 4.0f, 0.5f}; };
    const auto probe = [&](int i, const float (&dir)[3]) {
        const std::array<float, 3> p = at(i);
        const float q[3] = {p[0], p[1], p[2]};
        return Probe(cache, q, dir, out);
    };
    const float up[3] = {0.0f, 1.0f, 0.0f};
    for (int i = 0; i < 3000; ++i)
    {
        const std::array<float, 3> p = at(i);
        Put(cache, {p[0], p[1], p[2]}, d, i);
        // i & (i + 1) is zero when i + 1 is a power of two, so the full sweep runs after 1, 2, 4
        // and so on up to 2048 entries, and once more at the end. Sweeping after every Store would
        // take millions of look-ups.
        if ((i & (i + 1)) == 0 || i == 2999)
            for (int j = 0; j <= i; ++j)
            {
                ASSERT_TRUE(probe(j, d)) << j << " after " << i;
                EXPECT_EQ(j, out.a);
                // The same cell with the opposite direction must miss. So must j + 3000, which
                // lies in row 60 or higher while the stored keys end at row 59.
                EXPECT_FALSE(probe(j, up)) << j << " after " << i;
                EXPECT_FALSE(probe(j + 3000, d)) << j << " after " << i;
            }
    }
    cache.Clear();
    EXPECT_FALSE(probe(0, d));
    Put(cache, {0.0f, 0.0f, 0.5f}, d, 9);
    EXPECT_TRUE(probe(0, d));
    // Index 1 was stored before the clear, so finding it here would mean an old bucket had
    // survived.
    EXPECT_FALSE(probe(1, d));
}
