/*
 * Runs the 2D physics manager on a live scene and checks what passes between game transforms and
 * solver bodies. A solver result is staged by placing a body with MoveSolverBody; Simulate then
 * carries that pose to the transform, while SyncTransformChanges carries transform moves the other
 * way. Logged errors, step counts and the poses kept in the body show what a call did or refused
 * to do. The tests share the fixture's manager, settings and default scene. The last one
 * unregisters the manager's callbacks, which replaces the default scene, so the fixture's pointer
 * is renewed there.
 */
#include <cmath>
#include <limits>

#include "Modules/Physics2D/Tests/Physics2DTestSupport.h"
#include "Runtime/BaseClasses/PlayerLoopTypes.h"
#include "Runtime/Input/TimeManager.h"

namespace PhysicsManager2DTestsFile
{
// Compared whole with the logged text, double space included, so rewording the manager's message
// makes the test fail.
const char* const kNegative =
    "2D Physics Simulate(...) was called with a negative time.  This is not supported therefore the simulation was "
    "not run.";
// Expected once, from the refused inner call, while the outer step logs nothing of its own.
const char* const kInsideCallback =
    "2D Physics Simulate(...) was called from a physics callback.  This is not supported as it can cause many side "
    "effects therefore the simulation was not run.";

// Reads and stages poses on the two sides separately, so a test can make them disagree and see
// which one wins.
class PhysicsStepTest : public Physics2DTest
{
protected:
    // Where the solver would have moved the body in the step.
    static void MoveSolverBody(Rigidbody2DLink* body, float x, float y, float angle = 0.0f)
    {
        // Moves the solver body alone; the game transform keeps its old pose until a step writes
        // the result back. The angle is in radians.
        body->m_Body->SetTransform(b2::b2Vec2(x, y), angle);
    }
    // This is the world position, so a child's value takes in its parent's move.
    Vector3f PositionOf(GameObject* go) { return TransformOf(go).GetPosition(); }
};

// Calls the step from inside the step, as a contact callback would.
struct ReenteringJoint : Joint2DLink
{
    // Declared before solverJoint because members are initialised in declaration order and the
    // joint is constructed from this definition.
    b2::b2JointDef def;
    b2::b2Joint solverJoint{&def};
    PhysicsManager2D* manager = nullptr;
    PhysicsSceneData2D* scene = nullptr;
    int calls = 0;
    // Starts true so that a false afterwards proves the inner call was made and refused.
    bool innerResult = true;

    // The interface wants a mutable pointer from a const method, so a joint held by value needs
    // the cast.
    b2::b2Joint* GetSolverJoint() const override { return const_cast<b2::b2Joint*>(&solverJoint); }
    void UpdateAfterStep(float) override
    {
        ++calls;
        // The result is stored, not asserted, so the test can check it after the outer step has
        // returned.
        innerResult = manager->Simulate(scene, 0.02f);
    }
    // An infinite limit is never exceeded, which is why Break can be left empty.
    float GetBreakForce() const override { return INFINITY; }
    float GetBreakTorque() const override { return INFINITY; }
    void Break() override {}
    float GetReactionForce(float) const override { return 0.0f; }
    float GetReactionTorque(float) const override { return 0.0f; }
};

// The solver body is moved away from its transform first, so a refused step must leave two
// different poses alone: the transform at (1, 2, 3) and the solver body at x 5. The closing step
// of 0 then carries (5, 5) to the transform and keeps its depth of 3.
TEST_F(PhysicsStepTest, NegativeAndNonFiniteStepsAreRefusedAndChangeNothing)
{
    GameObject* go = MakeObject("body", nullptr, Vector3f(1.0f, 2.0f, 3.0f));
    TestRigidbody* body = AddBody(go);
    ASSERT_TRUE(manager->Simulate(scene, 0.02f));
    // The accepted step leaves 0.02 as the last length, so a refused step that stored its own
    // length or counted itself would show up in the loop.
    const uint32_t stepCount = scene->GetStepCount();
    MoveSolverBody(body, 5.0f, 5.0f);

    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // Negative steps are said every time; non-finite ones once per run (a
    // test run may have said it already), with the same text.
    const float steps[] = {-0.02f, nan, inf, -inf, -nan, -1e-9f, nan, inf};
    // Of the eight steps, six are non-finite and share at most one message, while the two finite
    // negative ones log one each. The flag outlives a single test, so it is read before the loop.
    const size_t expectedNonFinite = manager->ReportedNonFiniteStep() ? 0u : 1u;
    size_t nonFiniteMessages = 0;
    for (const float step : steps)
    {
        // A new log for each step keeps the count to that step's own messages.
        Physics2DLog log;
        EXPECT_FALSE(manager->Simulate(scene, step)) << step;
        if (std::isfinite(step))
            EXPECT_EQ(log.errors.size(), 1u) << step;
        else
            nonFiniteMessages += log.errors.size();
        for (const std::string& message : log.errors)
            EXPECT_EQ(message, kNegative);
        EXPECT_EQ(scene->GetStepCount(), stepCount);
        EXPECT_EQ(scene->m_LastStepLength, 0.02f);
        EXPECT_FALSE(scene->m_Simulating);
        ExpectNear(PositionOf(go), Vector3f(1.0f, 2.0f, 3.0f));
        EXPECT_EQ(body->m_Body->GetPosition().x, 5.0f);
    }
    EXPECT_EQ(nonFiniteMessages, expectedNonFinite);
    EXPECT_TRUE(manager->ReportedNonFiniteStep());
    // A step of 0 is a step.
    EXPECT_TRUE(manager->Simulate(scene, 0.0f));
    ExpectNear(PositionOf(go), Vector3f(5.0f, 5.0f, 3.0f));
}

TEST_F(PhysicsStepTest, AStepFromInsideAStepIsRefusedAndTheOuterStepFinishes)
{
    // A scene holding just the ground body does not step, so a body is needed for the step to run
    // and reach the joint.
    AddBody(MakeObject("body"));
    const uint32_t before = scene->GetStepCount();
    ReenteringJoint joint;
    joint.manager = manager;
    joint.scene = scene;
    scene->AddJoint(joint, false);
    Physics2DLog log;
    EXPECT_TRUE(manager->Simulate(scene, 0.02f));
    // The joint lives in this stack frame, so it is taken out of the scene before the frame ends.
    scene->RemoveJoint(joint);
    EXPECT_EQ(joint.calls, 1);
    EXPECT_FALSE(joint.innerResult);
    ASSERT_EQ(log.errors.size(), 1u);
    EXPECT_EQ(log.errors[0], kInsideCallback);
    EXPECT_EQ(scene->GetStepCount(), before + 1) << "the refused step did not count";
    EXPECT_FALSE(scene->m_Simulating);
}

TEST_F(PhysicsStepTest, ASceneOfOnlyTheGroundBodyReturnsTrueWithoutSyncingTransforms)
{
    GameObject* go = MakeObject("bodiless");
    // A rigid body without a solver body: its transform is watched, the
    // world holds only the ground body.
    TestRigidbody* body = AddBody(go);
    // DestroyBody frees the solver body, so the pointer is cleared right after it. The rigid body
    // itself stays registered with the manager.
    scene->GetWorld()->DestroyBody(body->m_Body);
    body->m_Body = nullptr;
    ASSERT_TRUE(scene->IsEmpty());
    TransformOf(go).SetPosition(Vector3f(4.0f, 0.0f, 0.0f));
    // The mask has one bit per transform change system, numbered by the system's handle: handle 3
    // would give 8. The 1ull makes the shift 64 bits wide, so handles above 31 work too.
    const uint64_t watched = 1ull << manager->GetRigidbodyPositionSystem();
    const uint32_t before = scene->GetStepCount();

    EXPECT_TRUE(manager->Simulate(scene, 0.02f));
    EXPECT_EQ(scene->GetStepCount(), before);
    // Still 0, so the early return leaves the step length unrecorded as well as the count.
    EXPECT_EQ(scene->m_LastStepLength, 0.0f);
    EXPECT_TRUE(GetTransformChangeDispatch()->AnyChanged(watched)) << "the change waits for a real step";
}

TEST_F(PhysicsStepTest, ChildrenAreWrittenAfterTheirParentsInTheSameStep)
{
    GameObject* parent = MakeObject("parent");
    GameObject* child = MakeObject("child", parent, Vector3f(1.0f, 0.0f, 0.0f));
    // The child joins first: the buckets, not the order of joining, decide.
    TestRigidbody* childBody = AddBody(child);
    TestRigidbody* parentBody = AddBody(parent);
    // Set by hand, because the test body's UpdateAncestorRigidbody just copies a preset pointer
    // and does not search the hierarchy.
    childBody->m_Ancestor = parentBody;
    MoveSolverBody(parentBody, 5.0f, 0.0f, 0.5f);
    // Both solver poses are in world space. In the wrong order the child would be put at (7, 1)
    // and then carried along by its parent's move to x 5 and turn of 0.5 radians, ending near
    // (10.66, 4.23).
    MoveSolverBody(childBody, 7.0f, 1.0f, 0.25f);

    ASSERT_TRUE(manager->Simulate(scene, 0.02f));
    // Written before its parent, the child would have been carried further.
    ExpectNear(PositionOf(parent), Vector3f(5.0f, 0.0f, 0.0f));
    ExpectNear(PositionOf(child), Vector3f(7.0f, 1.0f, 0.0f));
    EXPECT_NEAR(GetZAngle(TransformOf(child).GetRotation()), 0.25f, 1e-5f);
    ExpectNear(childBody->m_Pose.current.position, Vector3f(7.0f, 1.0f, 0.0f));
    // This body does not interpolate, so the interpolated pose must equal the current one straight
    // after the step.
    ExpectNear(childBody->m_Pose.interpolated.position, Vector3f(7.0f, 1.0f, 0.0f));
    // The poses just written are not taken for game moves.
    EXPECT_FALSE(GetTransformChangeDispatch()->AnyChanged(1ull << manager->GetRigidbodyPositionSystem()));
}

// In both passes the child's solver body is put at (3, 3). Under an awake parent that pose is
// dropped: the parent goes to x 5, and the child, 1 to its right, ends at x 6 with its body pulled
// there. Under a sleeping parent nothing carries the child, so (3, 3) reaches its transform.
TEST_F(PhysicsStepTest, AKinematicChildFollowsAnAwakeParentAndDrivesItsTransformUnderASleepingOne)
{
    for (bool parentAwake : {true, false})
    {
        GameObject* parent = MakeObject("parent");
        GameObject* child = MakeObject("child", parent, Vector3f(1.0f, 0.0f, 0.0f));
        TestRigidbody* parentBody = AddBody(parent, kRigidbodyDynamic, parentAwake);
        TestRigidbody* childBody = AddBody(child, kRigidbodyKinematic, true);
        childBody->m_Ancestor = parentBody;
        if (parentAwake)
            MoveSolverBody(parentBody, 5.0f, 0.0f);
        MoveSolverBody(childBody, 3.0f, 3.0f);

        ASSERT_TRUE(manager->Simulate(scene, 0.02f));
        if (parentAwake)
        {
            // The parent's move carried the child's transform; its body follows.
            ExpectNear(PositionOf(child), Vector3f(6.0f, 0.0f, 0.0f));
            EXPECT_NEAR(childBody->m_Body->GetPosition().x, 6.0f, 1e-5f);
            EXPECT_NEAR(childBody->m_Body->GetPosition().y, 0.0f, 1e-5f);
            EXPECT_TRUE(childBody->m_Body->IsAwake());
            ExpectNear(childBody->m_Pose.current.position, Vector3f(6.0f, 0.0f, 0.0f));
        }
        else
        {
            // A sleeping root is not written.
            ExpectNear(PositionOf(parent), Vector3f(0.0f, 0.0f, 0.0f));
            ExpectNear(PositionOf(child), Vector3f(3.0f, 3.0f, 0.0f));
        }
        // Rebuilds the fixture so the next pass starts without the bodies of this one. SetUp comes
        // last because the test framework runs TearDown once more after the test.
        TearDown();
        SetUp();
    }
}

TEST_F(PhysicsStepTest, ANonFiniteSolverPoseIsResetToTheOriginAtRest)
{
    GameObject* go = MakeObject("body", nullptr, Vector3f(2.0f, 2.0f, 4.0f));
    TestRigidbody* body = AddBody(go);
    body->m_Body->SetLinearVelocity(b2::b2Vec2(3.0f, 3.0f));
    body->m_Body->SetAngularVelocity(2.0f);
    // Just x is NaN, yet y and the angle are reset along with it. The velocities set above must be
    // zeroed too, or the body would drift away from the origin.
    MoveSolverBody(body, std::numeric_limits<float>::quiet_NaN(), 1.0f, 1.0f);

    Physics2DLog log;
    ASSERT_TRUE(manager->Simulate(scene, 0.02f));
    EXPECT_TRUE(log.errors.empty()) << "the reset is silent";
    // The solver is two-dimensional, so the reset leaves the transform's depth of 4 in place.
    ExpectNear(PositionOf(go), Vector3f(0.0f, 0.0f, 4.0f));
    EXPECT_NEAR(GetZAngle(TransformOf(go).GetRotation()), 0.0f, 1e-6f);
    EXPECT_EQ(body->m_Body->GetPosition().x, 0.0f);
    EXPECT_EQ(body->m_Body->GetAngle(), 0.0f);
    EXPECT_EQ(body->m_Body->GetLinearVelocity().x, 0.0f);
    EXPECT_EQ(body->m_Body->GetAngularVelocity(), 0.0f);
    // The jump to the origin makes the body refresh its joints, once.
    EXPECT_EQ(body->jointRefreshes, 1);
}

TEST_F(PhysicsStepTest, GameMovesReachTheBodyAndRestartItsPoses)
{
    GameObject* go = MakeObject("body");
    TestRigidbody* body = AddBody(go, kRigidbodyDynamic, true, kInterpolateInterpolate);
    // Pending velocities wait in the pose until a move of the matching kind reaches the body: the
    // position change below applies the linear one, the rotation the angular one.
    body->m_Pose.previousValid = true;
    body->m_Pose.pendingLinearSet = true;
    body->m_Pose.pendingLinearVelocity = Vector2f(1.0f, 0.0f);
    body->m_Pose.pendingAngularSet = true;
    body->m_Pose.pendingAngularVelocity = 2.0f;

    // Within 1e-4 of the pose last shown: an interpolating body stays.
    TransformOf(go).SetPosition(Vector3f(0.00005f, 0.0f, 0.0f));
    manager->SyncTransformChanges();
    EXPECT_EQ(body->m_Body->GetPosition().x, 0.0f);
    EXPECT_EQ(body->teleports, 0);
    EXPECT_TRUE(body->m_Pose.previousValid);

    TransformOf(go).SetPosition(Vector3f(2.0f, 1.0f, 0.0f));
    manager->SyncTransformChanges();
    EXPECT_EQ(body->m_Body->GetPosition().x, 2.0f);
    EXPECT_EQ(body->m_Body->GetPosition().y, 1.0f);
    EXPECT_EQ(body->teleports, 1);
    // Previous and current pose both become the new place and the previous one is marked invalid;
    // otherwise interpolation would show the body sliding over from where it was.
    EXPECT_FALSE(body->m_Pose.previousValid);
    ExpectNear(body->m_Pose.previous.position, Vector3f(2.0f, 1.0f, 0.0f));
    ExpectNear(body->m_Pose.current.position, Vector3f(2.0f, 1.0f, 0.0f));
    EXPECT_FALSE(body->m_Pose.pendingLinearSet);
    EXPECT_EQ(body->m_Body->GetLinearVelocity().x, 1.0f);
    EXPECT_TRUE(body->m_Pose.pendingAngularSet) << "only a rotation applies the angular one";
    // The count runs from the start of the test and so takes in both syncs made so far.
    EXPECT_EQ(body->jointRefreshes, 2);

    // A quaternion holds half the angle: the sine and cosine of 0.3 make a turn of 0.6 radians
    // about z.
    TransformOf(go).SetRotation(Quaternionf(0.0f, 0.0f, std::sin(0.3f), std::cos(0.3f)));
    manager->SyncTransformChanges();
    EXPECT_NEAR(body->m_Body->GetAngle(), 0.6f, 1e-5f);
    EXPECT_EQ(body->m_Body->GetPosition().x, 2.0f);
    EXPECT_FALSE(body->m_Pose.pendingAngularSet);
    EXPECT_EQ(body->m_Body->GetAngularVelocity(), 2.0f);
}

TEST_F(PhysicsStepTest, AnAnimatedMoveMovesTheBodyButKeepsItsPosesVelocitiesAndJoints)
{
    GameObject* go = MakeObject("animated");
    TestRigidbody* body = AddBody(go, kRigidbodyKinematic, true, kInterpolateInterpolate);
    // These poses match neither the body's old place nor its new one, so any write to them by the
    // sync would be noticed.
    body->m_Pose.previous.position = Vector3f(-1.0f, -1.0f, 0.0f);
    body->m_Pose.current.position = Vector3f(-2.0f, -2.0f, 0.0f);
    body->m_Pose.pendingLinearSet = true;
    body->m_Pose.pendingLinearVelocity = Vector2f(1.0f, 0.0f);

    // As the animation writes: the extra bit, then the queue.
    const uint64_t animated = 1ull << manager->GetRigidbodyAnimSystem();
    auto animate = [&](const Vector3f& position) {
        // The object has no parent, so this local position is also the world position the body
        // must take.
        TransformOf(go).SetLocalPosition(position, animated);
        GetTransformChangeDispatch()->QueueHierarchy(*TransformOf(go).GetTransformAccess().hierarchy);
    };
    animate(Vector3f(3.0f, 4.0f, 0.0f));
    manager->SyncTransformChanges();
    EXPECT_EQ(body->m_Body->GetPosition().x, 3.0f);
    EXPECT_EQ(body->m_Body->GetPosition().y, 4.0f);
    ExpectNear(body->m_Pose.previous.position, Vector3f(-1.0f, -1.0f, 0.0f));
    ExpectNear(body->m_Pose.current.position, Vector3f(-2.0f, -2.0f, 0.0f));
    EXPECT_TRUE(body->m_Pose.pendingLinearSet);
    EXPECT_EQ(body->jointRefreshes, 0);

    // The same move of a static body counts as a game move.
    body->m_BodyType = kRigidbodyStatic;
    // The same mask is used as before and the body type alone differs, so this time the poses
    // restart and the joints are refreshed.
    animate(Vector3f(5.0f, 4.0f, 0.0f));
    manager->SyncTransformChanges();
    EXPECT_EQ(body->m_Body->GetPosition().x, 5.0f);
    ExpectNear(body->m_Pose.current.position, Vector3f(5.0f, 4.0f, 0.0f));
    EXPECT_EQ(body->jointRefreshes, 1);
}

TEST_F(PhysicsStepTest, TheFixedUpdateFollowsTheSimulationSwitchAndThePlayerLoopsUpdates)
{
    GameObject* go = MakeObject("body");
    TestRigidbody* body = AddBody(go);
    // The fixed step's length comes from the time manager.
    TimeManager* time = GetTimeManagerPtr();
    // Remembers who made the time manager, so that one which was already running is not destroyed
    // at the end.
    const bool ownTime = time == nullptr;
    if (ownTime)
        time = CreateTimeManager();
    const uint32_t before = scene->GetStepCount();

    settings->m_AutoSimulation = false;
    manager->FixedUpdate();
    EXPECT_EQ(scene->GetStepCount(), before);

    settings->m_AutoSimulation = true;
    manager->FixedUpdate();
    EXPECT_EQ(scene->GetStepCount(), before + 1);
    EXPECT_EQ(scene->m_LastStepLength, time->GetFixedDeltaTime());

    // The player loop's system, with its updates off (no player loop runs
    // here): transforms reach the bodies, nothing steps.
    const PlayerLoopSystemCallback fixed = GetPlayerLoopSystemCallback(FindPlayerLoopSystemIndex("FixedUpdate/Physics2DFixedUpdate"));
    const PlayerLoopSystemCallback perFrame = GetPlayerLoopSystemCallback(FindPlayerLoopSystemIndex("PreUpdate/Physics2DUpdate"));
    // Asserted rather than expected because both pointers are called below.
    ASSERT_NE(fixed, nullptr);
    ASSERT_NE(perFrame, nullptr);
    TransformOf(go).SetPosition(Vector3f(2.0f, 0.0f, 0.0f));
    fixed();
    perFrame();
    EXPECT_EQ(scene->GetStepCount(), before + 1);
    EXPECT_EQ(body->m_Body->GetPosition().x, 2.0f);
    if (ownTime)
        DestroyTimeManager();
}

TEST_F(PhysicsStepTest, CollidersAreCountedPerGameObject)
{
    GameObject* go = MakeObject("colliders");
    Transform& transform = TransformOf(go);
    TransformChangeDispatch& dispatch = *GetTransformChangeDispatch();
    const TransformChangeSystemHandle system = manager->GetColliderSystem();
    const TransformAccess access = transform.GetTransformAccess();
    EXPECT_FALSE(dispatch.IsSystemInterested(*access.hierarchy, access.index, system));
    // Two colliders on one object share its transform. Interest starts with the first and must
    // last until the second is removed, or the remaining collider would miss later moves.
    manager->AddColliderTransform(transform);
    manager->AddColliderTransform(transform);
    EXPECT_TRUE(dispatch.IsSystemInterested(*access.hierarchy, access.index, system));
    manager->RemoveColliderTransform(transform);
    EXPECT_TRUE(dispatch.IsSystemInterested(*access.hierarchy, access.index, system)) << "one collider is left";
    manager->RemoveColliderTransform(transform);
    EXPECT_FALSE(dispatch.IsSystemInterested(*access.hierarchy, access.index, system));
    // One removal more than there were additions; the test just has to get through it.
    manager->RemoveColliderTransform(transform);
}
}

namespace PhysicsManager2DTestsFile
{
TEST_F(PhysicsStepTest, AutomaticSyncMovesBodiesOnlyWhenSwitchedOn)
{
    GameObject* go = MakeObject("queried");
    TestRigidbody* body = AddBody(go);
    EXPECT_FALSE(manager->GetAutoSyncTransforms());
    TransformOf(go).SetPosition(Vector3f(1.0f, 0.0f, 0.0f));
    // SyncTransforms obeys the switch, unlike SyncTransformChanges, which other tests call to sync
    // at once. The move stays queued while the switch is off, so the later call delivers it
    // without a second move.
    manager->SyncTransforms();
    EXPECT_EQ(body->m_Body->GetPosition().x, 0.0f);

    manager->SetAutoSyncTransforms(true);
    EXPECT_TRUE(settings->m_AutoSyncTransforms);
    // The manager, the settings and the public interface must agree on one value.
    EXPECT_TRUE(manager->GetInterface()->GetAutoSyncTransforms());
    manager->SyncTransforms();
    EXPECT_EQ(body->m_Body->GetPosition().x, 1.0f);
}

TEST_F(PhysicsStepTest, TheInterfaceAnswersARigidBodysVelocityAndKind)
{
    GameObject* go = MakeObject("moving");
    TestRigidbody* body = AddBody(go);
    body->m_Body->SetLinearVelocity(b2::b2Vec2(2.0f, -1.0f));
    IPhysics2D& physics = *GetIPhysics2D();
    float velocity[2] = {};
    physics.GetRigidbodyVelocity(*body, velocity);
    EXPECT_EQ(velocity[0], 2.0f);
    EXPECT_EQ(velocity[1], -1.0f);
    // A pending velocity is what game code set last; a static body has none.
    body->m_Pose.pendingLinearSet = true;
    body->m_Pose.pendingLinearVelocity = Vector2f(0.5f, 0.25f);
    // The solver body still moves at (2, -1), so an answer of 0.5 shows that the pending velocity
    // takes precedence.
    physics.GetRigidbodyVelocity(*body, velocity);
    EXPECT_EQ(velocity[0], 0.5f);
    EXPECT_FALSE(physics.IsRigidbodyKinematic(*body));
    body->m_BodyType = kRigidbodyKinematic;
    EXPECT_TRUE(physics.IsRigidbodyKinematic(*body));
    body->m_BodyType = kRigidbodyStatic;
    // The pending velocity is still set, so zeros here show that being static overrides it.
    physics.GetRigidbodyVelocity(*body, velocity);
    EXPECT_EQ(velocity[0], 0.0f);
    EXPECT_EQ(velocity[1], 0.0f);
}

TEST_F(PhysicsStepTest, AGameObjectWithoutAnEngineSceneNamesHandleZero)
{
    GameObject* go = MakeObject("sceneless");
    EXPECT_EQ(manager->GetPhysicsSceneHandle(*go), 0);
    // Both sides go through handle 0, so the comparison holds whether that handle names a scene or
    // gives null.
    EXPECT_EQ(manager->GetGameObjectPhysicsScene(*go), manager->GetPhysicsScene(0));
}

TEST_F(PhysicsStepTest, TheCallbacksComeAndGoWithTheSettingsType)
{
    TransformChangeDispatch& dispatch = *GetTransformChangeDispatch();
    EXPECT_STREQ(dispatch.GetSystemName(manager->GetRigidbodyPositionSystem()), "m_RigidbodyTransformChangeSystemHandle_T");
    EXPECT_STREQ(dispatch.GetSystemName(manager->GetRigidbodyAnimSystem()), "m_RigidbodyTransformChangeSystemHandle_Anim");
    EXPECT_STREQ(dispatch.GetSystemName(manager->GetColliderSystem()), "m_ColliderTransformChangeSystemHandle_TRS");
    // The indices are looked up before unregistering and used on both sides of it: the player loop
    // slots stay, and their callbacks come and go.
    const int32_t fixed = FindPlayerLoopSystemIndex("FixedUpdate/Physics2DFixedUpdate");
    const int32_t perFrame = FindPlayerLoopSystemIndex("PreUpdate/Physics2DUpdate");
    const PhysicsSceneHandle2D before = manager->GetDefaultPhysicsSceneHandle();

    manager->UnregisterCallbacks();
    EXPECT_EQ(GetPlayerLoopSystemCallback(fixed), nullptr);
    EXPECT_EQ(GetPlayerLoopSystemCallback(perFrame), nullptr);
    EXPECT_EQ(manager->GetDefaultPhysicsSceneHandle(), kInvalidPhysicsSceneHandle2D);
    EXPECT_EQ(manager->GetDefaultPhysicsScene(), nullptr);
    EXPECT_EQ(manager->GetPhysicsScene(before), nullptr);
    // The value -1 marks a system that is not registered; it must not be used as a shift count for
    // a mask, which would be undefined.
    EXPECT_EQ(manager->GetColliderSystem(), -1);
    // With no default scene and no registered systems, both calls must simply return.
    manager->SyncTransformChanges();
    manager->FixedUpdate();

    // Back as the type's initialisation left them; the default scene is new.
    manager->RegisterCallbacks();
    EXPECT_NE(GetPlayerLoopSystemCallback(fixed), nullptr);
    EXPECT_NE(GetPlayerLoopSystemCallback(perFrame), nullptr);
    EXPECT_GT(manager->GetDefaultPhysicsSceneHandle(), before);
    ASSERT_NE(manager->GetDefaultPhysicsScene(), nullptr);
    EXPECT_TRUE(manager->GetDefaultPhysicsScene()->IsEmpty());
    // Unregistering destroyed the scene the fixture pointed to, so its pointer moves to the new
    // one.
    scene = manager->GetDefaultPhysicsScene();
}
}
