/*
 * Runs whole b2World steps with bodies fast enough to cross a thin wall inside one step and checks
 * where they end up. Ball and Wall build the scene in a world without gravity, so velocities
 * change through contacts alone. Two tests read positions and velocities after a step, one calls
 * the contact search directly on a contact that a step has left behind, and the last compares a
 * run with jobs against a run without them.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "Modules/Physics2D/solver/Tests/SolverTestSupport.h"
#include "Modules/Physics2D/solver/b2Contact.h"
#include "Modules/Physics2D/solver/b2World.h"

using namespace b2;

namespace
{
// At this step a speed of 600 covers 10 m and a speed of 300 covers 5 m, which is how the start
// positions below are chosen.
constexpr float kToiStep = 1.0f / 60.0f;

// The bullet flag is what separates the two kinds of body compared in the first test; shape and
// density are the same for both.
b2Body* Ball(b2World& world, b2Vec2 position, b2Vec2 velocity, bool bullet, float radius = 0.1f)
{
    b2BodyDef def;
    def.type = b2_dynamicBody;
    def.position = position;
    def.linearVelocity = velocity;
    def.bullet = bullet;
    b2Body* body = world.CreateBody(&def);
    b2CircleShape circle;
    circle.m_radius = radius;
    b2FixtureDef fixture;
    fixture.shape = &circle;
    fixture.density = 1.0f;
    body->CreateFixture(&fixture);
    return body;
}

// A static wall 0.1 thick and 4 high with its centre at x.
b2Body* Wall(b2World& world, float x)
{
    b2BodyDef def;
    def.position = b2Vec2(x, 0);
    b2Body* body = world.CreateBody(&def);
    // The corners run counter-clockwise around the body's origin, so the faces towards the balls
    // lie at x - 0.05 and x + 0.05.
    const b2Vec2 corners[4] = {{-0.05f, -2}, {0.05f, -2}, {0.05f, 2}, {-0.05f, 2}};
    b2PolygonShape box;
    box.Set(corners, 4);
    b2FixtureDef fixture;
    fixture.shape = &box;
    body->CreateFixture(&fixture);
    return body;
}

class SolverContinuous : public ::testing::Test
{
protected:
    std::unique_ptr<b2World> world = std::make_unique<b2World>(b2Vec2(0, 0));
};
}

TEST_F(SolverContinuous, ABulletStopsAtAThinWallAndAFastBodyPassesThrough)
{
    // The wall spans y from -2 to 2, so the balls at y = 1 and y = -1 both head for it and are 2 m
    // apart from each other.
    Wall(*world, 0.0f);
    // 10 m in one step, the wall in the middle.
    b2Body* bullet = Ball(*world, b2Vec2(-5, 1), b2Vec2(600, 0), true);
    b2Body* fast = Ball(*world, b2Vec2(-5, -1), b2Vec2(600, 0), false);
    world->Step(kToiStep, 8, 3);
    EXPECT_GE(world->GetToiIslandCount(), 1);
    EXPECT_LT(bullet->GetPosition().x, 0.0f) << "stopped on the near side";
    // The near face is at -0.05 and the ball's radius is 0.1, so a stopped centre belongs near
    // -0.15; -0.3 leaves some room around that.
    EXPECT_GT(bullet->GetPosition().x, -0.3f) << "at the wall, not back where it started";
    EXPECT_LT(bullet->GetLinearVelocity().x, 600.0f);
    // Nothing stops this one: -5 + 10 = 5, well past the wall.
    EXPECT_GT(fast->GetPosition().x, 1.0f) << "a body that is no bullet tunnels";

    // Without the continuous step the bullet tunnels too.
    auto plain = std::make_unique<b2World>(b2Vec2(0, 0));
    // Has to be switched off before the step, as the impact search happens inside Step.
    plain->SetContinuousPhysics(false);
    Wall(*plain, 0.0f);
    b2Body* through = Ball(*plain, b2Vec2(-5, 1), b2Vec2(600, 0), true);
    plain->Step(kToiStep, 8, 3);
    EXPECT_GT(through->GetPosition().x, 1.0f);
}

TEST_F(SolverContinuous, TwoBulletsMeetInOneIsland)
{
    // Each covers 5 m, so without an impact they would end at 1 and -1 with their sides swapped.
    // They touch when the centres are 0.2 apart, after 3.9 m each.
    b2Body* left = Ball(*world, b2Vec2(-4, 0), b2Vec2(300, 0), true);
    b2Body* right = Ball(*world, b2Vec2(4, 0), b2Vec2(-300, 0), true);
    world->Step(kToiStep, 8, 3);
    EXPECT_EQ(world->GetToiIslandCount(), 1);
    EXPECT_LT(left->GetPosition().x, right->GetPosition().x) << "they did not pass each other";
    EXPECT_LT(left->GetLinearVelocity().x, 300.0f);
    EXPECT_GT(right->GetLinearVelocity().x, -300.0f);
}

TEST_F(SolverContinuous, AContactPastItsNinthImpactIsNoCandidate)
{
    Wall(*world, 0.0f);
    Ball(*world, b2Vec2(-5, 1), b2Vec2(600, 0), true);
    world->Step(kToiStep, 8, 3);
    // Guards the index below: without a continuous contact left from the step there is nothing to
    // search.
    ASSERT_FALSE(world->GetContactManager().m_continuousContacts.empty());
    b2Contact* contact = world->GetContactManager().m_continuousContacts[0];
    // Local copies of the sweeps, taken once and used for the three searches below.
    b2Sweep sweepA = contact->GetFixtureA()->GetBody()->GetSweep();
    b2Sweep sweepB = contact->GetFixtureB()->GetBody()->GetSweep();
    float fraction = 0.0f;
    bool advanced = false;
    // The count is written by hand to stand on both sides of the limit: 9 is refused, 8 is still
    // searched.
    contact->m_toiCount = 9;
    EXPECT_FALSE(b2World::SearchContactTOI(contact, sweepA, sweepB, &fraction, &advanced));
    contact->m_toiCount = 8;
    EXPECT_TRUE(b2World::SearchContactTOI(contact, sweepA, sweepB, &fraction, &advanced));
    EXPECT_FALSE(advanced);
    // Searched once, the stored fraction is the answer until the flag goes.
    contact->m_toi = 0.25f;
    EXPECT_TRUE(b2World::SearchContactTOI(contact, sweepA, sweepB, &fraction, &advanced));
    EXPECT_EQ(fraction, 0.25f);
}

TEST_F(SolverContinuous, TheJobSearchStopsWhatTheSerialSearchStops)
{
    // Builds the same scene in a world of its own for each mode. Positions are copied out before
    // returning because the bodies die with that world.
    auto run = [](bool jobs) {
        b2SolverSettings settings;
        settings.jobOptions.useMultithreading = jobs;
        // Small ranges split the work of the 40 rows among many jobs, so an error that depends on
        // how the ranges are cut has a chance to show.
        settings.jobOptions.findNearestContactsPerJob = 2;
        // Every island of an impact is integrated by ranges of one body.
        settings.jobOptions.islandSolverBodiesPerJob = 1;
        b2World world(b2Vec2(0, 0), settings);
        std::vector<b2Body*> bullets;
        for (int i = 0; i < 40; ++i)
        {
            // Rows are 5 apart and a wall is 4 high, which leaves a gap of 1 between walls and
            // keeps the rows independent.
            const float y = static_cast<float>(i) * 5.0f;
            // Wall takes an x only, so the height is set by moving the finished body.
            Wall(world, 0.0f)->SetTransform(b2Vec2(0, y), 0.0f);
            // The extra 0.05 per row gives each row another impact time: the ball travels 4.85 m
            // to the wall in row 0 and 6.8 m in row 39.
            bullets.push_back(Ball(world, b2Vec2(-5.0f - 0.05f * static_cast<float>(i), y + 0.5f), b2Vec2(600, 0), true));
            // Pairs of bullets that meet each other as well.
            bullets.push_back(Ball(world, b2Vec2(3.0f, y + 1.0f), b2Vec2(-200, 0), true));
        }
        for (int s = 0; s < 3; ++s)
            world.Step(kToiStep, 8, 3);
        std::vector<b2Vec2> positions;
        for (b2Body* b : bullets)
            positions.push_back(b->GetPosition());
        return positions;
    };
    const std::vector<b2Vec2> serial = run(false);
    const std::vector<b2Vec2> jobs = run(true);
    ASSERT_EQ(serial.size(), jobs.size());
    // Both vectors follow creation order, so equal indices mean the same body. The comparison
    // allows a few units in the last place.
    for (size_t i = 0; i < serial.size(); ++i)
    {
        EXPECT_FLOAT_EQ(serial[i].x, jobs[i].x) << i;
        EXPECT_FLOAT_EQ(serial[i].y, jobs[i].y) << i;
    }
    // Two runs in which the bullets tunnelled would agree as well; this makes sure the first
    // bullet was stopped.
    EXPECT_LT(serial[0].x, 0.0f);
}
