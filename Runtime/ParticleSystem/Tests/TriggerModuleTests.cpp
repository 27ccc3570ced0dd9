// The trigger module on game objects: the four states and their actions
// against a volume of a recording 3D overlap query, the colliders taken
// from the references, volumes removed, the segment without the speed
// modifier, "OnParticleTrigger", and the scratch arrays.

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <vector>

#include "Runtime/BaseClasses/ModuleInterfaceSlots.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/ParticleSystem/ParticleCollisionMessages.h"
#include "Runtime/ParticleSystem/Tests/ParticleSystemTestSupport.h"
#include "Runtime/ParticleSystem/TriggerKernels.h"

namespace TriggerModuleTestsFile
{
typedef ParticleStorage S;

// Every 3D collider is a ball of radius 1 around its game object's
// position; a lane is inside when its current position touches it.
class BallVolumes : public IRaycast
{
public:
    // Installs itself as the global query interface and remembers the one that was there, which
    // the destructor puts back. The object has to live as long as the module may run a query, so
    // the tests declare it before the system.
    BallVolumes() : m_Previous(GetIRaycast()) { SetIRaycast(this); }
    ~BallVolumes() override { SetIRaycast(m_Previous); }
    void ParticleColliderOverlap(ParticleColliderTestBlock* blocks, int blockCount, Vezoz::Component* const* colliders,
                                 int colliderCount) override
    {
        // Copies are taken on entry so that a test can look at the query's input after Trigger has
        // returned. A later call replaces them, and the blocks are copied before the loop below
        // writes a result.
        tested.assign(colliders, colliders + colliderCount);
        lastBlocks.assign(blocks, blocks + blockCount);
        for (int b = 0; b < blockCount; ++b)
            for (int lane = 0; lane < 4; ++lane)
                for (int c = 0; c < colliderCount; ++c)
                {
                    const Vector3f centre = colliders[c]->GetGameObject().QueryTransform()->GetPosition();
                    const float dx = blocks[b].currentX[lane] - centre.x, dy = blocks[b].currentY[lane] - centre.y,
                                dz = blocks[b].currentZ[lane] - centre.z;
                    // A hit sets the result to 1 and a miss leaves it as it was, so the blocks
                    // must arrive with zeroed results. Touching counts: a lane of radius 0.5 hits
                    // up to a distance of 1.5. Padding lanes are tested like the others.
                    if (std::sqrt(dx * dx + dy * dy + dz * dz) <= 1.0f + blocks[b].radii[lane])
                        blocks[b].results[lane] = 1;
                }
    }
    std::vector<Vezoz::Component*> tested;
    std::vector<ParticleColliderTestBlock> lastBlocks;

private:
    IRaycast* m_Previous;
};

class TriggerModuleTest : public ParticleSystemTest
{
protected:
    // Shape and emission are switched off so that the storage holds just the particles a test puts
    // there with Place. The trigger module keeps its default actions until the test changes them.
    ParticleSystem& MakeTriggered()
    {
        ParticleSystem& system = MakeSystem("Motes");
        ParticleSystemModules& m = system.GetModules();
        m.shape.enabled = false;
        m.emission.enabled = false;
        m.trigger.enabled = true;
        system.GetSettings().moveWithTransform = 1;
        return system;
    }
    Vezoz::Component* MakeVolume(const char* name, const Vector3f& at)
    {
        GameObject* go = MakeObject(name);
        go->QueryTransform()->SetPosition(at);
        return static_cast<Vezoz::Component*>(AddComponent(*go, ParticleColliderStandIn::GetTypeStatic(), nullptr, nullptr));
    }
    // Grows the storage to i + 1, so indices have to be placed upward from 0; a skipped one would
    // keep channels that were not set here. Zero velocity shrinks the segment to a point and zero
    // size gives radius 0, so a hit depends on x alone. Placing a particle again also resets its
    // age, which revives one that was killed.
    static void Place(ParticleSystem& system, size_t i, float x)
    {
        ParticleStorage& s = system.GetParticles();
        if (s.GetCount() <= i)
        {
            s.Reserve(64);
            s.SetSize(i + 1);
        }
        s.Get(S::kPositionX)[i] = x;
        s.Get(S::kPositionY)[i] = 0.0f;
        s.Get(S::kPositionZ)[i] = 0.0f;
        for (S::FloatChannel c : {S::kVelocityX, S::kVelocityY, S::kVelocityZ, S::kAnimatedVelocityX, S::kAnimatedVelocityY,
                                  S::kAnimatedVelocityZ, S::kStartSizeX})
            s.Get(c)[i] = 0.0f;
        // Ages are percentages of the lifetime: 10 is alive, and the Kill action raises the age to
        // 100.
        s.Get(S::kAgePercent)[i] = 10.0f;
        s.Get(S::kInvStartLifetime)[i] = 1.0f;
    }
    // Runs one update over the whole storage. The sub-emitter records are built before it, because
    // a recorded particle can fire a trigger sub-emitter through the context, and released after
    // it. Nothing is dispatched here, so the lists can be read until the test calls
    // DispatchEvents.
    static void Trigger(ParticleSystem& system, float dt = 0.1f)
    {
        ParticleSystemUpdateContext context = ContextOf(system);
        ParticleSystem::BuildSubEmitterRecords(context);
        ParticleStorage& s = system.GetParticles();
        system.GetModules().trigger.Update(context, s, 0, s.GetCount(), dt);
        ParticleSystem::ReleaseSubEmitterRecords(context);
    }
    // The index follows the state: 0 inside, 1 outside, 2 enter, 3 exit. The copy into a
    // std::vector lets EXPECT_EQ compare and print the list.
    static std::vector<std::uint32_t> List(const ParticleSystem& system, int which)
    {
        const dynamic_array<std::uint32_t>& l = system.GetParticles().triggerLists[which];
        return std::vector<std::uint32_t>(l.begin(), l.end());
    }
    static float Age(const ParticleSystem& system, size_t i) { return system.GetParticles().Get(S::kAgePercent)[i]; }
};

TEST_F(TriggerModuleTest, DefaultsKillEveryParticleTouchingTheVolume)
{
    BallVolumes world;
    ParticleSystem& system = MakeTriggered();
    system.GetModules().trigger.collisionShapes[0] = PPtr<Vezoz::Component>(MakeVolume("Ball", Vector3f(0.0f, 0.0f, 0.0f)));
    // The particles stand at 0, 0.75, 1.5, 2.25 and 3. With radius 0 against a ball of radius 1
    // the first two touch. Five particles also spill over into a second block of four lanes.
    for (size_t i = 0; i < 5; ++i)
        Place(system, i, float(i) * 0.75f);
    Trigger(system);
    EXPECT_EQ(100.0f, Age(system, 0));
    EXPECT_EQ(100.0f, Age(system, 1));
    EXPECT_EQ(10.0f, Age(system, 2));
    EXPECT_EQ(10.0f, Age(system, 4));
    // No bits are kept for the defaults.
    EXPECT_FALSE(system.GetParticles().Has(S::kHasTriggerBits));
}

TEST_F(TriggerModuleTest, EnterAndExitAreListedOnceAndRemovedVolumesListEveryInsideParticle)
{
    BallVolumes world;
    ParticleSystem& system = MakeTriggered();
    TriggerModule& t = system.GetModules().trigger;
    // The default inside action would kill the particles that enter, so it is turned off. An
    // action is 0 for nothing, 1 for Kill and 2 for the callback list.
    t.inside = 0;
    t.enter = 2;
    t.exit = 2;
    t.collisionShapes[0] = PPtr<Vezoz::Component>(MakeVolume("Ball", Vector3f(0.0f, 0.0f, 0.0f)));
    Place(system, 0, 0.5f);
    Place(system, 1, 5.0f);
    Place(system, 2, 0.2f);
    Trigger(system);
    // Without an earlier state, a particle found inside counts as entering: 0 at x 0.5 and 2 at x
    // 0.2 are listed, 1 at x 5 is not.
    EXPECT_EQ(std::vector<std::uint32_t>({0, 2}), List(system, 2));
    EXPECT_TRUE(List(system, 3).empty());
    // The enter and exit lists wait for the messages; empty them as the
    // dispatch does.
    ParticleSystem::DispatchEvents(system);
    Place(system, 0, 4.0f);
    Trigger(system);
    // Particle 2 is still inside but was inside in the last update as well, so it does not enter
    // again; particle 0 went from 0.5 to 4 and is the one exit.
    EXPECT_TRUE(List(system, 2).empty());
    EXPECT_EQ(std::vector<std::uint32_t>({0}), List(system, 3));
    ParticleSystem::DispatchEvents(system);
    Trigger(system);
    EXPECT_TRUE(List(system, 3).empty());
    // Without any volume the particle still inside (2) has left.
    ParticleSystem::DispatchEvents(system);
    t.collisionShapes[0] = PPtr<Vezoz::Component>();
    Trigger(system);
    EXPECT_EQ(std::vector<std::uint32_t>({2}), List(system, 3));
    ParticleSystem::DispatchEvents(system);
    // The update without volumes also has to clear the remembered inside state, or particle 2
    // would be listed as leaving again.
    Trigger(system);
    EXPECT_TRUE(List(system, 3).empty());
}

TEST_F(TriggerModuleTest, OutsideCallbackExitKillAndEnterKill)
{
    BallVolumes world;
    ParticleSystem& system = MakeTriggered();
    TriggerModule& t = system.GetModules().trigger;
    t.inside = 0;
    t.outside = 2;
    t.exit = 1;
    // Slot 3 is filled while slots 0 to 2 stay empty, so the search must pass over unset
    // references and not stop at the first.
    t.collisionShapes[3] = PPtr<Vezoz::Component>(MakeVolume("Ball", Vector3f(0.0f, 0.0f, 0.0f)));
    Place(system, 0, 0.0f);
    Place(system, 1, 3.0f);
    Place(system, 2, 4.0f);
    Trigger(system);
    EXPECT_EQ(std::vector<std::uint32_t>({1, 2}), List(system, 1));
    Place(system, 0, 6.0f);
    Trigger(system);
    // No dispatch ran in between, yet 1 and 2 appear once: the outside list starts afresh with
    // each update, unlike the enter and exit lists. Particle 0 gets both actions, being listed as
    // outside and killed for its exit.
    EXPECT_EQ(std::vector<std::uint32_t>({0, 1, 2}), List(system, 1));
    EXPECT_EQ(100.0f, Age(system, 0));
    EXPECT_EQ(10.0f, Age(system, 1));

    // Enter Kill kills every inside particle, as inside Kill does.
    t.outside = t.exit = 0;
    t.enter = 1;
    Place(system, 1, 0.0f);
    Place(system, 2, 0.3f);
    Trigger(system);
    EXPECT_EQ(100.0f, Age(system, 1));
    EXPECT_EQ(100.0f, Age(system, 2));
    // Particle 1 was already inside, so this is no new entry. Place has set its age back to 10,
    // and the update still has to kill it.
    Place(system, 1, 0.0f);
    Trigger(system);
    EXPECT_EQ(100.0f, Age(system, 1));
}

TEST_F(TriggerModuleTest, CollidersComeFromTheReferencedObjects)
{
    BallVolumes world;
    ParticleSystem& system = MakeTriggered();
    TriggerModule& t = system.GetModules().trigger;
    Vezoz::Component* ball = MakeVolume("Ball", Vector3f(0.0f, 0.0f, 0.0f));
    // Two references on one object: its first collider twice.
    t.collisionShapes[0] = PPtr<Vezoz::Component>(ball->GetGameObject().QueryTransform());
    t.collisionShapes[1] = PPtr<Vezoz::Component>(ball);
    // An object without a collider is skipped.
    t.collisionShapes[2] = PPtr<Vezoz::Component>(MakeObject("Empty")->QueryTransform());
    // A 2D collider goes to the 2D query.
    GameObject* flat = MakeObject("Flat");
    t.collisionShapes[4] = PPtr<Vezoz::Component>(
        static_cast<Vezoz::Component*>(AddComponent(*flat, ParticleCollider2DStandIn::GetTypeStatic(), nullptr, nullptr)));
    Vezoz::Component* three[6];
    Vezoz::Component* two[6];
    int n3 = 0, n2 = 0;
    // The return value is the sum of both kinds: the ball twice and the flat collider once. The
    // empty object and the unset slots add nothing.
    EXPECT_EQ(3, t.GatherColliders(three, n3, two, n2));
    ASSERT_EQ(2, n3);
    EXPECT_EQ(ball, three[0]);
    EXPECT_EQ(ball, three[1]);
    EXPECT_EQ(1, n2);
    Place(system, 0, 0.5f);
    Trigger(system);
    // The duplicate reaches the 3D query as it is, while the 2D collider is kept out of it.
    EXPECT_EQ(2u, world.tested.size());
    EXPECT_EQ(100.0f, Age(system, 0));
}

TEST_F(TriggerModuleTest, TheSegmentIgnoresTheSpeedModifierAndPadsTheLastBlock)
{
    BallVolumes world;
    ParticleSystem& system = MakeTriggered();
    TriggerModule& t = system.GetModules().trigger;
    t.radiusScale = 2.0f;
    // The ball is far from x 0 to 4, so nothing is hit and the test can look at the blocks alone.
    t.collisionShapes[0] = PPtr<Vezoz::Component>(MakeVolume("Ball", Vector3f(50.0f, 0.0f, 0.0f)));
    for (size_t i = 0; i < 5; ++i)
        Place(system, i, float(i));
    ParticleStorage& s = system.GetParticles();
    s.EnsureSpeedModifier();
    // Previous x is 0 - (10 + 10) * 0.1 = -2. If the speed modifier of 3 were applied, it would be
    // -6.
    s.Get(S::kVelocityX)[0] = 10.0f;
    s.Get(S::kAnimatedVelocityX)[0] = 10.0f;
    s.Get(S::kSpeedModifier)[0] = 3.0f;
    // The query radius is half the size times the scale: 0.5 * 0.5 * 2 = 0.5.
    s.Get(S::kStartSizeX)[1] = 0.5f;
    Trigger(system, 0.1f);
    ASSERT_EQ(2u, world.lastBlocks.size());
    EXPECT_FLOAT_EQ(-2.0f, world.lastBlocks[0].previousX[0]);
    EXPECT_FLOAT_EQ(0.5f, world.lastBlocks[0].radii[1]);
    // Lanes past the range carry its end and repeat lane 0.
    EXPECT_EQ(5, reinterpret_cast<const std::int32_t*>(world.lastBlocks[1].unused)[1]);
    EXPECT_EQ(world.lastBlocks[1].currentX[0], world.lastBlocks[1].currentX[3]);
}

TEST_F(TriggerModuleTest, TriggerMessageClampsAgesAndDispatchWaitsForNoDeactivation)
{
    BallVolumes world;
    ParticleSystem& system = MakeTriggered();
    system.GetModules().trigger.inside = 2;
    system.GetModules().trigger.collisionShapes[0] = PPtr<Vezoz::Component>(MakeVolume("Ball", Vector3f(0.0f, 0.0f, 0.0f)));
    Place(system, 0, 0.0f);
    Place(system, 1, 0.0f);
    Trigger(system);
    EXPECT_EQ(std::vector<std::uint32_t>({0, 1}), List(system, 0));
    // The hook runs while the message is being delivered and writes an age far above 100, as a
    // script could. DispatchEvents has to clamp it afterwards.
    MessageHook() = [&system](Object& receiver, const char* message) {
        if (&receiver == &system && std::string(message) == "OnParticleTrigger")
            system.GetParticles().Get(S::kAgePercent)[0] = 250.0f;
    };
    ParticleSystem::DispatchEvents(system);
    // Two particles are listed, but the system gets a single message for the update.
    ASSERT_EQ(1u, ReceivedMessages().size());
    EXPECT_EQ("OnParticleTrigger", ReceivedMessages()[0].message);
    // The bit pattern is the next float above 100.0f, so 250 is cut to just past the end of life.
    EXPECT_EQ(std::bit_cast<float>(0x42C80001u), Age(system, 0));
    EXPECT_EQ(10.0f, Age(system, 1));
    for (int k = 0; k < 4; ++k)
        EXPECT_TRUE(List(system, k).empty());
}

TEST_F(TriggerModuleTest, NothingIsDeliveredWhileTheObjectIsBeingDeactivated)
{
    BallVolumes world;
    ParticleSystem& system = MakeTriggered();
    system.GetModules().trigger.inside = 2;
    system.GetModules().trigger.collisionShapes[0] = PPtr<Vezoz::Component>(MakeVolume("Ball", Vector3f(0.0f, 0.0f, 0.0f)));
    system.Play();
    Place(system, 0, 0.0f);
    Frame(0.1f);
    // One message from an ordinary frame proves that the setup does deliver, so that an unchanged
    // count below means something.
    ASSERT_EQ(1u, ReceivedMessages().size());
    // The update's results are applied by the deactivation itself.
    time.deltaTime = time.unscaledDeltaTime = 0.1f;
    time.gameTime += 0.1f;
    // The update is begun and left open, so the deactivation falls between BeginUpdateAll and
    // EndUpdateAll. The clock is advanced by hand because Frame would run both.
    ParticleSystem::BeginUpdateAll();
    system.GetGameObject().SetActive(false);
    EXPECT_EQ(1u, ReceivedMessages().size());
    for (int k = 0; k < 4; ++k)
        EXPECT_TRUE(List(system, k).empty());
    ParticleSystem::EndUpdateAll();
    EXPECT_EQ(1u, ReceivedMessages().size());
}

TEST_F(TriggerModuleTest, TriggerSubEmittersFireForRecordedParticles)
{
    BallVolumes world;
    ParticleSystem& system = MakeTriggered();
    system.GetModules().trigger.inside = 2;
    system.GetModules().trigger.collisionShapes[0] = PPtr<Vezoz::Component>(MakeVolume("Ball", Vector3f(0.0f, 0.0f, 0.0f)));
    ParticleSystem& child = MakeSystem("Spark");
    child.GetModules().shape.enabled = false;
    child.GetModules().emission.data.burstCount = 1;
    child.GetModules().emission.data.bursts[0].countCurve.Reset(MinMaxCurveMode::Constant, 3.0f);
    child.GetSettings().moveWithTransform = 1;
    system.GetModules().sub.enabled = true;
    system.GetModules().sub.subEmitters.push_back(SubEmitterData{PPtr<ParticleSystem>(&child), kSubEmitterTrigger, 0, 1.0f});
    Place(system, 0, 0.5f);
    Place(system, 1, 9.0f);
    Trigger(system);
    // Particle 0 is inside and fires the child's burst of 3 once. Particle 1 at x 9 is not
    // recorded; had it fired too, the count would be 6.
    EXPECT_EQ(3u, child.GetParticles().GetCount());
}

// --- scratch arrays ----------------------------------------------------------------------

TEST(TriggerQueryArrays, BlocksResultsAndGrowth)
{
    TriggerQueryBlockArray blocks;
    // The block count is rounded up: five lanes need (5 + 3) / 4 = 2 blocks.
    TriggerQueryBlockArrayConstruct(blocks, (5 + 3) / 4, kMemTempAlloc);
    ASSERT_EQ(2u, blocks.size());
    EXPECT_EQ(blocks.capacity(), blocks.size());
    // A query writes only its hits, so the results have to start at zero.
    for (const TriggerQueryBlock& b : blocks)
        for (std::uint32_t r : b.results)
            EXPECT_EQ(0u, r);
    EXPECT_EQ(0u, reinterpret_cast<std::uintptr_t>(blocks.data()) % 16);
    // Lanes 0 to 7 get the indices 10 to 17, and the odd lanes are hits.
    for (int j = 0; j < 8; ++j)
    {
        blocks[size_t(j / 4)].indices[j % 4] = 10 + j;
        blocks[size_t(j / 4)].results[j % 4] = std::uint32_t(j & 1);
    }
    UInt32Array words(kMemTempAlloc);
    // The range 10 to 15 leaves out its end, so the lanes with 15, 16 and 17 are dropped from the
    // size. The capacity still covers both whole blocks.
    ClassifyTriggerResults(blocks.data(), 10, 15, words);
    EXPECT_EQ(5u, words.size());
    EXPECT_LE(8u, words.capacity());
    // A word is the particle index shifted left by one with the hit in bit 0: index 11 with a hit
    // gives 23, index 14 without one gives 28.
    EXPECT_EQ((11u << 1) | 1u, words[1]);
    EXPECT_EQ(14u << 1, words[4]);
    TriggerQueryBlockArrayDestroy(blocks);
    EXPECT_EQ(nullptr, blocks.data());

    // An array over a buffer it does not own leaves it alone.
    TriggerQueryBlock external[2] = {};
    external[0].indices[0] = 42;
    TriggerQueryBlockArray borrowed(external, 2, 2, kMemTempAlloc);
    TriggerQueryBlockArrayDestroy(borrowed);
    EXPECT_EQ(42, external[0].indices[0]);
    EXPECT_EQ(external, borrowed.data());

    UInt32Array list(kMemTempAlloc);
    UInt32ArrayAppend(list, 1);
    EXPECT_EQ(1u, list.capacity());
    UInt32Array four(kMemTempAlloc);
    four.reserve(4);
    for (std::uint32_t i = 0; i < 4; ++i)
        UInt32ArrayAppend(four, i);
    EXPECT_EQ(4u, four.capacity());
    // Appending to a full array doubles its capacity, from 4 to 8; an empty one goes to 1.
    UInt32ArrayAppend(four, 4);
    EXPECT_EQ(8u, four.capacity());
}
} // namespace TriggerModuleTestsFile
