// One force field over a few particles: the band and the shapes' bounds,
// each effect's edge cases and the per-particle tilt.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "Runtime/ParticleSystem/Modules/ForceFieldApplication.h"
#include "Runtime/ParticleSystem/ParticleSystemForceFieldParameters.h"
#include "Runtime/ParticleSystem/Tests/MotionTestSupport.h"

namespace ForceFieldApplicationTestsFile
{
using namespace MotionTestSupport;

// A record with every effect off, its ranges given.
struct FieldRecord
{
    // Every effect starts at a constant zero, so a test switches on just the ones it sets itself.
    // The defaults give a band from 0 to 2, and the length of 2 puts the cylinder's ends at y = -1
    // and y = 1.
    explicit FieldRecord(int shape, float inner = 0.0f, float outer = 2.0f) : record(kMemParticles)
    {
        record.shape = shape;
        record.innerRange = inner;
        record.outerRange = outer;
        record.length = 2.0f;
        // A curve left out of this list would keep whatever its own constructor gives and could
        // add velocity to every expectation below.
        for (MinMaxCurve* c : {&record.directionX, &record.directionY, &record.directionZ, &record.gravity, &record.orbitSpeed,
                               &record.orbitAttraction, &record.drag, &record.vectorFieldSpeed, &record.vectorFieldAttraction})
            c->Reset(MinMaxCurveMode::Constant, 0.0f);
    }
    ParticleSystemForceFieldParameters record;
};

// Applies the field at the origin, untransformed, to the particles.
void ApplyField(const ParticleSystemForceFieldParameters& record, MotionParticles& p, float dt, float multiplier = 1.0f)
{
    // The steps must be set before the call, which reads them through steps.data(). With both
    // matrices the identity, field space and simulation space coincide, so positions in the tests
    // can be read directly as field coordinates.
    p.SetSteps(dt);
    ForceFieldApplyShape(record.shape, p.storage, 0, p.count, Matrix4x4f::identity, Matrix4x4f::identity, record, p.steps.data(),
                         multiplier);
}

// Whether a particle at position is inside: a directional force of 1 along
// x over a step of 1 moves it.
bool Inside(int shape, float inner, float outer, Vector3f position)
{
    // The answer is read from the velocity: force 1 over a step of 1 leaves x = 1 on a particle
    // inside and 0 on one outside. This counts on a new MotionParticles starting at rest.
    FieldRecord f(shape, inner, outer);
    f.record.directionX.Reset(MinMaxCurveMode::Constant, 1.0f);
    MotionParticles p(1);
    p.Set(S::kPositionX, 0, position);
    ApplyField(f.record, p, 1.0f);
    return p.Get(S::kVelocityX, 0).x != 0.0f;
}

// The edges differ in kind: the outer range and the hemisphere's plane belong to the inside, while
// the cylinder's ends do not. Swapping a strict comparison for an inclusive one in any of these
// fails a row.
TEST(ForceFieldApply, BandAndShapeBounds)
{
    struct Case
    {
        const char* what;
        int shape;
        float inner, outer;
        Vector3f position;
        bool inside;
    };
    // Just far enough under y = 0 to leave the hemisphere, while the distance from the centre
    // stays practically 1 and well within the band.
    const float below = -1e-6f;
    // The box corner row tells the box's distance from the sphere's: (1.9, 1.9, -1.9) lies about
    // 3.29 from the centre, beyond 2, yet its largest component is 1.9, so the box must hold it.
    const Case cases[] = {
        {"outerRange 0 turns the field off", kForceFieldSphere, 0.0f, 0.0f, Vector3f(0, 0, 0), false},
        {"inner above outer has no inside", kForceFieldSphere, 3.0f, 2.0f, Vector3f(2.5f, 0, 0), false},
        {"sphere at its outer range", kForceFieldSphere, 0.0f, 2.0f, Vector3f(2.0f, 0, 0), true},
        {"sphere inside the inner range", kForceFieldSphere, 1.0f, 2.0f, Vector3f(0.5f, 0, 0), false},
        {"hemisphere at y = 0", kForceFieldHemisphere, 0.0f, 2.0f, Vector3f(1.0f, 0, 0), true},
        {"hemisphere just below", kForceFieldHemisphere, 0.0f, 2.0f, Vector3f(1.0f, below, 0), false},
        {"cylinder at half its length", kForceFieldCylinder, 0.0f, 2.0f, Vector3f(1.0f, 1.0f, 0), false},
        {"cylinder within its length", kForceFieldCylinder, 0.0f, 2.0f, Vector3f(1.0f, 0.99f, 0), true},
        {"box at (outerRange, 0, 0)", kForceFieldBox, 0.0f, 2.0f, Vector3f(2.0f, 0, 0), true},
        {"box just beyond", kForceFieldBox, 0.0f, 2.0f, Vector3f(2.0001f, 0, 0), false},
        {"box corner", kForceFieldBox, 0.0f, 2.0f, Vector3f(1.9f, 1.9f, -1.9f), true},
        {"a shape above 3", 4, 0.0f, 2.0f, Vector3f(1.0f, 0, 0), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.inside, Inside(c.shape, c.inner, c.outer, c.position)) << c.what;
}

TEST(ForceFieldApply, EqualRangesGiveADefinedDistance)
{
    // A particle at distance 2 in a band from 2 to 2 would get its place in the band from 0 / 0.
    // The result has to be t = 0, not NaN, which would spread into the velocity.
    FieldRecord f(kForceFieldSphere, 2.0f, 2.0f);
    f.record.directionX.Reset(MinMaxCurveMode::Curve, 1.0f);
    // The keys differ at the two ends so that the result names the t used: 3 means t = 0, 5 would
    // mean t = 1.
    SetCurve(f.record.directionX, MinMaxCurveMode::Curve, {{0.0f, 3.0f}, {1.0f, 5.0f}});
    MotionParticles p(1);
    p.Set(S::kPositionX, 0, Vector3f(2.0f, 0, 0));
    ApplyField(f.record, p, 1.0f);
    EXPECT_FLOAT_EQ(3.0f, p.Get(S::kVelocityX, 0).x) << "t = 0";
}

TEST(ForceFieldApply, GravityGainsItsStrengthPerStepWhateverTheStep)
{
    // Two steps fifty times apart must give the same velocities, since gravity adds its strength
    // once per call and is not scaled by dt.
    for (float dt : {0.01f, 0.5f})
    {
        FieldRecord f(kForceFieldSphere, 0.0f, 4.0f);
        f.record.gravity.Reset(MinMaxCurveMode::Constant, 2.0f);
        MotionParticles p(3);
        p.Set(S::kPositionX, 0, Vector3f(3.0f, 0, 0));
        // At the centre there is no direction to pull in. The expectation for this particle has a
        // tolerance of 0, so neither a NaN from normalising a zero vector nor a small push gets
        // through.
        p.Set(S::kPositionX, 1, Vector3f(0, 0, 0));
        // Distance 1 here against 3 for the first particle: both gain exactly 2, so the pull
        // depends on direction alone when the curve is constant.
        p.Set(S::kPositionX, 2, Vector3f(0, -1.0f, 0));
        ApplyField(f.record, p, dt);
        EXPECT_VEC3_NEAR(Vector3f(-2.0f, 0, 0), p.Get(S::kVelocityX, 0), 1e-6f);
        EXPECT_VEC3_NEAR(Vector3f(0, 0, 0), p.Get(S::kVelocityX, 1), 0.0f);
        EXPECT_VEC3_NEAR(Vector3f(0, 2.0f, 0), p.Get(S::kVelocityX, 2), 1e-6f);

        // A fraction of 1 turns the pull into a push for the particle, so (3, 0, 0) now gains +2
        // along x. A new set is used because the particles of p already carry velocity.
        f.record.gravityFlipFraction = 1.0f;
        MotionParticles q(1);
        q.Set(S::kPositionX, 0, Vector3f(3.0f, 0, 0));
        ApplyField(f.record, q, dt);
        EXPECT_VEC3_NEAR(Vector3f(2.0f, 0, 0), q.Get(S::kVelocityX, 0), 1e-6f);
    }
}

TEST(ForceFieldApply, OrbitAttractionOfOneReplacesTheVelocity)
{
    FieldRecord f(kForceFieldCylinder, 0.0f, 4.0f);
    f.record.orbitSpeed.Reset(MinMaxCurveMode::Constant, 3.0f);
    f.record.orbitAttraction.Reset(MinMaxCurveMode::Constant, 1.0f);
    MotionParticles p(2);
    p.Set(S::kPositionX, 0, Vector3f(2.0f, 0, 0));
    p.Set(S::kVelocityX, 0, Vector3f(5.0f, 6.0f, 7.0f));
    // No position is set for this particle, so it stays on the cylinder's axis, where no tangent
    // exists. Its velocity is still replaced, by zero; the nonzero start shows that it was not
    // merely skipped.
    p.Set(S::kVelocityX, 1, Vector3f(5.0f, 6.0f, 7.0f));
    ApplyField(f.record, p, 0.1f);
    // The tangent of (2, 0, 0) about y is (0, 0, -2): S x u.
    EXPECT_VEC3_NEAR(Vector3f(0, 0, -3.0f), p.Get(S::kVelocityX, 0), 1e-6f);
    // With an attraction of 1 nothing of (5, 6, 7) remains in either particle, and the step of 0.1
    // does not weaken the replacement.
    EXPECT_VEC3_NEAR(Vector3f(0, 0, 0), p.Get(S::kVelocityX, 1), 0.0f);
}

TEST(ForceFieldApply, OneVoxelFieldAppliesItsVectorEverywhereAndTheEdgeMapsToTheLastColumn)
{
    FieldRecord f(kForceFieldBox, 0.0f, 2.0f);
    f.record.vectorFieldSpeed.Reset(MinMaxCurveMode::Constant, 1.0f);
    f.record.vectorFieldAttraction.Reset(MinMaxCurveMode::Constant, 1.0f);
    // Red, green and blue carry the vector's x, y and z; alpha plays no part in the expected
    // velocity. Speed 1 and attraction 1 make the velocity equal to the stored vector.
    f.record.voxels.push_back(ColorRGBAf(1.0f, 2.0f, 3.0f, 0.0f));
    f.record.voxelWidth = f.record.voxelHeight = f.record.voxelDepth = 1;
    MotionParticles p(3);
    p.Set(S::kPositionX, 0, Vector3f(-1.9f, 1.0f, 0.5f));
    p.Set(S::kPositionX, 1, Vector3f(2.0f, 2.0f, 2.0f));
    p.Set(S::kPositionX, 2, Vector3f(0, 0, 0));
    ApplyField(f.record, p, 0.1f);
    for (size_t i = 0; i < 3; ++i)
        EXPECT_VEC3_NEAR(Vector3f(1.0f, 2.0f, 3.0f), p.Get(S::kVelocityX, i), 1e-6f);

    // Two columns: x = outerRange reads the second, far beyond clamps too.
    f.record.voxels.clear();
    // Spreading x from -2 to 2 over two columns puts -2 at index 0 and 2 at index 2, one past the
    // end. The upper edge is inside the box, so the lookup has to hold it at index 1.
    f.record.voxels.push_back(ColorRGBAf(1.0f, 0, 0, 0));
    f.record.voxels.push_back(ColorRGBAf(7.0f, 0, 0, 0));
    // The width must match the number of voxels pushed; height and depth stay 1 from above, so 2 x
    // 1 x 1 agrees with the two entries.
    f.record.voxelWidth = 2;
    MotionParticles q(2);
    q.Set(S::kPositionX, 0, Vector3f(2.0f, 0, 0));
    q.Set(S::kPositionX, 1, Vector3f(-2.0f, 0, 0));
    ApplyField(f.record, q, 0.1f);
    EXPECT_FLOAT_EQ(7.0f, q.Get(S::kVelocityX, 0).x);
    EXPECT_FLOAT_EQ(1.0f, q.Get(S::kVelocityX, 1).x);

    // An empty cache turns the effect off.
    f.record.voxels.clear();
    // Speed and attraction are still 1 here, so only the empty grid can keep the velocity at zero.
    // The sizes are cleared along with the voxels to keep the two in agreement.
    f.record.voxelWidth = f.record.voxelHeight = f.record.voxelDepth = 0;
    MotionParticles r(1);
    r.Set(S::kPositionX, 0, Vector3f(1.0f, 0, 0));
    ApplyField(f.record, r, 0.1f);
    EXPECT_EQ(0.0f, r.Get(S::kVelocityX, 0).x);
}

TEST(ForceFieldApply, DragNeverTurnsTheParticleAround)
{
    FieldRecord f(kForceFieldSphere, 0.0f, 4.0f);
    f.record.drag.Reset(MinMaxCurveMode::Constant, 100.0f);
    MotionParticles p(2);
    p.Set(S::kPositionX, 0, Vector3f(1.0f, 0, 0));
    p.Set(S::kVelocityX, 0, Vector3f(3.0f, 0, 0));
    // Drag acts on the sum of both velocities but writes only the base one. The sum (3, 1, 0) is
    // slower than the 100 * 0.5 = 50 drag could take away, so it stops: the base becomes (0, -1,
    // 0), cancelling the animated part.
    p.Set(S::kAnimatedVelocityX, 0, Vector3f(0, 1.0f, 0));
    p.Set(S::kPositionX, 1, Vector3f(1.0f, 0, 0));
    p.Set(S::kVelocityX, 1, Vector3f(10.0f, 0, 0));
    f.record.drag.Reset(MinMaxCurveMode::Constant, 100.0f);
    ApplyField(f.record, p, 0.5f);
    EXPECT_VEC3_NEAR(Vector3f(0, -1.0f, 0), p.Get(S::kVelocityX, 0), 1e-6f);

    // Below the stopping limit drag takes a fixed amount of speed: 2 * 0.5 = 1, so 10 becomes 9.
    f.record.drag.Reset(MinMaxCurveMode::Constant, 2.0f);
    MotionParticles q(1);
    q.Set(S::kPositionX, 0, Vector3f(1.0f, 0, 0));
    q.Set(S::kVelocityX, 0, Vector3f(10.0f, 0, 0));
    ApplyField(f.record, q, 0.5f);
    EXPECT_VEC3_NEAR(Vector3f(9.0f, 0, 0), q.Get(S::kVelocityX, 0), 1e-5f);
}

TEST(ForceFieldApply, TiltZeroIsExactlyUntiltedAndOnlyAPositiveComponentSwitchesItOn)
{
    // Eight particles share one position, so any difference between their results comes from the
    // tilt each one draws for itself.
    auto run = [](float tiltX, float tiltY, Vector3f position) {
        FieldRecord f(kForceFieldHemisphere, 0.0f, 4.0f);
        f.record.gravity.Reset(MinMaxCurveMode::Constant, 1.0f);
        f.record.randomTilt[0] = tiltX;
        f.record.randomTilt[1] = tiltY;
        MotionParticles p(8);
        for (size_t i = 0; i < 8; ++i)
            p.Set(S::kPositionX, i, position);
        ApplyField(f.record, p, 0.1f);
        std::vector<Vector3f> out;
        for (size_t i = 0; i < 8; ++i)
            out.push_back(p.Get(S::kVelocityX, i));
        return out;
    };
    const Vector3f at(1.0f, 0.5f, 0.25f);
    // Gravity has strength 1 and adds it once, so the expected velocity is the unit vector itself.
    const Vector3f toward = -at / Magnitude(at);
    // Compared exactly, not within a tolerance: even a rotation by zero could round the last bit,
    // so the untilted path must not depend on one.
    for (const Vector3f& v : run(0.0f, 0.0f, at))
    {
        EXPECT_EQ(toward.x, v.x);
        EXPECT_EQ(toward.y, v.y);
        EXPECT_EQ(toward.z, v.z);
    }
    for (const Vector3f& v : run(-0.5f, 0.0f, at))
        EXPECT_EQ(toward.x, v.x) << "a negative component alone leaves tilting off";

    // A full turn of tilt: gravity still points at the centre, but particles
    // whose tilted frame puts them below the hemisphere's plane are outside.
    int outside = 0;
    // The position is about 1.15 from the centre, well within the range of 4, so only the
    // hemisphere's plane can put a particle outside. A zero velocity marks those.
    for (const Vector3f& v : run(1.0f, 1.0f, at))
    {
        if (SqrMagnitude(v) == 0.0f)
            ++outside;
        else
            EXPECT_VEC3_NEAR(toward, v, 1e-4f);
    }
    // Both bounds are needed: 0 would mean the tilt never reaches the shape, 8 that all particles
    // share one outcome.
    EXPECT_GT(outside, 0);
    EXPECT_LT(outside, 8);
}
}

namespace ForceFieldApplicationTestsFile
{
// Many particles in one call (four at a time, a gathering pass for a lone
// gravity) against one call per particle (the single-particle path): the
// same velocities to the bit, for each shape, with the usual attractor and
// with effects mixed, in a turned, scaled and moved field.
TEST(ForceFieldApply, BlocksOfFourMatchTheSingleParticlePathToTheBit)
{
    // Each lattice layer holds 11 * 11 = 121 points, so 1203 fills nine layers and part of a
    // tenth. Index 665 is the centre, where directions vanish. The count is also no multiple of
    // four.
    constexpr size_t kCount = 1203;
    Matrix4x4f fieldToSim;
    // Unequal scales with a rotation make the two matrices differ in more than a transpose, so
    // swapping them or skipping one would show.
    fieldToSim.SetTRS(Vector3f(0.5f, -0.25f, 1.0f), Quaternionf(0.2f, 0.3f, -0.1f, 0.927362f), Vector3f(1.5f, 0.75f, 1.25f));
    Matrix4x4f simToField;
    ASSERT_TRUE(InvertMatrix4x4Full(fieldToSim, simToField));
    struct Mix
    {
        const char* what;
        bool mixed;
        float flip;
    };
    const Mix mixes[] = {{"gravity alone", false, 0.0f}, {"gravity pushing out", false, 1.0f}, {"gravity, orbit and drag", true, 0.3f}};
    // Relies on the shape constants being consecutive from sphere to box.
    for (int shape = kForceFieldSphere; shape <= kForceFieldBox; ++shape)
        for (const Mix& mix : mixes)
        {
            FieldRecord f(shape, 0.5f, 2.5f);
            f.record.gravity.Reset(MinMaxCurveMode::Constant, 0.7f);
            f.record.gravityFlipFraction = mix.flip;
            if (mix.mixed)
            {
                f.record.orbitSpeed.Reset(MinMaxCurveMode::Constant, 1.5f);
                f.record.orbitAttraction.Reset(MinMaxCurveMode::Constant, 0.25f);
                f.record.drag.Reset(MinMaxCurveMode::Constant, 0.5f);
            }
            MotionParticles together(kCount), alone(kCount);
            for (size_t i = 0; i < kCount; ++i)
            {
                // A lattice through the field, its centre and axes included.
                const Vector3f p(float(int(i % 11) - 5) * 0.55f, float(int(i / 11 % 11) - 5) * 0.55f, float(int(i / 121) - 5) * 0.55f);
                // The y component is 1 for every particle, which lets the count below spot a
                // changed velocity without keeping the starting values.
                const Vector3f v(float(i % 7) * 0.25f - 0.75f, 1.0f, float(i % 5) * -0.5f);
                for (MotionParticles* m : {&together, &alone})
                {
                    // The lattice is laid out in field space while the storage holds simulation
                    // space, hence the transform.
                    m->Set(S::kPositionX, i, fieldToSim.MultiplyPoint3(p));
                    m->Set(S::kVelocityX, i, v);
                }
            }
            together.SetSteps(0.02f);
            alone.SetSteps(0.02f);
            // An odd start leaves a scalar head and tail around the blocks.
            ForceFieldApplyShape(shape, together.storage, 1, kCount, simToField, fieldToSim, f.record, together.steps.data(), 1.0f);
            for (size_t i = 1; i < kCount; ++i)
                ForceFieldApplyShape(shape, alone.storage, i, i + 1, simToField, fieldToSim, f.record, alone.steps.data(), 1.0f);
            size_t moved = 0, differing = 0;
            for (size_t i = 0; i < kCount; ++i)
            {
                const Vector3f a = together.Get(S::kVelocityX, i), b = alone.Get(S::kVelocityX, i);
                // Bytes are compared because == would accept 0 against -0 and reject two identical
                // NaNs.
                differing += std::memcmp(&a, &b, sizeof(a)) != 0 ? 1 : 0;
                // Two passes that both did nothing would agree perfectly; this count rules that
                // out.
                moved += a.y != 1.0f ? 1 : 0;
            }
            EXPECT_EQ(0u, differing) << "shape " << shape << ", " << mix.what;
            EXPECT_GT(moved, 20u) << "shape " << shape << ", " << mix.what;
        }
}
} // namespace ForceFieldApplicationTestsFile
