/*
 * Checks how bodies are gathered into islands and batches, when they sleep, and how the contact
 * solver sets up and solves one contact. The island tests step a world, serially or through jobs,
 * and read back the body counts and batch costs it recorded. The solver tests skip the step: they
 * make a contact by hand, update its manifold and give it to SolverRig, which builds the island
 * and the solver around it. Results are then read from the rig's arrays, not from the bodies.
 */
#include <gtest/gtest.h>

#include "Modules/Physics2D/solver/Tests/SolverTestSupport.h"
#include "Modules/Physics2D/solver/b2Island.h"
#include "Modules/Physics2D/solver/b2Settings.h"

#include <memory>
#include <vector>

using namespace b2;

namespace
{
constexpr float kSixtieth = 1.0f / 60.0f;

class SolverIslands : public ::testing::Test
{
protected:
    // Members are destroyed in reverse order of declaration, which would end m_jobs before the
    // world. Releasing the world here lets it go while the job system still exists.
    void TearDown() override
    {
        world.reset();
    }
    // Changes the stored settings and the current world. Tests that build another world afterwards
    // pass on the same stored settings.
    void UseJobs(bool jobs)
    {
        settings.jobOptions.useMultithreading = jobs;
        world->SetSettings(settings);
    }
    // The half height is fixed at 0.5, so a box at y = 0.49 has its lower edge at -0.01 and one at
    // y = 0.5 has it at 0.
    b2Body* Box(b2BodyType type, float x, float y, float halfWidth = 0.5f)
    {
        return b2AddTestBody(*world, type, b2Vec2(x, y), b2TestBox(halfWidth, 0.5f));
    }
    // Copies the counts of the last step into a vector that can be compared with a literal list;
    // the order of the islands is part of what is compared.
    std::vector<int32_t> IslandBodies() const
    {
        const dynamic_array<int32_t>& counts = world->GetLastIslandBodyCounts();
        return std::vector<int32_t>(counts.begin(), counts.end());
    }

    // Declared before the world because the world's initialiser reads it.
    b2SolverSettings settings;
    std::unique_ptr<b2World> world = std::make_unique<b2World>(b2Vec2(0.0f, -10.0f), settings);

private:
    b2TestJobSystem m_jobs;
};

// Notes the order of PostSolve calls and whether the watched bodies had moved by then. The vectors
// watched and before run in parallel, one start position for each body. With nothing watched it
// records contacts only.
struct PostSolveRecorder : b2ContactListener
{
    std::vector<b2Contact*> contacts;
    std::vector<b2Body*> watched;
    std::vector<b2Vec2> before;
    // Once false it stays false, so a single body still at its old position during any call is
    // enough to fail the test.
    bool allMovedFirst = true;
    void PostSolve(b2Contact* contact, const b2ContactImpulse*) override
    {
        for (size_t i = 0; i < watched.size(); ++i)
            allMovedFirst = allMovedFirst && !(watched[i]->GetPosition() == before[i]);
        contacts.push_back(contact);
    }
};

// A contact solver over one contact of two bodies, as an island builds it.
struct SolverRig
{
    // First member, so it is destroyed last, after the island that was built on it. A solver
    // returned by Build must also go before the rig, which holds when it is declared after it.
    b2StackAllocator allocator{kMemTempAlloc};
    b2Position positions[2];
    b2Velocity velocities[2];

    // Sets up what the solver needs in the order it needs it: bodies and their state, then the
    // contact, then the indices, then the definition. The solver works on the rig's arrays, so the
    // bodies themselves keep their state and another rig can start from it.
    std::unique_ptr<b2ContactSolver> Build(b2Contact* contact, const b2TimeStep& step)
    {
        b2Body* bodies[2] = {contact->GetFixtureA()->GetBody(), contact->GetFixtureB()->GetBody()};
        // Room for two bodies, one contact and no joints, exactly what is added below.
        island = std::make_unique<b2Island>(2, 1, 0, &allocator, nullptr, nullptr);
        for (int i = 0; i < 2; ++i)
        {
            // Fixture A's body goes in first, so slot 0 of the arrays belongs to it and slot 1 to
            // fixture B's body.
            island->Add(bodies[i]);
            positions[i] = b2Position{bodies[i]->GetWorldCenter(), bodies[i]->GetAngle()};
            velocities[i] = b2Velocity{bodies[i]->GetLinearVelocity(), bodies[i]->GetAngularVelocity()};
        }
        island->Add(contact);
        // Comes after the additions, since the indices link the contact to bodies that are already
        // in the island.
        island->PrepareIndices();
        contacts[0] = contact;
        b2ContactSolverDef def;
        def.step = step;
        def.contacts = contacts;
        def.count = 1;
        def.positions = positions;
        def.velocities = velocities;
        def.allocator = &allocator;
        def.settings = &bodies[0]->GetWorld()->GetSettings();
        return std::make_unique<b2ContactSolver>(&def);
    }
    std::unique_ptr<b2Island> island;
    b2Contact* contacts[1] = {};
};

// dt and inv_dt have to agree. dtRatio scales the impulses kept from the previous step, so 1
// carries them over unchanged.
b2TimeStep Step60(float dtRatio = 1.0f, bool warm = true)
{
    b2TimeStep step;
    step.dt = kSixtieth;
    step.inv_dt = 60.0f;
    step.dtRatio = dtRatio;
    step.velocityIterations = 8;
    step.positionIterations = 3;
    step.warmStarting = warm;
    return step;
}
}

TEST_F(SolverIslands, BoxesOnOneGroundAreIslandsSeriallyAndOneBatchInJobs)
{
    for (const bool jobs : {false, true})
    {
        UseJobs(jobs);
        // Built after UseJobs so that the new world starts with the mode of this round.
        world = std::make_unique<b2World>(b2Vec2(0.0f, -10.0f), settings);
        b2AddTestGround(*world);
        Box(b2_dynamicBody, -3.0f, 0.49f);
        world->Step(kSixtieth, 8, 3);
        world->Step(kSixtieth, 8, 3);
        EXPECT_EQ(IslandBodies(), (std::vector<int32_t>{2})) << jobs;
        if (jobs)
        {
            // Together with the 23 further down this fits 1 per body and 10 per contact: 2 + 10 =
            // 12, and 3 + 2 * 10 = 23.
            EXPECT_EQ(world->GetLastBatchCosts()[0], 12); // 2 bodies, 1 contact
        }

        Box(b2_dynamicBody, 3.0f, 0.49f);
        world->Step(kSixtieth, 8, 3);
        world->Step(kSixtieth, 8, 3);
        if (!jobs)
        {
            // Three bodies, yet the counts add up to 4: the ground is counted in both islands and
            // does not join them into one.
            EXPECT_EQ(IslandBodies(), (std::vector<int32_t>{2, 2}));
            EXPECT_EQ(world->GetDiscreteIslandCount(), 2);
            continue;
        }
        // The ground once; under the threshold, closed after the last seed.
        EXPECT_EQ(IslandBodies(), (std::vector<int32_t>{3}));
        ASSERT_EQ(world->GetLastBatchCosts().size(), 1u);
        EXPECT_EQ(world->GetLastBatchCosts()[0], 23);
    }
}

TEST_F(SolverIslands, KinematicBodiesJoinOnlyThroughDynamicOnes)
{
    world->SetGravity(b2Vec2(0, 0));
    // Half widths of 0.5 and centres 0.95 apart make each pair overlap by 0.05, so the kinematic
    // pair would be joined too if touching alone were enough.
    b2Body* pusher = Box(b2_kinematicBody, 0.0f, 0.0f);
    pusher->SetLinearVelocity(b2Vec2(1, 0));
    b2Body* pushed = Box(b2_dynamicBody, 0.95f, 0.0f);
    b2Body* kinematicA = Box(b2_kinematicBody, 10.0f, 0.0f);
    b2Body* kinematicB = Box(b2_kinematicBody, 10.95f, 0.0f);
    kinematicA->SetLinearVelocity(b2Vec2(0, 1));
    kinematicB->SetLinearVelocity(b2Vec2(0, 1));
    world->Step(kSixtieth, 8, 3);
    world->Step(kSixtieth, 8, 3);
    // Seeds in array order: pusher with pushed, then each kinematic alone.
    EXPECT_EQ(IslandBodies(), (std::vector<int32_t>{2, 1, 1}));
    EXPECT_GT(pushed->GetLinearVelocity().x, 0.5f);
    EXPECT_EQ(kinematicB->GetLinearVelocity(), b2Vec2(0, 1)); // takes no impulse
}

TEST_F(SolverIslands, AnAwakeIslandWakesTheSleeperItReaches)
{
    world->SetGravity(b2Vec2(0, 0));
    b2Body* mover = Box(b2_dynamicBody, 0.0f, 0.0f);
    b2Body* sleeper = Box(b2_dynamicBody, 0.95f, 0.0f);
    // The boxes overlap, and this step lets their contact come into being before one of them is
    // put to sleep.
    world->Step(kSixtieth, 8, 3);
    b2BodyTestAccess::PutToSleep(sleeper);
    mover->SetLinearVelocity(b2Vec2(1, 0));
    world->Step(kSixtieth, 8, 3);
    EXPECT_TRUE(sleeper->IsAwake());
    // One island of two: the sleeper was pulled in by the contact and not merely woken on its own.
    EXPECT_EQ(IslandBodies(), (std::vector<int32_t>{2}));
}

TEST_F(SolverIslands, NoPositionIterationsNeverSleep)
{
    for (const int32_t iterations : {0, 3})
    {
        world = std::make_unique<b2World>(b2Vec2(0.0f, -10.0f), settings);
        b2AddTestGround(*world);
        b2Body* box = Box(b2_dynamicBody, 0.0f, 0.5f);
        // 120 steps are 2 s, long enough for the resting box to fall asleep when position
        // iterations run. With 0 iterations it has to be awake still.
        for (int i = 0; i < 120; ++i)
            world->Step(kSixtieth, 8, iterations);
        EXPECT_EQ(box->IsAwake(), iterations == 0) << iterations;
    }
}

TEST_F(SolverIslands, JobRangesSleepApart)
{
    UseJobs(true);
    // Far above the cost of 61 bodies and 60 contacts, so the batch is not closed early. UseJobs
    // has already handed over the settings, hence the second SetSettings.
    settings.jobOptions.islandSolverCostThreshold = 1000000; // one batch
    world->SetSettings(settings);
    b2AddTestGround(*world, 200.0f);
    std::vector<b2Body*> boxes;
    for (int i = 0; i < 60; ++i)
        boxes.push_back(Box(b2_dynamicBody, static_cast<float>(i) * 3.0f - 90.0f, 0.5f));
    // Batch order: the first box, the ground it reaches, then the others;
    // 61 bodies at 50 per job make two ranges, the second from index 31.
    b2Body* restless = boxes[55];
    int steps = 0;
    // Ends when the first range sleeps; the cap of 240 steps, 4 s, keeps a failure from looping
    // for ever.
    while (boxes[0]->IsAwake() && steps < 240)
    {
        // Pushed again before each step, as friction would otherwise bring it to rest and let its
        // range sleep.
        restless->SetLinearVelocity(b2Vec2(0.2f, 0.0f));
        world->Step(kSixtieth, 8, 3);
        ++steps;
    }
    EXPECT_FALSE(boxes[0]->IsAwake());
    // The two boxes on either side of the cut differ although they rest on the same ground: sleep
    // is decided for each range.
    EXPECT_FALSE(boxes[29]->IsAwake()); // batch index 30: first range
    EXPECT_TRUE(boxes[30]->IsAwake());  // batch index 31: the restless range
    EXPECT_TRUE(boxes[59]->IsAwake());
}

TEST_F(SolverIslands, JobFormPostSolveComesAfterEveryBatchInClosingOrder)
{
    UseJobs(true);
    // Equals the cost of one box, the ground and their contact, so each island fills a batch.
    settings.jobOptions.islandSolverCostThreshold = 12; // one island per batch
    world->SetSettings(settings);
    PostSolveRecorder recorder;
    world->SetContactListener(&recorder);
    b2AddTestGround(*world);
    std::vector<b2Body*> boxes;
    for (int i = 0; i < 4; ++i)
        boxes.push_back(Box(b2_dynamicBody, static_cast<float>(i) * 3.0f, 0.49f));
    world->Step(kSixtieth, 8, 3);
    // Drops the contacts of the first step; positions are recorded only now, right before the step
    // under test.
    recorder.contacts.clear();
    recorder.watched = boxes;
    for (b2Body* b : boxes)
        recorder.before.push_back(b->GetPosition());
    world->Step(kSixtieth, 8, 3);
    EXPECT_EQ(world->GetDiscreteIslandCount(), 4);
    ASSERT_EQ(recorder.contacts.size(), 4u);
    // Had one batch reported before the others were written back, some watched box would still
    // have been at its old position.
    EXPECT_TRUE(recorder.allMovedFirst);
    for (size_t i = 0; i < boxes.size(); ++i)
    {
        // Contacts arrive in the order in which the boxes were created, whichever job finished
        // first.
        b2Contact* c = recorder.contacts[i];
        EXPECT_TRUE(c->GetFixtureA()->GetBody() == boxes[i] || c->GetFixtureB()->GetBody() == boxes[i]) << i;
    }
    // The recorder is a local and the world lives on until TearDown, so the world must not keep a
    // pointer to it.
    world->SetContactListener(nullptr);
}

// The contact solver.

TEST_F(SolverIslands, RestitutionBelowTheThresholdDoesNotBounce)
{
    // With a restitution of 1 the bias equals the approach speed once that is above the threshold:
    // 2 gives 2, while 0.5 gives 0 and the ball just stops.
    const struct
    {
        float approach;
        float bias;
    } cases[] = {{0.5f, 0.0f}, {2.0f, 2.0f}};
    for (const auto& c : cases)
    {
        world = std::make_unique<b2World>(b2Vec2(0, 0), settings);
        b2Body* ground = b2AddTestGround(*world);
        b2CircleShape ball;
        ball.m_radius = 0.5f;
        b2BodyDef def;
        def.type = b2_dynamicBody;
        def.position = b2Vec2(0.0f, 0.505f);
        def.linearVelocity = b2Vec2(0.0f, -c.approach);
        b2Body* body = world->CreateBody(&def);
        b2FixtureDef fixture;
        fixture.shape = &ball;
        fixture.density = 1.0f;
        fixture.restitution = 1.0f;
        body->CreateFixture(&fixture);
        // Made by hand and never stepped, so the ball still has exactly the approach speed from
        // its definition when the rig reads it.
        b2Contact* contact = TestContact::Make(*world, ground->GetFixtureList(), body->GetFixtureList(), false);
        contact->Update(nullptr);
        ASSERT_EQ(contact->GetManifold()->pointCount, 1);

        SolverRig rig;
        std::unique_ptr<b2ContactSolver> solver = rig.Build(contact, Step60());
        // The bias is computed here from the velocities before any impulse acts, so it has to run
        // ahead of the iterations.
        solver->InitializeVelocityConstraints();
        EXPECT_FLOAT_EQ(solver->m_velocityConstraints[0].points[0].velocityBias, c.bias) << c.approach;
        for (int i = 0; i < 8; ++i)
            solver->SolveVelocityConstraints();
        // Slot 1 is the ball, because its fixture was passed second. The remaining speed equals
        // the bias: a full bounce or none.
        EXPECT_NEAR(rig.velocities[1].v.y, c.bias, 1e-4f) << c.approach;
        EXPECT_EQ(rig.velocities[0].v, b2Vec2(0, 0)); // the ground takes no impulse
        EXPECT_EQ(rig.velocities[0].w, 0.0f);
    }
}

TEST_F(SolverIslands, IllConditionedPairsAreSolvedAsOnePoint)
{
    // Two points 1 m apart can be solved together. Two points 0.004 apart give nearly the same
    // equation twice, so the pair cannot be solved reliably and one point is dropped.
    const struct
    {
        float halfWidth;
        int32_t points;
    } cases[] = {{0.5f, 2}, {0.002f, 1}};
    for (const auto& c : cases)
    {
        world = std::make_unique<b2World>(b2Vec2(0, -10), settings);
        b2Body* ground = b2AddTestGround(*world);
        b2Body* sliver = Box(b2_dynamicBody, 0.0f, 0.49f, c.halfWidth);
        b2Contact* contact = TestContact::Make(*world, ground->GetFixtureList(), sliver->GetFixtureList(), false);
        contact->Update(nullptr);
        // The manifold keeps both points in either case; the reduction happens in the solver's
        // constraint.
        ASSERT_EQ(contact->GetManifold()->pointCount, 2) << c.halfWidth;
        SolverRig rig;
        std::unique_ptr<b2ContactSolver> solver = rig.Build(contact, Step60());
        solver->InitializeVelocityConstraints();
        EXPECT_EQ(solver->m_velocityConstraints[0].pointCount, c.points) << c.halfWidth;
    }
}

TEST_F(SolverIslands, PositionCorrectionTable)
{
    // A slop of 0.005 is allowed first, the rest is multiplied by 0.2, and the result is held
    // between -0.2 and 0. So -0.2 gives 0.2 * -0.195 = -0.039, -1.5 would give -0.299 and is cut
    // to -0.2, and a gap of 0.1 gives 0.
    const struct
    {
        float separation;
        float correction;
    } cases[] = {{-0.005f, 0.0f}, {0.1f, 0.0f}, {-1.5f, -0.2f}, {-0.2f, -0.039f}};
    for (const auto& c : cases)
    {
        const float correction =
            b2ContactSolver::PositionCorrection(c.separation, 0.2f, b2SolverSettings().maxLinearCorrectionMeters);
        EXPECT_NEAR(correction, c.correction, 1e-6f) << c.separation;
    }
}

TEST_F(SolverIslands, WarmStartingOffOrTheFirstStepStartsFromZero)
{
    b2Body* ground = b2AddTestGround(*world);
    b2Body* box = Box(b2_dynamicBody, 0.0f, 0.49f);
    b2Contact* contact = TestContact::Make(*world, ground->GetFixtureList(), box->GetFixtureList(), false);
    contact->Update(nullptr);
    for (int i = 0; i < 2; ++i)
    {
        // Planted as the impulses of a previous step. The tangent value is an eighth of the normal
        // one, which the expectation below relies on.
        contact->GetManifold()->points[i].normalImpulse = 2.0f;
        contact->GetManifold()->points[i].tangentImpulse = 0.25f;
    }
    // A stored 2 is scaled by dtRatio: halving the step gives 1, a ratio of 0 gives 0. With warm
    // starting off the ratio does not matter.
    const struct
    {
        float dtRatio;
        bool warm;
        float expected;
    } cases[] = {{1.0f, true, 2.0f}, {0.5f, true, 1.0f}, {0.0f, true, 0.0f}, {1.0f, false, 0.0f}};
    for (const auto& c : cases)
    {
        SolverRig rig;
        std::unique_ptr<b2ContactSolver> solver = rig.Build(contact, Step60(c.dtRatio, c.warm));
        // Read straight after construction: the solver takes over the stored impulses in its
        // constructor. It does not write them back here, so each case starts from 2 again.
        EXPECT_FLOAT_EQ(solver->m_velocityConstraints[0].points[0].normalImpulse, c.expected);
        EXPECT_FLOAT_EQ(solver->m_velocityConstraints[0].points[1].tangentImpulse, c.expected / 8.0f);
    }

    // The world's first step has no previous step to scale from.
    world = std::make_unique<b2World>(b2Vec2(0, -10), settings);
    b2AddTestGround(*world);
    Box(b2_dynamicBody, 0.0f, 0.49f);
    world->Step(kSixtieth, 8, 3);
    EXPECT_EQ(world->GetLastStepRecord().step.dtRatio, 0.0f);
    world->Step(kSixtieth, 8, 3);
    EXPECT_FLOAT_EQ(world->GetLastStepRecord().step.dtRatio, 1.0f);
}

TEST_F(SolverIslands, TimeOfImpactCorrectionMovesOnlyTheImpactBodies)
{
    world->SetGravity(b2Vec2(0, 0));
    b2Body* lower = Box(b2_dynamicBody, 0.0f, 0.0f);
    b2Body* upper = Box(b2_dynamicBody, 0.0f, 0.8f);
    b2Contact* contact = TestContact::Make(*world, lower->GetFixtureList(), upper->GetFixtureList(), false);
    contact->Update(nullptr);
    ASSERT_GT(contact->GetManifold()->pointCount, 0);
    // The two numbers are island indices, compared with the bodies' own: lower is 0 and upper is
    // 1. In the second case 1 names the upper body although it is passed first, and 5 and 7 match
    // neither body.
    const struct
    {
        int32_t toiA, toiB;
        bool lowerMoves, upperMoves;
    } cases[] = {{0, 1, true, true}, {1, 7, false, true}, {5, 7, false, false}};
    for (const auto& c : cases)
    {
        SolverRig rig;
        std::unique_ptr<b2ContactSolver> solver = rig.Build(contact, Step60());
        // A copy, since the call below changes the rig's positions. The boxes overlap by 0.2, far
        // beyond the slop, so a body that may move does move.
        const b2Position before[2] = {rig.positions[0], rig.positions[1]};
        solver->SolveTOIPositionConstraints(c.toiA, c.toiB);
        EXPECT_EQ(!(rig.positions[0].c == before[0].c), c.lowerMoves) << c.toiA << "," << c.toiB;
        EXPECT_EQ(!(rig.positions[1].c == before[1].c), c.upperMoves) << c.toiA << "," << c.toiB;
    }
}
