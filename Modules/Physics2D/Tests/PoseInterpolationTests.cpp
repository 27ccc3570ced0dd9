/*
 * Steps a 2D physics scene, sets the frame clock to chosen moments after the last step, and checks
 * the pose that the object's Transform then shows. The solver body holds the pose of the latest
 * step; on a frame update the manager derives the shown pose from it and from the saved previous
 * pose or the velocity, according to the body's interpolation mode. A test therefore steps first
 * and calls FrameAt afterwards, because the elapsed time counts from the step's own time stamp.
 * The last test skips the clock and calls the pose computation directly, to compare its serial and
 * parallel results.
 */
#include <cmath>
#include <cstring>
#include <vector>

#include "Modules/Physics2D/Tests/Physics2DTestSupport.h"
#include "Runtime/Input/TimeManager.h"

namespace PoseInterpolationTestsFile
{
// Works on whichever time manager the program has and makes one only when there is none.
// m_OwnsTime records which case holds, so that TearDown destroys only a manager made here.
class PoseInterpolationTest : public Physics2DTest
{
protected:
    void SetUp() override
    {
        Physics2DTest::SetUp();
        m_Time = GetTimeManagerPtr();
        m_OwnsTime = m_Time == nullptr;
        if (m_OwnsTime)
            m_Time = CreateTimeManager();
        // FrameAt overwrites the frame time, so the value found here is kept for TearDown to put
        // back.
        m_FrameTime = m_Time->GetCurTime();
    }
    void TearDown() override
    {
        // Has to come before the possible DestroyTimeManager, since it writes through m_Time.
        m_Time->SetFrameTime(m_FrameTime);
        if (m_OwnsTime)
            DestroyTimeManager();
        Physics2DTest::TearDown();
    }

    // Two steps, the body at `from` after the first and at `to` after the
    // second: the list is built by the first, the previous pose saved by the
    // second.
    void StepFromTo(TestRigidbody* body, float fromX, float toX, float toAngle = 0.0f)
    {
        // Written straight to the solver body, bypassing the Transform, so the move counts as the
        // step's result and not as a teleport.
        body->m_Body->SetTransform(b2::b2Vec2(fromX, 0.0f), 0.0f);
        ASSERT_TRUE(manager->Simulate(scene, kStep));
        body->m_Body->SetTransform(b2::b2Vec2(toX, 0.0f), toAngle);
        ASSERT_TRUE(manager->Simulate(scene, kStep));
    }
    // A frame at this time after the last step.
    void FrameAt(float elapsed)
    {
        // With steps of 0.02, an elapsed time of 0.01 lands halfway between two poses.
        m_Time->SetFrameTime(scene->m_LastStepTime + elapsed);
        manager->Update();
    }

    static constexpr float kStep = 0.02f;
    TimeManager* m_Time = nullptr;
    bool m_OwnsTime = false;
    double m_FrameTime = 0.0;
};

TEST_F(PoseInterpolationTest, InterpolationMovesFromThePreviousToTheCurrentPoseAndStopsThere)
{
    // The z of 2 has no counterpart in the solver; the checks below expect it to survive the pose
    // writes.
    GameObject* go = MakeObject("smooth", nullptr, Vector3f(0.0f, 0.0f, 2.0f));
    TestRigidbody* body = AddBody(go, kRigidbodyDynamic, true, kInterpolateInterpolate);
    StepFromTo(body, 0.0f, 2.0f, 1.0f);
    ASSERT_EQ(scene->m_InterpolationPoses.size(), 1u);
    EXPECT_EQ(body->m_Pose.interpolationIndex, 0);
    EXPECT_TRUE(body->m_Pose.previousValid);

    struct Case
    {
        float elapsed;
        float x;
        float angle;
    };
    // The pose is previous + (current - previous) * elapsed / step: at half a step x is 0 + 2 *
    // 0.5 = 1 and the angle 0.5. Seven steps late the fraction is held at 1, so the body stays at
    // x = 2 instead of running on to 14.
    const Case cases[] = {{0.0f, 0.0f, 0.0f}, {kStep * 0.5f, 1.0f, 0.5f}, {kStep * 0.25f, 0.5f, 0.25f}, {kStep * 7.0f, 2.0f, 1.0f}};
    for (const Case& c : cases)
    {
        FrameAt(c.elapsed);
        ExpectNear(TransformOf(go).GetPosition(), Vector3f(c.x, 0.0f, 2.0f), 1e-4f);
        EXPECT_NEAR(GetZAngle(TransformOf(go).GetRotation()), c.angle, 1e-4f) << c.elapsed;
        // The frame's own writes are not taken for game moves.
        EXPECT_EQ(body->m_Body->GetPosition().x, 2.0f);
        // If a shown pose were mistaken for a game move, the previous pose would be dropped and
        // the next case would no longer blend.
        EXPECT_TRUE(body->m_Pose.previousValid);
    }
}

TEST_F(PoseInterpolationTest, NothingIsInterpolatedAfterAStepOfLengthZeroOrForASleepingBody)
{
    GameObject* go = MakeObject("still");
    TestRigidbody* body = AddBody(go, kRigidbodyDynamic, true, kInterpolateInterpolate);
    StepFromTo(body, 0.0f, 2.0f);
    ExpectNear(TransformOf(go).GetPosition(), Vector3f(2.0f, 0.0f, 0.0f));

    // At elapsed time 0 a blend would show the previous pose, x = 0. Staying at 2 proves that the
    // frame left the Transform alone.
    scene->m_LastStepLength = 0.0f;
    FrameAt(0.0f);
    ExpectNear(TransformOf(go).GetPosition(), Vector3f(2.0f, 0.0f, 0.0f));

    // The step length is valid again, so sleep is the only reason left for not interpolating.
    scene->m_LastStepLength = kStep;
    b2::b2BodyDef def;
    def.type = b2::b2_dynamicBody;
    def.awake = false;
    // The sleeping body: a fresh solver body that never woke.
    scene->GetWorld()->DestroyBody(body->m_Body);
    // The old solver body is gone, so the component has to point at the new one before anything
    // reads m_Body.
    body->m_Body = scene->GetWorld()->CreateBody(&def);
    ASSERT_TRUE(body->IsSleeping());
    FrameAt(0.0f);
    ExpectNear(TransformOf(go).GetPosition(), Vector3f(2.0f, 0.0f, 0.0f));
}

TEST_F(PoseInterpolationTest, ATeleportShowsAtOnceAndInterpolatesAgainAfterTheNextStep)
{
    GameObject* go = MakeObject("teleported");
    TestRigidbody* body = AddBody(go, kRigidbodyDynamic, true, kInterpolateInterpolate);
    StepFromTo(body, 0.0f, 2.0f);

    // A write through the Transform is a game move. The next frame hands it to the solver body and
    // drops the previous pose, so there is no blend from 2 to 10.
    TransformOf(go).SetPosition(Vector3f(10.0f, 0.0f, 0.0f));
    FrameAt(0.0f);
    ExpectNear(TransformOf(go).GetPosition(), Vector3f(10.0f, 0.0f, 0.0f));
    EXPECT_EQ(body->m_Body->GetPosition().x, 10.0f);
    EXPECT_FALSE(body->m_Pose.previousValid);

    // This step saves 10 as the previous pose and 12 as the current one, so half a step later the
    // object shows 11.
    body->m_Body->SetTransform(b2::b2Vec2(12.0f, 0.0f), 0.0f);
    ASSERT_TRUE(manager->Simulate(scene, kStep));
    EXPECT_TRUE(body->m_Pose.previousValid);
    FrameAt(kStep * 0.5f);
    ExpectNear(TransformOf(go).GetPosition(), Vector3f(11.0f, 0.0f, 0.0f), 1e-4f);
}

TEST_F(PoseInterpolationTest, ExtrapolationMovesByVelocityTimesTheElapsedTime)
{
    GameObject* go = MakeObject("ahead", nullptr, Vector3f(0.0f, 0.0f, 1.0f));
    TestRigidbody* body = AddBody(go, kRigidbodyDynamic, true, kInterpolateExtrapolate);
    StepFromTo(body, 0.0f, 2.0f, 0.4f);

    // No turn: the rotation stays the current one.
    body->m_Body->SetLinearVelocity(b2::b2Vec2(3.0f, -1.0f));
    body->m_Body->SetAngularVelocity(0.0f);
    // 0.01 after the step, x is 2 + 3 * 0.01 = 2.03 and y is 0 - 1 * 0.01 = -0.01.
    FrameAt(0.01f);
    ExpectNear(TransformOf(go).GetPosition(), Vector3f(2.03f, -0.01f, 1.0f), 1e-4f);
    EXPECT_NEAR(GetZAngle(TransformOf(go).GetRotation()), 0.4f, 1e-5f);

    // Past the next step it keeps going; pending velocities win over the
    // body's, and the turn follows the angular velocity.
    body->m_Pose.pendingLinearSet = true;
    body->m_Pose.pendingLinearVelocity = Vector2f(0.0f, 2.0f);
    body->m_Pose.pendingAngularSet = true;
    body->m_Pose.pendingAngularVelocity = 5.0f;
    // Extrapolation starts from the step's pose, not from the last one shown: x is 2 again, y is 2
    // * 0.1 = 0.2, and the angle is 0.4 + 5 * 0.1 = 0.9.
    FrameAt(0.1f);
    ExpectNear(TransformOf(go).GetPosition(), Vector3f(2.0f, 0.2f, 1.0f), 1e-4f);
    EXPECT_NEAR(GetZAngle(TransformOf(go).GetRotation()), 0.9f, 1e-4f);

    // A static body does not extrapolate its velocity.
    body->m_BodyType = kRigidbodyStatic;
    // The pending velocities are still set here, so it is the body type alone that brings the
    // object back to the step's pose.
    FrameAt(0.1f);
    ExpectNear(TransformOf(go).GetPosition(), Vector3f(2.0f, 0.0f, 1.0f), 1e-4f);
    EXPECT_NEAR(GetZAngle(TransformOf(go).GetRotation()), 0.4f, 1e-5f);
}

TEST_F(PoseInterpolationTest, ThePoseJobsGiveTheSamePosesOnThreeWorkersAsOnNone)
{
    // 150 poses do not divide evenly by 7 (21 * 7 = 147), so the split also has to cope with a
    // remainder.
    settings->m_JobOptions.m_InterpolationPosesPerJob = 7;
    const int count = 150;
    for (int i = 0; i < count; ++i)
    {
        TestRigidbody* body = AddBody(MakeObject("many"), kRigidbodyDynamic, true,
                                      i % 3 == 0 ? kInterpolateExtrapolate : kInterpolateInterpolate);
        body->m_Body->SetLinearVelocity(b2::b2Vec2(0.1f * i, -0.2f * i));
        // Mixes turning and non-turning bodies, as the loop also mixes both modes, so that the
        // jobs meet different cases side by side.
        body->m_Body->SetAngularVelocity(i % 5 == 0 ? 0.0f : 0.03f * i);
    }
    ASSERT_TRUE(manager->Simulate(scene, kStep));
    for (int i = 0; i < count; ++i)
        bodies[i]->m_Body->SetTransform(b2::b2Vec2(0.5f * i, 1.0f - 0.25f * i), 0.01f * i);
    ASSERT_TRUE(manager->Simulate(scene, kStep));
    ASSERT_EQ(scene->m_InterpolationPoses.size(), static_cast<size_t>(count));

    std::vector<Pose2D> serial(count), parallel(count);
    // The two numbers agree with each other: 0.375 of a 0.02 step is 0.0075 elapsed. The last
    // argument is the worker count.
    PhysicsManager2D::InterpolatePoses(*scene, 0.375f, 0.0075f, 0);
    for (int i = 0; i < count; ++i)
        serial[i] = bodies[i]->m_Pose.interpolated;
    // Cleared so that a pose the workers skip cannot pass by still holding the serial result.
    for (TestRigidbody* body : bodies)
        body->m_Pose.interpolated = Pose2D{};
    PhysicsManager2D::InterpolatePoses(*scene, 0.375f, 0.0075f, 3);
    for (int i = 0; i < count; ++i)
    {
        parallel[i] = bodies[i]->m_Pose.interpolated;
        // Compares bytes, not values within a tolerance: the split into jobs must not change even
        // the last bit.
        ASSERT_EQ(std::memcmp(&serial[i], &parallel[i], sizeof(Pose2D)), 0) << i;
    }
    // Not a no-op: the poses moved from the step's.
    EXPECT_NE(serial[10].position.x, bodies[10]->m_Pose.current.position.x);
}
}
