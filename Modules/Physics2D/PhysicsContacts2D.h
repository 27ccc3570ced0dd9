#pragma once

// A scene's contact store. The solver reports each fixture contact (begin,
// end, before and after solving) through the world's listener; the store
// folds them into one record per pair of colliders, follows the pair through
// Enter, Stay and Exit, and after each step turns the pairs into the
// collision and trigger messages sent to the game objects of both colliders
// and of their rigid bodies.

#include <cstdint>

#include "Modules/Physics2D/ColliderPairMap.h"
#include "Modules/Physics2D/ContactPairPool.h"
#include "Modules/Physics2D/solver/b2Contact.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Utilities/DynamicArray.h"

class Collider2D;
class Rigidbody2DLink;

enum ContactPairState2D : int32_t
{
    kContactEnter = 1,
    kContactExit = 2,
    kContactEnterAndExit = 3,
    kContactStay = 4,
};

// One fixture contact of a collision pair, in the pair's collider order.
struct ContactEntry2D
{
    int32_t enabled = 0;
    // Null once the contact ended while the entry still waits for its Enter.
    b2::b2Contact* contact = nullptr;
    b2::b2Fixture* fixtures[2] = {nullptr, nullptr};
    int32_t childIndices[2] = {0, 0};
    // The step whose first solve set the relative velocities and impulses.
    uint32_t stamp = 0;
    int32_t pointCount = 0;
    // From the second collider toward the first.
    b2::b2Vec2 normal;
    b2::b2Vec2 points[2];
    // The second body's velocity at the point minus the first's.
    b2::b2Vec2 relativeVelocities[2];
    float separations[2] = {0.0f, 0.0f};
    float normalImpulses[2] = {0.0f, 0.0f};
    float tangentImpulses[2] = {0.0f, 0.0f};
};

struct ContactPair2D
{
    static constexpr int kMaxEntries = 32;

    ContactEntry2D entries[kMaxEntries];
    int32_t entryCount = 0;
    ContactPairState2D state = kContactEnter;
    // Fixture contacts that refer to the pair now, sensors included.
    int32_t liveCount = 0;
    // The first has the lower instance id.
    Collider2D* colliders[2] = {nullptr, nullptr};
    // The rigid bodies the colliders were attached to when the pair began.
    Rigidbody2DLink* rigidbodies[2] = {nullptr, nullptr};
    // The collider the message being delivered is for.
    Collider2D* receiving = nullptr;
    ColliderPair key;
    bool enabled = true;
    bool trigger = false;
    // Its colliders are being rebuilt: the pair neither ends nor begins.
    bool marked = false;
    // The first fixture contact named the colliders the other way round.
    bool swapped = false;
};

class PhysicsContacts2D
{
public:
    explicit PhysicsContacts2D(MemLabelId label);
    ~PhysicsContacts2D();
    PhysicsContacts2D(const PhysicsContacts2D&) = delete;
    PhysicsContacts2D& operator=(const PhysicsContacts2D&) = delete;

    // The world listener's four calls.
    void BeginContact(b2::b2Contact* contact);
    void EndContact(b2::b2Contact* contact);
    void PreSolve(b2::b2Contact* contact);
    void PostSolve(b2::b2Contact* contact, const b2::b2ContactImpulse* impulse);

    // Moves every pair (or only those of the collider) on to its next state
    // and, when sending and no dispatch is under way, sends the messages.
    // With the settings' multithreading and no collider given the pairs are
    // advanced by jobs over at most 16 blocks, and the messages go out block
    // by block.
    void DispatchContacts(const Collider2D* only, bool send);
    // The two forms, whatever the settings say.
    void DispatchSerial(const Collider2D* only, bool send);
    void DispatchJobs(bool send, int minPairsPerJob = kMinPairsPerJob);

    static constexpr int kMaxJobRows = 16;
    static constexpr int kMinPairsPerJob = 100;
    // Drops the collider's pairs without messages.
    void RemoveColliderContacts(const Collider2D* collider);
    // The collider's pairs stay alive while its fixtures are rebuilt.
    void MarkColliderContacts(const Collider2D* collider);
    // Counted before every world step: relative velocities are taken at the
    // first solve of a step.
    void BeginStep() { ++m_StepCount; }

    size_t GetPairCount() const { return m_Pairs.size(); }
    const ContactPair2D* GetPair(size_t index) const { return m_Pairs[index]; }
    // The pair of two colliders in either order, null when they do not touch.
    const ContactPair2D* FindPair(const Collider2D* a, const Collider2D* b) const;
    bool IsDispatching() const { return m_Dispatching; }

private:
    struct TriggerMessage
    {
        const MessageIdentifier* message;
        Collider2D* colliders[2];
        Rigidbody2DLink* rigidbodies[2];
    };
    struct CollisionMessage
    {
        const MessageIdentifier* message;
        ContactPair2D* snapshot;
    };
    struct Messages
    {
        explicit Messages(MemLabelId label) : triggers(label), collisions(label) {}
        dynamic_array<TriggerMessage> triggers;
        dynamic_array<CollisionMessage> collisions;
    };

    struct JobRow;
    struct JobData;
    static void AdvanceBlockJob(void* data, unsigned index);

    ContactPair2D* NewPair();
    void RemovePairAt(size_t index);
    void FillEntry(ContactPair2D& pair, int index, b2::b2Contact* contact, bool enabled);
    void RemoveEntry(ContactPair2D& pair, int index);
    void CompactEntries(ContactPair2D& pair);
    void UpdateGeometry(ContactPair2D& pair, ContactEntry2D& entry, b2::b2Contact& contact);
    // Steps 1, 2 and 4 of a pair's dispatch; true when the pair is to go.
    // Snapshots come from the pool given (each job row has its own).
    static bool AdvancePair(ContactPair2D& pair, bool send, Messages& out, ContactPairPool& pool);
    static void QueueMessage(ContactPair2D& pair, const MessageIdentifier& message, Messages& out, ContactPairPool& pool);
    static ContactPair2D* Snapshot(const ContactPair2D& pair, ContactPairPool& pool);
    static void ReleaseMessages(Messages& messages, ContactPairPool& pool);
    void SendContactMessages(Messages& messages);
    void RemovePair(ContactPair2D* pair);

    MemLabelId m_Label;
    ColliderPairMap m_Map;
    dynamic_array<ContactPair2D*> m_Pairs;
    ContactPairPool m_Pool;
    uint32_t m_StepCount = 0;
    bool m_Dispatching = false;
};

// The world's listener: every solver contact event goes to the store.
class WorldContactListener2D final : public b2::b2ContactListener
{
public:
    explicit WorldContactListener2D(PhysicsContacts2D& contacts) : m_Contacts(contacts) {}
    void BeginContact(b2::b2Contact* contact) override { m_Contacts.BeginContact(contact); }
    void EndContact(b2::b2Contact* contact) override { m_Contacts.EndContact(contact); }
    void PreSolve(b2::b2Contact* contact, const b2::b2Manifold*) override { m_Contacts.PreSolve(contact); }
    void PostSolve(b2::b2Contact* contact, const b2::b2ContactImpulse* impulse) override { m_Contacts.PostSolve(contact, impulse); }

private:
    PhysicsContacts2D& m_Contacts;
};
