/*
 * Declares the state and interface of a simulated body and defines how its settings are stored.
 * Settings are plain members, and the inline getters answer from them, so they give a result even
 * while there is no kit body. Transfer reads and writes eight of those settings and upgrades the
 * older layout of the frozen axes. The links to the kit body, scene, parent body, colliders and
 * interpolation entry are run-time state: Transfer does not touch them, and they start null or
 * empty.
 */
#pragma once

// The component that moves a game object's colliders under the simulation.
// It owns one dynamic kit body, keeps the stored settings of the body (mass,
// drag, gravity, kinematic state, frozen axes, interpolation, continuous
// detection), applies them to the kit body, carries the pose between the
// kit and the transform and offers the moves, velocities and forces scripts
// use. Colliders on the game object and below it that have no nearer body
// put their shapes on it.

#include <cstdint>

#include "Platform/Physics3D/Kit3D.h"
#include "Runtime/BaseClasses/Component.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/DynamicArray.h"

// Forward declarations are enough because the header uses these types through pointers and
// references only. Code that calls into them must include their own headers.
class Collider;
class PhysicsSceneData;
class Rigidbody;
class Transform;
struct RootMotionData;

// Bit flags combined in one integer. Freezing movement along Z and every rotation, for example, is
// 0x08 | 0x70 = 0x78. The values are written to stored data through m_Constraints, so renumbering
// them would change the meaning of existing data.
enum RigidbodyConstraints : int32_t
{
    kFreezePositionX3D = 0x02,
    kFreezePositionY3D = 0x04,
    kFreezePositionZ3D = 0x08,
    kFreezeRotationX3D = 0x10,
    kFreezeRotationY3D = 0x20,
    kFreezeRotationZ3D = 0x40,
    // The union of the three rotation bits, 0x10 | 0x20 | 0x40 = 0x70. To test for a full rotation
    // freeze, compare the masked value with 0x70, since a nonzero result only shows that one axis
    // or more is frozen.
    kFreezeRotation3D = 0x70,
};

// One mode at a time, not flags. The number is stored through m_CollisionDetection, so existing
// values must keep their meaning.
enum CollisionDetectionMode3D : int32_t
{
    kCollisionDetectionDiscrete = 0,
    kCollisionDetectionContinuous = 1,
    kCollisionDetectionContinuousDynamic = 2,
    kCollisionDetectionContinuousSpeculative = 3,
};

// A body's pose at the previous step, for drawing between steps.
struct InterpolationEntry
{
    Vector3f previousPosition = Vector3f(0.0f, 0.0f, 0.0f);
    // The identity rotation, with w last. Four zeros would not be a valid rotation.
    Quaternionf previousRotation = Quaternionf(0.0f, 0.0f, 0.0f, 1.0f);
    // Raw link back to the body, which in turn holds m_InterpolationEntry. When either object goes
    // away or moves in memory, the other's pointer has to be updated too.
    Rigidbody* body = nullptr;
    int32_t skip = 1;
};

class Rigidbody : public Vezoz::Component
{
    DECLARE_RUNTIME_TYPE(Rigidbody, Vezoz::Component)
    DECLARE_OBJECT_SERIALIZE()
public:
    // Written with the data by Transfer. Raise it when the stored layout changes, and keep a
    // reading branch for the older layout.
    static constexpr int kVersion = 2;

    explicit Rigidbody(MemLabelId label);
    ~Rigidbody() override;

    void CleanupBeforeDestroy() override;
    void AwakeAfterLoad(int mode) override;
    void CheckConsistency() override;
    void Reset() override;
    void SupportedMessagesDidChange(uint32_t mask) override { OnSupportedMessagesChanged(mask); }
    void Deactivate(int mode) override;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    void OnSupportedMessagesChanged(uint32_t mask);

    // Settings.
    void SetMass(float mass);
    // Returns the stored setting and does not ask the kit body. The other inline getters of
    // settings work the same way.
    float GetMass() const { return m_Mass; }
    void SetDrag(float drag);
    float GetDrag() const { return m_Drag; }
    void SetAngularDrag(float drag);
    float GetAngularDrag() const { return m_AngularDrag; }
    void SetConstraints(int32_t constraints);
    int32_t GetConstraints() const { return m_Constraints; }
    void SetIsKinematic(bool kinematic);
    bool GetIsKinematic() const { return m_IsKinematic; }
    void SetUseGravity(bool gravity);
    bool GetUseGravity() const { return m_UseGravity; }
    void SetCollisionDetectionMode(int32_t mode);
    int32_t GetCollisionDetectionMode() const { return m_CollisionDetection; }
    void SetDetectCollisions(bool detect);
    bool GetDetectCollisions() const { return m_DetectCollisions; }
    void SetCenterOfMass(const Vector3f& centre);
    void SetInertiaTensor(const Vector3f& inertia);
    void SetInertiaTensorRotation(const Quaternionf& rotation);
    bool GetAutomaticInertia() const { return m_AutomaticInertia; }
    bool GetAutomaticCenterOfMass() const { return m_AutomaticCenterOfMass; }
    void SetSolverIterations(int iterations);
    void SetSolverVelocityIterations(int iterations);
    void SetInterpolation(uint8_t mode);
    uint8_t GetInterpolation() const { return m_Interpolate; }

    // Motion.
    Vector3f GetPosition() const;
    Quaternionf GetRotation() const;
    void GetPose(Vector3f& position, Quaternionf& rotation) const;
    void SetPosition(const Vector3f& position, bool teleport = true, bool transformDriven = false);
    void SetRotation(const Quaternionf& rotation, bool teleport = true, bool transformDriven = false);
    void MovePosition(const Vector3f& position);
    void MoveRotation(const Quaternionf& rotation);
    Vector3f GetVelocity() const;
    Vector3f GetAngularVelocity() const;
    void SetVelocity(const Vector3f& velocity);
    void SetAngularVelocity(const Vector3f& velocity);
    void AddForce(const Vector3f& force, int32_t mode);
    bool IsSleeping() const;
    void WakeUpIfSleeping();
    void ApplyRootMotion(RootMotionData& motion);

    // For the step and the colliders.
    void CreateKitBody(bool addToScene);
    void ReleaseKitBody(bool notify);
    void UpdateMassDistribution();
    void ApplyConstraints();
    void SyncPoseFromTransform(bool teleport);
    void AttachCollider(Collider* collider);
    void DetachCollider(Collider* collider);
    void FindParentRigidbody(const Rigidbody* excluded);
    void UpdateInterpolationEntry();

    // Null until a kit body has been created, so callers test it first, as the dropping of a
    // body's trigger pairs does.
    kit3d::RigidDynamic* GetKitBody() const { return m_KitBody; }
    PhysicsSceneData* GetScene() const { return m_Scene; }
    // Answers from its own flag and not from whether m_Scene is set, so the two members have to be
    // kept in agreement.
    bool IsInScene() const { return m_InScene; }
    Rigidbody* GetParentRigidbody() const { return m_ParentRigidbody; }
    bool IsTransformDriven() const { return m_TransformDriven; }
    InterpolationEntry* GetInterpolationEntry() const { return m_InterpolationEntry; }
    Transform* GetTransformPtr() const;

    static void InitializeClass();

private:
    void SetKinematicTargetPosition(const Vector3f& position);
    void SetKinematicTargetRotation(const Quaternionf& rotation);
    void ApplyContinuousFlags(kit3d::RigidDynamic& body, int32_t mode) const;
    void CollectDescendantRigidbodies(Transform& transform, dynamic_array<Rigidbody*>& out) const;
    void RefreshDescendantParents(const Rigidbody* excluded);
    void LinkIntoScene();
    void UnlinkFromScene();
    bool IsActiveInHierarchy() const;

    dynamic_array<Collider*> m_Colliders;
    kit3d::RigidDynamic* m_KitBody = nullptr;
    PhysicsSceneData* m_Scene = nullptr;
    float m_Mass = 1.0f;
    float m_Drag = 0.0f;
    float m_AngularDrag = 0.05f;
    bool m_InScene = false;
    // This flag, m_AutomaticCenterOfMass and m_DetectCollisions are not part of Transfer. A
    // freshly loaded body therefore starts with their defaults.
    bool m_AutomaticInertia = true;
    bool m_AutomaticCenterOfMass = true;
    bool m_UseGravity = true;
    bool m_IsKinematic = false;
    // A mask of RigidbodyConstraints bits, where 0 leaves every axis free.
    int32_t m_Constraints = 0;
    int32_t m_CollisionDetection = 0;
    int32_t m_AppliedCollisionDetection = 0;
    bool m_DetectCollisions = true;
    bool m_AppliedDetectCollisions = true;
    bool m_TransformDriven = false;
    Rigidbody* m_ParentRigidbody = nullptr;
    uint8_t m_Interpolate = 0;
    // Null by default, so code that draws between steps must allow for a body without an entry.
    InterpolationEntry* m_InterpolationEntry = nullptr;
};

// Every component finite and the norm within 0.01 of 1.
bool QuaternionIsValidRotation(const Quaternionf& q);

// One routine serves both reading and writing. The names and the order of the calls make up the
// stored layout, so moving or renaming a call affects data already saved.
template<class TransferFunction>
void Rigidbody::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(kVersion);
    transfer.Transfer(m_Mass, "m_Mass");
    transfer.Transfer(m_Drag, "m_Drag");
    transfer.Transfer(m_AngularDrag, "m_AngularDrag");
    transfer.Transfer(m_UseGravity, "m_UseGravity");
    transfer.Transfer(m_IsKinematic, "m_IsKinematic");
    transfer.Transfer(m_Interpolate, "m_Interpolate");
    // Two bools and a uint8_t come just before this. Aligning here puts the 32-bit values that
    // follow back on a boundary, and reader and writer must do it at the same place.
    transfer.Align();
    // Version 1 data has a single bool for the rotation freeze instead of the mask. True becomes
    // 0x70 and false becomes 0, so position axes come out free. Writing takes the other branch and
    // stores the full mask.
    if (transfer.IsReading() && transfer.IsVersionAtMost(1))
    {
        bool freezeRotation = false;
        transfer.Transfer(freezeRotation, "m_FreezeRotation");
        m_Constraints = freezeRotation ? kFreezeRotation3D : 0;
    }
    else
        transfer.Transfer(m_Constraints, "m_Constraints", 0xC00001);
    transfer.Transfer(m_CollisionDetection, "m_CollisionDetection", 0x800000);
}

void RegisterRigidbodyType();
