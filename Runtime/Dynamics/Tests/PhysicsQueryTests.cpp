/*
 * Builds small worlds of boxes and checks what rays, a box overlap, closest-point queries and
 * particle collision report about them. Tests place colliders with the fixture's helpers, query
 * the default scene and compare the answers with positions worked out by hand. The ray tests share
 * one setup: a ray from z = -10 along +z, so a unit box at the origin is met at 9.5. The same
 * world is also asked through the two module interfaces, IRaycast and IPhysics, whose argument
 * order differs from PhysicsQuery's. The particle tests run blocks of four lanes, first on one
 * thread and then split over several.
 */
#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "Runtime/Dynamics/PhysicsKitGlue.h"
#include "Runtime/Dynamics/PhysicsQuery.h"
#include "Runtime/Dynamics/Tests/PhysicsWorldTestSupport.h"

namespace PhysicsQueryTestsFile
{
class PhysicsQueryTest : public PhysicsWorldTest
{
protected:
    // A unit box at the position, on a layer.
    BoxCollider* BoxAt(const char* name, Vector3f position, uint32_t layer = 0)
    {
        // The layer is set before the collider is added, so the collider is created on an object
        // that already has its final layer.
        GameObject* go = MakeObject(name, nullptr, position);
        go->SetLayer(layer);
        return Add<BoxCollider>(go);
    }
    PhysicsSceneHandle Scene() const { return manager->GetDefaultPhysicsSceneHandle(); }
    // Along +z from the origin.
    static Ray Forward(Vector3f origin = Vector3f(0, 0, -10)) { return Ray(origin, Vector3f(0, 0, 1)); }
    // For tests that need only yes or no; the hit record is dropped. By default mask -1 has all 32
    // layer bits set, and triggers 0 leaves the choice to the manager's setting.
    bool Hits(const Ray& ray, int32_t mask = -1, int32_t triggers = 0, float distance = 100.0f)
    {
        RaycastHit hit;
        return PhysicsQuery::Raycast(Scene(), ray, hit, mask, triggers, distance);
    }
};

TEST_F(PhysicsQueryTest, ARayFromInsideABoxDoesNotReportItAndFromOutsideItDoes)
{
    BoxCollider* box = BoxAt("Box", Vector3f(0, 0, 0));
    RaycastHit hit;
    // No real hit can have a negative distance, so finding -7 afterwards proves that a miss does
    // not touch the caller's record.
    hit.distance = -7.0f;
    EXPECT_FALSE(PhysicsQuery::Raycast(Scene(), Forward(Vector3f(0, 0, 0)), hit, -1, 0, 100.0f));
    EXPECT_EQ(hit.distance, -7.0f);  // left unwritten
    EXPECT_FALSE(PhysicsQuery::RaycastTest(Scene(), Forward(Vector3f(0, 0, 0)), -1, 0, 100.0f));

    ASSERT_TRUE(PhysicsQuery::Raycast(Scene(), Forward(), hit, -1, 0, 100.0f));
    // From z = -10 to the front face at z = -0.5 is 9.5. That is also why a limit of 9 misses
    // below.
    EXPECT_FLOAT_EQ(hit.distance, 9.5f);
    ExpectVectorNear(hit.point, Vector3f(0, 0, -0.5f));
    ExpectVectorNear(hit.normal, Vector3f(0, 0, -1));
    // A box reports no face, which is expressed as -1, not 0.
    EXPECT_EQ(hit.faceIndex, -1);
    EXPECT_EQ(hit.collider, box->GetInstanceID());
    EXPECT_TRUE(PhysicsQuery::RaycastTest(Scene(), Forward(), -1, 0, 100.0f));
    // Short of the box.
    EXPECT_FALSE(Hits(Forward(), -1, 0, 9.0f));
}

TEST_F(PhysicsQueryTest, LayerMasksSelectByTheShapesLayerBit)
{
    // Layer 31 is the sign bit of the signed mask. It must act as an ordinary layer bit, although
    // the mask 0x80000000 is negative as an int32_t.
    BoxAt("Far", Vector3f(0, 0, 0), 31);
    EXPECT_TRUE(Hits(Forward(), static_cast<int32_t>(0x80000000u)));
    // Every bit but 31 is set here, so only the box's own layer is left out.
    EXPECT_FALSE(Hits(Forward(), 0x7FFFFFFF));
    EXPECT_FALSE(Hits(Forward(), 0));
}

TEST_F(PhysicsQueryTest, TriggerInteractionFollowsTheSettingOrTheCall)
{
    BoxCollider* box = BoxAt("Trigger", Vector3f(0, 0, 0));
    box->SetIsTrigger(true);
    struct Case
    {
        // The manager's m_QueriesHitTriggers, which decides only when the call leaves the choice
        // open.
        bool setting;
        // 0 follows the setting, 1 skips triggers and 2 hits them whatever the setting says.
        int32_t interaction;
        bool hit;
    };
    const Case cases[] = {
        {false, 0, false}, {true, 0, true},  {true, 1, false}, {false, 2, true},
        // Outside 0..2: as 0.
        {false, 7, false}, {true, 7, true},  {true, -1, true},
    };
    for (const Case& c : cases)
    {
        // The same box gives different answers as this changes, so the setting is read at query
        // time and not stored with the shape.
        manager->m_QueriesHitTriggers = c.setting;
        EXPECT_EQ(Hits(Forward(), -1, c.interaction), c.hit) << c.setting << " " << c.interaction;
    }
}

TEST_F(PhysicsQueryTest, ABodyThatDetectsNoCollisionsIsNeverHit)
{
    BoxCollider* box = BoxAt("Ghost", Vector3f(0, 0, 0));
    Rigidbody* body = Add<Rigidbody>(box->GetGameObjectPtr());
    body->SetIsKinematic(true);
    // The baseline: a kinematic body alone does not hide its collider, so the miss below comes
    // from SetDetectCollisions.
    EXPECT_TRUE(Hits(Forward()));
    body->SetDetectCollisions(false);
    EXPECT_FALSE(Hits(Forward()));
    dynamic_array<RaycastHit> all(kMemTempAlloc);
    PhysicsQuery::RaycastAll(Scene(), Forward(), -1, 0, 100.0f, all);
    EXPECT_TRUE(all.empty());
}

TEST_F(PhysicsQueryTest, AllHitsAndCallerBuffersReportEveryShapeOrStopWhenFull)
{
    // Centres at z = 0, 2, 4, 6 and 8 put the front faces at distances 9.5 to 17.5, all well
    // within the limit of 100.
    for (int i = 0; i < 5; ++i)
        BoxAt("Row", Vector3f(0, 0, static_cast<float>(i * 2)));
    dynamic_array<RaycastHit> all(kMemTempAlloc);
    PhysicsQuery::RaycastAll(Scene(), Forward(), -1, 0, 100.0f, all);
    EXPECT_EQ(all.size(), 5u);
    // Only the count and the sign are checked; the order of the hits is not something this test
    // promises.
    for (const RaycastHit& hit : all)
        EXPECT_GT(hit.distance, 0.0f);

    RaycastHit two[2];
    // The result is the number of records written, not the number of shapes met: five boxes are in
    // the way, but two fit.
    EXPECT_EQ(PhysicsQuery::RaycastNonAlloc(Scene(), Forward(), two, 2, -1, 0, 100.0f), 2);
    EXPECT_NE(two[0].collider, 0);
    EXPECT_NE(two[1].collider, 0);
    RaycastHit none[1];
    // The capacity argument rules, not the array behind it. Zero writes nothing, even though one
    // slot exists.
    EXPECT_EQ(PhysicsQuery::RaycastNonAlloc(Scene(), Forward(), none, 0, -1, 0, 100.0f), 0);
    RaycastHit many[8];
    EXPECT_EQ(PhysicsQuery::RaycastNonAlloc(Scene(), Forward(), many, 8, -1, 0, 100.0f), 5);
}

TEST_F(PhysicsQueryTest, InfiniteDistanceIsTheLargestFloatAndUnknownScenesAnswerNothing)
{
    // At 1e30 a float can no longer resolve the ray's start at -10 or the half extent of 0.5, so
    // the distance is simply 1e30. That lies beyond 1e20 but below the largest float, about
    // 3.4e38.
    BoxAt("Distant", Vector3f(0, 0, 1e30f));
    EXPECT_TRUE(Hits(Forward(), -1, 0, std::numeric_limits<float>::infinity()));
    EXPECT_FALSE(Hits(Forward(), -1, 0, 1e20f));
    EXPECT_EQ(PhysicsQuery::ClampDistance(std::numeric_limits<float>::infinity()), std::numeric_limits<float>::max());

    RaycastHit hit;
    // An unknown handle is answered like an empty scene: false here, and an array left empty from
    // RaycastAll.
    EXPECT_FALSE(PhysicsQuery::Raycast(12345, Forward(), hit, -1, 0, 100.0f));
    dynamic_array<RaycastHit> all(kMemTempAlloc);
    PhysicsQuery::RaycastAll(12345, Forward(), -1, 0, 100.0f, all);
    EXPECT_TRUE(all.empty());
}

TEST_F(PhysicsQueryTest, TheRaycastInterfaceNamesTheBodysGameObject)
{
    GameObject* parent = MakeObject("Parent");
    Rigidbody* body = Add<Rigidbody>(parent);
    body->SetIsKinematic(true);
    // The child has a collider but no body of its own, so its shape belongs to the body on the
    // parent.
    GameObject* child = MakeObject("Child", parent);
    Add<BoxCollider>(child);
    BoxCollider* lone = BoxAt("Lone", Vector3f(5, 0, 0));

    IRaycast* raycast = GetIRaycast();
    ASSERT_NE(raycast, nullptr);
    RaycastHit hit;
    ASSERT_TRUE(raycast->Raycast(Scene(), Forward(), ~0u, 0, hit, 100.0f));
    // A hit resolves to the object with the body, not to the child that holds the collider.
    // Without a body, as with the lone box below, it is the collider's own object.
    EXPECT_EQ(raycast->GetHitGameObject(hit), parent);
    ASSERT_TRUE(raycast->Raycast(Scene(), Forward(Vector3f(5, 0, -10)), ~0u, 0, hit, 100.0f));
    EXPECT_EQ(raycast->GetHitGameObject(hit), lone->GetGameObjectPtr());
    // A default-made record names no collider and must resolve to null.
    RaycastHit nothing;
    EXPECT_EQ(raycast->GetHitGameObject(nothing), nullptr);

    dynamic_array<RaycastHit> appended(kMemTempAlloc);
    // One record is already there, so a size of 2 after the call shows that RaycastAll appends and
    // does not clear the array first.
    appended.push_back(RaycastHit());
    raycast->RaycastAll(Scene(), Forward(), ~0u, 0, appended, 100.0f);
    EXPECT_EQ(appended.size(), 2u);

    IPhysics* physics = GetIPhysics();
    ASSERT_NE(physics, nullptr);
    // The object passed first is not the one the ray meets: passing the lone box at x = 5 neither
    // limits the search to it nor changes the answer.
    EXPECT_EQ(physics->RaycastClosestGameObject(*lone->GetGameObjectPtr(), Forward(), 100.0f, ~0u), parent);
}

TEST_F(PhysicsQueryTest, ClosestPointOfABoxIsThePointInsideAndTheSurfaceOutside)
{
    GameObject* go = MakeObject("Scaled", nullptr, Vector3f(1, 0, 0));
    TransformOf(go).SetLocalScale(Vector3f(2, 2, 2));
    BoxCollider* box = Add<BoxCollider>(go);
    // The centre is scaled with the object: 1 + 0.5 * 2 = 2. The half extent is 0.5 * 2 = 1, so
    // the box spans x from 1 to 3.
    box->SetCenter(Vector3f(0.5f, 0, 0));
    // Centre at x = 2, half extent 1.
    ExpectVectorNear(box->ClosestPoint(Vector3f(2.5f, 0.2f, 0)), Vector3f(2.5f, 0.2f, 0));
    ExpectVectorNear(box->ClosestPoint(Vector3f(3.0f, 0, 0)), Vector3f(3.0f, 0, 0));
    // Each axis is clamped on its own: x goes from 10 to 3, while y = 0.5 already lies within -1
    // to 1 and stays.
    ExpectVectorNear(box->ClosestPoint(Vector3f(10, 0.5f, 0)), Vector3f(3, 0.5f, 0));
    // A disabled collider gives the asked point back unchanged, so a caller cannot tell this from
    // a point inside by the result alone.
    box->SetEnabled(false);
    ExpectVectorNear(box->ClosestPoint(Vector3f(10, 0, 0)), Vector3f(10, 0, 0));
}

// Keeps the colliders in the order they are reported. The pointers are borrowed from the test's
// world and must not be used after it is gone.
struct OverlapCounter : OverlapReceiver
{
    void OnOverlap(Collider& collider, const kit3d::OverlapHit&) override { seen.push_back(&collider); }
    std::vector<Collider*> seen;
};

TEST_F(PhysicsQueryTest, TheBoxOverlapHandsEveryOverlappingColliderOn)
{
    BoxCollider* near = BoxAt("Near", Vector3f(0, 0, 0));
    BoxAt("Far", Vector3f(0, 0, 10));
    OverlapCounter counter;
    // The third argument holds half extents: the query box spans x from 0.4 to 1.4 and overlaps
    // the near box, which ends at 0.5. Read as full sizes it would start at 0.65 and miss.
    PhysicsQuery::OverlapBoxToCallback(Scene(), Vector3f(0.9f, 0, 0), Vector3f(0.5f, 0.5f, 0.5f), Quaternionf::identity(), -1, 0,
                                       counter);
    ASSERT_EQ(counter.seen.size(), 1u);
    EXPECT_EQ(counter.seen[0], near);
}
}

namespace PhysicsModuleInterfaceTestsFile
{
// Adds nothing to the base fixture; it only gives these tests a suite name of their own.
class PhysicsModuleInterfaceTest : public PhysicsWorldTest
{
};

TEST_F(PhysicsModuleInterfaceTest, CollidersOfAGameObjectLeaveTheDisabledOnesOut)
{
    GameObject* go = MakeObject("Three");
    BoxCollider* first = Add<BoxCollider>(go);
    BoxCollider* second = Add<BoxCollider>(go);
    BoxCollider* third = Add<BoxCollider>(go);
    first->SetEnabled(false);
    dynamic_array<Vezoz::Component*> colliders(kMemTempAlloc);
    GetIPhysics()->GetCollidersOfGameObject(*go, false, false, colliders);
    ASSERT_EQ(colliders.size(), 2u);
    // Removal moves the last entry into the gap: first, second, third becomes third, second.
    // Callers must not rely on component order once something has been left out.
    EXPECT_EQ(colliders[0], third) << "the last one takes the removed one's place";
    EXPECT_EQ(colliders[1], second);
    // Emptied so that the count of 3 comes from the next call alone. Its last flag lets the
    // disabled collider in.
    colliders.clear();
    GetIPhysics()->GetCollidersOfGameObject(*go, false, true, colliders);
    EXPECT_EQ(colliders.size(), 3u);
}

TEST_F(PhysicsModuleInterfaceTest, ABoxIsDescribedWithItsWorldSize)
{
    GameObject* go = MakeObject("Box", nullptr, Vector3f(1, 2, 3));
    TransformOf(go).SetLocalScale(Vector3f(2, 2, 2));
    BoxCollider* box = Add<BoxCollider>(go);
    // The described size is local size times scale: 1, 2, 3 at scale 2 gives 2, 4, 6.
    box->SetSize(Vector3f(1, 2, 3));
    PhysicsColliderDescription description;
    ASSERT_TRUE(GetIPhysics()->DescribeCollider(box, description));
    EXPECT_EQ(description.kind, 1);
    EXPECT_FLOAT_EQ(description.size[0], 2.0f);
    EXPECT_FLOAT_EQ(description.size[1], 4.0f);
    EXPECT_FLOAT_EQ(description.size[2], 6.0f);
    EXPECT_FLOAT_EQ(description.position[1], 2.0f);
    EXPECT_FALSE(GetIPhysics()->DescribeCollider(nullptr, description));
    // A component that is not a collider is refused with false, just like null.
    EXPECT_FALSE(GetIPhysics()->DescribeCollider(&TransformOf(go), description));
}

TEST_F(PhysicsModuleInterfaceTest, TheDefaultSceneIsTheDefaultAndObjectsOutsideScenesUseIt)
{
    IPhysics* physics = GetIPhysics();
    const int defaultScene = physics->GetDefaultPhysicsSceneHandle();
    EXPECT_TRUE(physics->IsDefaultPhysicsSceneHandle(defaultScene));
    const int own = physics->CreatePhysicsScene();
    EXPECT_FALSE(physics->IsDefaultPhysicsSceneHandle(own));
    physics->DestroyPhysicsScene(own);
    EXPECT_EQ(physics->GetPhysicsSceneHandleOfGameObject(*MakeObject("Loose")), defaultScene);
    // The setting is remembered and put back at the end, so the toggle does not leak into later
    // tests.
    const bool sync = physics->GetAutoSyncTransforms();
    physics->SetAutoSyncTransforms(!sync);
    EXPECT_EQ(physics->GetAutoSyncTransforms(), !sync);
    physics->SetAutoSyncTransforms(sync);
}
}

namespace ParticleQueryTestsFile
{
class ParticleQueryTest : public PhysicsWorldTest
{
protected:
    // Particles falling from y = 2 to y = -1 over a grid of x and z, four
    // to a block.
    static std::vector<ParticleWorldCollisionBlock> FallingParticles(int count)
    {
        // Rounds up, so a last, partly filled block still gets its place: 400 particles give 100
        // blocks, 5 would give 2.
        std::vector<ParticleWorldCollisionBlock> blocks((count + 3) / 4);
        for (int i = 0; i < count; ++i)
        {
            ParticleWorldCollisionBlock& b = blocks[i / 4];
            const int l = i % 4;
            // Twenty steps of 8 / 19 from -4 to 4 on each axis, with x running fastest. Particle
            // 45 has column 5 and row 2, so x is about -1.89 and z about -3.16. From 400 on the
            // positions repeat.
            const float x = -4.0f + 8.0f * float(i % 20) / 19.0f, z = -4.0f + 8.0f * float(i / 20 % 20) / 19.0f;
            b.indices[l] = i;
            b.previousX[l] = x, b.previousY[l] = 2.0f, b.previousZ[l] = z;
            b.currentX[l] = x, b.currentY[l] = -1.0f, b.currentZ[l] = z;
            b.radii[l] = 0.05f;
        }
        return blocks;
    }
    // Makes two hit lists comparable whatever order they were found in, by turning each hit into
    // text and sorting. The height is compared to the six decimals that std::to_string prints.
    static std::vector<std::string> Describe(const dynamic_array<ParticleCollisionHit>& hits)
    {
        std::vector<std::string> out;
        for (const ParticleCollisionHit& h : hits)
            out.push_back(std::to_string(h.particleIndex) + ":" + std::to_string(h.colliderInstanceID) + ":" +
                          std::to_string(h.position[1]));
        std::sort(out.begin(), out.end());
        return out;
    }
};

TEST_F(ParticleQueryTest, WorkersFindTheSameHitsAsOneThread)
{
    // The left box covers x from -3.5 to -0.5 with its top at 0.25, the right one 1.5 to 3.5 with
    // its top at 0.45. Particles between them fall through.
    BoxCollider* left = Add<BoxCollider>(MakeObject("Left", nullptr, Vector3f(-2, 0, 0)));
    left->SetSize(Vector3f(3, 0.5f, 8));
    BoxCollider* right = Add<BoxCollider>(MakeObject("Right", nullptr, Vector3f(2.5f, 0.2f, 0)));
    right->SetSize(Vector3f(2, 0.5f, 8));
    BoxCollider* trigger = Add<BoxCollider>(MakeObject("Trigger", nullptr, Vector3f(0, 1, 0)));
    trigger->SetIsTrigger(true);
    // Spans y from 0.9 to 1.1 over the whole grid, so every particle crosses the trigger before it
    // can reach a box.
    trigger->SetSize(Vector3f(10, 0.2f, 10));

    IRaycast* raycast = GetIRaycast();
    const std::vector<ParticleWorldCollisionBlock> blocks = FallingParticles(400);
    ParticleCollisionParams params;
    params.maxCollisionShapes = 8;
    const float step[4] = {0.02f, 0, 0, 0};
    dynamic_array<ParticleCollisionHit> single(kMemTempAlloc);
    dynamic_array<ParticleCollisionForce> forces(kMemTempAlloc);
    raycast->ParticleWorldCollision(manager->GetDefaultPhysicsSceneHandle(), step, blocks.data(), int(blocks.size()), 400, params, single,
                                    forces);
    ASSERT_FALSE(single.empty());
    EXPECT_LT(single.size(), 400u) << "the gap between the boxes lets some through";
    for (const ParticleCollisionHit& h : single)
    {
        EXPECT_NE(h.colliderInstanceID, trigger->GetInstanceID()) << "triggers are passed through";
        if (h.colliderInstanceID == left->GetInstanceID())
        {
            // The expected height is 0.25 + 0.0425, about 0.2925. The tolerance of 0.01 is smaller
            // than that offset, so a position on the bare surface would fail.
            EXPECT_NEAR(h.position[1], 0.25f + 0.05f * 0.849f, 0.01f);
        }
        EXPECT_EQ(h.direction[1], -1.0f);
    }

    std::vector<dynamic_array<ParticleCollisionHit>> perThread;
    // Each thread writes to its own list, so the output needs no lock.
    for (int t = 0; t < 4; ++t)
        perThread.emplace_back(kMemTempAlloc);
    std::vector<std::thread> threads;
    // 100 blocks split evenly into 25 each. A block count that is not a multiple of 4 would leave
    // the rest unprocessed and the comparison would fail.
    const int quarter = int(blocks.size()) / 4;
    // t is captured by value because the loop changes it while threads start. The rest is captured
    // by reference and outlives the threads, which are joined below.
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            dynamic_array<ParticleCollisionForce> pushes(kMemTempAlloc);
            // The limit stays 400 for each quarter, since the blocks hold indices into the whole
            // set: the last quarter starts at particle 300.
            raycast->ParticleWorldCollision(manager->GetDefaultPhysicsSceneHandle(), step, blocks.data() + t * quarter, quarter, 400, params,
                                            perThread[t], pushes);
        });
    for (std::thread& thread : threads)
        thread.join();
    dynamic_array<ParticleCollisionHit> merged(kMemTempAlloc);
    for (const auto& part : perThread)
        for (const ParticleCollisionHit& h : part)
            merged.push_back(h);
    EXPECT_EQ(Describe(merged), Describe(single));

    // A limit below every index and no candidates allowed find nothing.
    dynamic_array<ParticleCollisionHit> none(kMemTempAlloc);
    // Neither call may add anything, and the list is not cleared between them, so the single check
    // at the end covers both.
    raycast->ParticleWorldCollision(manager->GetDefaultPhysicsSceneHandle(), step, blocks.data(), int(blocks.size()), 0, params, none, forces);
    params.maxCollisionShapes = 0;
    raycast->ParticleWorldCollision(manager->GetDefaultPhysicsSceneHandle(), step, blocks.data(), int(blocks.size()), 400, params, none, forces);
    EXPECT_TRUE(none.empty());
}

TEST_F(ParticleQueryTest, TheColliderTestMarksTheLanesThatTouchTheColliders)
{
    BoxCollider* box = Add<BoxCollider>(MakeObject("Box"));
    ParticleColliderTestBlock block{};
    // The box reaches to x = 0.5 and the radius adds 0.1, so lanes 0 and 2 touch it while 3 and -5
    // pass well clear.
    const float xs[4] = {0.0f, 3.0f, 0.3f, -5.0f};
    for (int l = 0; l < 4; ++l)
    {
        block.previousX[l] = xs[l], block.previousY[l] = 2.0f, block.previousZ[l] = 0.0f;
        block.currentX[l] = xs[l], block.currentY[l] = -2.0f, block.currentZ[l] = 0.0f;
        block.radii[l] = 0.1f;
        // Neither 0 nor 1, so a lane that the test leaves unwritten shows up as a failure.
        block.results[l] = 7;
    }
    Vezoz::Component* colliders[1] = {box};
    GetIRaycast()->ParticleColliderOverlap(&block, 1, colliders, 1);
    EXPECT_EQ(block.results[0], 1);
    EXPECT_EQ(block.results[1], 0);
    EXPECT_EQ(block.results[2], 1);
    EXPECT_EQ(block.results[3], 0);
    box->GetGameObjectPtr()->SetActive(false);
    // The same block is used again: lane 0 still holds 1 from the first call and must be
    // overwritten with 0.
    GetIRaycast()->ParticleColliderOverlap(&block, 1, colliders, 1);
    EXPECT_EQ(block.results[0], 0) << "an inactive collider is no candidate";
}
}
