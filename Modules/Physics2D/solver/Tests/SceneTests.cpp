/*
 * Steps whole worlds and checks where their bodies end up: a dropped box, contacts disabled by a
 * listener, a pyramid and a tall column. Most scenes run once in the serial form and once in the
 * job form, chosen through the settings passed to the world, and the last test requires both forms
 * to give identical bits. The fixture holds a job system for the length of each test, so it
 * outlives the worlds created in the test body.
 */
#include <gtest/gtest.h>

#include "Modules/Physics2D/solver/Tests/SolverTestSupport.h"
#include "Modules/Physics2D/solver/b2Settings.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

using namespace b2;

namespace
{
constexpr float kStepSeconds = 1.0f / 60.0f;

class SolverScene : public ::testing::Test
{
protected:
    // Sorting is on by default, so tests that pass only the first flag, including the bit-for-bit
    // comparison, run the job form with it.
    static b2SolverSettings Jobs(bool jobs, bool sorting = true)
    {
        b2SolverSettings settings;
        settings.jobOptions.useMultithreading = jobs;
        settings.jobOptions.useConsistencySorting = sorting;
        return settings;
    }

private:
    // Never read; it is a member only for its lifetime, from before the test body until after it.
    b2TestJobSystem m_jobs;
};

// Compared with memcmp below, so a member that brought padding bytes could make equal poses
// differ.
struct BodyPose
{
    b2Vec2 p;
    float a;
};

// Keeps the order of the bodies, so index i means the same box in every snapshot of a scene.
std::vector<BodyPose> BodyPoses(const std::vector<b2Body*>& bodies)
{
    std::vector<BodyPose> poses;
    for (const b2Body* b : bodies)
        poses.push_back(BodyPose{b->GetPosition(), b->GetAngle()});
    return poses;
}
}

TEST_F(SolverScene, DroppedBoxComesToRestOnTheGroundAndSleeps)
{
    for (const bool jobs : {false, true})
    {
        b2World world(b2Vec2(0.0f, -10.0f), Jobs(jobs));
        b2AddTestGround(world);
        // The box's lower side starts 2 m above the ground, a fall of about 0.63 s or 38 steps.
        // The limit of 120 steps leaves the rest for settling and falling asleep.
        b2Body* box = b2AddTestBody(world, b2_dynamicBody, b2Vec2(0.0f, 2.5f), b2TestBox(0.5f, 0.5f));
        int steps = 0;
        while (box->IsAwake() && steps < 120)
        {
            world.Step(kStepSeconds, 8, 3);
            ++steps;
        }
        EXPECT_FALSE(box->IsAwake()) << "jobs " << jobs;
        const float bottom = box->GetPosition().y - 0.5f;
        // The tolerance leaves room for the contact skins, which hold the box slightly off the
        // ground.
        EXPECT_NEAR(bottom, 0.0f, 0.03f) << "jobs " << jobs;
        EXPECT_NEAR(box->GetPosition().x, 0.0f, 1e-4f);
        EXPECT_NEAR(box->GetAngle(), 0.0f, 1e-3f);
    }
}

TEST_F(SolverScene, ContactsDisabledInPreSolveAreLeftOutOfTheSolve)
{
    // Disables the contact on each PreSolve call, so the box gets no support from the ground while
    // the flag is set.
    struct Disabler : b2ContactListener
    {
        bool disable = false;
        void PreSolve(b2Contact* contact, const b2Manifold*) override
        {
            if (disable)
                contact->SetEnabled(false);
        }
    };
    const struct
    {
        bool jobs;
        bool bullet;
        bool disable;
        bool rests;
    } cases[] = {{false, false, false, true}, {false, true, false, true}, {true, true, false, true},
                 {false, false, true, false}, {true, false, true, false}};
    for (const auto& c : cases)
    {
        b2World world(b2Vec2(0.0f, -10.0f), Jobs(c.jobs));
        Disabler listener;
        listener.disable = c.disable;
        world.SetContactListener(&listener);
        b2AddTestGround(world);
        b2BodyDef def;
        def.type = b2_dynamicBody;
        def.position = b2Vec2(0.0f, 0.5f);
        def.bullet = c.bullet; // its ground contact lives in the continuous array
        b2Body* box = world.CreateBody(&def);
        const b2PolygonShape shape = b2TestBox(0.5f, 0.5f);
        b2FixtureDef fixture;
        fixture.shape = &shape;
        fixture.density = 1.0f;
        box->CreateFixture(&fixture);
        // Half a second: without support the box falls about 1.29 m, from 0.5 to near -0.79, far
        // below the 0.4 that separates resting from falling.
        for (int i = 0; i < 30; ++i)
            world.Step(kStepSeconds, 8, 3);
        EXPECT_EQ(box->GetPosition().y > 0.4f, c.rests) << c.jobs << c.bullet << c.disable;
        // The listener is declared after the world and so destroyed before it; clearing the
        // pointer keeps the world from holding a dead listener during its own destruction.
        world.SetContactListener(nullptr);
    }
}

TEST_F(SolverScene, PyramidOfTenRowsStands)
{
    b2World world(b2Vec2(0.0f, -10.0f));
    b2AddTestGround(world);
    // Ten rows make 10 + 9 + ... + 1 = 55 boxes.
    const std::vector<b2Body*> boxes = b2AddTestPyramid(world, 10);
    const std::vector<BodyPose> start = BodyPoses(boxes);
    for (int i = 0; i < 600; ++i)
        world.Step(kStepSeconds, 8, 3);
    for (size_t i = 0; i < boxes.size(); ++i)
    {
        EXPECT_NEAR(boxes[i]->GetPosition().x, start[i].p.x, 0.1f) << i;
        // Each row rests on the skins below it, a little higher than built.
        EXPECT_GT(boxes[i]->GetPosition().y, start[i].p.y - 0.05f) << i;
        // The lift adds up from row to row, so the upper bound is wider than the lower one to
        // cover the top row, which has ten contacts beneath it.
        EXPECT_LT(boxes[i]->GetPosition().y, start[i].p.y + 0.2f) << i;
        EXPECT_NEAR(boxes[i]->GetAngle(), 0.0f, 0.05f) << i;
    }
}

// A column of twenty unit boxes, built core on core (their skins overlap), at
// the default iterations. Correcting a resting box's two corners one after
// the other turned it a little at every step, and the column rocked that lean
// into a sway that toppled it within 15 s; corrected together, the column
// pushes its skins apart straight, comes to rest and sleeps.
TEST_F(SolverScene, ATwentyBoxColumnStaysUprightAndStands)
{
    for (const bool jobs : {false, true})
    {
        b2World world(b2Vec2(0.0f, -10.0f), Jobs(jobs));
        b2AddTestGround(world);
        std::vector<b2Body*> boxes;
        const b2PolygonShape box = b2TestBox(0.5f, 0.5f);
        for (int i = 0; i < 20; ++i)
            boxes.push_back(b2AddTestBody(world, b2_dynamicBody, b2Vec2(0.0f, 0.5f + static_cast<float>(i)), box));
        // The sway: the largest sideways offset (m) or lean (rad) of any box.
        auto sway = [&boxes] {
            float most = 0.0f;
            for (const b2Body* b : boxes)
                most = std::max({most, std::abs(b->GetPosition().x), std::abs(b->GetAngle())});
            return most;
        };
        for (int i = 0; i < 5 * 60; ++i)
            world.Step(kStepSeconds, 8, 3);
        EXPECT_LT(sway(), 1e-4f) << "jobs " << jobs << ": at 5 s";
        // Runs on in the same world, so 300 + 900 steps make 20 s in all.
        for (int i = 0; i < 15 * 60; ++i)
            world.Step(kStepSeconds, 8, 3);
        EXPECT_LT(sway(), 1e-4f) << "jobs " << jobs << ": at 20 s";
        // The top box was built with its centre at 19.5, so it must end above its starting height,
        // lifted by the skins beneath it.
        EXPECT_GT(boxes.back()->GetPosition().y, 19.5f) << "jobs " << jobs << ": the column stands";
        EXPECT_FALSE(boxes.back()->IsAwake()) << "jobs " << jobs << ": at rest";
    }
}

TEST_F(SolverScene, JobFormWithSortingMatchesTheSerialFormBitForBit)
{
    std::vector<std::vector<BodyPose>> results;
    for (const bool jobs : {false, true})
    {
        b2World world(b2Vec2(0.0f, -10.0f), Jobs(jobs));
        world.SetAllowSleeping(false); // the two forms decide sleep differently
        b2AddTestGround(world);
        const std::vector<b2Body*> boxes = b2AddTestPyramid(world, 10);
        for (int i = 0; i < 300; ++i)
            world.Step(kStepSeconds, 8, 3);
        // Serial poses land in results[0] and job poses in results[1].
        results.push_back(BodyPoses(boxes));
    }
    // Must be an ASSERT, since the loop indexes both vectors by the size of the first.
    ASSERT_EQ(results[0].size(), results[1].size());
    for (size_t i = 0; i < results[0].size(); ++i)
    {
        // Comparing bytes is stricter than comparing floats: 0.0 and -0.0 would count as
        // different.
        EXPECT_EQ(std::memcmp(&results[0][i], &results[1][i], sizeof(BodyPose)), 0)
            << i << ": " << results[0][i].p.x << "," << results[0][i].p.y << " vs " << results[1][i].p.x << ","
            << results[1][i].p.y;
    }
}
