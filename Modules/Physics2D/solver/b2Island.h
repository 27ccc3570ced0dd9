#pragma once

// The serial discrete solve of one island: bodies linked by touching
// contacts and joints, integrated and solved together, reported to the
// listener and put to sleep together when all of them rest.

#include "Modules/Physics2D/solver/b2ContactSolver.h"

namespace b2
{
class b2Body;
class b2Contact;
class b2ContactListener;
class b2Joint;
class b2StackAllocator;
class b2World;

class b2Island
{
public:
    b2Island(int32_t bodyCapacity, int32_t contactCapacity, int32_t jointCapacity, b2StackAllocator* allocator,
             b2ContactListener* listener, b2World* world);
    ~b2Island();
    b2Island(const b2Island&) = delete;
    b2Island& operator=(const b2Island&) = delete;

    void Clear()
    {
        m_bodyCount = 0;
        m_contactCount = 0;
        m_jointCount = 0;
    }
    void Add(b2Body* body);
    void Add(b2Contact* contact) { m_contacts[m_contactCount++] = contact; }
    void Add(b2Joint* joint) { m_joints[m_jointCount++] = joint; }

    // Contacts and joints store their bodies' island indices; then the
    // bodies' own indices are released.
    void PrepareIndices();
    void Solve(const b2TimeStep& step, const b2Vec2& gravity, bool allowSleep);
    // The rest of the step after an impact: positions solved moving only the
    // impact pair (toi indices), then velocities without warm starting, then
    // the integration over the sub-step.
    // The job form integrates the island's positions by ranges of bodies
    // when it holds more than a job's share.
    void SolveTOI(const b2TimeStep& subStep, int32_t toiIndexA, int32_t toiIndexB, bool jobForm = false);
    // The sub-step's move of bodies [start, start + count), written back.
    void IntegrateTOIPositions(float h, int32_t start, int32_t count);
    void Report(const b2ContactVelocityConstraint* constraints);

    // Integrates one body's velocity over h (gravity, forces, damping).
    static void IntegrateVelocity(const b2Body* body, const b2Vec2& gravity, float h, b2Velocity* velocity);
    // Moves a position by its velocity over h, with the translation and
    // rotation caps applied to the velocity.
    static void IntegratePosition(float h, b2Position* position, b2Velocity* velocity, const b2SolverSettings& settings);
    // The sleep rule over bodies: true when they rest long enough to sleep,
    // which puts them at rest and, when asked, clears their awake flags.
    static bool UpdateSleep(b2Body* const* bodies, int32_t count, float h, bool positionSolved,
                            const b2SolverSettings& settings, bool clearAwake = true);
    static void ClearAwake(b2Body* body);
    // The sweep starts where the body is.
    static void StartSweep(b2Body* body);
    // A non-static body takes the solved position and velocity.
    static void WriteBack(b2Body* body, const b2Position& position, const b2Velocity& velocity);
    static void FillImpulse(const b2ContactVelocityConstraint& constraint, b2ContactImpulse* impulse);
    static void StoreIslandIndices(b2Contact* contact);
    static void ReleaseIslandIndex(b2Body* body);

    b2StackAllocator* m_allocator;
    b2ContactListener* m_listener;
    b2World* m_world;
    b2Body** m_bodies;
    b2Contact** m_contacts;
    b2Joint** m_joints;
    b2Position* m_positions;
    b2Velocity* m_velocities;
    int32_t m_bodyCount = 0;
    int32_t m_jointCount = 0;
    int32_t m_contactCount = 0;
    int32_t m_bodyCapacity;
    int32_t m_contactCapacity;
    int32_t m_jointCapacity;
    bool m_positionSolved = false;
};
}
