/*
 * Drives the physics step and its neighbours in the manager, then checks what was refused, sent,
 * written back or kept. A typical test builds objects through the fixture, opens a PhysicsLog or
 * clears the kit's call list, runs Step or a manager method, and reads the outcome from log lines,
 * recorded kit calls or transforms. Log lines and kit calls add up over a test, so a count is only
 * meaningful from the point where the log was opened or the list cleared. The interpolation factor
 * depends on its arguments alone and is tested without the fixture.
 */
#include <cmath>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/EngineMessages.h"
#include "Runtime/Dynamics/PhysicsKitGlue.h"
#include "Runtime/Dynamics/Tests/PhysicsWorldTestSupport.h"
#include "Runtime/Transform/TransformChangeDispatch.h"

extern TransformChangeSystemHandle gColliderChangeHandle_S;
extern TransformChangeSystemHandle gColliderChangeHandle_TR;

namespace PhysicsStepTestsFile
{
// These texts have to follow the wording the manager logs, or the counts below no longer match.
const char* const kInvalidHandle = "Physics.Simulate(...) was called with an invalid scene handle therefore the simulation was not run.";
const char* const kNegativeTime =
    "Physics.Simulate(...) was called with a negative time. This is not supported therefore the simulation was not run.";
const char* const kFromCallback = "Physics.Simulate(...) was called from a physics callback. This is not supported as it can "
                                  "cause many side effects therefore the simulation was not run.";

class PhysicsStepTest : public PhysicsWorldTest
{
};

// Counts lines by their beginning, for messages whose tail varies. With position 0, rfind can
// match only at index 0, so a prefix found later in a line does not count.
size_t CountStartingWith(PhysicsLog& log, const std::string& prefix)
{
    size_t count = 0;
    for (const PhysicsLogLine& line : log.Lines())
        count += line.message.rfind(prefix, 0) == 0 ? 1 : 0;
    return count;
}

TEST_F(PhysicsStepTest, RefusedStepsKeepTheDeferredMessagesForTheNextStep)
{
    GameObject* go = MakeObject("Box");
    BoxCollider* box = Add<BoxCollider>(go);
    // The negative y is the source of the one deferred message that this test follows.
    box->SetSize(Vector3f(2.0f, -4.0f, 0.0f));
    ASSERT_EQ(manager->GetDeferredMessageCount(), 1u);

    PhysicsLog log;
    // Three refusals: an unknown handle, then a zero and a negative length. The last two share one
    // text, so it is expected twice. None of them may deliver or drop the waiting message.
    manager->Simulate(7, 0.02f);
    manager->Simulate(manager->GetDefaultPhysicsSceneHandle(), 0.0f);
    manager->Simulate(manager->GetDefaultPhysicsSceneHandle(), -0.02f);
    EXPECT_EQ(log.Count(kInvalidHandle), 1u);
    EXPECT_EQ(log.Count(kNegativeTime), 2u);
    EXPECT_EQ(CountStartingWith(log, "BoxColliders does not support negative scale or size."), 0u);
    EXPECT_EQ(manager->GetDeferredMessageCount(), 1u);

    // The first accepted step delivers the message as a single warning and empties the queue.
    Step();
    EXPECT_EQ(CountStartingWith(log, "BoxColliders does not support negative scale or size."), 1u);
    EXPECT_EQ(manager->GetDeferredMessageCount(), 0u);
}

TEST_F(PhysicsStepTest, ASimulateFromTheVelocityMessageIsRefusedAndDoesNotStep)
{
    GameObject* go = MakeObject("Body");
    Add<Rigidbody>(go);
    PhysicsProbe* probe = AddProbe(go, PhysicsProbe::Bits({&kMsgOnDidVelocityChange}));
    int calls = 0;
    // Step here re-enters Simulate while the outer step is still sending its messages. The inner
    // call has to be turned away before it reaches the kit, which the single scene.simulate below
    // shows.
    probe->onVelocityChange = [this, &calls]() {
        ++calls;
        Step();
    };
    PhysicsLog log;
    kit.ClearCalls();
    Step();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(log.Count(kFromCallback), 1u);
    EXPECT_EQ(kit.CallsStartingWith("scene.simulate").size(), 1u);
    // The flag must be down again once the outer step returns, although a nested call was refused
    // in between.
    EXPECT_FALSE(scene->m_InSimulation);
}

// Interest is kept per transform and system, not per collider. The first collider to be disabled
// must therefore leave it in place, and only the last one may remove it.
TEST_F(PhysicsStepTest, TwoCollidersOnOneObjectKeepTheTransformInterestWhileOneIsEnabled)
{
    GameObject* go = MakeObject("Pair");
    BoxCollider* first = Add<BoxCollider>(go);
    BoxCollider* second = Add<BoxCollider>(go);
    TransformChangeDispatch* dispatch = GetTransformChangeDispatch();
    const TransformAccess access = TransformOf(go).GetTransformAccess();
    // True only while both collider systems are interested in this transform.
    auto interested = [&]() {
        return dispatch->IsSystemInterested(*access.hierarchy, access.index, gColliderChangeHandle_S) &&
               dispatch->IsSystemInterested(*access.hierarchy, access.index, gColliderChangeHandle_TR);
    };
    EXPECT_EQ(manager->GetColliderCount(go), 2);
    EXPECT_TRUE(interested());
    first->SetEnabled(false);
    EXPECT_TRUE(interested());
    second->SetEnabled(false);
    EXPECT_FALSE(interested());
    EXPECT_EQ(manager->GetColliderCount(go), 0);
}

TEST_F(PhysicsStepTest, BodiesAreWrittenBackByDepthWithTheDeepestInTheLastList)
{
    // A chain of 71 objects: the last one sits at depth 70.
    GameObject* root = MakeObject("Root");
    GameObject* parent = root;
    // The parent moves down one level on each pass, so after the loop it is the object at depth
    // 70, with the root at depth 0.
    for (int depth = 1; depth <= 70; ++depth)
        parent = MakeObject(("Level" + std::to_string(depth)).c_str(), parent);
    Add<Rigidbody>(parent);
    parent->SetName("Deep");
    GameObject* shallow = MakeObject("Shallow", root);
    Add<Rigidbody>(shallow);
    Add<Rigidbody>(root);
    // Depth 70 is beyond the last list, so the body lands in that one: min(70, 63) = 63. Bodies
    // this deep share a list whatever their exact depth.
    EXPECT_EQ(scene->m_BodiesByDepth[63].size(), 1u);
    EXPECT_EQ(scene->m_BodiesByDepth[63][0]->GetGameObjectPtr(), parent);

    std::vector<std::string> order;
    // Bodies and probes are both added deepest first, the reverse of the order expected at the
    // end, so that order can only come from the depth lists. Parents have to be written before
    // children, because moving a parent afterwards would carry its children along.
    for (GameObject* go : {parent, shallow, root})
    {
        PhysicsProbe* probe = AddProbe(go, PhysicsProbe::Bits({&kMsgOnDidVelocityChange}));
        probe->onVelocityChange = [&order, go]() { order.push_back(go->GetName()); };
    }
    Step();
    EXPECT_EQ(order, (std::vector<std::string>{"Root", "Shallow", "Deep"}));
}

TEST(PhysicsInterpolation, TheFactorIsTheElapsedPartOfTheLastStep)
{
    // Last step at fixed time 1.00 of length 0.02.
    EXPECT_FLOAT_EQ(PhysicsManager::InterpolationFactor(1.01 - 1.00, 0.02f), 0.5f);
    // The factor is held between 0 and 1: -0.01 / 0.02 = -0.5 gives 0, and 0.05 / 0.02 = 2.5 gives
    // 1.
    EXPECT_FLOAT_EQ(PhysicsManager::InterpolationFactor(0.99 - 1.00, 0.02f), 0.0f);
    EXPECT_FLOAT_EQ(PhysicsManager::InterpolationFactor(1.05 - 1.00, 0.02f), 1.0f);
}

TEST_F(PhysicsStepTest, ExtrapolationTurnsByTheAngularVelocityOnTopOfTheRotation)
{
    GameObject* go = MakeObject("Spinner");
    Rigidbody* body = Add<Rigidbody>(go);
    body->SetUseGravity(false);
    body->SetInterpolation(2);
    ASSERT_NE(body->GetInterpolationEntry(), nullptr);
    // A turn of 0.5 radians about z; a quaternion stores half the angle, hence 0.25.
    const Quaternionf start(0.0f, 0.0f, std::sin(0.25f), std::cos(0.25f));
    body->SetRotation(start);
    InterpolationEntry& entry = *body->GetInterpolationEntry();
    entry.skip = 0;

    // Without angular velocity there is no axis to turn about, and the rotation has to come
    // through as it was set.
    body->SetAngularVelocity(Vector3f(0.0f, 0.0f, 0.0f));
    manager->InterpolateRigidbody(entry, 1.0f, 0.5f);
    Quaternionf seen = TransformOf(go).GetRotation();
    // A quaternion and its negative are the same rotation, so the absolute dot product is compared
    // with 1.
    EXPECT_NEAR(std::fabs(Dot(seen, start)), 1.0f, 1e-5f);

    const float pi = 3.14159265f;
    body->SetAngularVelocity(Vector3f(0.0f, pi, 0.0f));
    manager->InterpolateRigidbody(entry, 1.0f, 0.5f);
    // A speed of pi over 0.5 is a turn of pi / 2, and half of that is pi / 4.
    const Quaternionf quarter(0.0f, std::sin(pi / 4.0f), 0.0f, std::cos(pi / 4.0f));
    // The turn stands on the left, so it is applied after the starting rotation. The two axes
    // differ, and the swapped product would be another rotation.
    const Quaternionf expected = quarter * start;
    seen = TransformOf(go).GetRotation();
    EXPECT_NEAR(std::fabs(Dot(seen, expected)), 1.0f, 1e-5f);
}

TEST_F(PhysicsStepTest, ManyInterpolatedBodiesSortInAHeapBlock)
{
    std::vector<Rigidbody*> bodies;
    for (int i = 0; i < 125; ++i)
    {
        Rigidbody* body = Add<Rigidbody>(MakeObject("Body"));
        body->SetInterpolation(1);
        bodies.push_back(body);
    }
    Step();
    manager->Update();
    EXPECT_TRUE(manager->LastInterpolationUsedHeap());
    // Switching interpolation off takes the body out of the scene's list, 125 - 1 = 124. The two
    // updates thus pin the limit: 124 entries still fit without the heap, 125 do not.
    bodies.back()->SetInterpolation(0);
    ASSERT_EQ(scene->m_Interpolation.size(), 124u);
    manager->Update();
    EXPECT_FALSE(manager->LastInterpolationUsedHeap());
}

TEST_F(PhysicsStepTest, AnEmptySceneGetsAFreshKitSceneAndAnOccupiedOneKeepsIts)
{
    // Written straight to the field, so the -3 read from the kit scene below shows that it was
    // created with the manager's current gravity.
    manager->m_Gravity = Vector3f(0.0f, -3.0f, 0.0f);
    kit3d::Scene* before = scene->m_KitScene;
    kit.ClearCalls();
    PhysicsManager::ReleaseEmptyScenes();
    EXPECT_NE(scene->m_KitScene, nullptr);
    // The recorded creation proves the scene is new. A pointer comparison would not, since the new
    // scene may be allocated at the old address.
    EXPECT_EQ(kit.CallsStartingWith("physics.createScene flags 0x00010204").size(), 1u);
    EXPECT_FLOAT_EQ(scene->m_KitScene->getGravity().y, -3.0f);
    EXPECT_NE(scene->m_Receiver, nullptr);
    (void)before;

    // A collider without a body is enough to make the scene count as occupied.
    Add<BoxCollider>(MakeObject("Static"));
    kit3d::Scene* occupied = scene->m_KitScene;
    kit.ClearCalls();
    PhysicsManager::ReleaseEmptyScenes();
    EXPECT_EQ(scene->m_KitScene, occupied);
    EXPECT_TRUE(kit.CallsStartingWith("physics.createScene").empty());
}

TEST_F(PhysicsStepTest, DestroyingAnUnknownSceneLogsAndChangesNothing)
{
    PhysicsLog log;
    const PhysicsSceneHandle made = manager->CreatePhysicsScene();
    // A handle that was not given out here. The log is read before the valid destroy, so its one
    // line belongs to this call.
    manager->DestroyPhysicsScene(made + 40);
    EXPECT_NE(PhysicsManager::GetPhysicsScene(made), nullptr);
    EXPECT_EQ(CountStartingWith(log, "Physics scene handle"), 1u);
    manager->DestroyPhysicsScene(made);
    EXPECT_EQ(PhysicsManager::GetPhysicsScene(made), nullptr);
}

namespace
{
    // Finds the actor that carries the object's pose: the kit body if there is a Rigidbody,
    // otherwise the actor its box shape is attached to. The object must have one of the two.
    kit3d::Pose KitPoseOf(GameObject* go)
    {
        if (Rigidbody* body = go->QueryComponent<Rigidbody>())
            return body->GetKitBody()->getGlobalPose();
        const Collider* collider = go->QueryComponent<BoxCollider>();
        return collider->GetShape()->getActor()->getGlobalPose();
    }
}

TEST_F(PhysicsStepTest, ATransformMovedAfterIdleStepsReachesTheKitOnTheNextStep)
{
    // Steps that find nothing moved clear nothing either: a move after
    // them, by position, by rotation or by both, is taken by the next step.
    struct Case
    {
        const char* name;
        bool body;
        bool move;
        bool turn;
    };
    const Case cases[] = {
        {"a body moved", true, true, false},
        {"a body turned", true, false, true},
        {"a body moved and turned", true, true, true},
        {"a static collider moved", false, true, false},
        {"a static collider turned", false, false, true},
    };
    // Half a radian about the up axis.
    const Quaternionf turned(0.0f, std::sin(0.25f), 0.0f, std::cos(0.25f));
    // Objects of earlier cases stay in the scene until TearDown; each case reads only its own.
    for (const Case& c : cases)
    {
        GameObject* go = MakeObject(c.name);
        Add<BoxCollider>(go);
        if (c.body)
        {
            Rigidbody* body = Add<Rigidbody>(go);
            // A kinematic body takes its pose from the transform, which is the path under test.
            body->SetIsKinematic(true);
        }
        for (int i = 0; i < 3; ++i)
            Step();
        ExpectVectorNear(Vector3f(KitPoseOf(go).p.x, KitPoseOf(go).p.y, KitPoseOf(go).p.z), Vector3f(0.0f, 0.0f, 0.0f));
        if (c.move)
            TransformOf(go).SetPosition(Vector3f(3.0f, 1.0f, -2.0f));
        if (c.turn)
            TransformOf(go).SetRotation(turned);
        Step();
        const kit3d::Pose pose = KitPoseOf(go);
        const Vector3f expected = c.move ? Vector3f(3.0f, 1.0f, -2.0f) : Vector3f(0.0f, 0.0f, 0.0f);
        SCOPED_TRACE(c.name);
        ExpectVectorNear(Vector3f(pose.p.x, pose.p.y, pose.p.z), expected);
        // For the turned cases w is cos(0.25), about 0.969; an unturned object has 1. The sign is
        // dropped because both signs mean the same rotation.
        EXPECT_NEAR(std::fabs(pose.q.w), c.turn ? std::fabs(turned.w) : 1.0f, 1e-5f);
        // A step with nothing moved since keeps the pose.
        Step();
        ExpectVectorNear(Vector3f(KitPoseOf(go).p.x, KitPoseOf(go).p.y, KitPoseOf(go).p.z), expected);
    }
}
}
