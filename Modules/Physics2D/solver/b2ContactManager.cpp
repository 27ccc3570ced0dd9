/*
 * Turns overlaps between moved broad-phase proxies into contacts, keeps those contacts linked, and
 * updates or destroys them as their fixtures move. Each contact sits in three structures at once:
 * the global list, one of two arrays (regular or continuous), and an edge list on each of its two
 * bodies. Link fills them all and Destroy empties them all. The work has a serial form and a job
 * form. In the job form workers only read the shared graph and record candidates or flags, and the
 * calling thread then creates, destroys, wakes and calls the listener once the jobs are finished.
 */
#include "Modules/Physics2D/solver/b2ContactManager.h"

#include "Modules/Physics2D/solver/b2Body.h"
#include "Modules/Physics2D/solver/b2Task.h"
#include "Modules/Physics2D/solver/b2World.h"

#include <algorithm>

namespace b2
{
namespace
{
// The constructor and both setters fall back on these two objects, so the filter and listener
// pointers can be called without a null check.
b2ContactFilter s_defaultFilter;
b2ContactListener s_defaultListener;

// The head moves on only when the edge was the first one. The edge's own pointers stay as they
// were, so it must not be walked from afterwards.
void UnlinkEdge(b2ContactEdge* edge, b2ContactEdge** head)
{
    if (edge->prev)
        edge->prev->next = edge->next;
    if (edge->next)
        edge->next->prev = edge->prev;
    if (edge == *head)
        *head = edge->next;
}

// Inserts at the head, so a body's newest contact comes first and no walk is needed. The edge is
// storage inside the contact itself, so it must be unlinked before the contact is freed.
void LinkEdge(b2ContactEdge* edge, b2Contact* contact, b2Body* other, b2ContactEdge** head)
{
    edge->contact = contact;
    edge->other = other;
    edge->prev = nullptr;
    edge->next = *head;
    if (*head)
        (*head)->prev = edge;
    *head = edge;
}

// A static body never counts as active, even when awake, so a contact between a static and a
// sleeping body has no active side.
bool IsActiveBody(const b2Body* body) { return body->IsAwake() && body->GetType() != b2_staticBody; }

// Whether the contact's two fixture children have moved apart in the tree.
bool FatBoxesOverlap(const b2BroadPhase& broadPhase, const b2Contact* contact)
{
    // A fixture owns one proxy per child, so the child index picks the box to test. The result is
    // true while the two fat boxes still overlap, and callers destroy the contact when it is
    // false.
    const int32_t proxyIdA = contact->GetFixtureA()->GetProxies()[contact->GetChildIndexA()].proxyId;
    const int32_t proxyIdB = contact->GetFixtureB()->GetProxies()[contact->GetChildIndexB()].proxyId;
    return broadPhase.TestOverlap(proxyIdA, proxyIdB);
}

// Repeats the body and filter tests that MayCollide made at creation, for a contact flagged
// because its filtering may have changed.
bool PassesFilters(b2ContactFilter* filter, b2Contact* contact)
{
    b2Fixture* fixtureA = contact->GetFixtureA();
    b2Fixture* fixtureB = contact->GetFixtureB();
    return fixtureB->GetBody()->ShouldCollide(fixtureA->GetBody()) && filter->ShouldCollide(fixtureA, fixtureB);
}

// Walks only body B's edges, which is enough because every contact is linked into the lists of
// both its bodies.
bool HasContactBetween(const b2FixtureProxy* proxyA, const b2FixtureProxy* proxyB)
{
    const b2Fixture* fixtureA = proxyA->fixture;
    const b2Fixture* fixtureB = proxyB->fixture;
    const b2Body* bodyA = fixtureA->GetBody();
    for (const b2ContactEdge* edge = fixtureB->GetBody()->GetContactList(); edge; edge = edge->next)
    {
        if (edge->other != bodyA)
            continue;
        const b2Contact* c = edge->contact;
        const b2Fixture* fA = c->GetFixtureA();
        const b2Fixture* fB = c->GetFixtureB();
        const int32_t iA = c->GetChildIndexA();
        const int32_t iB = c->GetChildIndexB();
        if (fA == fixtureA && fB == fixtureB && iA == proxyA->childIndex && iB == proxyB->childIndex)
            return true;
        // Creation may swap the fixtures so that A has the contact class's first shape type. The
        // pair is therefore also compared the other way round, with the child indices swapped
        // along with the fixtures.
        if (fA == fixtureB && fB == fixtureA && iA == proxyB->childIndex && iB == proxyA->childIndex)
            return true;
    }
    return false;
}

// Collects the leaves that overlap one moved proxy's fat box.
struct PairCollector
{
    const b2BroadPhase* broadPhase;
    int32_t queryProxyId;
    dynamic_array<b2Pair>* pairs;
    bool QueryCallback(int32_t proxyId)
    {
        // The query box is the proxy's own fat box, so the tree reports the proxy itself too.
        // Returning true lets the query go on.
        if (proxyId == queryProxyId)
            return true;
        // The smaller id goes first, so both directions give the same pair: proxy 9 finding 4 and
        // proxy 4 finding 9 both store (4, 9). The later removal of duplicates depends on this.
        pairs->push_back(b2Pair{std::min(proxyId, queryProxyId), std::max(proxyId, queryProxyId)});
        return true;
    }
};
}

// A pair the search found, before it becomes a contact. Outside the file's
// anonymous namespace: the search task that holds lists of them is a named class.
struct b2NewContact
{
    b2FixtureProxy* proxyA;
    b2FixtureProxy* proxyB;
};

namespace
{
// Orders by the first proxy id, then the second: (4, 9) comes before (4, 12), which comes before
// (5, 6). Equal pairs end up next to each other, where SamePair can find them.
bool b2NewContactLessThan(const b2NewContact& a, const b2NewContact& b)
{
    if (a.proxyA->proxyId != b.proxyA->proxyId)
        return a.proxyA->proxyId < b.proxyA->proxyId;
    return a.proxyB->proxyId < b.proxyB->proxyId;
}

bool SamePair(const b2NewContact& a, const b2NewContact& b)
{
    return a.proxyA->proxyId == b.proxyA->proxyId && a.proxyB->proxyId == b.proxyB->proxyId;
}
}

// The filter runs on workers in the job forms: it reads only fixture data.
bool b2ContactFilter::ShouldCollide(b2Fixture* fixtureA, b2Fixture* fixtureB)
{
    const b2Filter& a = fixtureA->GetFilterData();
    const b2Filter& b = fixtureB->GetFilterData();
    // A shared non-zero group overrides the masks: two fixtures in group 3 collide, two in group
    // -2 do not. Different groups, or group 0, leave the decision to the masks.
    if (a.groupIndex == b.groupIndex && a.groupIndex != 0)
        return a.groupIndex > 0;
    // Both sides must accept. With A in category 1 and mask 2, and B in category 2 and mask 4, A
    // accepts B (2 & 2) but B refuses A (1 & 4 is 0), so they do not collide.
    return (a.maskBits & b.categoryBits) != 0 && (a.categoryBits & b.maskBits) != 0;
}

// Splits the move buffer into ranges and searches the tree for each moved proxy. Jobs share only
// data they read, and each writes to its own candidate list and its own pair count, so no locking
// is needed. Contacts are not created here, because that would change the edge lists other jobs
// are walking.
class b2FindNewContactsTask final : public b2RangedTask
{
public:
    b2FindNewContactsTask(b2World* world, const b2ContactManager* manager)
        : b2RangedTask(world, world->GetSettings().jobOptions.newContactsPerJob, true), m_manager(manager),
          m_moves(manager->m_broadPhase.GetMoveBuffer()), m_candidates(b2MakeJobLists<b2NewContact>())
    {
    }
    int32_t GetItemCount() const override { return static_cast<int32_t>(m_moves.size()); }
    b2JobLists<b2NewContact>& GetCandidates() { return m_candidates; }
    // Distinct pairs each job found, before the filters.
    int32_t m_pairCounts[b2_maxJobsPerTask] = {};

private:
    void RunRange(int32_t jobIndex, int32_t start, int32_t count) override;

    const b2ContactManager* m_manager;
    // A reference to the broad phase's own buffer, so the buffer must not change or be cleared
    // while the task runs.
    const dynamic_array<int32_t>& m_moves;
    b2JobLists<b2NewContact> m_candidates;
};

void b2FindNewContactsTask::RunRange(int32_t jobIndex, int32_t start, int32_t count)
{
    const b2BroadPhase& broadPhase = m_manager->m_broadPhase;
    dynamic_array<b2Pair> pairs(kMemTempJobAlloc);
    pairs.reserve(static_cast<size_t>(count));
    for (int32_t i = start; i < start + count; ++i)
    {
        const int32_t proxyId = m_moves[static_cast<size_t>(i)];
        // A null entry in the move buffer stands for no proxy and has no box to look up.
        if (proxyId == b2_nullNode)
            continue;
        PairCollector collector{&broadPhase, proxyId, &pairs};
        broadPhase.GetTree().Query(&collector, broadPhase.GetFatAABB(proxyId));
    }
    // Brings equal pairs together so the loop below can drop repeats by looking one entry back.
    // When both proxies of a pair moved and fall in the same job, the pair is found twice.
    std::sort(pairs.begin(), pairs.end());

    dynamic_array<b2NewContact>& candidates = m_candidates[static_cast<size_t>(jobIndex)];
    candidates.reserve(pairs.size());
    for (size_t i = 0; i < pairs.size(); ++i)
    {
        if (i > 0 && pairs[i].proxyIdA == pairs[i - 1].proxyIdA && pairs[i].proxyIdB == pairs[i - 1].proxyIdB)
            continue;
        ++m_pairCounts[jobIndex];
        b2FixtureProxy* proxyA = static_cast<b2FixtureProxy*>(broadPhase.GetUserData(pairs[i].proxyIdA));
        b2FixtureProxy* proxyB = static_cast<b2FixtureProxy*>(broadPhase.GetUserData(pairs[i].proxyIdB));
        // Existing contacts are rejected here too, but a pair found by two jobs passes in both.
        // The calling thread removes those repeats.
        if (m_manager->MayCollide(proxyA, proxyB))
            candidates.push_back(b2NewContact{proxyA, proxyB});
    }
}

// The narrow phase's jobs: contacts that need the serial pass are listed.
class b2ContactsCollideTask final : public b2RangedTask
{
public:
    b2ContactsCollideTask(b2World* world, b2ContactManager* manager, dynamic_array<b2Contact*>& contacts)
        : b2RangedTask(world, world->GetSettings().jobOptions.collideContactsPerJob, false), m_manager(manager),
          m_contacts(contacts), m_lists(b2MakeJobLists<b2Contact*>())
    {
    }
    int32_t GetItemCount() const override { return static_cast<int32_t>(m_contacts.size()); }

    // On the calling thread: the graph changes and listener calls, jobs in
    // order.
    void Apply()
    {
        b2ContactListener* listener = m_manager->m_contactListener;
        for (int32_t j = 0; j < m_jobCount; ++j)
        {
            for (b2Contact* c : m_lists[static_cast<size_t>(j)])
            {
                const uint32_t flags = c->GetFlags();
                // Destruction comes first and skips the rest, since the contact is freed and its
                // other flags can no longer be used. Destroy itself sends EndContact if the
                // contact was touching.
                if (flags & b2Contact::e_deferredDestroyFlag)
                {
                    m_manager->Destroy(c);
                    continue;
                }
                if (flags & b2Contact::e_deferredWakeFlag)
                {
                    c->GetFixtureA()->GetBody()->SetAwake();
                    c->GetFixtureB()->GetBody()->SetAwake();
                }
                if (flags & b2Contact::e_deferredBeginFlag)
                    listener->BeginContact(c);
                // The evaluation has already run in the job, so the manifold from before it is
                // taken from the copy kept in the contact.
                if (flags & b2Contact::e_deferredPreSolveFlag)
                    listener->PreSolve(c, c->GetPreviousManifold());
                if (flags & b2Contact::e_deferredEndFlag)
                    listener->EndContact(c);
                // Writes to the contact after the callbacks, so a callback must leave it alive.
                // Without the reset, the next pass would list the contact again and repeat its
                // calls.
                ClearDeferred(c);
            }
        }
    }

private:
    static void ClearDeferred(b2Contact* c);
    static void SetDeferred(b2Contact* c, uint32_t flag);

    void RunRange(int32_t jobIndex, int32_t start, int32_t count) override
    {
        dynamic_array<b2Contact*>& list = m_lists[static_cast<size_t>(jobIndex)];
        list.reserve(static_cast<size_t>(count));
        for (int32_t i = start; i < start + count; ++i)
        {
            b2Contact* c = m_contacts[static_cast<size_t>(i)];
            // The filter test comes before the activity test, so a flagged contact between
            // sleeping bodies is still removed if it no longer passes.
            if (c->GetFlags() & b2Contact::e_filterFlag)
            {
                if (!PassesFilters(m_manager->m_contactFilter, c))
                {
                    // Destroying would change the array and the edge lists that other jobs read,
                    // so the job only marks the contact. It writes flags only on contacts within
                    // its own range.
                    SetDeferred(c, b2Contact::e_deferredDestroyFlag);
                    list.push_back(c);
                    continue;
                }
                ClearFilter(c);
            }
            if (!IsActiveBody(c->GetFixtureA()->GetBody()) && !IsActiveBody(c->GetFixtureB()->GetBody()))
                continue;
            if (!FatBoxesOverlap(m_manager->m_broadPhase, c))
            {
                SetDeferred(c, b2Contact::e_deferredDestroyFlag);
                list.push_back(c);
                continue;
            }
            // True because a listener is always set, if only the empty default one. A contact
            // whose update leaves no deferred bit needs no serial work and is not listed.
            c->UpdateDeferred(true);
            if (c->GetFlags() & b2Contact::e_deferredFlags)
                list.push_back(c);
        }
    }
    static void ClearFilter(b2Contact* c);

    b2ContactManager* m_manager;
    dynamic_array<b2Contact*>& m_contacts;
    b2JobLists<b2Contact*> m_lists;
};

// The trigger update's jobs list the sensor contacts to update.
class b2UpdateTriggerContactsTask final : public b2RangedTask
{
public:
    b2UpdateTriggerContactsTask(b2World* world, dynamic_array<b2Contact*>& contacts)
        : b2RangedTask(world, world->GetSettings().jobOptions.updateTriggerContactsPerJob, false),
          m_contacts(contacts), m_lists(b2MakeJobLists<b2Contact*>())
    {
    }
    int32_t GetItemCount() const override { return static_cast<int32_t>(m_contacts.size()); }
    void Apply(b2ContactListener* listener)
    {
        for (int32_t j = 0; j < m_jobCount; ++j)
        {
            for (b2Contact* c : m_lists[static_cast<size_t>(j)])
                c->Update(listener);
        }
    }
    // Shared by the serial and job forms so both choose by the same rule: the contact is enabled,
    // at least one fixture is a sensor, and at least one body is active.
    static bool NeedsUpdate(const b2Contact* c)
    {
        if (!c->IsEnabled())
            return false;
        if (!c->GetFixtureA()->IsSensor() && !c->GetFixtureB()->IsSensor())
            return false;
        return IsActiveBody(c->GetFixtureA()->GetBody()) || IsActiveBody(c->GetFixtureB()->GetBody());
    }

private:
    void RunRange(int32_t jobIndex, int32_t start, int32_t count) override
    {
        dynamic_array<b2Contact*>& list = m_lists[static_cast<size_t>(jobIndex)];
        list.reserve(static_cast<size_t>(count));
        for (int32_t i = start; i < start + count; ++i)
        {
            b2Contact* c = m_contacts[static_cast<size_t>(i)];
            if (NeedsUpdate(c))
                list.push_back(c);
        }
    }

    dynamic_array<b2Contact*>& m_contacts;
    b2JobLists<b2Contact*> m_lists;
};

void b2ContactsCollideTask::ClearDeferred(b2Contact* c) { c->m_flags &= ~b2Contact::e_deferredFlags; }
void b2ContactsCollideTask::SetDeferred(b2Contact* c, uint32_t flag) { c->m_flags |= flag; }
void b2ContactsCollideTask::ClearFilter(b2Contact* c) { c->m_flags &= ~b2Contact::e_filterFlag; }

b2ContactManager::b2ContactManager()
    : m_contactFilter(&s_defaultFilter), m_contactListener(&s_defaultListener), m_regularContacts(kMemPhysics2D),
      m_continuousContacts(kMemPhysics2D)
{
    m_regularContacts.reserve(1024);
    m_continuousContacts.reserve(1024);
}

void b2ContactManager::SetContactFilter(b2ContactFilter* filter)
{
    m_contactFilter = filter ? filter : &s_defaultFilter;
}

void b2ContactManager::SetContactListener(b2ContactListener* listener)
{
    m_contactListener = listener ? listener : &s_defaultListener;
}

// Creates each contact before looking at the next pair, so a repeated pair would be caught by the
// existing-contact test in MayCollide.
void b2ContactManager::FindNewContacts()
{
    dynamic_array<b2Pair> pairs(kMemTempAlloc);
    m_broadPhase.FindPairs(pairs);
    m_lastPairCount = static_cast<int32_t>(pairs.size());
    for (const b2Pair& pair : pairs)
    {
        AddPair(static_cast<b2FixtureProxy*>(m_broadPhase.GetUserData(pair.proxyIdA)),
                static_cast<b2FixtureProxy*>(m_broadPhase.GetUserData(pair.proxyIdB)));
    }
}

void b2ContactManager::FindNewContactsJob()
{
    m_lastFindJobCount = 0;
    if (m_broadPhase.GetMoveBuffer().size() == 0)
        return;
    b2FindNewContactsTask task(m_world, this);
    task.Run();
    m_lastFindJobCount = task.m_jobCount;

    b2JobLists<b2NewContact>& lists = task.GetCandidates();
    int32_t candidates = 0;
    // Adds up what each job counted after removing its own repeats, so a pair found by two jobs
    // counts twice here.
    m_lastPairCount = 0;
    for (int32_t j = 0; j < task.m_jobCount; ++j)
    {
        candidates += static_cast<int32_t>(lists[static_cast<size_t>(j)].size());
        m_lastPairCount += task.m_pairCounts[j];
    }

    if (m_world->GetSettings().jobOptions.useConsistencySorting)
    {
        dynamic_array<b2NewContact> merged(kMemTempJobAlloc);
        merged.reserve(static_cast<size_t>(candidates));
        for (int32_t j = 0; j < task.m_jobCount; ++j)
        {
            for (const b2NewContact& c : lists[static_cast<size_t>(j)])
                merged.push_back(c);
        }
        // Makes the creation order depend on proxy ids alone, not on how the moved proxies were
        // split between jobs. Since contacts are linked in creation order, that order also carries
        // into the lists and arrays. Repeats from different jobs become neighbours and are dropped
        // without searching the edge lists.
        std::sort(merged.begin(), merged.end(), &b2NewContactLessThan);
        for (size_t i = 0; i < merged.size(); ++i)
        {
            if (i > 0 && SamePair(merged[i], merged[i - 1]))
                continue;
            CreateContact(merged[i].proxyA, merged[i].proxyB);
        }
    }
    else
    {
        for (int32_t j = 0; j < task.m_jobCount; ++j)
        {
            const dynamic_array<b2NewContact>& list = lists[static_cast<size_t>(j)];
            for (size_t i = 0; i < list.size(); ++i)
            {
                if (i > 0 && SamePair(list[i], list[i - 1]))
                    continue;
                // Another job may have found the same pair.
                if (HasContactBetween(list[i].proxyA, list[i].proxyB))
                    continue;
                // Links the contact into its bodies' lists straight away, which is how the test
                // above recognises the same pair in a later job's list. Here the creation order
                // follows the job split.
                CreateContact(list[i].proxyA, list[i].proxyB);
            }
        }
    }
    m_broadPhase.ClearMoveBuffer();
}

// Runs on workers as well as on the calling thread, so it must only read. The filter is asked
// last, and only about pairs on different bodies that have no contact yet.
bool b2ContactManager::MayCollide(const b2FixtureProxy* proxyA, const b2FixtureProxy* proxyB) const
{
    b2Fixture* fixtureA = proxyA->fixture;
    b2Fixture* fixtureB = proxyB->fixture;
    b2Body* bodyA = fixtureA->GetBody();
    b2Body* bodyB = fixtureB->GetBody();
    if (bodyA == bodyB)
        return false;
    if (HasContactBetween(proxyA, proxyB))
        return false;
    if (!bodyB->ShouldCollide(bodyA))
        return false;
    return m_contactFilter->ShouldCollide(fixtureA, fixtureB);
}

void b2ContactManager::CreateContact(b2FixtureProxy* proxyA, b2FixtureProxy* proxyB)
{
    b2Contact* contact = b2Contact::Create(proxyA->fixture, proxyA->childIndex, proxyB->fixture, proxyB->childIndex,
                                           &m_world->GetBlockAllocator());
    // Create returns null for shape pairs that never collide, and such a pair is simply dropped.
    if (contact)
        AddContact(contact);
}

void b2ContactManager::AddPair(b2FixtureProxy* proxyA, b2FixtureProxy* proxyB)
{
    if (MayCollide(proxyA, proxyB))
        CreateContact(proxyA, proxyB);
}

void b2ContactManager::Link(b2Contact* contact)
{
    b2Fixture* fixtureA = contact->m_fixtureA;
    b2Fixture* fixtureB = contact->m_fixtureB;
    b2Body* bodyA = fixtureA->GetBody();
    b2Body* bodyB = fixtureB->GetBody();
    // A bullet body on either side makes the contact continuous unless a sensor is involved. The
    // flag chooses the array here and again in Destroy, so it must not change while the contact is
    // linked, or Destroy would take the slot from the wrong array.
    if (!fixtureA->IsSensor() && !fixtureB->IsSensor() &&
        ((bodyA->m_flags & b2Body::e_bulletFlag) || (bodyB->m_flags & b2Body::e_bulletFlag)))
        contact->m_flags |= b2Contact::e_continuousFlag;

    dynamic_array<b2Contact*>& array =
        (contact->m_flags & b2Contact::e_continuousFlag) ? m_continuousContacts : m_regularContacts;
    // Taken before the push, so it is the index the contact is about to get: with three contacts
    // in the array, the new one gets position 3.
    contact->m_arrayPosition = static_cast<int32_t>(array.size());
    array.push_back(contact);

    contact->m_prev = nullptr;
    contact->m_next = m_contactList;
    if (m_contactList)
        m_contactList->m_prev = contact;
    m_contactList = contact;
    // Each edge goes into one body's list and names the opposite body, so walking a body's list
    // gives its neighbours directly.
    LinkEdge(&contact->m_nodeA, contact, bodyB, &bodyA->m_contactList);
    LinkEdge(&contact->m_nodeB, contact, bodyA, &bodyB->m_contactList);
    ++m_contactCount;
}

void b2ContactManager::AddContact(b2Contact* contact)
{
    Link(contact);

    // A sensor wakes nobody unless it sits on a static body.
    const b2Fixture* fixtureA = contact->m_fixtureA;
    const b2Fixture* fixtureB = contact->m_fixtureB;
    b2Body* bodyA = fixtureA->GetBody();
    b2Body* bodyB = fixtureB->GetBody();
    const bool staticSensorB = fixtureB->IsSensor() && bodyB->GetType() == b2_staticBody;
    // A sensor A on a moving body against a solid fixture returns here and wakes nobody. If B is a
    // sensor on a static body, the test falls through and both bodies may wake.
    if (fixtureA->IsSensor() && bodyA->GetType() != b2_staticBody && !staticSensorB)
        return;
    if (!fixtureA->IsSensor() && fixtureB->IsSensor() && bodyB->GetType() != b2_staticBody)
        return;
    // Checked for each body on its own, so one flagged to stay asleep does not keep the other from
    // waking.
    if ((bodyA->m_flags & b2Body::e_stayAsleepFlag) == 0)
        bodyA->SetAwake();
    if ((bodyB->m_flags & b2Body::e_stayAsleepFlag) == 0)
        bodyB->SetAwake();
}

void b2ContactManager::Destroy(b2Contact* contact)
{
    b2Body* bodyA = contact->m_fixtureA->GetBody();
    b2Body* bodyB = contact->m_fixtureB->GetBody();
    // Sent before any unlinking, so the listener still sees a complete contact with its fixtures
    // and list links in place.
    if (contact->IsTouching())
        m_contactListener->EndContact(contact);

    if (contact->m_prev)
        contact->m_prev->m_next = contact->m_next;
    if (contact->m_next)
        contact->m_next->m_prev = contact->m_prev;
    if (contact == m_contactList)
        m_contactList = contact->m_next;

    dynamic_array<b2Contact*>& array =
        (contact->m_flags & b2Contact::e_continuousFlag) ? m_continuousContacts : m_regularContacts;
    // Fills the gap with the last contact instead of shifting the rest. With five contacts,
    // removing slot 1 moves the one from slot 4 into slot 1, updates its position to 1 and leaves
    // four. Removing the last one writes it onto itself and pops it. Array order is not kept, and
    // a loop that destroys must look at the same slot again.
    const size_t slot = static_cast<size_t>(contact->m_arrayPosition);
    b2Contact* last = array[array.size() - 1];
    last->m_arrayPosition = static_cast<int32_t>(slot);
    array[slot] = last;
    array.pop_back();

    UnlinkEdge(&contact->m_nodeA, &bodyA->m_contactList);
    UnlinkEdge(&contact->m_nodeB, &bodyB->m_contactList);
    // Comes after every list and array has let go of the contact, because its memory, including
    // both edges, is given back here.
    b2Contact::Destroy(contact, &m_world->GetBlockAllocator());
    --m_contactCount;
}

void b2ContactManager::DestroyAllContacts()
{
    // Drops pending moves as well, so the next search does not recreate contacts from them.
    m_broadPhase.ClearMoveBuffer();
    // Destroy moves the head on to the next contact, so the loop ends when the list is empty.
    // Touching contacts still report their end.
    while (m_contactList)
        Destroy(m_contactList);
}

void b2ContactManager::Collide(dynamic_array<b2Contact*>& contacts)
{
    size_t i = 0;
    // The size is read again on each pass because Destroy shrinks the array, and the index
    // advances only when the contact stays.
    while (i < contacts.size())
    {
        b2Contact* c = contacts[i];
        if (c->m_flags & b2Contact::e_filterFlag)
        {
            if (!PassesFilters(m_contactFilter, c))
            {
                Destroy(c); // slot i now holds the former last contact
                continue;
            }
            c->m_flags &= ~b2Contact::e_filterFlag;
        }
        // With no active body the contact is kept as it is, including its manifold and touching
        // flag, and no box test is made.
        if (!IsActiveBody(c->m_fixtureA->GetBody()) && !IsActiveBody(c->m_fixtureB->GetBody()))
        {
            ++i;
            continue;
        }
        if (!FatBoxesOverlap(m_broadPhase, c))
        {
            Destroy(c);
            continue;
        }
        c->Update(m_contactListener);
        ++i;
    }
}

void b2ContactManager::Collide(bool jobForm)
{
    if (!jobForm)
    {
        Collide(m_regularContacts);
        Collide(m_continuousContacts);
        return;
    }
    if (m_regularContacts.size() == 0 && m_continuousContacts.size() == 0)
        return;
    // Both run before either is applied; the passes change the graph only
    // once no job reads it.
    b2ContactsCollideTask regular(m_world, this, m_regularContacts);
    b2ContactsCollideTask continuous(m_world, this, m_continuousContacts);
    b2RunTogether(regular, continuous);
    // Applied in the same order as the serial form, regular before continuous. A contact is in
    // just one of the arrays and is listed at most once, so destroying it leaves no second entry
    // pointing at freed memory.
    regular.Apply();
    continuous.Apply();
}

void b2ContactManager::UpdateTriggerContacts(bool jobForm)
{
    if (!jobForm)
    {
        // Walks the global list, newest contact first, and tests each contact just before updating
        // it. The job form follows array order and picks all contacts before the first update, so
        // callbacks can come in a different order.
        for (b2Contact* c = m_contactList; c; c = c->m_next)
        {
            if (b2UpdateTriggerContactsTask::NeedsUpdate(c))
                c->Update(m_contactListener);
        }
        return;
    }
    if (m_regularContacts.size() == 0 && m_continuousContacts.size() == 0)
        return;
    b2UpdateTriggerContactsTask regular(m_world, m_regularContacts);
    b2UpdateTriggerContactsTask continuous(m_world, m_continuousContacts);
    b2RunTogether(regular, continuous);
    regular.Apply(m_contactListener);
    continuous.Apply(m_contactListener);
}
}
