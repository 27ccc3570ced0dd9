/*
 * Checks the rigid body component against the solver body, joints and fixtures it controls, and
 * against its stored forms. The loading tests write a StoredBody with the fields of a chosen
 * version, read it back into a real component and look at the corrected values. The other tests
 * add components to game objects, change them through their setters, sometimes step the scene, and
 * then read m_Body directly. Gravity is off unless a test turns it on, so motion comes from what
 * the test itself applies. Components are tracked by the fixture, and one that a test destroys
 * itself must first be taken off that list.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "Modules/Physics2D/Public/Collider2D.h"
#include "Modules/Physics2D/Public/Rigidbody2D.h"
#include "Modules/Physics2D/Tests/Physics2DTestSupport.h"
#include "Modules/Physics2D/solver/b2World.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/serialize/ObjectSerialize.h"
#include "Runtime/serialize/TypeTree.h"
#include "Runtime/serialize/TypeTreeBuildVisitor.h"
#include "Runtime/serialize/TypeTreeReadVisitor.h"

namespace
{
// A stored rigid body of any version, with the old switches when asked.
struct StoredBody
{
    // The defaults describe a plain dynamic body of the current version, so a case only has to
    // edit what makes it different.
    int version = 4;
    int32_t bodyType = 0;
    float mass = 1.0f;
    float gravityScale = 1.0f;
    int32_t interpolate = 0, sleeping = 1, detection = 0, constraints = 0;
    bool withFixedAngle = false, fixedAngle = false;
    bool withKinematic = false, kinematic = false;

    // Serves both to write the bytes and to build the type tree, which keeps the two in agreement
    // whichever optional fields are switched on.
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(version);
        // The body type is stored from version 4 on; older forms can carry the kinematic switch
        // instead.
        if (version >= 4)
            transfer.Transfer(bodyType, "m_BodyType");
        if (withKinematic)
            transfer.Transfer(kinematic, "m_IsKinematic");
        if (withFixedAngle)
            transfer.Transfer(fixedAngle, "m_FixedAngle");
        // The switches above are single bytes, so the stream is padded before the wider fields
        // that follow. The padding has to match between the data and its tree.
        transfer.Align();
        transfer.Transfer(mass, "m_Mass");
        transfer.Transfer(gravityScale, "m_GravityScale");
        transfer.Transfer(interpolate, "m_Interpolate");
        transfer.Transfer(sleeping, "m_SleepingMode");
        transfer.Transfer(detection, "m_CollisionDetection");
        transfer.Transfer(constraints, "m_Constraints");
    }
};

// Every log entry with its type, warnings included.
struct LogRecorder
{
    // The callback is registered with this object's address, so a recorder must stay in place
    // while it lives, and the destructor has to pass the same pair to unregister it.
    LogRecorder() { RegisterLogCallback(&LogRecorder::Record, this); }
    ~LogRecorder() { UnregisterLogCallback(&LogRecorder::Record, this); }
    static void Record(void* self, const LogEntry& entry, LogType, bool)
    {
        // A null message is stored as an empty string, because building a std::string from a null
        // pointer is undefined.
        static_cast<LogRecorder*>(self)->messages.push_back(entry.message ? entry.message : "");
    }
    // Matches the whole message, not a part of it, so a change of wording in the engine fails the
    // tests that use it.
    bool Saw(const std::string& text) const
    {
        for (const std::string& m : messages)
            if (m == text)
                return true;
        return false;
    }
    std::vector<std::string> messages;
};

class Rigidbody2DTest : public Physics2DTest
{
protected:
    void SetUp() override
    {
        Physics2DTest::SetUp();
        // Set both in the settings and on the manager, so that the stored value and the one handed
        // to the manager agree.
        settings->m_Gravity = Vector2f(0, 0);
        manager->SetGravity(Vector2f(0, 0));
    }
    void TearDown() override
    {
        // Destroys in reverse order of creation, so a collider added after its body goes before
        // it. This must happen before the base class tears down.
        for (auto it = components.rbegin(); it != components.rend(); ++it)
            DestroyObjectHighLevel(*it, true);
        components.clear();
        settings->m_Gravity = Vector2f(0, -9.81f);
        manager->SetGravity(settings->m_Gravity);
        Physics2DTest::TearDown();
    }

    // Adds the component and lists it for TearDown, which is what destroys it unless Forget is
    // called.
    template<class T>
    T* Add(GameObject* go)
    {
        T* component = static_cast<T*>(AddComponent(*go, T::GetTypeStatic(), nullptr, nullptr));
        components.push_back(component);
        return component;
    }
    // Call this before destroying a listed component by hand; otherwise TearDown would destroy it
    // a second time through a dangling pointer. An unlisted component is ignored.
    void Forget(Object* component)
    {
        for (auto it = components.begin(); it != components.end(); ++it)
            if (*it == component)
            {
                components.erase(it);
                return;
            }
    }

    // Takes a StoredBody through the path of an old file: bytes plus the tree that describes them,
    // read into a real component and then corrected by CheckConsistency. The caller owns the
    // result and has to destroy it, since it is not in the components list.
    Rigidbody2D* LoadStored(StoredBody& stored)
    {
        dynamic_array<uint8_t> bytes(kMemTempAlloc);
        WriteObjectToVector(stored, bytes);
        TypeTree tree;
        BuildTypeTreeForValue(stored, "Rigidbody2D", tree);
        Rigidbody2D* loaded = CreateObjectOfType<Rigidbody2D>();
        // Gives the fields their defaults first, because an older form does not contain all of
        // them and the read leaves missing ones as they are.
        loaded->Reset();
        EXPECT_TRUE(ReadValueWithTypeTree(*loaded, "Rigidbody2D", tree, bytes));
        loaded->CheckConsistency();
        return loaded;
    }

    // The step MoveRotation plans for (a test program may run without a time manager).
    static float FixedStep()
    {
        // Without a time manager, or with a step that is not positive, 0.02 is used. MoveRotation
        // sizes its velocity for one step, so a test that simulated another length would see
        // another angle.
        const TimeManager* time = GetTimeManagerPtr();
        return time != nullptr && time->GetFixedDeltaTime() > 0.0f ? time->GetFixedDeltaTime() : 0.02f;
    }

    // In order of creation, which TearDown relies on.
    std::vector<Object*> components;
};

// Radians per degree, pi / 180.
constexpr float kDegrees = 0.017453292f;
}

TEST_F(Rigidbody2DTest, StoredFormsLoadWithTheirChecksAndOldSwitches)
{
    struct Case
    {
        const char* what;
        StoredBody stored;
        int32_t type, constraints, sleeping, interpolate, detection;
        float mass, gravity;
    };
    // Builds each case from the defaults with one small edit, so the table shows only the
    // differences.
    auto body = [](auto edit) {
        StoredBody b;
        edit(b);
        return b;
    };
    // The expected columns follow the stored body in the order type, constraints, sleeping,
    // interpolate, detection, mass, gravity. The old fixed angle becomes bit 4 of the constraints:
    // switched on it turns 0 into 4, switched off it turns 5 into 1. Modes out of range fall back
    // to their defaults, so a sleeping mode of 7 loads as 1. A mass of 0 is raised to 0.0001
    // instead of being refused.
    const Case cases[] = {
        {"current", body([](StoredBody&) {}), 0, 0, 1, 0, 0, 1.0f, 1.0f},
        {"kinematic switch of version 3", body([](StoredBody& b) { b.version = 3; b.withKinematic = b.kinematic = true; }), 1, 0, 1, 0, 0, 1.0f, 1.0f},
        {"version 3 without the switch", body([](StoredBody& b) { b.version = 3; }), 0, 0, 1, 0, 0, 1.0f, 1.0f},
        {"fixed angle of version 1", body([](StoredBody& b) { b.version = 1; b.withFixedAngle = b.fixedAngle = true; }), 0, 4, 1, 0, 0, 1.0f, 1.0f},
        {"fixed angle off clears the bit", body([](StoredBody& b) { b.version = 1; b.withFixedAngle = true; b.constraints = 5; }), 0, 1, 1, 0, 0, 1.0f, 1.0f},
        {"type 4 and more", body([](StoredBody& b) { b.bodyType = 9; }), 0, 0, 1, 0, 0, 1.0f, 1.0f},
        {"type 3 reads as static", body([](StoredBody& b) { b.bodyType = 3; }), 2, 0, 1, 0, 0, 1.0f, 1.0f},
        {"out-of-range modes", body([](StoredBody& b) { b.sleeping = 7; b.interpolate = 3; b.detection = 2; }), 0, 0, 1, 0, 0, 1.0f, 1.0f},
        {"mass and gravity clamped", body([](StoredBody& b) { b.mass = 0.0f; b.gravityScale = -5000000.0f; }), 0, 0, 1, 0, 0, 0.0001f, -1000000.0f},
    };
    for (const Case& c : cases)
    {
        // LoadStored takes a reference that is not const, since Transfer serves reading as well as
        // writing; the table entry is const, so a copy is passed.
        StoredBody stored = c.stored;
        Rigidbody2D* loaded = LoadStored(stored);
        EXPECT_EQ(loaded->GetBodyType(), c.type) << c.what;
        EXPECT_EQ(loaded->GetConstraints(), c.constraints) << c.what;
        EXPECT_EQ(loaded->GetSleepMode(), c.sleeping) << c.what;
        EXPECT_EQ(loaded->m_Interpolate, c.interpolate) << c.what;
        EXPECT_EQ(loaded->GetCollisionDetection(), c.detection) << c.what;
        EXPECT_FLOAT_EQ(loaded->GetMass(), c.mass) << c.what;
        EXPECT_FLOAT_EQ(loaded->GetGravityScale(), c.gravity) << c.what;
        DestroySingleObject(loaded);
    }

    // The current form round-trips through both readers.
    Rigidbody2D* source = CreateObjectOfType<Rigidbody2D>();
    source->Reset();
    // Each value set here differs from what a default StoredBody holds, so a field that the copy
    // failed to read would show up.
    source->SetBodyType(kRigidbodyKinematic);
    source->SetMass(4.0f);
    source->SetConstraints(kFreezePositionY);
    source->SetSleepMode(kRigidbodyStartAsleep);
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    WriteObjectToBuffer(*source, bytes);
    TypeTree tree;
    GenerateTypeTree(*source, tree);
    EXPECT_EQ(tree.Root().GetNode().m_Version, 4);
    // The same bytes go through the direct reader first and then through the one guided by the
    // type tree; both must give the same component.
    for (bool typed : {false, true})
    {
        Rigidbody2D* copy = CreateObjectOfType<Rigidbody2D>();
        if (typed)
        {
            EXPECT_TRUE(ReadValueWithTypeTree(*copy, "Rigidbody2D", tree, bytes));
        }
        else
            ReadObjectFromBuffer(*copy, bytes);
        EXPECT_EQ(copy->GetBodyType(), kRigidbodyKinematic);
        EXPECT_FLOAT_EQ(copy->GetMass(), 4.0f);
        EXPECT_EQ(copy->GetConstraints(), kFreezePositionY);
        EXPECT_EQ(copy->GetSleepMode(), kRigidbodyStartAsleep);
        DestroySingleObject(copy);
    }

    // The fuzz target's seeds: VZ_WRITE_RIGIDBODY_SEEDS=<dir> writes them
    // (fuzz/corpus/Rigidbody2DRead is made this way).
    if (const char* dir = std::getenv("VZ_WRITE_RIGIDBODY_SEEDS"))
    {
        // Both files hold the same object bytes. Only the leading byte differs: 0 in body_binary
        // and 1 in body_tree.
        for (uint8_t mode : {0, 1})
        {
            FILE* f = std::fopen((std::string(dir) + (mode ? "/body_tree" : "/body_binary")).c_str(), "wb");
            ASSERT_NE(f, nullptr);
            std::fputc(mode, f);
            std::fwrite(bytes.data(), 1, bytes.size(), f);
            std::fclose(f);
        }
    }
    DestroySingleObject(source);
}

TEST_F(Rigidbody2DTest, MassForcesAndVelocitiesFollowTheBodyType)
{
    GameObject* go = MakeObject("crate");
    Rigidbody2D* body = Add<Rigidbody2D>(go);
    ASSERT_TRUE(body->HasBody());
    // The solver body points back to its component through the b2BodyOwner base. The cast matters
    // because a base can lie at another address than the whole object.
    EXPECT_EQ(body->m_Body->GetUserData(), static_cast<b2::b2BodyOwner*>(body));

    body->SetMass(4.0f);
    EXPECT_FLOAT_EQ(body->m_Body->GetMass(), 4.0f);
    // An impulse changes the velocity at once by impulse / mass: 2 / 4 = 0.5.
    body->AddForce(Vector2f(2, 0), kForceModeImpulse);
    EXPECT_FLOAT_EQ(body->GetLinearVelocity().x, 0.5f);
    EXPECT_FLOAT_EQ(body->GetLinearVelocity().y, 0.0f);
    // A force, unlike an impulse, is only gathered on the body until a step uses it, so it is read
    // from there and not from the velocity.
    body->AddForce(Vector2f(0, 3), kForceModeForce);
    EXPECT_FLOAT_EQ(body->m_Body->GetForce().y, 3.0f);

    // Auto-mass refuses a set mass and keeps the computed one.
    {
        LogRecorder log;
        CircleCollider2D* circle = Add<CircleCollider2D>(go);
        circle->SetDensity(2.0f);
        body->SetUseAutoMass(true);
        const float computed = body->GetMass();
        // Auto-mass is density times area. For a circle of radius 0.5 that is 2 * pi * 0.25, about
        // 1.571.
        EXPECT_NEAR(computed, 2.0f * 3.14159265f * 0.25f, 1e-4f);
        body->SetMass(10.0f);
        EXPECT_TRUE(log.Saw("Mass cannot be set on the rigid-body when it is using auto-mass."));
        EXPECT_FLOAT_EQ(body->GetMass(), computed);
    }

    body->SetBodyType(kRigidbodyKinematic);
    // The velocity is taken after the switch to kinematic, so the comparison sees only the effect
    // of the impulse, not that of the type change.
    const b2::b2Vec2 before = body->m_Body->GetLinearVelocity();
    body->AddForce(Vector2f(2, 0), kForceModeImpulse);
    EXPECT_EQ(body->m_Body->GetLinearVelocity().x, before.x) << "forces move dynamic bodies only";

    body->SetBodyType(kRigidbodyStatic);
    EXPECT_EQ(body->m_Body->GetType(), b2::b2_staticBody);
    // A static body reports no velocity, whatever its earlier types had given it.
    EXPECT_EQ(body->GetLinearVelocity(), Vector2f(0, 0));
    EXPECT_EQ(body->GetAngularVelocityDegrees(), 0.0f);
}

TEST_F(Rigidbody2DTest, MoveRotationTurnsTheShortWayOverOneStepAndRestoresTheBody)
{
    GameObject* go = MakeObject("wheel");
    // A turn about z by an angle a is the quaternion (0, 0, sin(a / 2), cos(a / 2)), hence the
    // halved 350 degrees.
    TransformOf(go).SetRotation(Quaternionf(0, 0, std::sin(350 * kDegrees / 2), std::cos(350 * kDegrees / 2)));
    Rigidbody2D* body = Add<Rigidbody2D>(go);
    Add<CircleCollider2D>(go);
    // Drag and spin get values other than zero, so that the checks after the step can tell
    // restored values from cleared ones.
    body->SetAngularDrag(0.5f);
    body->m_Body->SetAngularVelocity(0.25f);
    const float start = body->m_Body->GetAngle();

    // From 350 to 10 degrees the short way is +20. Over a step of 0.02 that takes 1000 degrees per
    // second, set as a temporary angular velocity.
    body->MoveRotation(10.0f);
    // Damping is off for the move, as it would slow the turn and leave the body short of its
    // target.
    EXPECT_EQ(body->m_Body->GetAngularDamping(), 0.0f);
    EXPECT_FLOAT_EQ(body->GetAngularVelocityDegrees(), 0.25f * 57.29578f) << "the saved velocity is what scripts read";
    // The step that carries out the move also ends it: afterwards the saved velocity of 0.25 and
    // the damping of 0.5 are back.
    ASSERT_TRUE(manager->Simulate(scene, FixedStep()));
    EXPECT_NEAR(body->m_Body->GetAngle() - start, 20.0f * kDegrees, 1e-4f) << "+20 degrees, not -340";
    EXPECT_FLOAT_EQ(body->m_Body->GetAngularVelocity(), 0.25f);
    EXPECT_FLOAT_EQ(body->m_Body->GetAngularDamping(), 0.5f);

    LogRecorder log;
    body->SetBodyType(kRigidbodyStatic);
    body->MoveRotation(90.0f);
    EXPECT_TRUE(log.Saw("Cannot use 'MoveRotation' on a static body."));
}

TEST_F(Rigidbody2DTest, TypeSwitchesRebuildTheCollidersAndSleepFollowsGravityScale)
{
    GameObject* go = MakeObject("switch");
    Rigidbody2D* body = Add<Rigidbody2D>(go);
    body->SetUseAutoMass(true);
    CircleCollider2D* circle = Add<CircleCollider2D>(go);
    circle->SetDensity(3.0f);
    // The density reaches the solver when the fixtures are built, so they are rebuilt before it is
    // read.
    circle->RecreateShapes(nullptr);
    ASSERT_EQ(circle->GetFixtures().size(), 1u);
    EXPECT_FLOAT_EQ(circle->GetFixtures()[0]->GetDensity(), 3.0f);
    // Densities count only on a dynamic body: each switch rebuilds the fixtures.
    body->SetBodyType(kRigidbodyStatic);
    // The fixture is fetched again after each switch, because a pointer kept from before would
    // refer to one that has been destroyed.
    ASSERT_EQ(circle->GetFixtures().size(), 1u);
    EXPECT_FLOAT_EQ(circle->GetFixtures()[0]->GetDensity(), 1.0f);
    body->SetBodyType(kRigidbodyDynamic);
    ASSERT_EQ(circle->GetFixtures().size(), 1u);
    EXPECT_FLOAT_EQ(circle->GetFixtures()[0]->GetDensity(), 3.0f);
    // The rebuilt fixture has to hang on this component's solver body, not on the scene's ground.
    EXPECT_EQ(circle->GetFixtures()[0]->GetBody(), body->m_Body);

    CircleCollider2D* second = Add<CircleCollider2D>(go);
    second->SetOffset(Vector2f(1, 0));
    dynamic_array<Collider2D*> attached(kMemTempAlloc);
    // The count is returned and the colliders are put in the array; checking that the two differ
    // rules out one collider listed twice.
    EXPECT_EQ(body->GetAttachedColliders(attached), 2);
    EXPECT_NE(attached[0], attached[1]);

    body->SetAwake(true);
    EXPECT_TRUE(body->IsSleeping());
    // The body is asleep at this point. A scale of 0 gives it no reason to move, so it sleeps on;
    // going back to 1 wakes it.
    body->SetGravityScale(0.0f);
    EXPECT_TRUE(body->IsSleeping()) << "no gravity to wake for";
    body->SetGravityScale(1.0f);
    EXPECT_FALSE(body->IsSleeping());

    // Waking a static body keeps it asleep.
    body->SetBodyType(kRigidbodyStatic);
    body->SetAwake(false);
    EXPECT_TRUE(body->IsSleeping());
}

TEST_F(Rigidbody2DTest, RemovingTheBodyAloneMovesItsCollidersToTheParentBodyOrTheGround)
{
    GameObject* parent = MakeObject("cart");
    Rigidbody2D* cart = Add<Rigidbody2D>(parent);
    GameObject* child = MakeObject("wheel", parent, Vector3f(1, 0, 0));
    Rigidbody2D* wheel = Add<Rigidbody2D>(child);
    // The link goes to the body on the parent object and decides where the colliders move when the
    // child's body is removed.
    EXPECT_EQ(wheel->GetParentBody(), static_cast<Rigidbody2DLink*>(cart));
    CircleCollider2D* circle = Add<CircleCollider2D>(child);
    ASSERT_EQ(circle->GetFixtures().size(), 1u);
    EXPECT_EQ(circle->GetFixtures()[0]->GetBody(), wheel->m_Body);

    // The pointer is taken off the list while it is still valid, and TearDown then leaves this
    // body alone.
    Forget(wheel);
    DestroyObjectHighLevel(wheel, true);
    // The collider outlives its body: its single fixture is made anew on the nearest body up the
    // hierarchy, here the cart's.
    ASSERT_EQ(circle->GetFixtures().size(), 1u);
    EXPECT_EQ(circle->GetFixtures()[0]->GetBody(), cart->m_Body);

    Forget(cart);
    DestroyObjectHighLevel(cart, true);
    ASSERT_EQ(circle->GetFixtures().size(), 1u);
    // With no body left above it, the collider falls back to the scene's static ground body.
    EXPECT_EQ(circle->GetFixtures()[0]->GetBody(), scene->GetGroundBody());
}

TEST_F(Rigidbody2DTest, FrozenPositionsAreWheelJointsToTheGroundAndTheBodyOnlyTurns)
{
    // SetUp switched gravity off; it is needed here so that the joints have a load to hold.
    settings->m_Gravity = Vector2f(0, -9.81f);
    manager->SetGravity(settings->m_Gravity);
    GameObject* go = MakeObject("pinned", nullptr, Vector3f(2, 3, 0));
    Rigidbody2D* body = Add<Rigidbody2D>(go);
    Add<CircleCollider2D>(go);
    body->SetConstraints(kFreezePositionX | kFreezePositionY);
    // Joint 0 holds x and joint 1 holds y. Each ties the body to the ground.
    ASSERT_NE(body->GetConstraintJoint(0), nullptr);
    ASSERT_NE(body->GetConstraintJoint(1), nullptr);
    EXPECT_EQ(body->GetConstraintJoint(0)->GetBodyA(), scene->GetGroundBody());
    body->m_Body->SetAngularVelocity(3.0f);
    // With steps of 0.02 this is 1.2 seconds. A free body would fall about 7 units in that time,
    // while the frozen one may drift by 0.005 at most.
    for (int i = 0; i < 60; ++i)
        ASSERT_TRUE(manager->Simulate(scene, FixedStep()));
    EXPECT_NEAR(body->m_Body->GetPosition().x, 2.0f, 0.005f);
    EXPECT_NEAR(body->m_Body->GetPosition().y, 3.0f, 0.005f);
    // At 3 radians per second the body turns roughly 3.6 in that time, so a limit of 1 shows
    // clearly that rotation stayed free.
    EXPECT_GT(std::fabs(body->m_Body->GetAngle()), 1.0f);

    // Only y frozen: it falls no further but slides along x; static: no joints.
    body->SetConstraints(kFreezePositionY);
    // Changing the constraints removes the joint of the axis that was freed and keeps one for y.
    EXPECT_EQ(body->GetConstraintJoint(0), nullptr);
    ASSERT_NE(body->GetConstraintJoint(1), nullptr);
    body->AddForce(Vector2f(1, 0), kForceModeImpulse);
    for (int i = 0; i < 30; ++i)
        ASSERT_TRUE(manager->Simulate(scene, FixedStep()));
    EXPECT_GT(body->m_Body->GetPosition().x, 2.1f);
    EXPECT_NEAR(body->m_Body->GetPosition().y, 3.0f, 0.005f);
    body->SetBodyType(kRigidbodyStatic);
    EXPECT_EQ(body->GetConstraintJoint(1), nullptr);
    // Counts joints in the whole world, so one that was dropped by the component but left in the
    // solver would be noticed.
    EXPECT_EQ(scene->GetWorld()->GetJointCount(), 0);
}
