/*
 * Solves one batch of islands for a step as a chain of jobs linked by fences. Body poses and
 * velocities are first copied into m_positions and m_velocities, the solver tasks then work on
 * those arrays by island index, and a later task writes the results back to the bodies. The tasks
 * share the island's arrays without locks, so the order set up in Kick is what keeps one stage
 * from reading what another has not finished. The order of use is construct, Kick, wait for
 * m_fence, then ApplySleep; destruction waits on the fence as well.
 */
#include "Modules/Physics2D/solver/b2DiscreteIsland.h"

#include "Modules/Physics2D/solver/b2Body.h"
#include "Modules/Physics2D/solver/b2Contact.h"
#include "Modules/Physics2D/solver/b2Island.h"
#include "Modules/Physics2D/solver/b2Joint.h"
#include "Modules/Physics2D/solver/b2World.h"

#include <new>

namespace b2
{
namespace
{
int32_t BodiesPerJob(const b2World* world) { return world->GetSettings().jobOptions.islandSolverBodiesPerJob; }
int32_t ContactsPerJob(const b2World* world) { return world->GetSettings().jobOptions.islandSolverContactsPerJob; }

// Body tasks range over the batch's bodies, contact tasks over its contacts.
class b2BodyBatchTask : public b2BatchRangedTask
{
public:
    b2BodyBatchTask(b2DiscreteIsland* island, b2World* world)
        : b2BatchRangedTask(&island->m_dispatcher, world, island, BodiesPerJob(world))
    {
    }
    int32_t GetItemCount() const override { return m_island->m_bodyCount; }
};

class b2ContactBatchTask : public b2BatchRangedTask
{
public:
    b2ContactBatchTask(b2DiscreteIsland* island, b2World* world)
        : b2BatchRangedTask(&island->m_dispatcher, world, island, ContactsPerJob(world))
    {
    }
    int32_t GetItemCount() const override { return m_island->m_contactCount; }
};

// Base for stages that run as one job because their loop cannot be split into ranges: two contacts
// or joints may share a body and would then write the same array entry.
class b2SingleBatchTask : public b2BatchTask
{
public:
    b2SingleBatchTask(b2DiscreteIsland* island, b2World* world) : b2BatchTask(&island->m_dispatcher, world, island) {}
    JobFence Schedule(const JobFence& dependency) override
    {
        // Returning the incoming fence keeps the chain unbroken, as the next task then depends on
        // the last one really scheduled. Skipped is evaluated while Kick schedules, not when the
        // job would run, so it may only look at values that are fixed by then, such as counts and
        // step settings.
        return Skipped() ? dependency : ScheduleSingle(dependency);
    }

protected:
    virtual bool Skipped() const { return false; }
};

class b2SolveDiscreteIslandVelocitiesTask final : public b2BodyBatchTask
{
public:
    using b2BodyBatchTask::b2BodyBatchTask;
    void RunRange(int32_t, int32_t start, int32_t count) override
    {
        b2DiscreteIsland* island = m_island;
        const float h = island->m_step.dt;
        for (int32_t i = start; i < start + count; ++i)
        {
            b2Body* b = island->m_bodies[i];
            b2Sweep sweep = b->GetSweep();
            // Static bodies are copied too, before the type test, because contacts and joints look
            // up both of their bodies by index in these arrays.
            island->m_positions[i] = b2Position{sweep.c, sweep.a};
            island->m_velocities[i] = b2Velocity{b->GetLinearVelocity(), b->GetAngularVelocity()};
            if (b->GetType() == b2_staticBody)
                continue;
            // Static bodies never get here. One static body can belong to several batches running
            // at once, so its own state must not be written by this task.
            b2Island::StartSweep(b);
            b2Island::IntegrateVelocity(b, *island->m_gravity, h, &island->m_velocities[i]);
        }
    }
};

class b2InitializeContactSolverTask final : public b2ContactBatchTask
{
public:
    using b2ContactBatchTask::b2ContactBatchTask;
    void RunRange(int32_t, int32_t start, int32_t count) override
    {
        b2ContactSolver::InitializeConstraints(m_island->m_step, m_island->m_contacts, start, count,
                                               m_island->m_positionConstraints, m_island->m_velocityConstraints);
    }
};

// Depends on both earlier tasks: the poses and velocities loaded from the bodies and the
// constraint arrays filled from the contacts.
class b2InitializeVelocityConstraintsTask final : public b2ContactBatchTask
{
public:
    using b2ContactBatchTask::b2ContactBatchTask;
    void RunRange(int32_t, int32_t start, int32_t count) override
    {
        b2ContactSolver::InitializeVelocityConstraints(m_island->m_contacts, m_island->m_positions,
                                                       m_island->m_velocities, m_island->m_positionConstraints,
                                                       m_island->m_velocityConstraints, start, count,
                                                       m_island->m_world->GetSettings());
    }
};

class b2WarmStartContactSolverTask final : public b2SingleBatchTask
{
public:
    using b2SingleBatchTask::b2SingleBatchTask;

protected:
    // With warm starting off or no contacts there is nothing to apply, and the joint setup then
    // follows directly on the constraint setup.
    bool Skipped() const override { return !m_island->m_step.warmStarting || m_island->m_contactCount == 0; }
    void Execute() override
    {
        b2ContactSolver::WarmStart(m_island->m_velocityConstraints, m_island->m_contactCount, m_island->m_velocities);
    }
};

// The step is copied but the arrays are shared, so what a joint writes through the returned data
// lands in the island's own positions and velocities.
b2SolverData SolverDataOf(const b2DiscreteIsland* island)
{
    b2SolverData data;
    data.step = island->m_step;
    data.positions = island->m_positions;
    data.velocities = island->m_velocities;
    return data;
}

class b2InitializeVelocityJointConstraintsTask final : public b2SingleBatchTask
{
public:
    using b2SingleBatchTask::b2SingleBatchTask;

protected:
    bool Skipped() const override { return m_island->m_jointCount == 0; }
    void Execute() override
    {
        const b2SolverData data = SolverDataOf(m_island);
        for (int32_t i = 0; i < m_island->m_jointCount; ++i)
            m_island->m_joints[i]->InitVelocityConstraints(data);
    }
};

// Iterates over the constraints one after another, each seeing the velocities left by the one
// before. Contacts come last in a pass, so their limits have the final word over the joints. With
// 8 velocity iterations and 3 joints this makes 24 joint solves and 8 passes over the contacts.
class b2SolveVelocityConstraintsTask final : public b2SingleBatchTask
{
public:
    using b2SingleBatchTask::b2SingleBatchTask;

protected:
    void Execute() override
    {
        b2DiscreteIsland* island = m_island;
        const b2SolverData data = SolverDataOf(island);
        for (int32_t iteration = 0; iteration < island->m_step.velocityIterations; ++iteration)
        {
            for (int32_t j = 0; j < island->m_jointCount; ++j)
                island->m_joints[j]->SolveVelocityConstraints(data);
            b2ContactSolver::SolveVelocityConstraints(island->m_velocityConstraints, island->m_contactCount,
                                                      island->m_velocities);
        }
    }
};

// Has to follow the last velocity iteration, when the accumulated impulses are final.
class b2StoreConstraintImpulsesTask final : public b2ContactBatchTask
{
public:
    using b2ContactBatchTask::b2ContactBatchTask;
    void RunRange(int32_t, int32_t start, int32_t count) override
    {
        b2ContactSolver::StoreImpulses(m_island->m_contacts, m_island->m_velocityConstraints, start, count);
    }
};

// Moves the poses with the solved velocities, so it sits between the velocity and the position
// stage. The bodies themselves are still untouched by the new poses.
class b2SolveDiscreteIslandIntegratePosesTask final : public b2SingleBatchTask
{
public:
    using b2SingleBatchTask::b2SingleBatchTask;

protected:
    bool Skipped() const override { return m_island->m_bodyCount == 0; }
    void Execute() override
    {
        for (int32_t i = 0; i < m_island->m_bodyCount; ++i)
            b2Island::IntegratePosition(m_island->m_step.dt, &m_island->m_positions[i], &m_island->m_velocities[i],
                                        m_island->m_world->GetSettings());
    }
};

class b2SolvePositionConstraintsTask final : public b2SingleBatchTask
{
public:
    using b2SingleBatchTask::b2SingleBatchTask;

protected:
    // Has no Skipped override: the sleep task reads m_positionSolved, which is decided here even
    // for a batch without joints or contacts.
    void Execute() override
    {
        b2DiscreteIsland* island = m_island;
        const b2SolverData data = SolverDataOf(island);
        // Stays false when no pass succeeds, which includes a step with zero position iterations.
        island->m_positionSolved = false;
        for (int32_t iteration = 0; iteration < island->m_step.positionIterations; ++iteration)
        {
            const bool contactsOkay = b2ContactSolver::SolvePositionConstraints(
                island->m_positionConstraints, island->m_contactCount, island->m_positions, island->m_world->GetSettings());
            bool jointsOkay = true;
            for (int32_t j = 0; j < island->m_jointCount; ++j)
            {
                // The result goes into a local first so that each joint is solved in each pass.
                // Calling the solver on the right of the && would skip the remaining joints after
                // the first one that is not yet within tolerance.
                const bool jointOkay = island->m_joints[j]->SolvePositionConstraints(data);
                jointsOkay = jointsOkay && jointOkay;
            }
            // One pass in which everything is within tolerance ends the loop: if that is the
            // second of three passes, the third is not run.
            if (contactsOkay && jointsOkay)
            {
                island->m_positionSolved = true;
                break;
            }
        }
    }
};

class b2SolveDiscreteIslandWritePosesTask final : public b2BodyBatchTask
{
public:
    using b2BodyBatchTask::b2BodyBatchTask;
    // Must come before the sleep task, which is handed the bodies and not the solved arrays.
    void RunRange(int32_t, int32_t start, int32_t count) override
    {
        for (int32_t i = start; i < start + count; ++i)
            b2Island::WriteBack(m_island->m_bodies[i], m_island->m_positions[i], m_island->m_velocities[i]);
    }
};

class b2ReportPostSolveTask final : public b2ContactBatchTask
{
public:
    using b2ContactBatchTask::b2ContactBatchTask;
    void RunRange(int32_t, int32_t start, int32_t count) override
    {
        for (int32_t i = start; i < start + count; ++i)
        {
            // Record i belongs to contact i, so the ranges write separate entries. The records
            // live in the island's allocator and have to be consumed before the island is
            // destroyed.
            b2ContactImpulseRecord& record = m_island->m_impulses[i];
            record.contact = m_island->m_contacts[i];
            b2Island::FillImpulse(m_island->m_velocityConstraints[i], &record.impulse);
        }
    }
};

class b2SolveDiscreteIslandBodySleepTask final : public b2BodyBatchTask
{
public:
    using b2BodyBatchTask::b2BodyBatchTask;
    JobFence Schedule(const JobFence& dependency) override
    {
        // Without a scheduled job m_sleepRangeCount keeps its initial zero, and ApplySleep then
        // has nothing to do.
        if (!m_island->m_allowSleep)
            return dependency;
        const JobFence fence = b2BodyBatchTask::Schedule(dependency);
        // Taken after the base call has scheduled the ranges, and on the scheduling thread, so
        // ApplySleep knows how many slots hold a decision.
        m_island->m_sleepRangeCount = m_jobCount;
        return fence;
    }
    void RunRange(int32_t jobIndex, int32_t start, int32_t count) override
    {
        // Each job writes only the slot of its own index, so no lock is needed. The decision
        // covers the range as a whole: its bodies go to sleep together or not at all.
        b2DiscreteIsland::SleepRange& range = m_island->m_sleepRanges[jobIndex];
        range.start = start;
        range.count = count;
        range.sleeps = b2Island::UpdateSleep(m_island->m_bodies + start, count, m_island->m_step.dt,
                                             m_island->m_positionSolved, m_island->m_world->GetSettings(), false);
    }
};

// The index preparation runs before the chain, on the calling thread's
// schedule: contacts and joints store their bodies' island indices, then
// the bodies' own indices are released for the next batch.
class b2PrepareDiscreteIslandIndexTask final : public b2RangedTask
{
public:
    using Prepare = void (*)(b2DiscreteIsland* island, int32_t index);
    // The prepare function pointer lets one class serve contacts, joints and bodies. Kick passes
    // waits as false for the two passes it runs together and true for the one it runs alone.
    b2PrepareDiscreteIslandIndexTask(b2World* world, b2DiscreteIsland* island, int32_t count, bool waits,
                                     Prepare prepare)
        : b2RangedTask(world, world->GetSettings().jobOptions.clearFlagsPerJob, waits), m_island(island),
          m_count(count), m_prepare(prepare)
    {
    }
    int32_t GetItemCount() const override { return m_count; }
    void RunRange(int32_t, int32_t start, int32_t count) override
    {
        for (int32_t i = start; i < start + count; ++i)
            m_prepare(m_island, i);
    }
    b2DiscreteIsland* m_island;
    int32_t m_count;
    Prepare m_prepare;
};

void PrepareContactIndex(b2DiscreteIsland* island, int32_t i) { b2Island::StoreIslandIndices(island->m_contacts[i]); }

// The joint keeps its own copy of the indices because the bodies' are released before the chain
// runs. A static body shared by two batches can have a different index in each, and the copy
// preserves the one valid here.
void PrepareJointIndex(b2DiscreteIsland* island, int32_t i)
{
    b2Joint* joint = island->m_joints[i];
    joint->m_indexA = joint->GetBodyA()->GetIslandIndex();
    joint->m_indexB = joint->GetBodyB()->GetIslandIndex();
}

// May run only after the contact and joint passes, which still read the index from the body.
void PrepareBodyIndex(b2DiscreteIsland* island, int32_t i) { b2Island::ReleaseIslandIndex(island->m_bodies[i]); }

// Builds the task in temporary job memory. The destructor must undo this by hand, with an explicit
// destructor call and b2Free under the same label.
template <class T>
b2BatchTask* MakeTask(b2DiscreteIsland* island, b2World* world)
{
    return new (b2Alloc(static_cast<int32_t>(sizeof(T)), kMemTempJobAlloc)) T(island, world);
}
}

// The body, contact, joint, position and velocity arrays are borrowed and must outlive the chain;
// the step is copied. The tasks store the island's address, so the island must not move once
// built.
b2DiscreteIsland::b2DiscreteIsland(int32_t bodyCount, int32_t contactCount, int32_t jointCount, b2Body** bodies,
                                   b2Contact** contacts, b2Joint** joints, b2Position* positions,
                                   b2Velocity* velocities, const b2TimeStep& step, b2World* world)
    : m_gravity(&world->GetGravity()), m_bodies(bodies), m_contacts(contacts), m_joints(joints), m_step(step),
      m_positions(positions), m_velocities(velocities), m_bodyCount(bodyCount), m_jointCount(jointCount),
      m_contactCount(contactCount), m_allocator(kMemTempJobAlloc), m_world(world),
      m_dispatcher(0, JobBatchDispatcher::kNoLimit), m_allowSleep(world->GetAllowSleeping())
{
    m_positionConstraints = b2StackAllocate<b2ContactPositionConstraint>(&m_allocator, contactCount);
    m_velocityConstraints = b2StackAllocate<b2ContactVelocityConstraint>(&m_allocator, contactCount);
    m_impulses = b2StackAllocate<b2ContactImpulseRecord>(&m_allocator, contactCount);

    // In the order of the chain.
    m_tasks[0] = MakeTask<b2SolveDiscreteIslandVelocitiesTask>(this, world);
    m_tasks[1] = MakeTask<b2InitializeContactSolverTask>(this, world);
    m_tasks[2] = MakeTask<b2InitializeVelocityConstraintsTask>(this, world);
    m_tasks[3] = MakeTask<b2WarmStartContactSolverTask>(this, world);
    m_tasks[4] = MakeTask<b2InitializeVelocityJointConstraintsTask>(this, world);
    m_tasks[5] = MakeTask<b2SolveVelocityConstraintsTask>(this, world);
    m_tasks[6] = MakeTask<b2StoreConstraintImpulsesTask>(this, world);
    m_tasks[7] = MakeTask<b2SolveDiscreteIslandIntegratePosesTask>(this, world);
    m_tasks[8] = MakeTask<b2SolvePositionConstraintsTask>(this, world);
    m_tasks[9] = MakeTask<b2SolveDiscreteIslandWritePosesTask>(this, world);
    m_tasks[10] = MakeTask<b2ReportPostSolveTask>(this, world);
    m_tasks[11] = MakeTask<b2SolveDiscreteIslandBodySleepTask>(this, world);
}

b2DiscreteIsland::~b2DiscreteIsland()
{
    // The jobs use the tasks and arrays released below, so the chain has to be finished first.
    SyncFence(m_fence);
    for (int32_t i = kTaskCount - 1; i >= 0; --i)
    {
        if (m_tasks[i] == nullptr)
            continue;
        m_tasks[i]->~b2BatchTask();
        b2Free(m_tasks[i], kMemTempJobAlloc);
    }
    // Freed in the reverse of the order of allocation, as a stack allocator expects.
    m_allocator.Free(m_impulses);
    m_allocator.Free(m_velocityConstraints);
    m_allocator.Free(m_positionConstraints);
}

void b2DiscreteIsland::Kick()
{
    b2PrepareDiscreteIslandIndexTask contactIndices(m_world, this, m_contactCount, false, &PrepareContactIndex);
    b2PrepareDiscreteIslandIndexTask jointIndices(m_world, this, m_jointCount, false, &PrepareJointIndex);
    // These two passes only read the bodies' indices, so they can overlap. The body pass clears
    // those indices and therefore starts afterwards.
    b2RunTogether(contactIndices, jointIndices);
    b2PrepareDiscreteIslandIndexTask bodyIndices(m_world, this, m_bodyCount, true, &PrepareBodyIndex);
    bodyIndices.Run();

    JobFence fence;
    // Each task's fence becomes the next one's dependency, so the order of m_tasks is the order of
    // execution. With no joints, for example, task 4 hands on the fence it received and task 5
    // waits on that.
    for (b2BatchTask* task : m_tasks)
        fence = task->Schedule(fence);
    m_fence = fence;
    m_dispatcher.KickJobs();
}

// Call it on the calling thread after m_fence has completed; before that the ranges may still be
// changing.
void b2DiscreteIsland::ApplySleep()
{
    for (int32_t r = 0; r < m_sleepRangeCount; ++r)
    {
        const SleepRange& range = m_sleepRanges[r];
        if (!range.sleeps)
            continue;
        // A range with start 32 and count 16 covers bodies 32 to 47.
        for (int32_t i = range.start; i < range.start + range.count; ++i)
        {
            // Static bodies may be shared with other batches, so their flags are left alone.
            if (m_bodies[i]->GetType() != b2_staticBody)
                b2Island::ClearAwake(m_bodies[i]);
        }
    }
}
}
