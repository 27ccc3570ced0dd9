#include "Modules/Physics2D/solver/b2ContactManager.h"

#include "Modules/Physics2D/solver/b2Body.h"
#include "Modules/Physics2D/solver/b2World.h"

namespace b2
{
namespace
{
b2ContactFilter s_defaultFilter;
b2ContactListener s_defaultListener;

void UnlinkEdge(b2Body* body, b2ContactEdge* edge, b2ContactEdge** head)
{
    (void)body;
    if (edge->prev)
        edge->prev->next = edge->next;
    if (edge->next)
        edge->next->prev = edge->prev;
    if (edge == *head)
        *head = edge->next;
}
}

bool b2ContactFilter::ShouldCollide(b2Fixture* fixtureA, b2Fixture* fixtureB)
{
    const b2Filter& a = fixtureA->GetFilterData();
    const b2Filter& b = fixtureB->GetFilterData();
    if (a.groupIndex == b.groupIndex && a.groupIndex != 0)
        return a.groupIndex > 0;
    return (a.maskBits & b.categoryBits) != 0 && (a.categoryBits & b.maskBits) != 0;
}

b2Contact::b2Contact(b2Fixture* fixtureA, b2Fixture* fixtureB, int32_t storageSize)
    : m_fixtureA(fixtureA), m_fixtureB(fixtureB), m_storageSize(storageSize)
{
}

b2ContactManager::b2ContactManager() : m_contactFilter(&s_defaultFilter), m_contactListener(&s_defaultListener) {}

void b2ContactManager::SetContactFilter(b2ContactFilter* filter)
{
    m_contactFilter = filter ? filter : &s_defaultFilter;
}

void b2ContactManager::SetContactListener(b2ContactListener* listener)
{
    m_contactListener = listener ? listener : &s_defaultListener;
}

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

void b2ContactManager::AddPair(b2FixtureProxy* proxyA, b2FixtureProxy* proxyB)
{
    if (m_pairFunction)
        m_pairFunction(m_pairUserData, proxyA, proxyB);
}

void b2ContactManager::Link(b2Contact* contact)
{
    contact->m_prev = nullptr;
    contact->m_next = m_contactList;
    if (m_contactList)
        m_contactList->m_prev = contact;
    m_contactList = contact;

    b2Body* bodyA = contact->m_fixtureA->GetBody();
    b2Body* bodyB = contact->m_fixtureB->GetBody();
    contact->m_nodeA.contact = contact;
    contact->m_nodeA.other = bodyB;
    contact->m_nodeA.prev = nullptr;
    contact->m_nodeA.next = bodyA->m_contactList;
    if (bodyA->m_contactList)
        bodyA->m_contactList->prev = &contact->m_nodeA;
    bodyA->m_contactList = &contact->m_nodeA;

    contact->m_nodeB.contact = contact;
    contact->m_nodeB.other = bodyA;
    contact->m_nodeB.prev = nullptr;
    contact->m_nodeB.next = bodyB->m_contactList;
    if (bodyB->m_contactList)
        bodyB->m_contactList->prev = &contact->m_nodeB;
    bodyB->m_contactList = &contact->m_nodeB;
    ++m_contactCount;
}

void b2ContactManager::Destroy(b2Contact* contact)
{
    b2Body* bodyA = contact->m_fixtureA->GetBody();
    b2Body* bodyB = contact->m_fixtureB->GetBody();
    if (contact->IsTouching())
        m_contactListener->EndContact(contact);

    if (contact->m_prev)
        contact->m_prev->m_next = contact->m_next;
    if (contact->m_next)
        contact->m_next->m_prev = contact->m_prev;
    if (contact == m_contactList)
        m_contactList = contact->m_next;
    UnlinkEdge(bodyA, &contact->m_nodeA, &bodyA->m_contactList);
    UnlinkEdge(bodyB, &contact->m_nodeB, &bodyB->m_contactList);

    const int32_t size = contact->m_storageSize;
    contact->~b2Contact();
    m_world->GetBlockAllocator().Free(contact, size);
    --m_contactCount;
}
}
