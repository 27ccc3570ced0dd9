/*
 * Checks how particle trails gain, keep and lose their recorded points. Most tests fill a small
 * particle storage by hand, call the trail module's update directly and move particles between
 * calls, so clock, age and position change only as the test says. They then read the per-particle
 * rings of points, whose entry 0 is the oldest. The last two tests run a whole particle system
 * frame by frame, where emission, movement, death and trails act in one update and their order
 * matters.
 */
#include "Runtime/ParticleSystem/Modules/TrailModule.h"

#include <gtest/gtest.h>

#include <vector>

#include "Runtime/ParticleSystem/ParticleStorage.h"
#include "Runtime/ParticleSystem/ParticleSystemReadOnlyState.h"
#include "Runtime/ParticleSystem/Tests/ParticleSystemTestSupport.h"

// This file's own names: its test program compiles as one unit.
namespace TrailModuleTestsFile
{

using S = ParticleStorage;

// n particles at the origin, half-way through a lifetime of 1 s, size 1,
// with a trail history and the module enabled in per-particle mode.
struct Trails
{
    explicit Trails(size_t n = 1) : storage(kMemParticles)
    {
        storage.Reserve(32);
        storage.SetSize(n);
        storage.EnsureTrailHistory();
        for (size_t i = 0; i < n; ++i)
        {
            for (S::FloatChannel c : {S::kPositionX, S::kPositionY, S::kPositionZ})
                storage.Get(c)[i] = 0.0f;
            storage.Get(S::kStartSizeX)[i] = 1.0f;
            storage.Get(S::kAgePercent)[i] = 50.0f;
            storage.Get(S::kInvStartLifetime)[i] = 1.0f;
            // Gives each particle its own seed, 5, 982, 1959 and so on, because the ratio test
            // selects particles by a draw from the seed.
            storage.Get(S::kRandomSeed)[i] = std::uint32_t(i * 977 + 5);
        }
        module.enabled = true;
        // With distance 0 the slightest move earns a new point, while a particle that stands still
        // gets no second one.
        module.minVertexDistance = 0.0f;
    }
    // Runs the trail update alone over all particles. Nothing here ages or moves them, so they
    // stay at 50 percent of their lifetime until a test writes another value.
    void Step(float dt) { module.Update(settings, state, storage, 0, storage.GetCount(), dt); }
    void MoveX(size_t i, float dx) { storage.Get(S::kPositionX)[i] += dx; }
    std::int64_t Points(size_t i) const { return storage.trailHistory.numbers[i]; }
    // Oldest first.
    std::vector<float> Xs(size_t i) const
    {
        std::vector<float> x;
        for (std::int64_t j = 0; j < Points(i); ++j)
            x.push_back(storage.trailHistory.GetEntry(i, j).x);
        return x;
    }

    ParticleStorage storage;
    TrailModule module;
    ParticleSystemReadOnlyState settings;
    ParticleSystemState state;
};

TEST(TrailModule, PointsAreRecordedWhenTheParticleMovedFarEnough)
{
    // A particle moving 0.1 along x at each of five updates of 0.1 s.
    const struct { float minDistance; std::vector<float> xs; } cases[] = {
        {0.0f, {0.0f, 0.1f, 0.2f, 0.3f, 0.4f}},
        {0.15f, {0.0f, 0.2f, 0.4f}},
        {1.0f, {0.0f}},
    };
    for (const auto& c : cases)
    {
        Trails t;
        t.module.minVertexDistance = c.minDistance;
        t.module.lifetime.Reset(MinMaxCurveMode::Constant, 1.0f);
        for (int k = 0; k < 5; ++k)
        {
            t.Step(0.1f);
            // Moving after the step makes update k see x = 0.1 * k. The fifth move has no update
            // after it, so 0.5 never shows up.
            t.MoveX(0, 0.1f);
        }
        const std::vector<float> xs = t.Xs(0);
        ASSERT_EQ(xs.size(), c.xs.size()) << c.minDistance;
        for (size_t j = 0; j < xs.size(); ++j)
            EXPECT_NEAR(xs[j], c.xs[j], 1e-6f) << c.minDistance;
        // The clock advances before points are recorded, so the first stamp is 0.1 and not 0.
        EXPECT_FLOAT_EQ(t.storage.trailHistory.GetEntry(0, 0).time, 0.1f) << "stamped with the module's clock";
    }

    // A particle that never moves keeps only its first point.
    Trails still;
    for (int k = 0; k < 5; ++k)
        still.Step(0.1f);
    EXPECT_EQ(still.Points(0), 1);
    EXPECT_FLOAT_EQ(still.module.trailTime, 0.5f);
}

TEST(TrailModule, TheRatioPicksParticlesByTheirSeed)
{
    Trails all(8);
    all.Step(0.1f);
    for (size_t i = 0; i < 8; ++i)
        EXPECT_EQ(all.Points(i), 1) << i;

    // With ratio 0 only a particle whose draw is exactly 0 records.
    std::uint32_t zero = 0;
    // Searches for a seed whose draw is exactly 0. The constant has to match the offset the module
    // adds to the seed before its own draw; the cast makes it unsigned, so the sum wraps instead
    // of overflowing.
    while (GenerateRandom01(zero + std::uint32_t(-1967131808)) != 0.0f)
        ++zero;
    Trails none(2);
    none.module.ratio = 0.0f;
    none.storage.Get(S::kRandomSeed)[1] = zero;
    none.Step(0.1f);
    EXPECT_EQ(none.Points(0), 0);
    EXPECT_EQ(none.Points(1), 1);
}

TEST(TrailModule, PointsExpireByTheirLifetime)
{
    // Lifetime share 0.5 of a 1 s particle: points live 0.5 s, or 1 s at
    // size 2 when the size counts; a share of 0 keeps only the newest. The
    // oldest point stays until the one after it expires (the drawn tail
    // ends between them).
    const struct { float share; bool bySize; float size; std::int64_t kept; } cases[] = {
        {0.5f, false, 2.0f, 6},
        {0.5f, true, 1.0f, 6},
        {0.5f, true, 2.0f, 10},
        {0.0f, false, 1.0f, 1},
    };
    for (const auto& c : cases)
    {
        Trails t;
        t.module.lifetime.Reset(MinMaxCurveMode::Constant, c.share);
        t.module.sizeAffectsLifetime = c.bySize;
        t.storage.Get(S::kStartSizeX)[0] = c.size;
        for (int k = 0; k < 20; ++k)
        {
            // 0.125 is exact in binary, so ages meet the lifetime without rounding. After 20 steps
            // with a 0.5 s lifetime, the ages 0 to 0.5 give five points, since a point aged
            // exactly 0.5 has not expired. The one aged 0.625 stays as the tail's end, which makes
            // six.
            t.Step(0.125f);
            t.MoveX(0, 1.0f);
        }
        EXPECT_EQ(t.Points(0), c.kept) << c.share << " " << c.bySize << " " << c.size;
    }

    // A dead particle records nothing new; its points still go.
    Trails dead;
    dead.module.lifetime.Reset(MinMaxCurveMode::Constant, 0.25f);
    dead.Step(0.125f);
    dead.MoveX(0, 1.0f);
    dead.Step(0.125f);
    ASSERT_EQ(dead.Points(0), 2);
    dead.storage.Get(S::kAgePercent)[0] = 100.0f;
    dead.MoveX(0, 1.0f);
    dead.Step(0.125f);
    EXPECT_EQ(dead.Points(0), 2);
    // The points are now 0.375 and 0.25 s old. The newer one is just at its limit and holds the
    // older one; the next step expires both, and with no new point to follow the ring ends up
    // empty.
    dead.Step(0.125f);
    dead.Step(0.125f);
    EXPECT_EQ(dead.Points(0), 0);
}

TEST(TrailModule, WorldSpacePointsGoThroughTheSystemsMatrix)
{
    for (const std::int32_t space : {0, 1})
    {
        Trails t;
        t.module.worldSpace = true;
        t.settings.moveWithTransform = space;
        // Row 0, column 3 holds the x translation, so a local x of 1 becomes 11 in world space.
        t.state.localToWorld.Get(0, 3) = 10.0f;
        t.MoveX(0, 1.0f);
        t.Step(0.1f);
        EXPECT_FLOAT_EQ(t.Xs(0).at(0), space == 0 ? 11.0f : 1.0f) << "a world simulation is in world space already";
    }
}

TEST(TrailModule, AClearRequestEmptiesEveryRingOnce)
{
    Trails t(3);
    t.Step(0.1f);
    t.module.clearRequested = true;
    // Only this particle proves the emptying, as it would otherwise hold two points. The other two
    // have not moved and get their point because an empty ring takes one without a distance check.
    t.MoveX(1, 1.0f);
    t.Step(0.1f);
    EXPECT_FALSE(t.module.clearRequested);
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(t.Points(i), 1) << "emptied, then the new point";
}

TEST(TrailModule, AFullRingGrowsUntilItsCapThenDropsItsOldest)
{
    Trails t;
    for (int k = 0; k < 5; ++k)
    {
        t.Step(0.01f);
        t.MoveX(0, 1.0f);
    }
    EXPECT_EQ(t.storage.trailHistory.maxPerParticle, 8) << "4 doubled once";
    EXPECT_EQ(t.Xs(0), (std::vector<float>{0, 1, 2, 3, 4}));

    t.module.lifetime.Reset(MinMaxCurveMode::Constant, 1.0f);
    // Going straight to the cap must keep the five points already there. The loop then adds the
    // cap minus 3, two more than fit, so x = 0 and x = 1 are dropped and the front is 2.
    t.storage.trailHistory.Resize(t.storage.GetCount(), TrailModule::kMaxPointsPerParticle);
    for (int k = 5; k < TrailModule::kMaxPointsPerParticle + 2; ++k)
    {
        // The tiny step keeps the whole run within the 1 s lifetime, so points leave because the
        // ring is full and not because of age.
        t.Step(0.0001f);
        t.MoveX(0, 1.0f);
    }
    EXPECT_EQ(t.storage.trailHistory.maxPerParticle, TrailModule::kMaxPointsPerParticle);
    EXPECT_EQ(t.Points(0), TrailModule::kMaxPointsPerParticle);
    EXPECT_EQ(t.Xs(0).front(), 2.0f);
    EXPECT_EQ(t.Xs(0).back(), float(TrailModule::kMaxPointsPerParticle + 1));
}

TEST(TrailModule, TheClockIsLoweredByAWholeAmountInLongRuns)
{
    Trails t;
    t.module.lifetime.Reset(MinMaxCurveMode::Constant, 1.0f);
    t.storage.Get(S::kInvStartLifetime)[0] = 0.5f;  // points live 2 s
    t.module.trailTime = 65535.0f;
    // The clock goes to 65535.5 here and to 65536.5 in the next step, where 65536 is taken off.
    // The stored stamps drop by the same amount, 65535.5 to -0.5, so the first point's age is
    // still 1 s. Floats that large are 1/128 s apart, too coarse for short time steps.
    t.Step(0.5f);
    t.MoveX(0, 1.0f);
    t.Step(1.0f);
    EXPECT_FLOAT_EQ(t.module.trailTime, 0.5f);
    ASSERT_EQ(t.Points(0), 2);
    EXPECT_FLOAT_EQ(t.storage.trailHistory.GetEntry(0, 0).time, -0.5f);
    EXPECT_FLOAT_EQ(t.storage.trailHistory.GetEntry(0, 1).time, 0.5f);
    // The first point still goes once the second is 2 s old.
    t.MoveX(0, 1.0f);
    t.Step(1.4f);
    EXPECT_EQ(t.Points(0), 3);
    t.MoveX(0, 1.0f);
    // The clock reaches 2.6, so the second point, stamped 0.5, is 2.1 s old and releases the
    // first. It stays itself because the third is only 0.7 s old.
    t.Step(0.7f);
    EXPECT_EQ(t.Points(0), 3) << "one gone, one added";
    EXPECT_EQ(t.Xs(0).front(), 1.0f);
}

TEST_F(ParticleSystemTest, TrailsAreEmptiedWhenOffAndKeepTheirDeadWithoutDieWithParticles)
{
    ParticleSystem& system = MakeSystem();
    ParticleSystemModules& m = system.GetModules();
    m.emission.enabled = false;
    m.initial.startLifetime.Reset(MinMaxCurveMode::Constant, 0.2f);
    m.initial.startSpeed.Reset(MinMaxCurveMode::Constant, 5.0f);
    m.trail.enabled = true;
    m.trail.dieWithParticles = false;
    m.trail.minVertexDistance = 0.0f;
    system.Play();
    system.EmitCount(1);
    // 0.15 s of a 0.2 s lifetime, so the particle is still alive and recording.
    Frames(3, 0.05f);
    ASSERT_EQ(system.GetParticleCount(), 1u);
    const ParticleStorage& storage = system.GetParticles();
    EXPECT_GE(storage.trailHistory.numbers[0], 3);
    // Past its lifetime the particle stops where it is and waits for its
    // points, which live as long as it did.
    Frames(2, 0.05f);
    ASSERT_EQ(system.GetParticleCount(), 1u);
    EXPECT_GT(storage.Get(S::kAgePercent)[0], 100.0f);
    const float x = storage.Get(S::kPositionX)[0], y = storage.Get(S::kPositionY)[0], z = storage.Get(S::kPositionZ)[0];
    Frame(0.05f);
    EXPECT_EQ(storage.Get(S::kPositionX)[0], x);
    EXPECT_EQ(storage.Get(S::kPositionY)[0], y);
    EXPECT_EQ(storage.Get(S::kPositionZ)[0], z);
    Frames(6, 0.05f);
    EXPECT_EQ(system.GetParticleCount(), 0u);

    // Switched to ribbons, the rings are emptied at the next update.
    system.EmitCount(2);
    Frame(0.05f);
    ASSERT_EQ(system.GetParticleCount(), 2u);
    EXPECT_GT(storage.trailHistory.numbers[1], 0);
    // The module stays enabled; the change of mode alone has to empty the rings.
    m.trail.mode = 1;
    Frame(0.05f);
    EXPECT_EQ(storage.trailHistory.numbers[0], 0);
    EXPECT_EQ(storage.trailHistory.numbers[1], 0);
}

TEST_F(ParticleSystemTest, NewParticlesRecordWhereTheyWereBorn)
{
    ParticleSystem& system = MakeSystem();
    ParticleSystemModules& m = system.GetModules();
    m.emission.data.rateOverTime.Reset(MinMaxCurveMode::Constant, 40.0f);
    m.initial.startSpeed.Reset(MinMaxCurveMode::Constant, 5.0f);
    m.trail.enabled = true;
    // Far enough that only the first point is ever kept.
    m.trail.minVertexDistance = 100.0f;
    system.Play();
    Frame(0.1f);
    const ParticleStorage& storage = system.GetParticles();
    ASSERT_GT(storage.GetCount(), 0u);
    int moved = 0;
    for (size_t i = 0; i < storage.GetCount(); ++i)
    {
        ASSERT_EQ(storage.trailHistory.numbers[i], 1) << i;
        const ParticleTrailEntry& birth = storage.trailHistory.GetEntry(i, 0);
        // Adds 1 for a particle that differs from its recorded point on at least one axis. If
        // recording came after the first movement, the two positions would be equal and the count
        // would fall short.
        moved += birth.x != storage.Get(S::kPositionX)[i] || birth.y != storage.Get(S::kPositionY)[i] ||
                 birth.z != storage.Get(S::kPositionZ)[i];
    }
    EXPECT_EQ(moved, int(storage.GetCount())) << "each point is where its particle was emitted, before it moved";
}

} // namespace TrailModuleTestsFile
