/*
 * Tests how bodies take their mass, change type, sleep, and keep proxies and contacts in step with
 * what happens to them. Most tests build a small world through the two helpers, change one body,
 * and then read the body, the world's arrays or the contact manager directly. A larger grid is
 * built twice to compare the serial and job forms of the proxy update. The test fixture owns the
 * component owners and the world; bodies, fixtures and contacts are raw pointers that live no
 * longer than that world.
 */
#include <gtest/gtest.h>

#include "Modules/Physics2D/solver/b2Settings.h"
#include "Modules/Physics2D/solver/b2World.h"
#include "Modules/Physics2D/solver/Tests/SolverTestSupport.h"

#include <algorithm>
#include <deque>
#include <memory>
#include <vector>

using namespace b2;

namespace
{
// The owner may be null. One that is given is stored as a bare pointer, so it must live as long as
// the body, which is why tests take owners from NewOwner.
b2Body* AddBody(b2World& world, b2BodyType type, b2BodyOwner* owner, b2Vec2 position = b2Vec2())
{
    b2BodyDef def;
    def.type = type;
    def.position = position;
    def.userData = owner;
    return world.CreateBody(&def);
}

// The offset is the square's lower left corner in body space, not its centre: (-0.5, -0.5) centres
// it on the body's origin. The area is 1, so the shape's mass equals its density.
b2Fixture* AddUnitSquare(b2Body* body, b2Vec2 offset, float density, bool sensor = false)
{
    const b2Vec2 points[] = {offset, offset + b2Vec2(1, 0), offset + b2Vec2(1, 1), offset + b2Vec2(0, 1)};
    b2PolygonShape square;
    square.Set(points, 4);
    b2FixtureDef def;
    def.shape = &square;
    def.density = density;
    def.isSensor = sensor;
    return body->CreateFixture(&def);
}

class SolverBody : public ::testing::Test
{
protected:
    // Components outlive the world that points at them.
    TestOwner& NewOwner() { return owners.emplace_back(); }

    // A deque keeps references to earlier elements valid when it grows, while a vector could move
    // owners that bodies already point at. Members are destroyed in reverse order, so this one has
    // to stay declared before the world.
    std::deque<TestOwner> owners;
    std::unique_ptr<b2World> world = std::make_unique<b2World>(b2Vec2(0, -9.81f));
};
}

// A sensor adds no mass of its own, so the body takes 7 from the owner and its centre of mass
// stays at the body's origin, although the square sits at (1, 1). The inertia is 1 unless the
// owner supplies a custom one, here 3.5.
TEST_F(SolverBody, SensorOnlyBodyTakesTheComponentsMass)
{
    struct Case
    {
        bool customInertia;
        float expectedInertia;
    } cases[] = {{false, 1.0f}, {true, 3.5f}};
    for (const Case& c : cases)
    {
        TestOwner& owner = NewOwner();
        owner.mass = 7.0f;
        owner.customInertia = c.customInertia;
        owner.inertia = 3.5f;
        b2Body* body = AddBody(*world, b2_dynamicBody, &owner, b2Vec2(2, 3));
        AddUnitSquare(body, b2Vec2(1, 1), 1.0f, true);
        body->ResetMassData();
        EXPECT_EQ(body->GetLocalCenter(), b2Vec2(0, 0));
        EXPECT_EQ(body->GetWorldCenter(), b2Vec2(2, 3));
        EXPECT_FLOAT_EQ(body->GetInertia(), c.expectedInertia);
        EXPECT_FLOAT_EQ(body->GetMass(), 7.0f);
        EXPECT_GE(owner.constraintCalls, 1);
    }
}

// Two unit squares weigh twice the density. Density 2 gives 4, 1e-8 gives 2e-8 and is raised to
// 0.0001, and 1e7 gives 2e7 and is cut to 1000000. Owner and body must both hold the clamped
// value.
TEST_F(SolverBody, AutomaticMassIsWrittenBackClamped)
{
    struct Case
    {
        float density;
        float expected;
    } cases[] = {{2.0f, 4.0f}, {1e-8f, 0.0001f}, {1e7f, 1000000.0f}};
    for (const Case& c : cases)
    {
        TestOwner& owner = NewOwner();
        owner.autoMass = true;
        b2Body* body = AddBody(*world, b2_dynamicBody, &owner);
        AddUnitSquare(body, b2Vec2(0, 0), c.density);
        AddUnitSquare(body, b2Vec2(1, 0), c.density);
        EXPECT_FLOAT_EQ(owner.mass, c.expected) << c.density;
        EXPECT_FLOAT_EQ(body->GetMass(), c.expected);
        // Together the squares cover x from 0 to 2 and y from 0 to 1, so the centre is (1, 0.5)
        // whether or not the mass was clamped.
        EXPECT_NEAR(body->GetLocalCenter().x, 1.0f, 1e-5);
        EXPECT_NEAR(body->GetLocalCenter().y, 0.5f, 1e-5);
    }
    // Without automatic mass the shapes only give the inertia's ratio.
    TestOwner& fixed = NewOwner();
    fixed.mass = 10.0f;
    b2Body* body = AddBody(*world, b2_dynamicBody, &fixed);
    AddUnitSquare(body, b2Vec2(-0.5f, -0.5f), 2.0f);
    EXPECT_FLOAT_EQ(body->GetMass(), 10.0f);
    // A centred unit square has an inertia of mass / 6. The shape alone would give 2 / 6 at mass
    // 2; scaled by 10 / 2 to the owner's mass, that becomes 10 / 6.
    EXPECT_NEAR(body->GetInertia(), 10.0f / 6.0f, 1e-5);
}

TEST_F(SolverBody, StaticMadeDynamicMovesArraysAndLosesContacts)
{
    TestOwner& owner = NewOwner();
    b2Body* ground = AddBody(*world, b2_staticBody, &owner);
    b2Body* first = AddBody(*world, b2_dynamicBody, nullptr);
    AddBody(*world, b2_dynamicBody, nullptr);
    b2Fixture* groundFixture = AddUnitSquare(ground, b2Vec2(), 1.0f);
    b2Fixture* firstFixture = AddUnitSquare(first, b2Vec2(), 1.0f);
    // The contact is made by hand, so there is one to lose without running a step.
    TestContact::Make(*world, groundFixture, firstFixture, true);

    ground->SetType(b2_dynamicBody);
    EXPECT_TRUE(world->GetStaticBodies().empty());
    ASSERT_EQ(world->GetNonStaticBodies().size(), 3u);
    // The two dynamic bodies hold places 0 and 1, so the converted one is appended at 2. Its
    // stored array position must agree with its real place.
    EXPECT_EQ(world->GetNonStaticBodies()[2], ground);
    EXPECT_EQ(ground->GetArrayPosition(), 2);
    EXPECT_EQ(ground->GetContactList(), nullptr);
    EXPECT_EQ(first->GetContactList(), nullptr);
    EXPECT_EQ(world->GetContactManager().m_contactCount, 0);
    EXPECT_TRUE(ground->IsAwake());

    // Going back must undo the move between arrays and also leave the body asleep and without
    // mass.
    ground->SetType(b2_staticBody);
    ASSERT_EQ(world->GetStaticBodies().size(), 1u);
    EXPECT_EQ(world->GetNonStaticBodies().size(), 2u);
    EXPECT_FALSE(ground->IsAwake());
    EXPECT_EQ(ground->GetMass(), 0.0f);
}

TEST_F(SolverBody, FixedRotationAndFixtureEdges)
{
    TestOwner& owner = NewOwner();
    b2Body* body = AddBody(*world, b2_dynamicBody, &owner);
    AddUnitSquare(body, b2Vec2(), 1.0f);
    body->SetAngularVelocity(5.0f);
    // Fixing the rotation has to clear the spin set just before as well as the inertia and its
    // inverse.
    body->SetFixedRotation(true);
    EXPECT_EQ(body->GetAngularVelocity(), 0.0f);
    EXPECT_EQ(body->GetInertia(), 0.0f);
    EXPECT_EQ(body->GetInverseInertia(), 0.0f);

    // Destroying a null fixture is a no-op, so the count stays at 1.
    body->DestroyFixture(nullptr);
    EXPECT_EQ(body->GetFixtureCount(), 1);
    body->DestroyFixture(body->GetFixtureList());
    EXPECT_EQ(body->GetFixtureCount(), 0);
    EXPECT_EQ(world->GetContactManager().m_broadPhase.GetProxyCount(), 0);
}

TEST_F(SolverBody, AsleepOnCreationUntilTheFirstSolve)
{
    b2BodyDef def;
    def.type = b2_dynamicBody;
    def.awake = false;
    b2Body* body = world->CreateBody(&def);
    EXPECT_FALSE(body->IsAwake());
    EXPECT_NE(body->GetFlags() & b2Body::e_stayAsleepFlag, 0);
    // Only the flag is checked after the step; the test does not say whether the body itself
    // wakes.
    world->Step(0.02f, 8, 3);
    EXPECT_EQ(body->GetFlags() & b2Body::e_stayAsleepFlag, 0);
}

TEST_F(SolverBody, ActivationCreatesAndDropsProxies)
{
    b2Body* body = AddBody(*world, b2_dynamicBody, nullptr);
    b2Fixture* fixture = AddUnitSquare(body, b2Vec2(), 1.0f);
    EXPECT_EQ(fixture->GetProxyCount(), 1);
    body->SetActive(false);
    EXPECT_EQ(fixture->GetProxyCount(), 0);
    // The proxy slot can still be read while the body is inactive, and an id of -1 marks it as
    // having no proxy in the tree.
    EXPECT_EQ(fixture->GetProxies()[0].proxyId, -1);
    body->SetActive(true);
    EXPECT_EQ(fixture->GetProxyCount(), 1);
    EXPECT_EQ(world->GetContactManager().m_broadPhase.GetProxyCount(), 1);

    body->SetTransform(b2Vec2(10, 0), 0.0f);
    // No step runs in between, so SetTransform itself must have moved the proxy. The square now
    // spans x from 10 to 11, and the fat box has to cover at least that; the size of its margin is
    // left open.
    const b2AABB& fat = world->GetContactManager().m_broadPhase.GetFatAABB(fixture->GetProxies()[0].proxyId);
    EXPECT_LE(fat.lowerBound.x, 10.0f);
    EXPECT_GE(fat.upperBound.x, 11.0f);
}

namespace
{
// 2,000 bodies in a grid, each moved as a solve would move it.
std::unique_ptr<b2World> MovedGrid(const b2SolverSettings& settings)
{
    auto world = std::make_unique<b2World>(b2Vec2(), settings);
    std::vector<b2Body*> bodies;
    for (int i = 0; i < 2000; ++i)
    {
        // Rows hold 50 bodies, so body 73 lands in column 23 of row 1, at (69, 3). Circles of
        // radius 0.5 at a spacing of 3 leave gaps of 2, which keeps neighbours from touching.
        b2Body* body = AddBody(*world, b2_dynamicBody, nullptr, b2Vec2(static_cast<float>(i % 50) * 3.0f,
                                                                          static_cast<float>(i / 50) * 3.0f));
        b2CircleShape circle;
        circle.m_radius = 0.5f;
        b2FixtureDef def;
        def.shape = &circle;
        def.density = 1.0f;
        body->CreateFixture(&def);
        bodies.push_back(body);
    }
    world->Step(0.02f, 8, 3); // the first pair search empties the move buffer
    for (size_t i = 0; i < bodies.size(); ++i)
    {
        b2Body* body = bodies[i];
        const float shift = (i % 3 == 0) ? 0.05f : 0.7f; // some stay inside their fat boxes
        // The angle runs through 0 to 0.6, but a centred circle turns in place, so only the shift
        // changes its box.
        b2BodyTestAccess::MoveTo(body, body->GetPosition() + b2Vec2(shift, -shift), 0.1f * static_cast<float>(i % 7));
    }
    return world;
}
}

TEST_F(SolverBody, SerialAndJobProxyUpdatesAgree)
{
    for (bool sorting : {false, true})
    {
        b2SolverSettings settings;
        settings.jobOptions.useConsistencySorting = sorting;
        std::unique_ptr<b2World> serial = MovedGrid(settings);
        std::unique_ptr<b2World> jobs = MovedGrid(settings);
        for (b2World* w : {serial.get(), jobs.get()})
        {
            for (b2Body* b : w->GetNonStaticBodies())
                b2BodyTestAccess::MarkSolved(b);
        }
        serial->SynchronizeFixtures(false);
        jobs->SynchronizeFixtures(true);

        const dynamic_array<b2Body*>& a = serial->GetNonStaticBodies();
        const dynamic_array<b2Body*>& b = jobs->GetNonStaticBodies();
        ASSERT_EQ(a.size(), b.size());
        const b2BroadPhase& bpA = serial->GetContactManager().m_broadPhase;
        const b2BroadPhase& bpB = jobs->GetContactManager().m_broadPhase;
        for (size_t i = 0; i < a.size(); ++i)
        {
            // Both worlds were built by the same calls in the same order, so equal indices mean
            // matching bodies, and even the proxy ids must be equal.
            const b2FixtureProxy& pa = a[i]->GetFixtureList()->GetProxies()[0];
            const b2FixtureProxy& pb = b[i]->GetFixtureList()->GetProxies()[0];
            ASSERT_EQ(pa.proxyId, pb.proxyId);
            EXPECT_EQ(pa.aabb.lowerBound, pb.aabb.lowerBound);
            EXPECT_EQ(pa.aabb.upperBound, pb.aabb.upperBound);
            EXPECT_EQ(bpA.GetFatAABB(pa.proxyId).lowerBound, bpB.GetFatAABB(pb.proxyId).lowerBound);
            EXPECT_EQ(bpA.GetFatAABB(pa.proxyId).upperBound, bpB.GetFatAABB(pb.proxyId).upperBound);
        }
        std::vector<int32_t> movedA(bpA.GetMoveBuffer().begin(), bpA.GetMoveBuffer().end());
        std::vector<int32_t> movedB(bpB.GetMoveBuffer().begin(), bpB.GetMoveBuffer().end());
        // The indices 0, 3, ... 1998 are 667 bodies with the small shift. They stay inside their
        // fat boxes, so only the other 1333 proxies are buffered.
        EXPECT_EQ(movedA.size(), 2000u - 667u);
        // The order of the move buffer is not compared, only its contents, hence the sorted
        // copies.
        std::sort(movedA.begin(), movedA.end());
        std::sort(movedB.begin(), movedB.end());
        EXPECT_EQ(movedA, movedB);
        EXPECT_TRUE(bpB.GetTree().Validate());
    }
}

TEST_F(SolverBody, RefilterAndFixtureDestructionTouchOnlyTheirOwnContacts)
{
    b2Body* body = AddBody(*world, b2_dynamicBody, nullptr);
    b2Body* other = AddBody(*world, b2_staticBody, nullptr, b2Vec2(0.5f, 0));
    b2Fixture* first = AddUnitSquare(body, b2Vec2(), 1.0f);
    b2Fixture* second = AddUnitSquare(body, b2Vec2(0, 1), 1.0f);
    b2Fixture* ground = AddUnitSquare(other, b2Vec2(), 0.0f);
    b2Contact* withFirst = TestContact::Make(*world, first, ground, true);
    b2Contact* withSecond = TestContact::Make(*world, second, ground, true);
    world->Step(0.02f, 8, 3); // empties the move buffer

    first->Refilter();
    EXPECT_NE(withFirst->GetFlags() & b2Contact::e_filterFlag, 0u);
    EXPECT_EQ(withSecond->GetFlags() & b2Contact::e_filterFlag, 0u);
    const dynamic_array<int32_t>& moved = world->GetContactManager().m_broadPhase.GetMoveBuffer();
    // Refiltering queues the fixture's own proxy again, although nothing moved, so that the next
    // pair search visits it. The second fixture's proxy must stay out.
    ASSERT_EQ(moved.size(), 1u);
    EXPECT_EQ(moved[0], first->GetProxies()[0].proxyId);

    CountingListener listener;
    // Set only now, so the listener counts just the contacts ended by the destruction below.
    world->SetContactListener(&listener);
    body->DestroyFixture(first);
    EXPECT_EQ(listener.endContacts, 1);
    EXPECT_EQ(world->GetContactManager().m_contactCount, 1);
    ASSERT_NE(body->GetContactList(), nullptr);
    EXPECT_EQ(body->GetContactList()->contact, withSecond);
    EXPECT_EQ(body->GetFixtureList(), second);
    EXPECT_EQ(body->GetFixtureCount(), 1);

    // Without a listener of its own the world reports to its default.
    world->SetContactListener(nullptr);
    body->DestroyFixture(second);
    EXPECT_EQ(listener.endContacts, 1);
    EXPECT_EQ(world->GetContactManager().m_contactCount, 0);
}
