/*
 * Checks the helpers that prepare reflection probes for drawing, by feeding them hand-built probes
 * and camera matrices and comparing plain values, with no graphics device set up. The last test
 * follows a probe through the chain: a camera matrix becomes a view, view and probe together
 * become a grown box, and the probe by itself becomes shader values. The tests share no state, so
 * they can run in any order.
 */
#include "Runtime/Camera/RenderLoops/DeferredReflections.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace DeferredReflectionsTestsFile
{
TEST(DeferredReflections, ProbesSortByImportanceThenLargerFirst)
{
    // The extents rule out simpler size measures: the large box has zero volume, and its
    // components add up to 3 just like the small one's. Its squared length is 9 against 3, so a
    // measure of that kind puts it first.
    DeferredReflectionProbe small, large, important;
    small.extents = Vector3f(1, 1, 1);
    large.extents = Vector3f(3, 0, 0);
    important.importance = 2;
    important.extents = Vector3f(9, 9, 9);
    std::vector<const DeferredReflectionProbe*> probes = {&important, &small, nullptr, &large};
    SortReflectionProbes(probes.data(), probes.data() + probes.size());
    // Importance 1 first: the larger of the two, then the small one; a
    // missing probe counts as importance 1 with no extents.
    ASSERT_EQ(probes.size(), 4u);
    EXPECT_EQ(probes[0], &large);
    EXPECT_EQ(probes[1], &small);
    EXPECT_EQ(probes[2], nullptr);
    EXPECT_EQ(probes[3], &important);
}

TEST(DeferredReflections, BoxesAreDrawnByHowTheyMeetTheViewRange)
{
    // Exactly representable sums, so that touching is exact.
    const float nearPlane = 0.5f;
    const float farPlane = 100.0f;
    struct Case
    {
        const char* what;
        float d, radius;
        ProbeBoxDraw draw;
    };
    // The outcome follows from d - radius and d + radius. The first box spans -10 to 110 and
    // passes both planes; the second spans -3 to 7; the third starts exactly at 0.5. The fourth
    // ends at 99.95, short of 100 but past 99.9, and already counts as crossing.
    const Case cases[] = {
        {"holds the whole depth range", 50.0f, 60.0f, kProbeBoxQuad},
        {"crosses only the near plane", 2.0f, 5.0f, kProbeBoxNearCrossing},
        {"touches the near plane exactly", 5.0f + nearPlane, 5.0f, kProbeBoxNearCrossing},
        {"reaches the far plane's last thousandth", 95.0f, 4.95f, kProbeBoxFarCrossing},
        {"inside the view range", 20.0f, 5.0f, kProbeBoxInside},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ClassifyProbeBox(c.d, c.radius, nearPlane, farPlane), c.draw) << c.what;

    EXPECT_EQ(ProbeBlendValue(0.0f), 0.001f);
    EXPECT_EQ(ProbeBlendValue(-1.0f), 0.001f);
    EXPECT_EQ(ProbeBlendValue(2.5f), 2.5f);
}

TEST(DeferredReflections, TheProbeTestReadsTheBackgroundBitAndClearsThePrePassBit)
{
    struct Case
    {
        bool prePass;
        int32_t ref, readMask, writeMask, op;
    };
    // With the pre-pass, 0x10 joins 0x80 in both reference and read mask (128 + 16 = 144), while
    // writing is limited to 0x10.
    const Case cases[] = {{false, 128, 0x80, 0xFF, 0}, {true, 144, 0x90, 0x10, 1}};
    for (const Case& c : cases)
    {
        int32_t ref = 0;
        const GfxStencilState state = MakeProbeStencilState(c.prePass, ref);
        EXPECT_EQ(ref, c.ref) << c.prePass;
        EXPECT_EQ(state.readMask, c.readMask) << c.prePass;
        EXPECT_EQ(state.writeMask, c.writeMask) << c.prePass;
        EXPECT_EQ(state.stencilFuncBack, 3) << c.prePass;
        EXPECT_EQ(state.stencilPassOpFront, c.op) << c.prePass;
        EXPECT_EQ(state.stencilFailOpFront, c.op) << c.prePass;
        EXPECT_EQ(state.stencilZFailOpBack, c.op) << c.prePass;
    }
}

TEST(DeferredReflections, ProbeBoxesGrowByTheBlendDistanceAndKnowTheirViewDistance)
{
    // A camera at (0, 0, -5) looking along +z: its camera-to-world z axis
    // points back.
    Matrix4x4f cameraToWorld;
    cameraToWorld.SetScale(Vector3f(1, 1, -1));
    cameraToWorld.Get(2, 3) = -5.0f;
    const ReflectionView view = MakeReflectionView(cameraToWorld);
    EXPECT_EQ(view.forward, Vector3f(0, 0, -1));
    EXPECT_EQ(view.planeDistance, -5.0f);

    DeferredReflectionProbe probe;
    probe.center = Vector3f(1, 0, 10);
    probe.extents = Vector3f(2, 1, 1);
    probe.blendDistance = 1.0f;
    probe.position = Vector3f(3, 4, 5);
    probe.boxProjection = true;
    const ProbeBox box = MakeProbeBox(probe, view);
    // The camera sits at z -5 and the probe's centre at z 10. The blend distance of 1 grows the
    // extents from (2, 1, 1) to (3, 2, 2), which gives the radius.
    EXPECT_EQ(box.viewDistance, 15.0f);
    EXPECT_FLOAT_EQ(box.radius, std::sqrt(9.0f + 4.0f + 4.0f));
    // The unit cube's corner lands on the grown box's corner.
    EXPECT_EQ(box.matrix.MultiplyPoint3(Vector3f(0.5f, 0.5f, 0.5f)), Vector3f(4, 2, 12));

    const ProbeShaderValues values = MakeProbeShaderValues(probe);
    // The shader gets the box without the blend distance: 1 - 2 = -1 and 1 + 2 = 3 along x.
    EXPECT_EQ(values.boxMin, Vector4f(-1, -1, 9, 1));
    EXPECT_EQ(values.boxMax, Vector4f(3, 1, 11, 1));
    EXPECT_EQ(values.probePosition, Vector4f(3, 4, 5, 1));
    EXPECT_EQ(values.blend.w, 1.0f);
    probe.blendDistance = 0.0f;
    probe.boxProjection = false;
    EXPECT_EQ(MakeProbeShaderValues(probe).blend.w, 0.001f);
    EXPECT_EQ(MakeProbeShaderValues(probe).probePosition.w, 0.0f);

    // A degenerate camera axis gives no forward direction.
    Matrix4x4f flat;
    flat.SetScale(Vector3f(1, 1, 0));
    EXPECT_EQ(MakeReflectionView(flat).forward, Vector3f(0, 0, 0));
}
} // namespace DeferredReflectionsTestsFile
