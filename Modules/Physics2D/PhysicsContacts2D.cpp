/*
 * Turns the solver's fixture contacts into collision and trigger messages in two phases. During a
 * world step the listener's begin, end and solve calls only edit pair records; a later dispatch
 * queues messages, moves each handled pair to its next state, removes the ended ones and only then
 * calls game objects. A pair is reached by collider key through the map, which holds its index in
 * the pair array, or directly from a solver contact through its pair pointer and slot. Those links
 * have to change together whenever a pair or entry moves. Collision messages carry snapshots, so
 * receivers never read the live record.
 */
#include "Modules/Physics2D/PhysicsContacts2D.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <new>

#include "Modules/Physics2D/Physics2DSettings.h"
#include "Modules/Physics2D/PhysicsSceneData2D.h"
#include "Modules/Physics2D/Public/Collider2D.h"
#include "Modules/Physics2D/solver/b2Body.h"
#include "Runtime/BaseClasses/EngineMessages.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Jobs/BlockRangeJob.h"
#include "Runtime/Jobs/JobQueue.h"
#include "Runtime/Transform/Transform.h"

namespace
{
    // A contact the store does not follow (the pair had its 32 entries, or
    // a fixture belongs to no collider).
    constexpr int32_t kNotRecorded = -2;
    // The slot of a contact that counts toward its pair's liveCount but owns no entry, as trigger
    // contacts do. It is also the value left behind when a contact ends.
    constexpr int32_t kNoEntry = -1;

    // Relies on the fixture's user data being a Collider2D or null, because the cast checks
    // nothing.
    Collider2D* ColliderOf(const b2::b2Fixture* fixture)
    {
        return fixture != nullptr ? static_cast<Collider2D*>(fixture->GetUserData()) : nullptr;
    }

    GameObject* GameObjectOf(const Rigidbody2DLink* body)
    {
        return body != nullptr && body->m_Transform != nullptr ? body->m_Transform->GetGameObjectPtr() : nullptr;
    }

    // A rigid body on its collider's own object is left out of a message,
    // so that no object gets the message twice.
    Rigidbody2DLink* SeparateBody(const Collider2D* collider, Rigidbody2DLink* body)
    {
        return body != nullptr && GameObjectOf(body) == collider->GetGameObjectPtr() ? nullptr : body;
    }

    // A body without a solver body counts as awake, so it does not hold back Stay messages.
    bool IsAwake(const Rigidbody2DLink* body) { return body->m_Body == nullptr || body->m_Body->IsAwake(); }

    void Send(GameObject* go, const MessageIdentifier& message, const RuntimeTypeRecord* type, void* argument)
    {
        // A null object is a normal case here: SeparateBody yields a null body, and GameObjectOf
        // turns that into a null object.
        if (go == nullptr)
            return;
        MessageData data;
        data.type = type;
        data.value.pointerValue = argument;
        go->SendMessageAny(message, data);
    }

    const MessageIdentifier& EnterOf(bool trigger) { return trigger ? kMsgOnTriggerEnter2D : kMsgOnCollisionEnter2D; }
    const MessageIdentifier& ExitOf(bool trigger) { return trigger ? kMsgOnTriggerExit2D : kMsgOnCollisionExit2D; }
    const MessageIdentifier& StayOf(bool trigger) { return trigger ? kMsgOnTriggerStay2D : kMsgOnCollisionStay2D; }
}

PhysicsContacts2D::PhysicsContacts2D(MemLabelId label)
    : m_Label(label), m_Map(label), m_Pairs(label), m_Pool(sizeof(ContactPair2D), alignof(ContactPair2D), label)
{
}

PhysicsContacts2D::~PhysicsContacts2D()
{
    // Pairs are built by placement new in pool memory, so their destructors have to be run by hand
    // before the pool member goes.
    for (ContactPair2D* pair : m_Pairs)
        pair->~ContactPair2D();
    // The pool frees its blocks with it.
}

ContactPair2D* PhysicsContacts2D::NewPair() { return new (m_Pool.Allocate()) ContactPair2D(); }

// Accepts the colliders in either order, and returns null for a null argument or for the same
// collider twice. The result points at the live record, which is destroyed when the pair is
// removed.
const ContactPair2D* PhysicsContacts2D::FindPair(const Collider2D* a, const Collider2D* b) const
{
    if (a == nullptr || b == nullptr || a == b)
        return nullptr;
    // Keys are stored with the lower instance id first, as BeginContact builds them. Asking for
    // ids 120 and 45 looks up (45, 120).
    if (b->GetInstanceID() < a->GetInstanceID())
        std::swap(a, b);
    const ColliderPair key{const_cast<Collider2D*>(a), const_cast<Collider2D*>(b)};
    int32_t* index = const_cast<ColliderPairMap&>(m_Map).Find(key);
    return index != nullptr ? m_Pairs[static_cast<size_t>(*index)] : nullptr;
}

// Overwrites the entry completely, so a reused place keeps no old stamp or impulses. The zero
// stamp then makes the next PreSolve take fresh velocities, since BeginStep has moved the step
// count past zero.
void PhysicsContacts2D::FillEntry(ContactPair2D& pair, int index, b2::b2Contact* contact, bool enabled)
{
    ContactEntry2D& entry = pair.entries[index];
    entry = ContactEntry2D();
    entry.enabled = enabled ? 1 : 0;
    entry.contact = contact;
    // The solver may name the fixtures in the other order. Fixtures and child indices are
    // exchanged together so that index 0 belongs to the pair's first collider.
    const bool swapped = ColliderOf(contact->GetFixtureA()) != pair.colliders[0];
    entry.fixtures[0] = swapped ? contact->GetFixtureB() : contact->GetFixtureA();
    entry.fixtures[1] = swapped ? contact->GetFixtureA() : contact->GetFixtureB();
    entry.childIndices[0] = swapped ? contact->GetChildIndexB() : contact->GetChildIndexA();
    entry.childIndices[1] = swapped ? contact->GetChildIndexA() : contact->GetChildIndexB();
    contact->m_enginePairSlot = index;
}

// Fills the hole with the last entry, so entry order is not kept. With three entries, removing
// index 0 copies entry 2 there, sets its contact's slot to 0 and leaves a count of 2. The removed
// contact's own slot and the pair's liveCount are left to the caller.
void PhysicsContacts2D::RemoveEntry(ContactPair2D& pair, int index)
{
    const int last = pair.entryCount - 1;
    if (index != last)
    {
        pair.entries[index] = pair.entries[last];
        // Without this the moved contact would go on writing its geometry and impulses to its old
        // index. An entry whose contact has already ended has nothing to update.
        if (pair.entries[index].contact != nullptr)
            pair.entries[index].contact->m_enginePairSlot = index;
    }
    --pair.entryCount;
}

void PhysicsContacts2D::CompactEntries(ContactPair2D& pair)
{
    // Runs backwards because RemoveEntry brings in the last entry, which this loop has already
    // checked.
    for (int i = pair.entryCount - 1; i >= 0; --i)
        if (pair.entries[i].contact == nullptr)
            RemoveEntry(pair, i);
}

// Joins the contact to the existing pair of its two colliders or starts a new pair in the Enter
// state. Nothing is sent here; the state waits for the next dispatch.
void PhysicsContacts2D::BeginContact(b2::b2Contact* contact)
{
    // A contact held disabled starts disabled, and this has to happen before the enabled value is
    // read for the pair.
    if ((contact->GetFlags() & b2::b2Contact::e_heldDisabledFlag) != 0)
        contact->SetEnabled(false);
    const bool enabled = contact->IsEnabled();
    Collider2D* a = ColliderOf(contact->GetFixtureA());
    Collider2D* b = ColliderOf(contact->GetFixtureB());
    if (a == nullptr || b == nullptr || a == b)
    {
        contact->m_enginePairSlot = kNotRecorded;
        contact->m_enginePair = nullptr;
        return;
    }
    // The lower instance id goes first, so both fixture orders lead to the same key and the same
    // pair.
    const bool swapped = b->GetInstanceID() < a->GetInstanceID();
    Collider2D* first = swapped ? b : a;
    Collider2D* second = swapped ? a : b;
    // One sensor fixture is enough to make the contact a trigger contact.
    const bool trigger = contact->GetFixtureA()->IsSensor() || contact->GetFixtureB()->IsSensor();
    const ColliderPair key{first, second};

    if (int32_t* index = m_Map.Find(key))
    {
        ContactPair2D& pair = *m_Pairs[static_cast<size_t>(*index)];
        if (trigger)
        {
            pair.trigger = true;
            ++pair.liveCount;
            contact->m_enginePairSlot = kNoEntry;
        }
        else if (pair.entryCount >= ContactPair2D::kMaxEntries)
        {
            // A 33rd entry has no place. The contact is left out of liveCount too, and the null
            // pair makes EndContact skip it, so the count stays balanced.
            contact->m_enginePairSlot = kNotRecorded;
            contact->m_enginePair = nullptr;
            return;
        }
        else
        {
            pair.trigger = false;
            ++pair.liveCount;
            FillEntry(pair, pair.entryCount++, contact, enabled);
        }
        contact->m_enginePair = &pair;
        if (pair.marked)
        {
            // While the colliders are being rebuilt the new contact takes the pair's earlier
            // enabled value instead of setting it. The state is left alone until AdvancePair
            // clears the mark.
            contact->SetEnabled(pair.enabled);
            contact->SetHeldDisabled(!pair.enabled);
        }
        else
        {
            pair.enabled = enabled;
            // A touch lost and regained between two dispatches cancels its pending Exit. Exit goes
            // back to Stay, and EnterAndExit goes back to Enter because that Enter has not been
            // sent yet.
            if (pair.state == kContactExit)
                pair.state = kContactStay;
            else if (pair.state == kContactEnterAndExit)
                pair.state = kContactEnter;
        }
        return;
    }

    ContactPair2D& pair = *NewPair();
    // The size before the push is the index the new pair is about to get, so this line has to stay
    // ahead of push_back.
    m_Map.FindOrInsert(key) = static_cast<int32_t>(m_Pairs.size());
    m_Pairs.push_back(&pair);
    pair.key = key;
    pair.colliders[0] = first;
    pair.colliders[1] = second;
    // The bodies are read once, when the pair begins, and later messages and awake tests use these
    // stored values.
    pair.rigidbodies[0] = first->GetAttachedRigidbody(false);
    pair.rigidbodies[1] = second->GetAttachedRigidbody(false);
    pair.trigger = trigger;
    pair.enabled = enabled;
    pair.swapped = ColliderOf(contact->GetFixtureB()) == first;
    pair.state = kContactEnter;
    pair.liveCount = 1;
    contact->m_enginePair = &pair;
    // This stands for a trigger pair. For a collision pair FillEntry replaces it with slot 0.
    contact->m_enginePairSlot = kNoEntry;
    if (!trigger)
    {
        FillEntry(pair, 0, contact, enabled);
        pair.entryCount = 1;
    }
}

// Takes the contact out of its pair and, when it was the last one, records that the pair has to
// end. The pair itself stays until a dispatch has had the chance to send its Exit.
void PhysicsContacts2D::EndContact(b2::b2Contact* contact)
{
    // Clears both disabling marks before the early return, so contacts the store does not follow
    // are reset as well.
    contact->SetEnabled(true);
    contact->SetHeldDisabled(false);
    if (contact->m_enginePairSlot == kNotRecorded || contact->m_enginePair == nullptr)
        return;
    ContactPair2D& pair = *static_cast<ContactPair2D*>(contact->m_enginePair);
    // Only contacts that were counted in BeginContact get this far, which keeps liveCount equal to
    // the contacts that still point at the pair.
    --pair.liveCount;
    const int slot = contact->m_enginePairSlot;
    if (!pair.trigger && slot >= 0 && slot < pair.entryCount)
    {
        // An Enter still to be sent wants its entry's points.
        if (pair.state == kContactEnter || pair.state == kContactEnterAndExit)
            pair.entries[slot].contact = nullptr;
        else
            RemoveEntry(pair, slot);
    }
    contact->m_enginePairSlot = kNoEntry;
    contact->m_enginePair = nullptr;
    // A marked pair may drop to zero contacts during the rebuild without ending. AdvancePair
    // decides its fate once the mark is cleared.
    if (pair.liveCount > 0 || pair.marked)
        return;
    // A pair that began and ended between two dispatches becomes EnterAndExit, so its receivers
    // still get both messages in order.
    if (pair.state == kContactStay)
        pair.state = kContactExit;
    else if (pair.state == kContactEnter)
        pair.state = kContactEnterAndExit;
}

void PhysicsContacts2D::UpdateGeometry(ContactPair2D& pair, ContactEntry2D& entry, b2::b2Contact& contact)
{
    b2::b2WorldManifold world;
    contact.GetWorldManifold(&world);
    const b2::b2Manifold* manifold = contact.GetManifold();
    entry.pointCount = manifold->pointCount;
    // For the contact that set swapped, false means fixture A is the first collider. The solver's
    // normal runs from A to B, so it is negated to point from the second collider to the first:
    // (1, 0) is stored as (-1, 0).
    entry.normal = pair.swapped ? world.normal : -world.normal;
    for (int i = 0; i < manifold->pointCount && i < 2; ++i)
    {
        entry.points[i] = world.points[i];
        entry.separations[i] = world.separations[i];
    }
}

// Records the contact before it is solved. Geometry is refreshed on each call, but velocities are
// taken and impulses cleared only on the entry's first call in a step.
void PhysicsContacts2D::PreSolve(b2::b2Contact* contact)
{
    if (contact->m_enginePair == nullptr)
        return;
    ContactPair2D& pair = *static_cast<ContactPair2D*>(contact->m_enginePair);
    pair.enabled = contact->IsEnabled();
    const int slot = contact->m_enginePairSlot;
    // Trigger contacts carry a negative slot and stop here, after the pair's enabled value has
    // been updated.
    if (slot < 0 || slot >= pair.entryCount)
        return;
    ContactEntry2D& entry = pair.entries[slot];
    UpdateGeometry(pair, entry, *contact);
    // A step may solve the same contact more than once. Later solves must not replace the approach
    // velocity or clear the impulses gathered so far.
    if (entry.stamp == m_StepCount)
        return;
    // Taken before the step's first solve changes the velocities.
    const b2::b2Body* first = entry.fixtures[0]->GetBody();
    const b2::b2Body* second = entry.fixtures[1]->GetBody();
    for (int i = 0; i < entry.pointCount && i < 2; ++i)
    {
        const b2::b2Vec2 p = entry.points[i];
        // The velocity of a body at a point is its linear velocity plus its spin crossed with the
        // arm from the centre of mass. Without spin, a second body at (3, 0) and a first at (1, 0)
        // give a relative velocity of (2, 0).
        const b2::b2Vec2 v2 = second->GetLinearVelocity() + b2::b2Cross(second->GetAngularVelocity(), p - second->GetWorldCenter());
        const b2::b2Vec2 v1 = first->GetLinearVelocity() + b2::b2Cross(first->GetAngularVelocity(), p - first->GetWorldCenter());
        entry.relativeVelocities[i] = v2 - v1;
        entry.normalImpulses[i] = 0.0f;
        entry.tangentImpulses[i] = 0.0f;
    }
    entry.stamp = m_StepCount;
}

void PhysicsContacts2D::PostSolve(b2::b2Contact* contact, const b2::b2ContactImpulse* impulse)
{
    if (contact->m_enginePair == nullptr || impulse == nullptr)
        return;
    ContactPair2D& pair = *static_cast<ContactPair2D*>(contact->m_enginePair);
    const int slot = contact->m_enginePairSlot;
    if (slot < 0 || slot >= pair.entryCount)
        return;
    ContactEntry2D& entry = pair.entries[slot];
    UpdateGeometry(pair, entry, *contact);
    for (int i = 0; i < impulse->count && i < 2; ++i)
    {
        // Impulses add up over all solves of the step. PreSolve set them to zero at the first one,
        // so two solves giving 2 and 0.5 leave 2.5.
        entry.normalImpulses[i] += impulse->normalImpulses[i];
        entry.tangentImpulses[i] += impulse->tangentImpulses[i];
    }
}

// Copies the whole record, entries included. The copy has to go back to the same pool, which
// ReleaseMessages is given for that purpose.
ContactPair2D* PhysicsContacts2D::Snapshot(const ContactPair2D& pair, ContactPairPool& pool)
{
    return new (pool.Allocate()) ContactPair2D(pair);
}

// Has to run before the pair's state advances, because the snapshot keeps the state being
// reported. Trigger messages need only the colliders and bodies, so they take no snapshot.
void PhysicsContacts2D::QueueMessage(ContactPair2D& pair, const MessageIdentifier& message, Messages& out, ContactPairPool& pool)
{
    if (pair.trigger)
    {
        TriggerMessage m{&message, {pair.colliders[0], pair.colliders[1]},
                         {SeparateBody(pair.colliders[0], pair.rigidbodies[0]), SeparateBody(pair.colliders[1], pair.rigidbodies[1])}};
        out.triggers.push_back(m);
        return;
    }
    ContactPair2D* snapshot = Snapshot(pair, pool);
    // Only the copy loses a body that shares its collider's object. The live pair keeps it, since
    // AdvancePair needs it for the awake test.
    snapshot->rigidbodies[0] = SeparateBody(pair.colliders[0], pair.rigidbodies[0]);
    snapshot->rigidbodies[1] = SeparateBody(pair.colliders[1], pair.rigidbodies[1]);
    out.collisions.push_back(CollisionMessage{&message, snapshot});
}

bool PhysicsContacts2D::AdvancePair(ContactPair2D& pair, bool send, Messages& out, ContactPairPool& pool)
{
    if (pair.marked)
    {
        // The rebuild is over. If no fixture contact came back the pair ends now; otherwise it
        // carries on as Stay, with no second Enter.
        pair.marked = false;
        if (pair.liveCount == 0)
            pair.state = kContactExit;
    }
    if (send)
    {
        // Stay is sent only while at least one attached body is awake. Enter and Exit go out even
        // when both bodies sleep or neither collider has one.
        const bool awake = (pair.rigidbodies[0] != nullptr && IsAwake(pair.rigidbodies[0])) ||
                           (pair.rigidbodies[1] != nullptr && IsAwake(pair.rigidbodies[1]));
        if (pair.state != kContactStay || awake)
        {
            // EnterAndExit falls through to the Enter message here; its Exit is added in the
            // switch below.
            const MessageIdentifier& message = pair.state == kContactStay  ? StayOf(pair.trigger)
                                               : pair.state == kContactExit ? ExitOf(pair.trigger)
                                                                             : EnterOf(pair.trigger);
            QueueMessage(pair, message, out, pool);
        }
    }
    switch (pair.state)
    {
        case kContactEnter:
            pair.state = kContactStay;
            return false;
        case kContactExit:
            return true;
        case kContactEnterAndExit:
            if (send)
            {
                if (pair.trigger)
                {
                    // Copied by value first, because pushing may move the array's storage. The
                    // last element is this pair's Enter, queued just above.
                    TriggerMessage exit = out.triggers.back();
                    exit.message = &ExitOf(true);
                    out.triggers.push_back(exit);
                }
                else
                {
                    ContactPair2D* entered = out.collisions.back().snapshot;
                    // The snapshot was taken in the combined state, so each of the two messages
                    // gets the single state it reports. The Exit copy also drops its entries,
                    // since nothing touches any more.
                    entered->state = kContactEnter;
                    ContactPair2D* left = Snapshot(*entered, pool);
                    left->entryCount = 0;
                    left->liveCount = 0;
                    left->state = kContactExit;
                    out.collisions.push_back(CollisionMessage{&ExitOf(false), left});
                }
            }
            return true;
        default:
            return false;
    }
}

// Unlinks the pair from solver contacts, map and array before destroying it. The last pair moves
// into the hole, so indices held by callers may change.
void PhysicsContacts2D::RemovePairAt(size_t index)
{
    ContactPair2D* pair = m_Pairs[index];
    // Solver contacts still naming it (a removal without messages while the
    // fixtures touch, triggers included) forget it.
    for (b2::b2Fixture* fixture : pair->colliders[0]->GetFixtures())
        for (b2::b2ContactEdge* edge = fixture->GetBody()->GetContactList(); edge != nullptr; edge = edge->next)
            if (edge->contact->m_enginePair == pair)
            {
                edge->contact->m_enginePair = nullptr;
                edge->contact->m_enginePairSlot = kNotRecorded;
            }
    m_Map.Erase(pair->key);
    const size_t last = m_Pairs.size() - 1;
    if (index != last)
    {
        m_Pairs[index] = m_Pairs[last];
        // The map stores array indices, so the moved pair's index has to follow it. Removing index
        // 1 of five pairs moves pair 4 to 1, and its map value becomes 1.
        if (int32_t* moved = m_Map.Find(m_Pairs[index]->key))
            *moved = static_cast<int32_t>(index);
    }
    m_Pairs.pop_back();
    pair->~ContactPair2D();
    m_Pool.Free(pair);
}

void PhysicsContacts2D::DispatchContacts(const Collider2D* only, bool send)
{
    if (m_Pairs.empty())
        return;
    // A dispatch for one collider always runs serially, as does one without loaded settings.
    const Physics2DSettings* settings = GetPhysics2DSettingsPtr();
    if (only == nullptr && settings != nullptr && settings->m_JobOptions.useMultithreading)
        DispatchJobs(send);
    else
        DispatchSerial(only, send);
}

void PhysicsContacts2D::DispatchSerial(const Collider2D* only, bool send)
{
    // A dispatch started from inside a message handler still advances the pairs but queues and
    // sends nothing.
    const bool sending = send && !m_Dispatching;
    Messages messages(kMemTempAlloc);
    // Backwards: a removal moves the last pair, already visited, into the hole.
    for (size_t i = m_Pairs.size(); i-- > 0;)
    {
        ContactPair2D& pair = *m_Pairs[i];
        if (only != nullptr && pair.colliders[0] != only && pair.colliders[1] != only)
            continue;
        const bool remove = AdvancePair(pair, sending, messages, m_Pool);
        // The counts differ when an ended contact's entry was kept for its Enter: two entries with
        // one live contact, for example. The message already holds its snapshot, so the stale
        // entry can go. A trigger pair may differ as well, which costs only an empty pass.
        if (pair.liveCount != pair.entryCount)
            CompactEntries(pair);
        if (remove)
            RemovePairAt(i);
    }
    // Sent after the loop, so handlers cannot change the pair array while it is being walked.
    if (sending)
        SendContactMessages(messages);
    ReleaseMessages(messages, m_Pool);
}

// The output of one block. Separate message lists and a separate pool let blocks run at the same
// time without sharing an allocator.
struct PhysicsContacts2D::JobRow
{
    explicit JobRow(MemLabelId label)
        : messages(label), pool(sizeof(ContactPair2D), alignof(ContactPair2D), label), compact(label), remove(label)
    {
    }
    Messages messages;
    ContactPairPool pool;
    dynamic_array<ContactPair2D*> compact;
    dynamic_array<ContactPair2D*> remove;
};

struct PhysicsContacts2D::JobData
{
    ContactPair2D* const* pairs = nullptr;
    BlockRange ranges[kMaxJobRows];
    JobRow* rows[kMaxJobRows] = {};
    bool sending = false;
    std::atomic<int> ran{0};
};

// Advances one block of pairs. It writes only to those pairs and its own row; the map, the array
// and the solver contacts' slots are left for the calling thread.
void PhysicsContacts2D::AdvanceBlockJob(void* userData, unsigned index)
{
    JobData& data = *static_cast<JobData*>(userData);
    JobRow& row = *data.rows[index];
    const BlockRange& range = data.ranges[index];
    for (int64_t i = range.startIndex; i < range.startIndex + range.rangeSize; ++i)
    {
        ContactPair2D& pair = *data.pairs[i];
        if (AdvancePair(pair, data.sending, row.messages, row.pool))
            row.remove.push_back(&pair);
        else if (pair.liveCount != pair.entryCount)
            row.compact.push_back(&pair);
    }
    data.ran.fetch_add(1, std::memory_order_relaxed);
}

void PhysicsContacts2D::DispatchJobs(bool send, int minPairsPerJob)
{
    if (m_Pairs.empty())
        return;
    JobData data;
    data.pairs = m_Pairs.data();
    data.sending = send && !m_Dispatching;
    const int count = static_cast<int>(m_Pairs.size());
    // At least one row and at most 16, the size of the arrays in JobData.
    const int jobs = std::clamp(CalculateJobCountWithMinIndicesPerJob(count, std::max(minPairsPerJob, 1)), 1, kMaxJobRows);
    const int rows = ConfigureBlockRanges(data.ranges, count, jobs);
    for (int r = 0; r < rows; ++r)
        data.rows[r] = new (AllocateWithLabel(sizeof(JobRow), kMemTempJobAlloc, alignof(JobRow))) JobRow(kMemTempJobAlloc);
    // Without a job queue, or with a single block, the same function runs in place with the same
    // results.
    if (GetJobQueue() == nullptr || rows == 1)
    {
        for (int r = 0; r < rows; ++r)
            AdvanceBlockJob(&data, static_cast<unsigned>(r));
    }
    else
    {
        JobFence fence;
        ScheduleJobForEach(fence, &AdvanceBlockJob, &data, rows);
        // The blocks point into JobData on this stack and into the pair array, so all of them must
        // finish before either changes.
        SyncFence(fence);
    }
    // The jobs only changed states in place: entries and removals here.
    for (int r = 0; r < rows; ++r)
    {
        for (ContactPair2D* pair : data.rows[r]->compact)
            CompactEntries(*pair);
        // Removal goes by key because each earlier removal may have moved other pairs to new
        // indices.
        for (ContactPair2D* pair : data.rows[r]->remove)
            RemovePair(pair);
    }
    const bool sendRows = data.sending && data.ran.load() > 0;
    for (int r = 0; r < rows; ++r)
    {
        if (sendRows)
            SendContactMessages(data.rows[r]->messages);
        ReleaseMessages(data.rows[r]->messages, data.rows[r]->pool);
        // The snapshots are returned first, since the pool they came from is destroyed with the
        // row.
        data.rows[r]->~JobRow();
        FreeWithLabel(data.rows[r], kMemTempJobAlloc);
    }
}

void PhysicsContacts2D::RemovePair(ContactPair2D* pair)
{
    if (int32_t* index = m_Map.Find(pair->key))
        RemovePairAt(static_cast<size_t>(*index));
}

// Delivers triggers first, then collisions. For each pair the first collider's object and its
// separate body are told about the second collider, then the other way round.
void PhysicsContacts2D::SendContactMessages(Messages& messages)
{
    if ((messages.triggers.empty() && messages.collisions.empty()) || m_Dispatching)
        return;
    // Queued messages hold plain pointers to colliders and bodies, so immediate destruction is
    // disallowed until the last one is delivered. The earlier flags are put back at the end.
    const uint32_t restriction = SetDisallowedCallFlags(GetDisallowedCallFlags() | kDisallowImmediateDestroy);
    m_Dispatching = true;
    const RuntimeTypeRecord* colliderType = Collider2D::GetTypeStatic();
    for (const TriggerMessage& m : messages.triggers)
    {
        Send(m.colliders[0]->GetGameObjectPtr(), *m.message, colliderType, m.colliders[1]);
        Send(GameObjectOf(m.rigidbodies[0]), *m.message, colliderType, m.colliders[1]);
        Send(m.colliders[1]->GetGameObjectPtr(), *m.message, colliderType, m.colliders[0]);
        Send(GameObjectOf(m.rigidbodies[1]), *m.message, colliderType, m.colliders[0]);
    }
    for (const CollisionMessage& m : messages.collisions)
    {
        ContactPair2D& snapshot = *m.snapshot;
        // Both sides share one snapshot, so the receiver has to be set before each side's two
        // sends.
        snapshot.receiving = snapshot.colliders[0];
        Send(snapshot.colliders[0]->GetGameObjectPtr(), *m.message, &kMessageParameterCollision2D, &snapshot);
        Send(GameObjectOf(snapshot.rigidbodies[0]), *m.message, &kMessageParameterCollision2D, &snapshot);
        snapshot.receiving = snapshot.colliders[1];
        Send(snapshot.colliders[1]->GetGameObjectPtr(), *m.message, &kMessageParameterCollision2D, &snapshot);
        Send(GameObjectOf(snapshot.rigidbodies[1]), *m.message, &kMessageParameterCollision2D, &snapshot);
    }
    m_Dispatching = false;
    SetDisallowedCallFlags(restriction);
}

// Runs whether or not the messages were sent. The pool must be the one the snapshots were
// allocated from.
void PhysicsContacts2D::ReleaseMessages(Messages& messages, ContactPairPool& pool)
{
    for (const CollisionMessage& m : messages.collisions)
    {
        m.snapshot->~ContactPair2D();
        pool.Free(m.snapshot);
    }
    messages.collisions.clear();
    messages.triggers.clear();
}

void PhysicsContacts2D::RemoveColliderContacts(const Collider2D* collider)
{
    // Going backwards, the pair moved into a hole has already been checked, so none is skipped.
    for (size_t i = m_Pairs.size(); i-- > 0;)
        if (m_Pairs[i]->colliders[0] == collider || m_Pairs[i]->colliders[1] == collider)
            RemovePairAt(i);
}

// Call before the fixtures are destroyed: the mark makes EndContact leave the state alone and
// BeginContact join quietly. It lasts until the next dispatch that reaches the pair.
void PhysicsContacts2D::MarkColliderContacts(const Collider2D* collider)
{
    for (ContactPair2D* pair : m_Pairs)
        if (pair->colliders[0] == collider || pair->colliders[1] == collider)
        {
            pair->marked = true;
            pair->state = kContactStay;
        }
}
