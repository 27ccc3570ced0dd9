/*
 * Checks what a physics scene keeps track of: its world, its depth buckets, its list of
 * interpolated poses and its joints. The manager creates, finds and destroys scenes by handle, and
 * a scene keeps its handle while its world is destroyed and made anew. Bodies are grouped by
 * transform depth, and an interpolating body also holds a slot in the pose list, which is cleared
 * when the body leaves. Some tests edit these lists directly to reach states that ordinary calls
 * would not set up.
 */
#include <cmath>

#include "Modules/Physics2D/Tests/Physics2DTestSupport.h"
#include "Runtime/BaseClasses/GlobalCallbacks.h"

namespace PhysicsSceneData2DTestsFile
{
using PhysicsSceneTest = Physics2DTest;

TEST_F(PhysicsSceneTest, AFreshSceneIsEmptyUntilTheGroundBodyCarriesAFixture)
{
    const PhysicsSceneHandle2D handle = manager->CreatePhysicsScene();
    PhysicsSceneData2D* fresh = manager->GetPhysicsScene(handle);
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->GetHandle(), handle);
    EXPECT_TRUE(fresh->IsEmpty());
    ASSERT_NE(fresh->GetGroundBody(), nullptr);
    EXPECT_EQ(fresh->GetGroundBody()->GetType(), b2::b2_staticBody);
    EXPECT_FALSE(fresh->GetGroundBody()->IsAwake());
    EXPECT_EQ(fresh->GetWorld()->GetGravity().y, -9.81f) << "the settings' gravity";

    // A static collider without a rigid body sits on the ground body.
    b2::b2CircleShape circle;
    circle.m_radius = 0.5f;
    b2::b2FixtureDef def;
    def.shape = &circle;
    // The solver clones the shape, so the circle on the stack need not outlive this call.
    b2::b2Fixture* fixture = fresh->GetGroundBody()->CreateFixture(&def);
    EXPECT_FALSE(fresh->IsEmpty());
    fresh->GetGroundBody()->DestroyFixture(fixture);
    EXPECT_TRUE(fresh->IsEmpty());

    // So does a second body.
    b2::b2BodyDef body;
    // A default definition gives a static body without fixtures. Its mere presence fills the
    // scene, whereas the ground body counts through its fixtures.
    b2::b2Body* second = fresh->GetWorld()->CreateBody(&body);
    EXPECT_FALSE(fresh->IsEmpty());
    fresh->GetWorld()->DestroyBody(second);

    // Destroying and re-creating the world keeps the handle; without a
    // world the scene is empty and a step does nothing.
    fresh->DestroyWorld();
    EXPECT_EQ(fresh->GetWorld(), nullptr);
    EXPECT_TRUE(fresh->IsEmpty());
    fresh->StepWorld(8, 3, 0.02f);
    EXPECT_EQ(fresh->GetStepCount(), 0u);
    fresh->CreateWorld();
    EXPECT_NE(fresh->GetWorld(), nullptr);
    EXPECT_EQ(fresh->GetHandle(), handle);
    EXPECT_EQ(manager->GetPhysicsScene(handle), fresh);
    // StepWorld counts a step even with nothing but the ground body; passing over empty scenes is
    // left to the manager's Simulate.
    fresh->StepWorld(8, 3, 0.02f);
    EXPECT_EQ(fresh->GetStepCount(), 1u);

    // Handles count up and are never reused.
    manager->DestroyPhysicsScene(handle);
    EXPECT_EQ(manager->GetPhysicsScene(handle), nullptr);
    const PhysicsSceneHandle2D next = manager->CreatePhysicsScene();
    EXPECT_GT(next, handle);
    EXPECT_FALSE(manager->IsDefaultPhysicsScene(next));
    EXPECT_TRUE(manager->IsDefaultPhysicsScene(manager->GetDefaultPhysicsSceneHandle()));
    manager->DestroyPhysicsScene(next);
}

TEST_F(PhysicsSceneTest, AHandleNamingNoSceneGivesNullAndEveryOperationDoesNothing)
{
    const size_t scenes = manager->GetPhysicsSceneCount();
    EXPECT_EQ(manager->GetPhysicsScene(987654), nullptr);
    EXPECT_EQ(manager->GetPhysicsScene(-1), nullptr);
    manager->DestroyPhysicsScene(987654);
    Physics2DLog log;
    // A null scene is no error here: Simulate returns true and logs nothing, so a failed lookup
    // can be passed straight on.
    EXPECT_TRUE(manager->Simulate(manager->GetPhysicsScene(987654), 0.02f));
    EXPECT_TRUE(log.errors.empty());
    // The unchanged count shows that looking up or destroying an unknown handle adds no entry.
    EXPECT_EQ(manager->GetPhysicsSceneCount(), scenes);
}

TEST_F(PhysicsSceneTest, DepthBucketsClampTheDepthAndRemovalOnlyClearsAListedSlot)
{
    // A chain 70 deep; the deepest lands in the last bucket.
    GameObject* parent = nullptr;
    // The loop makes 71 objects, because the root has depth 0 and the last one must have 70.
    for (int i = 0; i <= 70; ++i)
        parent = MakeObject("link", parent);
    ASSERT_EQ(TransformOf(parent).GetDepth(), 70);
    TestRigidbody* deep = AddBody(parent);
    EXPECT_EQ(scene->GetDepthBucket(63).size(), 1u);
    EXPECT_EQ(scene->GetDepthBucket(63).first()->owner, deep);
    EXPECT_EQ(&scene->GetDepthBucket(-5), &scene->GetDepthBucket(0));
    EXPECT_EQ(&scene->GetDepthBucket(200), &scene->GetDepthBucket(63));
    EXPECT_TRUE(scene->m_InterpolationDirty);

    // Not listed: removal only unlinks (and asks for a rebuild).
    scene->m_InterpolationDirty = false;
    Rigidbody2DPose other;
    // The body has no slot of its own yet, so its removal must leave slot 0, which belongs to
    // another pose, as it is.
    scene->m_InterpolationPoses.push_back(&other);
    scene->RemoveFromDepthBucket(*deep);
    EXPECT_FALSE(deep->m_DepthNode.IsInList());
    EXPECT_EQ(scene->m_InterpolationPoses[0], &other);
    EXPECT_TRUE(scene->m_InterpolationDirty);

    // Listed: its slot is cleared and its index forgotten.
    scene->AddToDepthBucket(*deep);
    scene->m_InterpolationPoses.push_back(&deep->m_Pose);
    // The pose was pushed by hand, so its index must be set to match: slot 1, after the other
    // pose.
    deep->m_Pose.interpolationIndex = 1;
    scene->RemoveFromDepthBucket(*deep);
    EXPECT_EQ(scene->m_InterpolationPoses[0], &other);
    // The slot is set to null and not erased, so the poses behind it would keep their indices.
    EXPECT_EQ(scene->m_InterpolationPoses[1], nullptr);
    EXPECT_EQ(deep->m_Pose.interpolationIndex, -1);
    // Links the body again, so the fixture is torn down with it registered as AddBody left it.
    scene->AddToDepthBucket(*deep);
    // The list holds bare pointers and one of them points into this stack frame, so it is emptied
    // before the frame ends.
    scene->m_InterpolationPoses.clear();
}

TEST_F(PhysicsSceneTest, ABodyDestroyedWhileRegisteredLeavesItsBucketTheListAndTheManager)
{
    GameObject* go = MakeObject("short-lived");
    TestRigidbody* body = AddBody(go, kRigidbodyDynamic, true, kInterpolateInterpolate);
    // The step builds the pose list and gives the body the slot that its destruction must clear.
    ASSERT_TRUE(manager->Simulate(scene, 0.02f));
    ASSERT_EQ(scene->m_InterpolationPoses.size(), 1u);
    // Clears the fixture's list first, as it would otherwise still hold the deleted pointer.
    bodies.clear();
    delete body;
    EXPECT_TRUE(scene->GetDepthBucket(0).empty());
    EXPECT_EQ(scene->m_InterpolationPoses[0], nullptr);
    // Its transform's moves find no body any more.
    TransformOf(go).SetPosition(Vector3f(1.0f, 0.0f, 0.0f));
    // Nothing is asserted here: a registration left behind would lead this sync to the deleted
    // body.
    manager->SyncTransformChanges();
}

TEST_F(PhysicsSceneTest, AParentChangeMovesTheBodyToItsNewDepthAndRestartsItsInterpolation)
{
    GameObject* root = MakeObject("root");
    GameObject* child = MakeObject("child");
    TestRigidbody* parentBody = AddBody(root);
    TestRigidbody* body = AddBody(child, kRigidbodyDynamic, true, kInterpolateInterpolate);
    ASSERT_EQ(scene->GetDepthBucket(0).size(), 2u);
    body->m_Pose.previousValid = true;
    // The test body takes this pointer as its ancestor when the manager reports the parent change.
    body->ancestorAfterParentChange = parentBody;

    // SetParent alone must bring all this about, as no sync or step runs before the checks.
    TransformOf(child).SetParent(&TransformOf(root));
    EXPECT_EQ(scene->GetDepthBucket(0).size(), 1u);
    ASSERT_EQ(scene->GetDepthBucket(1).size(), 1u);
    EXPECT_EQ(scene->GetDepthBucket(1).first()->owner, body);
    EXPECT_EQ(body->m_Ancestor, parentBody);
    EXPECT_FALSE(body->m_Pose.previousValid);
    EXPECT_TRUE(scene->m_InterpolationDirty);
}

TEST_F(PhysicsSceneTest, ResetAllScenesRenewsOnlyEmptyWorlds)
{
    const PhysicsSceneHandle2D emptyHandle = manager->CreatePhysicsScene();
    const PhysicsSceneHandle2D busyHandle = manager->CreatePhysicsScene();
    PhysicsSceneData2D* busy = manager->GetPhysicsScene(busyHandle);
    b2::b2BodyDef def;
    busy->GetWorld()->CreateBody(&def);
    const b2::b2World* busyWorld = busy->GetWorld();

    GetGlobalCallbacks().Get<kGlobalCallbackDidUnloadScene>().Invoke();
    // Found again by handle. Its world is not compared with the old one by address, because a new
    // world may be allocated where the old one was.
    PhysicsSceneData2D* empty = manager->GetPhysicsScene(emptyHandle);
    ASSERT_NE(empty->GetWorld(), nullptr);
    EXPECT_TRUE(empty->IsEmpty());
    EXPECT_EQ(busy->GetWorld(), busyWorld);
    // The two are the ground body and the one added above, so the busy world was left untouched.
    EXPECT_EQ(busy->GetWorld()->GetBodyCount(), 2);
    EXPECT_EQ(empty->GetHandle(), emptyHandle);
    manager->DestroyPhysicsScene(emptyHandle);
    manager->DestroyPhysicsScene(busyHandle);
}

TEST_F(PhysicsSceneTest, JointsBreakPastTheirLimitsAndAnInfiniteLimitNeverBreaks)
{
    // Reports reactions chosen by the test and counts the calls it gets, so the limits can be
    // tried without a real constraint.
    struct TestJoint : Joint2DLink
    {
        b2::b2JointDef def;
        b2::b2Joint solverJoint{&def};
        bool hasJoint = true;
        float breakForce = INFINITY;
        float breakTorque = INFINITY;
        float force = 0.0f;
        float torque = 0.0f;
        // No real step has a negative inverse, so -1 means that no reaction force was asked for.
        float lastInverse = -1.0f;
        int updates = 0;
        int breaks = 0;
        PhysicsSceneData2D* scene = nullptr;

        b2::b2Joint* GetSolverJoint() const override { return hasJoint ? const_cast<b2::b2Joint*>(&solverJoint) : nullptr; }
        void UpdateAfterStep(float) override { ++updates; }
        float GetBreakForce() const override { return breakForce; }
        float GetBreakTorque() const override { return breakTorque; }
        void Break() override
        {
            ++breaks;
            // The joint leaves the scene from within CheckJointBreaks, so that walk must cope with
            // the current joint being removed.
            scene->RemoveJoint(*this);
        }
        float GetReactionForce(float inverse) const override
        {
            const_cast<TestJoint*>(this)->lastInverse = inverse;
            // Scaled by the inverse step, as solver reactions are: 0.3 at a step of 0.02 gives 0.3
            // * 50 = 15.
            return force * inverse;
        }
        float GetReactionTorque(float inverse) const override { return torque * inverse; }
    };
    struct Case
    {
        float breakForce, breakTorque, force, torque, step;
        bool hasJoint;
        bool breaks;
    };
    // In the third row the force is huge but its limit infinite, and the torque of 0.05 * 50 = 2.5
    // exceeds 1. A step of 0.00005 would scale a force of 1 to 20000, far past 0.5, yet nothing
    // may break.
    const Case cases[] = {
        {10.0f, INFINITY, 0.3f, 0.0f, 0.02f, true, true},     // 15 > 10
        {20.0f, INFINITY, 0.3f, 0.0f, 0.02f, true, false},    // 15 < 20
        {INFINITY, 1.0f, 1e6f, 0.05f, 0.02f, true, true},     // the torque breaks it
        {INFINITY, INFINITY, 1e6f, 1e6f, 0.02f, true, false}, // unbreakable
        {0.5f, 0.5f, 1.0f, 1.0f, 0.00005f, true, false},      // too short a step: no reaction
        {0.5f, 0.5f, 1.0f, 1.0f, 0.02f, false, false},        // no solver joint
    };
    for (const Case& c : cases)
    {
        TestJoint joint;
        joint.scene = scene;
        joint.breakForce = c.breakForce;
        joint.breakTorque = c.breakTorque;
        joint.force = c.force;
        joint.torque = c.torque;
        joint.hasJoint = c.hasJoint;
        // A second joint with infinite limits stands beside the first, so a break that skipped or
        // disturbed its neighbour would show.
        TestJoint steady;
        steady.scene = scene;
        scene->AddJoint(joint, true);
        scene->AddJoint(steady, false);
        // The updates come first, so a joint that breaks in this step has still had its update.
        scene->UpdateJointsAfterStep(c.step);
        scene->CheckJointBreaks(c.step);
        EXPECT_EQ(joint.breaks, c.breaks ? 1 : 0) << c.breakForce << " " << c.step;
        EXPECT_EQ(joint.updates, c.hasJoint ? 1 : 0);
        EXPECT_EQ(steady.updates, 1);
        EXPECT_EQ(steady.breaks, 0);
        // The reaction is asked for even when both limits are infinite; for the steps of 0.02 the
        // inverse is 50.
        if (c.hasJoint && c.step >= 1e-4f)
        {
            EXPECT_FLOAT_EQ(joint.lastInverse, 1.0f / c.step);
        }
        // A broken joint has already taken itself out, so removing it a second time must be
        // accepted.
        scene->RemoveJoint(joint);
        scene->RemoveJoint(steady);
    }
}
}
