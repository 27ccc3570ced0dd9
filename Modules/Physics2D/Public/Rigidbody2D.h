#pragma once

// The component that moves a game object under 2D physics: it owns one
// solver body in its object's scene, and every enabled collider on the
// object or below it (down to the next rigid body) puts its fixtures on that
// body. Its stored settings (type, mass, drag, gravity scale, sleeping,
// interpolation, collision detection, constraints) are applied to the live
// body as they change.

#include <cstdint>

#include "Modules/Physics2D/PhysicsSceneData2D.h"
#include "Modules/Physics2D/solver/b2Body.h"
#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/RootMotionData.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/DynamicArray.h"

class Collider2D;
namespace b2
{
class b2Joint;
}

enum RigidbodySleepMode2D : int32_t
{
    kRigidbodyNeverSleep = 0,
    kRigidbodyStartAwake = 1,
    kRigidbodyStartAsleep = 2,
};

enum RigidbodyConstraints2D : int32_t
{
    kFreezePositionX = 1,
    kFreezePositionY = 2,
    kFreezeRotation = 4,
};

enum ForceMode2D : int32_t
{
    kForceModeForce = 0,
    kForceModeImpulse = 1,
};

class Rigidbody2D : public Vezoz::Component, public Rigidbody2DLink, public b2::b2BodyOwner
{
    DECLARE_RUNTIME_TYPE(Rigidbody2D, Vezoz::Component)
    DECLARE_OBJECT_SERIALIZE()
public:
    explicit Rigidbody2D(MemLabelId label);
    ~Rigidbody2D() override;

    void Reset() override;
    void CheckConsistency() override;
    void AwakeAfterLoad(int mode) override;
    void Deactivate(int operation) override;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    // Creates the solver body when there is none.
    void CreateBody();
    bool HasBody() const { return m_Body != nullptr; }

    RigidbodyType2D GetBodyType() const { return m_BodyType; }
    // Applies a changed type (or any type with force) to the live body: the
    // colliders rebuild, the pose is taken as it stands, moves in flight end.
    void SetBodyType(RigidbodyType2D type, bool force = false);
    float GetMass() const { return m_Mass; }
    // Refused (with a warning) while the mass comes from the colliders.
    void SetMass(float mass);
    bool GetUseAutoMass() const { return m_UseAutoMass; }
    void SetUseAutoMass(bool on);
    float GetGravityScale() const { return m_GravityScale; }
    void SetGravityScale(float scale);
    void SetLinearDrag(float drag);
    void SetAngularDrag(float drag);
    void SetSimulated(bool on);
    RigidbodySleepMode2D GetSleepMode() const { return m_SleepingMode; }
    void SetSleepMode(RigidbodySleepMode2D mode);
    // Asleep or awake; waking a static body keeps it asleep.
    void SetAwake(bool asleep);
    int32_t GetConstraints() const { return m_Constraints; }
    void SetConstraints(int32_t constraints);
    int32_t GetCollisionDetection() const { return m_CollisionDetection; }
    void SetCollisionDetection(int32_t mode);
    void SetInterpolation(RigidbodyInterpolation2D mode);
    bool GetUseFullKinematicContacts() const { return m_UseFullKinematicContacts; }
    void SetUseFullKinematicContacts(bool on);

    // Turns the body to the angle over the next fixed step (the shortest way).
    void MoveRotation(float degrees);
    void AddForce(const Vector2f& force, ForceMode2D mode);
    Vector2f GetLinearVelocity() const;
    // Degrees per second.
    float GetAngularVelocityDegrees() const;
    // The distinct colliders whose fixtures sit on the body, by address.
    int GetAttachedColliders(dynamic_array<Collider2D*>& colliders) const;
    // The first rigid body up the object's parents (not the object itself),
    // skipping the one given; a static body has none.
    void FindParentBody(const Rigidbody2DLink* exclude);
    Rigidbody2DLink* GetParentBody() const { return m_Ancestor; }
    void ApplyRootMotion(RootMotionData& motion);
    // The constraint joints (freeze x, freeze y), null when absent.
    b2::b2Joint* GetConstraintJoint(int axis) const { return m_ConstraintJoints[axis]; }

    // Rigidbody2DLink.
    void RefreshAfterTeleport() override;
    void UpdateAncestorRigidbody() override { FindParentBody(nullptr); }

    // b2BodyOwner.
    float GetBodyMass() const override { return m_Mass; }
    void SetAutoMass(float mass) override { m_Mass = mass; }
    bool UsesAutoMass() const override { return m_UseAutoMass && m_BodyType == kRigidbodyDynamic; }
    bool HasCustomInertia() const override { return false; }
    float GetCustomInertia() const override { return 0.0f; }
    bool HasCustomCenterOfMass() const override { return false; }
    b2::b2Vec2 GetCustomCenterOfMass() const override { return b2::b2Vec2(); }
    void ApplyConstraints(b2::b2Body* body) override;
    void DetachBody(b2::b2Body* body) override;

    static void InitializeClass();

private:
    // The body leaves its world, scene and manager.
    void DestroyBody();
    void RemoveConstraintJoints();
    // Every attached collider rebuilds its fixtures (on this body).
    void RecreateAttachedColliders();
    void RefreshAttachedFixtures();
    // Colliders on the object and its active children re-find their body.
    void RebuildHierarchyColliders();
    // The nearest rigid body on each branch below the object re-finds its parent.
    void RefreshChildBodies(const Rigidbody2DLink* exclude);
    // The waking rule of the component: a static body is put to sleep.
    void WakeBody();
    bool IsActiveInHierarchy() const;

    bool m_UseAutoMass = false;
    float m_Mass = 1.0f;
    float m_GravityScale = 1.0f;
    PPtr<Object> m_Material;
    RigidbodySleepMode2D m_SleepingMode = kRigidbodyStartAwake;
    int32_t m_CollisionDetection = 0;
    int32_t m_Constraints = 0;
    b2::b2Joint* m_ConstraintJoints[2] = {nullptr, nullptr};
};

template<class TransferFunction>
void Rigidbody2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(4);
    int32_t bodyType = m_BodyType;
    transfer.Transfer(bodyType, "m_BodyType", kFieldMetaNotBindable);
    transfer.Transfer(m_Simulated, "m_Simulated", kFieldMetaTruthValue);
    transfer.Transfer(m_UseFullKinematicContacts, "m_UseFullKinematicContacts", kFieldMetaTruthValue);
    transfer.Transfer(m_UseAutoMass, "m_UseAutoMass", kFieldMetaTruthValue);
    transfer.Align();
    transfer.Transfer(m_Mass, "m_Mass");
    transfer.Transfer(m_LinearDrag, "m_LinearDrag");
    transfer.Transfer(m_AngularDrag, "m_AngularDrag");
    transfer.Transfer(m_GravityScale, "m_GravityScale");
    transfer.Transfer(m_Material, "m_Material");
    int32_t interpolate = m_Interpolate;
    transfer.Transfer(interpolate, "m_Interpolate");
    int32_t sleeping = m_SleepingMode;
    transfer.Transfer(sleeping, "m_SleepingMode");
    transfer.Transfer(m_CollisionDetection, "m_CollisionDetection");
    transfer.Transfer(m_Constraints, "m_Constraints", kFieldMetaNotBindable | kFieldMetaBitField);
    if (transfer.IsReading())
    {
        // The first forms kept a fixed-angle switch and a kinematic switch.
        if (transfer.IsVersionAtMost(1))
        {
            bool fixedAngle = false;
            if (transfer.Transfer(fixedAngle, "m_FixedAngle", kFieldMetaTruthValue))
                m_Constraints = fixedAngle ? (m_Constraints | kFreezeRotation) : (m_Constraints & ~kFreezeRotation);
        }
        if (transfer.IsVersionAtMost(3))
        {
            bool kinematic = false;
            transfer.Transfer(kinematic, "m_IsKinematic", kFieldMetaTruthValue);
            bodyType = kinematic ? kRigidbodyKinematic : kRigidbodyDynamic;
        }
        // Out-of-range values are mended by the consistency check.
        m_BodyType = static_cast<RigidbodyType2D>(bodyType);
        m_Interpolate = static_cast<RigidbodyInterpolation2D>(interpolate);
        m_SleepingMode = static_cast<RigidbodySleepMode2D>(sleeping);
    }
}

void RegisterRigidbody2DType();
