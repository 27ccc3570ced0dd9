#pragma once

// The world's broad-phase and its contacts: the pair search that creates
// contacts for new overlapping pairs, the narrow phase that updates them and
// drops those whose fat boxes part or whose filter now rejects them, and the
// trigger update at the end of a step. Each has a serial form and a job form;
// the job forms compute in jobs and make every change of the contact graph,
// and every listener call, on the calling thread in a fixed order.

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

    void FindNewContacts();
    void FindNewContactsJob();
    // A candidate pair from the broad-phase: creates its contact unless the
    // bodies, an existing contact or the filters rule it out.
    void AddPair(b2FixtureProxy* proxyA, b2FixtureProxy* proxyB);
    // Sorts a new contact into its array and links it; then wakes the bodies
    // as the sensor rule allows.
    void AddContact(b2Contact* contact);
    // The linking part of AddContact alone (array, contact list, both
    // bodies' lists); wakes nobody.
    void Link(b2Contact* contact);
    // Reports EndContact when it was touching, unlinks and frees it.
    void Destroy(b2Contact* contact);
    // Empties the move buffer, then destroys every contact.
    void DestroyAllContacts();

    // The narrow phase over one array, serially.
    void Collide(dynamic_array<b2Contact*>& contacts);
    // Both arrays, regular first, in the chosen form.
    void Collide(bool jobForm);
    // Sensor contacts re-evaluated as the step's last phase.
    void UpdateTriggerContacts(bool jobForm);

    b2BroadPhase m_broadPhase;
    b2Contact* m_contactList = nullptr;
    int32_t m_contactCount = 0;
    b2ContactFilter* m_contactFilter;
    b2ContactListener* m_contactListener;
    b2World* m_world = nullptr;
    dynamic_array<b2Contact*> m_regularContacts;
    dynamic_array<b2Contact*> m_continuousContacts;
    // Pairs found by the last search (before the filters; in the job form
    // summed over the jobs, so a pair two jobs found counts twice).
    int32_t m_lastPairCount = 0;
    // Jobs of the last job-form pair search.
    int32_t m_lastFindJobCount = 0;

    // Steps 1 to 4 of AddPair (same body, existing contact, body and
    // contact filters): true when the pair may get a contact. Read-only, so
    // the pair-search jobs call it.
    bool MayCollide(const b2FixtureProxy* proxyA, const b2FixtureProxy* proxyB) const;

private:
    void CreateContact(b2FixtureProxy* proxyA, b2FixtureProxy* proxyB);
    void CollideJob(dynamic_array<b2Contact*>& contacts);
};
}
