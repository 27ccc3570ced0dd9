#pragma once

// One 2D simulation: its bodies, joints and contacts, the allocators they
// are carved from, the contact manager with the broad-phase, and the step.
// Create and destroy calls do nothing (creation returns null) while a step
// runs.

#include "Modules/Physics2D/solver/b2Body.h"
#include "Modules/Physics2D/solver/b2ContactManager.h"
#include "Modules/Physics2D/solver/b2Joint.h"
#include "Modules/Physics2D/solver/b2Memory.h"
#include "Modules/Physics2D/solver/b2Settings.h"
#include "Runtime/Utilities/DynamicArray.h"

namespace b2
{
class b2Island;

struct b2TimeStep
{
    float dt = 0.0f;
    float inv_dt = 0.0f;
    float dtRatio = 0.0f;
    int32_t velocityIterations = 0;
    int32_t positionIterations = 0;
    bool warmStarting = true;
};

class b2QueryCallback
{
public:
    virtual ~b2QueryCallback() = default;
    // False stops the query.
    virtual bool ReportFixture(b2Fixture* fixture) = 0;
};

class b2QueryProxyCallback
{
public:
    virtual ~b2QueryProxyCallback() = default;
    virtual bool ReportProxy(b2FixtureProxy* proxy) = 0;
};

class b2RayCastCallback
{
public:
    virtual ~b2RayCastCallback() = default;
    // 0 ends the cast, a positive value clips the ray to that fraction, a
    // negative one ignores the fixture.
    virtual float ReportFixture(b2Fixture* fixture, const b2Vec2& point, const b2Vec2& normal, float fraction) = 0;
};

// Which phases the last step ran and in which form; what profiling and the
// tests read.
struct b2StepRecord
{
    enum Phase
    {
        e_findNewContacts,
        e_collide,
        e_solveDiscrete,
        e_synchronizeFixtures,
        e_solveContinuous,
        e_clearForces,
        e_updateTriggers,
        e_phaseCount
    };
    bool ran[e_phaseCount] = {};
    bool jobForm[e_phaseCount] = {};
    int32_t jobCount[e_phaseCount] = {};
    b2TimeStep step;
};

class b2World
{
public:
    enum Flags
    {
        e_newFixture = 0x0001,
        e_locked = 0x0002,
        e_clearForces = 0x0004,
    };

    // The world keeps its own copy of the solver tunables.
    explicit b2World(const b2Vec2& gravity, const b2SolverSettings& settings = b2SolverSettings());
    // Every owning component is detached first (its body pointer cleared);
    // then everything goes with the allocators, without further callbacks.
    ~b2World();
    b2World(const b2World&) = delete;
    b2World& operator=(const b2World&) = delete;

    // Null puts the defaults back (the scene removes its listener this way).
    void SetContactFilter(b2ContactFilter* filter) { m_contactManager.SetContactFilter(filter); }
    void SetContactListener(b2ContactListener* listener) { m_contactManager.SetContactListener(listener); }

    b2Body* CreateBody(const b2BodyDef* def);
    void DestroyBody(b2Body* body);
    b2Joint* CreateJoint(const b2JointDef* def);
    void DestroyJoint(b2Joint* joint);

    void Step(float dt, int32_t velocityIterations, int32_t positionIterations);

    void QueryAABB(b2QueryCallback* callback, const b2AABB& aabb) const;
    void QueryProxies(b2QueryProxyCallback* callback, const b2AABB& aabb) const;
    void RayCast(b2RayCastCallback* callback, const b2Vec2& point1, const b2Vec2& point2) const;

    bool IsLocked() const { return (m_flags & e_locked) != 0; }
    int32_t GetFlags() const { return m_flags; }
    const b2Vec2& GetGravity() const { return m_gravity; }
    void SetGravity(const b2Vec2& gravity) { m_gravity = gravity; }
    // What every phase of this world's step reads. Replaced between steps
    // only (a step's jobs read it); every fixture's shape takes the new
    // contact offset.
    const b2SolverSettings& GetSettings() const { return m_settings; }
    void SetSettings(const b2SolverSettings& settings);
    b2Body* GetBodyList() const { return m_bodyList; }
    b2Joint* GetJointList() const { return m_jointList; }
    int32_t GetBodyCount() const { return m_bodyCount; }
    int32_t GetJointCount() const { return m_jointCount; }
    const dynamic_array<b2Body*>& GetNonStaticBodies() const { return m_nonStaticBodies; }
    const dynamic_array<b2Body*>& GetStaticBodies() const { return m_staticBodies; }
    b2ContactManager& GetContactManager() { return m_contactManager; }
    const b2ContactManager& GetContactManager() const { return m_contactManager; }
    b2BlockAllocator& GetBlockAllocator() { return m_blockAllocator; }
    float GetPreviousInverseTimeStep() const { return m_inv_dt0; }
    const b2StepRecord& GetLastStepRecord() const { return m_stepRecord; }

    // The proxy update after the discrete solve, over the non-static bodies
    // that carry the island flag: serially, or collected by jobs and then
    // applied here.
    void SynchronizeFixtures(bool jobForm);
    // What the flag-clearing jobs of the job-form solve do per item.
    static void ClearIslandFlag(b2Body* body);
    static void ClearIslandFlag(b2Contact* contact);
    // What the continuous step's flag-clearing jobs do per item: a body loses
    // its island flag and starts its sweep's fraction and island index anew;
    // a contact of the continuous array loses its island and impact flags,
    // its impact count and its fraction.
    static void ResetForContinuous(b2Body* body);
    static void ResetForContinuous(b2Contact* contact);

    void SetAllowSleeping(bool allow) { m_allowSleep = allow; }
    bool GetAllowSleeping() const { return m_allowSleep; }
    void SetWarmStarting(bool warmStarting) { m_warmStarting = warmStarting; }
    int32_t GetDiscreteIslandCount() const { return m_discreteIslandCount; }
    // Bodies of each island (serial form) or batch (job form) of the last
    // solve, in solve order.
    const dynamic_array<int32_t>& GetLastIslandBodyCounts() const { return m_lastIslandBodyCounts; }
    // The cost of each job-form batch when it was closed.
    const dynamic_array<int32_t>& GetLastBatchCosts() const { return m_lastBatchCosts; }
    int32_t GetToiIslandCount() const { return m_toiIslandCount; }
    void SetContinuousPhysics(bool on) { m_continuousPhysics = on; }

    // The continuous search's rule for one contact over two sweeps (the
    // bodies' own or copies): writes the contact's fraction and its flag;
    // false when the contact is no candidate. *advanced: one sweep's start
    // moved to the other's.
    static bool SearchContactTOI(b2Contact* contact, b2Sweep& sweepA, b2Sweep& sweepB, float* fraction, bool* advanced);

private:
    friend class b2Body;
    friend class b2Fixture;

    void AddToBodyArray(b2Body* body, bool isStatic);
    void RemoveFromBodyArray(b2Body* body, bool isStatic);
    void FlagContactsBetween(b2Body* bodyA, b2Body* bodyB);
    void SolveDiscrete(const b2TimeStep& step, bool jobForm);
    // The continuous step: impacts of bullets, earliest first.
    void SolveTOI(const b2TimeStep& step, bool jobForm);
    // Its reset of every body and continuous contact, in the chosen form.
    void ResetContinuousFlags(bool jobForm);
    // The proxies of an island's dynamic bodies follow their sweeps (jobs
    // compute the swept boxes; the calling thread moves the proxies).
    void SynchronizeContinuousFixtures(b2Body* const* bodies, int32_t count, bool jobForm);
    b2Contact* FindMinimumContactSerial(float* minAlpha);
    b2Contact* FindMinimumContactJob(float* minAlpha);
    void Solve(const b2TimeStep& step);
    void SolveJob(const b2TimeStep& step);
    void ClearIslandFlags();
    // Adds the body's links that may join an island, pushing the bodies at
    // their far ends.
    template <class Island>
    void Propagate(b2Body* body, Island* island, b2Body** stack, int32_t* stackCount);
    void ClearForces(bool jobForm);
    void UpdateTriggerContacts(bool jobForm);

    b2BlockAllocator m_blockAllocator;
    b2StackAllocator m_stackAllocator;
    int32_t m_flags;
    b2ContactManager m_contactManager;
    b2Body* m_bodyList = nullptr;
    b2Joint* m_jointList = nullptr;
    int32_t m_bodyCount = 0;
    int32_t m_jointCount = 0;
    dynamic_array<b2Body*> m_nonStaticBodies;
    dynamic_array<b2Body*> m_staticBodies;
    b2Vec2 m_gravity;
    b2SolverSettings m_settings;
    bool m_allowSleep = true;
    float m_inv_dt0 = 0.0f;
    bool m_warmStarting = true;
    bool m_continuousPhysics = true;
    int32_t m_discreteIslandCount = 0;
    int32_t m_toiIslandCount = 0;
    b2StepRecord m_stepRecord;
    dynamic_array<int32_t> m_lastIslandBodyCounts;
    dynamic_array<int32_t> m_lastBatchCosts;
};
}
