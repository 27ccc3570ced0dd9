/*
 * Collects what the simulation reports during a step and later turns it into messages to game
 * objects. The kit callbacks only fill m_Reports with collision records, trigger entries and ids
 * of broken joints; no handler runs from them. DispatchSimulationReports then sends triggers,
 * stays, collisions and joint breaks in that order, and purges the pair books last. Two books
 * remember touching trigger pairs: stay for pairs that get a message on each dispatch, noStay for
 * the rest. Removing a pair only marks it, so books can change while handlers run, and Purge does
 * the erasing.
 */
#include "Runtime/Dynamics/SimulationReports.h"

#include <algorithm>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/EngineMessages.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Dynamics/Collider.h"
#include "Runtime/Dynamics/PhysicsConversions.h"
#include "Runtime/Dynamics/PhysicsSceneData.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Misc/GameObjectUtility.h"

namespace
{
    // The bit of the stay message in a game object's supported-message mask, or 0 if it has none.
    // The range test matters because shifting a 32-bit value by a negative amount or by 32 or more
    // is undefined. With 0, HandlesStay is false for everyone.
    uint32_t StayBit()
    {
        const int32_t id = kMsgOnTriggerStay.messageID;
        return kMsgOnTriggerStay.SupportedByMask() && id >= 0 && id < 32 ? 1u << id : 0u;
    }

    // Asks the whole game object, not the single component, so a handler anywhere in its mask
    // counts. A null component or one without a game object handles nothing.
    bool HandlesStay(const Vezoz::Component* component)
    {
        const GameObject* go = component != nullptr ? component->GetGameObjectPtr() : nullptr;
        return go != nullptr && (go->GetSupportedMessages() & StayBit()) != 0;
    }

    // The collider's body, or the collider itself without one.
    Vezoz::Component* BodyOrSelf(Collider& collider)
    {
        Rigidbody* body = collider.GetAttachedRigidbody();
        return body != nullptr ? static_cast<Vezoz::Component*>(body) : &collider;
    }

    // The argument travels as a raw pointer tagged with its type. It is the sender's object, so it
    // has to stay valid while the handlers run.
    void SendToComponent(Vezoz::Component& receiver, const MessageIdentifier& message, const RuntimeTypeRecord* type, void* argument)
    {
        MessageData data;
        data.type = type;
        data.value.pointerValue = argument;
        receiver.SendMessageAny(message, data);
    }

    // The key is ordered: (trigger, other) differs from (other, trigger), so two touching triggers
    // can hold one pair in each direction. It is made of shape addresses, so a collider that gets
    // a new shape no longer matches its old key.
    TriggerPairKey KeyOf(const kit3d::Shape* trigger, const kit3d::Shape* other)
    {
        return TriggerPairKey{reinterpret_cast<uintptr_t>(trigger), reinterpret_cast<uintptr_t>(other)};
    }

    Vector3f VelocityOf(const kit3d::RigidActor* actor)
    {
        // Only dynamic actors are cast and asked for a velocity. A missing actor or one of another
        // kind counts as standing still.
        if (actor == nullptr || actor->getKind() != kit3d::ActorKind::kDynamic)
            return Vector3f(0.0f, 0.0f, 0.0f);
        return FromKit(static_cast<const kit3d::RigidDynamic*>(actor)->getLinearVelocity());
    }
}

// Marks the pair as removed and queues it for Purge, keeping the entry in the map. Returns false
// for an unknown or already removed pair, so a second call has no effect. The optional copy gives
// the caller the two colliders when the shapes themselves can no longer be asked.
bool TriggerPairBook::Remove(const TriggerPairKey& key, TriggerStayEntry* taken)
{
    auto it = entries.find(key);
    if (it == entries.end() || it->second.removed)
        return false;
    if (taken != nullptr)
        *taken = it->second;
    it->second.removed = true;
    purge.push_back(key);
    return true;
}

// Adds a pair or revives one that was removed but not yet purged. Its key may still sit in the
// purge list, which is why Purge looks at the flag again. Inserting a key twice keeps one entry
// but lists the key twice under each collider; Purge erases all copies together.
void TriggerPairBook::Insert(const TriggerPairKey& key, Collider* trigger, Collider* other)
{
    TriggerStayEntry& entry = entries[key];
    entry.removed = false;
    entry.trigger = trigger;
    entry.other = other;
    index[trigger].push_back(key);
    index[other].push_back(key);
}

// Marks every pair the collider takes part in, on either side. Its own index list goes at once,
// while the partner's list keeps the key until Purge.
void TriggerPairBook::DropCollider(const Collider* collider)
{
    auto found = index.find(collider);
    if (found == index.end())
        return;
    std::vector<TriggerPairKey> keys;
    // Takes the list out before the index node is erased, so the loop below walks keys it owns.
    keys.swap(found->second);
    index.erase(found);
    for (const TriggerPairKey& key : keys)
    {
        TriggerStayEntry& entry = entries[key];
        if (!entry.removed)
        {
            entry.removed = true;
            purge.push_back(key);
        }
    }
}

// Must run when nobody is walking the books, as it erases entries for real.
// DispatchSimulationReports calls it after its last message.
void TriggerPairBook::Purge()
{
    for (const TriggerPairKey& key : purge)
    {
        auto it = entries.find(key);
        // A key can be queued and then inserted again, or queued twice. In the first case the flag
        // is false and the live pair stays; in the second the entry is already gone.
        if (it == entries.end() || !it->second.removed)
            continue;
        // The colliders' index entries of the key go with it.
        for (const Collider* collider : {it->second.trigger, it->second.other})
            if (auto ix = index.find(collider); ix != index.end())
            {
                auto& keys = ix->second;
                keys.erase(std::remove(keys.begin(), keys.end(), key), keys.end());
                if (keys.empty())
                    index.erase(ix);
            }
        entries.erase(it);
    }
    purge.clear();
}

void TriggerPairBook::Clear()
{
    entries.clear();
    index.clear();
    purge.clear();
}

void SimulationCallbackReceiver::onContact(const kit3d::ContactPairHeader& header, const kit3d::ContactPair* pairs, uint32_t count)
{
    // With a removed actor the whole report is dropped, because the code below reads user data and
    // velocities through the actors.
    if ((header.flags & (kit3d::kContactHeaderRemovedActor0 | kit3d::kContactHeaderRemovedActor1)) != 0 || count == 0)
        return;
    SimulationReports& reports = m_Scene.m_Reports;
    for (uint32_t i = 0; i < count; ++i)
    {
        const kit3d::ContactPair& pair = pairs[i];
        if ((pair.flags & (kit3d::kContactPairRemovedShape0 | kit3d::kContactPairRemovedShape1)) != 0)
            continue;
        if (pair.shapes[0] == nullptr || pair.shapes[1] == nullptr)
            continue;
        // Records keep their storage between steps.
        if (reports.collisionCount == reports.collisions.size())
            reports.collisions.emplace_back();
        // collisionCount is the number of records in use, and the vector may be longer. A reused
        // record still holds old values, so each field is set again here, and clearing contacts
        // keeps their memory.
        CollisionRecord& record = reports.collisions[reports.collisionCount++];
        record.events = pair.events;
        record.flipped = 0;
        record.impulse = Vector3f(0.0f, 0.0f, 0.0f);
        record.contacts.clear();
        for (int side = 0; side < 2; ++side)
        {
            record.bodies[side] = header.actors[side] != nullptr ? static_cast<Rigidbody*>(header.actors[side]->userData) : nullptr;
            record.colliders[side] = static_cast<Collider*>(pair.shapes[side]->userData);
        }
        if (pair.contactCount > 0)
        {
            if (pair.points != nullptr)
            {
                for (uint32_t p = 0; p < pair.contactCount; ++p)
                {
                    const kit3d::ContactPointData& point = pair.points[p];
                    ContactNode node;
                    node.colliders[0] = record.colliders[0];
                    node.colliders[1] = record.colliders[1];
                    node.point = FromKit(point.position);
                    node.normal = FromKit(point.normal);
                    node.separation = point.separation;
                    record.contacts.push_back(node);
                    // Point impulses are summed only when the pair says they were computed.
                    // Otherwise the record's impulse stays zero.
                    if ((pair.flags & kit3d::kContactPairInternalHasImpulses) != 0)
                        record.impulse += FromKit(point.impulse);
                }
            }
            else
            {
                // Contacts were counted but no point array came with them, so the pair's own point
                // and normal stand in as one contact. No impulse is added on this path.
                ContactNode node;
                node.colliders[0] = record.colliders[0];
                node.colliders[1] = record.colliders[1];
                node.point = FromKit(pair.point);
                node.normal = FromKit(pair.normal);
                record.contacts.push_back(node);
            }
        }
        // Velocity of side 0 minus that of side 1. Moving at 3 and 1 along X, they give 2;
        // ReadCollisionForReceiver sets the sign for each receiver.
        record.relativeVelocity = VelocityOf(header.actors[0]) - VelocityOf(header.actors[1]);
    }
}

void SimulationCallbackReceiver::onTrigger(const kit3d::TriggerPair* pairs, uint32_t count)
{
    SimulationReports& reports = m_Scene.m_Reports;
    for (uint32_t i = 0; i < count; ++i)
    {
        const kit3d::TriggerPair& pair = pairs[i];
        TriggerEntry entry;
        entry.status = pair.status;
        // The user data of a removed shape must not be read, so the colliders are looked up by
        // shape address in the books. Both books are marked, because a promoted pair is in both.
        // If neither has a live entry, for instance after the collider's pairs were dropped, the
        // report is skipped.
        if ((pair.flags & (kit3d::kTriggerRemovedShapeTrigger | kit3d::kTriggerRemovedShapeOther)) != 0)
        {
            const TriggerPairKey key = KeyOf(pair.triggerShape, pair.otherShape);
            TriggerStayEntry taken;
            bool found = reports.stay.Remove(key, &taken);
            TriggerStayEntry fromNoStay;
            if (reports.noStay.Remove(key, &fromNoStay))
            {
                taken = fromNoStay;
                found = true;
            }
            if (!found)
                continue;
            entry.trigger = taken.trigger;
            entry.other = taken.other;
        }
        else
        {
            entry.trigger = pair.triggerShape != nullptr ? static_cast<Collider*>(pair.triggerShape->userData) : nullptr;
            entry.other = pair.otherShape != nullptr ? static_cast<Collider*>(pair.otherShape->userData) : nullptr;
        }
        reports.triggers.push_back(entry);
    }
}

void SimulationCallbackReceiver::onConstraintBreak(const kit3d::ConstraintInfo* constraints, uint32_t count)
{
    for (uint32_t i = 0; i < count; ++i)
    {
        auto* owner = static_cast<Object*>(constraints[i].externalReference);
        if (owner == nullptr)
            continue;
        // The id is kept instead of the pointer, so a joint destroyed before the dispatch is found
        // missing and not followed through a dead pointer.
        const InstanceID id = owner->GetInstanceID();
        if (InstanceIDToObjectThreadSafe(id, false) != nullptr)
            m_Scene.m_Reports.brokenJoints.push_back(id);
    }
}

// Turns a shared record into the view of one side. The flipped flag, set by the dispatch just
// before each message, picks the receiver: 0 for side 0, 1 for side 1. The view must therefore be
// read while that message is being handled.
void ReadCollisionForReceiver(const CollisionRecord& record, CollisionView& view)
{
    const int receiver = record.flipped != 0 ? 1 : 0;
    const int other = 1 - receiver;
    view.otherBody = record.bodies[other];
    view.otherCollider = record.colliders[other];
    // Gives the other side's velocity minus the receiver's own. With speeds 3 and 1 the record
    // holds 2: side 0 sees -2, which is 1 - 3, and side 1 sees 2, which is 3 - 1.
    view.relativeVelocity = record.flipped != 0 ? record.relativeVelocity : -record.relativeVelocity;
    view.impulse = record.impulse;
    view.contacts.clear();
    for (const ContactNode& node : record.contacts)
    {
        ContactPointView point;
        point.point = node.point;
        // Stored normals are as reported for side 0, so side 1 gets them reversed.
        point.normal = record.flipped != 0 ? -node.normal : node.normal;
        const Collider* self = node.colliders[receiver];
        const Collider* them = node.colliders[other];
        point.thisColliderID = self != nullptr ? self->GetInstanceID() : 0;
        point.otherColliderID = them != nullptr ? them->GetInstanceID() : 0;
        point.separation = node.separation;
        view.contacts.push_back(point);
    }
}

// Sends one trigger event to both parties, each being handed the collider of the opposite side.
// The trigger is told first, then the other side's body, or its collider if it has none. Colliders
// on a different game object from their body need the extra sends below; when both share one game
// object, no second message goes out.
void SendTriggerMessage(Collider& trigger, Collider& other, const MessageIdentifier& message)
{
    const RuntimeTypeRecord* type = Collider::GetTypeStatic();
    SendToComponent(trigger, message, type, &other);
    Vezoz::Component* otherBody = BodyOrSelf(other);
    SendToComponent(*otherBody, message, type, &trigger);
    // A collider below its body hears of the event itself only if it is a trigger too. For a plain
    // collider the body's game object alone is told.
    if (otherBody->GetGameObjectPtr() != other.GetGameObjectPtr() && other.GetIsTrigger())
        SendToComponent(other, message, type, &trigger);
    Vezoz::Component* triggerBody = BodyOrSelf(trigger);
    // The trigger itself was told first, so its body is added only when it sits on another game
    // object.
    if (triggerBody->GetGameObjectPtr() != trigger.GetGameObjectPtr())
        SendToComponent(*triggerBody, message, type, &other);
}

void PhysicsSceneData::DispatchSimulationReports()
{
    // Forbids immediate destruction while handlers run, since the loops hold raw pointers to
    // colliders and bodies. The earlier flags are kept and put back, so an outer restriction
    // survives.
    const uint32_t previous = SetDisallowedCallFlags(GetDisallowedCallFlags() | kDisallowImmediateDestroy);
    SimulationReports& reports = m_Reports;

    // Triggers in the order reported; handlers may add more, which wait.
    std::vector<TriggerEntry> triggers;
    triggers.swap(reports.triggers);
    for (const TriggerEntry& entry : triggers)
    {
        // A handler or other code may have taken a shape away since the report was made. Without
        // both shapes no key can be built, so the entry is passed over.
        if (entry.trigger == nullptr || entry.other == nullptr || entry.trigger->GetShape() == nullptr ||
            entry.other->GetShape() == nullptr)
            continue;
        const TriggerPairKey key = KeyOf(entry.trigger->GetShape(), entry.other->GetShape());
        const MessageIdentifier* message = nullptr;
        if (entry.status == kit3d::kPairNotifyTouchLost)
        {
            reports.stay.Remove(key);
            reports.noStay.Remove(key);
            message = &kMsgOnTriggerExit;
        }
        else if (entry.status == kit3d::kPairNotifyTouchFound)
        {
            // Any of up to four game objects can make the pair a staying one: those of the two
            // colliders and those of their bodies. The choice is made once, at first touch; the
            // Promote methods adjust it later.
            const bool stays = HandlesStay(entry.trigger) || HandlesStay(entry.other) || HandlesStay(BodyOrSelf(*entry.other)) ||
                               HandlesStay(BodyOrSelf(*entry.trigger));
            (stays ? reports.stay : reports.noStay).Insert(key, entry.trigger, entry.other);
            message = &kMsgOnTriggerEnter;
        }
        if (message != nullptr)
            SendTriggerMessage(*entry.trigger, *entry.other, *message);
    }
    triggers.clear();
    // Hands the emptied vector back so its memory serves the next step, but only if no handler
    // queued new entries meanwhile.
    if (reports.triggers.empty())
        reports.triggers.swap(triggers);

    // Stays of every live pair whose shapes are still the ones it was made of.
    std::vector<std::pair<TriggerPairKey, TriggerStayEntry>> live;
    // Copies the live pairs first, because handlers can change the book during the loop. Pairs
    // entered just above are included, so a new pair gets its enter and its first stay in the same
    // dispatch, while one that just ended gets no stay.
    for (const auto& item : reports.stay.entries)
        if (!item.second.removed)
            live.push_back(item);
    for (const auto& item : live)
    {
        Collider* trigger = item.second.trigger;
        Collider* other = item.second.other;
        if (trigger->GetShape() != nullptr && other->GetShape() != nullptr && KeyOf(trigger->GetShape(), other->GetShape()) == item.first)
            SendTriggerMessage(*trigger, *other, kMsgOnTriggerStay);
        else
            reports.stay.Remove(item.first);
    }

    // Collisions in the order recorded: each message to side A, then side B.
    const size_t collisionCount = reports.collisionCount;
    for (size_t i = 0; i < collisionCount; ++i)
    {
        CollisionRecord& record = reports.collisions[i];
        // At most three messages per record, in the order enter, exit, stay. A record with both
        // found and persists sends enter to side 0 and side 1, then stay to side 0 and side 1.
        const MessageIdentifier* messages[3] = {nullptr, nullptr, nullptr};
        int n = 0;
        if ((record.events & kit3d::kPairNotifyTouchFound) != 0)
            messages[n++] = &kMsgOnCollisionEnter;
        if ((record.events & kit3d::kPairNotifyTouchLost) != 0)
            messages[n++] = &kMsgOnCollisionExit;
        if ((record.events & kit3d::kPairNotifyTouchPersists) != 0)
            messages[n++] = &kMsgOnCollisionStay;
        for (int m = 0; m < n; ++m)
            for (uint8_t side = 0; side < 2; ++side)
            {
                // Has to be set before the send, as the handler gets a pointer to this same record
                // and its view depends on the flag.
                record.flipped = side;
                Vezoz::Component* receiver = record.bodies[side] != nullptr ? static_cast<Vezoz::Component*>(record.bodies[side])
                                                                            : static_cast<Vezoz::Component*>(record.colliders[side]);
                if (receiver != nullptr)
                    SendToComponent(*receiver, *messages[m], &kMessageParameterCollision, &record);
            }
    }
    // Resets the count but leaves the records in place, so the next step reuses them along with
    // their contact storage.
    reports.collisionCount = 0;
    for (CollisionRecord& record : reports.collisions)
        record.contacts.clear();

    // Restored before the joint breaks, which destroy joints themselves and set the restriction
    // only around each message.
    SetDisallowedCallFlags(previous);
    DispatchJointBreaks();
    reports.stay.Purge();
    reports.noStay.Purge();
}

// Works in two passes: first it reads the force of each broken joint, then it sends the messages
// and destroys the joints. Handlers therefore cannot alter the forces reported for later joints.
// The id list is swapped out first, so joints breaking in the meantime wait for the next call.
void PhysicsSceneData::DispatchJointBreaks()
{
    std::vector<int32_t> ids;
    ids.swap(m_Reports.brokenJoints);
    std::vector<float> forces(ids.size(), 0.0f);
    // Resolves an id anew on each use, since a handler may have destroyed or deactivated the
    // component in between. Null means there is nothing to notify.
    auto liveActive = [](int32_t id) -> Vezoz::Component* {
        Object* object = InstanceIDToObjectThreadSafe(id, false);
        auto* component = object != nullptr && object->Is<Vezoz::Component>() ? static_cast<Vezoz::Component*>(object) : nullptr;
        if (component == nullptr || component->GetGameObjectPtr() == nullptr || !component->GetGameObjectPtr()->IsActiveInHierarchy())
            return nullptr;
        return component;
    };
    for (size_t i = 0; i < ids.size(); ++i)
        if (Vezoz::Component* component = liveActive(ids[i]))
            if (auto* owner = dynamic_cast<PhysicsJointOwner*>(component))
                forces[i] = owner->GetJointLinearForceMagnitude();
    for (size_t i = 0; i < ids.size(); ++i)
    {
        if (Vezoz::Component* component = liveActive(ids[i]))
        {
            const uint32_t previous = SetDisallowedCallFlags(GetDisallowedCallFlags() | kDisallowImmediateDestroy);
            MessageData data;
            data.type = &kMessageParameterFloat;
            data.value.floatValue = forces[i];
            component->GetGameObjectPtr()->SendMessageAny(kMsgOnJointBreak, data);
            SetDisallowedCallFlags(previous);
        }
        // Looked up again after the message, which may have removed the object. Destruction does
        // not depend on the game object being active: an inactive joint is destroyed without a
        // message.
        Object* object = InstanceIDToObjectThreadSafe(ids[i], false);
        if (object != nullptr && object->Is<Vezoz::Component>() && static_cast<Vezoz::Component*>(object)->GetGameObjectPtr() != nullptr)
            DestroyObjectHighLevel(object, true);
    }
}

// Marks the collider's pairs in both books without sending an exit message. The entries stay in
// the maps until the next Purge.
void PhysicsSceneData::DropTriggerPairsOfCollider(const Collider& collider)
{
    m_Reports.noStay.DropCollider(&collider);
    m_Reports.stay.DropCollider(&collider);
}

// Finds the colliders through the shapes on the kit body, so it must run while the shapes are
// still attached. Without a kit body it does nothing.
void PhysicsSceneData::DropTriggerPairsOfRigidbody(const Rigidbody& body)
{
    kit3d::RigidDynamic* kitBody = body.GetKitBody();
    if (kitBody == nullptr)
        return;
    for (uint32_t i = 0; i < kitBody->getNbShapes(); ++i)
        if (auto* collider = static_cast<const Collider*>(kitBody->getShape(i)->userData))
            DropTriggerPairsOfCollider(*collider);
}

// Copies matching pairs from noStay into stay, so they get stay messages although nobody handled
// them at first touch. The noStay entry remains, which is why an ending pair is removed from both
// books. The matcher is a plain function pointer, so its lambdas capture nothing and receive the
// subject as an argument.
void PhysicsSceneData::PromoteWhere(bool (*matches)(const TriggerStayEntry&, const void*), const void* subject)
{
    std::vector<TriggerStayEntry> promoted;
    for (const auto& item : m_Reports.noStay.entries)
        if (!item.second.removed && matches(item.second, subject))
            promoted.push_back(item.second);
    // The key is built from the shapes the colliders have now, and pairs lacking one are left out.
    // Promoting a pair again just rewrites the same entry.
    for (const TriggerStayEntry& entry : promoted)
        if (entry.trigger->GetShape() != nullptr && entry.other->GetShape() != nullptr)
            m_Reports.stay.Insert(KeyOf(entry.trigger->GetShape(), entry.other->GetShape()), entry.trigger, entry.other);
}

void PhysicsSceneData::PromoteTriggerPairsOfCollider(const Collider& collider)
{
    PromoteWhere([](const TriggerStayEntry& entry, const void* subject) { return entry.trigger == subject || entry.other == subject; },
                 &collider);
}

// Matches on the body each collider is attached to at the time of the call, on either side of the
// pair.
void PhysicsSceneData::PromoteTriggerPairsOfRigidbody(const Rigidbody& body)
{
    PromoteWhere(
        [](const TriggerStayEntry& entry, const void* subject) {
            return entry.trigger->GetAttachedRigidbody() == subject || entry.other->GetAttachedRigidbody() == subject;
        },
        &body);
}
