// Sub-emitters on game objects: which entries fire, the triggers of a
// parent particle's death, the spawn into a child with its catch-up, the
// birth pass over whole frames, and the children's jobs after their
// deepest parent.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Jobs/JobQueue.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/ParticleSystem/SubEmitterTriggers.h"
#include "Runtime/ParticleSystem/Tests/ParticleSystemTestSupport.h"

namespace SubEmitterSpawnTestsFile
{
typedef ParticleStorage S;

// Filled by CaptureLog while it is registered. The list lives for the whole process, so a test
// clears it before registering and filters it by message text, since the callback keeps entries of
// every type.
std::vector<std::pair<std::string, std::int32_t>> s_Log;
// A null message is stored as an empty string, because building a std::string from a null pointer
// is undefined. The instance ID is kept beside the text so that a test can tell which object an
// error was raised on.
void CaptureLog(void*, const LogEntry& entry, LogType, bool)
{
    s_Log.push_back({entry.message != nullptr ? entry.message : "", entry.instanceID});
}

// A direct test works in a fixed order: make the systems, List the entries, FillParent, then
// Prepared, then the triggers, and ReleaseSubEmitterRecords at the end. The records are built from
// the list as it stands at Prepared, so an entry added later needs a new context.
class SubEmitterTest : public ParticleSystemTest
{
protected:
    // A child that emits only what it is asked for: no shape, no rate, one
    // burst of burst particles, constant start values, world space.
    ParticleSystem& MakeChild(const char* name, int burst = 3)
    {
        ParticleSystem& child = MakeSystem(name);
        ParticleSystemModules& m = child.GetModules();
        m.shape.enabled = false;
        m.emission.data.rateOverTime.Reset(MinMaxCurveMode::Constant, 0.0f);
        // With burst 0 the child has no active burst, yet bursts[0] still gets a curve below. A
        // test can therefore switch it on later by setting burstCount to 1 and giving it another
        // count.
        m.emission.data.burstCount = burst > 0 ? 1 : 0;
        m.emission.data.bursts[0].countCurve.Reset(MinMaxCurveMode::Constant, float(burst));
        m.initial.startLifetime.Reset(MinMaxCurveMode::Constant, 3.0f);
        m.initial.startSpeed.Reset(MinMaxCurveMode::Constant, 2.0f);
        m.initial.startSize.Reset(MinMaxCurveMode::Constant, 2.0f);
        m.initial.startColor.Reset(MinMaxGradientMode::OneColor);
        // Opaque red is stored in the colour channel as 0xFF0000FF, with red in the lowest byte.
        // The tint cases rely on that byte order.
        m.initial.startColor.maxColor = ColorRGBAf(1.0f, 0.0f, 0.0f, 1.0f);
        // Without gravity a new particle keeps exactly its start velocity, which lets tests
        // compare velocities with no tolerance.
        m.initial.gravityModifier.Reset(MinMaxCurveMode::Constant, 0.0f);
        // The value 1 stores positions in world space and 0 in the system's local space. Tests
        // loop over both values to cover the two conversions.
        child.GetSettings().moveWithTransform = 1;
        child.GetSettings().autoRandomSeed = false;
        child.GetSettings().randomSeed = 11;
        // Called after the seed and the autoRandomSeed flag are set, so that the generators start
        // from the fixed seed and two children made alike draw alike.
        child.ResetSeeds();
        return child;
    }
    // Only the sub module, the space and the shape are set here. Emission, start values and seeds
    // stay as MakeSystem gives them, so a test whose result depends on those sets them itself.
    ParticleSystem& MakeParent(const char* name)
    {
        ParticleSystem& parent = MakeSystem(name);
        parent.GetModules().sub.enabled = true;
        parent.GetSettings().moveWithTransform = 1;
        parent.GetModules().shape.enabled = false;
        return parent;
    }
    // Appends without checking: the child may be null and an entry may repeat one already listed,
    // which some tests need. The default probability of 1 makes the entry fire.
    static void List(ParticleSystem& parent, ParticleSystem* child, std::int32_t type, std::int32_t properties = 0,
                     float probability = 1.0f)
    {
        parent.GetModules().sub.subEmitters.push_back(SubEmitterData{PPtr<ParticleSystem>(child), type, properties, probability});
    }
    // n parent particles at (1, 2, 3) moving along +x, seeds 100 + i (or
    // all one seed), a quarter through a lifetime of 4, blue, size 7.
    static void FillParent(ParticleSystem& parent, size_t n, bool oneSeed = false)
    {
        ParticleStorage& s = parent.GetParticles();
        // Room is made before the count is raised, so that the loop below writes into slots that
        // exist. The largest n used here is 20, within the 32 reserved.
        s.Reserve(32);
        s.SetSize(n);
        for (size_t i = 0; i < n; ++i)
        {
            s.Get(S::kPositionX)[i] = 1.0f;
            s.Get(S::kPositionY)[i] = 2.0f;
            s.Get(S::kPositionZ)[i] = 3.0f;
            s.Get(S::kVelocityX)[i] = 3.0f;
            s.Get(S::kVelocityY)[i] = 0.0f;
            s.Get(S::kVelocityZ)[i] = 0.0f;
            // Cleared so that the motion passed on to a child comes from the plain velocity
            // channels alone, (3, 0, 0).
            for (S::FloatChannel c : {S::kAnimatedVelocityX, S::kAnimatedVelocityY, S::kAnimatedVelocityZ})
                s.Get(c)[i] = 0.0f;
            s.Get(S::kRotationZ)[i] = 0.5f;
            s.Get(S::kRandomSeed)[i] = oneSeed ? 100u : std::uint32_t(100 + i);
            // Age is in percent and the lifetime is kept as its inverse: 1 / 0.25 is 4 s, of which
            // 25 % or 1 s has passed, leaving 3 s. The inherited lifetime case multiplies by that
            // 3.
            s.Get(S::kAgePercent)[i] = 25.0f;
            s.Get(S::kInvStartLifetime)[i] = 0.25f;
            s.Get(S::kColor)[i] = 0xFFFF0000u;
            s.Get(S::kStartSizeX)[i] = 7.0f;
        }
    }
    // Builds the child records that the triggers read from the context. Each call is matched by
    // ReleaseSubEmitterRecords on the same context once the triggers are done.
    static ParticleSystemUpdateContext Prepared(ParticleSystem& parent)
    {
        ParticleSystemUpdateContext context = ContextOf(parent);
        ParticleSystem::BuildSubEmitterRecords(context);
        return context;
    }
    // An event at (1, 1, 1) moving along +x, with equal start and end times, so it covers an
    // instant and not a span. The request holds a pointer to the caller's emission state, which
    // must outlive it. The catch-up time keeps its default until a test sets it.
    static SubEmitterSpawnRequest Request(ParticleSystemEmissionState& emission, std::uint64_t count)
    {
        SubEmitterSpawnRequest r;
        r.emission = &emission;
        r.position = Vector3f(1.0f, 1.0f, 1.0f);
        r.velocity = Vector3f(3.0f, 0.0f, 0.0f);
        r.count = count;
        r.startTime = r.endTime = 1.0f;
        return r;
    }
};

// --- which entries fire ---------------------------------------------------------------

TEST_F(SubEmitterTest, EntriesAreOrderedByKindAndChildAndRepeatsFireOnce)
{
    ParticleSystem& parent = MakeParent("Parent");
    ParticleSystem* low = &MakeChild("A");
    ParticleSystem* high = &MakeChild("B");
    // The order among entries of one kind follows the instance ID, and creation order does not
    // promise ascending IDs. Swapping makes a the child with the lower ID, so the expected order
    // holds either way.
    if (high->GetInstanceID() < low->GetInstanceID())
        std::swap(low, high);
    ParticleSystem& a = *low;
    ParticleSystem& b = *high;
    // (b, death), (a, birth), (b, birth), (a, birth): the first of the equal
    // neighbours keeps its properties.
    List(parent, &b, kSubEmitterDeath, 4);
    List(parent, &a, kSubEmitterBirth, 1);
    List(parent, &b, kSubEmitterBirth, 2);
    List(parent, &a, kSubEmitterBirth, 3);
    ParticleSystem* children[4] = {};
    std::int32_t properties[4] = {};
    int counts[kSubEmitterTypeCount] = {};
    const SubModule& sub = parent.GetModules().sub;
    // Sorted by kind and then child, the four entries are (birth, a, 1), (birth, a, 3), (birth, b,
    // 2) and (death, b, 4). The second repeats the first in kind and child and is dropped, which
    // leaves three.
    ASSERT_EQ(3, sub.GetSubEmitters(children, properties, nullptr, counts));
    EXPECT_EQ(&a, children[0]);
    EXPECT_EQ(&b, children[1]);
    EXPECT_EQ(&b, children[2]);
    EXPECT_EQ(1, properties[0]);
    EXPECT_EQ(2, properties[1]);
    EXPECT_EQ(4, properties[2]);
    // The counts are indexed by kind: two births at 0 and one death at 2. Together they divide the
    // flat children array into runs, here slots 0 and 1 for births and slot 2 for the death.
    const int expected[kSubEmitterTypeCount] = {2, 0, 1, 0, 0};
    for (int t = 0; t < kSubEmitterTypeCount; ++t)
        EXPECT_EQ(expected[t], counts[t]) << t;
    // This count is of the entries as listed, so the repeated one is still in it.
    EXPECT_EQ(4, sub.GetSubEmittersCount());
}

// Separates two counts that differ: the length of the list, which may include entries that cannot
// fire, and the total in the context, which covers only those that can.
TEST_F(SubEmitterTest, EntriesWithoutALiveActiveChildNeverFire)
{
    ParticleSystem& parent = MakeParent("Parent");
    ParticleSystem& inactive = MakeChild("Inactive");
    inactive.GetGameObject().Deactivate(0);
    List(parent, nullptr, kSubEmitterDeath);
    // A list whose one entry is null counts as empty. Once a real child joins, the count is 2 and
    // includes the null entry; the child being inactive makes no difference here. So this number
    // must not be read as the number of children that will fire.
    EXPECT_EQ(0, parent.GetModules().sub.GetSubEmittersCount());
    List(parent, &inactive, kSubEmitterDeath);
    EXPECT_EQ(2, parent.GetModules().sub.GetSubEmittersCount());
    FillParent(parent, 1);
    ParticleSystemUpdateContext context = Prepared(parent);
    EXPECT_EQ(0, context.subEmitterTotal);
    // With no records in the context the trigger must return without spawning, although the parent
    // particle at index 0 exists and the list is not empty.
    TriggerDeathSubEmitters(context, parent.GetParticles(), 0);
    EXPECT_EQ(0u, inactive.GetParticleCount());
    ParticleSystem::ReleaseSubEmitterRecords(context);
}

TEST_F(SubEmitterTest, OneChildTwiceFiresOncePerKind)
{
    ParticleSystem& parent = MakeParent("Parent");
    ParticleSystem& child = MakeChild("Child", 3);
    List(parent, &child, kSubEmitterDeath);
    List(parent, &child, kSubEmitterDeath);
    FillParent(parent, 1);
    {
        // This context is released before the list grows below, since its records would not know
        // the new entry.
        ParticleSystemUpdateContext context = Prepared(parent);
        TriggerDeathSubEmitters(context, parent.GetParticles(), 0);
        EXPECT_EQ(3u, child.GetParticleCount());
        ParticleSystem::ReleaseSubEmitterRecords(context);
    }
    // The same child under a second kind is no repeat: duplicates are dropped by the pair of kind
    // and child. Both kinds therefore get a record of their own in the context built next.
    List(parent, &child, kSubEmitterCollision);
    ParticleSystemUpdateContext context = Prepared(parent);
    EXPECT_EQ(1, context.subEmitterCounts[kSubEmitterDeath]);
    EXPECT_EQ(1, context.subEmitterCounts[kSubEmitterCollision]);
    TriggerDeathSubEmitters(context, parent.GetParticles(), 0);
    ParticleSystemEmissionState random;
    TriggerSubEmitter(random, context, parent.GetParticles(), kSubEmitterCollision, 0, 0, 0.0f, 0.0f, 1.0f, 1.0f, 0.0f);
    // Three from the first block, three from the death here and three from the collision. Had the
    // doubled death entry fired twice, the first block alone would have given six.
    EXPECT_EQ(9u, child.GetParticleCount());
    ParticleSystem::ReleaseSubEmitterRecords(context);
}

// Building the records also prepares the parent's storage for birth emission, even while the
// parent has no particles. The accumulator count is not one for each child: three birth children
// give two, so code that indexes accumulators must not assume a match.
TEST_F(SubEmitterTest, ThreeBirthChildrenGiveTheParentTwoAccumulators)
{
    ParticleSystem& parent = MakeParent("Parent");
    for (const char* name : {"A", "B", "C"})
        List(parent, &MakeChild(name), kSubEmitterBirth);
    ParticleSystemUpdateContext context = Prepared(parent);
    EXPECT_EQ(3, context.subEmitterCounts[kSubEmitterBirth]);
    EXPECT_EQ(2, parent.GetParticles().GetEmitAccumulatorCount());
    ParticleSystem::ReleaseSubEmitterRecords(context);
}

// --- triggers ---------------------------------------------------------------------------

TEST_F(SubEmitterTest, TheProbabilityIsTestedBeforeAnythingIsDrawn)
{
    // An entry that fails its chance must leave the generator untouched, or adding it would shift
    // the draws of everything after it. The test runs the two certain outcomes, 0 and 1, and
    // compares the generator's bytes before and after.
    ParticleSystem& parent = MakeParent("Parent");
    ParticleSystem& child = MakeChild("Child", 3);
    // A burst that may not fire draws from the record's generator.
    child.GetModules().emission.data.bursts[0].probability = 0.999f;
    FillParent(parent, 1);
    for (float probability : {0.0f, 1.0f})
    {
        SCOPED_TRACE(probability);
        // Parent and child are shared by both rounds, so the previous entry is removed and the
        // child emptied below. Otherwise the second round would hold two entries and count old
        // particles.
        parent.GetModules().sub.subEmitters.clear();
        List(parent, &child, kSubEmitterDeath, 0, probability);
        ParticleSystemUpdateContext context = Prepared(parent);
        ParticleSystemEmissionState random;
        // The fixed seed makes the outcome of the 0.999 burst the same in every run, so the
        // expected three particles do not depend on luck.
        random.random.Seed(77);
        // A copy of the whole state, taken after seeding. Comparing it byte by byte shows any
        // draw, whatever value the draw gave.
        const ParticleRandom before = random.random;
        child.ClearParticles();
        TriggerSubEmitter(random, context, parent.GetParticles(), kSubEmitterDeath, 0, 0, 0.0f, 0.0f, 1.0f, 1.0f, 0.0f);
        const bool drew = std::memcmp(&before, &random.random, sizeof(before)) != 0;
        EXPECT_EQ(probability > 0.0f, drew);
        EXPECT_EQ(probability > 0.0f ? 3u : 0u, child.GetParticleCount());
        ParticleSystem::ReleaseSubEmitterRecords(context);
    }
}

// A death asks a child for its bursts only. The rate of 1000 a second is there to show that
// emission over time adds nothing to such an event.
TEST_F(SubEmitterTest, ADeathChildWithoutBurstsEmitsNothing)
{
    ParticleSystem& parent = MakeParent("Parent");
    ParticleSystem& child = MakeChild("Child", 0);
    child.GetModules().emission.data.rateOverTime.Reset(MinMaxCurveMode::Constant, 1000.0f);
    List(parent, &child, kSubEmitterDeath);
    FillParent(parent, 1);
    ParticleSystemUpdateContext context = Prepared(parent);
    TriggerDeathSubEmitters(context, parent.GetParticles(), 0);
    EXPECT_EQ(0u, child.GetParticleCount());
    ParticleSystem::ReleaseSubEmitterRecords(context);
}

TEST_F(SubEmitterTest, InheritedPropertiesFollowTheFlags)
{
    // Each row changes one value against the first. Size is 2 * 7 = 14. Lifetime is the child's 3
    // s times the 3 s the parent had left, so 9 s and 1/9 in the inverse channel. Colour is
    // multiplied part by part: red (1, 0, 0) times blue (0, 0, 1) leaves opaque black, 0xFF000000.
    struct Case
    {
        std::int32_t flags;
        std::uint32_t color;
        float size, lifetime, rotation;
    } cases[] = {
        // Nothing inherited: the child's own start values.
        {0, 0xFF0000FFu, 2.0f, 3.0f, 0.0f},
        // The parent's blue tints the child's red; its size 7 scales; three
        // of its four seconds are left; its turn of 0.5 is added.
        {kSubEmitterInheritColor, 0xFF000000u, 2.0f, 3.0f, 0.0f},
        {kSubEmitterInheritSize, 0xFF0000FFu, 14.0f, 3.0f, 0.0f},
        {kSubEmitterInheritLifetime, 0xFF0000FFu, 2.0f, 9.0f, 0.0f},
        {kSubEmitterInheritRotation, 0xFF0000FFu, 2.0f, 3.0f, 0.5f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.flags);
        // New systems for each row, so that the child starts empty and the flags of an earlier row
        // cannot show in a later one.
        ParticleSystem& parent = MakeParent("Parent");
        ParticleSystem& child = MakeChild("Child", 1);
        List(parent, &child, kSubEmitterDeath, c.flags);
        FillParent(parent, 1);
        ParticleSystemUpdateContext context = Prepared(parent);
        TriggerDeathSubEmitters(context, parent.GetParticles(), 0);
        ASSERT_EQ(1u, child.GetParticleCount());
        const ParticleStorage& s = child.GetParticles();
        EXPECT_EQ(c.color, s.Get(S::kColor)[0]);
        EXPECT_FLOAT_EQ(c.size, s.Get(S::kStartSizeX)[0]);
        EXPECT_FLOAT_EQ(1.0f / c.lifetime, s.Get(S::kInvStartLifetime)[0]);
        EXPECT_FLOAT_EQ(c.rotation, s.Get(S::kRotationZ)[0]);
        // The parent particle's seed groups the child's ribbons.
        if (s.Has(S::kHasRibbonId))
        {
            EXPECT_EQ(100u, s.Get(S::kRibbonId)[0]);
        }
        // The override block is back at its defaults.
        const InheritedProperties& after = child.GetModules().initial.inherited;
        EXPECT_EQ(0xFFFFFFFFu, after.color);
        EXPECT_EQ(1.0f, after.sizeScale[1]);
        EXPECT_EQ(1.0f, after.lifetimeScale);
        EXPECT_TRUE(std::isinf(after.timeOverride));
        ParticleSystem::ReleaseSubEmitterRecords(context);
    }
}

// The child stores world positions in both rounds, so any difference in the result comes from the
// parent's space alone.
TEST_F(SubEmitterTest, ThePositionIsTakenToWorldSpaceUnlessStoredThere)
{
    for (int space : {1, 0})
    {
        SCOPED_TRACE(space);
        ParticleSystem& parent = MakeParent("Parent");
        parent.GetSettings().moveWithTransform = space;
        parent.GetGameObject().QueryTransform()->SetPosition(Vector3f(10.0f, 0.0f, 0.0f));
        // Moving the Transform does not by itself refresh what the system holds of it, so this
        // follows SetPosition and comes before the context is made.
        parent.UpdateTransformData();
        ParticleSystem& child = MakeChild("Child", 1);
        List(parent, &child, kSubEmitterDeath);
        FillParent(parent, 1);
        ParticleSystemUpdateContext context = Prepared(parent);
        TriggerDeathSubEmitters(context, parent.GetParticles(), 0);
        ASSERT_EQ(1u, child.GetParticleCount());
        // In world space the parent's x of 1 passes unchanged. In local space it is an offset from
        // the object at x = 10, so the child's particle belongs at 11. The y of 2 is the same both
        // ways, since the object moved along x only.
        EXPECT_FLOAT_EQ(space == 1 ? 1.0f : 11.0f, child.GetParticles().Get(S::kPositionX)[0]);
        EXPECT_FLOAT_EQ(2.0f, child.GetParticles().Get(S::kPositionY)[0]);
        ParticleSystem::ReleaseSubEmitterRecords(context);
    }
}

TEST_F(SubEmitterTest, DeathsOfOneSeedInOneUpdateDrawTheSameState)
{
    ParticleSystem& parent = MakeParent("Parent");
    ParticleSystem& child = MakeChild("Child", 0);
    // MakeChild was asked for no burst, so its burst is switched on by hand and given a range from
    // 0 to 100. A drawn count makes the state of the generator visible in the number of particles.
    ParticleSystemEmissionBurst& burst = child.GetModules().emission.data.bursts[0];
    child.GetModules().emission.data.burstCount = 1;
    SetCountRange(burst.countCurve, 0.0f, 100.0f);
    List(parent, &child, kSubEmitterDeath);
    FillParent(parent, 3, true);
    // Particles 0 and 1 share the seed 100 and particle 2 gets 5, which gives one equal pair and
    // one that differs.
    parent.GetParticles().Get(S::kRandomSeed)[2] = 5u;
    ParticleSystemUpdateContext context = Prepared(parent);
    // The death draws are seeded by the particle's seed and the parent's
    // generator: a fixed generator makes the two seeds' counts fixed too (a
    // random one let them meet once in a hundred runs).
    context.state->emissionState.random.Seed(12345u);
    size_t counts[3];
    for (size_t i = 0; i < 3; ++i)
    {
        // The child is not cleared between deaths, so each death's own count is the growth it
        // caused.
        const size_t before = child.GetParticleCount();
        TriggerDeathSubEmitters(context, parent.GetParticles(), i);
        counts[i] = child.GetParticleCount() - before;
    }
    // The two equal counts show that a death does not advance the parent's generator: if it did,
    // the second death would draw from a later state. Deaths can thus be handled in any order
    // within an update without changing each other's draws.
    EXPECT_EQ(counts[0], counts[1]);
    EXPECT_NE(counts[0], counts[2]);
    ParticleSystem::ReleaseSubEmitterRecords(context);
}

// --- the spawn ------------------------------------------------------------------------------

TEST_F(SubEmitterTest, ARequestOfNoParticlesChangesNothing)
{
    ParticleSystem& child = MakeChild("Child");
    // Kept to show that a request for nothing returns before it reserves room, not only before it
    // writes particles.
    const size_t capacity = child.GetParticles().GetCapacity();
    ParticleSystemEmissionState emission;
    ParticleSystem::SpawnFromSubEmitterEvent(child, nullptr, Request(emission, 0));
    EXPECT_EQ(0u, child.GetParticleCount());
    EXPECT_EQ(capacity, child.GetParticles().GetCapacity());
}

// Particles that would already be dead after the catch-up are not made at all. The limit is the
// longest lifetime the child can draw, here 3 s out of a range from 1 s to 3 s.
TEST_F(SubEmitterTest, AnEventOlderThanTheChildsLongestLifeSpawnsNothing)
{
    ParticleSystem& child = MakeChild("Child");
    child.GetModules().initial.startLifetime.Reset(MinMaxCurveMode::TwoConstants, 3.0f);
    child.GetModules().initial.startLifetime.SetMinScalar(1.0f);
    ParticleSystemEmissionState emission;
    SubEmitterSpawnRequest request = Request(emission, 4);
    // Exactly on the limit: an age equal to the longest lifetime already counts as too old. At 0.5
    // s the same request gives all four particles.
    request.catchUpTime = 3.0f;
    ParticleSystem::SpawnFromSubEmitterEvent(child, nullptr, request);
    EXPECT_EQ(0u, child.GetParticleCount());
    request.catchUpTime = 0.5f;
    ParticleSystem::SpawnFromSubEmitterEvent(child, nullptr, request);
    EXPECT_EQ(4u, child.GetParticleCount());
}

TEST_F(SubEmitterTest, ANewParticleStartsAtTheEventLookingAlongTheParentsMotion)
{
    for (int space : {1, 0})
    {
        SCOPED_TRACE(space);
        ParticleSystem& child = MakeChild("Child");
        child.GetSettings().moveWithTransform = space;
        // The object stands away from the origin so that the two spaces give different x values:
        // the event at world x = 1 is 1 - 5 = -4 in the child's local space.
        child.GetGameObject().QueryTransform()->SetPosition(Vector3f(5.0f, 0.0f, 0.0f));
        child.UpdateTransformData();
        ParticleSystemEmissionState emission;
        ParticleSystem::SpawnFromSubEmitterEvent(child, nullptr, Request(emission, 1));
        ASSERT_EQ(1u, child.GetParticleCount());
        const ParticleStorage& s = child.GetParticles();
        // In local space the world position goes through worldToLocal.
        EXPECT_FLOAT_EQ(space == 1 ? 1.0f : -4.0f, s.Get(S::kPositionX)[0]);
        EXPECT_FLOAT_EQ(1.0f, s.Get(S::kPositionY)[0]);
        EXPECT_FLOAT_EQ(1.0f, s.Get(S::kPositionZ)[0]);
        // The start speed along +x, the parent particle's direction: the
        // look axes are the unit axes themselves, so the speed is exact.
        EXPECT_EQ(2.0f, s.Get(S::kVelocityX)[0]);
        EXPECT_EQ(0.0f, s.Get(S::kVelocityY)[0]);
        EXPECT_EQ(0.0f, s.Get(S::kVelocityZ)[0]);
    }
}

// The start speed of a new particle goes along the parent particle's motion
// whichever way it points; with no motion the look fails and the child's own
// forward axis serves.
TEST_F(SubEmitterTest, TheStartSpeedFollowsTheParentsMotionOrTheChildsForwardAxis)
{
    // Only the direction of the motion counts and the speed stays the child's 2. For (1, 2, 2) the
    // length is 3, giving 2/3, 4/3 and 4/3; for (-3, 0, 4) it is 5, giving -1.2, 0 and 1.6.
    struct Case
    {
        Vector3f motion;
        Vector3f expected;
        bool exact;
    };
    const Case cases[] = {
        {Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 2.0f), true},
        // Straight back along the child's forward axis: up falls back to the
        // child's up axis.
        {Vector3f(0.0f, 0.0f, -4.0f), Vector3f(0.0f, 0.0f, -2.0f), true},
        {Vector3f(0.0f, 0.5f, 0.0f), Vector3f(0.0f, 2.0f, 0.0f), true},
        {Vector3f(1.0f, 2.0f, 2.0f), Vector3f(2.0f / 3.0f, 4.0f / 3.0f, 4.0f / 3.0f), false},
        {Vector3f(-3.0f, 0.0f, 4.0f), Vector3f(-1.2f, 0.0f, 1.6f), false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.motion.x << ", " << c.motion.y << ", " << c.motion.z);
        ParticleSystem& child = MakeChild("Child");
        ParticleSystemEmissionState emission;
        SubEmitterSpawnRequest request = Request(emission, 1);
        request.velocity = c.motion;
        ParticleSystem::SpawnFromSubEmitterEvent(child, nullptr, request);
        ASSERT_EQ(1u, child.GetParticleCount());
        const ParticleStorage& s = child.GetParticles();
        // A tolerance of zero turns EXPECT_NEAR into a test for equality. It is used for the
        // motions along an axis and the still one, while directions that need a real normalisation
        // get room for rounding.
        const float tolerance = c.exact ? 0.0f : 1e-6f;
        EXPECT_NEAR(c.expected.x, s.Get(S::kVelocityX)[0], tolerance);
        EXPECT_NEAR(c.expected.y, s.Get(S::kVelocityY)[0], tolerance);
        EXPECT_NEAR(c.expected.z, s.Get(S::kVelocityZ)[0], tolerance);
    }
}

TEST_F(SubEmitterTest, ALongCatchUpAdvancesInPassesOfTheChildsDurationUpToOne)
{
    ParticleSystem& child = MakeChild("Child");
    // The lifetime has to be longer than the 12 s of catch-up, or the event would count as too old
    // and spawn nothing.
    child.GetModules().initial.startLifetime.Reset(MinMaxCurveMode::Constant, 20.0f);
    child.GetModules().initial.startSpeed.Reset(MinMaxCurveMode::Constant, 1.0f);
    // The duration sets the length of a pass. 12 / 0.7 is a little over 17, so 17 whole passes fit
    // and the last 0.1 s is not simulated.
    child.GetSettings().lengthInSec = 0.7f;
    ParticleSystemEmissionState emission;
    SubEmitterSpawnRequest request = Request(emission, 1);
    request.catchUpTime = 12.0f;
    // Emptied right before the spawn, so that the count of module calls below holds this spawn's
    // passes and nothing from the setup.
    Calls().clear();
    ParticleSystem::SpawnFromSubEmitterEvent(child, nullptr, request);
    ASSERT_EQ(1u, child.GetParticleCount());
    // 17 passes of 0.7 s (11.9 s), after the emission's own early pass.
    EXPECT_EQ(18, std::count(Calls().begin(), Calls().end(), ParticleModuleCall::Initial));
    // The age shows the time really simulated: 11.9 s of 20 s is 59.5 %, where the full 12 s would
    // give 60 %. At speed 1 the particle has also moved 11.9 along x from its start at 1.
    EXPECT_NEAR(11.9f / 20.0f * 100.0f, child.GetParticles().Get(S::kAgePercent)[0], 1e-3f);
    EXPECT_NEAR(1.0f + 11.9f, child.GetParticles().Get(S::kPositionX)[0], 1e-3f);
}

// Without catch-up passes the sizes are made for the new particles alone,
// before they close the gap to the old ones; the old keep theirs.
TEST_F(SubEmitterTest, ASpawnWithoutCatchUpPassesSizesOnlyItsNewParticles)
{
    // The old counts put the new particles at different places within a group of four: at the
    // start of the first, inside one, on its last slot and at the start of the second.
    for (size_t before : {0u, 1u, 3u, 4u})
    {
        SCOPED_TRACE(before);
        ParticleSystem& child = MakeChild("Child");
        child.GetModules().size.enabled = true;
        child.GetModules().size.x.Reset(MinMaxCurveMode::Constant, 0.5f);
        // The size module needs its own channel, which is set up here after the module is enabled.
        // The test writes to that channel directly further down.
        child.UpdateChannels();
        ParticleSystemEmissionState emission;
        if (before > 0)
            ParticleSystem::SpawnFromSubEmitterEvent(child, nullptr, Request(emission, before));
        ParticleStorage& s = child.GetParticles();
        ASSERT_EQ(before, s.GetCount());
        // The value 9 comes from neither the start size 2 nor the module's factor 0.5, so an old
        // particle that is sized again shows up as 1. The pointer is fetched anew after the next
        // spawn, because growing may move the channel.
        std::fill(s.Get(S::kSizeX), s.Get(S::kSizeX) + before, 9.0f);
        ParticleSystem::SpawnFromSubEmitterEvent(child, nullptr, Request(emission, 3));
        ASSERT_EQ(before + 3, s.GetCount());
        for (size_t i = 0; i < before + 3; ++i)
            EXPECT_EQ(i < before ? 9.0f : 2.0f * 0.5f, s.Get(S::kSizeX)[i]) << i;
    }
}

// --- the death spawns of one kill loop ---------------------------------------------------

// A kill loop's death spawns into a child that takes them plainly are made
// in a batch; each must come out bit for bit as the spawns one at a time
// make it, and a child the batch does not take gets the spawns one at a
// time.
TEST_F(SubEmitterTest, ABatchOfDeathSpawnsMakesWhatTheSpawnsOneByOneMake)
{
    // One row is one scene. The flags plain and finalSlots are the answers expected from the two
    // predicates that choose the path, so a row also fails when a child quietly changes path while
    // the particles still agree.
    struct Case
    {
        const char* name;
        size_t parentCount;
        std::uint32_t deadMask; // bit i: parent particle i dies
        size_t childBefore;
        int burst;
        bool plain;
        // The batch writes the particles straight into their last slots.
        bool finalSlots;
        // A plain function pointer, so a row can take only lambdas without captures. It runs once
        // for each of the two children of a row, and must set both up alike.
        void (*configure)(ParticleSystem& child);
        std::int32_t properties = 0;
        // The parents' motions, particle by particle, in place of the usual.
        const float (*motions)[3] = nullptr;
    };
    // Along the child's axes, too slow to look anywhere, too fast for the
    // squared length, and the look's up along the motion.
    static const float edgeMotions[12][3] = {{0.0f, 0.0f, 5.0f},  {0.0f, 0.0f, -2.0f}, {0.0f, 3.0f, 0.0f},      {0.0f, -0.5f, 0.0f},
                                             {4e-6f, 0.0f, 0.0f}, {0.0f, 1e-6f, 0.0f}, {3e20f, 1.0f, 0.0f},     {0.0f, -2e19f, 3e19f},
                                             {0.0f, 0.6f, 0.4f},  {1.0f, 0.0f, 0.0f},  {0.0f, 0.0f, 0.000011f}, {-1e-3f, 2e-3f, 1e-3f}};
    const auto none = [](ParticleSystem&) {};
    // Every optional channel a spawn into final slots writes.
    const auto allChannels = [](ParticleSystem& c) {
        // The flags in the state and the channels in the storage are switched on together. An
        // optional channel that is present has to be written for each new particle; one the batch
        // forgets differs from the other run in the final comparison.
        c.GetState().script3DSize = c.GetState().script3DRotation = true;
        ParticleStorage& s = c.GetParticles();
        s.Enable3DSize();
        s.Enable3DRotation();
        s.EnsureAngularVelocity();
        s.EnsureAxis();
        s.EnsureSize();
        s.EnsureInheritedVelocity();
        s.EnsureNoiseA();
        s.EnsureNoiseB();
        s.EnsureSpeedModifier();
        s.EnsureRibbonId();
        s.EnsureEmitAccumulators(2);
    };
    // Ranges reach from -0.5 to 3, so negative draws are covered too. With many values drawn for
    // each particle, a draw taken in another order or left out changes the bits that follow.
    const auto drawn = [](ParticleSystem& c) {
        InitialModule& m = c.GetModules().initial;
        for (MinMaxCurve* curve : {&m.startLifetime, &m.startSpeed, &m.startSize, &m.startSizeY, &m.startSizeZ, &m.startRotation,
                                   &m.startRotationX, &m.startRotationY})
        {
            curve->Reset(MinMaxCurveMode::TwoConstants, 3.0f);
            curve->SetMinScalar(-0.5f);
        }
        // Replaces what the loop above gave startSize, so that a value read from curves is drawn
        // beside those read from constants.
        m.startSize.Reset(MinMaxCurveMode::TwoCurves, 2.0f);
        m.startColor.Reset(MinMaxGradientMode::TwoColors);
        m.startColor.minColor = ColorRGBAf(0.0f, 1.0f, 0.25f, 0.5f);
        m.randomizeRotationDirection = 0.5f;
    };
    // Read deadMask from the lowest bit: 0x7B with seven parents kills 0, 1, 3, 4, 5 and 6 and
    // spares 2. In the row where the child fills up, nine deaths ask for 18 particles, but a limit
    // of 6 with one already there leaves room for 5, so both paths must stop at the same place.
    const Case cases[] = {
        {"all of nine die", 9, 0x1FFu, 0, 1, true, true, none},
        {"every other dies", 11, 0x555u, 0, 1, true, true, none},
        {"a lone death", 5, 0x4u, 0, 1, true, true, none},
        {"onto an odd child", 7, 0x7Bu, 3, 1, true, true, none},
        {"onto a whole group", 6, 0x3Fu, 4, 1, true, true, none},
        {"three per death", 7, 0x6Du, 1, 3, true, true, none},
        {"six per death onto an odd child", 5, 0x1Du, 3, 6, true, true, none},
        {"past the child's reserve", 20, 0xFFFFFu, 1, 3, true, true, none},
        {"none dies", 5, 0x0u, 2, 1, true, true, none},
        {"the child fills up", 9, 0x1FFu, 1, 2, true, true, [](ParticleSystem& c) { c.GetModules().initial.maxNumParticles = 6; }},
        {"every optional channel", 9, 0x1EFu, 1, 2, true, true, allChannels},
        {"every optional channel, inheriting", 9, 0x1BFu, 2, 1, true, true, allChannels,
         kSubEmitterInheritColor | kSubEmitterInheritSize | kSubEmitterInheritRotation | kSubEmitterInheritLifetime |
             kSubEmitterInheritDuration},
        {"start values drawn, in 3D", 10, 0x3BFu, 2, 3, true, true,
         [](ParticleSystem& c) {
             c.GetModules().initial.size3D = c.GetModules().initial.rotation3D = true;
             c.GetParticles().EnsureAngularVelocity();
             c.GetParticles().EnsureSize();
             c.GetModules().initial.startSizeY.Reset(MinMaxCurveMode::TwoConstants, 4.0f);
             c.GetModules().initial.startRotationX.Reset(MinMaxCurveMode::TwoConstants, -2.0f);
         }},
        {"start values drawn", 9, 0x1F7u, 1, 2, true, true, +drawn},
        {"start values drawn, every channel", 9, 0x1F7u, 3, 1, true, true,
         [](ParticleSystem& c) {
             c.GetModules().initial.size3D = c.GetModules().initial.rotation3D = true;
             c.GetModules().initial.startLifetime.Reset(MinMaxCurveMode::TwoConstants, 2.0f);
             c.GetModules().initial.startRotationY.Reset(MinMaxCurveMode::TwoConstants, 1.5f);
             c.GetModules().initial.randomizeRotationDirection = 0.5f;
             c.GetParticles().EnsureAxis();
             c.GetParticles().EnsureAngularVelocity();
             c.GetParticles().EnsureRibbonId();
         },
         kSubEmitterInheritColor | kSubEmitterInheritSize | kSubEmitterInheritRotation | kSubEmitterInheritLifetime},
        {"inheriting everything", 8, 0xEFu, 1, 2, true, true,
         [](ParticleSystem& c) {
             c.GetParticles().EnsureAxis();
             c.GetParticles().EnsureRibbonId();
             // Fractions in the start colour make the inherited tint a product that has to be
             // rounded, and both paths must round it alike.
             c.GetModules().initial.startColor.maxColor = ColorRGBAf(0.5f, 0.75f, 1.0f, 0.25f);
         },
         kSubEmitterInheritColor | kSubEmitterInheritSize | kSubEmitterInheritRotation | kSubEmitterInheritLifetime |
             kSubEmitterInheritDuration},
        {"one gravity for all", 8, 0xFFu, 1, 1, true, true,
         [](ParticleSystem& c) { c.GetModules().initial.gravityModifier.Reset(MinMaxCurveMode::Constant, 1.5f); }},
        {"a gravity of each particle's own", 8, 0xFFu, 1, 1, true, true,
         [](ParticleSystem& c) {
             // From -1 to 2, so gravity differs between particles in size and in sign and cannot
             // be applied as one shared value.
             c.GetModules().initial.gravityModifier.Reset(MinMaxCurveMode::TwoConstants, 2.0f);
             c.GetModules().initial.gravityModifier.SetMinScalar(-1.0f);
         }},
        {"sized", 8, 0xF5u, 1, 1, true, false,
         [](ParticleSystem& c) {
             // A child with a size module is still taken by the batch, but not straight into the
             // final slots. The sphere shape takes the same middle path.
             c.GetModules().size.enabled = true;
             c.GetModules().size.x.Reset(MinMaxCurveMode::Constant, 0.5f);
         }},
        {"a sphere shape", 8, 0xDBu, 2, 2, true, false, [](ParticleSystem& c) { c.GetModules().shape.enabled = true; }},
        {"in local space", 6, 0x2Fu, 1, 1, true, true,
         [](ParticleSystem& c) {
             c.GetSettings().moveWithTransform = 0;
             c.GetGameObject().QueryTransform()->SetPosition(Vector3f(5.0f, -1.0f, 2.0f));
             c.UpdateTransformData();
         }},
        {"in local space, turned and scaled, with gravity", 7, 0x6Fu, 2, 2, true, true,
         [](ParticleSystem& c) {
             c.GetSettings().moveWithTransform = 0;
             c.GetSettings().scalingMode = 0;
             c.GetModules().initial.gravityModifier.Reset(MinMaxCurveMode::Constant, 1.0f);
             Transform& t = *c.GetGameObject().QueryTransform();
             t.SetPosition(Vector3f(5.0f, -1.0f, 2.0f));
             // A turn of 45 degrees about y: the two numbers are the sine and cosine of 22.5
             // degrees. Together with the uneven scale below, it makes an exchanged order of
             // turning and scaling visible.
             t.SetRotation(Quaternionf(0.0f, 0.3826834f, 0.0f, 0.9238795f));
             t.SetLocalScale(Vector3f(2.0f, 0.5f, 1.5f));
             c.UpdateTransformData();
         }},
        {"in world space, turned and scaled", 7, 0x5Fu, 1, 2, true, true,
         [](ParticleSystem& c) {
             c.GetSettings().scalingMode = 1;
             Transform& t = *c.GetGameObject().QueryTransform();
             t.SetRotation(Quaternionf(0.2705981f, 0.6532815f, -0.2705981f, 0.6532815f));
             t.SetLocalScale(Vector3f(0.5f, 3.0f, 2.0f));
             c.UpdateTransformData();
             // Spawns through the whole spawn matrix.
             EXPECT_FALSE(c.GetState().emitterScale == Vector3f(1.0f, 1.0f, 1.0f));
         }},
        {"motions at the edges of the look", 12, 0xFFFu, 1, 1, true, true, none, 0, edgeMotions},
        {"motions at the edges of the look, turned", 12, 0xEFFu, 0, 2, true, true,
         [](ParticleSystem& c) {
             Transform& t = *c.GetGameObject().QueryTransform();
             t.SetRotation(Quaternionf(0.0f, 0.3826834f, 0.0f, 0.9238795f));
             c.UpdateTransformData();
         },
         0, edgeMotions},
        {"a velocity module", 8, 0xB7u, 1, 1, false, false, [](ParticleSystem& c) { c.GetModules().velocity.enabled = true; }},
        {"a ring buffer", 8, 0xFFu, 2, 1, false, false,
         [](ParticleSystem& c) {
             // With a limit of 5 and two particles already there, eight deaths ask for more than
             // fits. This child, like those with a velocity module or custom data, must be left to
             // the single spawns.
             c.GetSettings().ringBufferMode = 1;
             c.GetModules().initial.maxNumParticles = 5;
         }},
        {"custom data", 6, 0x3Fu, 1, 1, false, false,
         [](ParticleSystem& c) {
             c.GetModules().customData.enabled = true;
             c.UpdateChannels();
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Twice the same scene: one through the kill loop, one through the
        // same kills of one particle at a time.
        ParticleSystem* children[2];
        ParticleSystem* parents[2];
        // Run 0 goes through the kill loop and run 1 through single kills. Everything before that
        // choice is the same in both, so any difference in the children comes from the spawns.
        for (int run = 0; run < 2; ++run)
        {
            ParticleSystem& parent = MakeParent("Parent");
            // Both parents get the same fixed seed, because the draws of a death depend on the
            // parent's generator as well as on the particle's seed.
            parent.GetSettings().autoRandomSeed = false;
            parent.GetSettings().randomSeed = 5;
            parent.ResetSeeds();
            ParticleSystem& child = MakeChild("Child", c.burst);
            c.configure(child);
            // Comes after configure, which may have enabled modules that need channels, and before
            // the fill below, which marks only channels that are present.
            child.UpdateChannels();
            // The spare slots hold what no spawn writes: a slot a spawn
            // leaves unwritten shows.
            ParticleStorage& spare = child.GetParticles();
            // Raising the count to the capacity makes all allocated slots reachable for the fill.
            // Setting it back to 0 afterwards leaves the marks in memory, where the spawns must
            // overwrite them. Slots gained by later growth carry no marks.
            spare.SetSize(spare.GetCapacity());
            for (int ch = 0; ch < S::kFloatChannelCount; ++ch)
                if (spare.IsPresent(S::FloatChannel(ch)))
                    std::fill(spare.Get(S::FloatChannel(ch)), spare.Get(S::FloatChannel(ch)) + spare.GetCount(), -1234.5f);
            for (int ch = 0; ch < S::kWordChannelCount; ++ch)
                if (spare.IsPresent(S::WordChannel(ch)))
                    std::fill(spare.Get(S::WordChannel(ch)), spare.Get(S::WordChannel(ch)) + spare.GetCount(), 0xDEADBEEFu);
            spare.SetSize(0);
            List(parent, &child, kSubEmitterDeath, c.properties);
            ParticleSystemEmissionState emission;
            // The particles already there come from a real spawn, not a fill, so they advance the
            // child's generator by the same amount in both runs before the deaths begin.
            if (c.childBefore > 0)
                ParticleSystem::SpawnFromSubEmitterEvent(child, nullptr, Request(emission, c.childBefore));
            FillParent(parent, c.parentCount);
            ParticleStorage& s = parent.GetParticles();
            // Three sizes of their own for the spawns that inherit the size.
            parent.GetState().script3DSize = true;
            s.Enable3DSize();
            for (size_t i = 0; i < c.parentCount; ++i)
            {
                s.Get(S::kStartSizeY)[i] = 5.0f;
                s.Get(S::kStartSizeZ)[i] = 3.0f + float(i);
                // Above 100 % a particle counts as dead, so 100.5 dies and 40 lives. The other
                // channels vary with i, so a spawn that reads the wrong parent particle gives
                // other bits.
                s.Get(S::kAgePercent)[i] = (c.deadMask >> i) & 1u ? 100.5f : 40.0f;
                s.Get(S::kPositionX)[i] = 0.25f * float(i);
                s.Get(S::kVelocityX)[i] = 3.0f - float(i);
                s.Get(S::kVelocityY)[i] = 0.5f * float(i);
                s.Get(S::kVelocityZ)[i] = i % 3 == 0 ? -1.0f : 0.0f;
                // A still particle: its spawn looks nowhere (the identity).
                if (i % 4 == 3)
                    s.Get(S::kVelocityX)[i] = s.Get(S::kVelocityY)[i] = s.Get(S::kVelocityZ)[i] = 0.0f;
                // The table must have at least parentCount rows; the two scenes that use it have
                // 12 each. Its extremes break simple length code: 3e20 squared is 9e40, beyond the
                // largest float of about 3.4e38, so the squared length becomes infinite.
                for (int a = 0; a < 3 && c.motions != nullptr; ++a)
                    s.Get(S::FloatChannel(S::kVelocityX + a))[i] = c.motions[i][a];
            }
            // Checked before any kill, while the child is as configured. The second predicate is
            // asked only when the first is true, so a child that is not plain counts as not using
            // final slots.
            EXPECT_EQ(c.plain, SubEmitterSpawnsPlainly(child, parent));
            EXPECT_EQ(c.finalSlots, c.plain && SubEmitterSpawnsIntoFinalSlots(child));
            ParticleSystemUpdateContext context = Prepared(parent);
            if (run == 0)
                ParticleSystem::KillDeadAndTurn(context, s, 0, 0.0f, true, nullptr);
            else
            {
                size_t n = s.GetCount();
                // Follows the kill loop's order: groups of four going up, and within a group from
                // the last slot to the first. The order matters, since it decides the order of the
                // spawns and of the child's draws.
                for (size_t g = 0; g < n; g += 4)
                    for (size_t j = std::min(g + 4, n); j > g;)
                    {
                        --j;
                        // A slot is tested again after a kill, because another dead particle may
                        // have taken it. KillParticle lowers n, so j < n ends the loop when the
                        // slot itself has dropped off the end.
                        while (j < n && s.Get(S::kAgePercent)[j] > 100.0f)
                            ParticleSystem::KillParticle(&context, s, j, n);
                    }
                // The kills count down only the local n, so the storage learns its new size here.
                s.SetSize(n);
            }
            ParticleSystem::ReleaseSubEmitterRecords(context);
            children[run] = &child;
            parents[run] = &parent;
        }
        EXPECT_EQ(parents[1]->GetParticleCount(), parents[0]->GetParticleCount());
        const ParticleStorage& a = children[0]->GetParticles();
        const ParticleStorage& b = children[1]->GetParticles();
        // An assertion, because the comparisons below read a.GetCount() values from both children
        // and would run past the shorter one.
        ASSERT_EQ(b.GetCount(), a.GetCount());
        // Guards against two children that agree because nothing was spawned: with any death the
        // child must have grown. Without deaths it must still hold the particles it had.
        EXPECT_GT(a.GetCount(), c.deadMask == 0 ? 0u : c.childBefore);
        EXPECT_EQ(b.GetCapacity(), a.GetCapacity());
        // Compared as bytes and not as floats, so that two NaNs with the same bits agree while 0
        // and -0 differ. Channels the single spawns do not have are skipped.
        for (int ch = 0; ch < S::kFloatChannelCount; ++ch)
            EXPECT_TRUE(!b.IsPresent(S::FloatChannel(ch)) ||
                        std::memcmp(a.Get(S::FloatChannel(ch)), b.Get(S::FloatChannel(ch)), a.GetCount() * sizeof(float)) == 0)
                << "channel " << ch;
        for (int ch = 0; ch < S::kWordChannelCount; ++ch)
            EXPECT_TRUE(!b.IsPresent(S::WordChannel(ch)) ||
                        std::memcmp(a.Get(S::WordChannel(ch)), b.Get(S::WordChannel(ch)), a.GetCount() * sizeof(std::uint32_t)) == 0)
                << "word channel " << ch;
        // The child's generator must end in the same state too. Equal particles with a different
        // state would make the next spawn diverge.
        EXPECT_EQ(0, std::memcmp(&children[0]->GetModules().initial.random, &children[1]->GetModules().initial.random,
                                 sizeof(SimdRandomState)));
        // The override block is back at its defaults.
        EXPECT_EQ(0, std::memcmp(&children[0]->GetModules().initial.inherited, &children[1]->GetModules().initial.inherited,
                                 sizeof(InheritedProperties)));
    }
}

// A catch-up time the child's step fits into needs passes: those spawns are
// made one at a time, and agree all the same.
TEST_F(SubEmitterTest, DeathSpawnsThatNeedCatchUpPassesAgreeWithTheSpawnsOneByOne)
{
    ParticleSystem* children[2];
    for (int run = 0; run < 2; ++run)
    {
        ParticleSystem& parent = MakeParent("Parent");
        ParticleSystem& child = MakeChild("Child", 2);
        List(parent, &child, kSubEmitterDeath);
        FillParent(parent, 6);
        ParticleStorage& s = parent.GetParticles();
        for (size_t i = 0; i < 6; ++i)
            s.Get(S::kAgePercent)[i] = i % 2 == 0 ? 101.0f : 10.0f;
        // Half a second of pending time becomes the catch-up of the death spawns. It is set before
        // the context is made.
        parent.GetState().pendingTime = 0.5f;
        ParticleSystemUpdateContext context = Prepared(parent);
        // Going from the last slot down, this run needs no second test of a slot, and n is not
        // written back because only the children are compared. The parent particles share position
        // and motion and the child's start values are constant, so the order of the deaths does
        // not show in the four channels compared.
        if (run == 0)
            ParticleSystem::KillDeadAndTurn(context, s, 0, 0.0f, true, nullptr);
        else
            for (size_t n = s.GetCount(), j = n; j-- > 0;)
                if (s.Get(S::kAgePercent)[j] > 100.0f)
                    ParticleSystem::KillParticle(&context, s, j, n);
        ParticleSystem::ReleaseSubEmitterRecords(context);
        children[run] = &child;
    }
    const ParticleStorage& a = children[0]->GetParticles();
    const ParticleStorage& b = children[1]->GetParticles();
    // Particles 0, 2 and 4 die and each death gives a burst of two.
    ASSERT_EQ(6u, a.GetCount());
    ASSERT_EQ(b.GetCount(), a.GetCount());
    for (S::FloatChannel ch : {S::kPositionX, S::kVelocityX, S::kAgePercent, S::kStartSizeX})
        EXPECT_EQ(0, std::memcmp(a.Get(ch), b.Get(ch), a.GetCount() * sizeof(float))) << ch;
    // The passes aged the new particles.
    EXPECT_GT(a.Get(S::kAgePercent)[0], 0.0f);
}

// --- whole frames ------------------------------------------------------------------------------

TEST_F(SubEmitterTest, AMarkedChildEmitsOnlyWhatItsParentAsks)
{
    // The parent's rate is zero and no death is triggered by hand, so whatever appears in the
    // child would be its own doing.
    ParticleSystem& parent = MakeParent("Parent");
    parent.GetModules().emission.data.rateOverTime.Reset(MinMaxCurveMode::Constant, 0.0f);
    ParticleSystem& child = MakeChild("Child", 20);
    child.GetModules().emission.data.rateOverTime.Reset(MinMaxCurveMode::Constant, 100.0f);
    child.GetModules().emission.data.rateOverDistance.Reset(MinMaxCurveMode::Constant, 100.0f);
    List(parent, &child, kSubEmitterDeath);
    parent.Play();
    child.Play();
    // Moved after Play, so that the rate over distance would have three units of travel to emit
    // from if the child emitted by itself. The burst of 20 and the rate over time cover the other
    // two sources.
    child.GetGameObject().QueryTransform()->SetPosition(Vector3f(3.0f, 0.0f, 0.0f));
    Frames(5, 0.1f);
    EXPECT_TRUE(child.GetState().isSubEmitter);
    EXPECT_TRUE(child.GetState().emissionStopped);
    EXPECT_TRUE(child.GetState().scriptModified);
    EXPECT_EQ(0u, child.GetParticleCount());
    // A child that emits nothing still gets its update: one job for the parent and one for the
    // child.
    EXPECT_EQ(2, GetParticleSystemFrameStats().jobs);
}

TEST_F(SubEmitterTest, BirthChildrenEmitWhileTheirTimeLasts)
{
    // The bounds leave room for the frame steps: 10 a second over the parent particle's 2 s is
    // about 20, and over the child's own 0.5 s about 5. A delay of 2.5 s lies beyond the 2 s life,
    // so there the count must be exactly 0.
    struct Case
    {
        const char* what;
        bool looping;
        float duration, delay;
        size_t lowest, highest;
    } cases[] = {
        // A parent particle of 2 s; the child emits 10 a second of its time.
        {"looping: the parent particle's whole life", true, 5.0f, 0.0f, 17, 21},
        {"not looping: its own duration", false, 0.5f, 0.0f, 4, 6},
        {"a delay beyond the parent's life", true, 5.0f, 2.5f, 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ParticleSystem& parent = MakeParent("Parent");
        ParticleSystemModules& pm = parent.GetModules();
        pm.emission.data.rateOverTime.Reset(MinMaxCurveMode::Constant, 0.0f);
        pm.emission.data.burstCount = 1;
        pm.emission.data.bursts[0].countCurve.Reset(MinMaxCurveMode::Constant, 1.0f);
        pm.initial.startLifetime.Reset(MinMaxCurveMode::Constant, 2.0f);
        // Without looping, the one burst of one particle happens once, so a single parent particle
        // drives the child during the whole run.
        parent.GetSettings().looping = false;
        parent.GetSettings().lengthInSec = 10.0f;
        ParticleSystem& child = MakeChild("Child", 0);
        child.GetModules().emission.data.rateOverTime.Reset(MinMaxCurveMode::Constant, 10.0f);
        // Far longer than the run, so no child particle dies and the final count equals the number
        // emitted.
        child.GetModules().initial.startLifetime.Reset(MinMaxCurveMode::Constant, 100.0f);
        child.GetSettings().looping = c.looping;
        child.GetSettings().lengthInSec = c.duration;
        child.GetSettings().startDelay.Reset(MinMaxCurveMode::Constant, c.delay);
        List(parent, &child, kSubEmitterBirth);
        parent.Play();
        // 40 frames of 0.1 s make 4 s, twice the parent particle's life, so emission that went on
        // after its death would show.
        Frames(40, 0.1f);
        EXPECT_GE(child.GetParticleCount(), c.lowest);
        EXPECT_LE(child.GetParticleCount(), c.highest);
    }
}

TEST_F(SubEmitterTest, AChildUnderTwoParentsRunsOnceAtItsDeepestPlace)
{
    // root -> p1 -> {p2, c}; p2 -> c: c belongs after p2.
    ParticleSystem& root = MakeParent("Root");
    ParticleSystem& p1 = MakeParent("P1");
    ParticleSystem& p2 = MakeParent("P2");
    ParticleSystem& c = MakeChild("C");
    List(root, &p1, kSubEmitterDeath);
    List(p1, &p2, kSubEmitterDeath);
    List(p1, &c, kSubEmitterDeath);
    List(p2, &c, kSubEmitterDeath);
    for (ParticleSystem* s : {&root, &p1, &p2, &c})
        s->Play();
    // The marks are set by hand because this test calls the scheduler directly and not through a
    // frame.
    for (ParticleSystem* s : {&root, &p1, &p2, &c})
        ParticleSystem::MarkSubEmitters(*s);

    dynamic_array<ParticleUpdateHierarchyEntry> list(kMemTempAlloc);
    // Only the root is put in the list, with no parent and depth 0. ScheduleUpdateJobs appends the
    // systems below it.
    list.push_back(ParticleUpdateHierarchyEntry{&root, ParticleSystem::CreateRootUpdateContext(root, 0.1f), nullptr, 0});
    dynamic_array<JobFence*> fences(kMemTempAlloc);
    ParticleSystemFrameStats stats;
    // In place (no batch): the systems run in list order.
    ParticleSystem::ScheduleUpdateJobs(list, fences, nullptr, 0.0, 0.1f, 0.1f, stats);
    EXPECT_EQ(4, stats.jobs);
    int live = 0;
    size_t p2At = 0, cAt = 0;
    for (size_t i = 0; i < list.size(); ++i)
    {
        // An entry without a context is a place that was given up: when a system is found again
        // deeper down, the earlier entry stays in the list but does not run. The list can
        // therefore be longer than the number of jobs.
        if (list[i].context == nullptr)
            continue;
        if (list[i].system == &p2)
            p2At = i;
        if (list[i].system == &c)
        {
            ++live;
            cAt = i;
            EXPECT_EQ(&p2, list[i].parent);
            // The depth is 2 although three links lead from the root to c, so it must not be taken
            // for the number of links.
            EXPECT_EQ(2, list[i].depth);
        }
    }
    EXPECT_EQ(1, live);
    EXPECT_GT(cAt, p2At);

    // And on the workers, once per frame.
    Frame(0.1f);
    EXPECT_EQ(4, GetParticleSystemFrameStats().jobs);
}

// Both roots still run and only the second job for c is refused, which makes three jobs. The
// refusal is reported once, on the root that came too late.
TEST_F(SubEmitterTest, AChildThatAnotherRootAlreadyScheduledRunsNoSecondJob)
{
    ParticleSystem& first = MakeParent("First");
    ParticleSystem& second = MakeParent("Second");
    ParticleSystem& c = MakeChild("C");
    List(first, &c, kSubEmitterDeath);
    List(second, &c, kSubEmitterDeath);
    for (ParticleSystem* s : {&first, &second, &c})
        s->Play();
    s_Log.clear();
    RegisterLogCallback(&CaptureLog, nullptr);
    Frame(0.1f);
    // Unregistered before the checks, so that later messages do not reach the list while it is
    // being read.
    UnregisterLogCallback(&CaptureLog, nullptr);
    EXPECT_EQ(3, GetParticleSystemFrameStats().jobs);
    // Whichever root the list holds first schedules the child.
    const ParticleSystem& later = first.GetListIndex() < second.GetListIndex() ? second : first;
    int errors = 0;
    for (const auto& [message, id] : s_Log)
        if (message == "Sub-emitters must be children of the system that spawns them")
        {
            ++errors;
            EXPECT_EQ(later.GetInstanceID(), id);
        }
    EXPECT_EQ(1, errors);
    // The refused attempt must not leave the child waiting for a job that was not scheduled.
    EXPECT_FALSE(c.IsJobPending());
}

// Every particle's position, age, size and colour, bit for bit, then the
// systems taken out of the frame.
std::vector<std::uint32_t> SnapshotAndRetire(const std::vector<ParticleSystem*>& systems)
{
    std::vector<std::uint32_t> bits;
    for (ParticleSystem* s : systems)
    {
        const ParticleStorage& p = s->GetParticles();
        AppendParticleBits(bits, p, {S::kPositionX, S::kPositionY, S::kPositionZ, S::kAgePercent, S::kStartSizeX});
        for (size_t i = 0; i < p.GetCount(); ++i)
            bits.push_back(p.Get(S::kColor)[i]);
    }
    // A second loop, so that all systems are read before any is taken out. The scene is built
    // twice in one test, and systems left active from the first time would be updated along with
    // the second.
    for (ParticleSystem* s : systems)
    {
        s->GetGameObject().Deactivate(0);
        s->ClearParticles();
    }
    return bits;
}

TEST_F(SubEmitterTest, TwoSpawnersOfOneChildAtDifferentDepthsTakeTurns)
{
    // root -> a -> c and root -> b -> d -> c: a and d both spawn into c.
    const auto run = [&]() {
        ParticleSystem& root = MakeParent("Root");
        root.GetModules().emission.data.rateOverTime.Reset(MinMaxCurveMode::Constant, 60.0f);
        root.GetModules().initial.startLifetime.Reset(MinMaxCurveMode::TwoConstants, 0.3f);
        root.GetModules().initial.startLifetime.SetMinScalar(0.1f);
        std::vector<ParticleSystem*> systems = {&root};
        for (const char* name : {"A", "B", "D", "C"})
        {
            ParticleSystem& s = MakeChild(name, 3);
            // These systems are children and parents at once. C has the module on as well but
            // lists nothing, so the chains end there.
            s.GetModules().sub.enabled = true;
            s.GetModules().initial.startLifetime.Reset(MinMaxCurveMode::TwoConstants, 0.2f);
            s.GetModules().initial.startLifetime.SetMinScalar(0.05f);
            systems.push_back(&s);
        }
        // The indices follow the names in the loop above: A, B, D, C after the root at 0.
        ParticleSystem& a = *systems[1];
        ParticleSystem& b = *systems[2];
        ParticleSystem& d = *systems[3];
        ParticleSystem& c = *systems[4];
        List(root, &a, kSubEmitterDeath);
        List(root, &b, kSubEmitterDeath);
        List(a, &c, kSubEmitterDeath);
        List(b, &d, kSubEmitterDeath);
        List(d, &c, kSubEmitterDeath);
        for (ParticleSystem* s : systems)
        {
            s->GetSettings().autoRandomSeed = false;
            // All five share a fixed seed, so the two runs can differ only through the order in
            // which a and d spawn into c.
            s->GetSettings().randomSeed = 99;
            s->Play();
        }
        // 20 frames cover about 0.67 s. The short way through a needs at most 0.3 + 0.2 = 0.5 s of
        // lifetimes before c receives something, so c is reached within the run.
        for (int f = 0; f < 20; ++f)
            Frame(1.0f / 30.0f);
        // Read before the pair is made: SnapshotAndRetire empties c, and the order in which
        // function arguments are evaluated is not fixed.
        const size_t spawned = c.GetParticleCount();
        return std::make_pair(SnapshotAndRetire(systems), spawned);
    };
    const auto [onWorkers, inPlace] = RunOnThreeWorkersAndInPlace(run);
    // Two empty results would agree as well, so the comparison counts only once c has been spawned
    // into.
    EXPECT_GT(onWorkers.second, 0u);
    EXPECT_EQ(onWorkers.first, inPlace.first);
}

// Three levels below one parent, deaths and births, on the workers and in
// place: the same particles to the bit.
TEST_F(SubEmitterTest, ThreeLevelsGiveTheSameParticlesOnWorkersAndInPlace)
{
    const auto build = [&](std::vector<ParticleSystem*>& out) {
        ParticleSystem& root = MakeParent("Root");
        root.GetModules().emission.data.rateOverTime.Reset(MinMaxCurveMode::Constant, 40.0f);
        root.GetModules().initial.startLifetime.Reset(MinMaxCurveMode::TwoConstants, 0.5f);
        root.GetModules().initial.startLifetime.SetMinScalar(0.2f);
        root.GetModules().shape.enabled = true;
        // Each level is listed under the one before it, which gives a single chain from the root
        // to L3.
        ParticleSystem* previous = &root;
        out = {&root};
        for (const char* name : {"L1", "L2", "L3"})
        {
            ParticleSystem& level = MakeChild(name, 2);
            level.GetModules().sub.enabled = true;
            level.GetModules().shape.enabled = true;
            level.GetModules().emission.data.rateOverTime.Reset(MinMaxCurveMode::Constant, 15.0f);
            level.GetModules().initial.startLifetime.Reset(MinMaxCurveMode::TwoConstants, 0.4f);
            level.GetModules().initial.startLifetime.SetMinScalar(0.1f);
            List(*previous, &level, kSubEmitterDeath, kSubEmitterInheritColor | kSubEmitterInheritSize);
            // The birth entry fires with a chance of one half, so it depends on a draw. Those
            // draws have to come out the same whichever thread runs the update.
            List(*previous, &level, kSubEmitterBirth, kSubEmitterInheritLifetime, 0.5f);
            previous = &level;
            out.push_back(&level);
        }
        for (ParticleSystem* s : out)
        {
            s->GetSettings().autoRandomSeed = false;
            s->GetSettings().randomSeed = 1234;
            s->Play();
        }
    };
    const auto run = [&]() {
        std::vector<ParticleSystem*> systems;
        build(systems);
        std::vector<std::uint32_t> bits;
        for (int f = 0; f < 30; ++f)
            Frame(1.0f / 30.0f);
        for (ParticleSystem* s : systems)
        {
            const ParticleStorage& p = s->GetParticles();
            // The count goes in front of each system's bits, so that particles moved from one
            // system to another cannot give the same sequence.
            bits.push_back(std::uint32_t(p.GetCount()));
            for (S::FloatChannel channel : {S::kPositionX, S::kPositionY, S::kPositionZ, S::kAgePercent, S::kStartSizeX})
                for (size_t i = 0; i < p.GetCount(); ++i)
                {
                    std::uint32_t word;
                    // Copies the float's bits into a word, which is the permitted way to read them
                    // as an integer.
                    std::memcpy(&word, p.Get(channel) + i, 4);
                    bits.push_back(word);
                }
            for (size_t i = 0; i < p.GetCount(); ++i)
                bits.push_back(p.Get(S::kColor)[i]);
        }
        // Taken before the systems are cleared below; systems[3] is L3, since the root is at 0.
        const size_t levelThree = systems[3]->GetParticleCount();
        for (ParticleSystem* s : systems)
        {
            s->GetGameObject().Deactivate(0);
            s->ClearParticles();
        }
        return std::make_pair(bits, levelThree);
    };
    const auto [onWorkers, inPlace] = RunOnThreeWorkersAndInPlace(run);
    // Particles reached the third level.
    EXPECT_GT(onWorkers.second, 0u);
    EXPECT_EQ(onWorkers.first, inPlace.first);
}
// A parent whose sub-emitters are switched off and on between frames
// updates in turn as a lone root (through the tree its system keeps) and
// with its child: the same particles on the workers and in place, and the
// child spawned into only in the frames it is listed in.
TEST_F(SubEmitterTest, SubEmittersSwitchedBetweenFramesGiveTheSameParticlesOnWorkersAndInPlace)
{
    const auto run = [&]() {
        ParticleSystem& root = MakeParent("Root");
        root.GetModules().emission.data.rateOverTime.Reset(MinMaxCurveMode::Constant, 60.0f);
        root.GetModules().initial.startLifetime.Reset(MinMaxCurveMode::TwoConstants, 0.2f);
        root.GetModules().initial.startLifetime.SetMinScalar(0.05f);
        ParticleSystem& child = MakeChild("Child", 2);
        List(root, &child, kSubEmitterDeath);
        // The child is in the list of systems and is played as well, so it stays in the frame even
        // while the root does not list it.
        std::vector<ParticleSystem*> systems = {&root, &child};
        for (ParticleSystem* s : systems)
        {
            s->GetSettings().autoRandomSeed = false;
            s->GetSettings().randomSeed = 7;
            s->Play();
        }
        std::vector<std::uint32_t> counts;
        for (int f = 0; f < 24; ++f)
        {
            // Blocks of three frames: off in 0 to 2, on in 3 to 5, off in 6 to 8, and so on, four
            // blocks of each over the 24 frames. The switch happens between frames, before the
            // update that is to see it.
            root.GetModules().sub.enabled = (f / 3) % 2 == 1;
            Frame(1.0f / 30.0f);
            // One count for each frame, so that a spawn in the wrong frame shows even if the final
            // particles agree.
            counts.push_back(std::uint32_t(child.GetParticleCount()));
        }
        return std::make_pair(SnapshotAndRetire(systems), counts);
    };
    const auto [onWorkers, inPlace] = RunOnThreeWorkersAndInPlace(run);
    EXPECT_EQ(onWorkers.first, inPlace.first);
    EXPECT_EQ(onWorkers.second, inPlace.second);
    // Spawned into while listed, never while the module was off.
    EXPECT_GT(onWorkers.second[5], onWorkers.second[2]);
    // The second block without the module. The child's particles live 3 s and the whole run lasts
    // 0.8 s, so none has to die here, but a rise could only come from a spawn.
    for (size_t f = 6; f < 9; ++f)
        EXPECT_LE(onWorkers.second[f], onWorkers.second[f - 1]) << "frame " << f;
}
} // namespace SubEmitterSpawnTestsFile
