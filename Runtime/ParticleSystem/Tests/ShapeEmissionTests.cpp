/*
 * Checks where the shape module puts new particles and which way it sends them, along with its
 * sweep phases, its seeding and its bounds. Most tests set up a module, pass a batch's emission to
 * GenerateParticles and read positions, velocities or angles back from the batch. The Placement
 * helper skips the shape's own choice of points and feeds four given ones straight into
 * PlaceParticles. Newly made modules start from the same random state, so a second module can
 * replay the draws of the first, while the other random results are judged by counts over many
 * particles.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <set>
#include <vector>

#include "Runtime/ParticleSystem/Modules/ShapeModule.h"
#include "Runtime/ParticleSystem/ParticleStorage.h"
#include "Runtime/ParticleSystem/Tests/ShapeTestBatch.h"
#include "Runtime/ParticleSystem/ParticleSystemReadOnlyState.h"
#include "Runtime/serialize/SerializeUtility.h"

// This file's own names: its test program compiles as one unit.
namespace ShapeEmissionTestsFile
{
typedef ParticleStorage S;
constexpr float kPi = std::numbers::pi_v<float>;

using ShapeTestSupport::Batch;

// Changes only the type and the arc's three values and returns the same module, so phases set
// earlier survive a second call. In the tests mode 0 is random, 1 loops, 2 goes back and forth and
// 3 spreads a burst.
ShapeModule& Circle(ShapeModule& m, float arc, int mode, float spread = 0.0f)
{
    m.type = kShapeCircle;
    m.arc.value = arc;
    m.arc.mode = mode;
    m.arc.spread = spread;
    return m;
}

TEST(ShapeEmission, ArcModesChooseTheAnglesOfTheirRule)
{
    // A full turn is divided by the number of particles (360 / 4 = 90), since its two ends are the
    // same place. A part of a turn is divided by one less (180 / 2 = 90), so that both ends get a
    // particle.
    struct Case
    {
        const char* what;
        float arc;
        int mode;
        // The step as a fraction of the arc, with 0 for no steps. At 0.5 of 360 degrees the step
        // is 180, and the even angles 0, 90, 180 and 270 are rounded down to 0, 0, 180 and 180.
        float spread;
        size_t n;
        std::vector<float> angles;
    } cases[] = {
        {"burst spread, full turn", 360.0f, 3, 0.0f, 4, {0.0f, 90.0f, 180.0f, 270.0f}},
        {"burst spread, half turn, both ends", 180.0f, 3, 0.0f, 3, {0.0f, 90.0f, 180.0f}},
        {"burst spread, one particle", 360.0f, 3, 0.0f, 1, {0.0f}},
        {"burst spread, quantized", 360.0f, 3, 0.5f, 4, {0.0f, 0.0f, 180.0f, 180.0f}},
    };
    for (const Case& c : cases)
    {
        ShapeModule m;
        Circle(m, c.arc, c.mode, c.spread);
        Batch b(c.n);
        m.GenerateParticles(b.emission);
        for (size_t i = 0; i < c.n; ++i)
            EXPECT_NEAR(c.angles[i], b.AngleDegrees(i), 1e-3f) << c.what << " particle " << i;
    }
}

TEST(ShapeEmission, RandomModeWithSpreadTakesOnlyWholeSteps)
{
    ShapeModule m;
    // A quarter of 300 degrees makes steps of 75, so the angles can be 0, 75, 150 or 225.
    Circle(m, 300.0f, 0, 0.25f);
    Batch b(400);
    m.GenerateParticles(b.emission);
    std::set<int> seen;
    for (size_t i = 0; i < 400; ++i)
    {
        const float a = b.AngleDegrees(i);
        // Finds the nearest whole step and then requires the angle to lie on it. With 400
        // particles over four steps each step should turn up about a hundred times, so a missing
        // one means a real fault in the choice.
        const float step = std::round(a / 75.0f);
        EXPECT_NEAR(step * 75.0f, a, 1e-3f) << i;
        seen.insert(int(step));
    }
    // 300 needs the one draw of exactly 1.0.
    EXPECT_EQ((std::set<int>{0, 1, 2, 3}), seen);
}

TEST(ShapeEmission, LoopModeSweepsFromTheCurrentPhaseBackToThePrevious)
{
    ShapeModule m;
    Circle(m, 360.0f, 1);
    // Slot 0 is the current phase and slot 1 the one before it. As fractions of 360 degrees they
    // stand for 90 and 45.
    m.arcPhase[0] = 0.25f;
    m.arcPhase[1] = 0.125f;
    Batch atStart(2);
    // With a step of 0 the second particle is no further along the sweep than the first, so both
    // sit at the current phase.
    atStart.emission.step = 0.0f;
    m.GenerateParticles(atStart.emission);
    EXPECT_NEAR(90.0f, atStart.AngleDegrees(0), 1e-3f);
    EXPECT_NEAR(90.0f, atStart.AngleDegrees(1), 1e-3f);

    Batch atEnd(1);
    atEnd.emission.step = 1.0f;
    // With step and offset at 1 the single particle lands at the far end of the sweep, the
    // previous phase.
    atEnd.emission.offset = 1.0f;
    m.GenerateParticles(atEnd.emission);
    EXPECT_NEAR(45.0f, atEnd.AngleDegrees(0), 1e-3f);

    // Ping-pong turns back at the arc's end: 1.25 arcs is 0.75 of one.
    Circle(m, 180.0f, 2);
    // Going there and back covers two arcs per phase, so 0.625 is 1.25 arcs. The quarter past the
    // end is taken back: 0.75 * 180 = 135 degrees. Equal phases leave nothing to sweep, so the
    // batch's step and offset do not matter.
    m.arcPhase[0] = m.arcPhase[1] = 0.625f;
    Batch back(1);
    m.GenerateParticles(back.emission);
    EXPECT_NEAR(135.0f, back.AngleDegrees(0), 1e-2f);
}

TEST(ShapeEmission, AnEmptyArcInTheSweepingModesGivesAngleZero)
{
    for (int mode : {1, 2})
    {
        ShapeModule m;
        Circle(m, 0.0f, mode);
        // A phase other than 0, so that the angle zero comes from the empty arc and not from a
        // sweep that is still at its start.
        m.arcPhase[0] = 0.3f;
        Batch b(4);
        m.GenerateParticles(b.emission);
        for (size_t i = 0; i < 4; ++i)
        {
            EXPECT_NEAR(0.0f, b.AngleDegrees(i), 1e-4f) << mode;
            EXPECT_TRUE(std::isfinite(b.Position(i).x)) << mode;
        }
    }
}

TEST(ShapeEmission, SphereThicknessChoosesShellOrBall)
{
    ShapeModule shell;
    shell.type = kShapeSphere;
    shell.radius.value = 2.0f;
    // Thickness 0 keeps every particle on the surface, at distance 2 from the centre. The ball
    // below leaves the thickness at its default and fills the inside.
    shell.radiusThickness = 0.0f;
    Batch s(400);
    shell.GenerateParticles(s.emission);
    for (size_t i = 0; i < 400; ++i)
        EXPECT_NEAR(2.0f, Magnitude(s.Position(i)), 1e-4f) << i;

    // A ball of uniform density: half of the particles within R / cbrt(2).
    ShapeModule ball;
    ball.type = kShapeSphere;
    ball.radius.value = 2.0f;
    Batch f(4000);
    ball.GenerateParticles(f.emission);
    int inner = 0;
    for (size_t i = 0; i < 4000; ++i)
    {
        const float r = Magnitude(f.Position(i));
        EXPECT_LE(r, 2.0f + 1e-4f);
        // Volume grows with the cube of the radius, so the radius 2 / cbrt(2), about 1.587,
        // encloses half of the ball. Drawing the radius evenly would put about 79 percent inside.
        // For 4000 particles chance moves the share by about 0.008, well within the 0.03 allowed.
        inner += r < 2.0f / std::cbrt(2.0f) ? 1 : 0;
    }
    EXPECT_NEAR(0.5, inner / 4000.0, 0.03);
}

TEST(ShapeEmission, HemisphereStaysOnItsSideAndDonutOnItsRing)
{
    ShapeModule hemi;
    hemi.type = kShapeHemisphere;
    Batch h(1000);
    hemi.GenerateParticles(h.emission);
    ShapeModule donut;
    donut.type = kShapeDonut;
    donut.radius.value = 3.0f;
    donut.donutRadius = 0.5f;
    Batch d(1000);
    donut.GenerateParticles(d.emission);
    for (size_t i = 0; i < 1000; ++i)
    {
        EXPECT_GE(h.Position(i).z, 0.0f) << i;
        EXPECT_GE(h.Velocity(i).z, 0.0f) << i;
        // Distance from the ring's centre line at most the tube's radius.
        const Vector3f p = d.Position(i);
        // The ring lies in the xy plane with radius 3. This is the signed distance from it within
        // the plane; together with z it gives the distance from the tube's centre line.
        const float ring = std::sqrt(p.x * p.x + p.y * p.y) - 3.0f;
        EXPECT_LE(std::sqrt(ring * ring + p.z * p.z), 0.5f + 1e-4f) << i;
    }
}

TEST(ShapeEmission, ConeBendsItsOwnDirectionWithTwoMoreDraws)
{
    ShapeModule m;
    m.type = kShapeCone;
    m.randomDirectionAmount = 1.0f;
    // Never emits. It starts from the same random state as m and only repeats the number of draws
    // that m should have made.
    ShapeModule drawn;
    Batch b(4);
    m.GenerateParticles(b.emission);
    // The angle, the radius, then the bend's two: nothing drawn by the
    // placement.
    float skip[4];
    // One call of Draw gives a value to each of the four slots, so a batch of four particles needs
    // exactly four calls. An extra draw in the placement would leave the two states apart.
    for (int i = 0; i < 4; ++i)
        drawn.Draw(skip);
    // Looks at one word of each slot's state, which changes with a different number of draws.
    for (int slot = 0; slot < 4; ++slot)
        EXPECT_EQ(drawn.shapeRandom[slot].w, m.shapeRandom[slot].w) << slot;
    // Still inside the cone.
    Batch many(1000);
    m.GenerateParticles(many.emission);
    // The velocities are unit vectors, so z is the cosine of the angle to the cone's axis, and
    // cos(25 degrees) is about 0.906. Even a full random amount must not bend a direction out of
    // the cone.
    for (size_t i = 0; i < 1000; ++i)
        EXPECT_GE(many.Velocity(i).z, std::cos(25.0f * kPi / 180.0f) - 1e-4f) << i;
}

TEST(ShapeEmission, BoxShellPutsEveryParticleOnAFaceEvenly)
{
    ShapeModule m;
    m.type = kShapeBoxShell;
    Batch b(3000);
    m.GenerateParticles(b.emission);
    int onX = 0;
    for (size_t i = 0; i < 3000; ++i)
    {
        const Vector3f p = b.Position(i);
        // The comparison is exact on purpose: a shell particle has one coordinate set to the face
        // itself, half of the unit box, and not merely close to it.
        const bool x = std::fabs(p.x) == 0.5f, y = std::fabs(p.y) == 0.5f, z = std::fabs(p.z) == 0.5f;
        EXPECT_TRUE(x || y || z) << i;
        onX += x ? 1 : 0;
    }
    // Two of the six equal faces lie across x, so a third of the particles belong there. Points
    // that also touch an x face by chance are too rare to matter.
    EXPECT_NEAR(1.0 / 3.0, onX / 3000.0, 0.04);

    // The box edge lies on two faces at once.
    ShapeModule edge;
    edge.type = kShapeBoxEdge;
    Batch e(400);
    edge.GenerateParticles(e.emission);
    for (size_t i = 0; i < 400; ++i)
    {
        const Vector3f p = e.Position(i);
        int onFaces = 0;
        for (int a = 0; a < 3; ++a)
            onFaces += std::fabs(p[a]) == 0.5f ? 1 : 0;
        // At least two and not exactly two, since a corner lies on three faces.
        EXPECT_GE(onFaces, 2) << i;
    }

    // A thickness moves only the far sides inwards: the near faces keep
    // their particles.
    ShapeModule thick;
    thick.type = kShapeBoxShell;
    thick.boxThickness = Vector3f(1.0f, 1.0f, 1.0f);
    Batch t(400);
    thick.GenerateParticles(t.emission);
    // Only the upper side is tested, because a coordinate of -0.5 on a near face is still allowed.
    for (size_t i = 0; i < 400; ++i)
        for (int a = 0; a < 3; ++a)
            EXPECT_LT(t.Position(i)[a], 0.5f) << i;
}

TEST(ShapeEmission, ZeroScalePlacesAtTheScaledPositionTurnedByTheEmitter)
{
    ShapeModule m;
    m.type = kShapeSphere;
    m.m_Scale = Vector3f(0.0f, 0.0f, 0.0f);
    m.m_Position = Vector3f(1.0f, 2.0f, 3.0f);
    Batch b(8);
    // The emitter's scale applies to the shape's position too: (1, 2, 3) becomes (2, 2, 3) before
    // the turn.
    b.emission.emitterScale = Vector3f(2.0f, 1.0f, 1.0f);
    // A quarter turn about z.
    b.emission.emitterRotation[0] = Vector3f(0.0f, 1.0f, 0.0f);
    b.emission.emitterRotation[1] = Vector3f(-1.0f, 0.0f, 0.0f);
    b.emission.emitterRotation[2] = Vector3f(0.0f, 0.0f, 1.0f);
    m.GenerateParticles(b.emission);
    for (size_t i = 0; i < 8; ++i)
    {
        EXPECT_EQ(Vector3f(-2.0f, 2.0f, 3.0f), b.Position(i)) << i;
        // A shape shrunk to nothing has no directions of its own, so the particles head along the
        // emitter's z axis, which this turn leaves in place.
        EXPECT_EQ(Vector3f(0.0f, 0.0f, 1.0f), b.Velocity(i)) << i;
    }
}

TEST(ShapeEmission, LegacyAndUnknownTypesEmitNothing)
{
    for (std::int32_t type : {1, 3, 7, 9, 11, 21})
    {
        ShapeModule m;
        m.type = type;
        Batch b(4);
        // A marker that would be overwritten if the type wrote even a default direction.
        b.ps.Get(S::kVelocityZ)[0] = 7.0f;
        m.GenerateParticles(b.emission);
        EXPECT_EQ(Vector3f(0.0f, 0.0f, 0.0f), b.Position(0)) << type;
        EXPECT_EQ(7.0f, b.Velocity(0).z) << type;
        // The random state must not move either, so an ignored type does not shift the draws of
        // later emissions.
        EXPECT_EQ(ShapeModule().shapeRandom[0].w, m.shapeRandom[0].w) << type;
    }
}

TEST(ShapeEmission, OnlyTheNewParticlesAreWritten)
{
    ShapeModule m;
    m.type = kShapeSphere;
    // Six particles of which the first three are old. The new range neither starts nor ends at a
    // multiple of four, so whole groups cannot simply be stored over their neighbours.
    Batch b(6, 3);
    m.GenerateParticles(b.emission);
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(Vector3f(0.0f, 0.0f, 0.0f), b.Position(i)) << i;
    for (size_t i = 3; i < 6; ++i)
        EXPECT_NEAR(1.0f, Magnitude(b.Velocity(i)), 1e-5f) << i;
    // The padding past the count stays as it was.
    EXPECT_EQ(Vector3f(0.0f, 0.0f, 0.0f), b.Position(6));
    // Indices 6 and 7 complete the second group of four. They are past the count but inside the
    // storage, where a careless store of the whole group would show.
    EXPECT_EQ(Vector3f(0.0f, 0.0f, 0.0f), b.Position(7));
}

// Placement of one group from given shape-local points and directions.
struct Placement
{
    ShapeModule m;
    Batch b{4};
    // Slots that a test never sets stay zero: a point at the centre with no direction.
    ShapeLanes p{}, d{};

    void Set(int slot, Vector3f position, Vector3f direction)
    {
        p.x[slot] = position.x, p.y[slot] = position.y, p.z[slot] = position.z;
        d.x[slot] = direction.x, d.y[slot] = direction.y, d.z[slot] = direction.z;
    }
    // The three amounts are those of the random direction, the spherical direction and the random
    // position, in that order. They are passed in directly, so the module's own amounts play no
    // part in the tests that use this.
    void Place(float ar, float as, float ap, std::uint32_t flags = 0)
    {
        const ShapeMatrix matrix = m.BuildShapeMatrix(Vector3f(1.0f, 1.0f, 1.0f));
        m.PlaceParticles(matrix, b.emission.emitterRotation, b.ps, 0, 4, p, d, ar, as, ap, flags);
    }
};

// Allows 0.001 for values up to 1 and the same share of larger ones, so a wanted 3 may be off by
// 0.003.
void ExpectNear(const Vector3f& want, const Vector3f& got, const char* what)
{
    for (int a = 0; a < 3; ++a)
        EXPECT_NEAR(want[a], got[a], 1e-3f * std::max(1.0f, std::fabs(want[a]))) << what << " axis " << a;
}

TEST(ShapePlacement, WithoutAmountsTheShapeDecides)
{
    Placement t;
    t.m.m_Position = Vector3f(1.0f, 0.0f, -1.0f);
    // The direction (0, 3, 4) has length 5 and comes out as (0, 0.6, 0.8). The module's position
    // is added to the point: 0.5 + 1 = 1.5 and 0 - 1 = -1.
    t.Set(0, Vector3f(0.5f, 0.25f, 0.0f), Vector3f(0.0f, 3.0f, 4.0f));
    t.Set(1, Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f));
    t.Place(0.0f, 0.0f, 0.0f);
    ExpectNear(Vector3f(1.5f, 0.25f, -1.0f), t.b.Position(0), "position");
    ExpectNear(Vector3f(0.0f, 0.6f, 0.8f), t.b.Velocity(0), "direction");
    // No direction at all heads along z.
    ExpectNear(Vector3f(0.0f, 0.0f, 1.0f), t.b.Velocity(1), "fallback");
}

TEST(ShapePlacement, RandomDirectionMixesTowardsARandomUnitVector)
{
    // Half way: the midpoint of the shape's and the two draws' vector.
    Placement half;
    for (int i = 0; i < 4; ++i)
        half.Set(i, Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 1.0f));
    // Starts from the same random state as the module inside half, so its two draws are the very
    // values the placement will use. The order matters: the first gives the angle about z and the
    // second the height.
    ShapeModule copy;
    float ua[4], ub[4];
    copy.Draw(ua);
    copy.Draw(ub);
    half.Place(0.5f, 0.0f, 0.0f);
    for (int i = 0; i < 4; ++i)
    {
        // An even height between -1 and 1 and an even angle give an even spread over the sphere;
        // rho is the radius of the circle at that height. The max keeps rounding from handing the
        // root a negative number.
        const float z = 2.0f * ub[i] - 1.0f, rho = std::sqrt(std::max(0.0f, 1.0f - z * z));
        const Vector3f r(rho * std::cos(ua[i] * 2.0f * kPi), rho * std::sin(ua[i] * 2.0f * kPi), z);
        // The mix is a straight midpoint that is then brought back to length 1, not a turn by half
        // of the angle.
        ExpectNear(Normalize((r + Vector3f(0.0f, 0.0f, 1.0f)) * 0.5f), half.b.Velocity(size_t(i)), "midpoint");
    }

    // Fully random: unit vectors without a preferred side.
    ShapeModule m;
    m.type = kShapeBox;
    m.randomDirectionAmount = 1.0f;
    Batch b(4000);
    m.GenerateParticles(b.emission);
    Vector3f mean(0.0f, 0.0f, 0.0f);
    for (size_t i = 0; i < 4000; ++i)
    {
        EXPECT_NEAR(1.0f, Magnitude(b.Velocity(i)), 1e-4f);
        mean += b.Velocity(i) / 4000.0f;
    }
    // Without a preferred side 4000 unit vectors nearly cancel out, leaving a mean of about 1 /
    // sqrt(4000) = 0.016. A lean to one side would soon exceed 0.05.
    EXPECT_LT(Magnitude(mean), 0.05f);
}

TEST(ShapePlacement, SphericalDirectionAndRandomPosition)
{
    Placement t;
    t.Set(0, Vector3f(0.0f, 2.0f, 0.0f), Vector3f(1.0f, 0.0f, 0.0f));
    t.Set(1, Vector3f(0.0f, 0.0f, 0.0f), Vector3f(1.0f, 0.0f, 0.0f));
    // A full spherical amount replaces the shape's direction by the one from the centre to the
    // point, so (0, 2, 0) gives (0, 1, 0). A point at the centre has no such direction and falls
    // back to z.
    t.Place(0.0f, 1.0f, 0.0f);
    ExpectNear(Vector3f(0.0f, 1.0f, 0.0f), t.b.Velocity(0), "away from the centre");
    ExpectNear(Vector3f(0.0f, 0.0f, 1.0f), t.b.Velocity(1), "at the centre");

    Placement moved;
    for (int i = 0; i < 4; ++i)
        moved.Set(i, Vector3f(float(i), 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 1.0f));
    moved.Place(0.0f, 0.0f, 2.0f);
    // The amount is the exact length of the shift and not an upper limit, so each particle ends up
    // 2 away from where it was set.
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(2.0f, Magnitude(moved.b.Position(size_t(i)) - Vector3f(float(i), 0.0f, 0.0f)), 1e-4f) << i;
}

TEST(ShapePlacement, ANonUniformScaleFlattensDirections)
{
    ShapeModule m;
    m.type = kShapeSphere;
    // Only one axis is zero, so this is not the case of a scale that vanishes altogether:
    // directions keep their x and z, and y must be exactly 0.
    m.m_Scale = Vector3f(1.0f, 0.0f, 1.0f);
    Batch b(200);
    m.GenerateParticles(b.emission);
    for (size_t i = 0; i < 200; ++i)
    {
        EXPECT_EQ(0.0f, b.Velocity(i).y) << i;
        EXPECT_EQ(0.0f, b.Position(i).y) << i;
    }
}

TEST(ShapePlacement, AlignToDirectionTurnsAndTheAxisFallsBack)
{
    struct Case
    {
        Vector3f direction;
        // Angles in radians about x and y.
        float rx, ry;
    } cases[] = {
        {Vector3f(0.0f, 0.0f, 1.0f), 0.0f, kPi},
        {Vector3f(1.0f, 0.0f, 0.0f), 0.0f, kPi / 2.0f},
        {Vector3f(0.0f, 1.0f, 0.0f), -kPi / 2.0f, -kPi / 2.0f},
    };
    Placement t;
    // Rotation and axis are optional data of the storage, so both are set up before the placement
    // writes them and the checks read them.
    t.b.ps.Enable3DRotation();
    t.b.ps.EnsureAxis();
    for (int i = 0; i < 3; ++i)
        t.Set(i, Vector3f(1.0f, 0.0f, 0.0f), cases[i].direction);
    // Heading along z from a point on the z axis: no axis across either.
    t.Set(3, Vector3f(0.0f, 0.0f, 2.0f), Vector3f(0.0f, 0.0f, 1.0f));
    t.Place(0.0f, 0.0f, 0.0f, 0x101u);
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_NEAR(cases[i].rx, t.b.ps.Get(S::kRotationX)[i], 1e-4f) << i;
        EXPECT_NEAR(cases[i].ry, t.b.ps.Get(S::kRotationY)[i], 1e-4f) << i;
    }
    // The expected axes fit the cross product of z with the direction; if that vanishes, of z with
    // the position; and if that vanishes too, a fixed (0, 1, 0). Slot 3 has both along z and gets
    // the fixed axis, which is why it can be compared exactly.
    const Vector3f axis(t.b.ps.Get(S::kAxisX)[3], t.b.ps.Get(S::kAxisY)[3], t.b.ps.Get(S::kAxisZ)[3]);
    EXPECT_EQ(Vector3f(0.0f, 1.0f, 0.0f), axis);
    // Along z from (1, 0, 0): across the position.
    const Vector3f fromPosition(t.b.ps.Get(S::kAxisX)[0], t.b.ps.Get(S::kAxisY)[0], t.b.ps.Get(S::kAxisZ)[0]);
    ExpectNear(Vector3f(0.0f, 1.0f, 0.0f), fromPosition, "from the position");
    // Along x: across the direction.
    const Vector3f fromDirection(t.b.ps.Get(S::kAxisX)[1], t.b.ps.Get(S::kAxisY)[1], t.b.ps.Get(S::kAxisZ)[1]);
    ExpectNear(Vector3f(0.0f, 1.0f, 0.0f), fromDirection, "from the direction");
    // Here the direction is usable, so the position (1, 0, 0) is not consulted: z cross y is -x.
    const Vector3f fromY(t.b.ps.Get(S::kAxisX)[2], t.b.ps.Get(S::kAxisY)[2], t.b.ps.Get(S::kAxisZ)[2]);
    ExpectNear(Vector3f(-1.0f, 0.0f, 0.0f), fromY, "along y");
}

TEST(ShapePhases, PhasesAdvanceBySpeedAndTheLoopFollows)
{
    ParticleSystemReadOnlyState settings;
    ParticleSystemState state;
    ShapeModule m;
    Circle(m, 360.0f, 1);
    const float expected[] = {0.25f, 0.5f, 0.75f};
    for (float want : expected)
    {
        // Has to run before the emission, which only reads the phases. It moves the current phase
        // to the previous slot and adds speed times time, here 0.25 a step, so the circle is left
        // at 90, 180 and 270 degrees.
        m.AdvancePhases(settings, state, 0.25f);
        EXPECT_FLOAT_EQ(want, m.arcPhase[0]);
        EXPECT_FLOAT_EQ(want - 0.25f, m.arcPhase[1]);
        Batch b(1);
        m.GenerateParticles(b.emission);
        EXPECT_NEAR(std::fmod(want * 360.0f, 360.0f), b.AngleDegrees(0), 1e-2f);
    }

    // Two constants sweep at the larger.
    m.radius.speed.Reset(MinMaxCurveMode::TwoConstants, 5.0f);
    m.radius.speed.SetMinScalar(2.0f);
    // Read just before the step, since the calls in the loop above may already have moved this
    // phase.
    const float before = m.radiusPhase[0];
    // Half a second at the larger speed 5 adds 2.5; the smaller constant 2 would add 1.
    m.AdvancePhases(settings, state, 0.5f);
    EXPECT_FLOAT_EQ(before + 2.5f, m.radiusPhase[0]);
}

TEST(ShapePhases, AwakeSeedsEachSlotAndStartsTheSweepAgain)
{
    ParticleSystemReadOnlyState settings;
    settings.randomSeed = 5;
    ShapeModule m;
    // Puts values other than zero in place first, so that the zeros checked at the end can only
    // come from the call.
    m.arcPhase[0] = m.radiusPhase[1] = m.meshSpawnPhase[0] = 1.0f;
    m.emittedCount = 9;
    m.AwakeAfterLoad(nullptr, settings);
    // Each slot's seed is the one before plus 367, starting at the system's seed, so the four
    // lanes draw different sequences.
    const std::uint32_t seeds[4] = {5u, 372u, 739u, 1106u};
    for (int i = 0; i < 4; ++i)
    {
        const std::uint32_t s = seeds[i];
        EXPECT_EQ(s, m.shapeRandom[i].x);
        // Each further word is the previous one times 1812433253 plus 1, wrapping at 32 bits; the
        // two lines below have that chain multiplied out. For seed 5 this word is 472231674.
        EXPECT_EQ(s * 1812433253u + 1u, m.shapeRandom[i].y);
        EXPECT_EQ(s * 88293849u + 1812433254u, m.shapeRandom[i].z);
        EXPECT_EQ(s * 1790253981u + 1900727103u, m.shapeRandom[i].w);
    }
    EXPECT_EQ(0.0f, m.arcPhase[0]);
    EXPECT_EQ(0.0f, m.radiusPhase[1]);
    EXPECT_EQ(0.0f, m.meshSpawnPhase[0]);
    EXPECT_EQ(0u, m.emittedCount);
}

TEST(ShapeBounds, BoxesByShapeAndHeading)
{
    const float none[2] = {0.0f, 0.0f};
    ShapeModule sphere;
    sphere.type = kShapeSphere;
    sphere.radius.value = 2.0f;
    Vector3f lo(0.0f, 0.0f, 0.0f), hi(0.0f, 0.0f, 0.0f);
    sphere.CalculateBounds(lo, hi, Vector3f(1.0f, 1.0f, 1.0f), none);
    ExpectNear(Vector3f(-2.0f, -2.0f, -2.0f), lo, "sphere min");
    ExpectNear(Vector3f(2.0f, 2.0f, 2.0f), hi, "sphere max");

    ShapeModule rect;
    rect.type = kShapeRectangle;
    const float ahead[2] = {1.0f, 3.0f};
    // lo and hi still hold the sphere's larger box, so the smaller one expected here shows that
    // they are replaced and not just widened.
    rect.CalculateBounds(lo, hi, Vector3f(2.0f, 2.0f, 2.0f), ahead);
    ExpectNear(Vector3f(-1.0f, -1.0f, 0.0f), lo, "rectangle min");
    // The half side 0.5 is scaled to 1, but the distance 3 is not scaled. The box starts at z = 0
    // and not at the nearer distance 1, because it also holds the rectangle itself.
    ExpectNear(Vector3f(1.0f, 1.0f, 3.0f), hi, "rectangle max");

    // A quarter turn about x points the rectangle along -y.
    rect.m_Rotation = Vector3f(90.0f, 0.0f, 0.0f);
    rect.CalculateBounds(lo, hi, Vector3f(1.0f, 1.0f, 1.0f), ahead);
    ExpectNear(Vector3f(-0.5f, -3.0f, -0.5f), lo, "turned min");
    ExpectNear(Vector3f(0.5f, 0.0f, 0.5f), hi, "turned max");
}

TEST(ShapeBounds, LegacyTypesInCurrentDataStayFinite)
{
    // Stored as current data, a legacy type is kept as it stands.
    {
        ShapeModule stored;
        stored.type = kShapeConeShellLegacy;
        dynamic_array<std::uint8_t> data(kMemTempAlloc);
        // Writes the module out and reads it into a fresh one, so the type has to come through
        // loading unchanged before its behaviour is tried.
        WriteObjectToVector(stored, data);
        ShapeModule read;
        ASSERT_TRUE(ReadObjectFromVector(read, data));
        ASSERT_EQ(kShapeConeShellLegacy, read.type);
        Batch b(4);
        read.GenerateParticles(b.emission);
        // The product is the zero vector: nothing was emitted, so the velocity is as the batch
        // made it.
        EXPECT_EQ(Vector3f(0.0f, 0.0f, 1.0f) * 0.0f, b.Velocity(0));
    }
    for (std::int32_t type : {1, 3, 7, 9, 11})
    {
        // Tries both ends of the random amount, so the bounds are checked with the shape's own
        // heading and with fully random ones.
        for (float amount : {0.0f, 1.0f})
        {
            ShapeModule m;
            m.type = type;
            m.randomDirectionAmount = amount;
            Vector3f lo(-1.0f, -1.0f, -1.0f), hi(1.0f, 1.0f, 1.0f);
            const float distances[2] = {2.0f, 5.0f};
            m.CalculateBounds(lo, hi, Vector3f(1.0f, 1.0f, 1.0f), distances);
            for (int a = 0; a < 3; ++a)
            {
                EXPECT_TRUE(std::isfinite(lo[a]) && std::isfinite(hi[a])) << type << " " << amount;
                // The two corners must also stay in order, which a NaN would fail as well.
                EXPECT_LE(lo[a], hi[a]) << type;
            }
        }
    }
}
}
