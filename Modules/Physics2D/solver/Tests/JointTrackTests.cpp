/*
 * Runs a table of joint set-ups through the physics world and compares one body's end state with
 * recorded numbers. Each entry pairs a function that builds a joint with the pose expected after
 * the run. The runner makes a new world per entry, hangs the heavy body from the ground, lets the
 * entry add its own body and joint, steps the world and reads the light body back. Entries share
 * the constant table but never a world, so one entry's bodies cannot disturb another's. A mismatch
 * prints both poses in the hexadecimal form the table uses.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "Modules/Physics2D/solver/b2JointTypes.h"
#include "Modules/Physics2D/solver/b2World.h"

using namespace b2;

// Every joint kind driven a few hundred steps through the world, its free
// body's pose and speeds compared bit for bit with what this solver gave
// when the values were taken. The steps vary in length, so the warm start's
// scaling by the step ratio takes part; the joints hold bodies of unequal
// mass by anchors off their centres, so both bodies' lever arms count. A
// change in any joint's arithmetic, even its order, shows here.
namespace
{
b2Body* TrackBody(b2World& world, b2BodyType type, b2Vec2 position, float angle = 0.0f, float density = 1.5f)
{
    b2BodyDef def;
    def.type = type;
    def.position = position;
    def.angle = angle;
    b2Body* body = world.CreateBody(&def);
    const b2Vec2 corners[4] = {b2Vec2(-0.5f, -0.25f), b2Vec2(0.5f, -0.25f), b2Vec2(0.5f, 0.25f), b2Vec2(-0.5f, 0.25f)};
    b2PolygonShape box;
    box.Set(corners, 4);
    b2FixtureDef fixture;
    fixture.shape = &box;
    fixture.density = type == b2_dynamicBody ? density : 0.0f;
    body->CreateFixture(&fixture);
    return body;
}

// The table and RunTrack both fill these fields by position, so changing their order means
// changing both.
struct Pose
{
    float x, y, angle, vx, vy, w;
};

struct Track
{
    const char* name;
    // Builds the joint between a static ground, a heavy swinging body and
    // the light one that is recorded; answers the recorded body.
    std::function<b2Body*(b2World&, b2Body* ground, b2Body* heavy)> build;
    // Holds only for the step lengths, iteration counts, gravity and starting bodies set in
    // RunTrack; changing any of those calls for new values in every entry.
    Pose expected;
};

// %a writes a float without rounding, so the printed text can be read back to the same value;
// decimal output with few digits could show two different poses as equal. For example,
// -0x1.c4b7acp-1 is about -0.8842.
std::string Describe(const Pose& p)
{
    char text[256];
    std::snprintf(text, sizeof text, "{%a, %a, %a, %a, %a, %a}", p.x, p.y, p.angle, p.vx, p.vy, p.w);
    return text;
}

// Sets the two bodies and leaves the rest of the definition at its defaults. Which body comes
// first matters: joint angles and offsets are measured for B relative to A, so swapping them turns
// limits and motor speeds around.
template <class Def>
Def Between(b2Body* a, b2Body* b)
{
    Def def;
    def.bodyA = a;
    def.bodyB = b;
    return def;
}

// Built once, on the first call, and kept until the program ends, so the returned reference stays
// valid.
const std::vector<Track>& Tracks()
{
    static const std::vector<Track> tracks = {
        {"revolute with limit and motor",
         [](b2World& world, b2Body*, b2Body* heavy) {
             b2Body* light = TrackBody(world, b2_dynamicBody, b2Vec2(2.5f, 4.0f), 0.3f);
             auto def = Between<b2RevoluteJointDef>(heavy, light);
             // With these anchors and the starting poses, the two joint points begin about 1.4
             // apart, so the solver has a position error to remove from the first step.
             def.localAnchorA = b2Vec2(0.4f, 0.1f);
             def.localAnchorB = b2Vec2(-0.7f, 0.2f);
             def.enableLimit = true;
             // The bodies start at a relative angle of 0.3 - 0.1 = 0.2, inside the limits, and the
             // positive motor speed turns the joint towards the upper one at 0.4.
             def.lowerAngle = -0.6f;
             def.upperAngle = 0.4f;
             def.enableMotor = true;
             def.motorSpeed = 1.5f;
             def.maxMotorTorque = 3.0f;
             world.CreateJoint(&def);
             return light;
         },
         {-0x1.c4b7acp-1, 0x1.6a9704p+1, -0x1.72e78cp+0, -0x1.ebeb92p+1, 0x1.15a76p-1, -0x1.b5d1dp+1}},
        {"revolute with equal limits",
         [](b2World& world, b2Body*, b2Body* heavy) {
             b2Body* light = TrackBody(world, b2_dynamicBody, b2Vec2(2.5f, 4.0f), 0.3f);
             auto def = Between<b2RevoluteJointDef>(heavy, light);
             def.localAnchorA = b2Vec2(0.4f, 0.1f);
             def.localAnchorB = b2Vec2(-0.7f, 0.2f);
             def.enableLimit = true;
             // Equal limits hold the relative angle in both directions. It starts at 0.3 - 0.1 =
             // 0.2, so the limit is met from the beginning.
             def.lowerAngle = 0.2f;
             def.upperAngle = 0.2f;
             world.CreateJoint(&def);
             return light;
         },
         {-0x1.0b4aeap+0, 0x1.732eb8p+1, -0x1.6ce68ap+0, -0x1.7d352p+1, 0x1.c1c878p-1, -0x1.d67aa6p+0}},
        {"prismatic with limit and motor",
         [](b2World& world, b2Body*, b2Body* heavy) {
             b2Body* light = TrackBody(world, b2_dynamicBody, b2Vec2(2.0f, 3.0f), -0.2f);
             auto def = Between<b2PrismaticJointDef>(heavy, light);
             def.localAnchorA = b2Vec2(0.5f, -0.2f);
             def.localAnchorB = b2Vec2(-0.3f, 0.1f);
             // Not of unit length (about 1.118); Box2D normalises the axis when it makes the
             // joint, so only the direction counts.
             def.localAxisA = b2Vec2(1.0f, 0.5f);
             def.referenceAngle = 0.1f;
             def.enableLimit = true;
             // The anchors start about 0.65 along the axis, between the limits, and the negative
             // motor speed drives them towards the lower one.
             def.lowerTranslation = -0.5f;
             def.upperTranslation = 1.2f;
             def.enableMotor = true;
             def.motorSpeed = -2.0f;
             def.maxMotorForce = 8.0f;
             world.CreateJoint(&def);
             return light;
         },
         {-0x1.815c52p+0, 0x1.d3ad2p+1, -0x1.7bc3f4p+0, 0x1.84b1cep-1, -0x1.e16474p-1, 0x1.d6e178p-1}},
        {"prismatic free",
         [](b2World& world, b2Body*, b2Body* heavy) {
             b2Body* light = TrackBody(world, b2_dynamicBody, b2Vec2(2.0f, 3.0f), -0.2f);
             auto def = Between<b2PrismaticJointDef>(heavy, light);
             def.localAnchorA = b2Vec2(0.5f, -0.2f);
             // With no limit or motor nothing stops the slide along this axis, so the light body
             // falls away with it: the recorded end is near (-42, -139).
             def.localAxisA = b2Vec2(0.3f, 1.0f);
             world.CreateJoint(&def);
             return light;
         },
         {-0x1.51ad34p+5, -0x1.167e9cp+7, 0x1.573d18p-10, -0x1.21d836p+3, -0x1.a58fbcp+5, 0x1.63a0a4p-5}},
        {"wheel with spring and motor",
         [](b2World& world, b2Body*, b2Body* heavy) {
             b2Body* light = TrackBody(world, b2_dynamicBody, b2Vec2(1.0f, 3.0f), 0.5f);
             b2WheelJointDef def;
             // Initialize takes the anchor and axis in world coordinates and works out the local
             // ones from the bodies' current poses, so both bodies must already be placed. It also
             // sets the bodies, which is why Between is not used.
             def.Initialize(heavy, light, b2Vec2(1.2f, 3.1f), b2Vec2(0.2f, 1.0f));
             def.enableMotor = true;
             def.motorSpeed = 4.0f;
             def.maxMotorTorque = 2.0f;
             def.frequencyHz = 3.0f;
             def.dampingRatio = 0.4f;
             world.CreateJoint(&def);
             return light;
         },
         {-0x1.db82bp-3, 0x1.0ea526p+1, 0x1.57010ep+4, -0x1.be592ap+1, 0x1.d0372cp-4, 0x1.2abefep+1}},
        {"weld, soft",
         [](b2World& world, b2Body*, b2Body* heavy) {
             b2Body* light = TrackBody(world, b2_dynamicBody, b2Vec2(1.5f, 4.5f), 0.2f);
             auto def = Between<b2WeldJointDef>(heavy, light);
             def.localAnchorA = b2Vec2(0.5f, 0.25f);
             def.localAnchorB = b2Vec2(-0.5f, -0.25f);
             // The relative angle starts at 0.2 - 0.1 = 0.1, which is 0.2 away from this
             // reference, so the spring is loaded at the start.
             def.referenceAngle = -0.1f;
             def.frequencyHz = 2.0f;
             def.dampingRatio = 0.3f;
             world.CreateJoint(&def);
             return light;
         },
         {-0x1.ca4d0ep-1, 0x1.7c3908p+1, -0x1.1074p+1, -0x1.27dddap+1, 0x1.14016ep-1, -0x1.52ab74p+0}},
        {"weld, rigid",
         [](b2World& world, b2Body*, b2Body* heavy) {
             b2Body* light = TrackBody(world, b2_dynamicBody, b2Vec2(1.5f, 4.5f), 0.2f);
             auto def = Between<b2WeldJointDef>(heavy, light);
             def.localAnchorA = b2Vec2(0.5f, 0.25f);
             def.localAnchorB = b2Vec2(-0.5f, -0.25f);
             // Again 0.2 away from the starting 0.1, but on the other side. The frequency keeps
             // its default of zero, which makes the weld rigid.
             def.referenceAngle = 0.3f;
             world.CreateJoint(&def);
             return light;
         },
         {-0x1.b6e5ep-1, 0x1.914d8ap+1, -0x1.9fb4d6p+0, -0x1.24b27ap+0, 0x1.1bc8d8p-2, -0x1.aaddfp-1}},
        {"distance, soft",
         [](b2World& world, b2Body*, b2Body* heavy) {
             b2Body* light = TrackBody(world, b2_dynamicBody, b2Vec2(3.0f, 3.5f), 0.4f);
             auto def = Between<b2DistanceJointDef>(heavy, light);
             def.localAnchorA = b2Vec2(0.5f, 0.0f);
             def.localAnchorB = b2Vec2(-0.4f, 0.2f);
             // The anchors start about 2.12 apart, so the spring begins stretched by about 0.62.
             def.length = 1.5f;
             def.frequencyHz = 4.0f;
             def.dampingRatio = 0.5f;
             world.CreateJoint(&def);
             return light;
         },
         {-0x1.2b6a6ap+0, 0x1.15ee98p+1, -0x1.b3e73ap+0, 0x1.6179c8p+1, -0x1.94859p+1, -0x1.dae1bp-4}},
        {"distance, rigid",
         [](b2World& world, b2Body*, b2Body* heavy) {
             b2Body* light = TrackBody(world, b2_dynamicBody, b2Vec2(3.0f, 3.5f), 0.4f);
             auto def = Between<b2DistanceJointDef>(heavy, light);
             def.localAnchorA = b2Vec2(0.5f, 0.0f);
             def.localAnchorB = b2Vec2(-0.4f, 0.2f);
             // Shorter than the starting 2.12, so the rigid joint has about 0.12 to correct at
             // once.
             def.length = 2.0f;
             world.CreateJoint(&def);
             return light;
         },
         {-0x1.7983cep+1, 0x1.9b2002p+1, -0x1.72745ap+1, 0x1.da8ffp-1, -0x1.04744ap-1, 0x1.c78cdap-3}},
        {"rope",
         [](b2World& world, b2Body*, b2Body* heavy) {
             b2Body* light = TrackBody(world, b2_dynamicBody, b2Vec2(2.0f, 5.0f), 0.1f);
             auto def = Between<b2RopeJointDef>(heavy, light);
             def.localAnchorA = b2Vec2(0.5f, 0.1f);
             def.localAnchorB = b2Vec2(-0.3f, 0.0f);
             // The anchors start about 1.46 apart, so the rope begins slack and pulls only once
             // the bodies have drawn it out to 1.8.
             def.maxLength = 1.8f;
             world.CreateJoint(&def);
             return light;
         },
         {-0x1.1917acp+1, 0x1.782d3ap+1, -0x1.076f16p+2, 0x1.2d7d08p+1, -0x1.2b49fep+1, 0x1.cd8ea4p+0}},
        {"pulley",
         [](b2World& world, b2Body*, b2Body* heavy) {
             b2Body* light = TrackBody(world, b2_dynamicBody, b2Vec2(3.0f, 2.0f), 0.2f);
             auto def = Between<b2PulleyJointDef>(heavy, light);
             def.groundAnchorA = b2Vec2(0.0f, 8.0f);
             def.groundAnchorB = b2Vec2(3.0f, 8.0f);
             def.localAnchorA = b2Vec2(0.2f, 0.1f);
             def.localAnchorB = b2Vec2(-0.1f, 0.2f);
             def.lengthA = 3.5f;
             def.lengthB = 6.0f;
             // The pulley keeps lengthA + ratio * lengthB constant, here 3.5 + 1.5 * 6 = 12.5. The
             // starting poses give about 12.62, so there is a small error to correct.
             def.ratio = 1.5f;
             // Box2D's pulley definition turns this on by default, unlike the other joints, so it
             // is switched off by hand.
             def.collideConnected = false;
             world.CreateJoint(&def);
             return light;
         },
         {0x1.7eaa7p+1, 0x1.2c7212p+1, -0x1.e2ad62p-4, -0x1.4c3ceap-4, 0x1.e7476ep-4, 0x1.8de2cp+1}},
        {"mouse",
         [](b2World& world, b2Body* ground, b2Body*) {
             b2Body* light = TrackBody(world, b2_dynamicBody, b2Vec2(-3.0f, 1.0f), 0.6f);
             auto def = Between<b2MouseJointDef>(ground, light);
             // The recorded end pose puts the anchor at about (-1.00, 1.97), just below this
             // target. The force limit of 40 is well above the body's weight of 0.75 * 10 = 7.5,
             // so the spring can carry it.
             def.target = b2Vec2(-1.0f, 2.0f);
             def.localAnchorB = b2Vec2(0.4f, 0.1f);
             def.maxForce = 40.0f;
             def.frequencyHz = 3.0f;
             def.dampingRatio = 0.5f;
             world.CreateJoint(&def);
             return light;
         },
         {-0x1.000e8ap+0, 0x1.8e9d16p+0, 0x1.540848p+0, 0x1.26989cp-1, -0x1.edb16p-7, 0x1.564d0ap+0}},
        {"friction",
         [](b2World& world, b2Body*, b2Body* heavy) {
             b2Body* light = TrackBody(world, b2_dynamicBody, b2Vec2(1.0f, 4.0f), 0.2f);
             // Starting speeds give both the force and the torque of the joint some motion to
             // brake.
             light->SetLinearVelocity(b2Vec2(3.0f, 1.0f));
             light->SetAngularVelocity(-4.0f);
             auto def = Between<b2FrictionJointDef>(heavy, light);
             def.localAnchorA = b2Vec2(0.3f, 0.0f);
             def.localAnchorB = b2Vec2(-0.2f, 0.1f);
             // Less than the light body's weight of 7.5, so friction slows the fall but cannot
             // hold it, and the force limit stays in play.
             def.maxForce = 6.0f;
             def.maxTorque = 1.5f;
             world.CreateJoint(&def);
             return light;
         },
         {-0x1.e39622p-5, -0x1.01fa98p+5, -0x1.8ff41ap-1, -0x1.020fc4p+0, -0x1.80601cp+3, -0x1.406d18p-1}},
        {"motor",
         [](b2World& world, b2Body*, b2Body* heavy) {
             b2Body* light = TrackBody(world, b2_dynamicBody, b2Vec2(2.0f, 4.0f), 0.2f);
             auto def = Between<b2MotorJointDef>(heavy, light);
             // The place of B's origin that the motor aims for, in A's frame. As A swings, the
             // target swings with it.
             def.linearOffset = b2Vec2(1.5f, -0.5f);
             def.angularOffset = 0.8f;
             def.maxForce = 20.0f;
             def.maxTorque = 4.0f;
             def.correctionFactor = 0.4f;
             world.CreateJoint(&def);
             return light;
         },
         {-0x1.de3e08p-1, 0x1.26c47p+1, -0x1.f6c8e6p-2, 0x1.1caefcp-1, -0x1.692872p-3, 0x1.d798fep-2}},
    };
    return tracks;
}

// Builds one world, steps it and returns the light body's state. The ground, the heavy body and
// the pivot come before the entry's own joint; the solver works through joints one after another,
// so changing the order of creation can change the last bits.
Pose RunTrack(const Track& track, int steps)
{
    b2World world(b2Vec2(0.0f, -10.0f));
    b2Body* ground = TrackBody(world, b2_staticBody, b2Vec2(0.0f, 0.0f));
    // A heavy pendulum on a pivot, so both joint bodies move.
    b2Body* heavy = TrackBody(world, b2_dynamicBody, b2Vec2(0.0f, 4.0f), 0.1f, 6.0f);
    b2RevoluteJointDef pivot = Between<b2RevoluteJointDef>(ground, heavy);
    // The heavy body starts tilted by 0.1, which leaves its pivot point about 0.07 from the
    // ground's anchor, so the pivot too has an error to correct.
    pivot.localAnchorA = b2Vec2(-0.5f, 4.5f);
    pivot.localAnchorB = b2Vec2(-0.5f, 0.5f);
    world.CreateJoint(&pivot);
    b2Body* light = track.build(world, ground, heavy);
    // A body put to sleep would stop moving and its speeds would no longer come from the joint.
    world.SetAllowSleeping(false);
    // Two steps of 1/60 are followed by one of 1/45, so the ratio to the previous step runs
    // through 1, 4/3 and 3/4. Over 300 steps that is about 5.6 seconds.
    for (int i = 0; i < steps; ++i)
        world.Step(i % 3 == 2 ? 1.0f / 45.0f : 1.0f / 60.0f, 8, 3);
    const b2Vec2 p = light->GetPosition(), v = light->GetLinearVelocity();
    return {p.x, p.y, light->GetAngle(), v.x, v.y, light->GetAngularVelocity()};
}
}

TEST(SolverJointTracks, EveryKindFollowsItsRecordedTrackBitForBit)
{
    for (const Track& track : Tracks())
    {
        const Pose got = RunTrack(track, 300);
        const Pose& want = track.expected;
        // Exact comparison on purpose, with no tolerance. A NaN in any field compares unequal and
        // fails the entry.
        const bool same = got.x == want.x && got.y == want.y && got.angle == want.angle && got.vx == want.vx &&
                          got.vy == want.vy && got.w == want.w;
        // EXPECT rather than ASSERT, so one run reports every joint kind that has moved, not just
        // the first.
        EXPECT_TRUE(same) << track.name << ": " << Describe(got) << ", recorded " << Describe(want);
    }
}
