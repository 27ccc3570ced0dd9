/*
 * Tests single contacts and the manager that creates, updates and destroys them: the class chosen
 * for a shape pair, the reports to the listener, the filtering, and what the job form of a step
 * must keep. Tests of one contact usually make it by hand and call Update on it, while manager
 * tests place fixtures and let Step find the pairs. The recording listener keeps its calls as
 * text, so order can be checked as well as number. Several tests replace the world, after which
 * fixtures and contacts of the former world must not be used.
 */
#include <gtest/gtest.h>

#include "Modules/Physics2D/solver/Tests/SolverTestSupport.h"
#include "Modules/Physics2D/solver/b2ContactClasses.h"
#include "Modules/Physics2D/solver/b2Settings.h"

#include <algorithm>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

using namespace b2;

namespace
{
constexpr float kStep = 1.0f / 60.0f;

// Records the listener's calls in order, with the thread they came on.
struct RecordingListener : b2ContactListener
{
    // Each call has its thread at the same index of the other vector, and Note appends to both to
    // keep them paired. Nothing here takes a lock, so calls must arrive one at a time.
    std::vector<std::string> calls;
    std::vector<std::thread::id> threads;
    bool disableInPreSolve = false;
    void Note(const char* what)
    {
        calls.emplace_back(what);
        threads.push_back(std::this_thread::get_id());
    }
    void BeginContact(b2Contact*) override { Note("begin"); }
    void EndContact(b2Contact*) override { Note("end"); }
    void PreSolve(b2Contact* contact, const b2Manifold*) override
    {
        // Noted before the contact is disabled, so the count includes the updates that switched it
        // off.
        Note("presolve");
        if (disableInPreSolve)
            contact->SetEnabled(false);
    }
    void PostSolve(b2Contact*, const b2ContactImpulse*) override { Note("postsolve"); }
    int Count(const char* what) const { return static_cast<int>(std::count(calls.begin(), calls.end(), what)); }
};

struct FixtureSpec
{
    b2BodyType type = b2_dynamicBody;
    b2Vec2 position;
    bool circle = false;
    bool sensor = false;
    b2Filter filter;
    bool bullet = false;
    bool awake = true;
};

// Filter, bullet and awake have no parameter here; a test that needs them sets them on the
// returned value.
FixtureSpec Spec(b2BodyType type, const b2Vec2& position, bool circle = false, bool sensor = false)
{
    FixtureSpec spec;
    spec.type = type;
    spec.position = position;
    spec.circle = circle;
    spec.sensor = sensor;
    return spec;
}

class SolverContacts : public ::testing::Test
{
protected:
    // Both shapes are one unit wide, so two boxes in a row overlap when their centres are less
    // than 1 apart: 0.95 touches, 1.05 does not. The shape is a local, so the fixture has to keep
    // its own copy.
    b2Fixture* Add(const FixtureSpec& spec, float friction = 0.2f, float restitution = 0.0f)
    {
        b2BodyDef def;
        def.type = spec.type;
        def.position = spec.position;
        def.bullet = spec.bullet;
        def.awake = spec.awake;
        b2Body* body = world->CreateBody(&def);
        b2CircleShape circle;
        circle.m_radius = 0.5f;
        const b2PolygonShape box = b2TestBox(0.5f, 0.5f);
        b2FixtureDef fixture;
        // The cast gives both arms of the conditional a common type, since pointers to the two
        // shape classes do not convert to each other.
        fixture.shape = spec.circle ? static_cast<const b2Shape*>(&circle) : &box;
        fixture.density = 1.0f;
        fixture.isSensor = spec.sensor;
        fixture.filter = spec.filter;
        fixture.friction = friction;
        fixture.restitution = restitution;
        return body->CreateFixture(&fixture);
    }

    b2ContactManager& Manager() { return world->GetContactManager(); }

    // Declared before the world because the world's initialiser reads it. Tests that change it
    // later hand it on through SetSettings or a new world.
    b2SolverSettings settings;
    std::unique_ptr<b2World> world = std::make_unique<b2World>(b2Vec2(0, 0), settings);
};
}

TEST_F(SolverContacts, RegisterTablePicksTheClassAndOrdersTheFixtures)
{
    b2Fixture* circle = Add(Spec(b2_dynamicBody, b2Vec2(), true));
    b2Fixture* box = Add(Spec(b2_dynamicBody, b2Vec2(0.5f, 0)));
    // The circle is passed first, but this contact class takes the polygon as its first fixture,
    // so Create has to swap the two.
    b2Contact* contact = b2Contact::Create(circle, 0, box, 0, &world->GetBlockAllocator());
    ASSERT_NE(contact, nullptr);
    EXPECT_NE(dynamic_cast<b2PolygonAndCircleContact*>(contact), nullptr);
    EXPECT_EQ(contact->GetFixtureA(), box);
    EXPECT_EQ(contact->GetFixtureB(), circle);
    // The manager never learned of this contact, so the test returns it to the allocator it came
    // from.
    b2Contact::Destroy(contact, &world->GetBlockAllocator());

    // Edges and chains never meet edges or chains; every other pair has a
    // class and exactly one primary direction.
    for (int a = 0; a < b2Shape::e_typeCount; ++a)
    {
        for (int b = 0; b < b2Shape::e_typeCount; ++b)
        {
            const b2ContactRegister& entry = b2Contact::GetRegister(a, b);
            const bool lines = (a == b2Shape::e_edge || a == b2Shape::e_chain) &&
                               (b == b2Shape::e_edge || b == b2Shape::e_chain);
            // A pair with a chain in it expects no creator, whatever the other shape is: chain
            // with circle has none, while edge with circle has one.
            const bool chain = a == b2Shape::e_chain || b == b2Shape::e_chain;
            EXPECT_EQ(entry.createFcn != nullptr, !lines && !chain) << a << "," << b;
            // A shape type paired with itself is skipped, because the swapped lookup would return
            // the same entry.
            if (entry.createFcn && a != b)
            {
                EXPECT_NE(entry.primary, b2Contact::GetRegister(b, a).primary) << a << "," << b;
            }
        }
    }

    b2BodyDef def;
    b2Body* body = world->CreateBody(&def);
    b2EdgeShape edge;
    edge.Set(b2Vec2(-1, 0), b2Vec2(1, 0));
    b2FixtureDef fixture;
    fixture.shape = &edge;
    b2Fixture* e1 = body->CreateFixture(&fixture);
    b2Fixture* e2 = body->CreateFixture(&fixture);
    // Create answers null for a pair without a class, so callers must check the result.
    EXPECT_EQ(b2Contact::Create(e1, 0, e2, 0, &world->GetBlockAllocator()), nullptr);
}

TEST_F(SolverContacts, RegisterTableIsFilledOnceUnderARace)
{
    std::vector<std::thread> threads;
    // Sized before the threads start, so each one writes its own slot and the vector never
    // reallocates under them.
    std::vector<const b2ContactRegister*> seen(8);
    for (int i = 0; i < 8; ++i)
    {
        threads.emplace_back([&seen, i] {
            seen[static_cast<size_t>(i)] = &b2Contact::GetRegister(b2Shape::e_circle, b2Shape::e_polygon);
        });
    }
    for (std::thread& t : threads)
        t.join();
    for (const b2ContactRegister* entry : seen)
    {
        // All threads must get one address with a filled entry behind it. The entry is not primary
        // because the polygon comes first in this contact class.
        EXPECT_EQ(entry, seen[0]);
        EXPECT_NE(entry->createFcn, nullptr);
        EXPECT_FALSE(entry->primary);
    }
}

TEST_F(SolverContacts, FrictionAndRestitutionMix)
{
    b2Fixture* a = Add(Spec(b2_dynamicBody, b2Vec2()), 0.25f, 0.2f);
    b2Fixture* b = Add(Spec(b2_dynamicBody, b2Vec2(0.9f, 0)), 1.0f, 0.7f);
    b2Contact* contact = TestContact::Make(*world, a, b, false);
    // Friction mixes as the geometric mean, sqrt(0.25 * 1) = 0.5, where a plain average would give
    // 0.625. Restitution takes the larger value, 0.7.
    EXPECT_FLOAT_EQ(contact->GetFriction(), 0.5f);
    EXPECT_FLOAT_EQ(contact->GetRestitution(), 0.7f);
    EXPECT_FLOAT_EQ(contact->GetRadiusA(), settings.contactOffsetMeters);
}

TEST_F(SolverContacts, SensorsReportBeginAndEndWithoutPointsOrPreSolve)
{
    RecordingListener listener;
    b2Fixture* sensor = Add(Spec(b2_dynamicBody, b2Vec2(), false, true));
    b2Fixture* other = Add(Spec(b2_dynamicBody, b2Vec2(0.9f, 0)));
    b2Contact* contact = TestContact::Make(*world, sensor, other, false);
    contact->Update(&listener);
    EXPECT_TRUE(contact->IsTouching());
    // A touching sensor has no manifold points, so a zero point count does not mean that the
    // fixtures are apart.
    EXPECT_EQ(contact->GetManifold()->pointCount, 0);
    other->GetBody()->SetTransform(b2Vec2(5, 0), 0.0f);
    // Update reads the bodies' current transforms, so the move shows up without a step.
    contact->Update(&listener);
    EXPECT_FALSE(contact->IsTouching());
    EXPECT_EQ(listener.calls, (std::vector<std::string>{"begin", "end"}));
}

TEST_F(SolverContacts, ImpulsesFollowFeatureIds)
{
    RecordingListener listener;
    b2Fixture* a = Add(Spec(b2_staticBody, b2Vec2()));
    // The boxes overlap by 0.05 along a full face, which gives the two manifold points needed
    // below.
    b2Fixture* b = Add(Spec(b2_dynamicBody, b2Vec2(0, 0.95f)));
    b2Contact* contact = TestContact::Make(*world, a, b, false);
    contact->Update(&listener);
    b2Manifold* manifold = contact->GetManifold();
    ASSERT_EQ(manifold->pointCount, 2);
    EXPECT_EQ(manifold->points[0].normalImpulse, 0.0f); // nothing to carry yet
    for (int i = 0; i < 2; ++i)
    {
        // The values 3 and 4 differ so that the test can tell which old point an impulse was
        // carried over from.
        manifold->points[i].normalImpulse = 3.0f + static_cast<float>(i);
        manifold->points[i].tangentImpulse = 0.5f;
    }
    const uint32_t keptKey = manifold->points[1].id.key;
    manifold->points[0].id.key ^= 0x00FF0000u; // the old point had another feature
    // Update matches old points to new ones by id key. Point 0 finds no partner and starts again
    // from zero, while point 1 keeps its 4 and 0.5.
    contact->Update(&listener);
    ASSERT_EQ(manifold->pointCount, 2);
    EXPECT_EQ(manifold->points[0].normalImpulse, 0.0f);
    EXPECT_EQ(manifold->points[0].tangentImpulse, 0.0f);
    EXPECT_EQ(manifold->points[1].id.key, keptKey);
    EXPECT_EQ(manifold->points[1].normalImpulse, 4.0f);
    EXPECT_EQ(manifold->points[1].tangentImpulse, 0.5f);
}

TEST_F(SolverContacts, PreSolveDisablesForOneStepUnlessHeld)
{
    RecordingListener listener;
    b2Fixture* a = Add(Spec(b2_staticBody, b2Vec2()));
    b2Fixture* b = Add(Spec(b2_dynamicBody, b2Vec2(0, 0.95f)));
    b2Contact* contact = TestContact::Make(*world, a, b, false);
    listener.disableInPreSolve = true;
    // Each Update enables the contact again before PreSolve is called, so switching it off there
    // lasts until the next Update.
    contact->Update(&listener);
    EXPECT_FALSE(contact->IsEnabled());
    listener.disableInPreSolve = false;
    contact->Update(&listener);
    EXPECT_TRUE(contact->IsEnabled());

    contact->SetEnabled(false);
    // The held flag stops Update from enabling the contact again. PreSolve is still called for it,
    // which makes the count below 3.
    contact->SetHeldDisabled(true);
    contact->Update(&listener);
    EXPECT_FALSE(contact->IsEnabled());
    EXPECT_EQ(listener.Count("presolve"), 3);
}

TEST_F(SolverContacts, DestroyingATouchingContactWakesItsBodies)
{
    const struct
    {
        bool sensor;
        bool wakes;
    } cases[] = {{false, true}, {true, false}};
    for (const auto& c : cases)
    {
        b2Fixture* a = Add(Spec(b2_dynamicBody, b2Vec2(), false, c.sensor));
        b2Fixture* b = Add(Spec(b2_dynamicBody, b2Vec2(0, 0.95f)));
        b2Contact* contact = TestContact::Make(*world, a, b, false);
        // Update accepts a null listener and still works out the touching state.
        contact->Update(nullptr);
        ASSERT_TRUE(contact->IsTouching());
        // The bodies are put to sleep after the update, so destroying the contact is the only
        // thing left that could wake them. A solid contact does, a sensor contact does not.
        b2BodyTestAccess::PutToSleep(a->GetBody());
        b2BodyTestAccess::PutToSleep(b->GetBody());
        Manager().Destroy(contact);
        EXPECT_EQ(a->GetBody()->IsAwake(), c.wakes) << c.sensor;
        EXPECT_EQ(b->GetBody()->IsAwake(), c.wakes) << c.sensor;
    }
}

// The contact manager.

TEST_F(SolverContacts, FixturesOfOneBodyNeverMeet)
{
    b2Fixture* first = Add(Spec(b2_dynamicBody, b2Vec2()));
    b2CircleShape circle;
    circle.m_radius = 0.5f;
    b2FixtureDef def;
    def.shape = &circle;
    b2Fixture* second = first->GetBody()->CreateFixture(&def);
    world->Step(kStep, 8, 3);
    EXPECT_EQ(Manager().m_contactCount, 0);
    // The pair is also handed straight to the manager, so the refusal is checked even if the broad
    // phase would not have offered it.
    Manager().AddPair(first->GetProxies(), second->GetProxies());
    EXPECT_EQ(Manager().m_contactCount, 0);
}

TEST_F(SolverContacts, GroupsThenCategoriesDecide)
{
    const struct
    {
        int16_t group;
        uint16_t maskA;
        // A shared non-zero group settles the matter by its sign: 3 collides despite an empty
        // mask, and -3 does not despite a full one. Group 0 leaves it to categories and masks, and
        // 0xFFFE lacks the lowest bit, the default category, so the last pair is refused.
        bool collide;
    } cases[] = {{3, 0x0000, true}, {-3, 0xFFFF, false}, {0, 0xFFFF, true}, {0, 0xFFFE, false}};
    for (const auto& c : cases)
    {
        // A fresh world for each case drops the former fixtures, so the contact count belongs to
        // this pair alone.
        world = std::make_unique<b2World>(b2Vec2(0, 0), settings);
        FixtureSpec a = Spec(b2_dynamicBody, b2Vec2());
        a.filter.groupIndex = c.group;
        a.filter.maskBits = c.maskA;
        FixtureSpec b = Spec(b2_dynamicBody, b2Vec2(0.9f, 0));
        b.filter.groupIndex = c.group;
        Add(a);
        Add(b);
        world->Step(kStep, 8, 3);
        EXPECT_EQ(Manager().m_contactCount, c.collide ? 1 : 0) << c.group << " " << c.maskA;
    }
}

TEST_F(SolverContacts, BulletContactsLiveInTheContinuousArray)
{
    for (const bool sensor : {false, true})
    {
        world = std::make_unique<b2World>(b2Vec2(0, 0), settings);
        FixtureSpec bullet = Spec(b2_dynamicBody, b2Vec2(0, 0.9f));
        bullet.bullet = true;
        bullet.sensor = sensor;
        Add(bullet);
        Add(Spec(b2_staticBody, b2Vec2()));
        world->Step(kStep, 8, 3);
        ASSERT_EQ(Manager().m_contactCount, 1);
        // A sensor on a bullet body is kept with the regular contacts, since only solid contacts
        // go into the continuous array.
        EXPECT_EQ(Manager().m_continuousContacts.size(), sensor ? 0u : 1u);
        EXPECT_EQ(Manager().m_regularContacts.size(), sensor ? 1u : 0u);
        b2Contact* contact = Manager().m_contactList;
        EXPECT_EQ((contact->GetFlags() & b2Contact::e_continuousFlag) != 0, !sensor);
        // The position counts within whichever array holds the contact, so it is 0 in both cases.
        EXPECT_EQ(contact->GetArrayPosition(), 0);
    }
}

TEST_F(SolverContacts, SensorsWakeSleepersOnlyFromStaticBodies)
{
    const struct
    {
        b2BodyType sensorBody;
        bool wakes;
    } cases[] = {{b2_kinematicBody, false}, {b2_staticBody, true}};
    for (const auto& c : cases)
    {
        world = std::make_unique<b2World>(b2Vec2(0, 0), settings);
        b2Fixture* sleeping = Add(Spec(b2_dynamicBody, b2Vec2()));
        world->Step(kStep, 8, 3);
        b2BodyTestAccess::PutToSleep(sleeping->GetBody());
        FixtureSpec sensor = Spec(c.sensorBody, b2Vec2(0.9f, 0));
        sensor.sensor = true;
        Add(sensor);
        world->Step(kStep, 8, 3);
        // The contact is made in both cases, so a missing wake-up cannot be put down to a missing
        // pair.
        ASSERT_EQ(Manager().m_contactCount, 1);
        EXPECT_EQ(sleeping->GetBody()->IsAwake(), c.wakes) << c.sensorBody;
    }
}

TEST_F(SolverContacts, PartedFatBoxesEndTheContact)
{
    for (const bool jobs : {false, true})
    {
        settings.jobOptions.useMultithreading = jobs;
        world = std::make_unique<b2World>(b2Vec2(0, 0), settings);
        RecordingListener listener;
        world->SetContactListener(&listener);
        Add(Spec(b2_staticBody, b2Vec2()));
        b2Fixture* mover = Add(Spec(b2_dynamicBody, b2Vec2(0, 0.95f)));
        world->Step(kStep, 8, 3); // the new fixtures' pair search comes before the narrow phase
        ASSERT_EQ(Manager().m_contactCount, 1);
        EXPECT_EQ(listener.Count("begin"), 1);
        // At a height of 5 even the fat boxes are apart, so the step must destroy the contact and
        // report its end exactly once.
        mover->GetBody()->SetTransform(b2Vec2(0, 5), 0.0f);
        world->Step(kStep, 8, 3);
        EXPECT_EQ(Manager().m_contactCount, 0) << jobs;
        EXPECT_EQ(listener.Count("end"), 1) << jobs;
        // The listener dies with this round of the loop while the world lives on, so it has to be
        // detached first.
        world->SetContactListener(nullptr);
    }
}

TEST_F(SolverContacts, JobFormReportsBeginThenPreSolveOnTheCallingThread)
{
    b2TestJobSystem jobSystem;
    settings.jobOptions.useMultithreading = true;
    // One contact per job splits even this small scene over several jobs.
    settings.jobOptions.collideContactsPerJob = 1;
    world->SetSettings(settings);
    RecordingListener listener;
    world->SetContactListener(&listener);
    Add(Spec(b2_staticBody, b2Vec2()));
    // The movers stand at x = -4, -1, 2 and 5. Those at -4 and 2 get a static box right below
    // them; the one at -1 only meets the edge of the box at 0, which is why at least two begins
    // are asked for and not an exact number.
    for (int i = 0; i < 4; ++i)
        Add(Spec(b2_dynamicBody, b2Vec2(static_cast<float>(i) * 3.0f - 4.0f, 0.95f)));
    Add(Spec(b2_staticBody, b2Vec2(-4.0f, 0)));
    Add(Spec(b2_staticBody, b2Vec2(2.0f, 0)));
    world->Step(kStep, 8, 3);
    world->Step(kStep, 8, 3);
    // Begin then PreSolve per contact; PostSolve after the solve.
    ASSERT_GE(listener.Count("begin"), 2);
    for (size_t i = 0; i < listener.calls.size(); ++i)
    {
        if (listener.calls[i] == "begin")
        {
            // If reports were grouped by kind, one begin would follow another and this check would
            // fail.
            ASSERT_LT(i + 1, listener.calls.size());
            EXPECT_EQ(listener.calls[i + 1], "presolve");
        }
        EXPECT_EQ(listener.threads[i], std::this_thread::get_id());
    }
    world->SetContactListener(nullptr);
    // The job system is a local and the world a member, so without this reset the world would
    // outlive it.
    world.reset();
}

TEST_F(SolverContacts, ConsistencySortingCreatesContactsInProxyOrder)
{
    b2TestJobSystem jobSystem;
    settings.jobOptions.useMultithreading = true;
    settings.jobOptions.useConsistencySorting = true;
    for (const int jobs : {1, 2, 8})
    {
        world = std::make_unique<b2World>(b2Vec2(0, 0), settings);
        // A row of overlapping boxes: every neighbour pair is a contact.
        for (int i = 0; i < 24; ++i)
            Add(Spec(b2_dynamicBody, b2Vec2(static_cast<float>(i) * 0.9f, 0)));
        // Rounded up so that 24 bodies fit into the wanted number of jobs: 24 per job for 1, 12
        // for 2 and 3 for 8. The world was built with the former value and needs the new one
        // passed on.
        settings.jobOptions.newContactsPerJob = (24 + jobs - 1) / jobs;
        world->SetSettings(settings);
        world->Step(kStep, 8, 3);
        // Neighbours overlap by 0.1, and boxes two places apart have a gap of 0.8, so 24 boxes
        // make 23 pairs.
        ASSERT_EQ(Manager().m_contactCount, 23);
        EXPECT_LE(Manager().m_lastFindJobCount, jobs);
        std::vector<std::pair<int32_t, int32_t>> created;
        for (b2Contact* c = Manager().m_contactList; c; c = c->GetNext())
        {
            const int32_t a = c->GetFixtureA()->GetProxies()[0].proxyId;
            const int32_t b = c->GetFixtureB()->GetProxies()[0].proxyId;
            // The smaller id goes first, so the check does not depend on which fixture became A.
            created.emplace_back(std::min(a, b), std::max(a, b));
        }
        std::reverse(created.begin(), created.end()); // the list holds the newest first
        EXPECT_TRUE(std::is_sorted(created.begin(), created.end())) << jobs;
    }
    world.reset();
}

TEST_F(SolverContacts, FilterReadingALayerMatrixRunsOnWorkers)
{
    // Reads only what no step writes: the fixtures' filter data and a
    // matrix set up before the step.
    struct LayerFilter : b2ContactFilter
    {
        uint32_t layers[32];
        LayerFilter()
        {
            for (uint32_t& row : layers)
                row = 0xFFFFFFFFu;
        }
        bool ShouldCollide(b2Fixture* a, b2Fixture* b) override
        {
            // The category bits serve as a plain layer number here, and the mask with 31 keeps it
            // inside the 32 rows. Fixtures with the default category 1 use row 1, the row cleared
            // later.
            const int la = a->GetFilterData().categoryBits & 31;
            const int lb = b->GetFilterData().categoryBits & 31;
            return ((layers[la] >> lb) & 1u) != 0;
        }
    } filter;
    b2TestJobSystem jobSystem;
    settings.jobOptions.useMultithreading = true;
    settings.jobOptions.collideContactsPerJob = 10;
    world->SetSettings(settings);
    world->SetContactFilter(&filter);
    std::vector<b2Fixture*> fixtures;
    for (int i = 0; i < 201; ++i)
        fixtures.push_back(Add(Spec(b2_dynamicBody, b2Vec2(static_cast<float>(i) * 0.9f, 0))));
    world->Step(kStep, 8, 3);
    ASSERT_EQ(Manager().m_contactCount, 200);
    // Contacts that exist already are not put to the filter again unless they are marked, so
    // without this the cleared row would leave all 200 in place.
    for (b2Fixture* f : fixtures)
        f->Refilter();
    filter.layers[1] = 0; // set between steps, read during the next one
    world->Step(kStep, 8, 3);
    EXPECT_EQ(Manager().m_contactCount, 0);
    world->SetContactFilter(nullptr);
    world.reset();
}

TEST_F(SolverContacts, TriggersUpdateAtTheEndOfEveryStepInBothForms)
{
    b2TestJobSystem jobSystem;
    for (const bool jobs : {false, true})
    {
        settings.jobOptions.useMultithreading = jobs;
        world = std::make_unique<b2World>(b2Vec2(0, 0), settings);
        RecordingListener listener;
        world->SetContactListener(&listener);
        FixtureSpec zone = Spec(b2_staticBody, b2Vec2(), false, true);
        Add(zone);
        b2Fixture* visitor = Add(Spec(b2_dynamicBody, b2Vec2(3.0f, 0)));
        world->Step(kStep, 8, 3);
        EXPECT_EQ(Manager().m_contactCount, 0);

        // Moved in between steps: the step's pair search makes the contact
        // and its trigger phase reports it; a step of length zero adds none.
        visitor->GetBody()->SetTransform(b2Vec2(0.5f, 0), 0.0f);
        world->Step(kStep, 8, 3);
        // The zero-length step still finds the pair touching, and a trigger that goes on touching
        // must not report a second begin.
        world->Step(0.0f, 8, 3);
        EXPECT_EQ(listener.calls, (std::vector<std::string>{"begin"})) << jobs;

        // The trigger phase runs whatever the step's length.
        visitor->GetBody()->SetTransform(b2Vec2(1.2f, 0), 0.0f); // fat boxes still overlap
        // At 1.2 the shapes are 0.2 apart, so the contact survives but no longer touches, and its
        // end has to come from the trigger phase.
        world->Step(0.0f, 8, 3);
        EXPECT_EQ(listener.Count("end"), 1) << jobs;
        EXPECT_EQ(listener.Count("presolve"), 0) << jobs;
        world->SetContactListener(nullptr);
    }
    world.reset();
}

TEST_F(SolverContacts, DestroyAllContactsEndsTheTouchingOnes)
{
    RecordingListener listener;
    world->SetContactListener(&listener);
    Add(Spec(b2_staticBody, b2Vec2()));
    Add(Spec(b2_dynamicBody, b2Vec2(0, 0.95f)));
    Add(Spec(b2_dynamicBody, b2Vec2(5, 0)));
    Add(Spec(b2_dynamicBody, b2Vec2(5, 1.05f))); // fat boxes overlap, shapes apart
    world->Step(kStep, 8, 3);
    // Two pairs have overlapping fat boxes, but only the one at 0.95 touches. Destroying both must
    // therefore report a single end.
    ASSERT_EQ(Manager().m_contactCount, 2);
    Manager().DestroyAllContacts();
    EXPECT_EQ(Manager().m_contactCount, 0);
    EXPECT_EQ(Manager().m_contactList, nullptr);
    EXPECT_EQ(Manager().m_regularContacts.size(), 0u);
    EXPECT_EQ(listener.Count("end"), 1);
    // An empty move buffer leaves no proxy queued for the next pair search.
    EXPECT_EQ(Manager().m_broadPhase.GetMoveBuffer().size(), 0u);
    world->SetContactListener(nullptr);
}
