/*
 * Pins down how up to two reflection probes are chosen for a renderer, packed into float slots and
 * blended. Each test builds probes whose values derive from a tag, runs SelectReflectionProbes
 * over a candidate list, and recognises the winner of a slot by the tag found in it. Whatever no
 * probe fills must come from the default record. The last test checks the overlap volume and blend
 * weight functions directly.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "Runtime/Camera/ReflectionProbeSelection.h"

namespace ReflectionProbeSelectionTestsFile
{

// Gives the slots distinct negative values, such as -100 for the first float of slot 0 and -120
// for that of slot 1, so a float copied from the wrong place is noticed. Float 14 is the box
// projection flag and stays 0.
ReflectionProbeSelection Defaults()
{
    ReflectionProbeSelection d;
    for (int s = 0; s < 2; ++s)
        for (int i = 0; i < ReflectionProbeSelection::kSlotFloats; ++i)
            d.slots[s][i] = -100.0f - float(s * 20 + i);
    d.slots[0][14] = d.slots[1][14] = 0.0f;
    d.blend = -1.0f;
    return d;
}

// The tag spreads over the slot floats: shader data tag to tag + 4 lands in floats 6 to 10, and
// decode tag + 10 onwards starts at float 11. Tags must lie far enough apart to tell probes from
// each other.
ReflectionProbeSampleData Probe(const Vector3f& center, const Vector3f& extents, int32_t importance, float tag)
{
    ReflectionProbeSampleData p;
    p.box = AABB(center, extents);
    p.importance = importance;
    for (int i = 0; i < 5; ++i)
        p.shaderData[i] = tag + i;
    for (int i = 0; i < 3; ++i)
        p.decode[i] = tag + 10 + i;
    return p;
}

TEST(ReflectionProbeSelection, OneContainingProbeFillsSlotZeroAndLeavesSlotOneToTheDefault)
{
    const ReflectionProbeSampleData probes[] = {Probe({0, 0, 0}, {5, 5, 5}, 1, 1.0f)};
    const int32_t candidates[] = {0};
    const ReflectionProbeSelection defaults = Defaults();
    struct Case
    {
        int32_t usage;
        float blend;
    };
    for (const Case& c : {Case{1, 1.0f}, Case{2, 1.0f}, Case{3, 1.0f}})
    {
        ReflectionProbeRendererInputs renderer;
        renderer.usage = c.usage;
        // The renderer spans 0.5 to 1.5 on each axis, wholly inside the probe's box of -5 to 5, so
        // the blend is full for each usage tried.
        renderer.bounds = AABB({1, 1, 1}, {0.5f, 0.5f, 0.5f});
        ReflectionProbeSelection out;
        SelectReflectionProbes(defaults, probes, renderer, candidates, 1, out);
        EXPECT_FLOAT_EQ(out.blend, c.blend) << "usage " << c.usage;
        EXPECT_EQ(out.slots[0][3], 5.0f);
        EXPECT_EQ(out.slots[0][6], 1.0f) << "first shader-data float";
        EXPECT_EQ(out.slots[0][10], 5.0f);
        EXPECT_EQ(out.slots[0][11], 11.0f) << "decode";
        EXPECT_EQ(std::memcmp(out.slots[1], defaults.slots[1], sizeof(out.slots[1])), 0);
    }
    // Usage 2 with a probe that holds half the renderer: the volume ratio.
    ReflectionProbeRendererInputs half;
    half.usage = 2;
    // The renderer spans x 4 to 6 and the probe ends at 5, so the overlap is 1 * 2 * 2 = 4 of a
    // volume of 8.
    half.bounds = AABB({5, 0, 0}, {1, 1, 1});
    ReflectionProbeSelection out;
    SelectReflectionProbes(defaults, probes, half, candidates, 1, out);
    EXPECT_FLOAT_EQ(out.blend, 0.5f);
}

TEST(ReflectionProbeSelection, EqualProbesOverAnEqualOverlapPutTheNearerFirst)
{
    // The renderer sits in the overlap of both boxes, nearer the second.
    const ReflectionProbeSampleData probes[] = {Probe({-3, 0, 0}, {4, 4, 4}, 2, 1.0f), Probe({2.5f, 0, 0}, {4, 4, 4}, 2, 50.0f)};
    const int32_t candidates[] = {0, 1};
    ReflectionProbeRendererInputs renderer;
    // Both boxes hold the whole renderer and the importances match, so distance decides: the
    // centres are 3 and 2.5 away. The second candidate wins slot 0 although it is listed later,
    // and equal weights blend as 1 / (1 + 1).
    renderer.bounds = AABB({0, 0, 0}, {0.5f, 0.5f, 0.5f});
    ReflectionProbeSelection out;
    SelectReflectionProbes(Defaults(), probes, renderer, candidates, 2, out);
    EXPECT_EQ(out.slots[0][6], 50.0f) << "the nearer probe";
    EXPECT_EQ(out.slots[1][6], 1.0f);
    EXPECT_FLOAT_EQ(out.blend, 0.5f);
}

TEST(ReflectionProbeSelection, ImportanceAndWeightOrderTheProbes)
{
    const ReflectionProbeSampleData probes[] = {
        Probe({0, 0, 0}, {10, 10, 10}, 1, 1.0f),    // holds the renderer, less important
        Probe({1, 0, 0}, {1, 1, 1}, 3, 100.0f),     // more important, covers part of it
        Probe({40, 0, 0}, {1, 1, 1}, 9, 200.0f),    // does not touch it
    };
    const int32_t candidates[] = {0, 1, 2};
    ReflectionProbeRendererInputs renderer;
    renderer.bounds = AABB({0, 0, 0}, {1, 1, 1});
    ReflectionProbeSelection out;
    // The probe with importance 9 is dropped for lack of overlap before importance can count.
    // Among the other two, importance 3 beats 1 although its box covers just half the renderer.
    SelectReflectionProbes(Defaults(), probes, renderer, candidates, 3, out);
    EXPECT_EQ(out.slots[0][6], 100.0f);
    EXPECT_EQ(out.slots[1][6], 1.0f);
    // The second is less important: weight 0 / renderer volume = 4 / 8.
    EXPECT_FLOAT_EQ(out.blend, 0.5f);

    // Nothing touches the renderer: the default record whole.
    const int32_t far[] = {2};
    renderer.bounds = AABB({-40, 0, 0}, {1, 1, 1});
    const ReflectionProbeSelection defaults = Defaults();
    // The record still holds the previous selection, so the match shows that slots and blend were
    // all overwritten.
    SelectReflectionProbes(defaults, probes, renderer, far, 1, out);
    EXPECT_EQ(std::memcmp(&out, &defaults, sizeof(out)), 0);
    SelectReflectionProbes(defaults, probes, renderer, far, 0, out);
    EXPECT_EQ(std::memcmp(&out, &defaults, sizeof(out)), 0);
}

TEST(ReflectionProbeSelection, FixedProbeOverridesTheCandidates)
{
    const ReflectionProbeSampleData probes[] = {Probe({0, 0, 0}, {5, 5, 5}, 1, 1.0f), Probe({90, 0, 0}, {1, 1, 1}, 0, 7.0f)};
    const int32_t candidates[] = {0};
    ReflectionProbeRendererInputs renderer;
    renderer.usage = 2;
    // The fixed probe is an index into the probe array, not the candidate list. Probe 1 is no
    // candidate and lies far from the renderer, yet it takes slot 0 with full blend, even under
    // usage 2.
    renderer.fixedProbe = 1;
    renderer.bounds = AABB({0, 0, 0}, {1, 1, 1});
    ReflectionProbeSelection out;
    SelectReflectionProbes(Defaults(), probes, renderer, candidates, 1, out);
    EXPECT_EQ(out.slots[0][6], 7.0f);
    EXPECT_EQ(out.blend, 1.0f);
}

TEST(ReflectionProbeSelection, BoxProjectedSlotsGrowToHoldTheRenderer)
{
    ReflectionProbeSampleData probe = Probe({0, 0, 0}, {2, 2, 2}, 1, 1.0f);
    probe.boxProjection = true;
    const int32_t candidates[] = {0};
    ReflectionProbeRendererInputs renderer;
    renderer.bounds = AABB({2, 0, 0}, {1, 1, 1});
    ReflectionProbeSelection out;
    SelectReflectionProbes(Defaults(), &probe, renderer, candidates, 1, out);
    // Floats 0 to 2 hold the box centre and 3 to 5 its extents. In x the box -2 to 2 grows to take
    // in the renderer's 1 to 3, giving -2 to 3: centre 0.5, extent 2.5. In y the renderer already
    // fits, so the extent stays 2.
    EXPECT_EQ(out.slots[0][14], 1.0f);
    EXPECT_FLOAT_EQ(out.slots[0][0], 0.5f);
    EXPECT_FLOAT_EQ(out.slots[0][3], 2.5f);
    EXPECT_FLOAT_EQ(out.slots[0][4], 2.0f);
}

TEST(ReflectionProbeSelection, OverlapVolumesAndBlendWeights)
{
    const AABB unit({0, 0, 0}, {1, 1, 1});
    // The boxes share x 0 to 1, so the volume is 1 * 2 * 2 = 4. Touching boxes give a tiny
    // positive value and separated ones -1, so the sign tells contact from a miss.
    EXPECT_FLOAT_EQ(ProbeBoxOverlapVolume(unit, AABB({1, 0, 0}, {1, 1, 1})), 4.0f);
    EXPECT_FLOAT_EQ(ProbeBoxOverlapVolume(unit, AABB({2, 0, 0}, {1, 1, 1})), 0.00001f) << "touching faces";
    EXPECT_EQ(ProbeBoxOverlapVolume(unit, AABB({3, 0, 0}, {1, 1, 1})), -1.0f);

    const AABB big({0, 0, 0}, {5, 5, 5}), small({0, 0, 0}, {2, 2, 2});
    struct Case
    {
        const char* what;
        int32_t i0, i1;
        AABB b0, b1;
        int32_t usage;
        float w0, w1, expected;
    };
    // The renderer's volume is 8. When the first probe is more important or lies inside the
    // second, the result is w0 / 8 = 0.5; in the opposite cases it is 1 - w1 / 8 = 0.75. An
    // importance of -1 means there is no second probe, and usage 2 then gives 2 / 8 = 0.25, or 20
    // / 8 clamped to 1.
    const Case cases[] = {
        {"second less important", 3, 1, big, small, 1, 4.0f, 2.0f, 0.5f},
        {"second more important", 1, 3, big, small, 1, 4.0f, 2.0f, 0.75f},
        {"equal, first inside second", 1, 1, small, big, 1, 4.0f, 2.0f, 0.5f},
        {"equal, second inside first", 1, 1, big, small, 1, 4.0f, 2.0f, 0.75f},
        {"equal, neither inside", 1, 1, AABB({-3, 0, 0}, {4, 4, 4}), AABB({3, 0, 0}, {4, 4, 4}), 1, 4.0f, 2.0f, 4.0f / 6.0f},
        {"alone, blend probes", 1, -1, big, AABB::zero(), 1, 2.0f, 0.0f, 1.0f},
        {"alone, with the skybox", 1, -1, big, AABB::zero(), 2, 2.0f, 0.0f, 0.25f},
        {"alone, with the skybox, clamped", 1, -1, big, AABB::zero(), 2, 20.0f, 0.0f, 1.0f},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(ProbeBlendWeight(c.i0, c.b0, c.i1, c.b1, unit, c.usage, c.w0, c.w1), c.expected) << c.what;
}

}
