/*
 * Runs a b2World through creation, destruction, stepping and queries, and checks its bookkeeping
 * afterwards. Most tests share the SolverWorld fixture, which gives each test a new world with
 * gravity and registers TestJoint, so that joints can be made without using one of the solver's
 * own kinds. Contacts are placed by hand through TestContact where a test needs a known state, and
 * the step record tells which phases ran and in which form. The remaining tests need no world:
 * they check how a ranged task is cut into jobs and the default settings.
 */
#include <gtest/gtest.h>

#include "Modules/Physics2D/solver/b2Settings.h"
#include "Modules/Physics2D/solver/b2Task.h"
#include "Modules/Physics2D/solver/b2World.h"
#include "Modules/Physics2D/solver/Tests/SolverTestSupport.h"

#include <memory>
#include <vector>

using namespace b2;

namespace
{
constexpr int32_t kTestJointType = 15;

// A joint that adds nothing to b2Joint but the two functions the type registry is given. Create
// and Destroy have to name the same size, because the block allocator is told the size again when
// memory is returned.
struct TestJoint : b2Joint
{
    explicit TestJoint(const b2JointDef* def) : b2Joint(def) {}
    static b2Joint* Create(const b2JointDef* def, b2BlockAllocator* allocator)
    {
        return new (allocator->Allocate(static_cast<int32_t>(sizeof(TestJoint)))) TestJoint(def);
    }
    static void Destroy(b2Joint* joint, b2BlockAllocator* allocator)
    {
        // Create uses placement new, so the destructor has to be run by hand before the block goes
        // back; delete would hand the memory to the wrong heap.
        joint->~b2Joint();
        allocator->Free(joint, static_cast<int32_t>(sizeof(TestJoint)));
    }
};

b2Body* AddBody(b2World& world, b2BodyType type, b2Vec2 position = b2Vec2(), b2BodyOwner* owner = nullptr)
{
    b2BodyDef def;
    def.type = type;
    def.position = position;
    def.userData = owner;
    return world.CreateBody(&def);
}

b2Fixture* AddCircle(b2Body* body, float radius, b2Vec2 center = b2Vec2(), float density = 1.0f)
{
    b2CircleShape circle;
    circle.m_radius = radius;
    circle.m_p = center;
    b2FixtureDef def;
    def.shape = &circle;
    def.density = density;
    return body->CreateFixture(&def);
}

class SolverWorld : public ::testing::Test
{
protected:
    void SetUp() override { b2Joint::RegisterType(kTestJointType, &TestJoint::Create, &TestJoint::Destroy); }

    // Declared before world because members are built in this order and world reads it. A test
    // that alters it later has to pass it on with SetSettings.
    b2SolverSettings settings;
    std::unique_ptr<b2World> world = std::make_unique<b2World>(b2Vec2(0, -9.81f), settings);
};
}

TEST_F(SolverWorld, BodyArraysFollowTypesAndRemovals)
{
    b2Body* statics[3];
    for (b2Body*& b : statics)
        b = AddBody(*world, b2_staticBody);
    AddBody(*world, b2_dynamicBody);
    AddBody(*world, b2_kinematicBody);
    ASSERT_EQ(world->GetStaticBodies().size(), 3u);
    ASSERT_EQ(world->GetNonStaticBodies().size(), 2u);
    EXPECT_EQ(world->GetBodyCount(), 5);

    // Removal fills the gap with the last element: [s0, s1, s2] becomes [s2, s1], and the moved
    // body's stored position has to follow from 2 to 0.
    world->DestroyBody(statics[0]);
    ASSERT_EQ(world->GetStaticBodies().size(), 2u);
    EXPECT_EQ(world->GetStaticBodies()[0], statics[2]);
    EXPECT_EQ(statics[2]->GetArrayPosition(), 0);
    EXPECT_EQ(world->GetBodyCount(), 4);
    EXPECT_EQ(world->GetBodyList()->GetType(), b2_kinematicBody); // newest first
}

TEST_F(SolverWorld, DestroyingABodyReleasesItsJointsAndContactsFirst)
{
    CountingListener listener;
    world->SetContactListener(&listener);
    b2Body* a = AddBody(*world, b2_dynamicBody);
    b2Body* b = AddBody(*world, b2_dynamicBody, b2Vec2(0.5f, 0));
    b2Body* c = AddBody(*world, b2_staticBody, b2Vec2(5, 0));
    b2Fixture* fa = AddCircle(a, 1.0f);
    b2Fixture* fb = AddCircle(b, 1.0f);
    b2Fixture* fc = AddCircle(c, 1.0f);
    // Three contacts: a-b touching, a-c not touching, b-c touching. Destroying a takes the first
    // two and leaves b-c, and an end event is due for a-b alone.
    TestContact::Make(*world, fa, fb, true);
    TestContact::Make(*world, fa, fc, false);
    TestContact::Make(*world, fb, fc, true);

    b2JointDef joint;
    joint.type = kTestJointType;
    joint.bodyA = a;
    joint.bodyB = b;
    ASSERT_NE(world->CreateJoint(&joint), nullptr);
    ASSERT_EQ(world->GetJointCount(), 1);
    EXPECT_FALSE(a->ShouldCollide(b));

    world->DestroyBody(a);
    EXPECT_EQ(world->GetJointCount(), 0);
    EXPECT_EQ(b->GetJointList(), nullptr);
    EXPECT_EQ(world->GetContactManager().m_contactCount, 1);
    EXPECT_EQ(listener.endContacts, 1); // only the touching one of a's two
    ASSERT_NE(b->GetContactList(), nullptr);
    EXPECT_EQ(b->GetContactList()->other, c);
    EXPECT_EQ(b->GetContactList()->next, nullptr);
}

TEST_F(SolverWorld, JointsRefilterTheirContactsAndWakeTheirBodies)
{
    b2BodyDef def;
    def.type = b2_dynamicBody;
    def.awake = false;
    b2Body* sleeper = world->CreateBody(&def);
    b2Body* ground = AddBody(*world, b2_staticBody);
    b2Fixture* fs = AddCircle(sleeper, 1.0f);
    b2Fixture* fg = AddCircle(ground, 1.0f);
    b2Contact* contact = TestContact::Make(*world, fs, fg, false);

    b2JointDef joint;
    joint.type = kTestJointType;
    joint.bodyA = sleeper;
    joint.bodyB = ground;
    b2Joint* made = world->CreateJoint(&joint);
    ASSERT_NE(made, nullptr);
    // A contact that existed before the joint has to be filtered again, since the joint now
    // forbids the pair. The flag leaves that for later instead of destroying the contact at once.
    EXPECT_NE(contact->GetFlags() & b2Contact::e_filterFlag, 0u);
    EXPECT_FALSE(ground->ShouldCollide(sleeper));

    // Creating the joint does not wake the sleeper; destroying it does, as the body may have lost
    // what held it. The static body does not count as awake even then.
    EXPECT_FALSE(sleeper->IsAwake());
    world->DestroyJoint(made);
    EXPECT_TRUE(sleeper->IsAwake());
    EXPECT_FALSE(ground->IsAwake());
    EXPECT_EQ(sleeper->GetJointList(), nullptr);
    EXPECT_EQ(ground->GetJointList(), nullptr);
    // The joint is gone by now, so the refusal comes from the body types: without a dynamic body
    // there is nothing to collide.
    EXPECT_FALSE(ground->ShouldCollide(ground));

    joint.type = 6; // the gear joint has a number but no class
    EXPECT_EQ(world->CreateJoint(&joint), nullptr);
    EXPECT_EQ(world->GetJointCount(), 0);
}

TEST_F(SolverWorld, NothingIsCreatedOrDestroyedDuringAStep)
{
    world->SetGravity(b2Vec2(0, 0)); // the bodies stay where they are put
    b2Body* mover = AddBody(*world, b2_dynamicBody);
    b2Body* other = AddBody(*world, b2_dynamicBody, b2Vec2(1, 0));
    AddCircle(mover, 1.0f);
    b2Fixture* otherFixture = AddCircle(other, 1.0f);

    // The filter is asked during the locked pair search; it rejects the pair
    // so that nothing pushes the bodies apart.
    struct Attempt : b2ContactFilter
    {
        b2World* world;
        b2Body* other;
        b2Fixture* fixture;
        bool armed = false;
        int calls = 0;
        bool anyCreated = false;
        Attempt(b2World* w, b2Body* o, b2Fixture* f) : world(w), other(o), fixture(f) {}
        // Unarmed, it just refuses the pair. Armed, it runs inside the locked step and tries a
        // series of changes: the creating calls have to return null and the others have to do
        // nothing, which the test checks after Step returns.
        bool ShouldCollide(b2Fixture*, b2Fixture*) override
        {
            if (!armed)
                return false;
            Attempt* a = this;
            ++a->calls;
            EXPECT_TRUE(a->world->IsLocked());
            b2BodyDef def;
            a->anyCreated |= a->world->CreateBody(&def) != nullptr;
            b2CircleShape circle;
            b2FixtureDef fixtureDef;
            fixtureDef.shape = &circle;
            a->anyCreated |= a->other->CreateFixture(&fixtureDef) != nullptr;
            b2JointDef joint;
            joint.type = kTestJointType;
            joint.bodyA = a->other;
            joint.bodyB = a->other;
            a->anyCreated |= a->world->CreateJoint(&joint) != nullptr;
            a->other->DestroyFixture(a->fixture);
            a->world->DestroyBody(a->other);
            a->other->SetTransform(b2Vec2(40, 40), 1.0f);
            a->other->SetType(b2_staticBody);
            return false;
        }
    } attempt(world.get(), other, otherFixture);
    world->SetContactFilter(&attempt);
    // The filter is still unarmed for this step, which also uses up the search caused by the new
    // fixtures.
    world->Step(0.02f, 8, 3); // the first pair search runs before the lock
    attempt.armed = true;

    // Moving by 0.5 leaves the fat box's margin of 0.1, so the proxy counts as moved. The earlier
    // refusal left no contact, so the filter is asked about the pair once more.
    mover->SetTransform(b2Vec2(0.5f, 0), 0.0f); // buffered for the locked pair search
    world->Step(0.02f, 8, 3);
    ASSERT_GE(attempt.calls, 1);
    EXPECT_FALSE(attempt.anyCreated);
    EXPECT_FALSE(world->IsLocked());
    EXPECT_EQ(world->GetBodyCount(), 2);
    EXPECT_EQ(other->GetFixtureCount(), 1);
    EXPECT_EQ(other->GetPosition(), b2Vec2(1, 0));
    EXPECT_EQ(other->GetType(), b2_dynamicBody);
    EXPECT_EQ(world->GetJointCount(), 0);
}

TEST_F(SolverWorld, RayCastAndQueries)
{
    b2Fixture* fixtures[3];
    // The order of creation differs from the order along the ray, so creation order alone cannot
    // give the right answer.
    const float xs[] = {6.0f, 2.0f, 4.0f};
    for (int i = 0; i < 3; ++i)
        fixtures[i] = AddCircle(AddBody(*world, b2_staticBody, b2Vec2(xs[i], 0)), 0.5f);

    struct Nearest : b2RayCastCallback
    {
        std::vector<b2Fixture*> reports;
        b2Vec2 lastPoint;
        float ReportFixture(b2Fixture* fixture, const b2Vec2& point, const b2Vec2&, float fraction) override
        {
            reports.push_back(fixture);
            lastPoint = point;
            // Returning the fraction shortens the ray to this hit, so later reports can only be
            // nearer and the last one is the nearest.
            return fraction;
        }
    } nearest;
    world->RayCast(&nearest, b2Vec2(0, 0), b2Vec2(10, 0));
    ASSERT_FALSE(nearest.reports.empty());
    EXPECT_EQ(nearest.reports.back(), fixtures[1]);
    // The circle at 2 with radius 0.5 is entered at 1.5.
    EXPECT_NEAR(nearest.lastPoint.x, 1.5f, 1e-5);

    struct All : b2QueryCallback, b2QueryProxyCallback
    {
        int fixtures = 0;
        int proxies = 0;
        bool ReportFixture(b2Fixture*) override { return ++fixtures < 100; }
        bool ReportProxy(b2FixtureProxy* proxy) override
        {
            EXPECT_NE(proxy->fixture, nullptr);
            return ++proxies < 1;
        }
    } all;
    b2AABB box;
    box.lowerBound = b2Vec2(1, -1);
    box.upperBound = b2Vec2(4, 1);
    world->QueryAABB(&all, box);
    // The circle at 2 lies inside the box, the one at 4 straddles its edge, and the one at 6
    // starts at 5.5, beyond it.
    EXPECT_EQ(all.fixtures, 2);
    world->QueryProxies(&all, box);
    EXPECT_EQ(all.proxies, 1); // false stops the query
}

TEST_F(SolverWorld, DestructionDetachesOwnersFirst)
{
    TestOwner owners[2];
    owners[0].body = AddBody(*world, b2_dynamicBody, b2Vec2(), &owners[0]);
    owners[1].body = AddBody(*world, b2_staticBody, b2Vec2(), &owners[1]);
    AddCircle(owners[0].body, 1.0f);
    // The owners are locals and would be gone before the fixture drops its world, so the world is
    // destroyed here while they can still be called.
    world.reset();
    for (const TestOwner& owner : owners)
    {
        EXPECT_EQ(owner.body, nullptr);
        EXPECT_EQ(owner.detachCalls, 1);
    }
}

TEST_F(SolverWorld, StepBookkeeping)
{
    b2Body* body = AddBody(*world, b2_dynamicBody);
    AddCircle(body, 1.0f);
    body->ApplyForceToCenter(b2Vec2(3, 4));
    body->ApplyTorque(2.0f);

    world->Step(0.02f, 8, 3);
    const b2StepRecord& first = world->GetLastStepRecord();
    // dtRatio is this step's length times the previous inverse step. There is no earlier step, so
    // it is 0; the second step gives 0.02 * 50 = 1.
    EXPECT_EQ(first.step.dtRatio, 0.0f);
    EXPECT_FLOAT_EQ(first.step.inv_dt, 50.0f);
    EXPECT_TRUE(first.ran[b2StepRecord::e_findNewContacts]);
    EXPECT_TRUE(first.ran[b2StepRecord::e_solveDiscrete]);
    EXPECT_EQ(body->GetForce(), b2Vec2(0, 0));
    EXPECT_EQ(body->GetTorque(), 0.0f);

    world->Step(0.02f, 8, 3);
    EXPECT_FLOAT_EQ(world->GetLastStepRecord().step.dtRatio, 1.0f);
    EXPECT_FALSE(world->GetLastStepRecord().ran[b2StepRecord::e_findNewContacts]);

    // dt = 0: no solve, the inverse step is kept, forces still cleared and
    // triggers still updated.
    body->ApplyForceToCenter(b2Vec2(1, 1));
    world->Step(0.0f, 8, 3);
    const b2StepRecord& still = world->GetLastStepRecord();
    EXPECT_EQ(still.step.inv_dt, 0.0f);
    EXPECT_FALSE(still.ran[b2StepRecord::e_solveDiscrete]);
    EXPECT_FALSE(still.ran[b2StepRecord::e_solveContinuous]);
    EXPECT_TRUE(still.ran[b2StepRecord::e_clearForces]);
    EXPECT_TRUE(still.ran[b2StepRecord::e_updateTriggers]);
    // Keeping 50 here lets the next moving step scale its stored impulses by the last real step
    // length.
    EXPECT_FLOAT_EQ(world->GetPreviousInverseTimeStep(), 50.0f);
    EXPECT_EQ(body->GetForce(), b2Vec2(0, 0));
}

TEST_F(SolverWorld, JobFormsFollowTheSwitchFromTheFirstPhase)
{
    b2Body* body = AddBody(*world, b2_dynamicBody);
    AddCircle(body, 1.0f);
    world->Step(0.02f, 8, 3);
    for (int phase = 0; phase < b2StepRecord::e_phaseCount; ++phase)
        EXPECT_FALSE(world->GetLastStepRecord().jobForm[phase]) << phase;

    settings.jobOptions.useMultithreading = true;
    world->SetSettings(settings);
    AddCircle(body, 0.5f); // the next step starts with a pair search
    world->Step(0.02f, 8, 3);
    const b2StepRecord& record = world->GetLastStepRecord();
    for (int phase = 0; phase < b2StepRecord::e_phaseCount; ++phase)
    {
        // Every phase can be expected only because the new fixture forces a pair search, which
        // StepBookkeeping shows is otherwise skipped.
        EXPECT_TRUE(record.ran[phase]) << phase;
        EXPECT_TRUE(record.jobForm[phase]) << phase;
    }
    EXPECT_GE(record.jobCount[b2StepRecord::e_clearForces], 1);
}

TEST_F(SolverWorld, EmptyPhasesScheduleNoJobs)
{
    settings.jobOptions.useMultithreading = true;
    world->SetSettings(settings);
    world->Step(0.02f, 8, 3);
    // With no bodies there are no items, and the count has to be 0 rather than one empty job.
    EXPECT_EQ(world->GetLastStepRecord().jobCount[b2StepRecord::e_clearForces], 0);
    EXPECT_EQ(world->GetLastStepRecord().jobCount[b2StepRecord::e_synchronizeFixtures], 0);
}

TEST(SolverTasks, JobsAreCutByTheMinimumAndTheWorkerCount)
{
    struct Counting final : b2RangedTask
    {
        explicit Counting(int32_t minimum) : b2RangedTask(nullptr, minimum, true) {}
        int32_t GetItemCount() const override { return 0; }
        void RunRange(int32_t, int32_t, int32_t) override {}
    };
    // 4000 items at 100 each could fill 40 jobs, but 3 workers get 8 of 500, and no workers get
    // one job with everything. 250 at a minimum of 100 rounds up to 3 jobs of 84, 84 and 82, the
    // last taking the rest. With 14 workers, 100000 items stop at 16 jobs.
    struct Case
    {
        int32_t items, minimum, workers, jobs, firstRange, lastRange;
    } cases[] = {
        {4000, 100, 3, 8, 500, 500},
        {4000, 100, 0, 1, 4000, 4000},
        {250, 100, 3, 3, 84, 82},
        {100000, 10, 14, 16, 6250, 6250},
        {1, 250, 14, 1, 1, 1},
    };
    for (const Case& c : cases)
    {
        Counting task(c.minimum);
        ASSERT_EQ(task.PlanJobs(c.items, c.workers), c.jobs) << c.items << " " << c.workers;
        EXPECT_EQ(task.m_blockRanges[0].rangeSize, c.firstRange);
        EXPECT_EQ(task.m_blockRanges[c.jobs - 1].rangeSize, c.lastRange);
    }
}

TEST(SolverSettings, BuiltInDefaults)
{
    const b2SolverSettings settings;
    EXPECT_EQ(settings.jobOptions.newContactsPerJob, 10);
    EXPECT_EQ(settings.jobOptions.clearFlagsPerJob, 250);
    EXPECT_FLOAT_EQ(settings.maxStepRotationRadians, 9000.0f * 0.017453292f);
    EXPECT_FLOAT_EQ(settings.maxStepRotationRadiansSquared, settings.maxStepRotationRadians * settings.maxStepRotationRadians);
    EXPECT_FLOAT_EQ(settings.contactOffsetMeters, 0.01f);
    EXPECT_FALSE(settings.jobOptions.useMultithreading);
    b2SolverSettings changed;
    changed.SetMaxStepRotationDegrees(90.0f);
    EXPECT_FLOAT_EQ(changed.maxStepRotationRadians, 1.5707963f);
}

TEST_F(SolverWorld, FixtureShapesTakeTheirWorldsContactOffsetAndFollowItsChanges)
{
    // A polygon of radius 0.03 is rounded by what exceeds the offset; at
    // or below the offset it is thin and its bounds keep the whole radius.
    auto addPolygon = [](b2World& w) {
        b2PolygonShape box;
        box.SetAsBox();
        box.m_radius = 0.03f;
        b2FixtureDef def;
        def.shape = &box;
        return AddBody(w, b2_dynamicBody)->CreateFixture(&def)->GetShape();
    };
    b2SolverSettings thick;
    thick.contactOffsetMeters = 0.05f;
    b2World other(b2Vec2(), thick);
    const b2Shape* inDefault = addPolygon(*world);
    const b2Shape* inThick = addPolygon(other);
    // Above the offset of 0.01 the excess counts: 0.03 - 0.01 = 0.02. With the offset of 0.05 the
    // radius is below it and stays whole.
    EXPECT_FLOAT_EQ(inDefault->GetBoundsRadius(), 0.02f);
    EXPECT_FLOAT_EQ(inThick->GetBoundsRadius(), 0.03f);

    world->SetSettings(thick);
    EXPECT_FLOAT_EQ(inDefault->GetBoundsRadius(), 0.03f) << "a live fixture follows its world";
    // The changed settings go to the other world alone; the first world keeps 0.05, which the last
    // line checks with a new polygon.
    thick.contactOffsetMeters = 0.01f;
    other.SetSettings(thick);
    EXPECT_FLOAT_EQ(inThick->GetBoundsRadius(), 0.02f);
    EXPECT_FLOAT_EQ(addPolygon(*world)->GetBoundsRadius(), 0.03f) << "each world its own";
}
