/*
 * Tests light probe interpolation and the stored form of the probe asset. Most interpolation tests
 * build a small lattice with known cell numbers, walk it from a chosen start cell and rebuild the
 * point from the returned weights, so a result is checked by geometry rather than against stored
 * numbers. The asset tests fill a LightProbes object with recognisable values, write it to bytes
 * and either read it back or look at fixed offsets. Update notifications go through a global
 * counter, which a scoped helper resets and connects, so counts are meaningful only while that
 * helper lives.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "Runtime/Camera/LightProbes.h"
#include "Runtime/Camera/SceneProbeContext.h"
#include "Runtime/Camera/Tests/LightProbesTestSupport.h"
#include "Runtime/Camera/Tests/LightingTestSupport.h"
#include "Runtime/BaseClasses/GlobalCallbacks.h"
#include "Runtime/serialize/ObjectSerialize.h"
#include "Runtime/serialize/TypeTree.h"
#include "Runtime/serialize/TypeTreeReadVisitor.h"

namespace LightProbesTestsFile
{

// Owns one LightProbes object and destroys it at the end of the scope, also when an ASSERT leaves
// the test early. Copying is deleted because two copies would destroy the same object twice.
struct ScopedProbes
{
    ScopedProbes() : probes(CreateObjectOfType<LightProbes>()) {}
    ~ScopedProbes() { DestroySingleObject(probes); }
    ScopedProbes(const ScopedProbes&) = delete;
    ScopedProbes& operator=(const ScopedProbes&) = delete;
    LightProbes* operator->() const { return probes; }
    LightProbes* probes;
};

// The registered callback is a plain function without an object to hold state, so the count is
// global. It sums the notifications of all LightProbes objects, not of one.
int s_Updates = 0;
void CountUpdate() { ++s_Updates; }

// Resets the count and listens for the length of a scope. Create it after the setup whose
// notifications should not count; the destructor unregisters, so later tests do not keep counting.
struct UpdateCounter
{
    UpdateCounter()
    {
        s_Updates = 0;
        GetGlobalCallbacks().Get<kGlobalCallbackLightProbesUpdated>().Register(&CountUpdate);
    }
    ~UpdateCounter() { GetGlobalCallbacks().Get<kGlobalCallbackLightProbesUpdated>().Unregister(&CountUpdate); }
};

// Two cubes' worth of lattice: 2 x 2 x 2 cubes, 48 tetrahedra inside.
void MakeLattice(LightProbeData& data) { LightProbesTest::BuildLattice(data, 2); }

// The weighted vertices of the cell (moved out along the rays by t for an
// outer cell) give the point back.
Vector3f Reconstruct(const LightProbeData& data, int32_t cellIndex, const float weights[4], float t)
{
    const Tetrahedron& cell = data.m_Tetrahedralization.m_Tetrahedra[(size_t)cellIndex];
    Vector3f sum(0, 0, 0);
    // A negative fourth index marks an outer cell, which has only three vertices. It must not be
    // used to look up a position.
    const bool outer = cell.indices[3] < 0;
    for (int i = 0; i < (outer ? 3 : 4); ++i)
    {
        Vector3f vertex = data.m_Positions[(size_t)cell.indices[i]];
        // Rays are stored per probe, so they share the vertex index with the positions. Each
        // vertex moves along its own ray by the same t before it is weighted.
        if (outer)
            vertex += data.m_Tetrahedralization.m_HullRays[(size_t)cell.indices[i]] * t;
        sum += vertex * weights[i];
    }
    return sum;
}

// No tolerance on purpose of the sign test: an exact 0, such as an outer cell's fourth weight,
// still counts as inside, while -1 does not.
bool Contains(const float weights[4])
{
    return weights[0] >= 0 && weights[1] >= 0 && weights[2] >= 0 && weights[3] >= 0;
}

TEST(LightProbes, WalkFindsTheCellHoldingThePointFromAnyStart)
{
    LightProbeData data;
    MakeLattice(data);
    const int32_t n = data.GetTetrahedronCount();
    // Worked by hand: the point lies in the unit cube starting at (1, 0, 1) with fractions (0.7,
    // 0.4, 0.2). The three differ, so it is on no cut between tetrahedra. The cell stepping x,
    // then y, then z holds it, with weights 1 - 0.7 = 0.3, 0.7 - 0.4 = 0.3, 0.4 - 0.2 = 0.2 and
    // 0.2. That is cell 30: cube 5, first of its six.
    const Vector3f point(1.7f, 0.4f, 1.2f);
    // -7 and n are not valid cells, so the walk has to pick a start itself; the others are a low
    // inner cell, another one and the last outer cell.
    for (int32_t start : {-7, n, 0, 5, n - 1})
    {
        int32_t index = start;
        float weights[4];
        data.GetInterpolationWeights(point, index, weights);
        ASSERT_GE(index, 0) << "start " << start;
        // The builder appends inner cells first, 8 cubes x 6 = 48 of them, so indices 0 to 47 are
        // inner and outer cells start at 48.
        ASSERT_LT(index, 48) << "an inner cell holds the point, start " << start;
        EXPECT_TRUE(Contains(weights)) << "start " << start;
        EXPECT_NEAR(weights[0] + weights[1] + weights[2] + weights[3], 1.0f, 1e-5f);
        const Vector3f back = Reconstruct(data, index, weights, 0.0f);
        EXPECT_NEAR(back.x, point.x, 1e-4f);
        EXPECT_NEAR(back.y, point.y, 1e-4f);
        EXPECT_NEAR(back.z, point.z, 1e-4f);
    }
}

TEST(LightProbes, PointInsideTheStartCellKeepsItsIndex)
{
    LightProbeData data;
    MakeLattice(data);
    // First, middle and last inner cell. A centroid lies strictly inside its tetrahedron with four
    // equal weights, so no neighbour can claim it and the walk must stop where it started.
    for (int32_t cell : {0, 17, 47})
    {
        // The centroid of each cell.
        Vector3f centroid(0, 0, 0);
        for (int i = 0; i < 4; ++i)
            centroid += data.m_Positions[(size_t)data.m_Tetrahedralization.m_Tetrahedra[(size_t)cell].indices[i]] * 0.25f;
        int32_t index = cell;
        float weights[4];
        data.GetInterpolationWeights(centroid, index, weights);
        EXPECT_EQ(index, cell);
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(weights[i], 0.25f, 1e-5f) << "cell " << cell << " weight " << i;
    }
}

TEST(LightProbes, PointOutsideTheHullEndsInAnOuterCellOnTheMovedTriangle)
{
    LightProbeData data;
    MakeLattice(data);
    // Three points lie beyond one or more faces of the 0 to 2 cube, and (-2, -2, -2) lies off a
    // corner, where the outer cells are spread apart only by their slanted rays.
    const Vector3f points[] = {{0.7f, 0.9f, -3.0f}, {5.0f, 1.1f, 0.6f}, {-2.0f, -2.0f, -2.0f}, {1.0f, 9.0f, 1.5f}};
    for (const Vector3f& point : points)
    {
        int32_t index = 3;
        float weights[4];
        data.GetInterpolationWeights(point, index, weights);
        ASSERT_GE(index, 48) << "an outer cell";
        const Tetrahedron& cell = data.m_Tetrahedralization.m_Tetrahedra[(size_t)index];
        ASSERT_LT(cell.indices[3], 0);
        // An outer cell blends just its triangle's three probes, so the fourth weight is exactly
        // zero and the first three carry the whole sum.
        EXPECT_EQ(weights[3], 0.0f);
        EXPECT_TRUE(Contains(weights));
        EXPECT_NEAR(weights[0] + weights[1] + weights[2], 1.0f, 1e-5f);
        // Some t >= 0 moves the triangle through the point: find it from the
        // weights' reconstruction along the first vertex's ray.
        float bestError = INFINITY;
        // The walk does not return t, so it is searched for. All three vertices move by the same t
        // along rays of unit length and the weights sum to 1, so a step of 0.001 shifts the
        // rebuilt point by at most 0.001, far below the accepted error of 0.02.
        for (float t = 0.0f; t < 20.0f; t += 0.001f)
        {
            const Vector3f back = Reconstruct(data, index, weights, t);
            bestError = std::fmin(bestError, Magnitude(back - point));
        }
        EXPECT_LT(bestError, 2e-2f) << point.x << "," << point.y << "," << point.z;
    }
}

TEST(LightProbes, InnerSideOfAnOuterFaceStepsIntoItsInnerTetrahedron)
{
    LightProbeData data;
    MakeLattice(data);
    // The first outer cell directly follows the 48 inner ones. Its neighbour 3 is the tetrahedron
    // behind its triangle.
    const int32_t outerIndex = 48;
    const Tetrahedron& outer = data.m_Tetrahedralization.m_Tetrahedra[(size_t)outerIndex];
    const Tetrahedron& inner = data.m_Tetrahedralization.m_Tetrahedra[(size_t)outer.neighbors[3]];
    Vector3f centroid(0, 0, 0);
    for (int i = 0; i < 4; ++i)
        centroid += data.m_Positions[(size_t)inner.indices[i]] * 0.25f;
    float weights[4];
    // The inner tetrahedron's centroid is on the wrong side of the triangle. The weights 0, 0, 0,
    // -1 make the fourth the only negative one, which points the walk at neighbour 3; the full
    // walk below confirms that it goes there and stops.
    GetOuterCellWeights(data, outer, centroid, weights);
    EXPECT_EQ(weights[0], 0.0f);
    EXPECT_EQ(weights[1], 0.0f);
    EXPECT_EQ(weights[2], 0.0f);
    EXPECT_EQ(weights[3], -1.0f);
    int32_t index = outerIndex;
    data.GetInterpolationWeights(centroid, index, weights);
    EXPECT_EQ(index, outer.neighbors[3]);
    EXPECT_TRUE(Contains(weights));
}

TEST(LightProbes, RootsOfTheOuterCellPolynomials)
{
    struct CubicCase
    {
        double roots[3];
        double expected;
    };
    const CubicCase cubics[] = {
        {{-3.0, 0.5, 2.0}, 0.5},   // the smallest root >= 0
        {{-3.0, -2.0, -1.0}, -1.0}, // none >= 0: the largest
        {{-0.5, 1.0, 3.0}, 1.0},
        {{1.5, 1.5, 1.5}, 1.5},   // a triple root
        {{-1.0, -1.0, 2.0}, 2.0}, // a double root
    };
    for (const CubicCase& c : cubics)
    {
        const double r0 = c.roots[0], r1 = c.roots[1], r2 = c.roots[2];
        // Expands (t - r0)(t - r1)(t - r2) into t^3 + a t^2 + b t + k. Roots -3, 0.5 and 2 give a
        // = 0.5, b = -1.5 - 6 + 1 = -6.5 and k = 3. Repeated roots react strongly to rounding,
        // which the tolerance of 1e-5 leaves room for.
        const double a = -(r0 + r1 + r2), b = r0 * r1 + r0 * r2 + r1 * r2, k = -r0 * r1 * r2;
        EXPECT_NEAR(SolveLightProbeCubic(a, b, k), c.expected, 1e-5) << r0 << " " << r1 << " " << r2;
    }
    // One real root: t^3 - 8 and t^3 + t + 2 (root -1); t^3 + 1, where the
    // first branch of the root is zero.
    EXPECT_NEAR(SolveLightProbeCubic(0.0, 0.0, -8.0), 2.0, 1e-9);
    EXPECT_NEAR(SolveLightProbeCubic(0.0, 1.0, 2.0), -1.0, 1e-9);
    EXPECT_NEAR(SolveLightProbeCubic(0.0, 0.0, 1.0), -1.0, 1e-9);

    struct QuadraticCase
    {
        float a, b, c, expected;
    };
    // The last two rows have the same roots 1 and 2 and differ in the sign of a. Both fit (-b +
    // sqrt(b^2 - 4ac)) / 2a: (3 + 1) / 2 = 2, and (-3 + 1) / -2 = 1. The cases without a usable
    // root expect 0 instead of a NaN or an infinity.
    const QuadraticCase quadratics[] = {
        {0.0f, 0.0f, 5.0f, 0.0f},   // a = b = 0
        {1.0f, 0.0f, 1.0f, 0.0f},   // negative discriminant
        {0.0f, 2.0f, -3.0f, 1.5f},  // linear
        {1.0f, -3.0f, 2.0f, 2.0f},  // (t - 1)(t - 2): the larger root for a > 0
        {-1.0f, 3.0f, -2.0f, 1.0f}, // a < 0 takes the other one
    };
    for (const QuadraticCase& q : quadratics)
        EXPECT_FLOAT_EQ(SolveLightProbeQuadratic(q.a, q.b, q.c), q.expected) << q.a << " " << q.b << " " << q.c;
}

TEST(LightProbes, DamagedIndicesEndTheWalkInsideTheArrays)
{
    // One broken index per case. Values above 3 in `slot` address the neighbours, so slot 5 is
    // neighbour 1 and slot 6 is neighbour 2.
    struct DamageCase
    {
        const char* what;
        int32_t cell;
        int slot;     // 0..3 a vertex, 4..7 a neighbour
        int32_t value;
    };
    const DamageCase cases[] = {
        {"vertex past the probes", 0, 2, 1000},
        {"negative inner vertex", 0, 1, -5},
        {"neighbour past the cells", 0, 5, 100000},
        {"negative neighbour", 0, 6, -3},
        {"outer vertex past the rays", 48, 0, 26},
    };
    for (const DamageCase& c : cases)
    {
        // Built anew for each case, so that damage from one does not reach the next.
        LightProbeData data;
        MakeLattice(data);
        Tetrahedron& cell = data.m_Tetrahedralization.m_Tetrahedra[(size_t)c.cell];
        if (c.slot < 4)
            cell.indices[c.slot] = c.value;
        else
            cell.neighbors[c.slot - 4] = c.value;
        // Vertex 26 is a valid position, the last of the 27, so on its own it would damage
        // nothing. Cutting the rays to 26 entries leaves 0 to 25 and makes the same index overrun
        // the rays only.
        if (c.cell == 48)
            data.m_Tetrahedralization.m_HullRays.resize_initialized(26);
        const Vector3f points[] = {{1.9f, 1.9f, 1.9f}, {-4.0f, 1.0f, 1.0f}, {0.1f, 0.2f, 0.05f}};
        for (const Vector3f& point : points)
        {
            // The walk starts in the damaged cell itself, so the bad index is met at once. Which
            // cell it ends in is left open: the result only has to be an existing cell with finite
            // weights.
            int32_t index = c.cell;
            float weights[4];
            data.GetInterpolationWeights(point, index, weights);
            EXPECT_GE(index, 0) << c.what;
            EXPECT_LT(index, data.GetTetrahedronCount()) << c.what;
            for (float w : weights)
                EXPECT_TRUE(std::isfinite(w)) << c.what;
        }
    }
    // Without cells there is nothing to walk.
    LightProbeData empty;
    int32_t index = 4;
    // Filled with 9 beforehand, so the zero checked below must have been written by the call.
    float weights[4] = {9, 9, 9, 9};
    empty.GetInterpolationWeights(Vector3f(0, 0, 0), index, weights);
    EXPECT_EQ(index, -1);
    EXPECT_EQ(weights[0], 0.0f);
}

TEST(LightProbes, RealtimeCoefficientsOfTheWrongSizeChangeNothing)
{
    ScopedProbes probes;
    // The number of positions, 12, is what a realtime array's size is compared with.
    probes->m_Data.m_Positions.resize_initialized(12);
    UpdateCounter counter;
    dynamic_array<SphericalHarmonicsL2> ten(10, kMemTempAlloc);
    dynamic_array<SphericalHarmonicsL2> twelve(12, kMemTempAlloc);

    probes->SetRealtimeCoefficients(&ten);
    EXPECT_EQ(probes->GetRealtimeCoefficients(), nullptr);
    EXPECT_EQ(s_Updates, 0);

    probes->SetRealtimeCoefficients(&twelve);
    // The getter returns the very address passed in, so the array is referenced, not copied. It
    // has to live for as long as it is set.
    EXPECT_EQ(probes->GetRealtimeCoefficients(), &twelve);
    EXPECT_EQ(s_Updates, 1);

    probes->SetRealtimeCoefficients(&ten);
    EXPECT_EQ(probes->GetRealtimeCoefficients(), &twelve) << "a wrong size keeps the array that is set";
    probes->SetRealtimeCoefficients(nullptr);
    EXPECT_EQ(probes->GetRealtimeCoefficients(), nullptr);
    // The count went from 1 to 2 across two calls: the refused array added nothing and the null
    // added one.
    EXPECT_EQ(s_Updates, 2);
    probes->SetRealtimeCoefficients(nullptr);
    EXPECT_EQ(s_Updates, 3) << "null is always taken";
}

// Gives each part of the asset content that can be told apart after reading. Float k of probe i is
// i + k / 100, so float 3 of probe 5 is 5.03 and a shifted or swapped element shows. The occlusion
// fields are set in different slots, 0, 1 and 2, for the same reason. ExpectSameAsset repeats the
// hashes, the 5 and the name from here, so change both together.
void FillAsset(LightProbes& probes)
{
    MakeLattice(probes.m_Data);
    const size_t count = probes.m_Data.m_Positions.size();
    probes.m_BakedCoefficients.resize_initialized(count);
    probes.m_BakedLightOcclusion.resize_initialized(count);
    for (size_t i = 0; i < count; ++i)
    {
        for (int k = 0; k < SphericalHarmonicsL2::kFloatCount; ++k)
            probes.m_BakedCoefficients[i].sh[k] = float(i) + k * 0.01f;
        probes.m_BakedLightOcclusion[i].m_ProbeOcclusionLightIndex[0] = (int32_t)i;
        probes.m_BakedLightOcclusion[i].m_Occlusion[1] = 0.25f;
        probes.m_BakedLightOcclusion[i].m_OcclusionMaskChannel[2] = 3;
    }
    probes.m_Data.m_ProbeSets.push_back(ProbeSetIndex{Hash128(7, 8), 0, (int32_t)count});
    probes.m_Data.m_NonTetrahedralizedProbeSetIndexMap.push_back(ProbeSetIndexMapEntry{Hash128(1, 2), 5});
    probes.SetName("probes");
}

// A camera's probe context hands the nodes the scene probes' SH: at a probe's
// position its own coefficients, from any starting cell.
TEST(LightProbes, TheCameraProbeContextSamplesTheSceneProbesForNodes)
{
    ScopedProbes probes;
    FillAsset(*probes.probes);
    SceneProbeContext context;
    context.lightProbes = probes.probes;
    for (uint32_t probe : {0u, 5u, 7u})
    {
        const Vector3f at = probes->m_Data.m_Positions[probe];
        // All bits set stands for no cell yet, which makes the first walk choose its own start.
        uint32_t hint = 0xFFFFFFFFu;
        LightProbeSample sample;
        context.Interpolate(at, hint, sample);
        EXPECT_NE(hint, 0xFFFFFFFFu) << "the cell it ended in is kept";
        // A probe's position is a corner shared by several cells, so no fixed cell number is
        // expected, only that the sample and the hint agree.
        EXPECT_EQ(sample.tetrahedron, hint);
        for (int k = 0; k < SphericalHarmonicsL2::kFloatCount; ++k)
            EXPECT_NEAR(sample.sh[k], probes->m_BakedCoefficients[probe].sh[k], 1e-4f) << probe << " " << k;

        context.SampleFromIndex(probe, sample);
        EXPECT_EQ(sample.sh[3], probes->m_BakedCoefficients[probe].sh[3]) << "a custom probe index is the probe itself";

        // The node fill samples at the bounds' centre through the context.
        RenderNode node;
        // Clears the light probe bits before writing 1 into them, so that the previous value does
        // not mix in and the other flags survive.
        node.rendererData.flags = (node.rendererData.flags & ~kRendererLightProbeMask) | (1u << kRendererLightProbeShift);
        node.rendererData.worldAABB = AABB(at, Vector3f(0.1f, 0.1f, 0.1f));
        // Starts from the same value as `hint` did. The same point and the same start must end in
        // the same cell, which is what the last comparison relies on.
        uint32_t cached = 0xFFFFFFFFu;
        FillRenderNodeProbeData(nullptr, cached, -1, &context, node);
        EXPECT_NEAR(node.lightProbeSample.sh[0], probes->m_BakedCoefficients[probe].sh[0], 1e-4f);
        EXPECT_EQ(cached, hint) << "the renderer's cached cell follows";
    }

    SceneProbeContext none;
    // A plausible cell number goes in, yet without probes the sample must report no cell and no
    // light.
    uint32_t hint = 3;
    LightProbeSample sample;
    none.Interpolate(Vector3f(0, 0, 0), hint, sample);
    EXPECT_EQ(sample.sh[0], 0.0f);
    EXPECT_EQ(sample.tetrahedron, 0xFFFFFFFFu) << "no probes in the scene";
}

// Expects `a` to come from FillAsset. Sizes are asserted before the cells, positions and occlusion
// are compared, because memcmp takes its length from `a` and would otherwise read past a shorter
// `b`. The comparison is bit for bit, so even a value that differs only by rounding fails. The
// rays are measured by the position count, one ray per probe.
void ExpectSameAsset(const LightProbes& a, const LightProbes& b)
{
    ASSERT_EQ(a.m_Data.m_Positions.size(), b.m_Data.m_Positions.size());
    ASSERT_EQ(a.GetTetrahedronCount(), b.GetTetrahedronCount());
    const auto& ta = a.m_Data.m_Tetrahedralization.m_Tetrahedra;
    const auto& tb = b.m_Data.m_Tetrahedralization.m_Tetrahedra;
    EXPECT_EQ(std::memcmp(ta.data(), tb.data(), ta.size() * sizeof(Tetrahedron)), 0);
    EXPECT_EQ(std::memcmp(a.m_Data.m_Tetrahedralization.m_HullRays.data(), b.m_Data.m_Tetrahedralization.m_HullRays.data(),
                          a.m_Data.m_Positions.size() * sizeof(Vector3f)), 0);
    EXPECT_EQ(std::memcmp(a.m_Data.m_Positions.data(), b.m_Data.m_Positions.data(), a.m_Data.m_Positions.size() * sizeof(Vector3f)), 0);
    EXPECT_EQ(std::memcmp(a.m_BakedCoefficients.data(), b.m_BakedCoefficients.data(),
                          a.m_BakedCoefficients.size() * sizeof(SphericalHarmonicsL2)), 0);
    ASSERT_EQ(a.m_BakedLightOcclusion.size(), b.m_BakedLightOcclusion.size());
    EXPECT_EQ(std::memcmp(a.m_BakedLightOcclusion.data(), b.m_BakedLightOcclusion.data(),
                          a.m_BakedLightOcclusion.size() * sizeof(LightProbeOcclusion)), 0);
    ASSERT_EQ(b.m_Data.m_ProbeSets.size(), 1u);
    EXPECT_EQ(b.m_Data.m_ProbeSets[0].m_Hash, Hash128(7, 8));
    EXPECT_EQ(b.m_Data.m_ProbeSets[0].m_Size, a.m_Data.m_ProbeSets[0].m_Size);
    ASSERT_EQ(b.m_Data.m_NonTetrahedralizedProbeSetIndexMap.size(), 1u);
    EXPECT_EQ(b.m_Data.m_NonTetrahedralizedProbeSetIndexMap[0].first, Hash128(1, 2));
    EXPECT_EQ(b.m_Data.m_NonTetrahedralizedProbeSetIndexMap[0].second, 5);
    EXPECT_STREQ(b.GetName(), "probes");
}

TEST(LightProbes, AssetRoundTripsThroughBothReadersAndNotifiesEachPass)
{
    ScopedProbes written;
    FillAsset(*written.probes);
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    // Created after FillAsset so the count starts at the write. Writing adds one notification and
    // the binary read another, which makes 2.
    UpdateCounter counter;
    WriteObjectToBuffer(*written.probes, bytes);
    EXPECT_EQ(s_Updates, 1) << "the write pass notifies";

    ScopedProbes binary;
    ReadObjectFromBuffer(*binary.probes, bytes);
    EXPECT_EQ(s_Updates, 2);
    ExpectSameAsset(*written.probes, *binary.probes);

    ScopedProbes typed;
    // The second reader is steered by a type tree describing the written layout instead of by the
    // object's own order of fields, so the two must agree on names as well as on bytes.
    TypeTree tree;
    GenerateTypeTree(*written.probes, tree);
    ASSERT_TRUE(ReadValueWithTypeTree(*typed.probes, "LightProbes", tree, bytes));
    ExpectSameAsset(*written.probes, *typed.probes);

    // The walk on the read asset agrees with the written one.
    int32_t a = -1, b = -1;
    float wa[4], wb[4];
    written->m_Data.GetInterpolationWeights(Vector3f(0.3f, 1.6f, 0.9f), a, wa);
    typed->m_Data.GetInterpolationWeights(Vector3f(0.3f, 1.6f, 0.9f), b, wb);
    EXPECT_EQ(a, b);
    EXPECT_EQ(std::memcmp(wa, wb, sizeof(wa)), 0);
}

TEST(LightProbes, StoredLayoutOfTheElements)
{
    // An object with nothing but two occlusion entries keeps the earlier offsets fixed: the empty
    // name and the empty arrays each take just a 4 byte count.
    ScopedProbes probes;
    probes->m_BakedLightOcclusion.resize_initialized(2);
    probes->m_BakedLightOcclusion[1].m_ProbeOcclusionLightIndex[3] = 9;
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    WriteObjectToBuffer(*probes.probes, bytes);
    // Name (4), five empty arrays (20), two SH (4), then the occlusion list.
    ASSERT_EQ(bytes.size(), 4u + 20u + 4u + 4u + 2u * 48u);
    // The elements start after 4 + 20 + 4 + 4 = 32 bytes. Each takes 48: a count and four ints
    // (20), a count and four floats (20), a count and four single bytes (8). The counts are
    // therefore at 0, 20 and 40.
    const uint8_t* element = bytes.data() + 32;
    int32_t words[4];
    for (int e = 0; e < 2; ++e, element += 48)
    {
        std::memcpy(&words[0], element, 4);
        std::memcpy(&words[1], element + 20, 4);
        std::memcpy(&words[2], element + 40, 4);
        EXPECT_EQ(words[0], 4);
        EXPECT_EQ(words[1], 4);
        EXPECT_EQ(words[2], 4);
        int32_t fourth;
        // Skips the count and three entries to reach the fourth light index. Only element 1 was
        // given a 9; the -1 in element 0 is the default.
        std::memcpy(&fourth, element + 4 + 12, 4);
        EXPECT_EQ(fourth, e == 1 ? 9 : -1);
        EXPECT_EQ((int8_t)element[44 + 3], -1) << "the channel default";
    }

    TypeTree tree;
    GenerateTypeTree(*probes.probes, tree);
    // Joins all nodes as name|type; so that one search checks a name together with its type. Array
    // indices are padded to the width of the largest, which is why sh[ 9] must be present and
    // sh[9] absent, while neighbors[3] needs no padding.
    std::string names;
    for (size_t i = 0; i < tree.NodeCount(); ++i)
        names += std::string(TypeTreeIterator(&tree, i).Name()) + "|" + TypeTreeIterator(&tree, i).Type() + ";";
    for (const char* expected : {"sh[ 0]|float;", "sh[ 9]|float;", "sh[10]|float;", "sh[26]|float;", "e23|float;",
                                 "matrix|Matrix3x4f;", "m_OcclusionMaskChannel|staticvector;",
                                 "m_NonTetrahedralizedProbeSetIndexMap|map;", "neighbors[3]|int;", "bytes[15]|UInt8;"})
        EXPECT_NE(names.find(expected), std::string::npos) << expected;
    EXPECT_EQ(names.find("sh[9]"), std::string::npos);
}

TEST(LightProbes, MatrixIsStoredRowByRow)
{
    ScopedProbes probes;
    Tetrahedron cell;
    // Memory holds the 3 x 4 matrix column by column, element (r, c) at r + 3 * c, while the
    // stream goes row by row. The first stored row is therefore memory 0, 3, 6 and 9.
    for (int i = 0; i < 12; ++i)
        cell.matrix.m_Data[i] = float(i); // memory: e00 = 0, e10 = 1, e20 = 2, e01 = 3 ...
    probes->m_Data.m_Tetrahedralization.m_Tetrahedra.push_back(cell);
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    WriteObjectToBuffer(*probes.probes, bytes);
    // Name, count, 8 ints, then e00, e01, e02, e03.
    float stored[4];
    // The cells are the first array after the name, and a cell stores its 8 ints ahead of the
    // matrix: 4 + 4 + 32 = byte 40.
    std::memcpy(stored, bytes.data() + 4 + 4 + 32, sizeof(stored));
    EXPECT_EQ(stored[0], 0.0f);
    EXPECT_EQ(stored[1], 3.0f);
    EXPECT_EQ(stored[2], 6.0f);
    EXPECT_EQ(stored[3], 9.0f);
}

TEST(LightProbes, OcclusionListsLongerThanFourAreRefused)
{
    ScopedProbes probes;
    probes->m_BakedLightOcclusion.resize_initialized(1);
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    WriteObjectToBuffer(*probes.probes, bytes);
    // Make the first list say 5 and give it a fifth entry.
    const size_t list = 32;
    int32_t five = 5;
    std::memcpy(bytes.data() + list, &five, 4);
    const int32_t extra = 77;
    // Inserted behind the count and the four existing entries, at byte 32 + 20 = 52. Everything
    // after it moves back by 4, so the list really holds the five entries it claims, and the
    // refusal is about the length and not about a stream that ends early.
    bytes.insert(bytes.begin() + list + 4 + 16, reinterpret_cast<const uint8_t*>(&extra),
                 reinterpret_cast<const uint8_t*>(&extra) + 4);
    LightingTest::LogRecorder log;
    ScopedProbes read;
    ReadObjectFromBuffer(*read.probes, bytes);
    EXPECT_EQ(log.Count("Error while reading serialized data."), 1);
    EXPECT_EQ(log.Count("Light probe occlusion 'm_ProbeOcclusionLightIndex' stores 5 entries; at most 4 are valid"), 1);
}

TEST(LightProbes, ProbeSetsAreFoundByHash)
{
    LightProbeData data;
    // Unsorted on purpose, with two hashes that share the first word. The expected order is by
    // first word, then second: (1, 9), (2, 2), (5, 0), (5, 1). Offsets follow the original
    // position, so (5, 0) must still give 20 after sorting.
    const Hash128 hashes[] = {Hash128(5, 1), Hash128(1, 9), Hash128(5, 0), Hash128(2, 2)};
    for (int i = 0; i < 4; ++i)
        data.m_ProbeSets.push_back(ProbeSetIndex{hashes[i], i * 10, 10});
    ProbeSetHashMap map;
    // A leftover entry that the build has to discard; otherwise the map would hold five.
    map.entries.push_back(ProbeSetHashMap::Entry{Hash128(99, 99), {}});
    BuildProbeSetHashMap(data, map);
    ASSERT_EQ(map.entries.size(), 4u) << "the map starts empty";
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(map.FindOffset(hashes[i]), i * 10);
    EXPECT_EQ(map.entries[0].key, Hash128(1, 9));
    EXPECT_EQ(map.entries[3].key, Hash128(5, 1));
    // One missing hash falls between existing keys and the next lies past the last, so the lookup
    // has to give up in the middle as well as at the end.
    EXPECT_EQ(map.FindOffset(Hash128(3, 3)), -1);
    EXPECT_EQ(map.FindOffset(Hash128(9, 9)), -1);
}

}
