/*
 * Gathers bodies, contacts and joints into arrays taken from a stack allocator and advances them
 * together by one time step. Add fills the arrays, PrepareIndices hands each body's slot number to
 * the contacts and joints that touch it, and Solve works on those slots. Solve copies the bodies'
 * state into the position and velocity arrays, lets the contact solver and the joints change these
 * shared arrays in turn, and writes the result back to the bodies. Only then does the listener
 * hear the impulses, and the sleep rule runs last, on the written-back velocities.
 */
#include "Modules/Physics2D/solver/b2Island.h"

#include "Modules/Physics2D/solver/b2Body.h"
#include "Modules/Physics2D/solver/b2Contact.h"
#include "Modules/Physics2D/solver/b2Joint.h"
#include "Modules/Physics2D/solver/b2Memory.h"

#include <algorithm>

namespace b2
{
b2Island::b2Island(int32_t bodyCapacity, int32_t contactCapacity, int32_t jointCapacity, b2StackAllocator* allocator,
                   b2ContactListener* listener, b2World* world)
    : m_allocator(allocator), m_listener(listener), m_world(world), m_bodyCapacity(bodyCapacity),
      m_contactCapacity(contactCapacity), m_jointCapacity(jointCapacity)
{
    m_bodies = b2StackAllocate<b2Body*>(allocator, bodyCapacity);
    m_contacts = b2StackAllocate<b2Contact*>(allocator, contactCapacity);
    m_joints = b2StackAllocate<b2Joint*>(allocator, jointCapacity);
    // Velocities and positions run parallel to m_bodies: slot i of all three belongs to one body,
    // so they share its capacity.
    m_velocities = b2StackAllocate<b2Velocity>(allocator, bodyCapacity);
    m_positions = b2StackAllocate<b2Position>(allocator, bodyCapacity);
}

b2Island::~b2Island()
{
    // Freed in the reverse order of the constructor's allocations, as a stack allocator requires.
    // A new array must keep the two lists mirrored.
    m_allocator->Free(m_positions);
    m_allocator->Free(m_velocities);
    m_allocator->Free(m_joints);
    m_allocator->Free(m_contacts);
    m_allocator->Free(m_bodies);
}

void b2Island::Add(b2Body* body)
{
    // The index is taken before the count grows, so the first body gets 0. It stays on the body
    // until PrepareIndices releases it.
    body->m_islandIndex = m_bodyCount;
    m_bodies[m_bodyCount++] = body;
}

void b2Island::StoreIslandIndices(b2Contact* contact)
{
    // Reads the indices that Add left on the bodies, so it has to run before they are released.
    contact->m_islandIndexA = contact->GetFixtureA()->GetBody()->m_islandIndex;
    contact->m_islandIndexB = contact->GetFixtureB()->GetBody()->m_islandIndex;
}

void b2Island::ReleaseIslandIndex(b2Body* body) { body->m_islandIndex = -1; }

// The complement is promoted to int, so it is cast back to the width of the flags. The other flags
// stay as they were.
void b2Island::ClearAwake(b2Body* body) { body->m_flags &= static_cast<uint16_t>(~b2Body::e_awakeFlag); }

void b2Island::StartSweep(b2Body* body)
{
    // Taken before the step moves anything: WriteBack later changes only c and a, so the sweep
    // then spans the whole step.
    body->m_sweep.c0 = body->m_sweep.c;
    body->m_sweep.a0 = body->m_sweep.a;
}

void b2Island::WriteBack(b2Body* body, const b2Position& position, const b2Velocity& velocity)
{
    if (body->m_type == b2_staticBody)
        return;
    body->m_sweep.c = position.c;
    body->m_sweep.a = position.a;
    body->m_linearVelocity = velocity.v;
    body->m_angularVelocity = velocity.w;
    body->m_xf.q.Set(body->m_sweep.a);
    // The solver moves the centre of mass, while the transform holds the body's origin, so the
    // rotated local centre is subtracted. With the centre at (3, 0), angle 0 and local centre (1,
    // 0), the origin is (2, 0). The rotation must be set first.
    body->m_xf.p = body->m_sweep.c - b2Mul(body->m_xf.q, body->m_sweep.localCenter);
}

void b2Island::FillImpulse(const b2ContactVelocityConstraint& constraint, b2ContactImpulse* impulse)
{
    *impulse = b2ContactImpulse();
    // The record was reset as a whole, so entries past pointCount carry nothing over from another
    // contact.
    impulse->count = constraint.pointCount;
    for (int32_t j = 0; j < constraint.pointCount; ++j)
    {
        impulse->normalImpulses[j] = constraint.points[j].normalImpulse;
        impulse->tangentImpulses[j] = constraint.points[j].tangentImpulse;
    }
}

void b2Island::PrepareIndices()
{
    for (int32_t i = 0; i < m_contactCount; ++i)
        StoreIslandIndices(m_contacts[i]);
    for (int32_t i = 0; i < m_jointCount; ++i)
    {
        b2Joint* joint = m_joints[i];
        joint->m_indexA = joint->GetBodyA()->m_islandIndex;
        joint->m_indexB = joint->GetBodyB()->m_islandIndex;
    }
    // Comes last because both loops above still read the bodies' indices.
    for (int32_t i = 0; i < m_bodyCount; ++i)
        m_bodies[i]->m_islandIndex = -1;
}

void b2Island::IntegrateVelocity(const b2Body* body, const b2Vec2& gravity, float h, b2Velocity* velocity)
{
    // Static and kinematic bodies keep the velocity they came with; forces, gravity and damping
    // act on dynamic ones alone.
    if (body->m_type != b2_dynamicBody)
        return;
    // Gravity is an acceleration and is not scaled by inverse mass, unlike the force.
    velocity->v += h * (body->m_gravityScale * gravity + body->m_invMass * body->m_force);
    velocity->w += h * body->m_invI * body->m_torque;
    // Dividing by 1 + h * damping slows the body without turning it round, however large a
    // non-negative damping is. With h 0.1 and damping 10 the velocity is halved.
    velocity->v *= 1.0f / (1.0f + h * body->m_linearDamping);
    velocity->w *= 1.0f / (1.0f + h * body->m_angularDamping);
}

void b2Island::IntegratePosition(float h, b2Position* position, b2Velocity* velocity, const b2SolverSettings& settings)
{
    const b2Vec2 translation = h * velocity->v;
    // The velocity is shortened, not just the move, so the body also leaves the step with the
    // capped speed. With h 0.1, speed 50 and a cap of 2, the move of 5 scales the speed by 0.4 to
    // 20. The squared comparison avoids a square root in the usual case.
    if (b2Dot(translation, translation) > settings.maxStepTranslationMetersSquared)
        velocity->v *= settings.maxStepTranslationMeters / translation.Length();
    const float rotation = h * velocity->w;
    if (rotation * rotation > settings.maxStepRotationRadiansSquared)
        velocity->w *= settings.maxStepRotationRadians / std::fabs(rotation);
    position->c += h * velocity->v;
    position->a += h * velocity->w;
}

bool b2Island::UpdateSleep(b2Body* const* bodies, int32_t count, float h, bool positionSolved,
                           const b2SolverSettings& settings, bool clearAwake)
{
    const float linTolSqr = settings.linearSleepToleranceMetersPerSecond * settings.linearSleepToleranceMetersPerSecond;
    const float angTolSqr = settings.angularSleepToleranceRadiansPerSecond * settings.angularSleepToleranceRadiansPerSecond;
    // Starts at the largest float so that the first resting body sets the minimum.
    float minSleepTime = b2_maxFloat;
    for (int32_t i = 0; i < count; ++i)
    {
        b2Body* b = bodies[i];
        if (b->m_type == b2_staticBody)
            continue;
        // One body that is too fast, or may not sleep, brings the minimum to zero and so keeps the
        // whole range awake for any positive time to sleep.
        if ((b->m_flags & b2Body::e_autoSleepFlag) == 0 || b->m_angularVelocity * b->m_angularVelocity > angTolSqr ||
            b2Dot(b->m_linearVelocity, b->m_linearVelocity) > linTolSqr)
        {
            b->m_sleepTime = 0.0f;
            minSleepTime = 0.0f;
        }
        else
        {
            b->m_sleepTime += h;
            // The least rested body decides: with times of 0.6 and 0.2 and a threshold of 0.5,
            // nobody sleeps yet, but both keep their times for the next step.
            minSleepTime = std::min(minSleepTime, b->m_sleepTime);
        }
    }
    // A range of static bodies alone keeps the largest float and sleeps.
    if (minSleepTime < settings.timeToSleepSeconds || !positionSolved)
        return false;
    // A second pass, since no body may be put to rest before all have been checked.
    for (int32_t i = 0; i < count; ++i)
    {
        b2Body* b = bodies[i];
        if (b->m_type == b2_staticBody)
            continue;
        if (clearAwake)
            ClearAwake(b);
        b->m_sleepTime = 0.0f;
        b->m_linearVelocity.SetZero();
        b->m_angularVelocity = 0.0f;
        b->m_force.SetZero();
        b->m_torque = 0.0f;
    }
    return true;
}

void b2Island::Solve(const b2TimeStep& step, const b2Vec2& gravity, bool allowSleep)
{
    const float h = step.dt;
    for (int32_t i = 0; i < m_bodyCount; ++i)
    {
        b2Body* b = m_bodies[i];
        StartSweep(b);
        // The solver works on these copies; the bodies keep their old position and velocity until
        // WriteBack.
        m_positions[i] = b2Position{b->m_sweep.c, b->m_sweep.a};
        m_velocities[i] = b2Velocity{b->m_linearVelocity, b->m_angularVelocity};
        IntegrateVelocity(b, gravity, h, &m_velocities[i]);
    }

    b2SolverData solverData;
    solverData.step = step;
    // The joints get the same arrays as the contact solver below, so each sees at once what the
    // other changed.
    solverData.positions = m_positions;
    solverData.velocities = m_velocities;

    b2ContactSolverDef def;
    def.step = step;
    def.contacts = m_contacts;
    def.count = m_contactCount;
    def.positions = m_positions;
    def.velocities = m_velocities;
    def.allocator = m_allocator;
    def.settings = &m_world->GetSettings();
    b2ContactSolver contactSolver(&def);
    contactSolver.InitializeVelocityConstraints();
    if (step.warmStarting && m_contactCount > 0)
        contactSolver.WarmStart();
    for (int32_t i = 0; i < m_jointCount; ++i)
        m_joints[i]->InitVelocityConstraints(solverData);

    for (int32_t iteration = 0; iteration < step.velocityIterations; ++iteration)
    {
        // Joints go first, so the contacts have the last word on the velocities in each iteration.
        for (int32_t j = 0; j < m_jointCount; ++j)
            m_joints[j]->SolveVelocityConstraints(solverData);
        contactSolver.SolveVelocityConstraints();
    }
    contactSolver.StoreImpulses();

    // Moves with the solved velocities, not those the step began with. The position iterations
    // then correct the error left in this move.
    for (int32_t i = 0; i < m_bodyCount; ++i)
        IntegratePosition(h, &m_positions[i], &m_velocities[i], m_world->GetSettings());

    m_positionSolved = false;
    for (int32_t iteration = 0; iteration < step.positionIterations; ++iteration)
    {
        const bool contactsOkay = contactSolver.SolvePositionConstraints();
        bool jointsOkay = true;
        for (int32_t j = 0; j < m_jointCount; ++j)
        {
            // Called before the results are combined: placed after the && it would be skipped once
            // one joint had failed, leaving the later joints uncorrected.
            const bool jointOkay = m_joints[j]->SolvePositionConstraints(solverData);
            jointsOkay = jointsOkay && jointOkay;
        }
        if (contactsOkay && jointsOkay)
        {
            // Stays false when the iterations run out or none were asked for, and UpdateSleep then
            // keeps the island awake.
            m_positionSolved = true;
            break;
        }
    }

    for (int32_t i = 0; i < m_bodyCount; ++i)
        WriteBack(m_bodies[i], m_positions[i], m_velocities[i]);

    Report(contactSolver.m_velocityConstraints);

    if (allowSleep && m_bodyCount > 0)
        UpdateSleep(m_bodies, m_bodyCount, h, m_positionSolved, m_world->GetSettings());
}

void b2Island::Report(const b2ContactVelocityConstraint* constraints)
{
    if (m_listener == nullptr)
        return;
    for (int32_t i = 0; i < m_contactCount; ++i)
    {
        b2ContactImpulse impulse;
        // Constraint i belongs to contact i, as the solver was given m_contacts in this order. The
        // impulse is a local, so the listener's pointer is good only during the call.
        FillImpulse(constraints[i], &impulse);
        m_listener->PostSolve(m_contacts[i], &impulse);
    }
}
}
