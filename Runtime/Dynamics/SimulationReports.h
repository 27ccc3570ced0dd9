#pragma once

// What a step's kit reports leave for scripts: the receiver records contact
// pairs, trigger pairs and broken joints while the results are fetched; once
// the poses are written back the scene turns them into the collision,
// trigger and joint-break messages, keeps the trigger pairs that overlap so
// that stays can be sent each step, and drops the pairs of colliders and
// bodies that go.

#include <cstdint>
#include <map>
#include <unordered_map>
#include <vector>

#include "Platform/Physics3D/Kit3D.h"
#include "Runtime/Math/Vector3.h"

class Collider;
class PhysicsSceneData;
class Rigidbody;

struct ContactNode
{
    Collider* colliders[2] = {nullptr, nullptr};
    Vector3f point;
    Vector3f normal;
    float separation = 0.0f;
};

// One collision as its messages carry it; flipped says which side receives.
struct CollisionRecord
{
    uint32_t events = 0;
    uint8_t flipped = 0;
    Rigidbody* bodies[2] = {nullptr, nullptr};
    Collider* colliders[2] = {nullptr, nullptr};
    Vector3f impulse = Vector3f(0.0f, 0.0f, 0.0f);
    Vector3f relativeVelocity = Vector3f(0.0f, 0.0f, 0.0f);
    std::vector<ContactNode> contacts;
};

struct TriggerEntry
{
    uint32_t status = 0;
    Collider* trigger = nullptr;
    Collider* other = nullptr;
};

// Two kit shapes, compared as numbers, first then second.
struct TriggerPairKey
{
    uintptr_t trigger = 0;
    uintptr_t other = 0;
    friend bool operator<(const TriggerPairKey& a, const TriggerPairKey& b)
    {
        return a.trigger != b.trigger ? a.trigger < b.trigger : a.other < b.other;
    }
    friend bool operator==(const TriggerPairKey& a, const TriggerPairKey& b)
    {
        return a.trigger == b.trigger && a.other == b.other;
    }
};

struct TriggerStayEntry
{
    bool removed = false;
    Collider* trigger = nullptr;
    Collider* other = nullptr;
};

// Overlapping trigger pairs: the entries, each collider's keys, and the
// keys to erase after the next dispatch.
struct TriggerPairBook
{
    std::map<TriggerPairKey, TriggerStayEntry> entries;
    std::unordered_map<const Collider*, std::vector<TriggerPairKey>> index;
    std::vector<TriggerPairKey> purge;

    // A live entry of the key is marked removed and queued; false when none.
    bool Remove(const TriggerPairKey& key, TriggerStayEntry* taken = nullptr);
    void Insert(const TriggerPairKey& key, Collider* trigger, Collider* other);
    void DropCollider(const Collider* collider);
    void Purge();
    void Clear();
};

// An engine object that owns a kit joint: the break report names it.
class PhysicsJointOwner
{
public:
    virtual ~PhysicsJointOwner() {}
    // The size of the joint's linear constraint force; 0 without a kit joint.
    virtual float GetJointLinearForceMagnitude() const = 0;
};

class SimulationCallbackReceiver : public kit3d::SimulationEventCallback
{
public:
    explicit SimulationCallbackReceiver(PhysicsSceneData& scene) : m_Scene(scene) {}
    void onContact(const kit3d::ContactPairHeader& header, const kit3d::ContactPair* pairs, uint32_t count) override;
    void onTrigger(const kit3d::TriggerPair* pairs, uint32_t count) override;
    void onConstraintBreak(const kit3d::ConstraintInfo* constraints, uint32_t count) override;

private:
    PhysicsSceneData& m_Scene;
};

struct SimulationReports
{
    std::vector<TriggerEntry> triggers;
    std::vector<CollisionRecord> collisions;
    size_t collisionCount = 0;
    std::vector<int32_t> brokenJoints;
    TriggerPairBook stay;
    TriggerPairBook noStay;
};

// One collision as the receiving side sees it: the other side's body and
// collider, the other side's velocity minus the receiver's, the impulse,
// and the contacts with normals and ids turned to the receiver.
struct ContactPointView
{
    Vector3f point;
    Vector3f normal;
    int32_t thisColliderID = 0;
    int32_t otherColliderID = 0;
    float separation = 0.0f;
};
struct CollisionView
{
    Vector3f impulse;
    Vector3f relativeVelocity;
    Rigidbody* otherBody = nullptr;
    Collider* otherCollider = nullptr;
    std::vector<ContactPointView> contacts;
};
void ReadCollisionForReceiver(const CollisionRecord& record, CollisionView& view);

// Sends the trigger message to both sides (and the bodies above them).
void SendTriggerMessage(Collider& trigger, Collider& other, const struct MessageIdentifier& message);
