#pragma once

// One 2D physics scene: its solver world with the static ground body, the
// rigid bodies ordered by hierarchy depth so that parents are written back
// before their children, the list of interpolated poses and the joints whose
// breaking the step checks.

#include <cstdint>

#include "Modules/Physics2D/Public/PhysicsSceneHandle2D.h"
#include "Modules/Physics2D/solver/b2World.h"
#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/BaseClasses/GameObjectListNode.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/DynamicArray.h"

class PhysicsContacts2D;
class PhysicsSceneData2D;
class Rigidbody2DLink;
class WorldContactListener2D;
class Transform;

struct Pose2D
{
    Vector3f position;
    Quaternionf rotation;
};

// The per-rigid-body record of the last two physics poses, the pose last put
// on the transform, and the velocities game code set that wait to be given to
// the solver body.
struct Rigidbody2DPose
{
    int32_t interpolationIndex = -1;
    Rigidbody2DLink* owner = nullptr;
    Pose2D previous;
    Pose2D interpolated;
    Pose2D current;
    Vector2f pendingLinearVelocity;
    float pendingAngularVelocity = 0.0f;
    bool previousValid = false;
    bool pendingLinearSet = false;
    bool pendingAngularSet = false;
};

enum RigidbodyType2D : int32_t
{
    kRigidbodyDynamic = 0,
    kRigidbodyKinematic = 1,
    kRigidbodyStatic = 2,
};

enum RigidbodyInterpolation2D : int32_t
{
    kInterpolateNone = 0,
    kInterpolateInterpolate = 1,
    kInterpolateExtrapolate = 2,
};

// What the manager and its scenes need of a rigid body: the rigid-body
// component derives from it; its overridable parts are what only the
// component can do (its colliders and joints).
class Rigidbody2DLink
{
public:
    explicit Rigidbody2DLink(Transform* transform);
    // Leaves the scene and the manager when still registered.
    virtual ~Rigidbody2DLink();
    Rigidbody2DLink(const Rigidbody2DLink&) = delete;
    Rigidbody2DLink& operator=(const Rigidbody2DLink&) = delete;

    bool IsSleeping() const { return m_Body != nullptr && !m_Body->IsAwake(); }
    // Gives the pending velocities to the solver body and clears them.
    void ApplyPendingVelocity();
    void ApplyPendingAngularVelocity();
    // A body whose pose turned non-finite goes back to the origin at rest.
    void ResetNonFiniteBody();
    // The linear velocity as game code reads it, in the solver's units.
    b2::b2Vec2 GetVelocity() const;
    // Radians per second.
    float GetAngularVelocity() const;

    // After game code moved the body: the colliders' contacts.
    virtual void RefreshAfterTeleport() {}
    // The joints attached to the body recompute themselves.
    virtual void RefreshJoints() {}
    // The first rigid body on a parent game object (none for a static body).
    virtual void UpdateAncestorRigidbody() {}

    Transform* m_Transform;
    // The transform's instance id while the body is registered.
    int32_t m_TransformID = 0;
    // The scene it simulates in, null while it simulates in none.
    PhysicsSceneData2D* m_Scene = nullptr;
    b2::b2Body* m_Body = nullptr;
    Rigidbody2DLink* m_Ancestor = nullptr;
    bool m_Simulated = true;
    RigidbodyType2D m_BodyType = kRigidbodyDynamic;
    RigidbodyInterpolation2D m_Interpolate = kInterpolateNone;
    // A kinematic body that touches static and kinematic bodies too.
    bool m_UseFullKinematicContacts = false;
    float m_LinearDrag = 0.0f;
    float m_AngularDrag = 0.05f;
    Rigidbody2DPose m_Pose;
    ListNode<Rigidbody2DLink> m_DepthNode{this};
};

// What the step needs of a joint component.
class Joint2DLink
{
public:
    virtual ~Joint2DLink() = default;
    // The solver joint, null while the component has none.
    virtual b2::b2Joint* GetSolverJoint() const = 0;
    virtual void UpdateAfterStep(float timeStep) { (void)timeStep; }
    virtual float GetBreakForce() const = 0;
    virtual float GetBreakTorque() const = 0;
    // Sends "OnJointBreak2D" to the game object under the destroy
    // restriction, then destroys the component (which leaves the scene).
    virtual void Break() = 0;
    // The reaction of the solver joint for the inverse step; 0 without one.
    virtual float GetReactionForce(float inverseTimeStep) const = 0;
    virtual float GetReactionTorque(float inverseTimeStep) const = 0;

    ListNode<Joint2DLink> m_SceneNode{this};
    ListNode<Joint2DLink> m_BreakableNode{this};
};

class PhysicsSceneData2D
{
public:
    static constexpr int kDepthBucketCount = 64;

    PhysicsSceneData2D(MemLabelId label, PhysicsSceneHandle2D handle);
    ~PhysicsSceneData2D();
    PhysicsSceneData2D(const PhysicsSceneData2D&) = delete;
    PhysicsSceneData2D& operator=(const PhysicsSceneData2D&) = delete;

    // The world with the settings' gravity ((0, 0) without settings) and the
    // static ground body.
    void CreateWorld();
    void DestroyWorld();
    // No world, or a world of only the ground body without fixtures and joints.
    bool IsEmpty() const;
    void StepWorld(int32_t velocityIterations, int32_t positionIterations, float timeStep);
    // Null while the scene has no world.
    PhysicsContacts2D* GetContacts() const { return m_Contacts; }

    // The index clamped to 0..63.
    List<Rigidbody2DLink>& GetDepthBucket(int index);
    void AddToDepthBucket(Rigidbody2DLink& body);
    void RemoveFromDepthBucket(Rigidbody2DLink& body);
    // The body's parent changed: ancestor and bucket again, interpolation
    // starts afresh.
    void RebucketAfterParentChange(Rigidbody2DLink& body);

    void AddJoint(Joint2DLink& joint, bool breakable);
    void RemoveJoint(Joint2DLink& joint);
    // The post-step update of every joint, then the break checks.
    void UpdateJointsAfterStep(float timeStep);
    void CheckJointBreaks(float timeStep);

    MemLabelId GetMemoryLabel() const { return m_Label; }
    PhysicsSceneHandle2D GetHandle() const { return m_Handle; }
    b2::b2World* GetWorld() const { return m_World; }
    b2::b2Body* GetGroundBody() const { return m_GroundBody; }
    uint32_t GetStepCount() const { return m_StepCount; }

    dynamic_array<Rigidbody2DPose*> m_InterpolationPoses;
    bool m_InterpolationDirty = true;
    bool m_Simulating = false;
    double m_LastStepTime = 0.0;
    float m_LastStepLength = 0.0f;

private:
    MemLabelId m_Label;
    PhysicsSceneHandle2D m_Handle;
    b2::b2World* m_World = nullptr;
    b2::b2Body* m_GroundBody = nullptr;
    // The engine's pair filter, given to the world while it lives.
    class WorldContactFilter2D* m_ContactFilter = nullptr;
    // The contact store and the listener that feeds it, as long as the world.
    PhysicsContacts2D* m_Contacts = nullptr;
    WorldContactListener2D* m_ContactListener = nullptr;
    // Counts the steps for the contact records, which keep the step of their
    // last touch.
    uint32_t m_StepCount = 0;
    List<Rigidbody2DLink> m_DepthBuckets[kDepthBucketCount];
    List<Joint2DLink> m_Joints;
    List<Joint2DLink> m_BreakableJoints;
};
