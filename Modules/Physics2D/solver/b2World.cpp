/*
 * Keeps the bodies and joints of a simulation and advances them one time step at a time. Bodies
 * sit in a linked list and in one of two arrays, static or not, and both views must change
 * together. A step finds contacts for new fixtures, locks the world, updates the contacts, solves
 * groups of connected bodies, moves their broad-phase proxies and then handles continuous
 * collision, forces and triggers. The phases come in a serial and a job form, chosen by
 * useMultithreading. Island flags tie them together: the search sets them, proxy synchronization
 * reads them, and they are cleared before the next search.
 */
#include "Modules/Physics2D/solver/b2World.h"

#include "Modules/Physics2D/solver/b2Contact.h"
#include "Modules/Physics2D/solver/b2DiscreteIsland.h"
#include "Modules/Physics2D/solver/b2Island.h"
#include "Modules/Physics2D/solver/b2Settings.h"
#include "Modules/Physics2D/solver/b2Task.h"

#include <algorithm>
#include <new>

namespace b2
{
b2World::b2World(const b2Vec2& gravity, const b2SolverSettings& settings)
    : m_blockAllocator(kMemPhysics2D), m_stackAllocator(kMemPhysics2D), m_flags(e_clearForces),
      m_nonStaticBodies(kMemPhysics2D), m_staticBodies(kMemPhysics2D), m_gravity(gravity), m_settings(settings)
{
    m_contactManager.m_world = this;
    m_nonStaticBodies.reserve(1024);
    m_staticBodies.reserve(16);
}

// Two passes, so that each component has let go of its body before the first fixture is destroyed.
b2World::~b2World()
{
    // Components must not keep pointers into memory that goes with the
    // allocators.
    for (b2Body* b = m_bodyList; b; b = b->m_next)
    {
        if (b->m_userData)
            b->m_userData->DetachBody(b);
        b->m_userData = nullptr;
    }
    for (b2Body* b = m_bodyList; b; b = b->m_next)
    {
        for (b2Fixture* f = b->m_fixtureList; f; f = f->m_next)
        {
            // Unlike DestroyBody, this does not take the proxies out of the broad phase one by
            // one; the count is just zeroed before Destroy runs.
            f->m_proxyCount = 0;
            f->Destroy(&m_blockAllocator);
        }
    }
}

// Each shape carries its own copy of the contact offset, so a new value has to be written to all
// of them. The body list is walked because it holds static and non-static bodies alike. Radii are
// left alone.
void b2World::SetSettings(const b2SolverSettings& settings)
{
    m_settings = settings;
    for (b2Body* b = m_bodyList; b; b = b->m_next)
        for (b2Fixture* f = b->m_fixtureList; f; f = f->m_next)
            f->m_shape->m_contactOffsetMeters = settings.contactOffsetMeters;
}

void b2World::AddToBodyArray(b2Body* body, bool isStatic)
{
    dynamic_array<b2Body*>& bodies = isStatic ? m_staticBodies : m_nonStaticBodies;
    body->m_arrayPosition = static_cast<int32_t>(bodies.size());
    bodies.push_back(body);
}

// Swap-remove in constant time: taking A out of [A, B, C] moves C to slot 0 and gives [C, B]. The
// order of the array therefore changes, and with it the order in which the solver picks its seeds.
// isStatic must name the array the body was added to, or m_arrayPosition indexes the wrong one.
void b2World::RemoveFromBodyArray(b2Body* body, bool isStatic)
{
    dynamic_array<b2Body*>& bodies = isStatic ? m_staticBodies : m_nonStaticBodies;
    const int32_t i = body->m_arrayPosition;
    b2Body* last = bodies[bodies.size() - 1];
    last->m_arrayPosition = i;
    bodies[static_cast<size_t>(i)] = last;
    bodies.pop_back();
    // Has to come last: when the body is itself the last element, the lines above write its old
    // position back.
    body->m_arrayPosition = -1;
}

// Returns null while a step holds the lock, so callbacks made during a step cannot add bodies. The
// new body goes to the head of the list and the end of its array.
b2Body* b2World::CreateBody(const b2BodyDef* def)
{
    if (IsLocked() || def == nullptr)
        return nullptr;
    void* memory = m_blockAllocator.Allocate(static_cast<int32_t>(sizeof(b2Body)));
    b2Body* body = new (memory) b2Body(def, this);
    body->m_prev = nullptr;
    body->m_next = m_bodyList;
    if (m_bodyList)
        m_bodyList->m_prev = body;
    m_bodyList = body;
    ++m_bodyCount;
    AddToBodyArray(body, body->m_type == b2_staticBody);
    return body;
}

// Takes down whatever refers to the body before the body itself: joints, contacts, fixtures, then
// the list and array entries. Does nothing while the world is locked.
void b2World::DestroyBody(b2Body* body)
{
    if (IsLocked() || body == nullptr)
        return;

    b2JointEdge* jointEdge = body->m_jointList;
    while (jointEdge)
    {
        // The edge is a member of the joint, so next must be read before DestroyJoint resets the
        // edge and frees the joint.
        b2JointEdge* next = jointEdge->next;
        DestroyJoint(jointEdge->joint);
        jointEdge = next;
    }
    body->m_jointList = nullptr;

    // Contacts refer to fixtures, so they go while the fixtures still exist.
    body->DestroyContacts();

    b2Fixture* f = body->m_fixtureList;
    while (f)
    {
        b2Fixture* next = f->m_next;
        f->DestroyProxies(&m_contactManager.m_broadPhase);
        f->Destroy(&m_blockAllocator);
        f->~b2Fixture();
        m_blockAllocator.Free(f, static_cast<int32_t>(sizeof(b2Fixture)));
        f = next;
    }
    body->m_fixtureList = nullptr;
    body->m_fixtureCount = 0;

    if (body->m_prev)
        body->m_prev->m_next = body->m_next;
    if (body->m_next)
        body->m_next->m_prev = body->m_prev;
    if (body == m_bodyList)
        m_bodyList = body->m_next;
    // Reads m_type to find the array, so it must run before the destructor and before the memory
    // goes back to the allocator.
    RemoveFromBodyArray(body, body->m_type == b2_staticBody);
    --m_bodyCount;
    body->~b2Body();
    m_blockAllocator.Free(body, static_cast<int32_t>(sizeof(b2Body)));
}

// Only marks the contacts; whether they survive is decided when the contact manager next filters
// them. One body's list is enough, because a contact is linked into the lists of both its bodies.
void b2World::FlagContactsBetween(b2Body* bodyA, b2Body* bodyB)
{
    for (b2ContactEdge* edge = bodyB->m_contactList; edge; edge = edge->next)
    {
        if (edge->other == bodyA)
            edge->contact->FlagForFiltering();
    }
}

b2Joint* b2World::CreateJoint(const b2JointDef* def)
{
    if (IsLocked() || def == nullptr || def->bodyA == nullptr || def->bodyB == nullptr)
        return nullptr;
    b2Joint* joint = b2Joint::Create(def, &m_blockAllocator);
    if (joint == nullptr)
        return nullptr;

    joint->m_prev = nullptr;
    joint->m_next = m_jointList;
    if (m_jointList)
        m_jointList->m_prev = joint;
    m_jointList = joint;
    ++m_jointCount;

    // Each body gets an edge that names the other body, pushed at the head of its joint list. The
    // edges are stored inside the joint, so linking allocates nothing, and the joint must be
    // unlinked from both lists before it is freed.
    b2Body* bodyA = joint->m_bodyA;
    b2Body* bodyB = joint->m_bodyB;
    joint->m_edgeA.joint = joint;
    joint->m_edgeA.other = bodyB;
    joint->m_edgeA.prev = nullptr;
    joint->m_edgeA.next = bodyA->m_jointList;
    if (bodyA->m_jointList)
        bodyA->m_jointList->prev = &joint->m_edgeA;
    bodyA->m_jointList = &joint->m_edgeA;

    joint->m_edgeB.joint = joint;
    joint->m_edgeB.other = bodyA;
    joint->m_edgeB.prev = nullptr;
    joint->m_edgeB.next = bodyB->m_jointList;
    if (bodyB->m_jointList)
        bodyB->m_jointList->prev = &joint->m_edgeB;
    bodyB->m_jointList = &joint->m_edgeB;

    // The pair may already have a contact from before the joint existed; it has to be filtered
    // again now that the joint forbids the collision.
    if (!def->collideConnected)
        FlagContactsBetween(bodyA, bodyB);
    return joint;
}

void b2World::DestroyJoint(b2Joint* joint)
{
    if (IsLocked() || joint == nullptr)
        return;
    // Copied now because it is needed after the joint has been freed.
    const bool collideConnected = joint->m_collideConnected;

    if (joint->m_prev)
        joint->m_prev->m_next = joint->m_next;
    if (joint->m_next)
        joint->m_next->m_prev = joint->m_prev;
    if (joint == m_jointList)
        m_jointList = joint->m_next;

    b2Body* bodyA = joint->m_bodyA;
    b2Body* bodyB = joint->m_bodyB;
    // Sleeping bodies would otherwise stay where the joint held them, since the solver starts no
    // island from a sleeping body.
    bodyA->SetAwake();
    bodyB->SetAwake();

    // Closes the gap in the body's list, moves the head when the edge was first, and resets the
    // edge so that it keeps no stale links.
    auto unlink = [](b2Body* body, b2JointEdge* edge) {
        if (edge->prev)
            edge->prev->next = edge->next;
        if (edge->next)
            edge->next->prev = edge->prev;
        if (edge == body->m_jointList)
            body->m_jointList = edge->next;
        *edge = b2JointEdge();
    };
    unlink(bodyA, &joint->m_edgeA);
    unlink(bodyB, &joint->m_edgeB);

    b2Joint::Destroy(joint, &m_blockAllocator);
    --m_jointCount;

    // The joint no longer keeps the pair apart, so contacts are judged again. By now the joint is
    // out of both bodies' lists, and a filter that walks them will not find it.
    if (!collideConnected)
        FlagContactsBetween(bodyA, bodyB);
}

// Queries.

namespace
{
// The broad phase knows proxies only by id; this turns an id into its fixture and hands the
// callback's answer back to the tree query, where false ends the search. A fixture with several
// overlapping proxies is reported once for each.
struct QueryWrapper
{
    const b2BroadPhase* broadPhase;
    b2QueryCallback* callback;
    bool QueryCallback(int32_t proxyId)
    {
        b2FixtureProxy* proxy = static_cast<b2FixtureProxy*>(broadPhase->GetUserData(proxyId));
        return callback->ReportFixture(proxy->fixture);
    }
};

// Passes on the proxy itself, so the callback can also tell which child of the shape was found.
struct ProxyQueryWrapper
{
    const b2BroadPhase* broadPhase;
    b2QueryProxyCallback* callback;
    bool QueryCallback(int32_t proxyId)
    {
        return callback->ReportProxy(static_cast<b2FixtureProxy*>(broadPhase->GetUserData(proxyId)));
    }
};

// Tests the real shape after the tree has found a candidate box. The value returned steers the
// rest of the cast: the callback's result becomes the new limit along the ray, so returning the
// hit's fraction leaves only nearer hits to be found.
struct RayCastWrapper
{
    const b2BroadPhase* broadPhase;
    b2RayCastCallback* callback;
    float RayCastCallback(const b2RayCastInput& input, int32_t proxyId)
    {
        b2FixtureProxy* proxy = static_cast<b2FixtureProxy*>(broadPhase->GetUserData(proxyId));
        b2Fixture* fixture = proxy->fixture;
        b2RayCastOutput output;
        if (fixture->GetShape()->RayCast(&output, input, fixture->GetBody()->GetTransform(), proxy->childIndex))
        {
            const float fraction = output.fraction;
            // The fraction is measured along the whole segment from p1 to p2, not along a
            // shortened part. With p1 = (0, 0), p2 = (8, 4) and fraction 0.25 the point is (2, 1).
            const b2Vec2 point = (1.0f - fraction) * input.p1 + fraction * input.p2;
            return callback->ReportFixture(fixture, point, output.normal, fraction);
        }
        // A box was hit but the shape was missed, so the ray keeps its present length.
        return input.maxFraction;
    }
};
}

void b2World::QueryAABB(b2QueryCallback* callback, const b2AABB& aabb) const
{
    QueryWrapper wrapper{&m_contactManager.m_broadPhase, callback};
    m_contactManager.m_broadPhase.Query(&wrapper, aabb);
}

void b2World::QueryProxies(b2QueryProxyCallback* callback, const b2AABB& aabb) const
{
    ProxyQueryWrapper wrapper{&m_contactManager.m_broadPhase, callback};
    m_contactManager.m_broadPhase.Query(&wrapper, aabb);
}

void b2World::RayCast(b2RayCastCallback* callback, const b2Vec2& point1, const b2Vec2& point2) const
{
    RayCastWrapper wrapper{&m_contactManager.m_broadPhase, callback};
    b2RayCastInput input;
    // Limits the cast to the segment itself; point2 is the far end, not just a direction.
    input.maxFraction = 1.0f;
    input.p1 = point1;
    input.p2 = point2;
    m_contactManager.m_broadPhase.RayCast(&wrapper, input);
}

// The step's phases.

namespace
{
// Built without waiting, so that two of these can run at once; whoever runs them must sync the
// fences before the task or its body array goes away. Each body is touched by one job only.
class b2ClearBodyForcesTask final : public b2RangedTask
{
public:
    b2ClearBodyForcesTask(b2World* world, b2Body* const* bodies, int32_t count)
        : b2RangedTask(world, world->GetSettings().jobOptions.clearBodyForcesPerJob, false), m_bodies(bodies),
          m_count(count)
    {
    }
    int32_t GetItemCount() const override { return m_count; }

private:
    void RunRange(int32_t, int32_t start, int32_t count) override
    {
        for (int32_t i = start; i < start + count; ++i)
        {
            m_bodies[i]->ApplyForceToCenter(-m_bodies[i]->GetForce());
            m_bodies[i]->ApplyTorque(-m_bodies[i]->GetTorque());
        }
    }
    b2Body* const* m_bodies;
    int32_t m_count;
};

struct ProxyMove
{
    b2FixtureProxy* proxy;
    b2Vec2 displacement;
};

// Orders moves by proxy id, which does not depend on where a body sits in its array or on how the
// bodies were divided among jobs.
bool operator<(const ProxyMove& a, const ProxyMove& b) { return a.proxy->proxyId < b.proxy->proxyId; }

// Splits proxy updates into a parallel and a serial half. The jobs compute boxes and only read the
// broad phase; Apply then changes the tree on one thread, since moving a proxy restructures it.
// The task is built to wait, so the lists are complete when Run returns and Apply can follow at
// once.
class b2SynchronizeFixturesTask final : public b2RangedTask
{
public:
    // The discrete form takes the bodies an island moved (their island
    // flag); the continuous form takes the dynamic bodies it is given.
    b2SynchronizeFixturesTask(b2World* world, b2Body* const* bodies, int32_t count, const b2BroadPhase* broadPhase,
                              bool continuous = false)
        : b2RangedTask(world,
                       continuous ? world->GetSettings().jobOptions.syncContinuousFixturesPerJob
                                  : world->GetSettings().jobOptions.syncDiscreteFixturesPerJob,
                       true),
          m_bodies(bodies), m_count(count), m_broadPhase(broadPhase), m_continuous(continuous)
    {
        // A null entry means that no job has built a list in that slot; Apply and the destructor
        // rely on this.
        for (dynamic_array<ProxyMove>*& list : m_lists)
            list = nullptr;
    }
    ~b2SynchronizeFixturesTask()
    {
        // The lists are built by placement new in m_listMemory, so they need an explicit
        // destructor call and no delete.
        for (dynamic_array<ProxyMove>* list : m_lists)
        {
            if (list)
                list->~dynamic_array<ProxyMove>();
        }
    }
    int32_t GetItemCount() const override { return m_count; }

    // Moves the listed proxies on the calling thread.
    void Apply(b2BroadPhase* broadPhase)
    {
        dynamic_array<ProxyMove> merged(kMemTempJobAlloc);
        const bool sorted = m_world->GetSettings().jobOptions.useConsistencySorting;
        for (int32_t j = 0; j < m_jobCount; ++j)
        {
            if (!m_lists[j])
                continue;
            for (const ProxyMove& move : *m_lists[j])
            {
                if (sorted)
                    merged.push_back(move);
                else
                    broadPhase->MoveProxy(move.proxy->proxyId, move.proxy->aabb, move.displacement);
            }
        }
        if (sorted)
        {
            // The order of moves shapes the tree, so with consistency sorting it is made to follow
            // from the proxy ids alone.
            std::sort(merged.begin(), merged.end());
            for (const ProxyMove& move : merged)
                broadPhase->MoveProxy(move.proxy->proxyId, move.proxy->aabb, move.displacement);
        }
    }

private:
    void RunRange(int32_t jobIndex, int32_t start, int32_t count) override
    {
        // Each job constructs its own list in its own slot, so no lock is needed.
        dynamic_array<ProxyMove>* list = new (m_listMemory[jobIndex]) dynamic_array<ProxyMove>(kMemTempJobAlloc);
        m_lists[jobIndex] = list;
        list->reserve(static_cast<size_t>(count));
        for (int32_t i = start; i < start + count; ++i)
        {
            b2Body* body = m_bodies[i];
            if (m_continuous ? body->GetType() != b2_dynamicBody : (body->GetFlags() & b2Body::e_islandFlag) == 0)
                continue;
            const b2Transform xf1 = body->GetStartTransform();
            const b2Transform& xf2 = body->GetTransform();
            for (b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext())
            {
                b2FixtureProxy* proxies = f->GetProxies();
                for (int32_t p = 0; p < f->GetProxyCount(); ++p)
                {
                    b2FixtureProxy* proxy = proxies + p;
                    b2AABB aabb1, aabb2;
                    f->GetShape()->ComputeAABB(&aabb1, xf1, proxy->childIndex, true);
                    f->GetShape()->ComputeAABB(&aabb2, xf2, proxy->childIndex, true);
                    // The box covers the start and the end pose: a shape that moves from x 0..1 to
                    // x 3..4 gets 0..4, so things it passed in between can still be paired with
                    // it.
                    proxy->aabb.Combine(aabb1, aabb2);
                    // As long as the enlarged box in the tree still holds the new one, the tree
                    // needs no change. proxy->aabb is updated either way, and Apply reads it from
                    // there.
                    if (!m_broadPhase->GetFatAABB(proxy->proxyId).Contains(proxy->aabb))
                        list->push_back(ProxyMove{proxy, xf2.p - xf1.p});
                }
            }
        }
    }

    b2Body* const* m_bodies;
    int32_t m_count;
    const b2BroadPhase* m_broadPhase;
    bool m_continuous;
    dynamic_array<ProxyMove>* m_lists[b2_maxJobsPerTask];
    alignas(dynamic_array<ProxyMove>) unsigned char m_listMemory[b2_maxJobsPerTask][sizeof(dynamic_array<ProxyMove>)];
};
}

// Runs after the solve and before new contacts are sought. Only non-static bodies that an island
// took in are handled, so their island flags must still be set here.
void b2World::SynchronizeFixtures(bool jobForm)
{
    b2StepRecord::Phase phase = b2StepRecord::e_synchronizeFixtures;
    m_stepRecord.ran[phase] = true;
    m_stepRecord.jobForm[phase] = jobForm;
    if (!jobForm)
    {
        for (b2Body* body : m_nonStaticBodies)
        {
            if (body->m_flags & b2Body::e_islandFlag)
                body->SynchronizeFixtures();
        }
        return;
    }
    b2SynchronizeFixturesTask task(this, m_nonStaticBodies.data(), static_cast<int32_t>(m_nonStaticBodies.size()),
                                   &m_contactManager.m_broadPhase);
    task.Run();
    m_stepRecord.jobCount[phase] = task.m_jobCount;
    task.Apply(&m_contactManager.m_broadPhase);
}

// The search treats a set flag as already visited, so flags left from the last step would hide
// bodies, contacts and joints from it.
void b2World::ClearIslandFlags()
{
    for (b2Body* b = m_bodyList; b; b = b->m_next)
        b->m_flags &= static_cast<uint16_t>(~(b2Body::e_islandFlag | b2Body::e_stayAsleepFlag));
    for (b2Contact* c = m_contactManager.m_contactList; c; c = c->m_next)
        c->m_flags &= ~b2Contact::e_islandFlag;
    for (b2Joint* j = m_jointList; j; j = j->m_next)
        j->m_islandFlag = false;
}

// Expands one body of the depth-first search: adds its contacts and joints to the island and
// pushes the bodies behind them. Island is either b2Island or the batch builder; all it needs is
// an Add for contacts and one for joints. Contacts and joints are flagged when added, because the
// body at the other end lists them too.
template <class Island>
void b2World::Propagate(b2Body* body, Island* island, b2Body** stack, int32_t* stackCount)
{
    // Only touching, enabled, non-sensor contacts with a dynamic body link
    // bodies; kinematic and static pairs never do.
    for (b2ContactEdge* ce = body->m_contactList; ce; ce = ce->next)
    {
        b2Contact* contact = ce->contact;
        if (contact->m_flags & b2Contact::e_islandFlag)
            continue;
        if (!contact->IsEnabled() || !contact->IsTouching())
            continue;
        if (contact->GetFixtureA()->IsSensor() || contact->GetFixtureB()->IsSensor())
            continue;
        if (contact->GetFixtureA()->GetBody()->m_type != b2_dynamicBody &&
            contact->GetFixtureB()->GetBody()->m_type != b2_dynamicBody)
            continue;
        island->Add(contact);
        contact->m_flags |= b2Contact::e_islandFlag;
        b2Body* other = ce->other;
        if (other->m_flags & b2Body::e_islandFlag)
            continue;
        // Flagging on push rather than on pop means a body enters the stack at most once per
        // search, which is why a stack of m_bodyCount entries is enough.
        stack[(*stackCount)++] = other;
        other->m_flags |= b2Body::e_islandFlag;
    }
    for (b2JointEdge* je = body->m_jointList; je; je = je->next)
    {
        if (je->joint->m_islandFlag)
            continue;
        b2Body* other = je->other;
        // A joint to an inactive body is left out of the island altogether, not merely left
        // unexpanded.
        if (!other->IsActive())
            continue;
        island->Add(je->joint);
        je->joint->m_islandFlag = true;
        if (other->m_flags & b2Body::e_islandFlag)
            continue;
        stack[(*stackCount)++] = other;
        other->m_flags |= b2Body::e_islandFlag;
    }
}

// The serial form: one island at a time is gathered, solved and written back, and the same
// b2Island is cleared and reused for the next.
void b2World::Solve(const b2TimeStep& step)
{
    // Sized for the whole world, since a single island may take in everything. Sensor contacts
    // need no room because Propagate skips them.
    const int32_t contactCapacity =
        static_cast<int32_t>(m_contactManager.m_regularContacts.size() + m_contactManager.m_continuousContacts.size());
    b2Island island(m_bodyCount, contactCapacity, m_jointCount, &m_stackAllocator, m_contactManager.m_contactListener,
                    this);
    m_discreteIslandCount = 0;
    ClearIslandFlags();

    // Allocated after the island's own arrays, so it must be freed before the island is destroyed:
    // the stack allocator releases in reverse order.
    b2Body** stack = b2StackAllocate<b2Body*>(&m_stackAllocator, m_bodyCount);
    // Static bodies never seed an island, and sleeping ones are reached only through an awake
    // neighbour.
    for (b2Body* seed : m_nonStaticBodies)
    {
        if ((seed->m_flags & b2Body::e_islandFlag) || !seed->IsAwake() || !seed->IsActive())
            continue;
        island.Clear();
        int32_t stackCount = 0;
        stack[stackCount++] = seed;
        seed->m_flags |= b2Body::e_islandFlag;
        while (stackCount > 0)
        {
            b2Body* b = stack[--stackCount];
            island.Add(b);
            // The search stops at static bodies. Otherwise two separate piles on the same ground
            // would become one island.
            if (b->m_type == b2_staticBody)
                continue;
            // An awake body touches or is joined to this one, so it has to take part in the solve.
            if (!b->IsAwake())
                b->SetAwake();
            Propagate(b, &island, stack, &stackCount);
        }

        island.PrepareIndices();
        island.Solve(step, m_gravity, m_allowSleep);
        ++m_discreteIslandCount;
        m_lastIslandBodyCounts.push_back(island.m_bodyCount);

        // Static bodies may join the next island as well.
        for (int32_t i = 0; i < island.m_bodyCount; ++i)
        {
            b2Body* b = island.m_bodies[i];
            // Non-static bodies keep their island flag: it stops them from seeding again and later
            // tells SynchronizeFixtures which bodies moved.
            b->m_islandIndex = -1;
            if (b->m_type == b2_staticBody)
                b->m_flags &= static_cast<uint16_t>(~b2Body::e_islandFlag);
        }
    }
    m_stackAllocator.Free(stack);
}

namespace
{
// The search's current batch: its part of each shared slice.
struct b2BatchBuilder
{
    // These point at the start of the batch's slice, so the counts, and the body indices taken
    // from them, start at 0 in each batch.
    b2Body** bodies;
    b2Contact** contacts;
    b2Joint** joints;
    int32_t bodyCount = 0;
    int32_t contactCount = 0;
    int32_t jointCount = 0;
    void Add(b2Contact* contact) { contacts[contactCount++] = contact; }
    void Add(b2Joint* joint) { joints[jointCount++] = joint; }
};

// Clears the island flags of a body or contact array.
template <class T>
class b2ClearIslandFlagsTask final : public b2RangedTask
{
public:
    // Does not wait, so that several of these can run side by side; the caller must sync each
    // fence before reading the flags.
    b2ClearIslandFlagsTask(b2World* world, T* const* items, int32_t count)
        : b2RangedTask(world, world->GetSettings().jobOptions.clearFlagsPerJob, false), m_items(items),
          m_count(count)
    {
    }
    int32_t GetItemCount() const override { return m_count; }

private:
    void RunRange(int32_t, int32_t start, int32_t count) override
    {
        for (int32_t i = start; i < start + count; ++i)
            b2World::ClearIslandFlag(m_items[i]);
    }
    T* const* m_items;
    int32_t m_count;
};
using b2ClearBodyIslandFlagsTask = b2ClearIslandFlagsTask<b2Body>;
using b2ClearContactIslandFlagsTask = b2ClearIslandFlagsTask<b2Contact>;

template <class T>
class b2ResetContinuousFlagsTask final : public b2RangedTask
{
public:
    b2ResetContinuousFlagsTask(b2World* world, T* const* items, int32_t count)
        : b2RangedTask(world, world->GetSettings().jobOptions.clearFlagsPerJob, false), m_items(items), m_count(count)
    {
    }
    int32_t GetItemCount() const override { return m_count; }

private:
    void RunRange(int32_t, int32_t start, int32_t count) override
    {
        for (int32_t i = start; i < start + count; ++i)
            b2World::ResetForContinuous(m_items[i]);
    }
    T* const* m_items;
    int32_t m_count;
};

}

void b2World::ClearIslandFlag(b2Body* body)
{
    body->m_flags &= static_cast<uint16_t>(~(b2Body::e_islandFlag | b2Body::e_stayAsleepFlag));
}

void b2World::ClearIslandFlag(b2Contact* contact) { contact->m_flags &= ~b2Contact::e_islandFlag; }

// The job form: the calling thread searches for groups and packs them into batches, and each full
// batch starts solving while the search goes on. Sleep changes and listener calls are held back
// until every batch has finished, and then run on this thread in batch order.
void b2World::SolveJob(const b2TimeStep& step)
{
    b2ContactManager& manager = m_contactManager;
    {
        b2ClearBodyIslandFlagsTask nonStatic(this, m_nonStaticBodies.data(), static_cast<int32_t>(m_nonStaticBodies.size()));
        b2ClearBodyIslandFlagsTask statics(this, m_staticBodies.data(), static_cast<int32_t>(m_staticBodies.size()));
        b2ClearContactIslandFlagsTask regular(this, manager.m_regularContacts.data(),
                                              static_cast<int32_t>(manager.m_regularContacts.size()));
        b2ClearContactIslandFlagsTask continuous(this, manager.m_continuousContacts.data(),
                                                 static_cast<int32_t>(manager.m_continuousContacts.size()));
        nonStatic.Run();
        statics.Run();
        regular.Run();
        continuous.Run();
        // The joints meanwhile, here.
        for (b2Joint* j = m_jointList; j; j = j->m_next)
            j->m_islandFlag = false;
        // The search below reads these flags, and the tasks die at the end of this block, so all
        // four must be done here.
        SyncFence(nonStatic.m_fence);
        SyncFence(statics.m_fence);
        SyncFence(regular.m_fence);
        SyncFence(continuous.m_fence);
    }

    // The stack allocator is large; it lives on the heap for the solve.
    b2StackAllocator* stackAllocator =
        new (b2Alloc(static_cast<int32_t>(sizeof(b2StackAllocator)), kMemTempJobAlloc)) b2StackAllocator(kMemTempJobAlloc);
    dynamic_array<b2DiscreteIsland*> batches(kMemTempJobAlloc);
    m_discreteIslandCount = 0;
    m_lastBatchCosts.clear();

    const int32_t contactSlots =
        static_cast<int32_t>(manager.m_regularContacts.size() + manager.m_continuousContacts.size());
    // A static body can appear in several batches, so m_bodyCount is not enough. Each appearance
    // needs a contact or joint of that batch, which bounds the total: ten boxes on one ground,
    // each in its own batch, use 20 body slots, and 11 bodies plus 10 contacts give 21.
    const int32_t bodySlots = m_bodyCount + m_jointCount + contactSlots;
    b2Body** bodies = b2StackAllocate<b2Body*>(stackAllocator, bodySlots);
    b2Contact** contacts = b2StackAllocate<b2Contact*>(stackAllocator, contactSlots);
    b2Joint** joints = b2StackAllocate<b2Joint*>(stackAllocator, m_jointCount);
    b2Position* positions = b2StackAllocate<b2Position>(stackAllocator, bodySlots);
    b2Velocity* velocities = b2StackAllocate<b2Velocity>(stackAllocator, bodySlots);
    b2Body** stack = b2StackAllocate<b2Body*>(stackAllocator, m_bodyCount);

    const b2JobOptions& options = m_settings.jobOptions;
    int32_t bodyStart = 0, contactStart = 0, jointStart = 0;
    b2BatchBuilder batch{bodies, contacts, joints};

    // Estimates the work in a batch. With scales of 1 for bodies and 10 for contacts and joints,
    // 20 bodies, 30 contacts and 2 joints cost 20 + 300 + 20 = 340.
    auto batchCost = [&options](const b2BatchBuilder& b) {
        return b.bodyCount * options.islandSolverBodyCostScale + b.contactCount * options.islandSolverContactCostScale +
               b.jointCount * options.islandSolverJointCostScale;
    };
    // Hands the current slices to a new island, starts it and moves on to the next slices. The
    // island's jobs may still be using the old ones, so the starts only ever advance: after a
    // first batch of 40 bodies the next begins at slot 40. The cost and counts are recorded before
    // the batch is reset.
    auto closeBatch = [&]() {
        void* memory = b2Alloc(static_cast<int32_t>(sizeof(b2DiscreteIsland)), kMemTempJobAlloc);
        b2DiscreteIsland* island =
            new (memory) b2DiscreteIsland(batch.bodyCount, batch.contactCount, batch.jointCount, batch.bodies,
                                          batch.contacts, batch.joints, positions + bodyStart,
                                          velocities + bodyStart, step, this);
        m_lastBatchCosts.push_back(batchCost(batch));
        m_lastIslandBodyCounts.push_back(batch.bodyCount);
        island->Kick();
        batches.push_back(island);
        ++m_discreteIslandCount;
        bodyStart += batch.bodyCount;
        contactStart += batch.contactCount;
        jointStart += batch.jointCount;
        batch = b2BatchBuilder{bodies + bodyStart, contacts + contactStart, joints + jointStart};
    };

    for (b2Body* seed : m_nonStaticBodies)
    {
        if ((seed->m_flags & b2Body::e_islandFlag) || !seed->IsAwake() || !seed->IsActive())
            continue;
        int32_t stackCount = 0;
        stack[stackCount++] = seed;
        seed->m_flags |= b2Body::e_islandFlag;
        while (stackCount > 0)
        {
            b2Body* b = stack[--stackCount];
            if (b->m_type == b2_staticBody)
            {
                // Once per batch, however many of its groups reach it.
                if (b->m_islandIndex == -1)
                {
                    b->m_islandIndex = batch.bodyCount;
                    batch.bodies[batch.bodyCount++] = b;
                }
                continue;
            }
            // The index is the body's slot within the batch, and it also fits positions and
            // velocities, because all three slices begin at the same bodyStart.
            b->m_islandIndex = batch.bodyCount;
            batch.bodies[batch.bodyCount++] = b;
            if (!b->IsAwake())
                b->SetAwake();
            Propagate(b, &batch, stack, &stackCount);
        }
        // Another group of this batch may reach the same static bodies.
        for (int32_t i = 0; i < batch.bodyCount; ++i)
        {
            // With the flag cleared, the next group can reach the static body again and get its
            // contacts solved against it; m_islandIndex keeps it from taking a second slot.
            if (batch.bodies[i]->m_type == b2_staticBody)
                batch.bodies[i]->m_flags &= static_cast<uint16_t>(~b2Body::e_islandFlag);
        }
        // Tested only between groups, so connected bodies are never split over two batches, and a
        // batch may exceed the threshold. With a threshold of 100, groups costing 60 and 70 go out
        // together at 130.
        if (batchCost(batch) >= options.islandSolverCostThreshold)
            closeBatch();
    }
    // The last groups may not have reached the threshold but still have to be solved.
    if (batch.bodyCount > 0)
        closeBatch();

    // Only the search used this array, so it can go before the jobs finish. The others are shared
    // with the jobs and must wait for every fence; all are freed in reverse order of allocation.
    stackAllocator->Free(stack);
    for (b2DiscreteIsland* island : batches)
        SyncFence(island->m_fence);
    stackAllocator->Free(velocities);
    stackAllocator->Free(positions);
    stackAllocator->Free(joints);
    stackAllocator->Free(contacts);
    stackAllocator->Free(bodies);

    b2ContactListener* listener = manager.m_contactListener;
    for (b2DiscreteIsland* island : batches)
    {
        island->ApplySleep();
        if (listener)
        {
            // The contact is read from the island's impulses, since the shared contact slice has
            // already been freed.
            for (int32_t i = 0; i < island->m_contactCount; ++i)
                listener->PostSolve(island->m_impulses[i].contact, &island->m_impulses[i].impulse);
        }
        island->~b2DiscreteIsland();
        b2Free(island, kMemTempJobAlloc);
    }
    stackAllocator->~b2StackAllocator();
    b2Free(stackAllocator, kMemTempJobAlloc);
}

// Readies a body for the continuous phase: alpha0 = 0 puts its sweep back at the start of the
// step.
void b2World::ResetForContinuous(b2Body* body)
{
    body->m_flags &= static_cast<uint16_t>(~b2Body::e_islandFlag);
    body->m_sweep.alpha0 = 0.0f;
    body->m_islandIndex = -1;
}

// Drops the cached time of impact; 1 stands for the end of the step, meaning no earlier impact is
// known.
void b2World::ResetForContinuous(b2Contact* contact)
{
    contact->m_flags &= ~(b2Contact::e_toiFlag | b2Contact::e_islandFlag);
    contact->m_toiCount = 0;
    contact->m_toi = 1.0f;
}

// Both forms reach the same bodies, the serial one through the list and the job form through the
// two arrays. Only continuous contacts are reset.
void b2World::ResetContinuousFlags(bool jobForm)
{
    dynamic_array<b2Contact*>& contacts = m_contactManager.m_continuousContacts;
    if (!jobForm)
    {
        for (b2Body* b = m_bodyList; b; b = b->m_next)
            ResetForContinuous(b);
        for (b2Contact* c : contacts)
            ResetForContinuous(c);
        return;
    }
    b2ResetContinuousFlagsTask<b2Body> nonStatic(this, m_nonStaticBodies.data(), static_cast<int32_t>(m_nonStaticBodies.size()));
    b2ResetContinuousFlagsTask<b2Body> statics(this, m_staticBodies.data(), static_cast<int32_t>(m_staticBodies.size()));
    b2ResetContinuousFlagsTask<b2Contact> continuous(this, contacts.data(), static_cast<int32_t>(contacts.size()));
    b2RunTogether(nonStatic, statics, continuous);
}

// Updates the bodies that a continuous sub-step has just moved. Their contacts lose the cached
// time of impact, which was computed for the old motion and must be found again. Bodies that are
// not dynamic only lose their island flag.
void b2World::SynchronizeContinuousFixtures(b2Body* const* bodies, int32_t count, bool jobForm)
{
    if (jobForm)
    {
        b2SynchronizeFixturesTask task(this, bodies, count, &m_contactManager.m_broadPhase, true);
        task.Run();
        task.Apply(&m_contactManager.m_broadPhase);
    }
    // The flags on the calling thread: two island bodies share contacts.
    for (int32_t i = 0; i < count; ++i)
    {
        b2Body* body = bodies[i];
        body->m_flags &= static_cast<uint16_t>(~b2Body::e_islandFlag);
        if (body->m_type != b2_dynamicBody)
            continue;
        if (!jobForm)
            body->SynchronizeFixtures();
        for (b2ContactEdge* edge = body->m_contactList; edge; edge = edge->next)
            edge->contact->m_flags &= ~(b2Contact::e_toiFlag | b2Contact::e_islandFlag);
    }
}

// The order matters: the solve moves bodies and leaves the island flags, synchronization uses
// those flags to move proxies, and the search for new pairs needs the moved proxies.
void b2World::SolveDiscrete(const b2TimeStep& step, bool jobForm)
{
    m_stepRecord.ran[b2StepRecord::e_solveDiscrete] = true;
    m_stepRecord.jobForm[b2StepRecord::e_solveDiscrete] = jobForm;
    // Cleared here because both solve forms only append to it.
    m_lastIslandBodyCounts.clear();
    if (jobForm)
        SolveJob(step);
    else
        Solve(step);
    SynchronizeFixtures(jobForm);
    if (jobForm)
        m_contactManager.FindNewContactsJob();
    else
        m_contactManager.FindNewContacts();
}

void b2World::ClearForces(bool jobForm)
{
    b2StepRecord::Phase phase = b2StepRecord::e_clearForces;
    m_stepRecord.ran[phase] = true;
    m_stepRecord.jobForm[phase] = jobForm;
    if (!jobForm)
    {
        for (b2Body* body = m_bodyList; body; body = body->m_next)
        {
            body->m_force.SetZero();
            body->m_torque = 0.0f;
        }
        return;
    }
    // The two arrays together hold the same bodies as the list walked above, static ones included.
    b2ClearBodyForcesTask nonStatic(this, m_nonStaticBodies.data(), static_cast<int32_t>(m_nonStaticBodies.size()));
    b2ClearBodyForcesTask statics(this, m_staticBodies.data(), static_cast<int32_t>(m_staticBodies.size()));
    b2RunTogether(nonStatic, statics);
    m_stepRecord.jobCount[phase] = nonStatic.m_jobCount + statics.m_jobCount;
}

void b2World::UpdateTriggerContacts(bool jobForm)
{
    m_stepRecord.ran[b2StepRecord::e_updateTriggers] = true;
    m_stepRecord.jobForm[b2StepRecord::e_updateTriggers] = jobForm;
    m_contactManager.UpdateTriggerContacts(jobForm);
}

// Advances the world by dt. A dt of 0 still updates contacts and triggers but moves nothing.
void b2World::Step(float dt, int32_t velocityIterations, int32_t positionIterations)
{
    const b2JobOptions& options = m_settings.jobOptions;
    m_stepRecord = b2StepRecord();

    // Fixtures added since the last step have no contacts yet; finding them now lets Collide
    // handle them in this same step.
    if (m_flags & e_newFixture)
    {
        m_stepRecord.ran[b2StepRecord::e_findNewContacts] = true;
        m_stepRecord.jobForm[b2StepRecord::e_findNewContacts] = options.useMultithreading;
        if (options.useMultithreading)
            m_contactManager.FindNewContactsJob();
        else
            m_contactManager.FindNewContacts();
        m_flags &= ~e_newFixture;
    }

    // From here to the end, bodies and joints cannot be created or destroyed, so the lists and
    // arrays stay fixed while the phases and their jobs walk them.
    m_flags |= e_locked;

    b2TimeStep step;
    step.dt = dt;
    step.velocityIterations = velocityIterations;
    step.positionIterations = positionIterations;
    step.inv_dt = dt > 0.0f ? 1.0f / dt : 0.0f;
    // Ratio of this step to the previous one, used to scale the impulses carried over for warm
    // starting. Going from 0.02 to 0.04 seconds gives 50 * 0.04 = 2.
    step.dtRatio = m_inv_dt0 * dt;
    step.warmStarting = m_warmStarting;
    m_stepRecord.step = step;

    // Each phase picks its form when it starts.
    m_stepRecord.ran[b2StepRecord::e_collide] = true;
    m_stepRecord.jobForm[b2StepRecord::e_collide] = m_settings.jobOptions.useMultithreading;
    m_contactManager.Collide(m_settings.jobOptions.useMultithreading);

    if (step.dt > 0.0f)
        SolveDiscrete(step, m_settings.jobOptions.useMultithreading);

    if (m_continuousPhysics && step.dt > 0.0f)
    {
        const bool jobForm = m_settings.jobOptions.useMultithreading;
        m_stepRecord.ran[b2StepRecord::e_solveContinuous] = true;
        m_stepRecord.jobForm[b2StepRecord::e_solveContinuous] = jobForm;
        SolveTOI(step, jobForm);
    }

    // A zero step leaves the old value, so the next real step still compares itself with the last
    // one that moved anything.
    if (step.dt > 0.0f)
        m_inv_dt0 = step.inv_dt;

    // Comes after both solves. Without the flag, forces stay on the bodies and act again in the
    // next step.
    if (m_flags & e_clearForces)
        ClearForces(m_settings.jobOptions.useMultithreading);

    // Done last, when the bodies have reached their final positions for this step, and still under
    // the lock.
    UpdateTriggerContacts(m_settings.jobOptions.useMultithreading);

    m_flags &= ~e_locked;
}
}
