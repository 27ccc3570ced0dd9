// The collision module on game objects: the planes test and the response
// (bounce, dampen, energy loss, kill speeds, the random stream, dead
// particles, events), the world sweeps through a recording 3D query and 2D
// query within the ray budget with the voxel cache, the pushes handed to
// the physics, and the "OnParticleCollision" messages.

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <mutex>
#include <tuple>
#include <vector>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ModuleInterfaceSlots.h"
#include "Runtime/Graphics/QualitySettings.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/ParticleSystem/ParticleCollisionMessages.h"
#include "Runtime/ParticleSystem/ParticleRandom.h"
#include "Runtime/ParticleSystem/Tests/ParticleSystemTestSupport.h"
#include "Runtime/Utilities/ParticleCollisionCache.h"

namespace CollisionModuleTestsFile
{
typedef ParticleStorage S;

// The next float above 100.0f, whose bits are 0x42C80000. The tests compare ages with it exactly,
// so a killed particle must land on this value and not merely somewhere past 100.
const float kJustDead = std::bit_cast<float>(0x42C80001u);

// A 3D world of one floor, y = floorY facing up: a lane whose segment ends
// on or below the floor (grown by its radius) hits where it crosses. It
// records what each query was asked.
class FloorWorld3D : public IRaycast
{
public:
    // What one call was asked. indices holds the lanes below the particle limit and padding the
    // others; segmentLengths runs parallel to indices, with the length of the sweep first and the
    // lane's radius second.
    struct Query
    {
        std::vector<std::int32_t> indices;
        std::vector<std::int32_t> padding;
        int limit;
        int sceneHandle;
        ParticleCollisionParams params;
        std::vector<std::pair<float, float>> segmentLengths;
    };
    // The previous interface is read in the initialiser, before the body replaces it, so the
    // destructor can put it back. Instances that overlap must therefore end in reverse order.
    FloorWorld3D() : m_Previous(GetIRaycast()) { SetIRaycast(this); }
    ~FloorWorld3D() override { SetIRaycast(m_Previous); }

    void ParticleWorldCollision(int sceneHandle, const float step[4], const ParticleWorldCollisionBlock* blocks, int blockCount,
                                int particleLimit, const ParticleCollisionParams& params, dynamic_array<ParticleCollisionHit>& hits,
                                dynamic_array<ParticleCollisionForce>& forces) override
    {
        // Systems on several workers may ask at once.
        std::lock_guard<std::mutex> lock(m_Lock);
        // The record is built locally and appended once at the end, still under the lock, so calls
        // from several workers leave whole records in queries.
        Query q;
        q.limit = particleLimit;
        q.sceneHandle = sceneHandle;
        q.params = params;
        for (int b = 0; b < blockCount; ++b)
            for (int lane = 0; lane < 4; ++lane)
            {
                const ParticleWorldCollisionBlock& block = blocks[b];
                // Blocks have four lanes, so the last one can be partly filled; a lane whose index
                // reaches the limit is no particle and gets neither a length nor a hit.
                if (block.indices[lane] >= particleLimit)
                {
                    q.padding.push_back(block.indices[lane]);
                    continue;
                }
                q.indices.push_back(block.indices[lane]);
                const float dx = block.currentX[lane] - block.previousX[lane];
                const float dy = block.currentY[lane] - block.previousY[lane];
                const float dz = block.currentZ[lane] - block.previousZ[lane];
                // Recorded before the floor is tested, so lanes that miss can be checked as well.
                q.segmentLengths.push_back({std::sqrt(dx * dx + dy * dy + dz * dz), block.radii[lane]});
                // The comparisons are negated so that a NaN coordinate counts as a miss. The start
                // has to lie strictly above the floor: a lane that begins on it or below it, such
                // as a particle already rising from underneath, gives no hit.
                if (params.maxCollisionShapes <= 0 || !(block.currentY[lane] - block.radii[lane] <= floorY) ||
                    !(block.previousY[lane] > floorY))
                    continue;
                // The fraction of the segment at which its centre line crosses the floor: from y =
                // 0.15 to y = -0.05 with the floor at 0 it is 0.15 / 0.2 = 0.75. The radius widens
                // the test above but does not enter here.
                const float s = (block.previousY[lane] - floorY) / (block.previousY[lane] - block.currentY[lane]);
                ParticleCollisionHit hit;
                hit.particleIndex = block.indices[lane];
                hit.start[0] = block.previousX[lane];
                hit.start[1] = block.previousY[lane];
                hit.start[2] = block.previousZ[lane];
                hit.direction[0] = dx;
                hit.direction[1] = dy;
                hit.direction[2] = dz;
                hit.normal[0] = 0.0f;
                hit.normal[1] = 1.0f;
                hit.normal[2] = 0.0f;
                hit.position[0] = block.previousX[lane] + dx * s;
                hit.position[1] = floorY;
                hit.position[2] = block.previousZ[lane] + dz * s;
                hit.colliderInstanceID = colliderID;
                hit.bodyInstanceID = bodyID;
                hits.push_back(hit);
                // One push for each hit, and none at the default comparison value of 0, so the
                // number of pushes equals the number of hits whenever a force is set.
                if (params.colliderForce > 0.0f)
                    forces.push_back(ParticleCollisionForce{{0.0f, -params.colliderForce, 0.0f}, {0.0f, 0.0f, 0.0f}, nullptr});
            }
        (void)step;
        queries.push_back(q);
    }
    // Nothing is pushed; the total is kept so that a test can see how many forces were handed
    // over.
    void ApplyParticleForces(const dynamic_array<ParticleCollisionForce>& forces) override { applied += int(forces.size()); }

    float floorY = 0.0f;
    // The collider and the body have different ids, so a test can tell which of them arrived in an
    // event.
    std::int32_t colliderID = 77;
    std::int32_t bodyID = 78;
    std::vector<Query> queries;
    int applied = 0;

private:
    IRaycast* m_Previous;
    std::mutex m_Lock;
};

// The 2D world: the same floor through the 2D particle query.
class FloorWorld2D : public IPhysics2D
{
public:
    FloorWorld2D() : m_Previous(GetIPhysics2D()) { SetIPhysics2D(this); }
    ~FloorWorld2D() override { SetIPhysics2D(m_Previous); }
    // Here the count is passed directly and lanes past it are not visited: particle j sits in
    // block j / 4, lane j % 4, so particle 5 is lane 1 of block 1. The floor is fixed at y = 0 and
    // radii are ignored.
    void FindParticleCollisions(int, float, const ParticleCollisionBlock* blocks, int particleCount, const ParticleCollisionParams&,
                                ParticleCollisionHitList& hits, ParticleColliderForceList&) override
    {
        counts.push_back(particleCount);
        for (int j = 0; j < particleCount; ++j)
        {
            const ParticleCollisionBlock& block = blocks[j / 4];
            const int lane = j % 4;
            if (!(block.endY[lane] <= 0.0f && block.startY[lane] > 0.0f))
                continue;
            const float s = block.startY[lane] / (block.startY[lane] - block.endY[lane]);
            // Zeroed first, because just the index, the normal's y, two position coordinates and
            // the ids are filled in below.
            ParticleCollisionHit hit{};
            hit.particleIndex = block.indices[lane];
            hit.normal[1] = 1.0f;
            hit.position[0] = block.startX[lane] + (block.endX[lane] - block.startX[lane]) * s;
            hit.colliderInstanceID = hit.bodyInstanceID = 5;
            hits.push_back(hit);
        }
    }
    std::vector<int> counts;

private:
    IPhysics2D* m_Previous;
};

class CollisionModuleTest : public ParticleSystemTest
{
protected:
    // A world-space system without emission whose particles the tests
    // place.
    ParticleSystem& MakeColliding(const char* name = "Sparks")
    {
        ParticleSystem& system = MakeSystem(name);
        ParticleSystemModules& m = system.GetModules();
        // With shape and emission off, the particles in the system are the ones a test puts there
        // by Place, so indices and counts stay predictable.
        m.shape.enabled = false;
        m.emission.enabled = false;
        m.collision.enabled = true;
        // The value 1 selects simulation in world space, so placed positions can be compared with
        // planes directly; tests of local space set it to 0.
        system.GetSettings().moveWithTransform = 1;
        return system;
    }
    // A plane through position with normal the object's local up.
    Transform& MakePlane(const char* name, const Vector3f& position, const Quaternionf& rotation = Quaternionf(0.0f, 0.0f, 0.0f, 1.0f))
    {
        // With the default identity rotation the plane faces +y. The returned reference belongs to
        // the created object, and a test hands it to the module as a PPtr.
        GameObject* go = MakeObject(name);
        Transform& t = *go->QueryTransform();
        t.SetPosition(position);
        t.SetRotation(rotation);
        return t;
    }
    // Writes one particle straight into the channels and grows the storage to i + 1 when needed.
    // Indices should be placed in ascending order: a jump would leave the particles in between
    // without values from here.
    static void Place(ParticleSystem& system, size_t i, const Vector3f& p, const Vector3f& v, float agePercent = 10.0f, float size = 0.0f)
    {
        ParticleStorage& s = system.GetParticles();
        if (s.GetCount() <= i)
        {
            s.Reserve(64);
            s.SetSize(i + 1);
        }
        s.Get(S::kPositionX)[i] = p.x;
        s.Get(S::kPositionY)[i] = p.y;
        s.Get(S::kPositionZ)[i] = p.z;
        s.Get(S::kVelocityX)[i] = v.x;
        s.Get(S::kVelocityY)[i] = v.y;
        s.Get(S::kVelocityZ)[i] = v.z;
        // Cleared because the response works on the total velocity; a value left from an earlier
        // update of the same slot would change the expected results.
        for (S::FloatChannel c : {S::kAnimatedVelocityX, S::kAnimatedVelocityY, S::kAnimatedVelocityZ})
            s.Get(c)[i] = 0.0f;
        s.Get(S::kAgePercent)[i] = agePercent;
        // The inverse of the lifetime: 0.5 stands for two seconds.
        s.Get(S::kInvStartLifetime)[i] = 0.5f;
        s.Get(S::kStartSizeX)[i] = size;
        // Seeds differ by index, so no two placed particles share one.
        s.Get(S::kRandomSeed)[i] = std::uint32_t(40 + i);
    }
    // One collision update over every particle, with the budget given.
    static void Collide(ParticleSystem& system, float dt, std::uint64_t budget = 0)
    {
        // The sub-emitter records are built before the module runs and released after it, and
        // PrepareUpdate gathers the planes that Update tests. No step here moves the particles:
        // the placed position counts as the end of the step, and its start lies velocity x dt
        // behind it.
        ParticleSystemUpdateContext context = ContextOf(system);
        ParticleSystem::BuildSubEmitterRecords(context);
        system.GetModules().collision.PrepareUpdate(system.GetSettings(), system.GetState());
        // Written directly to the state in place of a share worked out by a frame. The default of
        // 0 gives medium quality no rays at all, while high quality does not depend on it.
        system.GetState().collisionRayBudget = budget;
        ParticleStorage& s = system.GetParticles();
        system.GetModules().collision.Update(context, s, 0, s.GetCount(), dt);
        ParticleSystem::ReleaseSubEmitterRecords(context);
    }
    static Vector3f PositionOf(const ParticleSystem& system, size_t i)
    {
        const ParticleStorage& s = system.GetParticles();
        return Vector3f(s.Get(S::kPositionX)[i], s.Get(S::kPositionY)[i], s.Get(S::kPositionZ)[i]);
    }
    static Vector3f VelocityOf(const ParticleSystem& system, size_t i)
    {
        const ParticleStorage& s = system.GetParticles();
        return Vector3f(s.Get(S::kVelocityX)[i], s.Get(S::kVelocityY)[i], s.Get(S::kVelocityZ)[i]);
    }
};

// Compares by component, so a failure names the coordinate that is off. The tolerance is absolute
// and has to be widened for large speeds.
void ExpectNear(const Vector3f& expected, const Vector3f& actual, float tolerance = 1e-5f)
{
    EXPECT_NEAR(expected.x, actual.x, tolerance);
    EXPECT_NEAR(expected.y, actual.y, tolerance);
    EXPECT_NEAR(expected.z, actual.z, tolerance);
}

// --- planes and the response ------------------------------------------------------------

TEST_F(CollisionModuleTest, ResponseTable)
{
    struct Case
    {
        const char* name;
        // bounce scales the reflected normal part and dampen takes away from the tangential part:
        // for velocity (1, -2, 0), bounce 0 and dampen 0.5 leave (0.5, 0, 0). The kill speeds
        // bound the speed a particle may have: (1, -2, 0) has about 2.24, which is below a minimum
        // of 3.
        float bounce, dampen, energyLoss, minKill, maxKill;
        Vector3f velocity;
        float age;
        Vector3f expectedVelocity;
        // An energy loss of 1 adds a whole lifetime, 100, to the age. From 0 that gives exactly
        // 100; from 1 it would give 101, which is held at kJustDead. A kill by speed ends at the
        // same value, and the velocity is still answered.
        float expectedAge;
    } cases[] = {
        // Mirrored at the same speed.
        {"mirror", 1.0f, 0.0f, 0.0f, 0.0f, 10000.0f, {1.0f, -2.0f, 0.0f}, 10.0f, {1.0f, 2.0f, 0.0f}, 10.0f},
        // Only the tangential part, times (1 - dampen).
        {"slide", 0.0f, 0.5f, 0.0f, 0.0f, 10000.0f, {1.0f, -2.0f, 0.0f}, 10.0f, {0.5f, 0.0f, 0.0f}, 10.0f},
        {"half bounce", 0.5f, 0.0f, 0.0f, 0.0f, 10000.0f, {0.0f, -2.0f, 0.0f}, 10.0f, {0.0f, 1.0f, 0.0f}, 10.0f},
        // All the lifetime at age 0 ends at 100 exactly, alive until aged.
        {"energy at 0", 1.0f, 0.0f, 1.0f, 0.0f, 10000.0f, {1.0f, -2.0f, 0.0f}, 0.0f, {1.0f, 2.0f, 0.0f}, 100.0f},
        {"energy at 1", 1.0f, 0.0f, 1.0f, 0.0f, 10000.0f, {1.0f, -2.0f, 0.0f}, 1.0f, {1.0f, 2.0f, 0.0f}, kJustDead},
        {"slow never killed by 0", 1.0f, 0.0f, 0.0f, 0.0f, 10000.0f, {0.0f, -1e-6f, 0.0f}, 10.0f, {0.0f, 1e-6f, 0.0f}, 10.0f},
        {"too slow", 1.0f, 0.0f, 0.0f, 3.0f, 10000.0f, {1.0f, -2.0f, 0.0f}, 10.0f, {1.0f, 2.0f, 0.0f}, kJustDead},
        {"at the top speed", 1.0f, 0.0f, 0.0f, 0.0f, 10000.0f, {0.0f, -10000.0f, 0.0f}, 10.0f, {0.0f, 10000.0f, 0.0f}, 10.0f},
        {"above the top speed", 1.0f, 0.0f, 0.0f, 0.0f, 10000.0f, {0.0f, -10001.0f, 0.0f}, 10.0f, {0.0f, 10001.0f, 0.0f}, kJustDead},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Each row gets its own system and floor, so neither the random stream nor the planes of
        // one row reach the next.
        ParticleSystem& system = MakeColliding();
        CollisionModule& m = system.GetModules().collision;
        m.m_Bounce.Reset(MinMaxCurveMode::Constant, c.bounce);
        m.m_Dampen.Reset(MinMaxCurveMode::Constant, c.dampen);
        m.m_EnergyLossOnCollision.Reset(MinMaxCurveMode::Constant, c.energyLoss);
        m.minKillSpeed = c.minKill;
        m.maxKillSpeed = c.maxKill;
        m.planes[0] = PPtr<Transform>(&MakePlane("Floor", Vector3f(0.0f, 0.0f, 0.0f)));
        // With the step of 0.1 s and a downward speed of 2, the particle starts at y = 0.15 and
        // ends 0.05 below the floor.
        Place(system, 0, Vector3f(0.0f, -0.05f, 0.0f), c.velocity, c.age);
        Collide(system, 0.1f);
        // The tolerance is this wide because neighbouring floats near 10000 are about 0.001 apart.
        // The age below is compared exactly, since one float step separates alive from dead.
        ExpectNear(c.expectedVelocity, VelocityOf(system, 0), 1e-3f);
        EXPECT_EQ(c.expectedAge, system.GetParticles().Get(S::kAgePercent)[0]);
    }
}

TEST_F(CollisionModuleTest, MirroredPositionAndTheFirstPlaneOnly)
{
    ParticleSystem& system = MakeColliding();
    CollisionModule& m = system.GetModules().collision;
    Transform& floor = MakePlane("Floor", Vector3f(0.0f, 0.0f, 0.0f));
    Transform& same = MakePlane("Same floor", Vector3f(0.0f, 0.0f, 0.0f));
    // An unresolved reference is skipped.
    m.planes[0] = PPtr<Transform>();
    // The used slots have gaps between them, so this also checks that planes are gathered past
    // empty slots: the count comes out as 2, not 5.
    m.planes[2] = PPtr<Transform>(&floor);
    m.planes[4] = PPtr<Transform>(&same);
    m.collisionMessages = true;
    // Behind the floor at any depth it collides unless moving along it.
    Place(system, 0, Vector3f(0.0f, -0.05f, 0.0f), Vector3f(1.0f, -2.0f, 0.0f));
    // Particle 1 moves along the floor and is left alone. Particle 2 moves up towards the floor
    // from behind and is still mirrored, ending with velocity (0, -1, 0). Particle 3 stays in
    // front and has nothing to answer.
    Place(system, 1, Vector3f(0.0f, -5.0f, 0.0f), Vector3f(1.0f, 0.0f, 0.0f));
    Place(system, 2, Vector3f(0.0f, -5.0f, 0.0f), Vector3f(0.0f, 1.0f, 0.0f));
    Place(system, 3, Vector3f(0.0f, 3.0f, 0.0f), Vector3f(0.0f, -1.0f, 0.0f));
    Collide(system, 0.1f);
    EXPECT_EQ(2, m.GetPlaneCount());
    // The hit is at (-0.025, 0, 0); the part past it is mirrored.
    ExpectNear(Vector3f(0.0f, 0.05f, 0.0f), PositionOf(system, 0));
    ExpectNear(Vector3f(0.0f, -5.0f, 0.0f), PositionOf(system, 1));
    ExpectNear(Vector3f(1.0f, 0.0f, 0.0f), VelocityOf(system, 1));
    ExpectNear(Vector3f(0.0f, -1.0f, 0.0f), VelocityOf(system, 2));
    ExpectNear(Vector3f(0.0f, 3.0f, 0.0f), PositionOf(system, 3));
    const dynamic_array<ParticleCollisionEvent>& events = system.GetParticles().collisionEvents;
    // Particles 0 and 2 hit. Both floors lie in the same place, so four events would mean that the
    // second plane was tested after the first had answered.
    ASSERT_EQ(2u, events.size());
    for (const ParticleCollisionEvent& e : events)
    {
        // For a plane the transform itself is both collider and body, and it has to be the one in
        // the lower slot.
        EXPECT_EQ(floor.GetInstanceID(), e.colliderInstanceID);
        EXPECT_EQ(floor.GetInstanceID(), e.bodyInstanceID);
        EXPECT_EQ(1.0f, e.normal[1]);
    }
    // The velocities before the response, in either order.
    EXPECT_EQ(-1.0f, events[0].velocity[1] + events[1].velocity[1]);

    // Without any resolved plane nothing is found.
    system.GetParticles().collisionEvents.clear();
    // Clearing both references leaves the same particle with no plane to meet, so its velocity
    // must come back unchanged and no event may be added.
    m.planes[2] = m.planes[4] = PPtr<Transform>();
    Place(system, 0, Vector3f(0.0f, -0.05f, 0.0f), Vector3f(1.0f, -2.0f, 0.0f));
    Collide(system, 0.1f);
    EXPECT_EQ(0, m.GetPlaneCount());
    ExpectNear(Vector3f(1.0f, -2.0f, 0.0f), VelocityOf(system, 0));
    EXPECT_TRUE(system.GetParticles().collisionEvents.empty());
}

TEST_F(CollisionModuleTest, PlanesFollowTheirTransformsIntoLocalSpace)
{
    ParticleSystem& system = MakeColliding();
    // Switches to local space, where the planes have to be carried into the system's own frame
    // before they are tested.
    system.GetSettings().moveWithTransform = 0;
    system.GetGameObject().QueryTransform()->SetPosition(Vector3f(0.0f, 10.0f, 0.0f));
    // PrepareUpdate is given the settings and the state, not the transform, so a move has to be
    // brought into the state first.
    system.UpdateTransformData();
    CollisionModule& m = system.GetModules().collision;
    // A wall at x = 2 facing -x.
    const float s = std::sqrt(0.5f);
    // The quaternion (0, 0, s, s) is a quarter turn about z, which takes the plane's up from +y to
    // -x.
    m.planes[0] = PPtr<Transform>(&MakePlane("Wall", Vector3f(2.0f, 0.0f, 0.0f), Quaternionf(0.0f, 0.0f, s, s)));
    m.PrepareUpdate(system.GetSettings(), system.GetState());
    ASSERT_EQ(1, m.GetPlaneCount());
    const ParticleCollisionPlane& plane = m.GetPlanes()[0];
    EXPECT_NEAR(-1.0f, plane.normal[0], 1e-6f);
    EXPECT_NEAR(0.0f, plane.normal[1], 1e-6f);
    // The plane satisfies normal . p + distance = 0: at x = 2 with the normal (-1, 0, 0) that is
    // -2 + 2. The system's offset of 10 along y is at right angles to the normal and adds nothing.
    EXPECT_NEAR(2.0f, plane.distance, 1e-5f);
    // Moving the system up leaves a vertical wall where it was.
    system.GetGameObject().QueryTransform()->SetPosition(Vector3f(0.0f, -4.0f, 0.0f));
    system.UpdateTransformData();
    m.PrepareUpdate(system.GetSettings(), system.GetState());
    // From y = 10 to y = -4 the offset still lies within the wall's plane, so the local distance
    // stays 2.
    EXPECT_NEAR(2.0f, m.GetPlanes()[0].distance, 1e-5f);
}

TEST_F(CollisionModuleTest, CurvesTakeTheirValueAtTimeZeroAndTheRandomStreamStepsThreeTimesPerFourHits)
{
    ParticleSystem& system = MakeColliding();
    CollisionModule& m = system.GetModules().collision;
    // Bounce 1 at time 0 falling to 0 at the end of life.
    m.m_Bounce.Reset(MinMaxCurveMode::Curve, 1.0f);
    AnimationCurve& curve = m.m_Bounce.GetMaxCurve();
    // Replaces the keys that Reset made with a falling curve. Particles at age 90 would get a
    // bounce close to 0 if the curve were read at their age, so the full bounce expected below
    // shows that time 0 is used.
    curve = AnimationCurve();
    curve.AddKey(KeyframeTpl<float>(0.0f, 1.0f));
    curve.AddKey(KeyframeTpl<float>(1.0f, 0.0f));
    // The keys were changed through the curve itself, so the polynomial form is rebuilt before the
    // update uses it.
    m.m_Bounce.RefreshPolynomial();
    m.planes[0] = PPtr<Transform>(&MakePlane("Floor", Vector3f(0.0f, 0.0f, 0.0f)));
    // Five hits fill one group of four and start a second, which is the smallest case that shows a
    // partly filled group drawing as much as a full one.
    for (size_t i = 0; i < 5; ++i)
        Place(system, i, Vector3f(float(i), -0.05f, 0.0f), Vector3f(0.0f, -2.0f, 0.0f), 90.0f);
    // A copy taken before the update, to be stepped by hand and compared with the module's own
    // stream.
    SimdRandomState expected = m.random;
    Collide(system, 0.1f);
    for (size_t i = 0; i < 5; ++i)
        ExpectNear(Vector3f(0.0f, 2.0f, 0.0f), VelocityOf(system, i));
    std::uint32_t scratch[4];
    // Two groups of three draws, one each for bounce, dampen and energy loss, give six steps. The
    // curves here need no random number, yet the stream moves on all the same.
    for (int step = 0; step < 6; ++step)
        StepSimdRandom(expected, scratch);
    EXPECT_EQ(0, std::memcmp(expected.words, m.random.words, sizeof(expected.words)));
}

TEST_F(CollisionModuleTest, DeadParticlesBounceWithoutEventsOrSubEmitters)
{
    ParticleSystem& system = MakeColliding();
    CollisionModule& m = system.GetModules().collision;
    m.collisionMessages = true;
    m.planes[0] = PPtr<Transform>(&MakePlane("Floor", Vector3f(0.0f, 0.0f, 0.0f)));
    ParticleSystem& child = MakeSystem("Splash");
    // Without a shape the child's particles start at the point of the event, so their position can
    // be checked directly.
    child.GetModules().shape.enabled = false;
    child.GetModules().emission.data.burstCount = 1;
    // One burst of two particles, so one event that fires gives a count of exactly 2.
    child.GetModules().emission.data.bursts[0].countCurve.Reset(MinMaxCurveMode::Constant, 2.0f);
    child.GetSettings().moveWithTransform = 1;
    system.GetModules().sub.enabled = true;
    // Probability 1 and no inherited properties: whether the child fires then depends on the
    // collision alone.
    system.GetModules().sub.subEmitters.push_back(SubEmitterData{PPtr<ParticleSystem>(&child), kSubEmitterCollision, 0, 1.0f});
    // Age 150 is past the end of life. The velocity is still mirrored, while messages and the
    // child, both switched on, must stay silent.
    Place(system, 0, Vector3f(0.0f, -0.05f, 0.0f), Vector3f(0.0f, -2.0f, 0.0f), 150.0f);
    Collide(system, 0.1f);
    ExpectNear(Vector3f(0.0f, 2.0f, 0.0f), VelocityOf(system, 0));
    EXPECT_TRUE(system.GetParticles().collisionEvents.empty());
    EXPECT_EQ(0u, child.GetParticles().GetCount());
    // A living particle sets off the child at its world position.
    Place(system, 0, Vector3f(3.0f, -0.05f, 0.0f), Vector3f(0.0f, -2.0f, 0.0f), 50.0f);
    Collide(system, 0.1f);
    EXPECT_EQ(1u, system.GetParticles().collisionEvents.size());
    ASSERT_EQ(2u, child.GetParticles().GetCount());
    // The child simulates in world space as well, so its x can be compared with the parent
    // particle's x of 3.
    EXPECT_NEAR(3.0f, child.GetParticles().Get(S::kPositionX)[0], 1e-5f);
}

TEST_F(CollisionModuleTest, MessagesOffEmptyTheEventsAtTheNextUpdate)
{
    ParticleSystem& system = MakeColliding();
    CollisionModule& m = system.GetModules().collision;
    m.collisionMessages = true;
    m.planes[0] = PPtr<Transform>(&MakePlane("Floor", Vector3f(0.0f, 0.0f, 0.0f)));
    Place(system, 0, Vector3f(0.0f, -0.05f, 0.0f), Vector3f(0.0f, -2.0f, 0.0f));
    Collide(system, 0.1f);
    ASSERT_EQ(1u, system.GetParticles().collisionEvents.size());
    // The event of the first update is still stored at this point; turning messages off does not
    // clear it by itself.
    m.collisionMessages = false;
    // Above the floor and rising, so the second update finds no hit. The list must be emptied even
    // when there is nothing new to record.
    Place(system, 0, Vector3f(0.0f, 5.0f, 0.0f), Vector3f(0.0f, 2.0f, 0.0f));
    Collide(system, 0.1f);
    EXPECT_TRUE(system.GetParticles().collisionEvents.empty());
}

TEST_F(CollisionModuleTest, SpeedModifierZeroLeavesNoInfiniteVelocity)
{
    ParticleSystem& system = MakeColliding();
    CollisionModule& m = system.GetModules().collision;
    m.planes[0] = PPtr<Transform>(&MakePlane("Floor", Vector3f(0.0f, 0.0f, 0.0f)));
    Place(system, 0, Vector3f(0.0f, -0.05f, 0.0f), Vector3f(0.0f, -2.0f, 0.0f));
    ParticleStorage& s = system.GetParticles();
    // The channel does not have to exist on a storage, so it is created before its first write.
    s.EnsureSpeedModifier();
    // The modifier scales the step as well as the velocity, so going back from the scaled velocity
    // to the stored one cannot be done by a plain division here.
    s.Get(S::kSpeedModifier)[0] = 0.0f;
    // With a modifier of 0 the particle does not move: nothing to cross.
    s.Get(S::kAnimatedVelocityY)[0] = 0.0f;
    Collide(system, 0.1f);
    // The modifier scales the velocity to 0, so no hit; give it a push.
    s.Get(S::kSpeedModifier)[0] = 1e-12f;
    Collide(system, 0.1f);
    const Vector3f v = VelocityOf(system, 0);
    // The check is for finite components, not for particular values, so it holds whether or not
    // the last update counted as a hit.
    EXPECT_TRUE(std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z));
}

// --- the world -----------------------------------------------------------------------

class WorldCollisionTest : public CollisionModuleTest
{
protected:
    // Type 1 collides with the world instead of planes; quality 0 is the high setting and 1 the
    // medium one with the cache. The default height ends each step just below the floor, and a
    // height of 5 keeps the particles clear of it.
    ParticleSystem& MakeWorld(int quality, int count, float height = -0.05f)
    {
        ParticleSystem& system = MakeColliding("Rain");
        CollisionModule& m = system.GetModules().collision;
        m.type = 1;
        m.quality = quality;
        m.voxelSize = 0.5f;
        // The particles stand 3 apart, six voxels of 0.5, so no two of them share a cached
        // contact. Size 0.1 gives a radius of 0.05.
        for (int i = 0; i < count; ++i)
            Place(system, size_t(i), Vector3f(float(i) * 3.0f, height, 0.0f), Vector3f(0.0f, -2.0f, 0.0f), 10.0f, 0.1f);
        return system;
    }
    // The end is exclusive: Range(8, 16) holds 8 to 15.
    static std::vector<std::int32_t> Range(int from, int to)
    {
        std::vector<std::int32_t> r;
        for (int i = from; i < to; ++i)
            r.push_back(i);
        return r;
    }
};

TEST_F(WorldCollisionTest, HighSweepsEveryParticleWithoutACache)
{
    FloorWorld3D world;
    ParticleSystem& system = MakeWorld(0, 6);
    CollisionModule& m = system.GetModules().collision;
    // High quality passes this flag on to the query; the medium test sets it too and expects it to
    // be dropped.
    m.collidesWithDynamic = true;
    // A budget of 0 on purpose: both updates must still ask for all six particles.
    Collide(system, 0.1f, 0);
    Collide(system, 0.1f, 0);
    EXPECT_EQ(nullptr, m.GetCache());
    ASSERT_EQ(2u, world.queries.size());
    for (const FloorWorld3D::Query& q : world.queries)
    {
        // Six particles take two blocks of four lanes, which leaves two lanes of padding.
        EXPECT_EQ(Range(0, 6), q.indices);
        EXPECT_EQ(6, q.limit);
        EXPECT_EQ(1, q.params.collidesWithDynamic);
        // Padding lanes carry the end and are skipped.
        EXPECT_EQ(std::vector<std::int32_t>({6, 6}), q.padding);
    }
    // The radius is size x radiusScale x 0.5; the first pass bounced them.
    EXPECT_NEAR(0.05f, world.queries[0].segmentLengths[0].second, 1e-7f);
    // The second update keeps this velocity: a rising particle starts its step below the floor,
    // and FloorWorld3D reports no hit for such a lane.
    ExpectNear(Vector3f(0.0f, 2.0f, 0.0f), VelocityOf(system, 0));
}

TEST_F(WorldCollisionTest, MediumQueriesWithinTheBudgetAndAnswersTheRestFromTheCache)
{
    FloorWorld3D world;
    // High above the floor, so no hit changes the particles and the queries differ by the budget
    // alone.
    ParticleSystem& system = MakeWorld(1, 20, 5.0f);
    CollisionModule& m = system.GetModules().collision;
    m.collidesWithDynamic = true;
    for (int update = 0; update < 4; ++update)
        Collide(system, 0.1f, 8);
    ASSERT_EQ(4u, world.queries.size());
    EXPECT_EQ(Range(0, 8), world.queries[0].indices);
    EXPECT_EQ(Range(8, 16), world.queries[1].indices);
    // The third update has just four particles left and asks for those; it does not wrap to the
    // start within the same update. The fourth then begins again at 0.
    EXPECT_EQ(Range(16, 20), world.queries[2].indices);
    EXPECT_EQ(Range(0, 8), world.queries[3].indices);
    // Medium quality clears the flag although the module has it set, since its contacts are kept
    // from one update to the next.
    EXPECT_EQ(0, world.queries[0].params.collidesWithDynamic);
    ASSERT_NE(nullptr, m.GetCache());
    // With a cache the sweep is a fixed 4 x voxel long.
    EXPECT_NEAR(2.0f, world.queries[0].segmentLengths[0].first, 1e-5f);

    // Budget 0 queries nothing.
    Collide(system, 0.1f, 0);
    // The count still stands at four: with no rays to spend, the interface is not called at all.
    EXPECT_EQ(4u, world.queries.size());
}

TEST_F(WorldCollisionTest, CachedContactsAnswerParticlesThatWereNotQueried)
{
    FloorWorld3D world;
    // Two particles side by side in one voxel, moving alike.
    ParticleSystem& system = MakeColliding("Rain");
    CollisionModule& m = system.GetModules().collision;
    m.type = 1;
    m.quality = 1;
    m.collisionMessages = true;
    Place(system, 0, Vector3f(0.1f, -0.05f, 0.1f), Vector3f(0.0f, -2.0f, 0.0f));
    Place(system, 1, Vector3f(0.2f, -0.05f, 0.2f), Vector3f(0.0f, -2.0f, 0.0f));
    // A third that does not move: a zero-length segment.
    Place(system, 2, Vector3f(9.0f, 3.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f));
    // A budget of 4 covers the three particles, so this update fills the cache from real queries.
    Collide(system, 0.1f, 4);
    ASSERT_EQ(1u, world.queries.size());
    // The lengthened sweep needs a direction, and a particle at rest has none, so its segment
    // stays at length 0 instead of turning into NaN.
    EXPECT_EQ(0.0f, world.queries[0].segmentLengths[2].first);
    ExpectNear(Vector3f(0.0f, 2.0f, 0.0f), VelocityOf(system, 0));
    ExpectNear(Vector3f(0.0f, 2.0f, 0.0f), VelocityOf(system, 1));
    // Two hits fell into one voxel and left a single contact, which both particles can use in the
    // next update.
    EXPECT_EQ(1u, m.GetCache()->size());

    // Next update only particle 2 is queried (the cursor is past 0 and 1),
    // 0 and 1 are answered from the cache. Particle 0 now falls high above
    // the floor in the same voxel: its step does not cross the cached
    // plane, so the hit is dropped and it is left as it was.
    Place(system, 0, Vector3f(0.1f, 0.5f, 0.1f), Vector3f(0.0f, -2.0f, 0.0f));
    Place(system, 1, Vector3f(0.2f, -0.05f, 0.2f), Vector3f(0.0f, -2.0f, 0.0f));
    // Set by hand, so that the single ray of the next update goes to particle 2 and the first two
    // depend on the cache.
    system.GetState().collisionRayCursor = 2;
    system.GetParticles().collisionEvents.clear();
    Collide(system, 0.1f, 1);
    ASSERT_EQ(2u, world.queries.size());
    EXPECT_EQ(Range(2, 3), world.queries[1].indices);
    ExpectNear(Vector3f(0.1f, 0.5f, 0.1f), PositionOf(system, 0));
    ExpectNear(Vector3f(0.0f, -2.0f, 0.0f), VelocityOf(system, 0));
    ExpectNear(Vector3f(0.0f, 2.0f, 0.0f), VelocityOf(system, 1));
    // Mirrored from -0.05 to 0.05 by the cached plane, with no ray cast for it in this update.
    ExpectNear(Vector3f(0.2f, 0.05f, 0.2f), PositionOf(system, 1));
    ASSERT_EQ(1u, system.GetParticles().collisionEvents.size());
    // The body id of the first update's hit came through the cache; 77 would mean that the
    // collider's id was stored in its place.
    EXPECT_EQ(78, system.GetParticles().collisionEvents[0].bodyInstanceID);

    // A restart forgets the contacts.
    system.ResetSeeds();
    // The cache object itself stays; its contents are dropped, because contacts of the earlier run
    // would otherwise answer particles of the new one.
    EXPECT_EQ(0u, m.GetCache()->size());
}

TEST_F(WorldCollisionTest, QueryBlockAndEmptySlots)
{
    {
        FloorWorld3D world;
        ParticleSystem& system = MakeWorld(0, 3);
        CollisionModule& m = system.GetModules().collision;
        // With 0 shapes the query is still made and its parameters recorded, but the floor reports
        // no hit, so the velocities below stay at -2.
        m.maxCollisionShapes = 0;
        m.collidesWith.m_Bits = 0x5u;
        m.colliderForce = 2.0f;
        Collide(system, 0.1f);
        ASSERT_EQ(1u, world.queries.size());
        EXPECT_EQ(0, world.queries[0].params.maxCollisionShapes);
        EXPECT_EQ(0x5u, world.queries[0].params.collidesWith);
        EXPECT_EQ(2.0f, world.queries[0].params.colliderForce);
        ExpectNear(Vector3f(0.0f, -2.0f, 0.0f), VelocityOf(system, 0));
        // A floor that takes shapes pushes a body; the pushes wait for the
        // end of the jobs.
        m.maxCollisionShapes = 4;
        Collide(system, 0.1f);
        // Three hits have queued three pushes in the module, and none has reached the physics yet.
        EXPECT_EQ(3u, m.forces3D.size());
        dynamic_array<ParticleSystem*> list(kMemTempAlloc);
        list.push_back(&system);
        // Hands the queued pushes to the physics interface and empties the queue, so a second call
        // could not apply them twice.
        ParticleSystem::ApplyCollisionForces(list);
        EXPECT_EQ(3, world.applied);
        EXPECT_TRUE(m.forces3D.empty());
    }
    // With the slot empty the particles move on unhindered.
    ParticleSystem& system = MakeWorld(0, 2);
    Collide(system, 0.1f);
    ExpectNear(Vector3f(0.0f, -2.0f, 0.0f), VelocityOf(system, 0));
    system.GetModules().collision.collisionMode = 1;
    Collide(system, 0.1f);
    ExpectNear(Vector3f(0.0f, -2.0f, 0.0f), VelocityOf(system, 0));
}

TEST_F(WorldCollisionTest, TwoDimensionalWorldGoesThroughThe2DQuery)
{
    FloorWorld2D world;
    ParticleSystem& system = MakeWorld(0, 5);
    system.GetModules().collision.collisionMode = 1;
    Collide(system, 0.1f);
    // One call with the number of particles, not of lanes: five particles occupy two blocks, but 8
    // would be wrong here.
    EXPECT_EQ(std::vector<int>({5}), world.counts);
    for (size_t i = 0; i < 5; ++i)
        ExpectNear(Vector3f(0.0f, 2.0f, 0.0f), VelocityOf(system, i));
}

// --- messages ------------------------------------------------------------------------

TEST_F(CollisionModuleTest, OneMessageEachWayPerBody)
{
    ParticleSystem& system = MakeColliding();
    GameObject* rock = MakeObject("Rock");
    GameObject* tree = MakeObject("Tree");
    auto* rockBody = static_cast<ParticleColliderStandIn*>(AddComponent(*rock, ParticleColliderStandIn::GetTypeStatic(), nullptr, nullptr));
    auto* treeBody = static_cast<ParticleColliderStandIn*>(AddComponent(*tree, ParticleColliderStandIn::GetTypeStatic(), nullptr, nullptr));
    GameObject* gone = MakeObject("Gone");
    auto* goneBody = static_cast<ParticleColliderStandIn*>(AddComponent(*gone, ParticleColliderStandIn::GetTypeStatic(), nullptr, nullptr));
    // Read while the body still exists; its id then refers to an object that can no longer be
    // found.
    const InstanceID goneId = goneBody->GetInstanceID();
    DestroyObjectHighLevel(gone, true);
    // The fixture's list must not keep a pointer to an object that is already destroyed.
    roots.erase(std::find(roots.begin(), roots.end(), gone));

    dynamic_array<ParticleCollisionEvent>& events = system.GetParticles().collisionEvents;
    // The same id serves as collider and body, since grouping and delivery are what is tested
    // here.
    auto add = [&events](InstanceID body) { events.push_back(ParticleCollisionEvent{{0, 0, 0}, {0, 1, 0}, {0, 0, 0}, body, body}); };
    add(treeBody->GetInstanceID());
    add(rockBody->GetInstanceID());
    // An event without a body, next to the destroyed one added below: both must be passed over
    // without a message in either direction.
    add(0);
    add(rockBody->GetInstanceID());
    add(goneId);
    add(rockBody->GetInstanceID());
    // Sorting brings the three rock events together, so that one pass can see them as a single run
    // and send one message for it.
    SortCollisionEventsByBody(events);
    for (size_t i = 1; i < events.size(); ++i)
        EXPECT_LE(events[i - 1].bodyInstanceID, events[i].bodyInstanceID);
    SendCollisionMessages(events, system);
    int toSystem = 0, toRock = 0, toTree = 0;
    for (const ReceivedParticleMessage& r : ReceivedMessages())
    {
        EXPECT_EQ("OnParticleCollision", r.message);
        if (r.receiver == system.GetInstanceID())
        {
            ++toSystem;
            // The system is told the game object that was hit, not the component whose id is in
            // the event.
            EXPECT_TRUE(r.argument == rock->GetInstanceID() || r.argument == tree->GetInstanceID());
        }
        else if (r.receiver == rockBody->GetInstanceID())
        {
            ++toRock;
            EXPECT_EQ(system.GetGameObject().GetInstanceID(), r.argument);
        }
        else if (r.receiver == treeBody->GetInstanceID())
            ++toTree;
    }
    // Six events concern four different ids, but only rock and tree can still be found, so the
    // system hears two messages.
    EXPECT_EQ(2, toSystem);
    EXPECT_EQ(1, toRock);
    EXPECT_EQ(1, toTree);
}

TEST_F(CollisionModuleTest, FramesDeliverTheCollisionMessages)
{
    ParticleSystem& system = MakeColliding();
    CollisionModule& m = system.GetModules().collision;
    m.collisionMessages = true;
    Transform& floor = MakePlane("Floor", Vector3f(0.0f, 0.0f, 0.0f));
    AddComponent(floor.GetGameObject(), ParticleColliderStandIn::GetTypeStatic(), nullptr, nullptr);
    m.planes[0] = PPtr<Transform>(&floor);
    // Without gravity the particle keeps its speed of 2, so its path through the frame is known
    // exactly.
    system.GetModules().initial.gravityModifier.Reset(MinMaxCurveMode::Constant, 0.0f);
    system.Play();
    // Starts above the floor, unlike in the tests that call Collide: the frame moves it itself, by
    // 0.2 down to y = -0.15, and so across the plane.
    Place(system, 0, Vector3f(0.0f, 0.05f, 0.0f), Vector3f(0.0f, -2.0f, 0.0f));
    Frame(0.1f);
    int toSystem = 0, toFloor = 0;
    // Any receiver other than the system is counted for the floor, so a stray message to a third
    // object would show up as a wrong count.
    for (const ReceivedParticleMessage& r : ReceivedMessages())
        (r.receiver == system.GetInstanceID() ? toSystem : toFloor) += 1;
    EXPECT_EQ(1, toSystem);
    // The floor's transform is the body: the collider stand-in on its game
    // object hears it.
    EXPECT_EQ(1, toFloor);
}
} // namespace CollisionModuleTestsFile

namespace CollisionModuleTestsFile
{
// Quality settings whose particle raycast budget is smaller than the world
// systems' particles, in the manager slot while it lives.
struct ScopedRaycastBudget
{
    explicit ScopedRaycastBudget(int budget)
    {
        // Both members are initialised before this body runs, so previous already holds the
        // settings that are being replaced.
        SetManagerInSlot(kQualitySettingsSlot, quality);
        // One quality level, made the current one, so that FindCurrent has an entry to return.
        quality->GetQualitySettingsList().resize_initialized(1);
        quality->SetCurrentIndexValue(0);
        quality->FindCurrent()->particleRaycastBudget = budget;
    }
    ~ScopedRaycastBudget()
    {
        // The slot is given back before the object is destroyed, so it does not point to a dead
        // object in between.
        SetManagerInSlot(kQualitySettingsSlot, previous);
        DestroySingleObject(quality);
    }
    QualitySettings* quality = CreateObjectOfType<QualitySettings>(kMemManager);
    Object* previous = GetManagerFromSlotOrNull(kQualitySettingsSlot);
};

// Plane and world collisions with random bounce and dampen, on three
// workers and in place: the same particles to the bit.
TEST_F(CollisionModuleTest, CollisionScenesGiveTheSameParticlesOnThreeWorkersAndInPlace)
{
    // Builds the whole scene, runs it and returns its results. It is run once on workers and once
    // in place, so nothing in it may depend on what an earlier run left behind.
    const auto run = [&]() {
        FloorWorld3D world;
        // The same height as the floor plane below, so the world system and the plane systems meet
        // the ground at one level.
        world.floorY = -0.5f;
        std::vector<ParticleSystem*> systems;
        Transform& floor = MakePlane("Floor", Vector3f(0.0f, -0.5f, 0.0f));
        // A quarter turn about x in the negative direction takes up from +y to -z, so the wall at
        // z = 2 faces back towards the origin.
        Transform& wall = MakePlane("Wall", Vector3f(0.0f, 0.0f, 2.0f), Quaternionf(-0.7071068f, 0.0f, 0.0f, 0.7071068f));
        for (int k = 0; k < 7; ++k)
        {
            ParticleSystem& s = MakeSystem(k == 0 ? "World" : "Planes");
            ParticleSystemModules& m = s.GetModules();
            // System 0 collides with the world and the other six with planes; even numbers
            // simulate in world space and odd ones in local space.
            s.GetSettings().moveWithTransform = k % 2 == 0 ? 1 : 0;
            // Automatic seeds would differ from run to run, so fixed ones, 500 to 506, are needed
            // for a comparison to the bit.
            s.GetSettings().autoRandomSeed = false;
            s.GetSettings().randomSeed = std::uint32_t(500 + k);
            m.emission.data.rateOverTime.Reset(MinMaxCurveMode::Constant, 150.0f);
            m.initial.gravityModifier.Reset(MinMaxCurveMode::Constant, 1.0f);
            m.initial.startLifetime.Reset(MinMaxCurveMode::TwoConstants, 1.5f);
            m.initial.startLifetime.SetMinScalar(0.5f);
            m.collision.enabled = true;
            // Two constants draw a value between 0.3 and 0.9 for a hit, which brings the module's
            // random stream into the comparison.
            m.collision.m_Bounce.Reset(MinMaxCurveMode::TwoConstants, 0.9f);
            m.collision.m_Bounce.SetMinScalar(0.3f);
            m.collision.m_Dampen.Reset(MinMaxCurveMode::TwoConstants, 0.4f);
            m.collision.m_Dampen.SetMinScalar(0.1f);
            m.collision.m_EnergyLossOnCollision.Reset(MinMaxCurveMode::Constant, 0.05f);
            if (k == 0)
            {
                m.collision.type = 1;
                m.collision.quality = 1;
                m.collision.voxelSize = 0.25f;
            }
            else
            {
                m.collision.planes[0] = PPtr<Transform>(&floor);
                m.collision.planes[1] = PPtr<Transform>(&wall);
            }
            s.Play();
            systems.push_back(&s);
        }
        for (int f = 0; f < 40; ++f)
            Frame(1.0f / 30.0f);
        std::vector<std::uint32_t> bits;
        for (ParticleSystem* s : systems)
        {
            const ParticleStorage& p = s->GetParticles();
            // The count goes in first, so two runs with different numbers of particles cannot
            // match by chance.
            bits.push_back(std::uint32_t(p.GetCount()));
            for (S::FloatChannel channel : {S::kPositionX, S::kPositionY, S::kPositionZ, S::kVelocityX, S::kVelocityY, S::kVelocityZ,
                                            S::kAgePercent})
                for (size_t i = 0; i < p.GetCount(); ++i)
                {
                    std::uint32_t word;
                    // The bits are copied rather than compared as floats, so even 0 and -0 count
                    // as different.
                    std::memcpy(&word, p.Get(channel) + i, 4);
                    bits.push_back(word);
                }
        }
        size_t bounced = 0;
        for (ParticleSystem* s : systems)
        {
            const ParticleStorage& p = s->GetParticles();
            // Upward speed is taken as the sign of a bounce. It is a rough measure, used to show
            // that the scene does something and is not trivially equal.
            for (size_t i = 0; i < p.GetCount(); ++i)
                bounced += p.Get(S::kVelocityY)[i] > 0.0f ? 1 : 0;
        }
        // Read while world still exists, as it goes away with the end of the run.
        const size_t queries = world.queries.size();
        for (ParticleSystem* s : systems)
        {
            // Deactivated and emptied so that these systems take no part in the frames of the
            // following run.
            s->GetGameObject().Deactivate(0);
            s->ClearParticles();
        }
        return std::make_tuple(bits, bounced, queries);
    };
    // A budget smaller than the world system's particles: the rest are
    // answered from the cache.
    const auto [onWorkers, inPlace] = [&] {
        // The budget has to outlive both runs, so that each of them meets the same limit of 24.
        ScopedRaycastBudget budget(24);
        return RunOnThreeWorkersAndInPlace(run);
    }();
    // Particles hit the planes and the floor of the world, which was asked.
    EXPECT_GT(std::get<1>(onWorkers), 50u);
    EXPECT_GT(std::get<2>(onWorkers), 0u);
    // Equal numbers of queries show that the budget was shared out in the same way, apart from the
    // particles' own agreement.
    EXPECT_EQ(std::get<2>(onWorkers), std::get<2>(inPlace));
    EXPECT_EQ(std::get<1>(onWorkers), std::get<1>(inPlace));
    EXPECT_TRUE(std::get<0>(onWorkers) == std::get<0>(inPlace));
}
} // namespace CollisionModuleTestsFile

namespace CollisionModuleTestsFile
{
// Without a collision sub-emitter the cached candidates whose step misses
// their plane are dropped before the response, and with constant response
// values answered where they are found; with one (here never firing,
// probability 0) the response drops them itself. The twins, in world and in
// local space, keep the same particles to the bit, frame by frame, with
// random or constant bounce, dampen and energy loss.
TEST_F(CollisionModuleTest, CandidatesDroppedBeforeTheResponseGiveTheSameParticles)
{
    // One world serves the twins of every case, so they all meet the same floor at -0.5.
    FloorWorld3D world;
    world.floorY = -0.5f;
    ScopedRaycastBudget budget(24);
    struct Case
    {
        const char* name;
        bool randomValues;
        // 0: no speed modifier channel.
        float speedModifier;
        // A minimum of 7 makes killing by speed part of the comparison in the last case; 0 never
        // kills.
        float minKillSpeed;
    };
    const Case cases[] = {
        {"random values", true, 0.0f, 0.0f},
        {"constant values", false, 0.0f, 0.0f},
        {"constant values, speed modifier and a kill speed", false, 1.5f, 7.0f},
    };
    for (const Case& c : cases)
    {
        std::vector<ParticleSystem*> twins, children;
        // Numbers 0 and 1 are the pair in world space, 2 and 3 the pair in local space. In each
        // pair the odd one has the collision sub-emitter.
        for (int k = 0; k < 4; ++k)
        {
            ParticleSystem& s = MakeSystem(k % 2 == 0 ? "Dropped" : "Responded");
            ParticleSystemModules& m = s.GetModules();
            const bool local = k >= 2;
            s.GetSettings().moveWithTransform = local ? 0 : 1;
            if (local)
            {
                s.GetGameObject().QueryTransform()->SetPosition(Vector3f(0.5f, 0.25f, -1.0f));
                // An eighth of a turn about y, together with the offset, so that the change
                // between local and world space is more than the identity.
                s.GetGameObject().QueryTransform()->SetRotation(Quaternionf(0.0f, 0.3826834f, 0.0f, 0.9238795f));
            }
            s.GetSettings().autoRandomSeed = false;
            // The same seed for all four, as a pair can agree to the bit only if it draws the same
            // numbers.
            s.GetSettings().randomSeed = 900u;
            m.emission.data.rateOverTime.Reset(MinMaxCurveMode::Constant, 200.0f);
            m.initial.gravityModifier.Reset(MinMaxCurveMode::Constant, 1.0f);
            m.initial.startLifetime.Reset(MinMaxCurveMode::TwoConstants, 1.5f);
            m.initial.startLifetime.SetMinScalar(0.5f);
            m.collision.enabled = true;
            m.collision.type = 1;
            m.collision.quality = 1;
            m.collision.voxelSize = 0.25f;
            m.collision.minKillSpeed = c.minKillSpeed;
            if (c.randomValues)
            {
                m.collision.m_Bounce.Reset(MinMaxCurveMode::TwoConstants, 0.9f);
                m.collision.m_Bounce.SetMinScalar(0.3f);
                m.collision.m_Dampen.Reset(MinMaxCurveMode::TwoConstants, 0.4f);
                m.collision.m_Dampen.SetMinScalar(0.1f);
                m.collision.m_EnergyLossOnCollision.Reset(MinMaxCurveMode::TwoConstants, 0.2f);
                // The loss ranges from 0 to 0.2 of a lifetime, so the ages depend on the random
                // stream as well.
                m.collision.m_EnergyLossOnCollision.SetMinScalar(0.0f);
            }
            else
            {
                m.collision.m_Bounce.Reset(MinMaxCurveMode::Constant, 0.7f);
                m.collision.m_Dampen.Reset(MinMaxCurveMode::Constant, 0.15f);
                m.collision.m_EnergyLossOnCollision.Reset(MinMaxCurveMode::Constant, 0.05f);
            }
            // At 0 the velocity module is left as it was and the storage has no speed modifier
            // channel, which the check further down confirms.
            if (c.speedModifier != 0.0f)
            {
                m.velocity.enabled = true;
                m.velocity.speedModifier.Reset(MinMaxCurveMode::Constant, c.speedModifier);
            }
            if (k % 2 == 1)
            {
                ParticleSystem& never = MakeSystem("Never", &s.GetGameObject());
                never.GetSettings().moveWithTransform = 1;
                children.push_back(&never);
                m.sub.enabled = true;
                // Probability 0 keeps the child silent, but the entry's presence alone changes the
                // way the parent's candidates are handled.
                m.sub.subEmitters.push_back(SubEmitterData{PPtr<ParticleSystem>(&never), kSubEmitterCollision, 0, 0.0f});
            }
            s.Play();
            twins.push_back(&s);
        }
        const auto channelsOf = [](const ParticleSystem& s) {
            const ParticleStorage& p = s.GetParticles();
            // Starts with the count, so a particle missing from one twin is seen even when the
            // remaining values agree.
            std::vector<std::uint32_t> bits{std::uint32_t(p.GetCount())};
            for (S::FloatChannel channel :
                 {S::kPositionX, S::kPositionY, S::kPositionZ, S::kVelocityX, S::kVelocityY, S::kVelocityZ, S::kAgePercent})
                for (size_t i = 0; i < p.GetCount(); ++i)
                    bits.push_back(std::bit_cast<std::uint32_t>(p.Get(channel)[i]));
            return bits;
        };
        size_t bounced = 0;
        for (int f = 0; f < 40; ++f)
        {
            Frame(1.0f / 30.0f);
            for (size_t k = 0; k < twins.size(); k += 2)
            {
                // Compared after every frame and stopped at the first difference, because later
                // frames would just carry it on. The message names the frame and the pair, 0 for
                // world space and 1 for local.
                ASSERT_TRUE(channelsOf(*twins[k]) == channelsOf(*twins[k + 1])) << c.name << ", frame " << f << " pair " << k / 2;
                const ParticleStorage& p = twins[k]->GetParticles();
                EXPECT_EQ(c.speedModifier != 0.0f, p.Has(S::kHasSpeedModifier)) << c.name;
                // Summed over 40 frames and both pairs, so one rising particle counts many times;
                // the total shows activity, not a number of bounces.
                for (size_t i = 0; i < p.GetCount(); ++i)
                    bounced += p.Get(S::kVelocityY)[i] > 0.0f ? 1 : 0;
            }
        }
        EXPECT_GT(bounced, 100u) << c.name;
        // A child with particles would mean that the entry had fired, and the twins would no
        // longer differ in handling alone.
        for (ParticleSystem* child : children)
            EXPECT_EQ(0u, child->GetParticles().GetCount()) << c.name;
        // Stops the twins, so that the next case's frames do not spend the budget of 24 on them.
        for (ParticleSystem* s : twins)
            s->GetGameObject().Deactivate(0);
    }
}
} // namespace CollisionModuleTestsFile
