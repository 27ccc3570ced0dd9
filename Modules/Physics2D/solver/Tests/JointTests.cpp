/*
 * Checks each joint kind by solving it alone, then lets several joints hold bodies in a stepped
 * world. A test builds two bodies and a joint, wraps the joint in JointSolve, changes the copied
 * positions or velocities where it needs to, and calls InitVelocityConstraints before the velocity
 * or position solve. The solve writes to the copies and leaves the bodies alone, while impulses
 * stay in the joint from one call to the next. That is how warm starting and limit states can be
 * observed without a step.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "Modules/Physics2D/solver/Tests/SolverTestSupport.h"
#include "Modules/Physics2D/solver/b2ContactSolver.h"
#include "Modules/Physics2D/solver/b2JointTypes.h"
#include "Modules/Physics2D/solver/b2World.h"

using namespace b2;

namespace
{
constexpr float kJointStep = 1.0f / 60.0f;

// With density 1 and the default radius the mass is about 0.785. With fixedRotation the body has
// no inverse inertia, so torques cannot turn it.
b2Body* MakeJointBody(b2World& world, b2BodyType type, b2Vec2 position, float radius = 0.5f, bool fixedRotation = false)
{
    b2BodyDef def;
    def.type = type;
    def.position = position;
    def.fixedRotation = fixedRotation;
    b2Body* body = world.CreateBody(&def);
    b2CircleShape circle;
    circle.m_radius = radius;
    b2FixtureDef fixture;
    fixture.shape = &circle;
    fixture.density = 1.0f;
    body->CreateFixture(&fixture);
    return body;
}

// One joint solved by hand: the two bodies' positions and velocities in the
// solver's arrays, one step's data.
struct JointSolve
{
    explicit JointSolve(b2Joint* j) : joint(j)
    {
        // Ties body A to slot 0 and body B to slot 1, the order in which Load fills the arrays.
        joint->m_indexA = 0;
        joint->m_indexB = 1;
        data.step.dt = kJointStep;
        data.step.inv_dt = 1.0f / kJointStep;
        // A ratio of 1 carries impulses over unscaled, so a kept impulse can be compared with its
        // earlier value.
        data.step.dtRatio = 1.0f;
        data.step.velocityIterations = 8;
        data.step.positionIterations = 3;
        data.step.warmStarting = true;
        data.positions = positions;
        data.velocities = velocities;
        Load();
    }
    // Brings the arrays back to the bodies' present state. It does not touch the impulses stored
    // in the joint, so a solve after Load can still be warm.
    void Load()
    {
        const b2Body* bodies[2] = {joint->GetBodyA(), joint->GetBodyB()};
        for (int i = 0; i < 2; ++i)
        {
            positions[i].c = bodies[i]->GetWorldCenter();
            positions[i].a = bodies[i]->GetAngle();
            velocities[i].v = bodies[i]->GetLinearVelocity();
            velocities[i].w = bodies[i]->GetAngularVelocity();
        }
    }
    b2Joint* joint;
    b2Position positions[2];
    b2Velocity velocities[2];
    b2SolverData data;
};

class SolverJoints : public ::testing::Test
{
protected:
    std::unique_ptr<b2World> world = std::make_unique<b2World>(b2Vec2(0, 0));
};
}

TEST_F(SolverJoints, TheFactoryMakesEveryKindButTheGearJoint)
{
    b2Body* a = MakeJointBody(*world, b2_staticBody, b2Vec2(0, 0));
    b2Body* b = MakeJointBody(*world, b2_dynamicBody, b2Vec2(2, 0));
    struct Case
    {
        int32_t type;
        bool made;
    };
    // Runs past both ends of the valid kinds: 0, 12 and -1 have to be refused just like 6, the
    // gear joint.
    const Case cases[] = {{0, false}, {1, true}, {2, true}, {3, true}, {4, true}, {5, true}, {6, false},
                          {7, true},  {8, true}, {9, true}, {10, true}, {11, true}, {12, false}, {-1, false}};
    // Each kind is made from its own definition: the factory reads the one
    // the type names, and a smaller one would be read past its end.
    auto create = [&](int32_t type) -> b2Joint*
    {
        // A generic lambda, so def keeps its full derived type and CreateJoint gets a pointer to a
        // complete definition. Writing the type matters in the default branch, where the base
        // definition has to carry the refused number.
        auto make = [&](auto def)
        {
            def.type = type;
            def.bodyA = a;
            def.bodyB = b;
            return world->CreateJoint(&def);
        };
        switch (type)
        {
            case e_revoluteJoint: return make(b2RevoluteJointDef());
            case e_prismaticJoint: return make(b2PrismaticJointDef());
            case e_distanceJoint: return make(b2DistanceJointDef());
            case e_pulleyJoint: return make(b2PulleyJointDef());
            case e_mouseJoint: return make(b2MouseJointDef());
            case e_wheelJoint: return make(b2WheelJointDef());
            case e_weldJoint: return make(b2WeldJointDef());
            case e_frictionJoint: return make(b2FrictionJointDef());
            case e_ropeJoint: return make(b2RopeJointDef());
            case e_motorJoint: return make(b2MotorJointDef());
            // The base definition is enough here, as these numbers must be turned down before any
            // kind's own fields are read.
            default: return make(b2JointDef());
        }
    };
    for (const Case& c : cases)
    {
        b2Joint* joint = create(c.type);
        EXPECT_EQ(joint != nullptr, c.made) << c.type;
        if (joint != nullptr)
        {
            EXPECT_EQ(joint->GetType(), c.type);
            // Destroyed at once, so that the joint count at the end shows whether something was
            // left behind.
            world->DestroyJoint(joint);
        }
    }
    // Here the type is not written, so it has to come from the definition's constructor. The cast
    // then checks the class itself, beyond the type number.
    b2PulleyJointDef pulley;
    pulley.bodyA = a;
    pulley.bodyB = b;
    b2Joint* joint = world->CreateJoint(&pulley);
    EXPECT_NE(dynamic_cast<b2PulleyJoint*>(joint), nullptr);
    world->DestroyJoint(joint);
    EXPECT_EQ(world->GetJointCount(), 0);
}

TEST_F(SolverJoints, RevoluteLimitStatesAndTheirImpulses)
{
    b2Body* a = MakeJointBody(*world, b2_staticBody, b2Vec2(0, 0));
    b2Body* b = MakeJointBody(*world, b2_dynamicBody, b2Vec2(1, 0));
    b2RevoluteJointDef def;
    def.bodyA = a;
    def.bodyB = b;
    def.localAnchorA = b2Vec2(0, 0);
    // Body B is at (1, 0), so its anchor falls on the origin, where body A's anchor is: the joint
    // starts without a position error.
    def.localAnchorB = b2Vec2(-1, 0);
    def.enableLimit = true;
    def.lowerAngle = 0.1f;
    // The angular slop is 2 degrees, about 0.0349, so bounds up to about 0.0698 apart count as one
    // angle.
    def.upperAngle = 0.1f + 0.06f;  // under twice the angular slop: equal
    auto* equal = static_cast<b2RevoluteJoint*>(world->CreateJoint(&def));
    JointSolve solve(equal);
    b->SetAngularVelocity(3.0f);
    // The constructor loaded the arrays before the velocity was set, so they are read again.
    solve.Load();
    equal->InitVelocityConstraints(solve.data);
    EXPECT_EQ(equal->GetLimitState(), e_equalLimits);
    equal->SolveVelocityConstraints(solve.data);
    const float held = equal->GetImpulse().z;
    EXPECT_NE(held, 0.0f);
    // With equal limits the state follows from the bounds alone, not from the angle. The state
    // does not change and the impulse survives.
    solve.positions[1].a = 2.0f;  // far past both bounds: still equal, impulse kept
    equal->InitVelocityConstraints(solve.data);
    EXPECT_EQ(equal->GetLimitState(), e_equalLimits);
    EXPECT_FLOAT_EQ(equal->GetImpulse().z, held);
    world->DestroyJoint(equal);

    // Crossing the lower bound resets the limit impulse once; staying there accumulates.
    def.lowerAngle = -0.5f;
    def.upperAngle = 0.5f;
    auto* limited = static_cast<b2RevoluteJoint*>(world->CreateJoint(&def));
    JointSolve lim(limited);
    // 0.1 below the lower bound and still turning away from the allowed range.
    lim.positions[1].a = -0.6f;
    lim.velocities[1].w = -2.0f;
    limited->InitVelocityConstraints(lim.data);
    EXPECT_EQ(limited->GetLimitState(), e_atLowerLimit);
    // The state has just changed from inactive to the lower limit, so an impulse from another
    // state must not be carried in.
    EXPECT_EQ(limited->GetImpulse().z, 0.0f);
    limited->SolveVelocityConstraints(lim.data);
    const float first = limited->GetImpulse().z;
    EXPECT_GT(first, 0.0f) << "the limit pushes back";
    // Same state as last time: the impulse is kept and applied again as the warm start.
    limited->InitVelocityConstraints(lim.data);
    EXPECT_FLOAT_EQ(limited->GetImpulse().z, first) << "still at the bound: no reset";
    // The warm start and the solve have changed this velocity, so it is set again to make the
    // limit work a second time.
    lim.velocities[1].w = -2.0f;  // still pressing into the bound
    limited->SolveVelocityConstraints(lim.data);
    EXPECT_GT(limited->GetImpulse().z, first);
    // Back between the bounds, where the limit must let go of what it had accumulated.
    lim.positions[1].a = 0.0f;
    limited->InitVelocityConstraints(lim.data);
    EXPECT_EQ(limited->GetLimitState(), e_inactiveLimit);
    EXPECT_EQ(limited->GetImpulse().z, 0.0f);
    world->DestroyJoint(limited);

    // Neither body can turn: the motor and the limit are ignored.
    b2Body* c = MakeJointBody(*world, b2_dynamicBody, b2Vec2(1, 0), 0.5f, true);
    def.bodyB = c;
    def.enableMotor = true;
    def.motorSpeed = 5.0f;
    def.maxMotorTorque = 100.0f;
    auto* stiff = static_cast<b2RevoluteJoint*>(world->CreateJoint(&def));
    JointSolve fixedSolve(stiff);
    // Below the lower bound of -0.5, and the motor is on as well: both would act if one of the
    // bodies could turn.
    fixedSolve.positions[1].a = -0.6f;
    stiff->InitVelocityConstraints(fixedSolve.data);
    EXPECT_EQ(stiff->GetLimitState(), e_inactiveLimit);
    stiff->SolveVelocityConstraints(fixedSolve.data);
    EXPECT_EQ(stiff->GetMotorImpulse(), 0.0f);
    EXPECT_EQ(fixedSolve.velocities[1].w, 0.0f);
}

TEST_F(SolverJoints, RevolutePositionSolveReportsWithinTheSlops)
{
    b2Body* a = MakeJointBody(*world, b2_staticBody, b2Vec2(0, 0));
    b2Body* b = MakeJointBody(*world, b2_dynamicBody, b2Vec2(1, 0));
    b2RevoluteJointDef def;
    def.bodyA = a;
    def.bodyB = b;
    def.localAnchorB = b2Vec2(-1, 0);
    b2Joint* joint = world->CreateJoint(&def);
    JointSolve solve(joint);
    joint->InitVelocityConstraints(solve.data);
    // The gap is the distance between the two anchors. The linear slop is 0.005, so 0.004 is
    // accepted and 0.006 is not.
    struct Case
    {
        float gap;
        bool within;
    };
    for (const Case& c : {Case{0.0f, true}, Case{0.004f, true}, Case{0.006f, false}, Case{0.1f, false}})
    {
        // A solve moves the positions, so each case starts again from the bodies before its gap is
        // set.
        solve.Load();
        solve.positions[1].c = b2Vec2(1.0f + c.gap, 0.0f);
        EXPECT_EQ(joint->SolvePositionConstraints(solve.data), c.within) << c.gap;
    }
}

TEST_F(SolverJoints, AxesOfPrismaticAndWheelJointsAndTheWheelsColdStart)
{
    b2Body* a = MakeJointBody(*world, b2_staticBody, b2Vec2(0, 0));
    b2Body* b = MakeJointBody(*world, b2_dynamicBody, b2Vec2(0, 1));
    b2PrismaticJointDef prismatic;
    prismatic.bodyA = a;
    prismatic.bodyB = b;
    // The length of 2 is deliberate: the prismatic joint normalises the axis to (0, 1), while the
    // wheel joint below keeps it as given.
    prismatic.localAxisA = b2Vec2(0, 2);
    auto* slider = static_cast<b2PrismaticJoint*>(world->CreateJoint(&prismatic));
    EXPECT_EQ(slider->GetLocalAxisA(), b2Vec2(0, 1));

    b2WheelJointDef wheel;
    wheel.bodyA = a;
    wheel.bodyB = b;
    wheel.localAxisA = b2Vec2(0, 2);
    wheel.frequencyHz = 0.0f;
    auto* axle = static_cast<b2WheelJoint*>(world->CreateJoint(&wheel));
    EXPECT_EQ(axle->GetLocalAxisA(), b2Vec2(0, 2));

    // Without a spring or a motor every step starts from zero impulses.
    JointSolve solve(axle);
    // At a right angle to the axis, the direction in which a wheel joint blocks motion, so the
    // solve must build up an impulse.
    solve.velocities[1].v = b2Vec2(3, 0);
    axle->InitVelocityConstraints(solve.data);
    axle->SolveVelocityConstraints(solve.data);
    EXPECT_NE(axle->GetImpulse(), 0.0f);
    solve.Load();
    // The impulse from the solve above is still in the joint at this point. Although warmStarting
    // is on, Init clears it.
    axle->InitVelocityConstraints(solve.data);
    EXPECT_EQ(axle->GetImpulse(), 0.0f);
    EXPECT_EQ(axle->GetSpringImpulse(), 0.0f);
    EXPECT_EQ(axle->GetMotorImpulse(), 0.0f);
    // The body itself never moved, so Load brought back zero; a warm start would have shown up
    // here as a velocity.
    EXPECT_EQ(solve.velocities[1].v, b2Vec2(0, 0)) << "no warm start moved the body";
}

TEST_F(SolverJoints, DistanceRopeAndPulleyCorrections)
{
    b2Body* a = MakeJointBody(*world, b2_staticBody, b2Vec2(0, 0));
    b2Body* b = MakeJointBody(*world, b2_dynamicBody, b2Vec2(2, 0));

    // A spring never corrects positions; a rigid rod corrects at most 0.2.
    b2DistanceJointDef rod;
    rod.bodyA = a;
    rod.bodyB = b;
    // The bodies are 2 apart, so a length of 1 is an error of 1, large enough to run into the cap.
    rod.length = 1.0f;
    // Any frequency above zero makes the rod a spring, which stretches by design and so reports
    // its position as solved.
    rod.frequencyHz = 2.0f;
    b2Joint* spring = world->CreateJoint(&rod);
    JointSolve springSolve(spring);
    spring->InitVelocityConstraints(springSolve.data);
    EXPECT_TRUE(spring->SolvePositionConstraints(springSolve.data));
    EXPECT_EQ(springSolve.positions[1].c, b->GetWorldCenter());
    world->DestroyJoint(spring);
    rod.frequencyHz = 0.0f;
    b2Joint* rigid = world->CreateJoint(&rod);
    JointSolve rigidSolve(rigid);
    rigid->InitVelocityConstraints(rigidSolve.data);
    EXPECT_FALSE(rigid->SolvePositionConstraints(rigidSolve.data));
    // Body A is static, so body B takes the whole correction: 2 - 0.2 = 1.8. An error of 0.8
    // remains, hence the false above.
    EXPECT_NEAR(rigidSolve.positions[1].c.x, 1.8f, 1e-5f);
    world->DestroyJoint(rigid);

    // A slack rope exerts nothing; one stretched by 0.3 closes 0.2 per iteration.
    b2RopeJointDef rope;
    rope.bodyA = a;
    rope.bodyB = b;
    rope.localAnchorA = rope.localAnchorB = b2Vec2(0, 0);
    rope.maxLength = 3.0f;
    auto* slack = static_cast<b2RopeJoint*>(world->CreateJoint(&rope));
    JointSolve slackSolve(slack);
    // Moving apart at 1 adds about 0.017 in one step. The rope has 1 to spare, so it is still
    // slack afterwards.
    slackSolve.velocities[1].v = b2Vec2(1, 0);
    slack->InitVelocityConstraints(slackSolve.data);
    slack->SolveVelocityConstraints(slackSolve.data);
    EXPECT_EQ(slack->GetImpulse(), 0.0f);
    EXPECT_EQ(slackSolve.velocities[1].v, b2Vec2(1, 0));
    world->DestroyJoint(slack);
    rope.maxLength = 1.7f;
    auto* taut = static_cast<b2RopeJoint*>(world->CreateJoint(&rope));
    JointSolve tautSolve(taut);
    taut->InitVelocityConstraints(tautSolve.data);
    EXPECT_EQ(taut->GetLimitState(), e_atUpperLimit);
    EXPECT_FALSE(taut->SolvePositionConstraints(tautSolve.data));
    // Stretched by 2 - 1.7 = 0.3 and closed by the cap of 0.2, with 0.1 left for the next
    // iteration.
    EXPECT_NEAR(tautSolve.positions[1].c.x, 1.8f, 1e-5f);
    world->DestroyJoint(taut);

    // Coinciding anchors: no direction, no mass, no impulse, no velocity change.
    b2Body* c = MakeJointBody(*world, b2_dynamicBody, b2Vec2(0, 0));
    rope.bodyB = c;
    rope.maxLength = 1.0f;
    auto* knot = static_cast<b2RopeJoint*>(world->CreateJoint(&rope));
    JointSolve knotSolve(knot);
    knotSolve.velocities[1].v = b2Vec2(0, 4);
    knot->InitVelocityConstraints(knotSolve.data);
    knot->SolveVelocityConstraints(knotSolve.data);
    EXPECT_EQ(knot->GetDirection(), b2Vec2(0, 0));
    EXPECT_EQ(knot->GetMass(), 0.0f);
    EXPECT_EQ(knot->GetImpulse(), 0.0f);
    EXPECT_EQ(knotSolve.velocities[1].v, b2Vec2(0, 4));
    // The rod still has the frequency of 0 set above, so this is the rigid form meeting the same
    // zero distance.
    rod.bodyB = c;
    auto* point = static_cast<b2DistanceJoint*>(world->CreateJoint(&rod));
    JointSolve pointSolve(point);
    pointSolve.velocities[1].v = b2Vec2(0, 4);
    point->InitVelocityConstraints(pointSolve.data);
    point->SolveVelocityConstraints(pointSolve.data);
    EXPECT_EQ(point->GetDirection(), b2Vec2(0, 0));
    EXPECT_EQ(pointSolve.velocities[1].v, b2Vec2(0, 4));

    // Pulley anchors within 0.05 of their ground anchors have no direction.
    b2PulleyJointDef pulley;
    // Body A is at (2, 0) and body B at the origin, each 0.04 from its own ground anchor.
    pulley.bodyA = b;
    pulley.bodyB = c;
    pulley.localAnchorA = pulley.localAnchorB = b2Vec2(0, 0);
    pulley.groundAnchorA = b2Vec2(2.0f, 0.04f);
    pulley.groundAnchorB = b2Vec2(0.0f, -0.04f);
    pulley.lengthA = pulley.lengthB = 1.0f;
    auto* hoist = static_cast<b2PulleyJoint*>(world->CreateJoint(&pulley));
    JointSolve hoistSolve(hoist);
    hoistSolve.velocities[0].v = b2Vec2(0, 1);
    hoist->InitVelocityConstraints(hoistSolve.data);
    hoist->SolveVelocityConstraints(hoistSolve.data);
    // Without a direction on either side there is nothing to pull along, and the velocity of body
    // A passes through unchanged.
    EXPECT_EQ(hoist->GetImpulse(), 0.0f);
    EXPECT_EQ(hoistSolve.velocities[0].v, b2Vec2(0, 1));
    // The lengths come from the definition, 1 + 1, and not from the present distances of 0.04.
    EXPECT_EQ(hoist->GetLengthA() + hoist->GetLengthB(), 2.0f);
    // Ground anchors are world points, so they move with the origin: (2, 0.04) minus (1, 2) is (1,
    // -1.96).
    hoist->ShiftOrigin(b2Vec2(1, 2));
    EXPECT_EQ(hoist->GetGroundAnchorA(), b2Vec2(1.0f, 0.04f - 2.0f));
}

TEST_F(SolverJoints, MouseFrictionAndMotorJoints)
{
    b2Body* ground = MakeJointBody(*world, b2_staticBody, b2Vec2(0, 0));
    b2Body* b = MakeJointBody(*world, b2_dynamicBody, b2Vec2(1, 0));

    b2MouseJointDef mouse;
    mouse.bodyA = ground;
    mouse.bodyB = b;
    mouse.target = b2Vec2(3, 1);
    // A frequency of 0 removes both stiffness and damping, and the softness is a reciprocal of
    // those two, so the zero has to be caught or infinities reach the velocity.
    mouse.frequencyHz = 0.0f;
    mouse.maxForce = 100.0f;
    auto* drag = static_cast<b2MouseJoint*>(world->CreateJoint(&mouse));
    JointSolve dragSolve(drag);
    drag->InitVelocityConstraints(dragSolve.data);
    drag->SolveVelocityConstraints(dragSolve.data);
    EXPECT_TRUE(std::isfinite(drag->GetGamma()) && std::isfinite(drag->GetBeta()));
    EXPECT_TRUE(dragSolve.velocities[1].v.IsValid());
    // This joint pulls at a point and passes on no torque.
    EXPECT_EQ(drag->GetReactionTorque(60.0f), 0.0f);
    drag->ShiftOrigin(b2Vec2(1, 2));
    // The target is a world point: (3, 1) minus (1, 2). It also serves as anchor A, which is why
    // the two agree.
    EXPECT_EQ(drag->GetTarget(), b2Vec2(2, -1));
    EXPECT_EQ(drag->GetAnchorA(), b2Vec2(2, -1));
    world->DestroyJoint(drag);

    // The maximum force and torque stay at their default of 0, so whatever impulse the solve
    // computes is clamped to nothing.
    b2FrictionJointDef friction;
    friction.bodyA = ground;
    friction.bodyB = b;
    b2Joint* rub = world->CreateJoint(&friction);
    JointSolve rubSolve(rub);
    rubSolve.velocities[1].v = b2Vec2(2, -1);
    rubSolve.velocities[1].w = 3.0f;
    rub->InitVelocityConstraints(rubSolve.data);
    rub->SolveVelocityConstraints(rubSolve.data);
    EXPECT_EQ(rubSolve.velocities[1].v, b2Vec2(2, -1)) << "zero maximums exert nothing";
    EXPECT_EQ(rubSolve.velocities[1].w, 3.0f);
    world->DestroyJoint(rub);

    // Without correction a motor joint only damps the relative motion.
    b2MotorJointDef motor;
    motor.bodyA = ground;
    motor.bodyB = b;
    // With a factor of 0 the position error does not enter the solve, so the offset of (5, 5)
    // exerts no pull.
    motor.correctionFactor = 0.0f;
    // Caps the impulse at 1000 / 60, about 16.7 per step. Stopping a body of mass 0.785 from speed
    // 1 needs far less, so the cap does not interfere.
    motor.maxForce = 1000.0f;
    motor.maxTorque = 1000.0f;
    motor.linearOffset = b2Vec2(5, 5);
    b2Joint* drive = world->CreateJoint(&motor);
    JointSolve driveSolve(drive);
    drive->InitVelocityConstraints(driveSolve.data);
    drive->SolveVelocityConstraints(driveSolve.data);
    EXPECT_NEAR(driveSolve.velocities[1].v.Length(), 0.0f, 1e-6f) << "at rest it stays at rest, far from its offset";
    // A second solve without another Init: the masses and accumulated impulses from above remain
    // in use.
    driveSolve.velocities[1].v = b2Vec2(1, 0);
    drive->SolveVelocityConstraints(driveSolve.data);
    EXPECT_LT(driveSolve.velocities[1].v.Length(), 1.0f);
}

TEST_F(SolverJoints, JointsHoldOverManySteps)
{
    // Replaces the fixture's world, which has no gravity; here the joints have to carry weight.
    world = std::make_unique<b2World>(b2Vec2(0, -10));
    b2Body* ground = MakeJointBody(*world, b2_staticBody, b2Vec2(0, 0));

    // A pendulum on a revolute joint keeps its length.
    b2Body* bob = MakeJointBody(*world, b2_dynamicBody, b2Vec2(2, 5), 0.25f);
    b2RevoluteJointDef pivot;
    pivot.bodyA = ground;
    pivot.bodyB = bob;
    pivot.localAnchorA = b2Vec2(0, 5);
    // The bob is at (2, 5), so this anchor is at (0, 5) in the world, on the ground's anchor, and
    // the length to keep is 2.
    pivot.localAnchorB = b2Vec2(-2, 0);
    world->CreateJoint(&pivot);

    // Locked on both axes by two wheel joints: it only turns.
    b2Body* spinner = MakeJointBody(*world, b2_dynamicBody, b2Vec2(10, 3));
    spinner->SetAngularVelocity(2.0f);
    // A wheel joint stops motion across its axis and leaves the way along it free. The axis (0, 1)
    // holds x, the axis (1, 0) holds y, and neither holds the angle.
    for (const b2Vec2& axis : {b2Vec2(0, 1), b2Vec2(1, 0)})
    {
        b2WheelJointDef lock;
        lock.Initialize(ground, spinner, spinner->GetWorldCenter(), axis);
        // Set after Initialize. With no spring nothing acts along a joint's own axis, so each
        // direction is held by the other joint.
        lock.frequencyHz = 0.0f;
        lock.dampingRatio = 0.7f;
        lock.collideConnected = true;
        world->CreateJoint(&lock);
    }

    // A box welded to the ground keeps its place and angle.
    b2Body* welded = MakeJointBody(*world, b2_dynamicBody, b2Vec2(-5, 2));
    b2WeldJointDef weld;
    weld.bodyA = ground;
    weld.bodyB = welded;
    weld.localAnchorA = b2Vec2(-4, 2);
    // (-5, 2) plus (1, 0) is (-4, 2), the ground's anchor, so the weld starts without an error.
    weld.localAnchorB = b2Vec2(1, 0);
    world->CreateJoint(&weld);

    // A slider stops at its upper translation.
    b2Body* slider = MakeJointBody(*world, b2_dynamicBody, b2Vec2(20, 0));
    b2PrismaticJointDef rail;
    rail.bodyA = ground;
    rail.bodyB = slider;
    rail.localAnchorA = b2Vec2(20, 0);
    // The axis points down, so falling counts as positive translation and the upper bound of 1.5
    // is reached at y = -1.5.
    rail.localAxisA = b2Vec2(0, -1);
    rail.enableLimit = true;
    rail.lowerTranslation = 0.0f;
    rail.upperTranslation = 1.5f;
    world->CreateJoint(&rail);

    // The largest error over the whole run is kept, so a joint that gives way for a moment and
    // recovers still fails.
    float worstLength = 0.0f, worstGap = 0.0f, worstAngle = 0.0f, worstDrift = 0.0f;
    // 600 steps are 10 s, time for the pendulum to swing repeatedly and for the slider to reach
    // its bound and stay there.
    for (int i = 0; i < 600; ++i)
    {
        world->Step(kJointStep, 8, 3);
        worstLength = std::max(worstLength, std::fabs(b2Distance(bob->GetPosition(), b2Vec2(0, 5)) - 2.0f));
        // Distance between the welded body's own anchor, carried through its present transform,
        // and the fixed point on the ground.
        worstGap = std::max(worstGap, b2Distance(b2Mul(welded->GetTransform(), b2Vec2(1, 0)), b2Vec2(-4, 2)));
        worstAngle = std::max(worstAngle, std::fabs(welded->GetAngle()));
        worstDrift = std::max(worstDrift, b2Distance(spinner->GetPosition(), b2Vec2(10, 3)));
    }
    // The lengths may be off by the linear slop of 0.005 and the angle by 2 degrees, the errors
    // the position solve leaves alone.
    EXPECT_LE(worstLength, 0.005f);
    EXPECT_LE(worstGap, 0.005f);
    EXPECT_LE(worstAngle, 0.03490659f);
    EXPECT_LE(worstDrift, 0.005f);
    // Keeps the drift check meaningful: a body that had frozen would also have stayed in place.
    EXPECT_GT(std::fabs(spinner->GetAngle()), 1.0f) << "it still turns";
    EXPECT_NEAR(slider->GetPosition().y, -1.5f, 0.01f);
}
