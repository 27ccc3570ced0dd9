#pragma once

// The job form of the discrete solve: islands gathered into batches until a
// batch's cost reaches the threshold, each batch solved by a chain of twelve
// tasks on the job queue while the search goes on. Batches share no
// non-static body; static bodies are only read by their tasks.

#include "Modules/Physics2D/solver/b2ContactSolver.h"
#include "Modules/Physics2D/solver/b2Memory.h"
#include "Modules/Physics2D/solver/b2Task.h"
#include "Runtime/Jobs/JobBatchDispatcher.h"

namespace b2
{
class b2Body;
class b2Contact;
class b2Joint;
class b2World;

// One contact's impulses, for the PostSolve call after every batch is done.
struct b2ContactImpulseRecord
{
    b2Contact* contact;
    b2ContactImpulse impulse;
};

class b2DiscreteIsland
{
public:
    static constexpr int32_t kTaskCount = 12;
    // Each sleep range's decision, applied on the calling thread once the
    // batch is done (the search reads the awake flags meanwhile).
    struct SleepRange
    {
        int32_t start = 0;
        int32_t count = 0;
        bool sleeps = false;
    };

    b2DiscreteIsland(int32_t bodyCount, int32_t contactCount, int32_t jointCount, b2Body** bodies,
                     b2Contact** contacts, b2Joint** joints, b2Position* positions, b2Velocity* velocities,
                     const b2TimeStep& step, b2World* world);
    ~b2DiscreteIsland();
    b2DiscreteIsland(const b2DiscreteIsland&) = delete;
    b2DiscreteIsland& operator=(const b2DiscreteIsland&) = delete;

    // Stores the island indices, releases the bodies' own, then schedules
    // the chain and hands it to the queue.
    void Kick();
    // After the fence: the sleep decisions of the job ranges.
    void ApplySleep();

    const b2Vec2* m_gravity;
    bool m_positionSolved = false;
    b2Body** m_bodies;
    b2Contact** m_contacts;
    b2Joint** m_joints;
    b2TimeStep m_step;
    b2Position* m_positions;
    b2Velocity* m_velocities;
    b2ContactPositionConstraint* m_positionConstraints;
    b2ContactVelocityConstraint* m_velocityConstraints;
    b2ContactImpulseRecord* m_impulses;
    int32_t m_bodyCount;
    int32_t m_jointCount;
    int32_t m_contactCount;
    b2StackAllocator m_allocator;
    b2World* m_world;
    JobBatchDispatcher m_dispatcher;
    JobFence m_fence;
    b2BatchTask* m_tasks[kTaskCount] = {};
    SleepRange m_sleepRanges[b2_maxJobsPerTask];
    int32_t m_sleepRangeCount = 0;
    bool m_allowSleep = true;
};
}
