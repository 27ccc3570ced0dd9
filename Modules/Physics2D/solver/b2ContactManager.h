#pragma once

// The world's broad-phase and its contact list. Pair search and contact
// release live here; the pair classes and the narrow phase plug into the
// hooks below.

#include "Modules/Physics2D/solver/b2Contact.h"
#include "Modules/Physics2D/solver/b2DynamicTree.h"

namespace b2
{
class b2World;
struct b2FixtureProxy;

class b2ContactManager
{
public:
    b2ContactManager();

    // Null puts the default back.
    void SetContactFilter(b2ContactFilter* filter);
    void SetContactListener(b2ContactListener* listener);

    // Runs the pair search over the move buffer; each new pair goes to
    // AddPair.
    void FindNewContacts();
    // A candidate pair from the broad-phase, handed to the pair function
    // (the contact creation of the pair classes); without one a pair
    // creates nothing.
    void AddPair(b2FixtureProxy* proxyA, b2FixtureProxy* proxyB);
    using PairFunction = void (*)(void* userData, b2FixtureProxy* proxyA, b2FixtureProxy* proxyB);
    void SetPairFunction(PairFunction function, void* userData)
    {
        m_pairFunction = function;
        m_pairUserData = userData;
    }
    // Links a contact made from its pair into the list and both bodies.
    void Link(b2Contact* contact);
    // Unlinks, reports EndContact when it was touching, and frees it.
    void Destroy(b2Contact* contact);

    b2BroadPhase m_broadPhase;
    b2Contact* m_contactList = nullptr;
    int32_t m_contactCount = 0;
    b2ContactFilter* m_contactFilter;
    b2ContactListener* m_contactListener;
    b2World* m_world = nullptr;
    // Pairs found by the last search (before contact creation).
    int32_t m_lastPairCount = 0;

private:
    PairFunction m_pairFunction = nullptr;
    void* m_pairUserData = nullptr;
};
}
